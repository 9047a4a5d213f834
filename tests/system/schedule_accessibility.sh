#!/usr/bin/env bash
# schedule as assistive technology reads it over AT-SPI: the main window's
# list and menu items (named without their key text), and every control of
# the entry dialog named from its label, the am/pm pairs as radio buttons and
# the arrows after the fields they step.
source "$(dirname "$0")/lib.sh"
PY=/usr/bin/python3
$PY -c 'import pyatspi' 2>/dev/null || skip "python3-pyatspi is not installed"
[ -x /usr/libexec/at-spi-bus-launcher ] || skip "at-spi2-core is not installed"
command -v dbus-daemon >/dev/null || skip "dbus-daemon is not installed"
start_display

# A session bus of the test's own, and the accessibility bus on it. Their
# helpers (the accessibility bus and its registry) are children of these.
descendants() {
  local child
  for child in $(ps -o pid= --ppid "$1" 2>/dev/null); do
    echo "$child"
    descendants "$child"
  done
}
dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$SCRATCH/bus" \
  >"$SCRATCH/dbus.log" 2>&1 &
BUS_PID=$!
started $BUS_PID
wait_for 10 grep -q . "$SCRATCH/bus" || skip "no session bus"
export DBUS_SESSION_BUS_ADDRESS=$(head -1 "$SCRATCH/bus")
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$SCRATCH/atspi.log" 2>&1 &
started $!
LAUNCHER_PID=$!
stop_buses() {
  local pid
  for pid in $(descendants "$LAUNCHER_PID") $(descendants "$BUS_PID"); do started "$pid"; done
  cleanup
}
trap stop_buses EXIT
wait_for 10 sh -c 'gdbus call --session -d org.a11y.Bus -o /org/a11y/bus -m org.a11y.Bus.GetAddress' ||
  skip "the accessibility bus does not start: $(tail -1 "$SCRATCH/atspi.log")"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 NO_AT_BRIDGE=0

start_schedule
title=$(title_of "$SCHEDULE_WID")
check() {
  local out
  for _ in $(seq 100); do
    out=$(timeout 20 $PY "$SOURCE/tests/system/accessible_tree.py" schedule "$@" 2>&1)
    case $? in
      0) log "$out"; return 0 ;;
      2) sleep 0.2 ;;
      *) echo "$out"; return 1 ;;
    esac
  done
  echo "$out"
  return 1
}

out=$(check "$title" "list:Scheduled entries" "menu item:Add..." "menu item:Edit..." \
  "menu item:Delete..." "menu item:Test Entry" "menu item:Settings..." "menu item:Exit") ||
  fail "main window: $out"

keys Insert
window_named '^Add/Edit Time$' 10 >/dev/null || fail "Ins opens no entry dialog"
wanted=()
for side in Starting Ending; do
  wanted+=("combo box:$side month")
  for field in day year hour minute; do
    wanted+=("text:$side $field" "push button:$side $field up" "push button:$side $field down")
  done
  wanted+=("radio button:$side am" "radio button:$side pm")
done
wanted+=("combo box:Frequency" "combo box:Run-Mode" "text:Description" "text:Command Line"
  "text:Working Directory" "check box:Print File" "check box:Background"
  "push button:OK" "push button:Cancel" "push button:Browse..." "push button:Help")
out=$(check "Add/Edit Time" "${wanted[@]}") || fail "entry dialog: $out"
keys Escape
no_window_named '^Add/Edit Time$' || fail "Escape does not close the entry dialog"
echo "PASSED"
