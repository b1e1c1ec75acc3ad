#!/bin/bash
# Gives the users of an ORVELIN database on a server their personal server
# accounts (config.ini: Authentication=Server).
#
#   scripts/accounts-db.sh [--admin LOGIN] TARGET
#
# Every visible user whose login can name an account (Latin letters, digits,
# '.', '_', '-', starting with a letter, at most 20 characters, not SYSDBA,
# unique without regard to letter case) gets an account with the default
# password from ORVELIN_DEFAULT_PASSWORD and must change it at the next
# login; the stored password hashes are removed. Users whose status manages
# users get the engine's user-administration role and may pass the ORVELIN
# role on. Other users are listed and left as they are. Safe to run again:
# the accounts it made get the default password again.
# --admin LOGIN first creates an administrator with that login (status
# "Администратор" with every right, in the root department) when no visible
# user has it: the first account of a new database.
# The server account (ORVELIN_DB_USER, default SYSDBA, and
# ORVELIN_DB_PASSWORD) must be the engine's administrator.
set -euo pipefail

usage() {
    cat <<'EOF2'
Использование: accounts-db.sh [--admin ЛОГИН] ЦЕЛЬ

  ЦЕЛЬ    база данных на сервере: сервер:путь или сервер/порт:путь

Пароль по умолчанию: ORVELIN_DEFAULT_PASSWORD. Учётная запись администратора
сервера: ORVELIN_DB_USER (по умолчанию SYSDBA), ORVELIN_DB_PASSWORD.
EOF2
}

admin=""
target=""
while [[ $# -gt 0 ]]; do
    case "$1" in
        -h | --help) usage; exit 0 ;;
        --admin) [[ $# -ge 2 ]] || { usage >&2; exit 2; }; admin="$2"; shift ;;
        --) shift; [[ $# -eq 1 ]] || { usage >&2; exit 2; }; target="$1" ;;
        -*) usage >&2; exit 2 ;;
        *) [[ -z "$target" ]] || { usage >&2; exit 2; }; target="$1" ;;
    esac
    shift
done
[[ -n "$target" ]] || { usage >&2; exit 2; }

script_dir="$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")" && pwd)"
db_prog=accounts-db
source "$script_dir/db-common.sh"

login_re='^[A-Za-z][A-Za-z0-9._-]{0,19}$'
if [[ -n "$admin" ]]; then
    [[ "$admin" =~ $login_re && "${admin^^}" != SYSDBA ]] ||
        db_die "логин $admin не может быть учётной записью сервера (латинские буквы, цифры, . _ -, до 20 символов)"
fi
default_password="${ORVELIN_DEFAULT_PASSWORD:-}"
[[ -n "$default_password" ]] || db_die "задайте пароль по умолчанию в ORVELIN_DEFAULT_PASSWORD"

db_find_isql
db_parse_target
[[ $local_target -eq 0 ]] || db_die "личные учётные записи бывают только на сервере: укажите сервер:путь"
db_work_dir

