#!/usr/bin/env bash
# A private print service for the tests: its own cupsd listening on a socket in
# a folder of our own, with one queue "test" (the default) that writes every job
# into $C/out/test.prn. Opens no port and touches nothing in /etc. The folder
# itself is made under /tmp, $C a link to it (see remove_scratch).
#
#   C=/some/folder print-queue.sh start   # then: export CUPS_SERVER=$C/cups.sock
#   C=/some/folder print-queue.sh stop
# OWNER_PID=<pid> ties the service's life to that process.
#
# start ends with status 0 once the queue takes jobs; otherwise it prints the
# reason on its last line and ends with status 1.
set -u
C=${C:?set C to a private folder}

fail() { echo "print queue: $*"; exit 1; }

stop() {
  [ -f "$C/cupsd.pid" ] || return 0
  local pid; pid=$(cat "$C/cupsd.pid")
  if kill "$pid" 2>/dev/null; then
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  fi
  rm -f "$C/cupsd.pid"
}

# The service's filters run as its own unprivileged user, which must reach the
# spool and the output file: a folder under /tmp (which every user may
# enter), since $C may lie in a folder only its owner can enter (a checkout
# under /root). $C becomes a link to it; remove_scratch takes both away.
remove_scratch() {
  if [ -L "$C" ]; then
    rm -rf "$(readlink "$C")"
    rm -f "$C"
  else
    rm -rf "$C"
  fi
}

case "${1:-start}" in
start)
  for tool in cupsd lpadmin lpstat; do
    PATH=$PATH:/usr/sbin:/sbin command -v "$tool" >/dev/null || fail "$tool is not installed"
  done
  export PATH=$PATH:/usr/sbin:/sbin
  ppd=/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd
  [ -f "$ppd" ] || fail "the PDF printer driver of cups-filters is not installed"
  stop
  remove_scratch
  mkdir -p "$(dirname "$C")" || fail "cannot make $(dirname "$C")"
  scratch=$(mktemp -d /tmp/print-queue.XXXXXX) || fail "cannot make a folder under /tmp"
  ln -s "$scratch" "$C" || fail "cannot link $C"
  C=$scratch
  mkdir -p "$C"/{etc,spool/tmp,cache,state,log,out} || fail "cannot make $C"
  chmod 755 "$C" "$C/out"
  cat > "$C/etc/cups-files.conf" <<CONF
SystemGroup root lpadmin
FileDevice Yes
ServerRoot $C/etc
RequestRoot $C/spool
CacheDir $C/cache
StateDir $C/state
TempDir $C/spool/tmp
Printcap $C/state/printcap
AccessLog $C/log/access_log
ErrorLog $C/log/error_log
PageLog $C/log/page_log
CONF
  cat > "$C/etc/cupsd.conf" <<CONF
LogLevel info
Listen $C/cups.sock
Browsing No
WebInterface No
<Location />
  Order allow,deny
  Allow from @LOCAL
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
  export CUPS_SERVER=$C/cups.sock
  cupsd -f -c "$C/etc/cupsd.conf" -s "$C/etc/cups-files.conf" >"$C/log/cupsd.out" 2>&1 &
  echo $! > "$C/cupsd.pid"
  running=no
  for _ in $(seq 200); do
    if lpstat -r 2>/dev/null | grep -q 'is running'; then running=yes; break; fi
    kill -0 "$(cat "$C/cupsd.pid")" 2>/dev/null || break
    sleep 0.05
  done
  if [ $running = no ]; then
    reason=$(tail -n 1 "$C/log/cupsd.out" "$C/log/error_log" 2>/dev/null | grep -v '^==>' | grep . | tail -n 1)
    stop
    fail "cupsd did not start: ${reason:-no reason given}"
  fi
  # A raw queue with a file: device takes jobs but never writes the file; a
  # queue with a driver does.
  if ! lpadmin -p test -E -v "file://$C/out/test.prn" -m lsb/usr/cupsfilters/Generic-PDF_Printer-PDF.ppd 2>/dev/null &&
     ! lpadmin -p test -E -v "file://$C/out/test.prn" -P "$ppd" 2>/dev/null; then
    stop
    fail "lpadmin could not add the queue"
  fi
  lpadmin -d test || { stop; fail "lpadmin could not make the queue the default"; }
  # With OWNER_PID set, the service goes when that process goes, even if it
  # could not stop it itself.
  if [ -n "${OWNER_PID:-}" ]; then
    pid=$(cat "$C/cupsd.pid")
    (while kill -0 "$OWNER_PID" 2>/dev/null && kill -0 "$pid" 2>/dev/null; do sleep 1; done
     kill "$pid" 2>/dev/null
     kill -0 "$OWNER_PID" 2>/dev/null || rm -rf "$C") </dev/null >/dev/null 2>&1 &
  fi
  echo "export CUPS_SERVER=$C/cups.sock"
  ;;
stop)
  stop
  remove_scratch
  ;;
*)
  fail "usage: C=folder $0 start|stop"
  ;;
esac
