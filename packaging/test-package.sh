#!/usr/bin/env bash
# The Debian package as a fresh machine gets it: cpack -G DEB builds it, its
# control data declares its dependencies, it unpacks into a scratch root with
# the programs, desktop entries, icons, manual pages and the schedule file
# type, and both programs start from their unpacked paths:
#  - schedule, without a display, opens a schedule file and runs its entry
#    when due (then it is ended by its process id); on a virtual display, when
#    there is one, it shows the file in its title and ends with status 0 when
#    its window is closed;
#  - linefall /S:0 with no NetworkManager to reach says that it found no
#    dial-up entries and ends with status 0.
#
#   test-package.sh BUILD_FOLDER SOURCE_FOLDER
set -u
BUILD=$(cd "${1:?build folder}" && pwd)
SCRATCH=$BUILD/package-test
PIDS=()
fail() { echo "FAIL: $*"; exit 1; }
log() { echo "[package] $*"; }
cleanup() {
  local pid
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null; done
  return 0
}
trap cleanup EXIT
wait_for() {
  local end=$((SECONDS + $1))
  shift
  while ((SECONDS <= end)); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}

rm -rf "$SCRATCH" "$BUILD/package"
mkdir -p "$SCRATCH"/{root,config,runtime,state}
chmod 700 "$SCRATCH/runtime"

# 1. Build the package.
(cd "$BUILD" && timeout 300 cpack -G DEB --config CPackConfig.cmake) >"$SCRATCH/cpack.log" 2>&1 ||
  fail "cpack: $(tail -3 "$SCRATCH/cpack.log")"
