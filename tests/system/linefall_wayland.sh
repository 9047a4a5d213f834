#!/usr/bin/env bash
# linefall's window title on weston, where Qt draws the title bar itself
# (centred between the icon and the buttons, cut where they begin): the time
# left must be readable there without a tray. The title as drawn in linefall's
# own window is compared with the same title drawn in a window far wider than
# it needs (Qt's -qwindowgeometry), read from screenshots of weston's headless
# output: the two must be equally wide, so no part of the title is cut.
source "$(dirname "$0")/lib.sh"
command -v weston >/dev/null || skip "weston is not installed"
command -v weston-screenshooter >/dev/null || skip "weston-screenshooter is not installed"
command -v convert >/dev/null || skip "ImageMagick is not installed"
plugin=$(find /usr/lib/*/qt6/plugins/platforms -name 'libqwayland-generic.so' 2>/dev/null | head -1)
[ -n "$plugin" ] || skip "Qt's Wayland platform (qt6-wayland) is not installed"
unset DISPLAY WAYLAND_DISPLAY
# Nothing to hang up either way; no system bus to wait for.
export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$SCRATCH/no-system-bus
export DBUS_SESSION_BUS_ADDRESS=unix:path=$SCRATCH/no-session-bus

# --debug: screenshots may be taken.
weston --socket=headless --idle-time=0 --log="$SCRATCH/weston.log" --backend=headless-backend.so \
  --use-pixman --width=800 --height=600 --debug >"$SCRATCH/weston.out" 2>&1 &
started $!
wait_for 20 test -S "$XDG_RUNTIME_DIR/headless" ||
  skip "weston did not start: $(tail -2 "$SCRATCH/weston.log" | tr '\n' ' ')"
wait_for 10 grep -q 'desktop-shell' "$SCRATCH/weston.log"

# title_ink_width SHOT: the width in pixels of the title as drawn in the title
# bar above linefall's green panel: the columns with ink (far from the bar's
# own shade in that row) around the bar's middle, words joined across gaps
# narrower than 16 pixels (the icon and the buttons stand further off).
title_ink_width() {
  local geometry w x y
  geometry=$(convert "$1" -fill black +opaque 'rgb(0,255,0)' -format '%@' info: 2>/dev/null)
  [[ $geometry =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 1
  w=${BASH_REMATCH[1]} x=${BASH_REMATCH[3]} y=${BASH_REMATCH[4]}
  ((y >= 26)) || return 1
  convert "$1" -crop "${w}x20+${x}+$((y - 25))" +repage -colorspace Gray -depth 8 txt:- 2>/dev/null |
    awk -F'[,:() ]+' -v width="$w" '
      NR > 1 { v[$1, $2] = $4; if ($2 > rows) rows = $2 }
      END {
        for (r = 0; r <= rows; r++) {
          delete count; best = -1
          for (c = 0; c < width; c++)
            if (++count[v[c, r]] > best) { best = count[v[c, r]]; shade[r] = v[c, r] }
        }
        for (c = 0; c < width; c++) for (r = 0; r <= rows; r++) {
          d = v[c, r] - shade[r]; if (d < 0) d = -d
          if (d > 40) { ink[c] = 1; break }
        }
        middle = int(width / 2); left = -1; right = -1
        for (c = middle; c >= 0; c--) if (ink[c]) { left = c; break }
        for (c = middle; c < width; c++) if (ink[c]) { right = c; break }
        if (left < 0 && right < 0) { print 0; exit }
        if (left < 0) left = right
        if (right < 0) right = left
        for (gap = 0; left - 1 - gap >= 0 && gap < 16;)
          if (ink[left - 1 - gap]) { left -= 1 + gap; gap = 0 } else gap++
        for (gap = 0; right + 1 + gap < width && gap < 16;)
          if (ink[right + 1 + gap]) { right += 1 + gap; gap = 0 } else gap++
        print right - left + 1
      }'
}

# shoot NAME ARGS...: starts linefall with ARGS, waits for its countdown in
# the title, screenshots the output into NAME.png and ends linefall.
shoot() {
  local name=$1 log=$SCRATCH/$1.out
  shift
  WAYLAND_DISPLAY=headless QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=1 "$BIN/linefall" "$@" >"$log" 2>&1 &
  local pid=$!
  started $pid
  wait_for 20 grep -aq 'set_title("Linefall is ON  00:4' "$log" || fail "$name: no countdown in the title"
  # Drawn after the next title, so the frame shows a title, and no warning
  # is still to come (no system bus answers at once).
  local first
  first=$(grep -ac 'set_title(' "$log")
  wait_for 10 sh -c "[ \$(grep -ac 'set_title(' '$log') -gt $first ]" || fail "$name: the title stays"
  sleep 0.5
  rm -f "$SCRATCH"/wayland-screenshot-*.png
  (cd "$SCRATCH" && WAYLAND_DISPLAY=headless timeout 10 weston-screenshooter >/dev/null 2>&1)
  local shot
  shot=$(ls "$SCRATCH"/wayland-screenshot-*.png 2>/dev/null | head -1)
  [ -n "$shot" ] || skip "weston-screenshooter took no screenshot"
  mv "$shot" "$SHOTS/$name.png"
  kill $pid
  ended $pid 10 || fail "$name: linefall did not end on SIGTERM"
}

shoot linefall-wayland-title /M:45
shoot linefall-wayland-title-wide /M:45 -qwindowgeometry 640x60
own=$(title_ink_width "$SHOTS/linefall-wayland-title.png") || fail "no panel in linefall-wayland-title.png"
wide=$(title_ink_width "$SHOTS/linefall-wayland-title-wide.png") ||
  fail "no panel in linefall-wayland-title-wide.png"
log "the title is $own pixels wide in linefall's window, $wide in a window of 640"
((wide > 100)) || fail "the title in the wide window is only $wide pixels: not found"
((own >= wide - 3 && own <= wide + 3)) ||
  fail "the title is cut: $own pixels drawn of $wide (screenshots linefall-wayland-title*.png)"
echo "PASSED"
