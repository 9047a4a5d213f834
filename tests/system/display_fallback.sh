#!/usr/bin/env bash
# Both programs where no display answers: DISPLAY naming an X server that is
# not there, WAYLAND_DISPLAY naming a compositor's socket left behind with
# nobody listening, and QT_QPA_PLATFORM=offscreen chosen by the user. In each
# case the program says once on standard error that it runs without a window,
# and:
#  - schedule runs an entry that falls due, and the box of an entry that fails
#    goes to standard error, answered, without holding up the entry due
#    behind it;
#  - linefall counts down, finds nothing to hang up (no system bus), says so
#    on standard error and ends with exit code 0.
# Then the X server going away under both programs: Qt ends them with exit
# code 1 and says why, and the schedule file is as it was.
source "$(dirname "$0")/lib.sh"
unset DISPLAY WAYLAND_DISPLAY
command -v python3 >/dev/null || skip "python3 (to leave a dead socket behind) is not installed"

# A display number no X server serves.
number=900
while [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ]; do number=$((number + 1)); done
# A compositor's socket whose compositor is gone: bound, then closed.
python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' \
  "$XDG_RUNTIME_DIR/wayland-gone" || fail "cannot leave a dead socket behind"
[ -S "$XDG_RUNTIME_DIR/wayland-gone" ] || fail "the dead socket is not there"

# Nothing for linefall to hang up: no system bus to reach NetworkManager on.
export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$SCRATCH/no-bus
export TK_RECORD_FILE=$SCRATCH/records.txt
notice='running without a window (messages go here)'

# once TEXT FILE: true when TEXT stands on exactly one line of FILE. Lines on
# standard error begin with the local date and time.
once() { [ "$(grep -cF -- "$1" "$2")" -eq 1 ]; }

# Every Minute entries, so that one whose first time passed while the program
# was still loading is brought forward to the next minute instead of dropped:
# the recorder, a program that is not there, and the recorder again two
# seconds behind the failing one.
write_due() {
  local name=$1 due=$(($(date +%s) + 5))
  local end=$((due + 86400))
  schedule_file "$SCRATCH/$name.plx" \
    "$(line_of $due $end M "$BIN/recorder $name" "$SCRATCH" 0 Due)" \
    "$(line_of $due $end M "$SCRATCH/no-such-program" "$SCRATCH" 0 Missing)" \
    "$(line_of $((due + 2)) $end M "$BIN/recorder behind-$name" "$SCRATCH" 0 Behind)"
}

for condition in "stale-x DISPLAY=:$number" "stale-wayland WAYLAND_DISPLAY=wayland-gone" \
  "offscreen QT_QPA_PLATFORM=offscreen"; do
  read -r name setting <<<"$condition"

  write_due "$name"
  out=$SCRATCH/schedule-$name.out
  env "$setting" "$BIN/schedule" "$SCRATCH/$name.plx" >"$out" 2>&1 &
  pid=$!
  started $pid
  wait_for 90 grep -q "^arg $name\$" "$TK_RECORD_FILE" ||
    fail "$setting: schedule did not run its entry: $(report_state $pid | head -1); $(tail -5 "$out")"
  wait_for 30 grep -q "^arg behind-$name\$" "$TK_RECORD_FILE" ||
    fail "$setting: the entry due behind the failing one did not run: $(tail -5 "$out")"
  cut -d' ' -f3- "$out" | grep -q '^\[Error\] ' || fail "$setting: the failing entry's box is not on standard error: $(cat "$out")"
  once "$notice" "$out" || fail "$setting: schedule's notice is not there once: $(cat "$out")"
  gone $pid && fail "$setting: schedule ended by itself: $(tail -5 "$out")"
  kill $pid
  ended $pid 20 || fail "$setting: schedule does not end when asked"
  log "$setting: schedule ran its entries, its Error box on standard error: $(grep -m1 ' \[Error\] ' "$out")"

  out=$SCRATCH/linefall-$name.out
  env "$setting" "$BIN/linefall" /S:2 /E >"$out" 2>&1 &
  pid=$!
  started $pid
  ended $pid 60 || fail "$setting: linefall did not end after its countdown: $(tail -5 "$out")"
  [ "$EXIT_STATUS" -eq 0 ] || fail "$setting: linefall ended with $EXIT_STATUS: $(tail -5 "$out")"
  cut -d' ' -f3- "$out" | grep -qx '\[Warning\] No Dial-Up Entries Found' ||
    fail "$setting: linefall's box is not on standard error: $(cat "$out")"
  once "$notice" "$out" || fail "$setting: linefall's notice is not there once: $(cat "$out")"
  log "$setting: linefall counted down and ended with 0: $(grep -F "$notice" "$out")"
done

first=${#PIDS[@]}
start_display
xvfb=${PIDS[$first]}
now=$(date +%s)
schedule_file "$SCRATCH/later.plx" "$(line_of $((now + 7200)) $((now + 86400)) D /bin/true "$SCRATCH" 0 Later)"
cp "$SCRATCH/later.plx" "$SCRATCH/later.orig"
start_schedule "$SCRATCH/later.plx"
"$BIN/linefall" /M:30 >"$SCRATCH/linefall-lost.out" 2>&1 &
linefall=$!
started $linefall
# Said once linefall's window is up.
wait_for 60 grep -q 'NetworkManager is not running' "$SCRATCH/linefall-lost.out" ||
  fail "linefall did not start on the display: $(tail -3 "$SCRATCH/linefall-lost.out")"
kill "$xvfb"
for pid in $SCHEDULE_PID $linefall; do
  out=$SCRATCH/schedule.out
  [ "$pid" = "$linefall" ] && out=$SCRATCH/linefall-lost.out
  ended "$pid" 60 || fail "a program goes on without its X server: $(tail -3 "$out")"
  [ "$EXIT_STATUS" -eq 1 ] || fail "ended with $EXIT_STATUS without its X server: $(tail -3 "$out")"
  grep -q 'The X11 connection broke' "$out" || fail "no word of the X server: $(tail -3 "$out")"
done
cmp -s "$SCRATCH/later.plx" "$SCRATCH/later.orig" || fail "the schedule file changed: $(cat -v "$SCRATCH/later.plx")"
log "without their X server both programs ended with 1: $(grep -m1 'X11 connection' "$out")"
echo "PASSED"
