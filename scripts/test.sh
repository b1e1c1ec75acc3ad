#!/usr/bin/env bash
# Builds ORVELIN if needed and runs every test. A private Firebird server on
# 127.0.0.1:3050 serves the tests that need a server; it is stopped afterwards.
# A full run (no arguments for ctest) then builds the Debian package, checks
# it, installs it, starts the installed program against that server and
# removes the package again (scripts/package.sh, scripts/check-install.sh);
# ORVELIN_PACKAGE_CHECK=0 leaves that out, =1 asks for it on a partial run.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# The workbook export tests read their files back with LibreOffice's
# spreadsheet (without a display); they skip where it is missing.
test_packages=(libreoffice-calc-nogui)
# The package step: dpkg-shlibdeps, lintian, and what the package depends on
# beyond the build.
package_check=${ORVELIN_PACKAGE_CHECK:-$([ $# -eq 0 ] && echo 1 || echo 0)}
if [ "$package_check" = 1 ] && [ "$(id -u)" -ne 0 ] && ! sudo -n true 2>/dev/null; then
  echo "Сборка и проверка установки пакета пропущены: нужны права root или sudo."
  package_check=0
fi
if [ "$package_check" = 1 ]; then
  test_packages+=(dpkg-dev lintian xdg-utils)
fi
"$root/scripts/setup.sh" "${test_packages[@]}"

# The private server's SYSDBA password belongs to the test set-up alone.
export ORVELIN_DB_PASSWORD=${ORVELIN_DB_PASSWORD:-brolvecit}
export ORVELIN_TEST_SERVER_PASSWORD=${ORVELIN_TEST_SERVER_PASSWORD:-$ORVELIN_DB_PASSWORD}
server="$root/build/fbserver"
# A server left behind by an interrupted run goes first.
"$root/scripts/fbserver.sh" stop "$server"
rm -rf "$server"
mkdir -p "$server"
trap '"$root/scripts/fbserver.sh" stop "$server"' EXIT
port=$("$root/scripts/fbserver.sh" start "$server" 3050)

"$root/scripts/create-db.sh" --force "127.0.0.1/$port:$server/test.fdb" >/dev/null
export ORVELIN_TEST_SERVER_HOST=127.0.0.1
export ORVELIN_TEST_SERVER_PORT=$port
export ORVELIN_TEST_SERVER_DB=$server/test.fdb

cd "$root/build"
ctest --output-on-failure -j "$(nproc)" "$@"

if [ "$package_check" = 1 ]; then
  deb=$("$root/scripts/package.sh" | tail -n 1)
  "$root/scripts/check-install.sh" "$deb" 127.0.0.1 "$port" "$server/test.fdb"
fi
