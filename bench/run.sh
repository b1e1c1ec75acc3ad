#!/usr/bin/env bash
# Builds the benchmarks and runs them embedded and against a private Firebird
# server on 127.0.0.1 (the same one the tests use). Prints figures only.
#   bench/run.sh                        embedded and server
#   bench/run.sh --slow-link [DELAY_MS]  server only, through bench/delayproxy
#                                       (DELAY_MS each way, default 5), with
#                                       the round trips it counts
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
slow=
delay=5
if [ "${1:-}" = --slow-link ]; then
  slow=1
  delay=${2:-5}
  [[ $delay =~ ^[0-9]+$ ]] || { echo "usage: $0 [--slow-link [DELAY_MS]]" >&2; exit 2; }
elif [ $# -gt 0 ]; then
  echo "usage: $0 [--slow-link [DELAY_MS]]" >&2
  exit 2
fi
"$root/scripts/setup.sh"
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
bench=("$root/build/bin/bench_org")
if [ -z "$slow" ]; then
  QT_QPA_PLATFORM=offscreen "${bench[@]}" 127.0.0.1 "$port" "$server/bench.fdb"
  QT_QPA_PLATFORM=offscreen "$root/build/bin/bench_blob" 200 127.0.0.1 "$port" "$server/bench.fdb"
  # The reports seed their own year of work into a fresh server database.
  "$root/scripts/create-db.sh" --demo --force "127.0.0.1/$port:$server/reports.fdb" >/dev/null
  QT_QPA_PLATFORM=offscreen "$root/build/bin/bench_reports" 127.0.0.1 "$port" "$server/reports.fdb"
  QT_QPA_PLATFORM=offscreen "$root/build/bin/bench_missionlog" 127.0.0.1 "$port" "$server/bench.fdb"
  QT_QPA_PLATFORM=offscreen "$root/build/bin/bench_missions" 127.0.0.1 "$port" "$server/bench.fdb"
  QT_QPA_PLATFORM=offscreen "$root/build/bin/bench_cards" 127.0.0.1 "$port" "$server/bench.fdb"
  QT_QPA_PLATFORM=offscreen "$root/build/bin/bench_processes" 127.0.0.1 "$port" "$server/bench.fdb"
  QT_QPA_PLATFORM=offscreen "$root/build/bin/bench_launch" 127.0.0.1 "$port" "$server/bench.fdb"
  QT_QPA_PLATFORM=offscreen "$root/build/bin/bench_editor" 127.0.0.1 "$port" "$server/bench.fdb"
  # The document lists seed their own large base into a fresh server database.
  "$root/scripts/create-db.sh" --demo --force "127.0.0.1/$port:$server/documents.fdb" >/dev/null
  # The embedded base is seeded once per schema and seeding code, then reused.
  seed_key=$(cat "$root"/db/*.sql "$root/bench/bench_documents.cpp" | sha1sum | cut -c1-12)
  mkdir -p "$root/build/bench-seeded"
  QT_QPA_PLATFORM=offscreen "$root/build/bin/bench_documents" --seeded \
    "$root/build/bench-seeded/documents-$seed_key.fdb" 127.0.0.1 "$port" "$server/documents.fdb"
  exit 0
fi

port_busy() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
free_port() {
  local p=$1
  while port_busy "$p"; do p=$((p + 1)); done
  echo "$p"
}
link=$(free_port $((port + 100)))
control=$(free_port $((link + 1)))
"$root/build/bin/delayproxy" "$link" 127.0.0.1 "$port" "$delay" "$control" &
proxy_pid=$!
for _ in $(seq 50); do
  if port_busy "$link" && port_busy "$control"; then break; fi
  sleep 0.1
done
echo "slow link: 127.0.0.1:$link -> 127.0.0.1:$port, $delay ms each way; seeding goes straight to the server"
# Seeding runs on the server's own port; everything timed goes through the proxy.
QT_QPA_PLATFORM=offscreen ORVELIN_BENCH_SEED_PORT=$port \
  "${bench[@]}" --server-only 127.0.0.1 "$link" "$server/bench.fdb" "$control"
