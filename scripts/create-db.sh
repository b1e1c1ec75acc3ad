#!/bin/bash
# Create an ORVELIN database from db/schema.sql, the steps in db/upgrades/
# and db/catalogue.sql
# (and db/demo.sql with --demo).
#
#   scripts/create-db.sh [--demo] [--force] TARGET
#
# TARGET is a local file path (the embedded engine writes it, no server
# needed) or a server database as host:path or host/port:path.
# The server account comes from ORVELIN_DB_USER (default SYSDBA) and
# ORVELIN_DB_PASSWORD (needed for a server); the password is never printed.
# An existing local file is kept unless --force is given; with --force a
# local file is deleted first and a server database is dropped first.
set -euo pipefail

usage() {
    cat <<'EOF'
Usage: scripts/create-db.sh [--demo] [--force] [--accounts LOGIN] TARGET

  TARGET    local file path, or host:path / host/port:path on a Firebird server
  --demo    also load the demo organisation (db/demo.sql)
  --force   replace an existing database
  --accounts LOGIN
            personal server accounts (config.ini Authentication=Server): the
            administrator LOGIN and every user get their own account with the
            password ORVELIN_DEFAULT_PASSWORD, to be changed at first login

Environment: ORVELIN_DB_USER (default SYSDBA), ORVELIN_DB_PASSWORD (needed for a server).
EOF
}

die() {
    echo "create-db: $*" >&2
    exit 1
}

demo=0
force=0
accounts_admin=""

target=""
while [[ $# -gt 0 ]]; do
    case "$1" in
        --demo) demo=1 ;;
        --force) force=1 ;;
        --accounts) [[ $# -ge 2 ]] || { usage >&2; exit 2; }; accounts_admin="$2"; shift ;;
        -h | --help) usage; exit 0 ;;
        --) shift; [[ $# -eq 1 ]] || { usage >&2; exit 2; }; target="$1" ;;
        -*) usage >&2; exit 2 ;;
        *) [[ -z "$target" ]] || { usage >&2; exit 2; }; target="$1" ;;
    esac
    shift
done
[[ -n "$target" ]] || { usage >&2; exit 2; }

script_dir="$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")" && pwd)"
db_prog=create-db
# shellcheck source=db-common.sh
source "$script_dir/db-common.sh"
db_dir="$(cd "$script_dir/../db" && pwd)"
# The procedures live only in the upgrade steps; every step is idempotent,
# so a new database takes them all after the tables.
mapfile -t steps < <(LC_ALL=C ls -1 "$db_dir"/upgrades/[0-9][0-9][0-9][0-9]-*.sql 2>/dev/null)
sql_files=("$db_dir/schema.sql" "${steps[@]}" "$db_dir/role-grants.sql" "$db_dir/catalogue.sql")
[[ $demo -eq 1 ]] && sql_files+=("$db_dir/demo.sql")
for f in "${sql_files[@]}"; do
    [[ -r "$f" ]] || die "missing $f"
done

db_find_isql
db_parse_target
if [[ -n "$accounts_admin" ]]; then
    [[ $local_target -eq 0 ]] || die "--accounts needs a server database (host:path)"
    [[ -n "${ORVELIN_DEFAULT_PASSWORD:-}" ]] || die "--accounts needs ORVELIN_DEFAULT_PASSWORD"
fi
if [[ $local_target -eq 1 && -e "$target" ]]; then
    [[ $force -eq 1 ]] || die "$target already exists (use --force to replace it)"
    rm -f -- "$target"
fi

# The generated scripts carry the password: keep them private and remove them.
created=0
db_cleanup_extra() {
    if [[ $created -eq 0 && $local_target -eq 1 ]]; then
        rm -f -- "$target"
    fi
}
db_work_dir

if [[ $local_target -eq 0 && $force -eq 1 ]]; then
    # Drop the old server database; if there is none, the connect just fails.
    cat >"$work_dir/drop.sql" <<EOF
SET BAIL ON;
$(db_connect_sql)
DROP DATABASE;
EOF
    "$isql" -q -b -i "$work_dir/drop.sql" >/dev/null 2>&1 || true
fi

{
    echo "SET NAMES UTF8;"
    echo "SET BAIL ON;"
    echo "CREATE DATABASE $(quote "$target") USER $(quote "$db_user") PASSWORD $(quote "$db_password")"
    echo "  PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8;"
    # A commit after each file: a step's guards must see what the files
    # before it made, which a transaction begun earlier would not.
    for f in "${sql_files[@]}"; do
        echo "INPUT $(quote "$f");"
        echo "COMMIT;"
    done
} >"$work_dir/create.sql"

start=$SECONDS
if ! run_isql "$work_dir/create.sql"; then
    die "creating $target failed"
fi
created=1
echo "create-db: created $target$([[ $demo -eq 1 ]] && echo ' with demo data') in $((SECONDS - start)) s"
if [[ -n "$accounts_admin" ]]; then
    "$script_dir/accounts-db.sh" --admin "$accounts_admin" "$target"
fi
