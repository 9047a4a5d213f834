# Shared by the system tests: a scratch folder, a virtual display with a window
# manager (and a tray host when asked), the programs started as processes from
# the build, and real keys and mouse through xdotool. Sourced, not run.
#
# Every wait is bounded; every process a test starts is recorded and ended by
# its process id when the test ends. A piece that cannot start ends the test
# with status 77 (ctest's "skipped") and the reason on the last line.
#
# The test is run as: <script> BUILD_FOLDER SOURCE_FOLDER

set -u
BUILD=$(cd "${1:?build folder}" && pwd)
SOURCE=$(cd "${2:?source folder}" && pwd)
BIN=$BUILD/bin
SHOTS=$BUILD/screenshots
TEST_NAME=$(basename "$0" .sh)
SCRATCH=$BUILD/system-tests/$TEST_NAME
PIDS=()

rm -rf "$SCRATCH"
mkdir -p "$SCRATCH"/{config,state,runtime,home} "$SHOTS"
chmod 700 "$SCRATCH/runtime"
export XDG_CONFIG_HOME=$SCRATCH/config XDG_STATE_HOME=$SCRATCH/state
export XDG_RUNTIME_DIR=$SCRATCH/runtime XDG_DATA_HOME=$SCRATCH/home/.local/share
unset QT_QPA_PLATFORM SESSION_MANAGER TK_RECORD_FILE
export LC_ALL=C.UTF-8 TZ=UTC0

log() { echo "[$TEST_NAME] $*"; }
fail() {
  echo "FAIL: $*"
  exit 1
}
skip() {
  echo "SKIPPED: $*"
  exit 77
}

