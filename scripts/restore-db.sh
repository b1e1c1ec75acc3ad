#!/bin/bash
# Restores an ORVELIN backup under a new name; never over an existing database.
#
#   scripts/restore-db.sh FILE.fbk TARGET
#
# TARGET is given as to create-db.sh (local file, or host:path /
# host/port:path on a server; account from ORVELIN_DB_USER and
# ORVELIN_DB_PASSWORD, never printed). The backup's SHA-256 sum is checked
# when it has one. A local database is restored beside the target and moved
# in only once complete and validated, so a failure leaves nothing behind.
# The administrator then points config.ini at the new database (and runs
# upgrade-db.sh if the backup is of an older version).
set -euo pipefail

usage() {
    cat <<'EOF'
Использование: restore-db.sh ФАЙЛ.fbk ЦЕЛЬ

  ЦЕЛЬ    новый файл базы данных, или сервер:путь / сервер/порт:путь на сервере Firebird;
          существующая база данных не перезаписывается

Учётная запись сервера: ORVELIN_DB_USER (по умолчанию SYSDBA), ORVELIN_DB_PASSWORD.
EOF
}

args=()
while [[ $# -gt 0 ]]; do
    case "$1" in
        -h | --help) usage; exit 0 ;;
        --) shift; args+=("$@"); break ;;
        -*) usage >&2; exit 2 ;;
        *) args+=("$1") ;;
    esac
    shift
done
[[ ${#args[@]} -eq 2 ]] || { usage >&2; exit 2; }
file="${args[0]}"
target="${args[1]}"

script_dir="$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")" && pwd)"
db_prog=restore-db
# shellcheck source=db-common.sh
source "$script_dir/db-common.sh"
gbak="$(db_find_tool gbak)"
gfix="$(db_find_tool gfix)"
[[ -f "$file" ]] || db_die "копия $file не найдена"
db_parse_target
[[ $local_target -eq 0 || ! -e "$target" ]] || db_die "$target уже существует; восстановите копию под новым именем"

if [[ -f "$file.sha256" ]]; then
    want="$(awk '{print $1; exit}' "$file.sha256")"
    have="$(sha256sum -- "$file" | awk '{print $1}')"
    [[ "$want" == "$have" ]] || db_die "контрольная сумма копии $file не совпадает: копия повреждена"
fi

partial=""
db_cleanup_extra() {
    [[ -z "$partial" ]] || rm -f -- "$partial"
}
db_work_dir
db_tool_account

start=$SECONDS
if [[ $local_target -eq 1 ]]; then
    partial="$(mktemp "$(dirname "$target")/.restore-XXXXXX.fdb")"
    rm -f -- "$partial" # gbak creates it; -c refuses an existing file
    # A truncated file makes gbak ask for the next volume on its input.
    # Quiet, gbak says nothing when all is well; any remark means damage.
    if ! run_tool "$gbak" -c "${tool_account[@]}" "$file" "$partial" </dev/null >"$work_dir/restore.log" ||
        [[ -s "$work_dir/restore.log" ]]; then
        cat "$work_dir/restore.log" >&2
        db_die "копия $file не восстанавливается; ничего не создано"
    fi
    if ! out="$("$gfix" -v -full "${tool_account[@]}" "$partial" 2>&1)" || [[ -n "$out" ]]; then
        printf '%s\n' "$out" >&2
        db_die "восстановленная база данных не прошла проверку; ничего не создано"
    fi
    # The program opens only a private file embedded.
    chmod 600 -- "$partial"
    # Linked in, not renamed: a target created meanwhile is not replaced.
    ln -- "$partial" "$target" 2>/dev/null || db_die "$target уже существует; восстановите копию под новым именем"
    rm -f -- "$partial"
    partial=""
else
    # gbak -c itself refuses a database that exists on the server.
    if ! run_tool "$gbak" -c "${tool_account[@]}" "$file" "$target" </dev/null >"$work_dir/restore.log" ||
        [[ -s "$work_dir/restore.log" ]]; then
        cat "$work_dir/restore.log" >&2
        db_die "копия $file не восстановлена в $target"
    fi
    if ! out="$("$gfix" -v -full "${tool_account[@]}" "$target" 2>&1)" || [[ -n "$out" ]]; then
        printf '%s\n' "${out//"$db_password"/********}" >&2
        db_die "восстановленная база данных $target не прошла проверку; не работайте с ней"
    fi
fi
echo "$db_prog: копия $file восстановлена в $target ($((SECONDS - start)) с)"
