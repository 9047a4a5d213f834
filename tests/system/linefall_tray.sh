#!/usr/bin/env bash
# linefall with a tray host and a private NetworkManager (a bus and a
# NetworkManager of their own in a network namespace, with a connection
# "TestLink" up, from tests/linefall/nm_test_bus.sh):
#  - linefall /S:3 /E shows its tray icon, counts down in its title, hangs up
#    TestLink when the time has run out and ends;
#  - a click on the tray icon pauses it: past the deadline TestLink stays up;
#  - a double click shows the window;
#  - while the closer's warning box or the log's error box is open, a click
#    on the tray icon still pauses and resumes the countdown.
source "$(dirname "$0")/lib.sh"

nm_script=$SOURCE/tests/linefall/nm_test_bus.sh
[ -f "$nm_script" ] || skip "no private NetworkManager script"
export N=$SCRATCH/nm NS=tk-sys-$$
reason=$(bash "$nm_script" start 2>&1) ||
  skip "the private NetworkManager cannot start: $(echo "$reason" | tail -1)"
stop_nm() { cleanup; bash "$nm_script" stop >/dev/null 2>&1; }
trap stop_nm EXIT
export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$N/bus
link_up() { nmcli -t -f NAME,STATE connection show --active 2>/dev/null | grep -qx 'TestLink:activated'; }
link_up || fail "TestLink is not up at the start"

start_display
# The tray icon goes to trayer (XEmbed) only while no tray host of the D-Bus
# kind can be found; linefall_sni.sh covers that kind.
unset DBUS_SESSION_BUS_ADDRESS
start_tray

# linefall started through a link reads the settings file beside the link:
# TestLink is a tun connection, so tun counts as dial-up here.
ln -s "$BIN/linefall" "$SCRATCH/linefall"
printf '[Settings]\nConnectionTypes=tun\n' >"$SCRATCH/linefall.ini"

# tray_icon_of PID: the tray icon, the one window of linefall that shows
# while the countdown window is hidden (the tray host has embedded it).
tray_icon_of() {
  local icon
  icon=$(xdotool search --onlyvisible --pid "$1" --name '^linefall$' 2>/dev/null | head -1)
  [ -n "$icon" ] || return 1
  echo "$icon"
}
# Clicks the middle of a window.
click_middle() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
}

# 1. The countdown runs out and hangs up. Eight seconds, so that a program slow
# to start on a busy machine still shows it counting.
"$SCRATCH/linefall" /S:8 /E >"$SCRATCH/linefall1.out" 2>&1 &
pid=$!
started $pid
wait_for 20 xdotool search --pid $pid --name '^Linefall is ON  00:00:0[0-8]$' ||
  fail "no countdown in the title"
wait_for 10 tray_icon_of $pid || fail "no tray icon"
shot tray-countdown
wait_for 10 sh -c "xdotool search --pid $pid --name '^Linefall is ON  00:00:0[1-5]\$'" ||
  fail "the title does not count down"
ended $pid 20 || fail "linefall /E did not end after the deadline"
[ "$EXIT_STATUS" -eq 0 ] || fail "exit status $EXIT_STATUS"
wait_for 10 sh -c '! nmcli -t -f NAME,STATE connection show --active | grep -qx TestLink:activated' ||
  fail "TestLink is still up"
log "the countdown ran out, TestLink was hung up, linefall ended with 0"

# 2. A click on the tray icon pauses: TestLink stays up past the deadline.
N=$N NS=$NS bash "$nm_script" up >/dev/null 2>&1 || fail "TestLink did not come up again"
"$SCRATCH/linefall" /S:8 /E >"$SCRATCH/linefall2.out" 2>&1 &
pid=$!
started $pid
wait_for 20 xdotool search --pid $pid --name '^Linefall is ON' || fail "no countdown in the title"
wait_for 10 tray_icon_of $pid || fail "no tray icon"
click_middle "$(tray_icon_of $pid)"
wait_for 5 xdotool search --pid $pid --name '^Linefall is OFF' || fail "a click did not pause"
sleep 10  # past the deadline, had the countdown gone on
gone $pid && fail "linefall ended although paused"
link_up || fail "TestLink was hung up although paused"
log "the click paused the countdown; TestLink stayed up past the deadline"
kill "$pid"
ended "$pid" 10 || fail "linefall did not end on SIGTERM"