# The default password travels as a literal (user statements take no
# parameters), its quotes doubled; logins are checked by the pattern before
# they become quoted names.
{
    echo "SET NAMES UTF8;"
    echo "SET BAIL ON;"
    db_connect_sql
    if [[ -n "$admin" ]]; then
        cat <<SQL
SET TERM ^ ;
EXECUTE BLOCK AS
DECLARE S INTEGER;
DECLARE D INTEGER;
DECLARE P INTEGER;
BEGIN
  IF (EXISTS (SELECT 1 FROM USERS WHERE UPPER(LOGIN) = UPPER($(quote "$admin")) AND VISIBLE = 1)) THEN
    EXIT;
  SELECT FIRST 1 ID FROM STATUS WHERE TITLE = 'Администратор' AND VISIBLE = 1 INTO :S;
  IF (S IS NULL) THEN
  BEGIN
    INSERT INTO STATUS (TITLE) VALUES ('Администратор') RETURNING ID INTO :S;
    INSERT INTO ACCESS (STATUS_ID, KEYWORD, TO_READ, TO_WRITE, TO_DELETE)
      SELECT :S, KEYWORD, 1, 1, 1 FROM RIGHT_LIST ORDER BY ID;
  END
  SELECT FIRST 1 ID FROM DEPARTMENT WHERE PARENT_ID IS NULL AND VISIBLE = 1 INTO :D;
  IF (D IS NULL) THEN
    INSERT INTO DEPARTMENT (NAME, ABBREVIATE, N_LEVEL, VISIBLE) VALUES ('Организация', 'Орг.', 0, 1)
      RETURNING ID INTO :D;
  INSERT INTO POST (NAME, POSTCOUNT, DEPARTMENT_ID) VALUES ('Администратор', 1, :D) RETURNING ID INTO :P;
  INSERT INTO USERS (NAME, LOGIN, DEPARTMENT_ID, POST_ID, STATUS_ID, UNIQUE_NAME)
    VALUES ('Администратор', $(quote "$admin"), :D, :P, :S, 1);
END^
SET TERM ; ^
COMMIT;
SQL
    fi
    cat <<SQL
SET TERM ^ ;
EXECUTE BLOCK RETURNS (RESULT VARCHAR(200)) AS
DECLARE ID INTEGER;
DECLARE L VARCHAR(20);
DECLARE ADM INTEGER;
DECLARE PW VARCHAR(1000) = $(quote "$default_password");
BEGIN
  FOR SELECT U.ID, U.LOGIN,
        (SELECT COUNT(*) FROM ACCESS A WHERE A.STATUS_ID = U.STATUS_ID
          AND A.KEYWORD = 'UserManager' AND A.TO_WRITE = 1)
      FROM USERS U WHERE U.VISIBLE = 1 ORDER BY U.ID INTO :ID, :L, :ADM DO
  BEGIN
    IF (L IS NULL OR L NOT SIMILAR TO '[A-Za-z][A-Za-z0-9.\_\-]{0,19}' ESCAPE '\' OR UPPER(L) = 'SYSDBA') THEN
      RESULT = 'пропущен (логин не годится для учётной записи): ' || COALESCE(L, '');
    ELSE IF ((SELECT COUNT(*) FROM USERS WHERE VISIBLE = 1 AND UPPER(LOGIN) = UPPER(:L)) > 1) THEN
      RESULT = 'пропущен (логин повторяется без учёта регистра): ' || L;
    ELSE
    BEGIN
      EXECUTE STATEMENT 'CREATE OR ALTER USER "' || UPPER(L) || '" PASSWORD ''' || REPLACE(PW, '''', '''''') ||
        ''' ' || IIF(ADM > 0, 'GRANT', 'REVOKE') || ' ADMIN ROLE';
      EXECUTE STATEMENT 'GRANT ORVELIN TO "' || UPPER(L) || '"' || IIF(ADM > 0, ' WITH ADMIN OPTION', '');
      UPDATE USERS SET PAROLE = NULL, MUST_CHANGE_PASSWORD = 1 WHERE ID = :ID;
      RESULT = 'учётная запись ' || UPPER(L) || IIF(ADM > 0, ' (администратор пользователей)', '');
    END
    SUSPEND;
  END
END^
SET TERM ; ^
COMMIT;
SQL
} >"$work_dir/accounts.sql"

if ! run_isql "$work_dir/accounts.sql" out; then
    printf '%s\n' "${out//"$default_password"/********}" >&2
    db_die "учётные записи для $target не созданы"
fi
printf '%s\n' "${out//"$default_password"/********}" |
    sed -n 's/^\(учётная запись\|пропущен\)/  \1/p' | sed 's/ *$//'
echo "accounts-db: готово; пользователи сменят пароль по умолчанию при входе"
