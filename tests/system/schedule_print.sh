#!/usr/bin/env bash
# A document entry with the print flag set ends up in the output of a print
# queue: a private print service (tests/support/print-queue.sh) whose default
# queue writes every job into a file.
source "$(dirname "$0")/lib.sh"

queue=$SCRATCH/cups
queue_script=$SOURCE/tests/support/print-queue.sh
[ -x "$queue_script" ] || [ -f "$queue_script" ] || skip "no print-queue script"
reason=$(C=$queue OWNER_PID=$$ bash "$queue_script" start 2>&1) ||
  skip "the private print queue cannot start: $(echo "$reason" | tail -1)"
stop_queue() { C=$queue bash "$queue_script" stop >/dev/null 2>&1; cleanup; }
trap stop_queue EXIT
export CUPS_SERVER=$queue/cups.sock
unset PRINTER LPDEST
start_display

document=$SCRATCH/letter.txt
printf 'Dear printer,\nthis page was printed by schedule at its set time.\n' >"$document"
file=$SCRATCH/print.plx
write_due() { schedule_file "$file" "$(line_of $(($1 + $2)) $(($1 + 86400)) O "$document" "$SCRATCH" 1 Letter)"; }
start_due 4 write_due "$file"
wait_for 90 test -s "$queue/out/test.prn" ||
  fail "nothing reached the print queue; $(tail -2 "$queue/log/error_log" 2>/dev/null)"
# The queue's driver makes PDF of the text (wrapped in printer job language).
grep -aq "%PDF" "$queue/out/test.prn" || fail "the queue's output holds no PDF"
window_named '^Unable to Print$' 1 >/dev/null && fail "schedule reports the print as failed"
log "the document was printed into the queue's output ($(stat -c %s "$queue/out/test.prn") bytes)"
echo "PASSED"
