#!/usr/bin/env bash
# Where schedule keeps its locks, and what it does where it cannot, with the
# real program and no display:
#  - the runtime folder's "schedule" is a plain file: the locks go to the
#    state folder, and a second schedule on the file is still refused;
#  - no place for locks at all: the file runs all the same, and standard
#    error says, once, that it cannot be locked and why;
#  - as root with an ordinary user's runtime and state folders (as su
#    without "-" leaves them), links planted there as the lock folder and as
#    the run log's folder: nothing is made or written where they point.
source "$(dirname "$0")/lib.sh"
unset DISPLAY WAYLAND_DISPLAY
export TK_RECORD_FILE=$SCRATCH/records.txt

# headless NAME FILE [ENV...]: starts schedule on FILE without a display,
# its output in $SCRATCH/NAME.err; sets PID.
headless() {
  local name=$1 file=$2
  shift 2
  env "$@" "$BIN/schedule" "$file" >"$SCRATCH/$name.out" 2>"$SCRATCH/$name.err" &
  PID=$!
  started $PID
}

ran() { wait_for 90 grep -qx "arg $1" "$TK_RECORD_FILE"; }

# The runtime folder unusable: the state folder takes the locks.
printf 'a plain file\n' >"$XDG_RUNTIME_DIR/schedule"
due_file "$SCRATCH/a.plx" first
headless first "$SCRATCH/a.plx"
first=$PID
ran first || fail "the entry did not run: $(cat "$SCRATCH/first.err")"
ls "$XDG_STATE_HOME"/schedule/locks/*.lock >/dev/null 2>&1 ||
  fail "no lock in the state folder: $(ls -R "$XDG_STATE_HOME")"
refused "$SCRATCH/a.plx" "a second schedule, the lock in the state folder"
grep -q 'cannot be locked' "$SCRATCH/first.err" && fail "said though locked: $(cat "$SCRATCH/first.err")"
kill "$first"
ended "$first" 20 || fail "schedule does not end when asked"
log "with the runtime folder's schedule a plain file, the lock is in the state folder"

# No place at all: said once on standard error (and in the box, which goes
# there too without a display), and the file runs.
rm -r "$XDG_STATE_HOME/schedule/locks"
printf 'a plain file\n' >"$XDG_STATE_HOME/schedule/locks"
due_file "$SCRATCH/b.plx" unlocked
headless unlocked "$SCRATCH/b.plx"
ran unlocked || fail "the file without a lock did not run: $(cat "$SCRATCH/unlocked.err")"
notice="|$SCRATCH/b.plx| cannot be locked: no folder for locks can be used"
notice+=" ($XDG_RUNTIME_DIR/schedule/locks: Not a directory;"
notice+=" $XDG_STATE_HOME/schedule/locks: Not a directory)."
notice+=" Another schedule may open it as well and run its entries twice."
cut -d' ' -f3- "$SCRATCH/unlocked.err" | grep -qxF "schedule: $notice" ||
  fail "no notice on standard error: $(cat "$SCRATCH/unlocked.err")"
cut -d' ' -f3- "$SCRATCH/unlocked.err" | grep -qxF "[Warning] $notice" ||
  fail "no box: $(cat "$SCRATCH/unlocked.err")"
[ "$(grep -c 'cannot be locked' "$SCRATCH/unlocked.err")" = 2 ] ||
  fail "said more than once: $(cat "$SCRATCH/unlocked.err")"
log "with no place for locks: $(grep -m1 'cannot be locked' "$SCRATCH/unlocked.err")"

# Root with another user's folders, links planted in them.
if [ "$(id -u)" != 0 ]; then
  log "not tried (run as root only): another user's folders"
  echo "PASSED"
  exit 0
fi
other=$SCRATCH/other
target=$SCRATCH/root-only
mkdir -p "$other/runtime/schedule" "$other/state" "$target"
chmod 700 "$other/runtime" "$target"
ln -s "$target" "$other/runtime/schedule/locks"
ln -s "$target" "$other/state/schedule"
chown -hR 65534:65534 "$other"
due_file "$SCRATCH/c.plx" theirs
headless theirs "$SCRATCH/c.plx" XDG_RUNTIME_DIR="$other/runtime" XDG_STATE_HOME="$other/state"
ran theirs || fail "the entry did not run: $(cat "$SCRATCH/theirs.err")"
wait_for 30 grep -q 'the run log .* cannot be written' "$SCRATCH/theirs.err" ||
  fail "the run log was not refused: $(cat "$SCRATCH/theirs.err")"
[ -z "$(ls -A "$target")" ] || fail "made where another user's link points: $(ls -la "$target")"
grep -qF "$other/runtime/schedule/locks: a folder on the way belongs to another user" \
  "$SCRATCH/theirs.err" || fail "the runtime folder was not refused: $(cat "$SCRATCH/theirs.err")"
log "as root with another user's folders: nothing made through their links"
echo "PASSED"
