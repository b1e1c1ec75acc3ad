#!/bin/bash
# Brings an ORVELIN database forward to the schema of this program.
#
#   scripts/upgrade-db.sh TARGET
#
# TARGET is given as to create-db.sh: a local file, or host:path /
# host/port:path on a Firebird server (account from ORVELIN_DB_USER and
# ORVELIN_DB_PASSWORD; the password is never printed).
#
# The steps are db/upgrades/NNNN-name.sql; NNNN is the schema version a step
# brings the database to, and the highest NNNN present is this program's
# version. Every step newer than the database runs in a transaction of its
# own, together with the record of its number in SCHEMA_VERSION, so an
# interrupted upgrade leaves the database at the last finished step and a
# second run goes on from there. A database newer than the program is
# refused. Exit status 0: the database is current (now or already).
set -euo pipefail

usage() {
    cat <<'EOF'
Использование: upgrade-db.sh ЦЕЛЬ

  ЦЕЛЬ    файл базы данных, или сервер:путь / сервер/порт:путь на сервере Firebird

Учётная запись сервера: ORVELIN_DB_USER (по умолчанию SYSDBA), ORVELIN_DB_PASSWORD.
EOF
}

target=""
while [[ $# -gt 0 ]]; do
    case "$1" in
        -h | --help) usage; exit 0 ;;
        --) shift; [[ $# -eq 1 ]] || { usage >&2; exit 2; }; target="$1" ;;
        -*) usage >&2; exit 2 ;;
        *) [[ -z "$target" ]] || { usage >&2; exit 2; }; target="$1" ;;
    esac
    shift
done
[[ -n "$target" ]] || { usage >&2; exit 2; }

script_dir="$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")" && pwd)"
db_prog=upgrade-db
# shellcheck source=db-common.sh
source "$script_dir/db-common.sh"
upgrades_dir="${ORVELIN_UPGRADES_DIR:-$(cd "$script_dir/../db/upgrades" && pwd)}"
# The role's grants follow the steps, whatever they added.
role_grants="$(cd "$script_dir/../db" && pwd)/role-grants.sql"
[[ -r "$role_grants" ]] || db_die "не найден $role_grants"

db_find_isql
db_parse_target
[[ $local_target -eq 0 || -f "$target" ]] || db_die "файл базы данных $target не найден"
db_work_dir

