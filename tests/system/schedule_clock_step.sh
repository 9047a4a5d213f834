#!/usr/bin/env bash
# The clock set while schedule runs, moved for schedule alone by a preloaded
# library (tests/support/fake_time.cpp). Set back a quarter of an hour, the
# checks go on: an entry added then with Ins, due at once, runs within
# seconds (not a quarter of an hour later). Set forward past two entries, each
# of them runs once, and an entry still ahead of the clock waits.
source "$(dirname "$0")/lib.sh"
shim=$BUILD/tests/schedule/ui/libfake_time.so
[ -e "$shim" ] || fail "the clock shim is not built: $shim"
start_display

export TK_RECORD_FILE=$SCRATCH/records.txt
step=$SCRATCH/clock-step
echo 0 >"$step"

# set_clock SECONDS: moves schedule's clock to SECONDS from the real one and
# waits until schedule has read it (it does at every check).
set_clock() {
  echo "$1" >"$step.new"
  mv "$step.new" "$step"
  wait_for 20 grep -qx -- "$1" "$step.seen" ||
    fail "schedule did not read its clock after it was set to $1 s: $(report_state "$SCHEDULE_PID")"
}

# ran NAME: how many times the recorder ran for entry NAME.
ran() { grep -c "^arg $1\$" "$TK_RECORD_FILE" 2>/dev/null; }

now=$(date +%s)
end=$((now + 86400))
file=$SCRATCH/clock.plx
schedule_file "$file" \
  "$(line_of $((now + 300)) $end O "$BIN/recorder gap1" "$SCRATCH" 0 Gap1)" \
  "$(line_of $((now + 600)) $end O "$BIN/recorder gap2" "$SCRATCH" 0 Gap2)" \
  "$(line_of $((now + 3600)) $end O "$BIN/recorder ahead" "$SCRATCH" 0 Ahead)"

# Only schedule (and what it starts) runs on the moved clock. The sanitizers'
# runtime must otherwise come first in the program.
env LD_PRELOAD="$shim" TK_FAKE_TIME_STEP_FILE="$step" \
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
  "$BIN/schedule" "$file" >"$SCRATCH/schedule.out" 2>&1 &
SCHEDULE_PID=$!
started $SCHEDULE_PID
SCHEDULE_WID=$(window_of "$SCHEDULE_PID" 60) ||
  fail "schedule shows no window: $(report_state "$SCHEDULE_PID"); $(tail -5 "$SCRATCH/schedule.out")"
activate "$SCHEDULE_WID"

# Back a quarter of an hour. The entry dialog offers the clock's minute, so
# the entry is due at once and runs at the next check, a second later.
set_clock -900
keys Insert
window_named '^Add/Edit Time$' 10 >/dev/null || fail "Ins opens no entry dialog"
keys alt+c
type_text "$BIN/recorder back"
keys Return
no_window_named '^Add/Edit Time$' || fail "Enter does not close the entry dialog"
added=$SECONDS
wait_for 15 grep -q '^arg back$' "$TK_RECORD_FILE" ||
  fail "the entry added after the clock was set back did not run within 15 s"
log "after the clock was set back, an entry due at once ran $((SECONDS - added)) s after it was added"

# Forward half an hour, past Gap1 and Gap2 but not Ahead.
set_clock 900
wait_for 15 sh -c "grep -q '^arg gap1\$' '$TK_RECORD_FILE' && grep -q '^arg gap2\$' '$TK_RECORD_FILE'" ||
  fail "the entries the clock jumped over did not run: $(cat "$TK_RECORD_FILE")"
# A few more checks, which must run nothing again.
sleep 3
for name in back gap1 gap2; do
  [ "$(ran $name)" = 1 ] || fail "the entry $name ran $(ran $name) times"
done
[ "$(ran ahead)" = 0 ] || fail "the entry still ahead of the clock ran"
kill -0 "$SCHEDULE_PID" 2>/dev/null || fail "schedule has gone: $(tail -5 "$SCRATCH/schedule.out")"
log "after the clock was set forward, each entry it jumped over ran once"
echo "PASSED"
