#!/usr/bin/env bash
# The Debian packages as a fresh machine gets them, built the way the README
# says: dpkg-buildpackage on a clean copy of this tree (the files git knows,
# as they are now; without git, everything but the build folders) makes the
# source package and the binary packages schedule, linefall and their
# -dbgsym packages, with nocheck (the programs only). lintian finds no error
# and no warning in any of them; each declares only its own program's
# dependencies; the programs are stripped and hardened, their debug symbols
# are in the -dbgsym packages; the AppStream metadata validates; the manual
# pages render without a warning. Unpacked into a scratch root they hold the
# programs, desktop entries, icons, manual pages, the schedule file type, the
# user unit, the README and the demo schedule, and both programs start from
# their unpacked paths:
#  - schedule, without a display, opens a schedule file and runs its entry
#    when due (then it is ended by its process id); on a virtual display, when
#    there is one, it shows the file in its title and ends with status 0 when
#    its window is closed;
#  - the autostart entry the README tells a user to write starts schedule on
#    the chosen file;
#  - linefall /S:0 with no NetworkManager to reach says that it found no
#    dial-up entries and ends with status 0.
# Reports itself skipped (77) where dpkg-buildpackage or debhelper is missing.
#
#   test-package.sh BUILD_FOLDER SOURCE_FOLDER
set -u
BUILD=$(cd "${1:?build folder}" && pwd)
SOURCE=$(cd "${2:?source folder}" && pwd)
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
# names_in FIELD-VALUE: the package names of a Depends-like field, one a line.
names_in() { echo "$1" | tr ',|' '\n\n' | sed 's/(.*//; s/\[.*//' | tr -d ' ' | grep .; }
# need PROGRAM PACKAGE: fail unless PROGRAM is installed.
need() { command -v "$1" >/dev/null || fail "$1 is not installed (scripts/setup --test installs $2)"; }

for tool in dpkg-buildpackage dh; do
  command -v $tool >/dev/null || { echo "SKIPPED: $tool is not installed (scripts/setup --test installs it)"; exit 77; }
done

rm -rf "$SCRATCH"
mkdir -p "$SCRATCH"/{root,debug,config,runtime,state,home,src}
chmod 700 "$SCRATCH/runtime"

# 1. A clean copy of the tree and the upstream tarball made from it.
version=$(cd "$SOURCE" && dpkg-parsechangelog -S Version) || fail "debian/changelog gives no version"
upstream=${version%-*}
source_name=$(cd "$SOURCE" && dpkg-parsechangelog -S Source)
tree=$SCRATCH/src/$source_name-$upstream
mkdir -p "$tree"
if git -C "$SOURCE" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  # Tracked files (deleted ones left out) and new ones git does not ignore.
  (cd "$SOURCE" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
    tar --null -T - -cf -) | tar -xf - -C "$tree" || fail "copying the tree failed"
else
  (cd "$SOURCE" && tar --exclude='./build*' --exclude='./obj-*' --exclude=./.git -cf - .) |
    tar -xf - -C "$tree" || fail "copying the tree failed"
fi
(cd "$SCRATCH/src" && tar --exclude="$source_name-$upstream/debian" -cJf \
  "${source_name}_$upstream.orig.tar.xz" "$source_name-$upstream") || fail "the upstream tarball failed"

