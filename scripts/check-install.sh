#!/usr/bin/env bash
# Installs the Debian package on this machine, points the machine-wide
# configuration at a Firebird server database, checks that the installed
# program starts on a virtual display to its login window with that database
# open, and removes the package again (purged, /etc/orvelin gone).
#   scripts/check-install.sh PACKAGE.deb HOST PORT DATABASE
# Needs root (or sudo without a password); otherwise it says so and skips.
set -euo pipefail
deb=$(realpath "${1:?package}")
host=${2:?host}
port=${3:?port}
database=${4:?database}

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if ! sudo -n true 2>/dev/null; then
    echo "Проверка установки пакета пропущена: нужны права root или sudo."
    exit 0
  fi
  sudo=(sudo -n)
fi
# An installation this script did not make is left alone.
if dpkg-query -W -f='${Status}' orvelin 2>/dev/null | grep -q "ok installed" || [ -e /etc/orvelin ]; then
  echo "Проверка установки пакета пропущена: ORVELIN уже установлен на этой машине (или есть /etc/orvelin)."
  exit 0
fi

apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=120 -y -q)
work=$(mktemp -d)
cleanup() {
  "${apt[@]}" purge orvelin >/dev/null 2>&1 || true
  "${sudo[@]}" rm -rf /etc/orvelin
  rm -rf "$work"
}
trap cleanup EXIT

start=$SECONDS
if ! log=$("${apt[@]}" install --no-install-recommends "$deb" 2>&1); then
  echo "$log" >&2
  exit 1
fi
[ -x /usr/bin/orvelin ] || { echo "check-install: /usr/bin/orvelin is missing" >&2; exit 1; }

# The shipped file holds no password and everybody reads it; the group for
# a file that holds one is there.
[ "$(stat -c '%a %U' /etc/orvelin/config.ini)" = "644 root" ] ||
  { echo "check-install: /etc/orvelin/config.ini is $(stat -c '%a %U:%G' /etc/orvelin/config.ini)" >&2; exit 1; }
getent group orvelin >/dev/null || { echo "check-install: the group orvelin is missing" >&2; exit 1; }
# With personal server accounts the file names the server only.
printf '[Common]\nHostName=%s\nPort=%s\nDatabase=%s\nAuthentication=Server\n' "$host" "$port" "$database" |
  "${sudo[@]}" tee /etc/orvelin/config.ini >/dev/null

# A home of its own: nothing of this user's configuration takes part.
export XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/data"
unset QT_QPA_PLATFORM

# No display needed for these.
version=$(env -u DISPLAY -u WAYLAND_DISPLAY /usr/bin/orvelin --version)
[ "$version" = "ORVELIN $(dpkg-deb -f "$deb" Version)" ] ||
  { echo "check-install: --version printed '$version'" >&2; exit 1; }

# The installed database tools find their scripts and steps through the links.
out=$(/usr/sbin/orvelin-upgrade-db "$host/$port:$database" 2>&1) || {
  echo "$out" >&2
  echo "check-install: the installed orvelin-upgrade-db failed" >&2
  exit 1
}
grep -q "уже в текущей версии схемы" <<<"$out" || { echo "$out" >&2; exit 1; }

out=$(timeout 90 xvfb-run -a -s "-screen 0 1280x800x24" /usr/bin/orvelin --exit-at-login 2>&1) || {
  echo "$out" >&2
  echo "check-install: the installed program did not reach its login window with the database open" >&2
  exit 1
}
grep -q "окно входа показано, сервер базы данных отвечает" <<<"$out" || { echo "$out" >&2; exit 1; }

# The shared account: its password in a file the maintainer script keeps
# to root and the group orvelin.
printf 'ServerPassword=%s\nAuthentication=Shared\n' "${ORVELIN_DB_PASSWORD:?}" |
  "${sudo[@]}" tee -a /etc/orvelin/config.ini >/dev/null
"${sudo[@]}" /var/lib/dpkg/info/orvelin.postinst configure
[ "$(stat -c '%a %U:%G' /etc/orvelin/config.ini)" = "640 root:orvelin" ] ||
  { echo "check-install: config.ini with a password is $(stat -c '%a %U:%G' /etc/orvelin/config.ini)" >&2; exit 1; }
# A user outside the group: the password in the user's own file instead.
printf '[Common]\nHostName=%s\nPort=%s\nDatabase=%s\n' "$host" "$port" "$database" |
  "${sudo[@]}" tee /etc/orvelin/config.ini >/dev/null
"${sudo[@]}" chmod 644 /etc/orvelin/config.ini
mkdir -p "$XDG_CONFIG_HOME/ORVELIN"
(umask 077 && printf '[Common]\nServerPassword=%s\n' "$ORVELIN_DB_PASSWORD" >"$XDG_CONFIG_HOME/ORVELIN/config.ini")
out=$(timeout 90 xvfb-run -a -s "-screen 0 1280x800x24" /usr/bin/orvelin --exit-at-login 2>&1) || {
  echo "$out" >&2
  echo "check-install: the installed program did not open the database with the shared account" >&2
  exit 1
}
grep -q "окно входа показано, база данных открыта" <<<"$out" || { echo "$out" >&2; exit 1; }
# The user's files stay in the user's folders; none was needed for the check.
[ ! -e /usr/bin/config.ini ] && [ ! -e /usr/bin/settings.ini ] ||
  { echo "check-install: files were written beside the program" >&2; exit 1; }

"${apt[@]}" purge orvelin >/dev/null
if [ -e /usr/bin/orvelin ] || [ -e /etc/orvelin ] || [ -e /usr/share/orvelin ]; then
  echo "check-install: the package left files behind after purging" >&2
  exit 1
fi
echo "Пакет установлен, программа дошла до окна входа с базой данных на сервере $host:$port, пакет удалён ($((SECONDS - start)) с)."
