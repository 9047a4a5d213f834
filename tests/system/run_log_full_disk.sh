#!/usr/bin/env bash
# schedule's run log on a disk that fills up, with the real program and no
# display: the line of a launch that finds no room is not written at all
# (none of it), standard error says once that the log cannot be written, and
# the next launch, once there is room again, adds a whole line of its own.
# The disk is a small tmpfs of the test's own (only root may mount one).
source "$(dirname "$0")/lib.sh"
unset DISPLAY WAYLAND_DISPLAY
export TK_RECORD_FILE=$SCRATCH/records.txt
[ "$(id -u)" = 0 ] || skip "only root may mount the test's small file system"
small=$SCRATCH/small
mkdir "$small"
mount -t tmpfs -o size=16k,mode=0755 tmpfs "$small" 2>/dev/null ||
  skip "a small tmpfs cannot be mounted here"
trap 'umount -l "$small" 2>/dev/null; cleanup' EXIT
export XDG_STATE_HOME=$small
runlog=$small/schedule/schedule.log

# launch WORD: a schedule without a display runs an entry that records WORD
# (every minute from two seconds on, so that it runs however slowly the
# program loads), and is ended once it has.
launch() {
  due_file "$SCRATCH/$1.plx" "$1"
  "$BIN/schedule" "$SCRATCH/$1.plx" >"$SCRATCH/$1.out" 2>"$SCRATCH/$1.err" &
  local pid=$!
  started $pid
  wait_for 90 grep -qx "arg $1" "$TK_RECORD_FILE" || fail "$1 did not run: $(cat "$SCRATCH/$1.err")"
  # The run log's line (or the notice that it cannot be written) follows the
  # start; the recorder ends well, which adds no line.
  wait_for 10 sh -c "grep -q '	$1	' '$runlog' || grep -q 'run log' '$SCRATCH/$1.err'"
  kill $pid
  ended $pid 20 || fail "schedule does not end when asked"
}

launch first
grep -q '	first	.*	started$' "$runlog" || fail "no line for the first launch: $(cat "$runlog")"
# The log's page all but full (whole lines), and every other page taken.
head -c $((4090 - $(stat -c %s "$runlog"))) /dev/zero | tr '\0' 'x' >>"$runlog"
echo >>"$runlog"
dd if=/dev/zero of="$small/filler" bs=4096 2>/dev/null
size=$(stat -c %s "$runlog")

launch full
[ "$(stat -c %s "$runlog")" = "$size" ] ||
  fail "part of a line was written: $(tail -c 100 "$runlog" | cat -A)"
grep -q 'schedule: the run log .* cannot be written (No space left on device)' "$SCRATCH/full.err" ||
  fail "no notice of the full disk: $(cat "$SCRATCH/full.err")"
log "a launch on the full disk wrote nothing of its line: $(grep -m1 'run log' "$SCRATCH/full.err")"

rm "$small/filler"
launch after
tail -1 "$runlog" | grep -qE '^[0-9-]{10} [0-9:]{8}	after	.*	started$' ||
  fail "the next line is not whole: $(tail -c 200 "$runlog" | cat -A)"
[ "$(grep -c '	started$' "$runlog")" = 2 ] || fail "lines glued: $(cat -A "$runlog" | cut -c1-120)"
log "with room again the next launch's line is whole"
echo "PASSED"
