#!/usr/bin/env bash
# Keeping the time of day, as a user turns it on: in a zone with daylight
# saving, a Daily entry's line shows as its tool tip its command line,
# frequency, end and next three runs; they move by the hour the clock moves
# while the option is off. The check box of the Settings dialog turns it on,
# OK writes KeepTimeOfDay=1 to SCHEDULE.INI, and the tool tip then shows the
# same time of day on each side of the change. Tool tips are read over AT-SPI.
source "$(dirname "$0")/lib.sh"
[ -e /usr/share/zoneinfo/Europe/London ] || skip "tzdata is not installed"
start_accessibility_bus
export TZ=Europe/London

# The day before next year's change to summer time (the last Sunday of
# March), at 09:00:01.
year=$(($(date +%Y) + 1))
change=$(date -d "$year-03-31" +%F)
while [ "$(date -d "$change" +%u)" != 7 ]; do change=$(date -d "$change - 1 day" +%F); done
due=$(date -d "$change - 1 day 09:00:01" +%s)
day() { date -d "@$(($due + 86400 * $1))" +%m/%d/%y; }

file=$SCRATCH/daily.plx
schedule_file "$file" "$(line_of "$due" 2082758399 D /bin/true /tmp 0 Backup)"
start_schedule "$file"

# tool_tip_of_first_line: hovers the first line and prints the tool tip shown.
tool_tip_of_first_line() {
  local text
  xdotool mousemove --window "$SCHEDULE_WID" 300 200
  wait_for 10 sh -c "! timeout 20 $PY '$SOURCE/tests/system/tool_tip.py' schedule" ||
    log "a tool tip stays after the mouse left the line"
  xdotool mousemove --window "$SCHEDULE_WID" 80 25
  sleep 0.2
  xdotool mousemove --window "$SCHEDULE_WID" 84 26
  for _ in $(seq 100); do
    text=$(timeout 20 $PY "$SOURCE/tests/system/tool_tip.py" schedule) && break
    sleep 0.2
  done
  printf '%s' "$text"
}
expect_tip() {
  local got want
  got=$(tool_tip_of_first_line)
  want="Command Line: /bin/true
Frequency: Daily
Ends: 12/31/35 at 11:59pm
Next runs: $(day 0) at 09:00am, $(day 1) at $1, $(day 2) at $1"
  [ "$got" = "$want" ] || fail "tool tip: '$got', expected '$want'"
}

expect_tip 10:00am
shot tool-tip-whole-days
log "with the option off the runs after the change are at 10:00"

activate "$SCHEDULE_WID"
keys alt+c s
settings=$(window_named '^Schedule Settings$' 10) || fail "no Settings dialog"
activate "$settings"
keys alt+k
shot_window settings-keep-time-of-day "$settings"
# The tab order is the period, OK, Cancel, the check box; Enter is Cancel.
keys shift+Tab shift+Tab space
no_window_named '^Schedule Settings$' || fail "OK does not close Settings"
ini=$XDG_CONFIG_HOME/schedule/SCHEDULE.INI
wait_for 5 grep -qx 'KeepTimeOfDay=1' "$ini" || fail "SCHEDULE.INI: $(cat "$ini" 2>&1)"
log "the check box and OK wrote KeepTimeOfDay=1"

activate "$SCHEDULE_WID"
expect_tip 09:00am
shot tool-tip-time-of-day-kept
log "with the option on the runs keep 09:00 across the change"
echo "PASSED"
