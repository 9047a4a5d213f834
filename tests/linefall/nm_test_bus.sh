#!/usr/bin/env bash
# A private system bus and a NetworkManager of its own inside a network
# namespace, with a connection "TestLink" on a tun device, which comes up
# without hardware. Nothing of the machine's own bus or NetworkManager is used.
#
#   N=<folder> NS=<namespace> nm_test_bus.sh start   bus, NetworkManager, TestLink up
#   N=<folder> NS=<namespace> nm_test_bus.sh up      TestLink up again
#   N=<folder> NS=<namespace> nm_test_bus.sh stop    everything ended and removed
#
# Then DBUS_SYSTEM_BUS_ADDRESS=unix:path=$N/bus reaches that NetworkManager.
# Needs root and the packages network-manager, dbus and iproute2. On failure
# the last line on standard error says why, and the exit status is 1.
set -u
N=${N:?set N to a folder of its own}
NS=${NS:?set NS to a namespace name}
export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$N/bus

stop() {
  if [ -f "$N/nm.pid" ]; then
    local pid; pid=$(cat "$N/nm.pid")
    kill "$pid" 2>/dev/null
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
    kill -9 "$pid" 2>/dev/null
    rm -f "$N/nm.pid"
  fi
  ip netns del "$NS" 2>/dev/null
  if [ -f "$N/dbus.pid" ]; then
    kill "$(cat "$N/dbus.pid")" 2>/dev/null
    rm -f "$N/dbus.pid"
  fi
  return 0
}

fail() {
  echo "$*" >&2
  stop
  exit 1
}

# Brings TestLink up and waits until NetworkManager has it activated.
up() {
  timeout 30 nmcli --wait 20 connection up id TestLink >"$N/up.log" 2>&1 ||
    fail "TestLink did not come up: $(tail -1 "$N/up.log")"
  for _ in $(seq 100); do
    nmcli -t -f NAME,STATE connection show --active 2>/dev/null | grep -qx 'TestLink:activated' &&
      return 0
    sleep 0.05
  done
  fail "TestLink is not activated"
}

start() {
  [ "$(id -u)" -eq 0 ] || { echo "needs root (a network namespace and a system bus)" >&2; exit 1; }
  for tool in dbus-daemon NetworkManager nmcli ip timeout; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
  done
  [ -f /usr/share/dbus-1/system.conf ] || { echo "dbus's system.conf is missing" >&2; exit 1; }
  rm -rf "$N"
  mkdir -p "$N"/conf.d "$N"/sysconf.d "$N"/connections
  chmod 755 "$N"

  # The system bus's own configuration, listening on our socket instead.
  sed -e "s|<listen>.*</listen>|<listen>unix:path=$N/bus</listen>|" \
      -e '/<pidfile>/d' -e '/<servicedir>/d' -e '/<standard_system_servicedirs/d' \
      -e 's|<includedir>system.d</includedir>|<includedir>/usr/share/dbus-1/system.d</includedir>|' \
      /usr/share/dbus-1/system.conf >"$N/bus.conf"
  dbus-daemon --config-file="$N/bus.conf" --nofork --nopidfile >"$N/dbus.log" 2>&1 &
  echo $! >"$N/dbus.pid"
  for _ in $(seq 250); do [ -S "$N/bus" ] && break; sleep 0.02; done
  [ -S "$N/bus" ] || fail "the private bus did not start: $(tail -1 "$N/dbus.log")"

  ip netns add "$NS" 2>"$N/netns.log" ||
    fail "cannot make a network namespace: $(tail -1 "$N/netns.log")"
  ip netns exec "$NS" ip link set lo up

  cat >"$N/NetworkManager.conf" <<CONF
[main]
plugins=keyfile
dns=none
rc-manager=unmanaged
no-auto-default=*
hostname-mode=none
auth-polkit=false
[keyfile]
path=$N/connections
unmanaged-devices=*,except:interface-name:lft*
CONF
  # ip netns exec replaces itself with NetworkManager: $! is its pid.
  ip netns exec "$NS" NetworkManager --no-daemon --debug \
    --config="$N/NetworkManager.conf" --config-dir="$N/conf.d" \
    --system-config-dir="$N/sysconf.d" --intern-config="$N/intern.conf" \
    --state-file="$N/nm.state" --pid-file="$N/nm.pidfile" >"$N/nm.log" 2>&1 &
  echo $! >"$N/nm.pid"
  for _ in $(seq 300); do
    nmcli -t -f RUNNING general 2>/dev/null | grep -q running && break
    sleep 0.05
  done
  nmcli -t -f RUNNING general 2>/dev/null | grep -q running ||
    fail "NetworkManager did not start: $(tail -1 "$N/nm.log")"

  nmcli connection add type tun ifname lft0 con-name TestLink tun.mode tun \
    connection.autoconnect no ipv4.method disabled ipv6.method disabled >"$N/add.log" 2>&1 ||
    fail "cannot add TestLink: $(tail -1 "$N/add.log")"
  up
}

case "${1:-}" in
  start) start ;;
  up) up ;;
  stop) stop ;;
  *) echo "usage: N=<folder> NS=<namespace> $0 start|up|stop" >&2; exit 2 ;;
esac