# Ends every process the test started, last first, by its id.
cleanup() {
  local i pid
  for ((i = ${#PIDS[@]} - 1; i >= 0; i--)); do
    pid=${PIDS[$i]}
    kill "$pid" 2>/dev/null || continue
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
    kill -9 "$pid" 2>/dev/null
  done
  return 0
}
trap cleanup EXIT

# started PID: records a process to end at exit.
started() { PIDS+=("$1"); }

# wait_for SECONDS COMMAND...: runs COMMAND every 0.1 s until it succeeds;
# false when the time runs out.
wait_for() {
  local seconds=$1
  shift
  local end=$((SECONDS + seconds))
  while ((SECONDS <= end)); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

# A virtual display, 1024 x 768, and openbox on it. Skips when Xvfb cannot
# start; goes on without a window manager when openbox cannot.
start_display() {
  command -v Xvfb >/dev/null || skip "Xvfb is not installed"
  command -v xdotool >/dev/null || skip "xdotool is not installed"
  local fifo=$SCRATCH/displayfd
  : >"$fifo"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" >"$SCRATCH/xvfb.log" 2>&1 &
  started $!
  wait_for 15 grep -q '[0-9]' "$fifo" || skip "Xvfb did not start: $(tail -1 "$SCRATCH/xvfb.log")"
  export DISPLAY=:$(head -1 "$fifo")
  wait_for 10 xdotool getdisplaygeometry || skip "the virtual display $DISPLAY does not answer"
  if command -v openbox >/dev/null; then
    # Ready only once it has run its start-up command: a window mapped while
    # it still starts (after it announced itself) may never be managed, and
    # stays unmapped.
    rm -f "$SCRATCH/openbox.ready"
    openbox --sm-disable --startup "touch '$SCRATCH/openbox.ready'" >"$SCRATCH/openbox.log" 2>&1 &
    started $!
    wait_for 20 test -e "$SCRATCH/openbox.ready" ||
      log "openbox did not start; going on without a window manager"
  fi
}

# start_accessibility_bus: the display (start_display), a session bus of the
# test's own and the accessibility bus on it, with Qt's programs reporting to
# it; PY is the Python that reads the tree (pyatspi). Skips when a piece is
# missing or does not start. The buses' helpers are ended with the test.
start_accessibility_bus() {
  PY=/usr/bin/python3
  $PY -c 'import pyatspi' 2>/dev/null || skip "python3-pyatspi is not installed"
  [ -x /usr/libexec/at-spi-bus-launcher ] || skip "at-spi2-core is not installed"
  command -v dbus-daemon >/dev/null || skip "dbus-daemon is not installed"
  start_display
  dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$SCRATCH/bus" \
    >"$SCRATCH/dbus.log" 2>&1 &
  BUS_PID=$!
  started $BUS_PID
  wait_for 10 grep -q . "$SCRATCH/bus" || skip "no session bus"
  export DBUS_SESSION_BUS_ADDRESS=$(head -1 "$SCRATCH/bus")
  /usr/libexec/at-spi-bus-launcher --launch-immediately >"$SCRATCH/atspi.log" 2>&1 &
  started $!
  LAUNCHER_PID=$!
  trap stop_buses EXIT
  wait_for 10 sh -c 'gdbus call --session -d org.a11y.Bus -o /org/a11y/bus -m org.a11y.Bus.GetAddress' ||
    skip "the accessibility bus does not start: $(tail -1 "$SCRATCH/atspi.log")"
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 NO_AT_BRIDGE=0
}

# The buses' helpers (the accessibility bus and its registry) are children of
# the buses started: they are ended with them.
descendants() {
  local child
  for child in $(ps -o pid= --ppid "$1" 2>/dev/null); do
    echo "$child"
    descendants "$child"
  done
}
stop_buses() {
  local pid
  for pid in $(descendants "$LAUNCHER_PID") $(descendants "$BUS_PID"); do started "$pid"; done
  cleanup
}

# A tray host (trayer) at the bottom right of the screen. Skips when it
# cannot start.
start_tray() {
  command -v trayer >/dev/null || skip "trayer (a tray host) is not installed"
  trayer --edge bottom --align right --widthtype pixel --width 120 --height 32 \
    --SetDockType true >"$SCRATCH/trayer.log" 2>&1 &
  started $!
  wait_for 10 xdotool search --classname trayer || skip "the tray host did not start"
}

# start_sni_host: a private session bus and on it a tray host of the D-Bus
# kind (sni_host.py: a StatusNotifierWatcher and host, as KDE Plasma and most
# panels run), which writes "ITEM <bus name> <object path>" to
# $SCRATCH/host.out for every tray icon that registers. Exports
# DBUS_SESSION_BUS_ADDRESS; sets PYTHON (a python3 with GObject
# introspection). Skips when a piece is missing.
start_sni_host() {
  command -v dbus-daemon >/dev/null || skip "dbus-daemon is not installed"
  command -v gdbus >/dev/null || skip "gdbus is not installed"
  local candidate
  PYTHON=
  for candidate in python3 /usr/bin/python3; do
    if "$candidate" -c 'import gi; gi.require_version("Gio", "2.0"); from gi.repository import Gio' \
      >/dev/null 2>&1; then
      PYTHON=$candidate
      break
    fi
  done
  [ -n "$PYTHON" ] || skip "no python3 with GObject introspection (python3-gi)"
  dbus-daemon --config-file=/usr/share/dbus-1/session.conf \
    --address="unix:path=$SCRATCH/session-bus" --nofork --nopidfile >"$SCRATCH/dbus.log" 2>&1 &
  started $!
  wait_for 10 test -S "$SCRATCH/session-bus" || skip "the private session bus did not start"
  export DBUS_SESSION_BUS_ADDRESS=unix:path=$SCRATCH/session-bus
  "$PYTHON" "$SOURCE/tests/system/sni_host.py" >"$SCRATCH/host.out" 2>"$SCRATCH/host.err" &
  started $!
  wait_for 10 grep -qx READY "$SCRATCH/host.out" ||
    skip "the tray host did not start: $(tail -1 "$SCRATCH/host.err")"
}

# first_window SECONDS XDOTOOL-SEARCH-ARGS...: prints the first visible
# window the search finds within SECONDS. The search is asked again until
# then: one search ends at once, with nothing found, when a window it looks
# at goes away meanwhile (an X error), as tray items and boxes do.
first_window() {
  local end=$((SECONDS + $1)) wid
  shift
  while ((SECONDS <= end)); do
    wid=$(xdotool search --onlyvisible "$@" 2>/dev/null | head -1)
    if [ -n "$wid" ]; then
      echo "$wid"
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# window_of PID [SECONDS]: prints the first visible window of process PID.
window_of() {
  first_window "${2:-20}" --pid "$1"
}

# window_named TITLE-REGEX [SECONDS]: prints the first visible window whose
# title matches.
window_named() {
  first_window "${2:-20}" --name "$1"
}

# no_window_named TITLE-REGEX [SECONDS]: true once no visible window has that
# title.
no_window_named() {
  local name=$1 seconds=${2:-10}
  wait_for "$seconds" sh -c "! xdotool search --onlyvisible --name '$name' | grep -q ."
}

title_of() { xdotool getwindowname "$1" 2>/dev/null; }

# report_screen: what the display shows now, for a failure message: the
# focused window and the visible titled windows.
report_screen() {
  local focus w
  focus=$(xdotool getwindowfocus 2>/dev/null)
  echo "focus: ${focus:-none} '$(title_of "${focus:-0}")'"
  for w in $(xdotool search --onlyvisible --name . 2>/dev/null); do
    echo "visible: $w '$(title_of "$w")'"
  done
}

# report_state PID: the process running or gone, then report_screen.
report_state() {
  if kill -0 "$1" 2>/dev/null; then echo "process $1 running"; else echo "process $1 gone"; fi
  report_screen
}

# activate WID: raises the window, gives it the keyboard and waits (at most
# 5 s) until it holds the focus, so keys sent next reach it.
activate() {
  xdotool windowactivate --sync "$1" >/dev/null 2>&1 || xdotool windowfocus --sync "$1"
  wait_for 5 sh -c "[ \"\$(xdotool getwindowfocus)\" = '$1' ]" ||
    log "window $1 did not get the focus: $(report_screen | tr '\n' ';')"
  sleep 0.2
}

# keys KEY...: presses keys on the focused window.
keys() {
  xdotool key --delay 80 "$@"
  sleep 0.2
}

# type_text TEXT: types text into the focused window.
type_text() {
  xdotool type --delay 20 -- "$1"
  sleep 0.2
}

# shot NAME: a screenshot of the whole screen into the screenshots folder.
shot() {
  import -window root "$SHOTS/$1.png" 2>/dev/null || log "no screenshot $1"
}

# frame_of WID: the window manager's frame around a window (the window's
# ancestor just below the root), or the window itself without a manager.
frame_of() {
  local w=$1 parent root
  root=$(xwininfo -root | awk '/Window id:/ {print $4; exit}')
  for _ in 1 2 3 4 5; do
    parent=$(xwininfo -tree -id "$w" 2>/dev/null | awk '/Parent window id:/ {print $4; exit}')
    [ -z "$parent" ] || [ "$parent" = "$root" ] && break
    w=$parent
  done
  echo "$w"
}

# shot_window NAME WID: a screenshot of one window with its frame and title.
shot_window() {
  local x y w h
  read -r x y w h < <(xwininfo -id "$(frame_of "$2")" 2>/dev/null | awk '
    /Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
    /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}')
  if [ -n "$h" ] && [ "${w:-0}" -gt 0 ]; then
    import -window root -crop "${w}x${h}+${x}+${y}" +repage "$SHOTS/$1.png" 2>/dev/null && return
  fi
  import -window "$2" "$SHOTS/$1.png" 2>/dev/null || shot "$1"
}

# shot_region NAME WIDTHxHEIGHT+X+Y: a screenshot of part of the screen.
shot_region() {
  import -window root -crop "$2" +repage "$SHOTS/$1.png" 2>/dev/null || shot "$1"
}

# An entry line (without its line end):
#   line_of TIME END LETTER COMMAND DIRECTORY PRINT DESCRIPTION
line_of() {
  printf '%s %s %s 1 %s \022%s p%s d%s' "$1" "$2" "$3" "$4" "$5" "$6" "$7"
}

# schedule_file FILE LINE...: a schedule file with the header and the lines.
schedule_file() {
  local file=$1
  shift
  printf 'Version=4.0\r\n' >"$file"
  printf '%s\r\n' "$@" >>"$file"
}

# due_file FILE WORD: a schedule file whose one entry, every minute from two
# seconds on, records WORD (an entry whose time passed while the program
# loaded comes a minute later instead of never).
due_file() {
  local due=$(($(date +%s) + 2))
  schedule_file "$1" "$(line_of $due $((due + 86400)) M "$BIN/recorder $2" "$SCRATCH" 0 "$2")"
}

# refused NAME WHAT: a schedule without a display, asked to open NAME, says
# that it is in use and ends.
refused() {
  timeout 60 env -u DISPLAY -u WAYLAND_DISPLAY "$BIN/schedule" "$1" \
    >"$SCRATCH/refused.out" 2>"$SCRATCH/refused.err"
  cut -d' ' -f3- "$SCRATCH/refused.err" | grep -qxF "[Warning] |$1| is in use by another schedule." ||
    fail "$2: the file was not refused: $(cat "$SCRATCH/refused.err")"
  log "$2: refused"
}

# start_schedule FILE: starts the built schedule on FILE; sets SCHEDULE_PID,
# SCHEDULE_WID and SCHEDULE_SHOWN (the time its window was seen; the file was
# loaded before that).
start_schedule() {
  "$BIN/schedule" "$@" >"$SCRATCH/schedule.out" 2>&1 &
  SCHEDULE_PID=$!
  started $SCHEDULE_PID
  SCHEDULE_WID=$(window_of "$SCHEDULE_PID" 60) ||
    fail "schedule shows no window: $(report_state "$SCHEDULE_PID"); all its windows: $(
      for w in $(xdotool search --pid "$SCHEDULE_PID" 2>/dev/null); do
        printf '%s ' "$w '$(title_of "$w")' $(xwininfo -id "$w" 2>/dev/null | grep -o 'Map State: .*')" \
          "$(xprop -id "$w" WM_STATE _NET_WM_STATE 2>/dev/null | tr '\n' ' ')"
      done); its output: $(tail -5 "$SCRATCH/schedule.out"); where it is: $(
      timeout 30 gdb -p "$SCHEDULE_PID" -batch -ex 'thread apply all bt 12' 2>/dev/null |
        grep -E '^(#|Thread)' | head -40)"
  SCHEDULE_SHOWN=$(date +%s)
  activate "$SCHEDULE_WID"
}

# start_due LEAD WRITER FILE: entries that fall due while schedule runs.
# Calls WRITER NOW LEAD, which writes FILE with its first entry due at NOW +
# LEAD, and starts schedule on it. A one-time entry whose time has passed when
# the file loads is dropped, so the window must have been up before NOW +
# LEAD; on a machine too busy for that, schedule is ended and the whole is
# tried again with twice the lead (three tries). Sets DUE_NOW and DUE_LEAD.
start_due() {
  local lead=$1 writer=$2 file=$3 try
  for try in 1 2 3; do
    DUE_NOW=$(date +%s)
    DUE_LEAD=$lead
    "$writer" "$DUE_NOW" "$lead"
    start_schedule "$file"
    ((SCHEDULE_SHOWN < DUE_NOW + lead)) && return 0
    log "try $try: schedule loaded only after ${lead}s; again with a longer lead"
    kill "$SCHEDULE_PID" 2>/dev/null
    ended "$SCHEDULE_PID" 20
    lead=$((lead * 2))
  done
  fail "schedule did not load its file in time on three tries"
}

# gone PID: true when the process has ended (a child not yet reaped counts).
gone() {
  local state
  state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 0
  [ -z "$state" ] || [ "$state" = Z ]
}

# ended PID [SECONDS]: true once the process has ended; its exit status is
# then in EXIT_STATUS.
ended() {
  local pid=$1 seconds=${2:-10}
  wait_for "$seconds" gone "$pid" || return 1
  wait "$pid" 2>/dev/null
  EXIT_STATUS=$?
  return 0
}

# clipboard: the text on the desktop's clipboard.
clipboard() { timeout 5 xclip -o -selection clipboard 2>/dev/null; }

# field_text MNEMONIC: the text of the dialog field that Alt+MNEMONIC reaches,
# copied the way a user would (select all, copy).
field_text() {
  printf '' | timeout 5 xclip -i -selection clipboard 2>/dev/null
  keys "alt+$1" ctrl+a ctrl+c
  clipboard
}

# Saves schedule's list under the name $1 through File > Save As, typing the
# name into the file dialog as a user would.
save_as() {
  activate "$SCHEDULE_WID"
  keys alt+f a
  window_named 'Save' 15 >/dev/null || fail "Save As shows no file dialog"
  sleep 0.5
  keys ctrl+a
  type_text "$1"
  keys Return
  wait_for 15 test -s "$1" || fail "Save As wrote nothing"
}