deb=$(ls "$BUILD"/package/*.deb 2>/dev/null | head -1)
[ -f "$deb" ] || fail "cpack made no .deb"
log "built $(basename "$deb")"

# 2. Its dependencies: the libraries the programs link, found by dpkg-shlibdeps.
depends=$(dpkg-deb -f "$deb" Depends)
log "Depends: $depends"
for needed in libc6 libqt6widgets6 libqt6gui6 libqt6svg6 libcups2 libnm0 libglib2.0-0 shared-mime-info; do
  echo "$depends" | grep -q "$needed" || fail "Depends lacks $needed"
done
# Every one of them is a package this machine has, so dpkg -i would take it.
for name in $(echo "$depends" | tr ',' '\n' | sed 's/(.*//; s/|.*//' | tr -d ' '); do
  dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q 'install ok installed' ||
    fail "Depends names $name, which is not installed here"
done

# 3. Its files, unpacked into a scratch root.
dpkg-deb -x "$deb" "$SCRATCH/root" || fail "dpkg-deb -x failed"
R=$SCRATCH/root/usr
for f in bin/schedule bin/linefall \
  share/applications/schedule.desktop share/applications/linefall.desktop \
  share/icons/hicolor/scalable/apps/schedule.svg share/icons/hicolor/scalable/apps/linefall.svg \
  share/icons/hicolor/scalable/mimetypes/application-x-schedule-plx.svg \
  share/man/man1/schedule.1.gz share/man/man1/linefall.1.gz \
  share/mime/packages/schedule-plx.xml; do
  [ -e "$R/$f" ] || fail "the package lacks /usr/$f"
done
desktop-file-validate "$R"/share/applications/*.desktop || fail "desktop entries are not valid"
if command -v man >/dev/null; then
  for page in schedule linefall; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$R/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$page(1): $warnings"
  done
fi

# 4. The schedule file type: *.plx and *.PLX are schedule files, opened by
# schedule's desktop entry.
update-mime-database "$R/share/mime" >/dev/null 2>&1 || fail "update-mime-database failed"
update-desktop-database "$R/share/applications" || fail "update-desktop-database failed"
grep -q 'application/x-schedule-plx:\*\.plx' "$R/share/mime/globs2" || fail "no glob for *.plx"
grep -q 'application/x-schedule-plx:\*\.PLX' "$R/share/mime/globs2" || fail "no glob for *.PLX"
grep -q '^application/x-schedule-plx=schedule.desktop' "$R/share/applications/mimeinfo.cache" ||
  fail "schedule.desktop does not open schedule files"
printf 'Version=4.0\r\n' >"$SCRATCH/WEEK.PLX"
if command -v gio >/dev/null; then
  type=$(XDG_DATA_DIRS=$R/share:/usr/share XDG_DATA_HOME=$SCRATCH/none gio info -a standard::content-type \
    "$SCRATCH/WEEK.PLX" 2>/dev/null | awk '/content-type/ {print $2}')
  [ "$type" = application/x-schedule-plx ] || fail "WEEK.PLX is seen as '$type'"
  # The desktop offers only entries whose TryExec program is on PATH.
  default=$(PATH=$R/bin:$PATH XDG_DATA_DIRS=$R/share:/usr/share XDG_DATA_HOME=$SCRATCH/none \
    XDG_CONFIG_HOME=$SCRATCH/config gio mime application/x-schedule-plx 2>/dev/null | head -1)
  echo "$default" | grep -q 'schedule.desktop' || fail "the desktop opens schedule files with: $default"
fi
log "*.plx and *.PLX are schedule files, opened by schedule"

# 5. schedule from its unpacked path, without a display: it loads the file
# and runs the entry when it comes due.
env_common=(XDG_CONFIG_HOME="$SCRATCH/config" XDG_RUNTIME_DIR="$SCRATCH/runtime"
  XDG_STATE_HOME="$SCRATCH/state" LC_ALL=C.UTF-8)
now=$(date +%s)
printf 'Version=4.0\r\n%s %s O 1 /usr/bin/touch %s \022%s p0 dTouch\r\n' \
  $((now + 3)) $((now + 3600)) "$SCRATCH/ran" "$SCRATCH" >"$SCRATCH/WEEK.PLX"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "${env_common[@]}" \
  "$R/bin/schedule" "$SCRATCH/WEEK.PLX" >"$SCRATCH/schedule.out" 2>&1 &
pid=$!
PIDS+=("$pid")
wait_for 30 test -e "$SCRATCH/ran" || fail "the installed schedule did not run its entry: $(cat "$SCRATCH/schedule.out")"
kill "$pid"
log "the installed schedule ran its entry without a display"

# 6. On a virtual display: the title names the file; closing the window ends
# the program with status 0.
if command -v xvfb-run >/dev/null && command -v xdotool >/dev/null; then
  cat >"$SCRATCH/close.sh" <<'CLOSE'
set -u
"$1" "$2" >"$3/schedule-x.out" 2>&1 &
pid=$!
wid=$(timeout 30 xdotool search --sync --onlyvisible --pid $pid | head -1)
[ -n "$wid" ] || { kill $pid; echo "no window"; exit 1; }
title=$(xdotool getwindowname "$wid")
[ "$title" = "Schedule - [$2]" ] || { kill $pid; echo "title: $title"; exit 1; }
xdotool windowfocus --sync "$wid"; sleep 0.3
xdotool key --delay 100 alt+f x
for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && { kill $pid; echo "File > Exit did not end it"; exit 1; }
wait $pid
CLOSE
  out=$(env "${env_common[@]}" timeout 120 xvfb-run -a -s '-screen 0 1024x768x24' \
    bash "$SCRATCH/close.sh" "$R/bin/schedule" "$SCRATCH/WEEK.PLX" "$SCRATCH" 2>&1)
  status=$?
  [ $status -eq 0 ] || fail "schedule on a display: status $status $out"
  log "the installed schedule showed the file in its title and ended with 0 on File > Exit"
fi

# 7. linefall /S:0 without NetworkManager: the warning on stderr, status 0.
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "${env_common[@]}" \
  DBUS_SYSTEM_BUS_ADDRESS="unix:path=$SCRATCH/no-bus" \
  timeout 60 "$R/bin/linefall" /S:0 >"$SCRATCH/linefall.out" 2>&1
status=$?
[ $status -eq 0 ] || fail "linefall /S:0 ended with $status: $(cat "$SCRATCH/linefall.out")"
grep -q "No Dial-Up Entries Found" "$SCRATCH/linefall.out" ||
  fail "linefall /S:0 did not warn: $(cat "$SCRATCH/linefall.out")"
log "the installed linefall /S:0 warned of no dial-up entries and ended with 0"
echo "PASSED"