# The steps in order; a name out of pattern is an error, not something to skip.
steps=()
latest=1
for f in "$upgrades_dir"/*; do
    [[ -e "$f" ]] || continue
    name="$(basename "$f")"
    [[ "$name" =~ ^([0-9]{4})-[a-z0-9-]+\.sql$ ]] || db_die "шаг с неверным именем: $f"
    n=$((10#${BASH_REMATCH[1]}))
    [[ $n -gt $latest ]] || db_die "номер шага $name не больше предыдущего"
    # A step is one transaction: the runner commits it with its version record.
    if grep -qiE '^[[:space:]]*((COMMIT|ROLLBACK)([[:space:]]+WORK)?[[:space:]]*;|SET[[:space:]]+AUTODDL)' "$f"; then
        db_die "шаг $name сам завершает транзакцию (COMMIT, ROLLBACK или SET AUTODDL)"
    fi
    steps+=("$f")
    latest=$n
done

# The version the database records; 1 when it has no record yet. A database
# without the organisation's tables is not an ORVELIN database at all.
read_version() {
    cat >"$work_dir/version.sql" <<EOF
SET NAMES UTF8;
SET BAIL ON;
$(db_connect_sql)
SET HEADING OFF;
SET TERM ^ ;
EXECUTE BLOCK RETURNS (R VARCHAR(40)) AS
  DECLARE V INTEGER = 1;
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB\$RELATIONS WHERE RDB\$RELATION_NAME = 'DOCUMENT_CARD')) THEN
    V = 0;
  ELSE IF (EXISTS (SELECT 1 FROM RDB\$RELATIONS WHERE RDB\$RELATION_NAME = 'SCHEMA_VERSION')) THEN
    EXECUTE STATEMENT 'SELECT COALESCE(MAX(VERSION), 1) FROM SCHEMA_VERSION' INTO :V;
  R = 'schema-version=' || V;
  SUSPEND;
END^
SET TERM ; ^
EOF
    local out
    if ! run_isql "$work_dir/version.sql" out; then
        printf '%s\n' "$out" >&2
        db_die "не удалось прочитать версию схемы базы данных $target"
    fi
    [[ "$out" =~ schema-version=([0-9]+) ]] || db_die "не удалось прочитать версию схемы базы данных $target"
    version=${BASH_REMATCH[1]}
}

read_version
[[ $version -ne 0 ]] || db_die "$target не база данных ORVELIN"
if [[ $version -gt $latest ]]; then
    db_die "версия схемы базы данных $target — $version, новее, чем знает эта программа ($latest); установите новую версию ORVELIN"
fi
if [[ $version -eq $latest ]]; then
    echo "$db_prog: база данных $target уже в текущей версии схемы $latest"
    exit 0
fi
echo "$db_prog: версия схемы базы данных $target — $version, обновляется до $latest"

# Clients still connected would go on with the old schema.
cat >"$work_dir/others.sql" <<EOF
$(db_connect_sql)
SET HEADING OFF;
SELECT 'others=' || COUNT(*) FROM MON\$ATTACHMENTS
 WHERE MON\$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON\$SYSTEM_FLAG = 0;
EOF
if run_isql "$work_dir/others.sql" others && [[ "$others" =~ others=([0-9]+) ]] && [[ ${BASH_REMATCH[1]} -gt 0 ]]; then
    echo "$db_prog: внимание: к базе данных подключено других клиентов: ${BASH_REMATCH[1]}; пусть они перезапустят программу после обновления" >&2
fi

# The version table must be committed before a step can write its row in it;
# empty, it means version 1, so creating it alone changes nothing.
cat >"$work_dir/version-table.sql" <<EOF
SET BAIL ON;
SET AUTODDL OFF;
$(db_connect_sql)
SET TERM ^ ;
EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB\$RELATIONS WHERE RDB\$RELATION_NAME = 'SCHEMA_VERSION')) THEN
    EXECUTE STATEMENT 'CREATE TABLE SCHEMA_VERSION (
    ID          INTEGER DEFAULT 1 NOT NULL,
    VERSION     INTEGER NOT NULL,
    CONSTRAINT PK_SCHEMA_VERSION PRIMARY KEY (ID),
    CONSTRAINT CK_SCHEMA_VERSION_ONE_ROW CHECK (ID = 1)
)';
END^
SET TERM ; ^
COMMIT;
EOF
run_isql "$work_dir/version-table.sql" || db_die "не удалось создать таблицу версии схемы в $target"

for f in "${steps[@]}"; do
    name="$(basename "$f")"
    n=$((10#${name:0:4}))
    [[ $n -gt $version ]] || continue
    cat >"$work_dir/step.sql" <<EOF
SET NAMES UTF8;
SET BAIL ON;
SET AUTODDL OFF;
$(db_connect_sql)
INPUT $(quote "$f");
UPDATE OR INSERT INTO SCHEMA_VERSION (ID, VERSION) VALUES (1, $n) MATCHING (ID);
COMMIT;
EOF
    start=$SECONDS
    if ! run_isql "$work_dir/step.sql"; then
        db_die "шаг $name не выполнен и отменён; база данных осталась в версии схемы $version"
    fi
    version=$n
    echo "$db_prog: шаг $name выполнен ($((SECONDS - start)) с)"
done
cat >"$work_dir/grants.sql" <<EOF
SET NAMES UTF8;
SET BAIL ON;
SET AUTODDL OFF;
$(db_connect_sql)
INPUT $(quote "$role_grants");
COMMIT;
EOF
run_isql "$work_dir/grants.sql" || db_die "права роли ORVELIN не выданы; база данных в версии схемы $version, повторите обновление"
echo "$db_prog: база данных $target обновлена до версии схемы $version"
