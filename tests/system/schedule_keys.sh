#!/usr/bin/env bash
# The keys a Linux desktop's programs use, pressed on schedule's window as a
# user would: Ctrl+C on an entry puts its line on the desktop's clipboard,
# where another program reads it; Ctrl+V adds the entry the program kept,
# whatever the clipboard holds by then; Ctrl+S saves; F1 opens the help; the
# Edit menu names the keys; Ctrl+Q ends the program.
source "$(dirname "$0")/lib.sh"
command -v xclip >/dev/null || skip "xclip is not installed"
start_display

now=$(date +%s)
entry=$(line_of $((now + 86400)) $((now + 86400 * 30)) D /bin/true /tmp 0 Daily)
file=$SCRATCH/keys.plx
schedule_file "$file" "$entry"
start_schedule "$file"

xdotool mousemove --window "$SCHEDULE_WID" 80 25 click 1
sleep 0.3
keys ctrl+c
wait_for 5 sh -c "[ \"\$(timeout 5 xclip -o -selection clipboard 2>/dev/null)\" = '$entry' ]" ||
  fail "Ctrl+C put '$(clipboard | cat -v)' on the clipboard, not the entry's line"
log "Ctrl+C put the entry's line on the desktop's clipboard"

printf 'another program' | timeout 5 xclip -i -selection clipboard 2>/dev/null
activate "$SCHEDULE_WID"
keys ctrl+v ctrl+s
schedule_file "$SCRATCH/expected.plx" "$entry" "$entry"
wait_for 10 cmp -s "$file" "$SCRATCH/expected.plx" || fail "after Ctrl+V and Ctrl+S: $(cat -v "$file")"
log "Ctrl+V added the kept entry and Ctrl+S saved it"

keys F1
help=$(window_named '^Schedule Help$' 10) || fail "F1 opens no help"
activate "$help"
keys Escape
no_window_named '^Schedule Help$' || fail "the help stays open"
activate "$SCHEDULE_WID"
keys alt+e
sleep 0.5
shot edit-menu-keys
keys Escape Escape
log "F1 opened the help"

keys ctrl+q
ended "$SCHEDULE_PID" 15 || fail "Ctrl+Q did not end schedule: $(report_state "$SCHEDULE_PID")"
[ "$EXIT_STATUS" -eq 0 ] || fail "exit status $EXIT_STATUS"
log "Ctrl+Q ended the program"
echo "PASSED"
