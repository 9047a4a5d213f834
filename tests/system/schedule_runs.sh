#!/usr/bin/env bash
# Entries that come due run their programs: schedule opened on a file whose
# entries fall due a few seconds later starts the recorder for each of them; a
# Once entry is gone afterwards while an Every Minute entry is booked a minute
# on; an entry whose program does not exist shows its message box and is gone
# after OK, and an entry due while that box is open runs without waiting for
# it. The run log holds a line for every launch and for a program that failed;
# the failure's line ends with the removed entry's line, as the file held it.
source "$(dirname "$0")/lib.sh"
start_display

export TK_RECORD_FILE=$SCRATCH/records.txt
file=$SCRATCH/due.plx
# An entry due three seconds behind the failing one runs while its box is open.
write_due() {
  due=$(($1 + $2))
  end=$(($1 + 86400))
  schedule_file "$file" \
    "$(line_of $due $end O "$BIN/recorder once" "$SCRATCH" 0 Once)" \
    "$(line_of $due $end M "$BIN/recorder minute" "$SCRATCH" 0 Minute)" \
    "$(line_of $due $end O "$SCRATCH/no-such-program" "$SCRATCH" 0 Missing)" \
    "$(line_of $((due + 3)) $end O "$BIN/recorder behind" "$SCRATCH" 0 Behind)" \
    "$(line_of $due $end O /bin/false "$SCRATCH" 0 Falsy)" \
    "$(line_of $(($1 + 7200)) $end D /bin/true "$SCRATCH" 0 Later)"
}
start_due 4 write_due "$file"
shot_window schedule-due "$SCHEDULE_WID"
wait_for 30 grep -q '^arg once$' "$TK_RECORD_FILE" || fail "the Once entry did not run"
wait_for 10 grep -q '^arg minute$' "$TK_RECORD_FILE" || fail "the Every Minute entry did not run"
grep -q "^cwd $SCRATCH\$" "$TK_RECORD_FILE" || fail "the recorder ran elsewhere: $(head -1 "$TK_RECORD_FILE")"
log "both due entries ran in their working folder"

box=$(window_named '^Error$' 15) || fail "the failing entry shows no message box"
shot_window launch-error "$box"
wait_for 30 grep -q '^arg behind$' "$TK_RECORD_FILE" ||
  fail "the entry due behind the failing one did not run while its box was open"
window_named '^Error$' 1 >/dev/null || fail "the Error box closed by itself"
log "the entry due behind ran while the Error box was open"
activate "$box"
keys Return
no_window_named '^Error$' || fail "the message box stays after OK"

runs=$XDG_STATE_HOME/schedule/schedule.log
stamp='[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}'
tab=$'\t'
for line in "Once${tab}$BIN/recorder${tab}started" "Behind${tab}$BIN/recorder${tab}started" \
  "Missing${tab}$SCRATCH/no-such-program${tab}File not found" \
  "Falsy${tab}/bin/false${tab}started" "Falsy${tab}/bin/false${tab}exited with status 1"; do
  wait_for 10 grep -qxF -- "$line" <(cut -f2-4 "$runs") ||
    fail "the run log lacks '$line': $(cat -A "$runs" 2>&1)"
done
missing_line=$(line_of $due $end O "$SCRATCH/no-such-program" "$SCRATCH" 0 Missing)
[[ $(grep -F "${tab}File not found${tab}" "$runs" | cut -f5-) == "$missing_line" ]] ||
  fail "the failure's line does not end with the removed entry's line: $(cat -A "$runs")"
started_at=$(cut -f2-4 "$runs" | grep -nxF "Falsy${tab}/bin/false${tab}started" | cut -d: -f1)
ended_at=$(cut -f2-4 "$runs" | grep -nxF "Falsy${tab}/bin/false${tab}exited with status 1" | cut -d: -f1)
((started_at < ended_at)) || fail "the run log has a program's end before its start: $(cat -A "$runs")"
grep -Evq "^$stamp$tab" "$runs" && fail "a run log line has no time stamp: $(cat -A "$runs")"
log "the run log records every launch, the failure with its entry's line and a program's failed end"

# What is left, as Save As writes it: the Every Minute entry a minute on, and
# the entry not yet due; the Once and the failed entries are gone.
saved=$SCRATCH/after.plx
save_as "$saved"
grep -q " dOnce" "$saved" && fail "the Once entry is still there"
grep -q " dMissing" "$saved" && fail "the failed entry is still there"
grep -q "^$((due + 60)) $end M .* dMinute" "$saved" || fail "Every Minute not booked on: $(cat -v "$saved")"
grep -q " dLater" "$saved" || fail "the later entry is gone"
log "the Once and failed entries are gone, Every Minute is booked a minute on"
echo "PASSED"
