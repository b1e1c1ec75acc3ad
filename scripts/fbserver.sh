#!/usr/bin/env bash
# Starts or stops a private Firebird server for the tests, as the current
# user, with its own configuration and security database in DIR; nothing of
# the system's Firebird set-up is touched.
#   fbserver.sh start DIR [PORT]   prints the port it listens on
#   fbserver.sh stop DIR
# The wire is always encrypted (WireCrypt = Required); ORVELIN_FB_WIRECRYPT
# sets another level, for the test that a client refuses a server without.
set -euo pipefail
cmd=${1:?start|stop}
dir=${2:?directory}
port=${3:-3050}
password=${ORVELIN_DB_PASSWORD:-brolvecit}
wirecrypt=${ORVELIN_FB_WIRECRYPT:-Required}
case "$wirecrypt" in Required | Enabled | Disabled) ;; *) echo "bad ORVELIN_FB_WIRECRYPT" >&2; exit 2 ;; esac
# The engine's folder (plugins, messages) wherever the architecture puts it.
fb=$(dirname "$(dpkg -L firebird3.0-server-core | grep '/plugins$' | head -n 1)")
isql=$(command -v isql-fb || command -v isql)

port_busy() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

case "$cmd" in
start)
  mkdir -p "$dir/lock"
  dir=$(cd "$dir" && pwd)
  for x in plugins intl UDF firebird.msg lib; do ln -sfn "$fb/$x" "$dir/$x"; done
  cp /etc/firebird/3.0/plugins.conf /etc/firebird/3.0/fbintl.conf "$dir/" 2>/dev/null || true
  # The system's own server may hold 3050; then the next free port serves.
  while port_busy "$port"; do port=$((port + 1)); done
  # The event channel gets a fixed port of its own too (as a firewall
  # needs it), far from the range the servers' own ports are taken from.
  # A port an earlier server's event connection still holds (TIME-WAIT)
  # cannot be bound again for a minute, so any socket on it counts.
  aux=$((port + 10000))
  while port_busy "$aux" || ss -Htan "( sport = :$aux )" 2>/dev/null | grep -q .; do aux=$((aux + 1)); done
  cat > "$dir/firebird.conf" <<CONF
RemoteServicePort = $port
RemoteAuxPort = $aux
RemoteBindAddress = 127.0.0.1
SecurityDatabase = $dir/security3.fdb
ServerMode = Super
AuthServer = Srp
UserManager = Srp
WireCrypt = $wirecrypt
CONF
  printf 'security.db = %s/security3.fdb\n' "$dir" > "$dir/databases.conf"
  if [ ! -f "$dir/security3.fdb" ]; then
    sql=$(mktemp)
    chmod 600 "$sql"
    printf "create database '%s/security3.fdb' user 'SYSDBA';\ncommit;\ncreate user SYSDBA password '%s' using plugin Srp;\ncommit;\n" \
      "$dir" "${password//\'/\'\'}" > "$sql"
    FIREBIRD=$dir FIREBIRD_LOCK=$dir/lock FIREBIRD_TMP=$dir "$isql" -q -b -i "$sql" >/dev/null
    rm -f "$sql"
  fi
  FIREBIRD=$dir FIREBIRD_LOCK=$dir/lock FIREBIRD_TMP=$dir setsid /usr/sbin/firebird >"$dir/server.log" 2>&1 < /dev/null &
  echo $! > "$dir/server.pid"
  for _ in $(seq 50); do
    if port_busy "$port"; then echo "$port"; exit 0; fi
    sleep 0.1
  done
  echo "Firebird server did not start; see $dir/server.log" >&2
  exit 1
  ;;
stop)
  if [ -f "$dir/server.pid" ] && grep -q firebird "/proc/$(cat "$dir/server.pid")/comm" 2>/dev/null; then
    pid=$(cat "$dir/server.pid")
    kill "$pid" 2>/dev/null || true
    # A server still holding an event connection may not end on TERM; left
    # running, it would keep the port and the next start would move away.
    for _ in $(seq 100); do
      grep -q firebird "/proc/$pid/comm" 2>/dev/null || break
      sleep 0.1
    done
    grep -q firebird "/proc/$pid/comm" 2>/dev/null && kill -KILL "$pid" 2>/dev/null || true
  fi
  rm -f "$dir/server.pid"
  ;;
*)
  echo "usage: $0 start|stop DIR [PORT]" >&2
  exit 2
  ;;
esac
