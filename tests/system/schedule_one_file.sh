#!/usr/bin/env bash
# One schedule for each file: while one schedule runs a file, a second one
# asked to open the same file (here through a link to it) says that the file
# is in use and goes on without it; without a display it says so on standard
# error and ends, as it has nothing to run. So does one asked to open it
# through a hard link in another folder, or through its folder mounted a
# second time (as root), and through a link once the first has saved the
# file (a new file in the old one's place). The file's entry runs once.
source "$(dirname "$0")/lib.sh"
start_display

export TK_RECORD_FILE=$SCRATCH/records.txt
file=$SCRATCH/shared.plx
link=$SCRATCH/link.plx
ln -s shared.plx "$link"
write_due() {
  due=$(($1 + $2))
  schedule_file "$file" "$(line_of $due $(($1 + 86400)) O "$BIN/recorder once" "$SCRATCH" 0 Once)"
}
start_due 8 write_due "$file"
first=$SCHEDULE_PID

# A second schedule with a display: the message, then its window without a file.
"$BIN/schedule" "$link" >"$SCRATCH/second.out" 2>&1 &
second=$!
started $second
box=$(window_named '^Warning$' 60) || fail "the second schedule shows no message: $(report_state $second)"
shot_window file-in-use "$box"
activate "$box"
keys Return
no_window_named '^Warning$' || fail "the message stays after Enter"
wid=$(window_of $second 30) || fail "the second schedule shows no window after the message"
[ "$(title_of "$wid")" = "Schedule - []" ] || fail "the second schedule's title: '$(title_of "$wid")'"
log "the second schedule said the file is in use and goes on without it"

# A third without a display: the message on standard error, and the end.
timeout 60 env -u DISPLAY -u WAYLAND_DISPLAY "$BIN/schedule" "$link" \
  >"$SCRATCH/third.out" 2>"$SCRATCH/third.err"
status=$?
[ $status = 0 ] || fail "the schedule without a display ended with $status: $(cat "$SCRATCH/third.err")"
# Each message after its time stamp (date and time).
cut -d' ' -f3- "$SCRATCH/third.err" | grep -qxF "[Warning] |$link| is in use by another schedule." ||
  fail "no message on standard error: $(cat "$SCRATCH/third.err")"
log "without a display the message went to standard error and the program ended with 0"

mkdir "$SCRATCH/elsewhere"
ln "$file" "$SCRATCH/elsewhere/hard.plx"
refused "$SCRATCH/elsewhere/hard.plx" "a hard link in another folder"
mkdir "$SCRATCH/view"
trap 'umount "$SCRATCH/view" 2>/dev/null; cleanup' EXIT
if [ "$(id -u)" = 0 ] && mount --bind "$SCRATCH" "$SCRATCH/view" 2>/dev/null; then
  refused "$SCRATCH/view/shared.plx" "the file's folder mounted a second time"
  umount "$SCRATCH/view"
else
  log "not tried (only root may mount): the file's folder mounted a second time"
fi

# A save puts a new file in the old one's place (no hard link is left, which
# would have it written in place): the lock goes with it.
rm "$SCRATCH/elsewhere/hard.plx"
before=$(stat -c %i "$file")
replaced() { [ "$(stat -c %i "$file")" != "$before" ]; }
activate "$SCHEDULE_WID"
keys alt+f s
wait_for 30 replaced || fail "File > Save made no new file"
refused "$link" "a link, after a save"

# The entry runs, in the first schedule only.
wait_for 60 grep -q '^arg once$' "$TK_RECORD_FILE" || fail "the entry did not run"
# Past the time it was due and a few of the schedules' one-second checks.
wait_for 30 test "$(date +%s)" -ge $((due + 3))
count=$(grep -c '^arg once$' "$TK_RECORD_FILE")
[ "$count" = 1 ] || fail "the entry ran $count times"
kill -0 "$first" 2>/dev/null || fail "the first schedule has gone"
log "the entry ran once"
echo "PASSED"
