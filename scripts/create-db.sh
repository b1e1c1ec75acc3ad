#!/usr/bin/env bash
# Create an ORVELIN database from db/schema.sql and db/catalogue.sql
# (and db/demo.sql with --demo).
#
#   scripts/create-db.sh [--demo] [--force] TARGET
#
# TARGET is a local file path (the embedded engine writes it, no server
# needed) or a server database as host:path or host/port:path.
# The server account comes from ORVELIN_DB_USER (default SYSDBA) and
# ORVELIN_DB_PASSWORD (default brolvecit); the password is never printed.
# An existing local file is kept unless --force is given; with --force a
# local file is deleted first and a server database is dropped first.
set -euo pipefail

usage() {
    cat <<'EOF'
Usage: scripts/create-db.sh [--demo] [--force] TARGET

  TARGET    local file path, or host:path / host/port:path on a Firebird server
  --demo    also load the demo organisation (db/demo.sql)
  --force   replace an existing database

Environment: ORVELIN_DB_USER (default SYSDBA), ORVELIN_DB_PASSWORD (default brolvecit).
EOF
}

die() {
    echo "create-db: $*" >&2
    exit 1
}

demo=0
force=0
target=""
while [[ $# -gt 0 ]]; do
    case "$1" in
        --demo) demo=1 ;;
        --force) force=1 ;;
        -h | --help) usage; exit 0 ;;
        --) shift; [[ $# -eq 1 ]] || { usage >&2; exit 2; }; target="$1" ;;
        -*) usage >&2; exit 2 ;;
        *) [[ -z "$target" ]] || { usage >&2; exit 2; }; target="$1" ;;
    esac
    shift
done
[[ -n "$target" ]] || { usage >&2; exit 2; }

script_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
db_dir="$(cd "$script_dir/../db" && pwd)"
sql_files=("$db_dir/schema.sql" "$db_dir/catalogue.sql")
[[ $demo -eq 1 ]] && sql_files+=("$db_dir/demo.sql")
for f in "${sql_files[@]}"; do
    [[ -r "$f" ]] || die "missing $f"
done

# The embedded engine keeps its locks in /tmp/firebird, which only the
# firebird group may write; an ordinary user gets a folder of their own, as
# the program itself does.
if [[ -z "${FIREBIRD_LOCK:-}" && -d /tmp/firebird && ! -w /tmp/firebird ]]; then
    export FIREBIRD_LOCK="${TMPDIR:-/tmp}/orvelin-fb-$(id -u)"
    mkdir -p "$FIREBIRD_LOCK"
fi

# Debian installs Firebird's isql as isql-fb; elsewhere it is isql, a name
# unixODBC uses as well, so make sure it is Firebird's.
isql=""
for candidate in isql-fb isql; do
    # Output captured first: grep -q closing the pipe early would fail it under pipefail.
    if command -v "$candidate" >/dev/null 2>&1 &&
        [[ "$("$candidate" -z </dev/null 2>&1 || true)" == *"ISQL Version"* ]]; then
        isql="$(command -v "$candidate")"
        break
    fi
done
[[ -n "$isql" ]] || die "Firebird isql (isql-fb or isql) not found"

db_user="${ORVELIN_DB_USER:-SYSDBA}"
db_password="${ORVELIN_DB_PASSWORD:-brolvecit}"

# A path (absolute, relative, or without any colon) is a local file;
# anything else with a colon names a server.
local_target=0
if [[ "$target" == /* || "$target" == .* || "$target" != *:* ]]; then
    local_target=1
    [[ "$target" == /* ]] || target="$PWD/$target"
    [[ -d "$(dirname "$target")" ]] || die "directory $(dirname "$target") does not exist"
    if [[ -e "$target" ]]; then
        [[ $force -eq 1 ]] || die "$target already exists (use --force to replace it)"
        rm -f -- "$target"
    fi
fi

# SQL string literal.
quote() {
    local s="${1//\'/\'\'}"
    printf "'%s'" "$s"
}

# The generated scripts carry the password: keep them private and remove them.
umask 077
work_dir="$(mktemp -d)"
created=0
cleanup() {
    rm -rf -- "$work_dir"
    if [[ $created -eq 0 && $local_target -eq 1 ]]; then
        rm -f -- "$target"
    fi
}
trap cleanup EXIT

# Run an isql script; print its output with the password masked; fail on
# any error (isql's exit code and its error text both count).
run_isql() {
    local script="$1" output status=0
    output="$("$isql" -q -b -i "$script" 2>&1)" || status=$?
    if [[ -n "$output" ]]; then
        printf '%s\n' "${output//"$db_password"/********}"
    fi
    if [[ $status -ne 0 ]] || grep -qE 'Statement failed|SQLSTATE|Dynamic SQL Error' <<<"$output"; then
        return 1
    fi
}

if [[ $local_target -eq 0 && $force -eq 1 ]]; then
    # Drop the old server database; if there is none, the connect just fails.
    cat >"$work_dir/drop.sql" <<EOF
SET BAIL ON;
CONNECT $(quote "$target") USER $(quote "$db_user") PASSWORD $(quote "$db_password");
DROP DATABASE;
EOF
    "$isql" -q -b -i "$work_dir/drop.sql" >/dev/null 2>&1 || true
fi

{
    echo "SET NAMES UTF8;"
    echo "SET BAIL ON;"
    echo "CREATE DATABASE $(quote "$target") USER $(quote "$db_user") PASSWORD $(quote "$db_password")"
    echo "  PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8;"
    for f in "${sql_files[@]}"; do
        echo "INPUT $(quote "$f");"
    done
    echo "COMMIT;"
} >"$work_dir/create.sql"

start=$SECONDS
if ! run_isql "$work_dir/create.sql"; then
    die "creating $target failed"
fi
created=1
echo "create-db: created $target$([[ $demo -eq 1 ]] && echo ' with demo data') in $((SECONDS - start)) s"
