#!/usr/bin/env bash
# Builds the benchmarks and runs them embedded and against a private Firebird
# server on 127.0.0.1 (the same one the tests use). Prints figures only.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh"
server="$root/build/fbbench"
"$root/scripts/fbserver.sh" stop "$server"
rm -rf "$server"
mkdir -p "$server"
trap '"$root/scripts/fbserver.sh" stop "$server"' EXIT
port=$("$root/scripts/fbserver.sh" start "$server" 3050)
"$root/scripts/create-db.sh" --demo --force "127.0.0.1/$port:$server/bench.fdb" >/dev/null
QT_QPA_PLATFORM=offscreen "$root/build/bin/bench_org" 127.0.0.1 "$port" "$server/bench.fdb"
