#!/usr/bin/env bash
# Both programs as native Wayland clients of weston:
#  - on weston's headless backend, linefall counts down in its window title
#    and schedule shows its window titled with the schedule file it opened;
#  - on weston nested in a virtual X display (the headless backend has no
#    keyboard, the nested one takes the display's keys), Ins opens schedule's
#    entry dialog, a typed command line and Enter add an entry that runs at
#    the next check, and File > Save writes the list back.
# What a program asks the compositor to show (window titles) is read from
# the Wayland protocol log the client writes with WAYLAND_DEBUG=1.
source "$(dirname "$0")/lib.sh"
command -v weston >/dev/null || skip "weston is not installed"
plugin=$(find /usr/lib/*/qt6/plugins/platforms -name 'libqwayland-generic.so' 2>/dev/null | head -1)
[ -n "$plugin" ] || skip "Qt's Wayland platform (qt6-wayland) is not installed"
unset DISPLAY WAYLAND_DISPLAY

# start_weston NAME ARGS...: weston on the socket NAME in the scratch runtime
# folder; skips with weston's own words when it cannot start.
start_weston() {
  local name=$1
  shift
  weston --socket="$name" --idle-time=0 --log="$SCRATCH/weston-$name.log" "$@" \
    >"$SCRATCH/weston-$name.out" 2>&1 &
  started $!
  wait_for 20 test -S "$XDG_RUNTIME_DIR/$name" ||
    skip "weston $* did not start: $(tail -2 "$SCRATCH/weston-$name.log" "$SCRATCH/weston-$name.out" | tr '\n' ' ')"
  # The shell client is ready once it has drawn its panel.
  wait_for 10 grep -q 'desktop-shell' "$SCRATCH/weston-$name.log"
}

# on_wayland SOCKET PROGRAM ARGS...: starts a program as a Wayland client,
# its protocol log in $SCRATCH/<program>-<socket>.out; sets CLIENT_PID and
# CLIENT_LOG.
on_wayland() {
  local socket=$1 program=$2
  shift 2
  CLIENT_LOG=$SCRATCH/$program-$socket.out
  WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=1 \
    "$BIN/$program" "$@" >"$CLIENT_LOG" 2>&1 &
  CLIENT_PID=$!
  started $CLIENT_PID
}

# titles LOG: the window titles a client set, in order.
titles() { sed -n 's/.*xdg_toplevel@[0-9]*\.set_title("\(.*\)")$/\1/p' "$1"; }
has_title() { titles "$1" | grep -qxF -- "$2"; }
last_title() { titles "$1" | tail -1; }
# keyboard_on LOG SURFACE: true when the client's keyboard focus is on the
# surface (wl_surface@N), as the compositor last told it.
keyboard_on() {
  grep -a 'wl_keyboard@[0-9]*\.\(enter\|leave\)(' "$1" | tail -1 | grep -q "\.enter([0-9]*, $2,"
}

now=$(date +%s)
end=$((now + 86400 * 30))
file=$SCRATCH/three.plx
bravo=$(line_of $((now + 3600)) $end D /bin/true /tmp 0 Bravo)
charlie=$(line_of $((now + 5400)) $end O /bin/true /tmp 0 Charlie)
alpha=$(line_of $((now + 7200)) $end W /bin/true /tmp 0 Alpha)
schedule_file "$file" "$alpha" "$bravo" "$charlie"
schedule_file "$SCRATCH/expected.plx" "$bravo" "$charlie" "$alpha"
export TK_RECORD_FILE=$SCRATCH/records.txt

# 1. Headless: linefall counts down, schedule shows the file.
start_weston headless --backend=headless-backend.so --use-pixman --width=800 --height=600 --debug
on_wayland headless linefall /S:40
wait_for 20 sh -c "sed -n 's/.*set_title(\"\\(.*\\)\")\$/\\1/p' '$CLIENT_LOG' | grep -q '^Linefall is ON  00:00:[0-4][0-9]\$'" ||
  fail "linefall shows no countdown on Wayland: $(grep -av '^\[' "$CLIENT_LOG" | tail -5)"
first=$(last_title "$CLIENT_LOG")
wait_for 10 sh -c "[ \"\$(sed -n 's/.*set_title(\"\\(.*\\)\")\$/\\1/p' '$CLIENT_LOG' | tail -1)\" != '$first' ]" ||
  fail "linefall's title stays '$first'"
later=$(last_title "$CLIENT_LOG")
[[ "${later##* }" < "${first##* }" ]] || fail "linefall's title went from '$first' to '$later'"
log "linefall counts down in its title on Wayland: '$first', then '$later'"
kill "$CLIENT_PID"

on_wayland headless schedule "$file"
wait_for 30 has_title "$CLIENT_LOG" "Schedule - [$file]" ||
  fail "schedule on Wayland: titles $(titles "$CLIENT_LOG" | tr '\n' ';') $(grep -av '^\[' "$CLIENT_LOG" | tail -5)"
grep -aq 'set_app_id("schedule")' "$CLIENT_LOG" || fail "schedule's window does not name schedule.desktop"
if command -v weston-screenshooter >/dev/null; then
  sleep 1
  (cd "$SCRATCH" && WAYLAND_DISPLAY=headless timeout 10 weston-screenshooter >/dev/null 2>&1)
  shot=$(ls "$SCRATCH"/wayland-screenshot-*.png 2>/dev/null | head -1)
  [ -n "$shot" ] && mv "$shot" "$SHOTS/wayland-schedule.png"
fi
log "schedule shows its window titled with its file on Wayland"
kill "$CLIENT_PID"

# 2. Nested in a virtual X display: keys reach schedule's windows.
start_display
start_weston nested --backend=x11-backend.so --width=900 --height=650
output=$(timeout 10 xdotool search --sync --onlyvisible --class '^Weston Compositor$' 2>/dev/null | head -1)
[ -n "$output" ] || skip "weston shows no output window on the virtual display"
on_wayland nested schedule "$file"
wait_for 30 has_title "$CLIENT_LOG" "Schedule - [$file]" || fail "schedule shows no window on nested weston"
activate "$output"
# The pointer over the compositor's window, away from schedule's list.
xdotool mousemove --window "$output" 890 640
wait_for 10 grep -aq 'wl_keyboard@[0-9]*\.enter(' "$CLIENT_LOG" || fail "schedule's window gets no keyboard"
main=$(grep -a -m1 'wl_keyboard@[0-9]*\.enter(' "$CLIENT_LOG" | sed 's/.*enter([0-9]*, \(wl_surface@[0-9]*\),.*/\1/')
keys Insert
wait_for 10 has_title "$CLIENT_LOG" 'Add/Edit Time' || fail "Ins opens no entry dialog on Wayland"
sleep 0.5
keys alt+c
type_text "$BIN/recorder typed-on-wayland"
keys alt+d
type_text "Typed on Wayland"
keys Return
wait_for 30 grep -q '^arg typed-on-wayland$' "$TK_RECORD_FILE" ||
  fail "the entry typed on Wayland did not run; titles: $(titles "$CLIENT_LOG" | tr '\n' ';')"
# The one-time entry ran and is gone; Save writes back what the file held.
wait_for 10 keyboard_on "$CLIENT_LOG" "$main" || fail "the keyboard did not come back to schedule's window"
keys alt+f s
wait_for 15 cmp -s "$file" "$SCRATCH/expected.plx" || fail "File > Save on Wayland wrote: $(cat -v "$file")"
log "Ins and a typed command line added an entry that ran; File > Save wrote the list"
echo "PASSED"
