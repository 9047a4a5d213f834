#!/usr/bin/env bash
# linefall as someone who starts it from the menu meets it, on a desktop whose
# tray host talks D-Bus (sni_host.py on a private session bus), so that the
# tray icon's tip can be read as the host reads it:
#  1. with a system bus that takes the connection and never answers (a hung
#     dbus-daemon), the countdown starts at once; the tip and the window say
#     that NetworkManager did not answer; at the deadline the closer's warning
#     comes within the bus limit, naming what linefall hangs up;
#  2. a second start with the same settings file hands its time to the
#     countdown running and ends, with no second tray icon; started with /E,
#     or with another settings file, it counts down on its own;
#  3. with no system bus at all, and with a bus on which NetworkManager is not
#     running, a click on the tray icon pauses the countdown while the
#     closer's warning box is open, on the D-Bus tray host and on trayer.
source "$(dirname "$0")/lib.sh"

start_sni_host
start_display
unset XDG_CURRENT_DESKTOP QT_QPA_PLATFORMTHEME
mkdir -p "$XDG_CONFIG_HOME/linefall"
settings=$XDG_CONFIG_HOME/linefall/linefall.ini

# A socket that takes connections and never reads them: the kernel completes
# each connection; nobody answers.
"$PYTHON" -c '
import socket, sys, time
s = socket.socket(socket.AF_UNIX)
s.bind(sys.argv[1])
s.listen(64)
print("LISTENING", flush=True)
time.sleep(100000)' "$SCRATCH/silent-bus" >"$SCRATCH/silent.out" 2>&1 &
started $!
wait_for 10 grep -q LISTENING "$SCRATCH/silent.out" || skip "cannot make a silent socket"

items() { grep -c '^ITEM ' "$SCRATCH/host.out"; }
# item_of PID: the tray icon that process PID registered ("NAME PATH"), as
# the bus knows the process behind each registered name.
item_of() {
  local name path owner
  while read -r _ name path; do
    owner=$(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
      --method org.freedesktop.DBus.GetConnectionUnixProcessID "$name" 2>/dev/null)
    [ "$owner" = "(uint32 $1,)" ] && echo "$name $path" && return 0
  done < <(grep '^ITEM ' "$SCRATCH/host.out")
  return 1
}
has_item() { item_of "$1" >/dev/null; }
# call_item PID METHOD ARGS...: calls a method of PID's tray icon, as the host does.
call_item() {
  local name path pid=$1 method=$2
  shift 2
  read -r name path < <(item_of "$pid")
  gdbus call --session --dest "$name" --object-path "$path" \
    --method "org.kde.StatusNotifierItem.$method" "$@"
}
# tool_tip PID: the tool tip of PID's tray icon, as the host reads it.
tool_tip() {
  local name path
  read -r name path < <(item_of "$1")
  gdbus call --session --dest "$name" --object-path "$path" \
    --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem ToolTip 2>/dev/null
}
title_matches() { xdotool search --pid "$1" --name "$2" | grep -q .; }
title() { xdotool search --pid "$1" --name '^Linefall is' getwindowname 2>/dev/null | head -1; }

# 1. A silent system bus.
export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$SCRATCH/silent-bus
printf '[Settings]\nExitWhenDone=1\n' >"$settings"
"$BIN/linefall" /S:12 >"$SCRATCH/linefall1.out" 2>&1 &
pid=$!
started $pid
begun=$SECONDS
wait_for 10 title_matches $pid '^Linefall is ON  00:00:(1[0-2]|0[0-9])$' ||
  fail "no countdown while the system bus is silent: $(report_state $pid | tr '\n' ';')"
log "the countdown started $((SECONDS - begun)) s after the start, the bus silent"
wait_for 10 has_item $pid ||
  fail "no tray icon"
tip_warns() { tool_tip $pid | grep -q "NetworkManager did not answer"; }
wait_for 15 tip_warns || fail "the tip does not say NetworkManager did not answer: $(tool_tip $pid)"
tool_tip $pid | grep -q "'Linefall is ON  00:00:[0-9][0-9]\\\\n" ||
  fail "the time left is not the tip's first line: $(tool_tip $pid)"
# Asked a second time when the window has not come, as in linefall_sni.sh:
# the hiding of the minimised window at start-up can come late.
call_item $pid SecondaryActivate 0 0 >/dev/null || fail "SecondaryActivate failed"
wid=$(window_of $pid 5) || {
  call_item $pid SecondaryActivate 0 0 >/dev/null && wid=$(window_of $pid 10)
} || fail "the window does not show: $(report_state $pid | tr '\n' ';')"
# The warning band of the window: pale yellow, with text on it; looked at
# again until the window has painted it.
band_shows() {
  shot_window linefall-no-answer "$wid"
  band=$(convert "$SHOTS/linefall-no-answer.png" -fill black +opaque 'rgb(255,255,192)' \
    -format '%[fx:int(mean*w*h+0.5)]' info: 2>/dev/null)
  [ "${band:-0}" -gt 500 ]
}
wait_for 5 band_shows || fail "the window shows no warning (${band:-0} pale pixels)"
log "the tip and the window say NetworkManager did not answer"
box=$(window_named '^Warning$' 30) || fail "no warning box after the deadline: $(tail -3 "$SCRATCH/linefall1.out")"
log "the warning box came $((SECONDS - begun)) s after the start of a 12 s countdown"
activate "$box"
shot_window linefall-no-answer-box "$box"
keys Return
ended $pid 10 || fail "linefall did not end after the warning (ExitWhenDone=1)"

