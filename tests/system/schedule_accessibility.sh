#!/usr/bin/env bash
# schedule as assistive technology reads it over AT-SPI: the main window's
# list and menu items (named without their key text), and every control of
# the entry dialog named from its label, the am/pm pairs as radio buttons and
# the arrows after the fields they step.
source "$(dirname "$0")/lib.sh"
start_accessibility_bus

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
