# shellcheck shell=bash
# Sourced by the database scripts (create-db, upgrade-db, backup-db,
# restore-db): the server account, Firebird's tools on this machine, what a
# TARGET names, and running isql with the password kept out of sight.
#
# The caller sets db_prog (its name in messages) before sourcing.

db_die() {
    echo "$db_prog: $*" >&2
    exit 1
}

# The server account. The password is never printed: run_isql masks it and
# the generated scripts that carry it live in a private folder.
db_user="${ORVELIN_DB_USER:-SYSDBA}"
# No password is built in: a server target needs ORVELIN_DB_PASSWORD.
db_password="${ORVELIN_DB_PASSWORD:-}"

# The embedded engine keeps its locks in /tmp/firebird, which only the
# firebird group may write; an ordinary user gets a folder of their own, as
# the program itself does.
if [[ -z "${FIREBIRD_LOCK:-}" && -d /tmp/firebird && ! -w /tmp/firebird ]]; then
    export FIREBIRD_LOCK="${TMPDIR:-/tmp}/orvelin-fb-$(id -u)"
    mkdir -p "$FIREBIRD_LOCK"
fi

# Debian installs Firebird's isql as isql-fb; elsewhere it is isql, a name
# unixODBC uses as well, so make sure it is Firebird's.
db_find_isql() {
    isql=""
    local candidate
    for candidate in isql-fb isql; do
        # Output captured first: grep -q closing the pipe early would fail it under pipefail.
        if command -v "$candidate" >/dev/null 2>&1 &&
            [[ "$("$candidate" -z </dev/null 2>&1 || true)" == *"ISQL Version"* ]]; then
            isql="$(command -v "$candidate")"
            return 0
        fi
    done
    db_die "Firebird isql (isql-fb or isql) not found (Debian package firebird3.0-utils)"
}

# gbak and gfix come with isql in firebird3.0-utils.
db_find_tool() {
    command -v "$1" >/dev/null 2>&1 || db_die "Firebird $1 not found (Debian package firebird3.0-utils)"
    command -v "$1"
}

# A path (absolute, relative, or without any colon) is a local file opened
# by the embedded engine; anything else with a colon names a server
# database as host:path or host/port:path. Sets local_target and makes a
# local path absolute in target.
db_parse_target() {
    local_target=0
    if [[ "$target" == /* || "$target" == .* || "$target" != *:* ]]; then
        local_target=1
        [[ "$target" == /* ]] || target="$PWD/$target"
        [[ -d "$(dirname "$target")" ]] || db_die "directory $(dirname "$target") does not exist"
    fi
    if [[ $local_target -eq 0 && -z "$db_password" ]]; then
        db_die "не задан пароль учётной записи сервера $db_user: укажите его в ORVELIN_DB_PASSWORD"
    fi
}

# SQL string literal.
quote() {
    local s="${1//\'/\'\'}"
    printf "'%s'" "$s"
}

# The statement that attaches isql to the target.
db_connect_sql() {
    echo "CONNECT $(quote "$target") USER $(quote "$db_user") PASSWORD $(quote "$db_password");"
}

# A private folder for generated scripts and password files, removed on
# exit together with whatever the caller adds to db_cleanup_extra.
db_work_dir() {
    umask 077
    work_dir="$(mktemp -d)"
    trap db_cleanup EXIT
}
db_cleanup() {
    rm -rf -- "$work_dir"
    if declare -F db_cleanup_extra >/dev/null; then
        db_cleanup_extra
    fi
}

# Runs an isql script; prints its output with the password masked; fails on
# any error (isql's exit code and its error text both count). With a second
# argument the output goes to that variable instead of being printed.
run_isql() {
    local script="$1" output status=0
    output="$("$isql" -q -b -i "$script" 2>&1)" || status=$?
    output="${output//"$db_password"/********}"
    if [[ $# -ge 2 ]]; then
        printf -v "$2" '%s' "$output"
    elif [[ -n "$output" ]]; then
        printf '%s\n' "$output"
    fi
    if [[ $status -ne 0 ]] || grep -qE 'Statement failed|SQLSTATE|Dynamic SQL Error' <<<"$output"; then
        return 1
    fi
}

# gbak and gfix read the password from a private file, never from their
# command line, where every user of the machine could see it.
db_password_file() {
    local f="$work_dir/password"
    [[ -f "$f" ]] || printf '%s' "$db_password" >"$f"
    echo "$f"
}
db_tool_account() {
    tool_account=(-user "$db_user" -fetch_password "$(db_password_file)")
}

# Prints the output of a tool with the password masked; fails when the tool did.
run_tool() {
    local output status=0
    output="$("$@" 2>&1)" || status=$?
    output="${output//"$db_password"/********}"
    [[ -z "$output" ]] || printf '%s\n' "$output"
    return $status
}
