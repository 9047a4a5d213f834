#!/usr/bin/env bash
# schedule as a user meets it on a desktop: opened on a schedule file it shows
# the entries earliest first with the file's name in the title; Ins opens the
# entry dialog and a typed command line runs at the next check; Save As
# writes a file that reads back the same; Del asks and deletes; closing with
# changes asks to save.
source "$(dirname "$0")/lib.sh"
command -v xclip >/dev/null || skip "xclip is not installed"
start_display

now=$(date +%s)
end=$((now + 86400 * 30))
bravo=$(line_of $((now + 3600)) $end D /bin/true /tmp 0 Bravo)
charlie=$(line_of $((now + 5400)) $end O /bin/true /tmp 0 Charlie)
alpha=$(line_of $((now + 7200)) $end W /bin/true /tmp 0 Alpha)
file=$SCRATCH/three.plx
schedule_file "$file" "$alpha" "$bravo" "$charlie"
export TK_RECORD_FILE=$SCRATCH/records.txt

start_schedule "$file"
[ "$(title_of "$SCHEDULE_WID")" = "Schedule - [$file]" ] ||
  fail "title: '$(title_of "$SCHEDULE_WID")'"
shot_window schedule-main "$SCHEDULE_WID"

# Clicks row N of the list (rows are about 14 pixels high under the menu bar).
click_row() {
  xdotool mousemove --window "$SCHEDULE_WID" 80 $((25 + 14 * $1)) click 1
  sleep 0.3
}

# Row by row, the Edit form shows the entries earliest first.
row=0
for expected in Bravo Charlie Alpha; do
  click_row $row
  keys Return
  window_named '^Add/Edit Time$' 10 >/dev/null || fail "Enter opens no entry dialog"
  got=$(field_text d)
  keys Escape
  no_window_named '^Add/Edit Time$' || fail "the entry dialog stays open after Escape"
  [ "$got" = "$expected" ] || fail "row shows '$got', expected '$expected'"
  activate "$SCHEDULE_WID"
  row=$((row + 1))
done
log "entries shown earliest first: Bravo, Charlie, Alpha"

# Ins, a command line, Enter: the entry runs at the next check.
keys Insert
dialog=$(window_named '^Add/Edit Time$' 10) || fail "Ins opens no entry dialog"
keys alt+c
type_text "$BIN/recorder added-by-keys"
keys alt+d
type_text "Typed at the keyboard"
shot_window entry-dialog "$dialog"
keys Return
no_window_named '^Add/Edit Time$' || fail "Enter does not close the entry dialog"
wait_for 30 grep -q '^arg added-by-keys$' "$TK_RECORD_FILE" || fail "the added entry did not run"
log "the entry added with Ins ran"

# Save As: the saved file reads back the same, and the Once entry that ran is gone.
saved=$SCRATCH/saved.plx
save_as "$saved"
schedule_file "$SCRATCH/expected.plx" "$bravo" "$charlie" "$alpha"
cmp -s "$saved" "$SCRATCH/expected.plx" || fail "saved file differs: $(cat -v "$saved")"
wait_for 10 sh -c "[ \"\$(xdotool getwindowname $SCHEDULE_WID)\" = 'Schedule - [$saved]' ]" ||
  fail "title after Save As: '$(title_of "$SCHEDULE_WID")'"
log "Save As wrote the entries back unchanged"

# Del asks, Yes deletes; Save writes the shorter list.
activate "$SCHEDULE_WID"
click_row 0
keys Delete
box=$(window_named '^Confirmation$' 10) || fail "Del does not ask"
shot_window delete-question "$box"
keys Return
no_window_named '^Confirmation$' || fail "the question stays open"
activate "$SCHEDULE_WID"
keys alt+f s
schedule_file "$SCRATCH/expected.plx" "$charlie" "$alpha"
wait_for 10 cmp -s "$saved" "$SCRATCH/expected.plx" || fail "after Del and Save: $(cat -v "$saved")"
log "Del asked and deleted the entry"

# A change, then closing: the save prompt; No ends the program without saving.
keys Insert
window_named '^Add/Edit Time$' 10 >/dev/null || fail "Ins opens no entry dialog"
keys alt+c
type_text "$BIN/recorder second"
keys Return
wait_for 30 grep -q '^arg second$' "$TK_RECORD_FILE" || fail "the second entry did not run"
# alt+F4 goes to the window manager, which closes the focused window. Once on
# a busy machine it closed nothing and brought no prompt; so while the program
# still runs without a prompt, the close is asked again.
close_schedule() {
  local try
  for try in 1 2 3; do
    activate "$SCHEDULE_WID"
    keys alt+F4
    window_named '^SCHEDULE$' 8 && return 0
    kill -0 "$SCHEDULE_PID" 2>/dev/null || return 1
    log "alt+F4 brought no prompt (try $try): $(report_state "$SCHEDULE_PID" | tr '\n' ';')" >&2
  done
  return 1
}
prompt=$(close_schedule) || {
  shot closing-failed
  fail "closing with changes does not ask to save: $(report_state "$SCHEDULE_PID"; tail -5 "$SCRATCH/schedule.out")"
}
shot_window save-prompt "$prompt"
keys alt+n
ended "$SCHEDULE_PID" 10 || fail "schedule did not end after No"
[ "$EXIT_STATUS" -eq 0 ] || fail "exit status $EXIT_STATUS"
cmp -s "$saved" "$SCRATCH/expected.plx" || fail "No saved the file anyway"
log "closing asked to save; No ended the program with status 0"
echo "PASSED"