# 3. A double click on the tray icon shows the window and leaves the state as
# it was (the first click of the two toggles, the double click toggles back).
"$SCRATCH/linefall" /M:5 >"$SCRATCH/linefall3.out" 2>&1 &
pid=$!
started $pid
wait_for 10 tray_icon_of $pid || fail "no tray icon"
eval "$(xdotool getwindowgeometry --shell "$(tray_icon_of $pid)")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click --repeat 2 --delay 80 1
window_of $pid 10 >/dev/null || fail "a double click does not show the window"
wait_for 5 xdotool search --pid $pid --name '^Linefall is ON  00:04:5[0-9]$' ||
  fail "after the double click: '$(xdotool search --pid $pid --name '^Linefall' getwindowname 2>/dev/null)'"
window=$(window_of $pid 5)
xdotool windowmove "$window" 760 640
sleep 0.5
shot_region linefall-tray 400x200+624+568
log "a double click showed the window; the countdown still runs"
kill "$pid"
ended "$pid" 10 || fail "linefall did not end on SIGTERM"

# close_box WID: answers a message box with Enter and waits until it is gone.
close_box() {
  activate "$1"
  keys Return
  wait_for 10 sh -c "! xdotool search --onlyvisible --name . | grep -qx '$1'" ||
    fail "the box $1 did not close: $(report_screen | tr '\n' ';')"
}
# click_tray_until PID TITLE-REGEX WHAT: a click on the tray icon, and the
# title it must lead to.
click_tray_until() {
  click_middle "$(tray_icon_of "$1")"
  wait_for 5 xdotool search --pid "$1" --name "$2" ||
    fail "$3: '$(xdotool search --pid "$1" --name '^Linefall' getwindowname 2>/dev/null)'"
}

# 4. The closer's warning box is open (no profile of its types): the tray
# icon still pauses and resumes.
printf '[Settings]\nConnectionTypes=gsm\nExitWhenDone=0\n' >"$SCRATCH/linefall.ini"
"$SCRATCH/linefall" /S:2 >"$SCRATCH/linefall4.out" 2>&1 &
pid=$!
started $pid
wait_for 10 tray_icon_of $pid || fail "no tray icon"
box=$(window_named '^Warning$' 20) || fail "no warning box after the deadline"
shot tray-warning-box
click_tray_until $pid '^Linefall is OFF' "a click on the tray icon did not pause under the warning box"
click_tray_until $pid '^Linefall is ON' "a click on the tray icon did not resume under the warning box"
click_tray_until $pid '^Linefall is OFF' "a click on the tray icon did not pause again"
close_box "$box"
gone $pid && fail "linefall ended although ExitWhenDone=0"
log "under the warning box the tray icon paused and resumed"
kill "$pid"
ended "$pid" 10 || fail "linefall did not end on SIGTERM"

# 5. The log's error box is open (its folder is a file): the same. Closing
# the boxes lets the closer go on, hang up TestLink and end (/E).
link_up || fail "TestLink is not up before the log's box"
: >"$SCRATCH/not-a-folder"
printf '[Settings]\nConnectionTypes=tun\nLogFile=not-a-folder/lf.log\n' >"$SCRATCH/linefall.ini"
"$SCRATCH/linefall" /S:2 /L /E >"$SCRATCH/linefall5.out" 2>&1 &
pid=$!
started $pid
wait_for 10 tray_icon_of $pid || fail "no tray icon"
box=$(window_named 'not-a-folder/lf\.log$' 20) || fail "no box about the log after the deadline"
click_tray_until $pid '^Linefall is OFF' "a click on the tray icon did not pause under the log's box"
click_tray_until $pid '^Linefall is ON' "a click on the tray icon did not resume under the log's box"
close_box "$box"
# "Disconnected" cannot be written either: one more box.
box=$(window_named 'not-a-folder/lf\.log$' 20) || fail "no box for the second log line"
close_box "$box"
ended $pid 20 || fail "linefall /E did not end after the hang-up"
wait_for 10 sh -c '! nmcli -t -f NAME,STATE connection show --active | grep -qx TestLink:activated' ||
  fail "TestLink is still up"
log "under the log's box the tray icon paused and resumed; then TestLink was hung up"
echo "PASSED"
