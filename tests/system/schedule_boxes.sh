#!/usr/bin/env bash
# schedule's message boxes under a window manager (openbox), as a user meets
# them:
#  - a box with a short text is wide enough for its title: `schedule -h`
#    (no such file) shows "|-h| not found." under the whole title "Warning",
#    as openbox draws it in a window far wider, not cut to "...";
#  - after a box closes, the keyboard focus is back with the window that had
#    it: OK in the entry dialog's "Invalid Path Warning" (the dialog then
#    closes), and OK in the box of an entry that fails at its time, each
#    followed by Ins, which opens the Add form without the window being
#    clicked first.
source "$(dirname "$0")/lib.sh"
command -v openbox >/dev/null || skip "openbox (a window manager) is not installed"
start_display
[ -e "$SCRATCH/openbox.ready" ] || skip "openbox did not start"

# title_band WID FILE: a picture of the title bar the window manager draws
# above window WID.
title_band() {
  local fx fy fw cy
  read -r fx fy fw < <(xwininfo -id "$(frame_of "$1")" | awk '
    /Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /Width:/ {w=$2} END {print x, y, w}')
  cy=$(xwininfo -id "$1" | awk '/Absolute upper-left Y/ {print $4}')
  import -window root -crop "${fw}x$((cy - fy))+${fx}+${fy}" +repage "$2" 2>/dev/null
}
# set_title WID TEXT: gives a window another title, as its program would.
set_title() {
  xprop -id "$1" -f _NET_WM_NAME 8u -set _NET_WM_NAME "$2"
  xprop -id "$1" -set WM_NAME "$2"
}
# band_differs WID FILE: the title bar no longer looks as FILE shows it.
band_differs() {
  title_band "$1" "$SCRATCH/now.png" &&
    [ "$(compare -metric AE "$SCRATCH/now.png" "$2" null: 2>&1)" != 0 ]
}
# title_ink WID NAME: what the window's title adds to its bar: the number of
# pixels that differ from the bar with a blank title, and the width they
# span. NAME names the pictures.
title_ink() {
  local with=$SCRATCH/$2-with.png without=$SCRATCH/$2-without.png
  title_band "$1" "$with" || fail "no picture of the title bar of $1"
  set_title "$1" " "
  wait_for 10 band_differs "$1" "$with" || fail "the title bar of $1 does not change with its title"
  title_band "$1" "$without"
  printf '%s %s\n' "$(compare -metric AE "$with" "$without" null: 2>&1)" \
    "$(convert "$with" "$without" -compose difference -composite -threshold 0 -trim -format '%w' info:)"
}

# 1. The title of a box with a short text.
cd "$SCRATCH" || fail "no scratch folder"
"$BIN/schedule" -h >"$SCRATCH/h.out" 2>&1 &
h=$!
started $h
box=$(window_named '^Warning$' 60) || fail "schedule -h shows no box: $(report_state $h)"
activate "$box"
shot_window box-title "$box"
read -r boxInk boxWidth < <(title_ink "$box" box)
# The same title on a window far wider: a picture of 600 pixels.
display -title Warning -size 600x40 xc:white &
refpid=$!
started $refpid
reference=$(window_named '^Warning$' 30) || fail "no reference window"
activate "$reference"
read -r wideInk wideWidth < <(title_ink "$reference" reference)
log "the title draws $boxInk pixels over $boxWidth on the box, $wideInk over $wideWidth on a wide window"
# Cut, it would draw "W...g" or the like: narrower, and fewer pixels.
[ "$boxWidth" -ge "$((wideWidth - 1))" ] && [ "$boxInk" -ge "$((wideInk * 97 / 100))" ] ||
  fail "the box's title is cut: $boxInk pixels over $boxWidth, whole $wideInk over $wideWidth"
kill $refpid
set_title "$box" Warning
activate "$box"
keys Return
wid=$(window_of $h 30) || fail "no window after the box"
kill $h
log "the box is as wide as its title"
cd - >/dev/null || exit 1

# keys_reach_the_window WHAT: after WHAT closed, schedule's window has the
# focus without a click, and Ins there opens the Add form.
keys_reach_the_window() {
  wait_for 5 sh -c "[ \"\$(xdotool getwindowfocus)\" = '$SCHEDULE_WID' ]" ||
    fail "after $1 the window has no focus: $(report_screen | tr '\n' ';')"
  keys Insert
  window_named '^Add/Edit Time$' 10 >/dev/null ||
    fail "Ins after $1 opens nothing: $(report_screen | tr '\n' ';')"
  keys Escape
  no_window_named '^Add/Edit Time$' || fail "Escape does not close the entry dialog"
  log "after $1 the keys reach the window again"
}

# 2. Focus after the path warning, when the entry dialog closes right after it.
export TK_RECORD_FILE=$SCRATCH/records.txt
now=$(date +%s)
file=$SCRATCH/failing.plx
write_failing() {
  schedule_file "$file" "$(line_of $(($1 + $2)) $(($1 + 86400)) O "$SCRATCH/missing-program" "$SCRATCH" 0 Failing)"
}
start_due 40 write_failing "$file"
keys Insert
window_named '^Add/Edit Time$' 10 >/dev/null || fail "Ins opens no entry dialog"
# A start in a later year, so that the entry does not run meanwhile.
keys alt+s Tab Tab ctrl+a
type_text 2035
keys alt+c
type_text "$SCRATCH/no-such-program"
keys Return
window_named '^Invalid Path Warning$' 10 >/dev/null || fail "no path warning"
keys Return
no_window_named '^Add/Edit Time$' || fail "the entry dialog stays open after OK"
keys_reach_the_window "the path warning"

# 3. Focus after the box of an entry that fails at its time.
failure_box() {
  xdotool search --onlyvisible --pid "$SCHEDULE_PID" --name . 2>/dev/null | grep -vx "$SCHEDULE_WID" | head -1
}
has_failure_box() { [ -n "$(failure_box)" ]; }
wait_for $((DUE_NOW + DUE_LEAD + 60 - $(date +%s))) has_failure_box ||
  fail "the failing entry shows no box: $(report_screen | tr '\n' ';')"
fbox=$(failure_box)
shot_window failure-box "$fbox"
activate "$fbox"
keys Return
wait_for 10 sh -c "! xdotool search --onlyvisible --pid $SCHEDULE_PID --name . | grep -vqx $SCHEDULE_WID" ||
  fail "the failure box stays open"
keys_reach_the_window "the failure box"
echo "PASSED"
