#!/usr/bin/env bash
# schedule's dialogs on a desktop with a window manager and a tray:
#  - Help in the entry dialog shows its topic above the dialog; the help can
#    be scrolled and closed while the dialog stays open, which then still
#    takes keys;
#  - with Hide Icon on, a window minimised while its Settings dialog is open
#    is not hidden; minimised without a dialog it is hidden, and a click on
#    the tray icon brings it back; the tray icon's menu ends the program,
#    asking to save first.
source "$(dirname "$0")/lib.sh"
start_display
start_tray

export TK_RECORD_FILE=$SCRATCH/records.txt
mkdir -p "$XDG_CONFIG_HOME/schedule"
printf '[SCHEDULE]\nHideIcon=1\n' >"$XDG_CONFIG_HOME/schedule/SCHEDULE.INI"
now=$(date +%s)
file=$SCRATCH/one.plx
schedule_file "$file" "$(line_of $((now + 86400)) $((now + 86400 * 30)) D /bin/true /tmp 0 Later)"
start_schedule "$file"

# stacking: the managed windows, lowest first.
stacking() {
  xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/, / /g' | tr ' ' '\n' |
    while read -r w; do printf '%d\n' "$w"; done
}
# above A B: window A is stacked above window B.
above() {
  local a b
  a=$(stacking | grep -nx "$1" | cut -d: -f1)
  b=$(stacking | grep -nx "$2" | cut -d: -f1)
  [ -n "$a" ] && [ -n "$b" ] && [ "$a" -gt "$b" ]
}
# wm_state WID: Normal, Iconic or Withdrawn (gone from the window manager).
wm_state() {
  xprop -id "$1" WM_STATE 2>/dev/null | awk '/window state:/ {print $3}'
}
window_picture() { import -window "$1" "$SCRATCH/$2.png" 2>/dev/null && md5sum <"$SCRATCH/$2.png"; }

# 1. Help from the entry dialog.
keys Insert
dialog=$(window_named '^Add/Edit Time$' 10) || fail "Ins opens no entry dialog"
keys alt+h
help=$(window_named '^Schedule Help$' 10) || fail "Help shows no help window"
wait_for 5 sh -c "[ \"\$(xdotool getactivewindow)\" = '$help' ]" ||
  fail "the help window is not the active one: $(report_screen | tr '\n' ';')"
wait_for 5 above "$help" "$dialog" ||
  fail "the help window is not above the entry dialog: help $help dialog $dialog, stacking $(stacking | tr "\n" " ")"
shot_window help-over-entry-dialog "$help"
before=$(window_picture "$help" help-before)
eval "$(xdotool getwindowgeometry --shell "$help")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
for _ in 1 2 3 4 5 6; do xdotool click 5; sleep 0.1; done
wait_for 5 sh -c "[ \"\$(import -window $help - 2>/dev/null | md5sum)\" != '$before' ]" ||
  fail "the help window does not scroll"
activate "$help"
keys Escape
no_window_named '^Schedule Help$' || fail "Escape does not close the help window"
window_named '^Add/Edit Time$' 2 >/dev/null || fail "closing the help closed the entry dialog"
activate "$dialog"
keys alt+c
type_text "/bin/true"
keys Return
no_window_named '^Add/Edit Time$' || fail "the entry dialog takes no keys after the help"
log "help came up above the entry dialog, scrolled and closed; the dialog went on"

# 2. Minimised with the Settings dialog open: not hidden, and back with it.
activate "$SCHEDULE_WID"
keys alt+c s
settings=$(window_named '^Schedule Settings$' 10) || fail "no Settings dialog"
xdotool windowminimize --sync "$SCHEDULE_WID" 2>/dev/null || xdotool windowminimize "$SCHEDULE_WID"
wait_for 5 sh -c "[ \"\$(xprop -id $SCHEDULE_WID WM_STATE | awk '/window state:/ {print \$3}')\" = Iconic ]" ||
  fail "the window did not minimise: $(wm_state "$SCHEDULE_WID")"
# The hide timer runs ten seconds from the minimise; give it time to fire.
sleep 13
[ "$(wm_state "$SCHEDULE_WID")" = Iconic ] ||
  fail "the window was hidden while its Settings dialog was open: $(wm_state "$SCHEDULE_WID")"
xdotool windowactivate "$SCHEDULE_WID" 2>/dev/null || xdotool windowmap "$SCHEDULE_WID"
window_named '^Schedule Settings$' 10 >/dev/null || fail "the Settings dialog did not come back"
activate "$(window_named '^Schedule Settings$' 5)"
keys Escape
no_window_named '^Schedule Settings$' || fail "Escape does not close Settings"
log "a window minimised with its Settings dialog open stayed minimised and came back with it"

# 3. Minimised without a dialog: hidden, then the tray icon brings it back.
tray_icon() { xdotool search --onlyvisible --pid "$SCHEDULE_PID" --name '^schedule$' 2>/dev/null | head -1; }
click_middle() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click "$2"
}
xdotool windowminimize "$SCHEDULE_WID"
wait_for 30 sh -c "[ -z \"\$(xprop -id $SCHEDULE_WID WM_STATE 2>/dev/null | awk '/window state:/ {print \$3}' | grep -v Withdrawn)\" ]" ||
  fail "the minimised window was not hidden: $(wm_state "$SCHEDULE_WID")"
wait_for 10 test -n "$(tray_icon)" || fail "no tray icon for the hidden window"
shot tray-icon
click_middle "$(tray_icon)" 1
window_of "$SCHEDULE_PID" 10 >/dev/null || fail "a click on the tray icon does not show the window"
log "hidden after the minimise; a click on the tray icon showed it again"

# 4. The tray icon's menu: Exit ends the program.
xdotool windowminimize "$SCHEDULE_WID"
wait_for 30 test -n "$(tray_icon)" ||
  fail "no tray icon the second time: $(wm_state "$SCHEDULE_WID"); $(xdotool search --pid "$SCHEDULE_PID" 2>/dev/null | while read -r w; do echo "$w '$(title_of "$w")' $(wm_state "$w")"; done | tr '\n' ';')"
click_middle "$(tray_icon)" 3
menu=$(timeout 10 xdotool search --sync --onlyvisible --pid "$SCHEDULE_PID" --class . 2>/dev/null |
  while read -r w; do [ "$w" != "$(tray_icon)" ] && echo "$w"; done | head -1)
[ -n "$menu" ] || fail "a right click shows no menu"
shot tray-menu
keys x
# The entry added above is not saved: the save prompt comes first.
prompt=$(window_named '^SCHEDULE$' 15) || fail "Exit in the tray menu asks nothing: $(report_screen | tr '\n' ';')"
activate "$prompt"
keys alt+n
ended "$SCHEDULE_PID" 15 || fail "Exit in the tray menu did not end schedule"
[ "$EXIT_STATUS" -eq 0 ] || fail "exit status $EXIT_STATUS"
log "the tray icon's menu ended the program with status 0"
echo "PASSED"
