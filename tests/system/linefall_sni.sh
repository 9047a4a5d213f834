#!/usr/bin/env bash
# linefall with a tray host of the D-Bus kind, as KDE Plasma, GNOME's
# AppIndicator extension and most panels run today: a StatusNotifierWatcher
# and host of the test's own (sni_host.py) on a private session bus. Such a
# host reports no double click, so:
#  - linefall registers its tray icon there, hides its window and shows the
#    time left in the item's tool tip;
#  - Activate (a left click) pauses and resumes the countdown;
#  - SecondaryActivate (a middle click) shows the hidden window, leaving the
#    countdown as it was; minimising hides it again;
#  - ContextMenu (a right click) opens the help;
#  - while the closer's warning box is open, Activate still pauses.
source "$(dirname "$0")/lib.sh"

start_sni_host
start_display
# No system bus: NetworkManager is not running, whatever the machine runs.
export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$SCRATCH/no-system-bus
unset XDG_CURRENT_DESKTOP QT_QPA_PLATFORMTHEME

# A settings file of the user's own; no dial-up profile is needed here.
mkdir -p "$XDG_CONFIG_HOME/linefall"
printf '[Settings]\nConnectionTypes=gsm\n' >"$XDG_CONFIG_HOME/linefall/linefall.ini"

"$BIN/linefall" /M:5 >"$SCRATCH/linefall.out" 2>&1 &
pid=$!
started $pid
wait_for 20 grep -q '^ITEM ' "$SCRATCH/host.out" ||
  fail "linefall registered no tray icon: $(tail -3 "$SCRATCH/linefall.out")"
read -r _ item_name item_path < <(grep '^ITEM ' "$SCRATCH/host.out" | head -1)
log "tray icon registered as $item_name $item_path"

# item METHOD ARG...: calls a method of the item, as the host does.
item() {
  local method=$1
  shift
  gdbus call --session --dest "$item_name" --object-path "$item_path" \
    --method "org.kde.StatusNotifierItem.$method" "$@" >/dev/null
}
# tool_tip: the title of the item's tool tip, as the host shows it.
tool_tip() {
  gdbus call --session --dest "$item_name" --object-path "$item_path" \
    --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem ToolTip
}
# shown: true while linefall's countdown window is on the screen.
shown() { xdotool search --onlyvisible --pid "$pid" --name '^Linefall is' | grep -q .; }
hidden() { ! shown; }
title_matches() { xdotool search --pid "$pid" --name "$1" | grep -q .; }
# The time left is the tip's first line (a warning about NetworkManager may follow).
tip_shows_time() { tool_tip | grep -q "'Linefall is ON  00:0[45]:[0-5][0-9]['\\]"; }

wait_for 10 title_matches '^Linefall is ON  00:04:[45][0-9]$' || fail "no countdown in the title"
wait_for 10 hidden || fail "the window is not hidden although there is a tray"
wait_for 5 tip_shows_time || fail "the tool tip does not show the time left: $(tool_tip)"

# Activate: the click's meaning, pause and resume.
item Activate 0 0 || fail "Activate failed"
wait_for 5 title_matches '^Linefall is OFF' || fail "Activate did not pause"
item Activate 0 0
wait_for 5 title_matches '^Linefall is ON' || fail "a second Activate did not resume"
shown && fail "Activate showed the window"
log "Activate paused and resumed the countdown"

# SecondaryActivate: the way back to the hidden window. Asked a second time
# when the window has not come: "hidden" above also holds before the start-up
# has hidden the minimised window to the tray, and that hiding, late in a slow
# (sanitized) build, can follow the first showing.
item SecondaryActivate 0 0 || fail "SecondaryActivate failed"
wid=$(window_of $pid 5) || {
  item SecondaryActivate 0 0 && wid=$(window_of $pid 10)
} || fail "SecondaryActivate did not show the window"
title_matches '^Linefall is ON' || fail "SecondaryActivate changed the countdown: '$(title_of "$wid")'"
shot_window linefall-sni "$wid"
log "SecondaryActivate showed the window; the countdown still runs"
xdotool windowminimize "$wid"
wait_for 10 hidden || fail "minimising did not hide the window again"

# ContextMenu: the help, as a right click on the icon gives.
item ContextMenu 0 0 || fail "ContextMenu failed"
window_named '^Linefall Help$' 10 >/dev/null || fail "ContextMenu did not open the help"
title_matches '^Linefall is ON' || fail "ContextMenu changed the countdown"
log "ContextMenu opened the help"

gone $pid && fail "linefall ended"
kill "$pid"
ended "$pid" 10 || fail "linefall did not end on SIGTERM"

# The warning box of the deadline (no profile of the types) is open: the
# host's Activate still reaches the countdown.
printf '[Settings]\nConnectionTypes=gsm\nExitWhenDone=0\n' >"$XDG_CONFIG_HOME/linefall/linefall.ini"
"$BIN/linefall" /S:2 >"$SCRATCH/linefall2.out" 2>&1 &
pid=$!
started $pid
wait_for 20 sh -c "grep '^ITEM ' '$SCRATCH/host.out' | grep -qv '^ITEM $item_name '" ||
  fail "the second linefall registered no tray icon"
read -r _ item_name item_path < <(grep '^ITEM ' "$SCRATCH/host.out" | tail -1)
box=$(window_named '^Warning$' 20) || fail "no warning box after the deadline"
item Activate 0 0 || fail "Activate failed under the box"
wait_for 5 title_matches '^Linefall is OFF' || fail "Activate did not pause under the warning box"
activate "$box"
keys Return
wait_for 10 sh -c "! xdotool search --onlyvisible --name '^Warning\$' | grep -q ." ||
  fail "the warning box did not close"
gone $pid && fail "linefall ended although ExitWhenDone=0"
log "under the warning box Activate paused the countdown"
echo "PASSED"