# 2. A second start while one counts down.
export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$SCRATCH/no-system-bus
"$BIN/linefall" /M:5 >"$SCRATCH/first.out" 2>&1 &
first=$!
started $first
wait_for 20 title_matches $first '^Linefall is ON  00:0[45]:' || fail "the first countdown shows no time"
wait_for 10 has_item $first ||
  fail "the first countdown has no tray icon"
before=$(items)
"$BIN/linefall" /M:30 >"$SCRATCH/second.out" 2>&1 &
second=$!
started $second
ended $second 20 || fail "the second start did not end: $(title $second)"
[ "$EXIT_STATUS" -eq 0 ] || fail "the second start ended with $EXIT_STATUS"
wait_for 5 title_matches $first '^Linefall is ON  00:(30:00|29:5[0-9])$' ||
  fail "the running countdown did not take the time: '$(title $first)'"
[ "$(items)" -eq "$before" ] || fail "the second start added a tray icon"
log "a second start handed 30 minutes to the countdown running and ended"
# Paused, the time handed over starts it again.
call_item $first Activate 0 0 >/dev/null
wait_for 5 title_matches $first '^Linefall is OFF' || fail "Activate did not pause"
"$BIN/linefall" /M:10 >"$SCRATCH/third.out" 2>&1 &
third=$!
started $third
ended $third 20 || fail "the third start did not end"
wait_for 5 title_matches $first '^Linefall is ON  00:(10:00|09:5[0-9])$' ||
  fail "the paused countdown did not take the time: '$(title $first)'"
# /E asks for more than a time: a countdown of its own.
"$BIN/linefall" /M:20 /E >"$SCRATCH/exit.out" 2>&1 &
own=$!
started $own
wait_for 20 title_matches $own '^Linefall is ON  00:(20:00|19:5[0-9])$' ||
  fail "the start with /E did not count down on its own: $(report_state $own | tr '\n' ';')"
title_matches $first '^Linefall is ON  00:(10:00|09:[0-5][0-9])$' || fail "/E changed the first countdown"
# Another settings file (one beside a link to the program): its own countdown.
mkdir -p "$SCRATCH/other"
ln -s "$BIN/linefall" "$SCRATCH/other/linefall"
printf '[Settings]\nExitWhenDone=1\n' >"$SCRATCH/other/linefall.ini"
"$SCRATCH/other/linefall" /M:40 >"$SCRATCH/other.out" 2>&1 &
other=$!
started $other
wait_for 20 title_matches $other '^Linefall is ON  00:(40:00|39:5[0-9])$' ||
  fail "another settings file did not count down on its own: $(report_state $other | tr '\n' ';')"
log "with /E, or another settings file, a start counts down on its own"
kill $first $own $other
for p in $first $own $other; do ended $p 10 || fail "linefall $p did not end on SIGTERM"; done

# 3. NetworkManager not running at all: the closer's warning box is open and
# a click on the tray icon still pauses the countdown, on both kinds of tray:
# the D-Bus host, and trayer (XEmbed), which linefall uses when no session
# bus leads to a D-Bus host.
dbus-daemon --config-file=/usr/share/dbus-1/session.conf --address="unix:path=$SCRATCH/empty-bus" \
  --nofork --nopidfile >"$SCRATCH/empty-bus.log" 2>&1 &
started $!
wait_for 10 test -S "$SCRATCH/empty-bus" || skip "a bus without NetworkManager did not start"
start_tray
printf '[Settings]\nExitWhenDone=0\n' >"$settings"
session=$DBUS_SESSION_BUS_ADDRESS
# xembed_icon PID: the tray icon window that trayer embedded.
xembed_icon() { xdotool search --onlyvisible --pid "$1" --name '^linefall$' 2>/dev/null | head -1 | grep .; }
# click_tray TRAY PID: a click on PID's tray icon.
click_tray() {
  if [ "$1" = sni ]; then
    call_item "$2" Activate 0 0 >/dev/null
  else
    eval "$(xdotool getwindowgeometry --shell "$(xembed_icon "$2")")"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
  fi
}
for tray in sni xembed; do
  for bus in no-system-bus empty-bus; do
    export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$SCRATCH/$bus
    export DBUS_SESSION_BUS_ADDRESS=$session
    [ "$tray" = xembed ] && export DBUS_SESSION_BUS_ADDRESS=unix:path=$SCRATCH/no-session-bus
    what="$tray tray, $bus"
    "$BIN/linefall" /S:2 >"$SCRATCH/box-$tray-$bus.out" 2>&1 &
    pid=$!
    started $pid
    if [ "$tray" = sni ]; then
      wait_for 10 has_item $pid || fail "$what: no tray icon"
    else
      wait_for 10 xembed_icon $pid || fail "$what: no tray icon"
    fi
    box=$(window_named '^Warning$' 20) || fail "$what: no warning box after the deadline"
    click_tray $tray $pid || fail "$what: no click"
    wait_for 5 title_matches $pid '^Linefall is OFF' || fail "$what: a click did not pause under the box"
    click_tray $tray $pid
    wait_for 5 title_matches $pid '^Linefall is ON' || fail "$what: a click did not resume under the box"
    # Return on the box; pressed again where the key went elsewhere (the
    # click on trayer's icon can leave the focus in flux for a moment).
    for try in 1 2 3; do
      activate "$box"
      keys Return
      no_window_named '^Warning$' 5 && break
      log "$what: the box is still there after Return (try $try)"
      ((try < 3)) || fail "$what: the warning box stays after Return"
    done
    wait_for 3 gone $pid && fail "$what: linefall ended although ExitWhenDone=0"
    kill $pid
    ended $pid 10 || fail "$what: linefall did not end on SIGTERM"
    log "$what: under the warning box a click paused and resumed the countdown"
  done
done
echo "PASSED"