# 2. Build the source package and the binary packages: the programs only.
started=$SECONDS
(cd "$tree" && DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" DEB_BUILD_PROFILES=nocheck \
  timeout 1500 dpkg-buildpackage -us -uc) >"$SCRATCH/build.log" 2>&1 ||
  fail "dpkg-buildpackage: $(tail -30 "$SCRATCH/build.log")"
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
out=$SCRATCH/src
changes=$out/${source_name}_${version}_$arch.changes
dsc=$out/${source_name}_$version.dsc
[ -f "$changes" ] || fail "no $changes: $(ls "$out")"
[ -f "$dsc" ] || fail "no $dsc: $(ls "$out")"
declare -A DEB DBG
for p in schedule linefall; do
  DEB[$p]=$out/${p}_${version}_$arch.deb
  DBG[$p]=$out/$p-dbgsym_${version}_$arch.deb
  [ -f "${DEB[$p]}" ] || fail "no package $p: $(ls "$out")"
  [ -f "${DBG[$p]}" ] || fail "no package $p-dbgsym: $(ls "$out")"
done
log "built in $((SECONDS - started)) s: $(cd "$out" && ls *.deb *.dsc | tr '\n' ' ')"

# 3. Control data: a Debian revision, a real maintainer, and each package's
# own dependencies: the libraries its program links (found by
# dpkg-shlibdeps), the SVG icon engine, and no more.
declare -A NEEDS=([schedule]="libc6 libqt6widgets6 libqt6gui6 libqt6svg6 libcups2 libglib2.0-0"
  [linefall]="libc6 libqt6widgets6 libqt6gui6 libqt6svg6 libnm0")
declare -A NOT_NEEDS=([schedule]="libnm0 network-manager" [linefall]="libcups2 cups")
declare -A RECOMMENDS=([schedule]="qt6-wayland" [linefall]="network-manager qt6-wayland")
for p in schedule linefall; do
  deb=${DEB[$p]}
  [ "$(dpkg-deb -f "$deb" Package)" = "$p" ] || fail "$deb is not package $p"
  dpkg-deb -f "$deb" Version | grep -qE '^[0-9][0-9.]*-[0-9]+$' ||
    fail "$p: version $(dpkg-deb -f "$deb" Version) has no Debian revision"
  maintainer=$(dpkg-deb -f "$deb" Maintainer)
  echo "$maintainer" | grep -qE '^[A-Za-z][^<]+ <[^@ ]+@[a-z0-9.-]+\.[a-z]+>$' ||
    fail "$p: maintainer '$maintainer' is not a name and an address"
  echo "$maintainer" | grep -qi localhost && fail "$p: maintainer at localhost"
  depends=$(dpkg-deb -f "$deb" Depends)
  for needed in ${NEEDS[$p]}; do
    names_in "$depends" | grep -qx "$needed" || fail "$p: Depends lacks $needed: $depends"
  done
  for extra in ${NOT_NEEDS[$p]}; do
    names_in "$depends, $(dpkg-deb -f "$deb" Recommends)" | grep -qx "$extra" &&
      fail "$p depends on or recommends $extra, which only the other program needs"
  done
  for wanted in ${RECOMMENDS[$p]}; do
    names_in "$(dpkg-deb -f "$deb" Recommends)" | grep -qx "$wanted" || fail "$p: Recommends lacks $wanted"
  done
  # Every dependency is a package this machine has, so apt would take it.
  for name in $(names_in "$depends"); do
    dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q 'install ok installed' ||
      fail "$p: Depends names $name, which is not installed here"
  done
  log "$p $(dpkg-deb -f "$deb" Version): Depends: $depends; Recommends: $(dpkg-deb -f "$deb" Recommends)"
done
names_in "$(dpkg-deb -f "${DEB[schedule]}" Suggests)" | grep -qx cups || fail "schedule does not suggest cups"

# 4. lintian, as Debian's archive runs it, on the source package, the binary
# packages and the .changes: no error and no warning.
need lintian lintian
out=$(timeout 600 lintian --fail-on error,warning --display-info "$changes" 2>&1 |
  grep -v '^running with root privileges is not recommended!$'; exit "${PIPESTATUS[0]}")
status=$?
[ $status -eq 0 ] || fail "lintian (status $status):
$out"
[ -z "$out" ] || log "lintian notes: $(echo "$out" | tr '\n' ';')"
log "lintian: no error and no warning in the source package, the binary packages and the .changes"

# 5. Unpack everything into a scratch root.
for p in schedule linefall; do
  dpkg-deb -x "${DEB[$p]}" "$SCRATCH/root" || fail "dpkg-deb -x ${DEB[$p]} failed"
  dpkg-deb -x "${DBG[$p]}" "$SCRATCH/debug" || fail "dpkg-deb -x ${DBG[$p]} failed"
done
R=$SCRATCH/root/usr
for f in bin/schedule bin/linefall \
  share/applications/schedule.desktop share/applications/linefall.desktop \
  share/icons/hicolor/scalable/apps/schedule.svg share/icons/hicolor/scalable/apps/linefall.svg \
  share/icons/hicolor/scalable/mimetypes/application-x-schedule-plx.svg \
  share/man/man1/schedule.1.gz share/man/man1/linefall.1.gz \
  share/mime/packages/schedule-plx.xml lib/systemd/user/schedule@.service \
  share/metainfo/org.example.timekeep.schedule.metainfo.xml \
  share/metainfo/org.example.timekeep.linefall.metainfo.xml \
  share/doc/schedule/copyright share/doc/linefall/copyright \
  share/doc/schedule/changelog.Debian.gz share/doc/linefall/changelog.Debian.gz \
  share/doc/schedule/README.md.gz share/doc/linefall/README.md.gz; do
  [ -e "$R/$f" ] || fail "the packages lack /usr/$f"
done
cmp -s "$R/share/doc/schedule/examples/demo.plx" "$SOURCE/examples/demo.plx" ||
  fail "schedule lacks the demo schedule /usr/share/doc/schedule/examples/demo.plx"
zcmp -s "$R/share/doc/schedule/README.md.gz" "$SOURCE/README.md" || fail "schedule's README differs from README.md"
log "the README and the demo schedule are in /usr/share/doc/schedule"

# 6. Stripped, hardened programs; their debug symbols in the -dbgsym packages.
for p in schedule linefall; do
  bin=$R/bin/$p
  readelf -S "$bin" | grep -qE '\.(symtab|debug_info)' && fail "$p is not stripped"
  readelf -h "$bin" | grep -q 'Type:.*DYN' || fail "$p is not a position-independent executable"
  readelf -lW "$bin" | grep -q GNU_RELRO || fail "$p has no RELRO segment"
  readelf -dW "$bin" | grep -qE 'BIND_NOW|FLAGS_1.*NOW' || fail "$p does not bind now"
  readelf --dyn-syms -W "$bin" | grep -q __stack_chk_fail || fail "$p has no stack protector"
  readelf --dyn-syms -W "$bin" | grep -qE '__[a-z0-9_]+_chk(@|$)' || fail "$p calls no fortified function"
  id=$(readelf -nW "$bin" | sed -n 's/.*Build ID: \([0-9a-f]*\).*/\1/p')
  [ -n "$id" ] || fail "$p has no build id"
  debug=$SCRATCH/debug/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug
  [ -f "$debug" ] || fail "$p-dbgsym lacks $debug"
  readelf -S "$debug" 2>/dev/null | grep -q '\.debug_info' || fail "$debug holds no debug information"
  log "$p: stripped ($(stat -c %s "$bin") bytes), PIE, full RELRO, fortified, symbols in $p-dbgsym"
done

# 7. The copyright files say what LICENSE says.
license=$(sed -n '/^Permission is hereby granted/,$p' "$SOURCE/LICENSE")
holder=$(sed -n 's/^Copyright (c) //p' "$SOURCE/LICENSE")
for p in schedule linefall; do
  c=$R/share/doc/$p/copyright
  head -1 "$c" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "$p: copyright is not in the machine-readable form"
  grep -qx "Copyright: $holder" "$c" || fail "$p: copyright does not name '$holder'"
  # The licence text: the paragraph of the last "License: Expat" line.
  body=$(awk '/^License: Expat$/ { start = NR } { line[NR] = $0 }
    END { for (i = start + 1; i <= NR; i++) print line[i] }' "$c" | sed 's/^ \.$//; s/^ //')
  [ "$body" = "$license" ] || fail "$p: the licence in copyright differs from LICENSE"
done
log "copyright files: $holder, the licence of LICENSE"

# 8. Desktop entries, AppStream metadata, icons, manual pages.
desktop-file-validate "$R"/share/applications/*.desktop || fail "desktop entries are not valid"
need appstreamcli appstream
for p in schedule linefall; do
  out=$(appstreamcli validate --no-net --pedantic "$R/share/metainfo/org.example.timekeep.$p.metainfo.xml" 2>&1) ||
    fail "appstreamcli validate $p: $out"
done
grep -q '<mediatype>application/x-schedule-plx</mediatype>' \
  "$R/share/metainfo/org.example.timekeep.schedule.metainfo.xml" || fail "schedule's metadata lacks its file type"
log "AppStream metadata valid"
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $3 * 256 + $4 "x" $7 * 256 + $8}'; }
for size in 16 22 24 32 48 64 128 256; do
  for icon in apps/schedule apps/linefall mimetypes/application-x-schedule-plx; do
    png=$R/share/icons/hicolor/${size}x${size}/$icon.png
    [ -f "$png" ] || fail "no icon /usr/share/icons/hicolor/${size}x${size}/$icon.png"
    [ "$(png_size "$png")" = "${size}x${size}" ] || fail "$png is $(png_size "$png")"
  done
done
log "PNG icons 16 to 256 pixels for both programs and the schedule file type"
need man man-db
need mandoc mandoc
# Font-alternating macros (.BR, .IR, ...) join their arguments with no space:
# two arguments meeting letter to letter run two words together, which
# neither man nor mandoc warns of.
glued_words='
/^\.(BR|BI|IR|IB|RB|RI) / {
  n = 0
  s = substr($0, 5)
  while (s != "") {
    sub(/^ +/, "", s)
    if (s == "") break
    if (substr(s, 1, 1) == "\"") {
      i = index(substr(s, 2), "\"")
      if (i == 0) { arg[++n] = substr(s, 2); s = "" }
      else { arg[++n] = substr(s, 2, i - 1); s = substr(s, i + 2) }
    } else {
      i = index(s, " ")
      if (i == 0) { arg[++n] = s; s = "" }
      else { arg[++n] = substr(s, 1, i - 1); s = substr(s, i) }
    }
  }
  for (k = 1; k < n; k++)
    if (arg[k] ~ /[[:alnum:]]$/ && arg[k + 1] ~ /^[[:alnum:]]/) { print "line " FNR ": " $0; break }
}'
for page in schedule linefall; do
  gz=$R/share/man/man1/$page.1.gz
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$page(1), man: $warnings"
  warnings=$(zcat "$gz" | mandoc -T lint -W style 2>&1)
  [ -z "$warnings" ] || fail "$page(1), mandoc: $warnings"
  glued=$(zcat "$gz" | awk "$glued_words")
  [ -z "$glued" ] || fail "$page(1) runs words together: $glued"
  lexgrog "$gz" | grep -q ": \"$page - " || fail "$page(1): lexgrog finds no whatis line: $(lexgrog "$gz")"
done
log "manual pages render without a warning (man, mandoc) and have their whatis lines"

# 9. The schedule file type: *.plx and *.PLX are schedule files, opened by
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

# 10. schedule from its unpacked path, without a display: it loads the file
# and runs the entry when it comes due.
env_common=(XDG_CONFIG_HOME="$SCRATCH/config" XDG_RUNTIME_DIR="$SCRATCH/runtime"
  XDG_STATE_HOME="$SCRATCH/state" LC_ALL=C.UTF-8)
# touch_schedule FILE MARK: a schedule file whose one entry touches MARK a
# few seconds from now.
touch_schedule() {
  local now
  now=$(date +%s)
  printf 'Version=4.0\r\n%s %s O 1 /usr/bin/touch %s \022%s p0 dTouch\r\n' \
    $((now + 3)) $((now + 3600)) "$2" "$SCRATCH" >"$1"
}
touch_schedule "$SCRATCH/WEEK.PLX" "$SCRATCH/ran"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "${env_common[@]}" \
  "$R/bin/schedule" "$SCRATCH/WEEK.PLX" >"$SCRATCH/schedule.out" 2>&1 &
pid=$!
PIDS+=("$pid")
wait_for 30 test -e "$SCRATCH/ran" || fail "the installed schedule did not run its entry: $(cat "$SCRATCH/schedule.out")"
kill "$pid"
log "the installed schedule ran its entry without a display"

# 11. The user unit that runs a file without a window is one systemd takes.
if command -v systemd-analyze >/dev/null; then
  mkdir -p "$SCRATCH/units"
  unit="$SCRATCH/units/schedule@$(systemd-escape --path "$SCRATCH/WEEK.PLX").service"
  sed "s|/usr/bin/schedule|$R/bin/schedule|" "$R/lib/systemd/user/schedule@.service" >"$unit"
  out=$(systemd-analyze verify --man=no "$unit" 2>&1) || fail "systemd-analyze verify: $out"
  [ -z "$out" ] || fail "systemd-analyze verify: $out"
  log "the user unit verifies"
fi

# 12. Starting with the session: the autostart entry the README tells a user
# to write (its lines run here with HOME in the scratch folder) is valid and
# starts schedule on the chosen file, also one whose name has a blank.
steps=$(sed -n '/^    mkdir -p ~\/.config\/autostart$/,/>~\/.config\/autostart\/schedule.desktop$/p' "$SOURCE/README.md" |
  sed 's/^    //')
[ -n "$steps" ] || fail "the README shows no autostart entry"
home=$SCRATCH/home
mkdir -p "$home/Schedules"
(cd "$home" && HOME=$home bash -euc "$steps") || fail "the README's autostart lines failed: $steps"
entry=$home/.config/autostart/schedule.desktop
[ -f "$entry" ] || fail "the README's lines wrote no $entry"
desktop-file-validate "$entry" || fail "the autostart entry is not valid"
grep -q "^Exec=schedule \"$home/Schedules/week.plx\"$" "$entry" ||
  fail "the autostart entry does not name the file: $(grep ^Exec "$entry")"
sed -i "s|$home/Schedules/week.plx|$home/My Schedules/week.plx|" "$entry"
mkdir -p "$home/My Schedules"
touch_schedule "$home/My Schedules/week.plx" "$SCRATCH/autostarted"
if command -v gio >/dev/null; then
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "${env_common[@]}" HOME="$home" PATH="$R/bin:$PATH" \
    gio launch "$entry" >"$SCRATCH/autostart.out" 2>&1 || fail "gio launch: $(cat "$SCRATCH/autostart.out")"
  wait_for 30 test -e "$SCRATCH/autostarted" ||
    fail "the autostart entry did not start schedule on its file: $(cat "$SCRATCH/autostart.out")"
  # gio launch leaves the program running on its own: end it by its id, found
  # by the unpacked program's path.
  for proc in /proc/[0-9]*; do
    [ "$(readlink "$proc/exe" 2>/dev/null)" = "$R/bin/schedule" ] && kill "${proc#/proc/}"
  done
  log "the autostart entry started schedule on its file"
fi

# 13. On a virtual display: the title names the file; closing the window ends
# the program with status 0.
touch_schedule "$SCRATCH/WEEK.PLX" "$SCRATCH/ran-x"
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

# 14. linefall /S:0 without NetworkManager: the warning on stderr, status 0.
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "${env_common[@]}" \
  DBUS_SYSTEM_BUS_ADDRESS="unix:path=$SCRATCH/no-bus" \
  timeout 60 "$R/bin/linefall" /S:0 >"$SCRATCH/linefall.out" 2>&1
status=$?
[ $status -eq 0 ] || fail "linefall /S:0 ended with $status: $(cat "$SCRATCH/linefall.out")"
grep -q "No Dial-Up Entries Found" "$SCRATCH/linefall.out" ||
  fail "linefall /S:0 did not warn: $(cat "$SCRATCH/linefall.out")"
log "the installed linefall /S:0 warned of no dial-up entries and ended with 0"
echo "PASSED"
