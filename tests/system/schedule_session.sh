#!/usr/bin/env bash
# One window for each schedule file, over a session bus of the test's own,
# and starting a file with the session, on openbox with a tray:
#  - started again on the file a running schedule holds, schedule brings that
#    schedule's minimised window to the front and ends, with no box and no
#    second window;
#  - when the holder runs without a display, the box says so;
#  - Configure > Start with the Session writes an autostart entry for the
#    file; launched as the session launches it (gio launch), with Hide Icon
#    on, schedule goes straight to the tray, and a start on the file brings
#    the window back from there; choosing the item again removes the entry.
source "$(dirname "$0")/lib.sh"
command -v dbus-daemon >/dev/null || skip "dbus-daemon is not installed"
command -v gdbus >/dev/null || skip "gdbus is not installed"
command -v gio >/dev/null || skip "gio (to launch an autostart entry) is not installed"
# A display, and a session bus with the accessibility bus on it: the box's
# text is read from the accessibility tree.
start_accessibility_bus
start_tray

mkdir -p "$XDG_CONFIG_HOME/schedule"
printf '[SCHEDULE]\nHideIcon=1\n' >"$XDG_CONFIG_HOME/schedule/SCHEDULE.INI"
now=$(date +%s)
first_file=$SCRATCH/week.plx
schedule_file "$first_file" "$(line_of $((now + 86400)) $((now + 86400 * 30)) D /bin/true /tmp 0 Week)"

# holders: the bus names of the schedules that hold a file.
holders() {
  gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus \
    -m org.freedesktop.DBus.ListNames | grep -o "org\.example\.timekeep\.schedule\.Window\.[A-Za-z0-9_]*"
}
holder_count_is() { [ "$(holders | wc -l)" = "$1" ]; }
wm_state() { xprop -id "$1" WM_STATE 2>/dev/null | awk '/window state:/ {print $3}'; }

# 1. A second start on a held file brings the holder's window forward.
start_schedule "$first_file"
first=$SCHEDULE_PID
wait_for 10 holder_count_is 1 || fail "the schedule holding the file is not on the bus"
xdotool windowminimize --sync "$SCHEDULE_WID" 2>/dev/null || xdotool windowminimize "$SCHEDULE_WID"
wait_for 5 sh -c "[ \"\$(xprop -id $SCHEDULE_WID WM_STATE | awk '/window state:/ {print \$3}')\" = Iconic ]" ||
  fail "the window did not minimise"
"$BIN/schedule" "$first_file" >"$SCRATCH/second.out" 2>&1 &
second=$!
started $second
ended $second 30 || fail "the second start did not end: $(report_state $second)"
[ "$EXIT_STATUS" = 0 ] || fail "the second start ended with $EXIT_STATUS: $(cat "$SCRATCH/second.out")"
wait_for 10 sh -c "[ \"\$(xdotool getactivewindow 2>/dev/null)\" = '$SCHEDULE_WID' ]" ||
  fail "the holder's window is not in front: $(wm_state "$SCHEDULE_WID"); $(report_screen | tr '\n' ';')"
[ "$(wm_state "$SCHEDULE_WID")" = Normal ] || fail "the holder's window is $(wm_state "$SCHEDULE_WID")"
no_window_named '^Warning$' 1 || fail "the second start showed a box"
shot_window holder-in-front "$SCHEDULE_WID"
log "the second start brought the holder's window forward and ended"

# 2. A holder without a display: the box says so.
other_file=$SCRATCH/other.plx
schedule_file "$other_file"
env -u DISPLAY -u WAYLAND_DISPLAY "$BIN/schedule" "$other_file" >"$SCRATCH/headless.out" 2>&1 &
started $!
wait_for 20 holder_count_is 2 || fail "the schedule without a display is not on the bus"
"$BIN/schedule" "$other_file" >"$SCRATCH/third.out" 2>&1 &
third=$!
started $third
box=$(window_named '^Warning$' 30) || fail "no box for a holder without a display: $(report_state $third)"
said="|$other_file| is in use by another schedule, which runs without a window."
says() { timeout 20 $PY "$SOURCE/tests/system/accessible_tree.py" schedule Warning "label:$said"; }
wait_for 20 says || fail "the box does not say '$said': $(says)"
shot_window holder-without-window "$box"
activate "$box"
keys Return
window_of $third 30 >/dev/null || fail "no window after the box"
kill $third
log "the box said that the holder runs without a window"

# 3. Start with the Session, then the session's start of it.
activate "$SCHEDULE_WID"
keys alt+c w
has_entry() { ls "$XDG_CONFIG_HOME"/autostart/schedule-*.desktop >/dev/null 2>&1; }
wait_for 10 has_entry || fail "no autostart entry written"
entry=$(ls "$XDG_CONFIG_HOME"/autostart/schedule-*.desktop | head -1)
grep -qF "$first_file" "$entry" || fail "the entry does not name the file: $(cat "$entry")"
activate "$SCHEDULE_WID"
keys ctrl+q
ended $first 15 || fail "the first schedule did not end"
log "Start with the Session wrote $(basename "$entry")"

gio launch "$entry" >"$SCRATCH/launch.out" 2>&1 || fail "gio launch: $(cat "$SCRATCH/launch.out")"
wait_for 30 holder_count_is 2 || fail "the session's start does not hold the file"
# Started by the launcher, not by this script: found, and ended, through its
# bus name (the one that is not the schedule without a display).
launched=
for name in $(holders); do
  pid=$(gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus \
    -m org.freedesktop.DBus.GetConnectionUnixProcessID "$name" | grep -o '[0-9]\+' | tail -1)
  [ -n "$pid" ] || continue
  started "$pid"
  grep -qF "$first_file" "/proc/$pid/cmdline" 2>/dev/null && launched=$pid
done
[ -n "$launched" ] || fail "the session's start is not among the holders"
tray_icon() { xdotool search --onlyvisible --pid "$launched" --name '^schedule$' 2>/dev/null | head -1; }
has_tray_icon() { [ -n "$(tray_icon)" ]; }
wait_for 20 has_tray_icon || fail "no tray icon after the session's start"
xdotool search --onlyvisible --name '^Schedule - ' >/dev/null 2>&1 &&
  fail "the session's start shows its window: $(report_screen | tr '\n' ';')"
shot tray-after-session-start
log "started by the session with Hide Icon on, schedule went straight to the tray"

"$BIN/schedule" "$first_file" >"$SCRATCH/fourth.out" 2>&1 &
fourth=$!
started $fourth
ended $fourth 30 || fail "the start on the tray's file did not end"
back=$(window_named "^Schedule - \\[$first_file\\]$" 20) || fail "the window did not come back from the tray"
activate "$back"
keys alt+c w
wait_for 10 test ! -e "$entry" || fail "choosing the item again did not remove the entry"
log "the window came back from the tray, and the entry was removed"
echo "PASSED"
