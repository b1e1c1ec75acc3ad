#!/bin/bash
# A verified backup of an ORVELIN database.
#
#   scripts/backup-db.sh [--keep N] TARGET DIR
#   scripts/backup-db.sh --verify FILE.fbk
#
# TARGET is given as to create-db.sh (local file, or host:path /
# host/port:path on a server; account from ORVELIN_DB_USER and
# ORVELIN_DB_PASSWORD, never printed). The backup goes to
# DIR/NAME-YYYYMMDD-HHMMSS.fbk with its SHA-256 sum beside it, and counts
# only once it has been restored into a scratch database and that database
# validated; then all but the newest N (default 7) backups of that database
# in DIR are removed. --verify checks an existing backup the same way.
# Any failure exits non-zero and leaves the earlier backups alone.
set -euo pipefail

usage() {
    cat <<'EOF'
Использование: backup-db.sh [--keep N] ЦЕЛЬ КАТАЛОГ
               backup-db.sh --verify ФАЙЛ.fbk

  ЦЕЛЬ      файл базы данных, или сервер:путь / сервер/порт:путь на сервере Firebird
  КАТАЛОГ   куда складывать копии
  --keep N  сколько последних копий этой базы хранить (по умолчанию 7)
  --verify  проверить готовую копию: контрольная сумма, восстановление, проверка

Учётная запись сервера: ORVELIN_DB_USER (по умолчанию SYSDBA), ORVELIN_DB_PASSWORD.
EOF
}

keep=7
verify_only=""
args=()
while [[ $# -gt 0 ]]; do
    case "$1" in
        -h | --help) usage; exit 0 ;;
        --keep) [[ $# -ge 2 ]] || { usage >&2; exit 2; }; keep="$2"; shift ;;
        --keep=*) keep="${1#--keep=}" ;;
        --verify) [[ $# -ge 2 ]] || { usage >&2; exit 2; }; verify_only="$2"; shift ;;
        --) shift; args+=("$@"); break ;;
        -*) usage >&2; exit 2 ;;
        *) args+=("$1") ;;
    esac
    shift
done
if [[ -n "$verify_only" ]]; then
    [[ ${#args[@]} -eq 0 ]] || { usage >&2; exit 2; }
else
    [[ ${#args[@]} -eq 2 ]] || { usage >&2; exit 2; }
fi
[[ "$keep" =~ ^[1-9][0-9]*$ ]] || { echo "backup-db: --keep ждёт число не меньше 1" >&2; exit 2; }

script_dir="$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")" && pwd)"
db_prog=backup-db
# shellcheck source=db-common.sh
source "$script_dir/db-common.sh"
gbak="$(db_find_tool gbak)"
gfix="$(db_find_tool gfix)"
db_work_dir

# A backup is good when its sum matches (when it has one), the engine
# restores it completely, and the restored database passes a full
# validation. The scratch database stays in the private work folder.
verify() {
    local file="$1" scratch="$work_dir/verify.fdb"
    [[ -f "$file" ]] || db_die "копия $file не найдена"
    if [[ -f "$file.sha256" ]]; then
        local want have
        want="$(awk '{print $1; exit}' "$file.sha256")"
        have="$(sha256sum -- "$file" | awk '{print $1}')"
        [[ "$want" == "$have" ]] || { echo "$db_prog: контрольная сумма копии $file не совпадает" >&2; return 1; }
    fi
    rm -f -- "$scratch"
    # A truncated file makes gbak ask for the next volume on its input.
    # Quiet, gbak says nothing when all is well; any remark means damage.
    if ! run_tool "$gbak" -c -user "$db_user" "$file" "$scratch" </dev/null >"$work_dir/restore.log" ||
        [[ -s "$work_dir/restore.log" ]]; then
        cat "$work_dir/restore.log" >&2
        echo "$db_prog: копия $file не восстанавливается" >&2
        return 1
    fi
    local out
    if ! out="$("$gfix" -v -full -user "$db_user" "$scratch" 2>&1)" || [[ -n "$out" ]]; then
        printf '%s\n' "$out" >&2
        echo "$db_prog: восстановленная из $file база данных не прошла проверку" >&2
        return 1
    fi
    rm -f -- "$scratch"
}

if [[ -n "$verify_only" ]]; then
    verify "$verify_only" || exit 1
    echo "$db_prog: копия $verify_only проверена: восстанавливается и проходит проверку"
    exit 0
fi

target="${args[0]}"
dir="${args[1]}"
db_find_isql
db_parse_target
[[ $local_target -eq 0 || -f "$target" ]] || db_die "файл базы данных $target не найден"
mkdir -p -- "$dir"
dir="$(cd "$dir" && pwd)"
[[ -w "$dir" ]] || db_die "в каталог $dir нельзя писать"

# The database's file name names its backups: orvelin.fdb -> orvelin-....fbk.
name="$(basename "${target##*:}")"
name="${name%.*}"
[[ "$name" =~ ^[A-Za-z0-9._-]+$ ]] || name=orvelin
# Names sort by time; a second backup within the same second waits for the next.
while final="$dir/$name-$(date +%Y%m%d-%H%M%S).fbk" && [[ -e "$final" ]]; do
    sleep 1
done
partial="$work_dir/backup.fbk"

start=$SECONDS
db_tool_account
if ! run_tool "$gbak" -b "${tool_account[@]}" "$target" "$partial" </dev/null >"$work_dir/backup.log"; then
    cat "$work_dir/backup.log" >&2
    db_die "копия базы данных $target не снята"
fi
verify "$partial" || db_die "снятая копия не прошла проверку; прежние копии не тронуты"

# Moved in only once checked; the sum lets a later check find a damaged file.
cp -- "$partial" "$final.tmp"
mv -- "$final.tmp" "$final"
(cd "$dir" && sha256sum -- "$(basename "$final")") >"$final.sha256.tmp"
mv -- "$final.sha256.tmp" "$final.sha256"
echo "$db_prog: копия $final снята и проверена ($(du -h -- "$final" | cut -f1), $((SECONDS - start)) с)"

# The newest N of this database's backups stay; the names sort by time.
mapfile -t old < <(find "$dir" -maxdepth 1 -type f -name "$name-[0-9]*.fbk" -printf '%f\n' |
    grep -E "^$(sed 's/[.]/[.]/g' <<<"$name")-[0-9]{8}-[0-9]{6}\.fbk$" | sort | head -n "-$keep")
for f in "${old[@]}"; do
    rm -f -- "$dir/$f" "$dir/$f.sha256"
    echo "$db_prog: старая копия $dir/$f удалена"
done
