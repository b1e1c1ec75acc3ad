#!/usr/bin/env bash
# Builds the benchmarks and runs them embedded and against a private Firebird
# server on 127.0.0.1 (the same one the tests use). Prints figures only.
#   bench/run.sh                        embedded and server
#   bench/run.sh --slow-link [DELAY_MS]  server only, through bench/delayproxy
#                                       (DELAY_MS each way, default 5), with
#                                       the round trips it counts; seeding
#                                       goes straight to the server
#   ... --growth                        only the mission and document lists
#                                       (server only): other users' rows
#                                       grown tenfold, with the ratio
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
usage() {
  echo "usage: $0 [--slow-link [DELAY_MS]] [--growth]" >&2
  exit 2
}
slow=
growth=
delay=5
while [ $# -gt 0 ]; do
  case $1 in
    --slow-link)
      slow=1
      if [[ ${2:-} =~ ^[0-9]+$ ]]; then
        delay=$2
        shift
      fi
      ;;
    --growth) growth=1 ;;
    *) usage ;;
  esac
  shift
done
"$root/scripts/setup.sh"
# The private server's SYSDBA password belongs to this set-up alone.
export ORVELIN_DB_PASSWORD=${ORVELIN_DB_PASSWORD:-brolvecit}
server="$root/build/fbbench"
"$root/scripts/fbserver.sh" stop "$server"
rm -rf "$server"
mkdir -p "$server"
proxy_pid=
cleanup() {
  if [ -n "$proxy_pid" ]; then kill "$proxy_pid" 2>/dev/null || true; fi
  "$root/scripts/fbserver.sh" stop "$server"
}
trap cleanup EXIT
port=$("$root/scripts/fbserver.sh" start "$server" 3050)
"$root/scripts/create-db.sh" --demo --force "127.0.0.1/$port:$server/bench.fdb" >/dev/null
bin="$root/build/bin"
export QT_QPA_PLATFORM=offscreen

# A fresh demo database on the server for a benchmark that seeds a base of its own.
fresh() {
  "$root/scripts/create-db.sh" --demo --force "127.0.0.1/$port:$server/$1" >/dev/null
  echo "$server/$1"
}

if [ -z "$slow" ] && [ -z "$growth" ]; then
  "$bin/bench_org" 127.0.0.1 "$port" "$server/bench.fdb"
  "$bin/bench_blob" 200 127.0.0.1 "$port" "$server/bench.fdb"
  # The reports seed their own year of work into a fresh server database.
  "$bin/bench_reports" 127.0.0.1 "$port" "$(fresh reports.fdb)"
  "$bin/bench_missionlog" 127.0.0.1 "$port" "$server/bench.fdb"
  "$bin/bench_missions" 127.0.0.1 "$port" "$server/bench.fdb"
  "$bin/bench_cards" 127.0.0.1 "$port" "$server/bench.fdb"
  "$bin/bench_processes" 127.0.0.1 "$port" "$server/bench.fdb"
  "$bin/bench_launch" 127.0.0.1 "$port" "$server/bench.fdb"
  "$bin/bench_editor" 127.0.0.1 "$port" "$server/bench.fdb"
  # Live in-boxes: commit-to-counter latency with 1 and 50 listening clients.
  "$bin/bench_events" 127.0.0.1 "$port" "$server/bench.fdb"
  # The document lists seed their own large base into a fresh server database.
  documents=$(fresh documents.fdb)
  # The embedded base is seeded once per schema and seeding code, then reused.
  seed_key=$(cat "$root"/db/*.sql "$root/bench/bench_documents.cpp" | sha1sum | cut -c1-12)
  mkdir -p "$root/build/bench-seeded"
  "$bin/bench_documents" --seeded "$root/build/bench-seeded/documents-$seed_key.fdb" \
    127.0.0.1 "$port" "$documents"
  exit 0
fi

# Where the timed connections go: the server itself, or the slow link in
# front of it (then with the proxy's control port, and seeding goes straight
# to the server's own port).
target=("127.0.0.1" "$port")
rtt=()
if [ -n "$slow" ]; then
  port_busy() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
  free_port() {
    local p=$1
    while port_busy "$p"; do p=$((p + 1)); done
    echo "$p"
  }
  link=$(free_port $((port + 100)))
  control=$(free_port $((link + 1)))
  "$bin/delayproxy" "$link" 127.0.0.1 "$port" "$delay" "$control" &
  proxy_pid=$!
  for _ in $(seq 50); do
    if port_busy "$link" && port_busy "$control"; then break; fi
    sleep 0.1
  done
  echo "slow link: 127.0.0.1:$link -> 127.0.0.1:$port, $delay ms each way; seeding goes straight to the server"
  export ORVELIN_BENCH_SEED_PORT=$port
  target=("127.0.0.1" "$link")
  rtt=("$control")
fi
on() { echo "${target[0]}" "${target[1]}" "$1" "${rtt[@]}"; }

if [ -n "$growth" ]; then
  # Each on a base of its own, so no other benchmark's rows count as the others'.
  "$bin/bench_missions" --server-only --growth $(on "$(fresh missions.fdb)")
  "$bin/bench_documents" --server-only --growth $(on "$(fresh documents.fdb)")
  exit 0
fi

# Over the slow link: every benchmark, on smaller sizes where a size is only
# there for volume (each says which).
"$bin/bench_org" --server-only $(on "$server/bench.fdb")
"$bin/bench_blob" 20 --server-only $(on "$server/bench.fdb")
"$bin/bench_reports" --server-only $(on "$(fresh reports.fdb)")
ORVELIN_BENCH_FILE_MB=20 "$bin/bench_missionlog" --server-only $(on "$server/bench.fdb")
"$bin/bench_missions" --server-only $(on "$server/bench.fdb")
"$bin/bench_cards" --server-only $(on "$server/bench.fdb")
"$bin/bench_processes" --server-only $(on "$server/bench.fdb")
"$bin/bench_launch" --server-only $(on "$server/bench.fdb")
"$bin/bench_editor" --server-only $(on "$server/bench.fdb")
"$bin/bench_documents" --server-only $(on "$(fresh documents.fdb)")
