#!/usr/bin/env bash
# Builds the Debian package from build/ (run scripts/setup.sh first) and checks
# it: the files it installs, the dependencies it declares, and lintian (no
# error allowed). Prints the package's path as its last line.
#   scripts/package.sh
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build"

if ! log=$(cmake --build "$build" 2>&1); then
  echo "$log" >&2
  exit 1
fi
rm -f "$build"/orvelin_*.deb
if ! log=$(cd "$build" && cpack -G DEB 2>&1); then
  echo "$log" >&2
  exit 1
fi
version=$(sed -n 's/^project(ORVELIN VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
deb="$build/orvelin_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { echo "package.sh: $deb was not built" >&2; exit 1; }

fail=0
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/bin/orvelin \
  ./usr/share/orvelin/Help-html/start.htm \
  ./usr/share/orvelin/Help-html/TDocumentEdit.htm \
  ./usr/share/orvelin/orvelin-demo.fdb \
  ./usr/share/icons/hicolor/64x64/apps/orvelin.png \
  ./usr/share/applications/orvelin.desktop \
  ./usr/share/man/man1/orvelin.1.gz \
  ./usr/share/doc/orvelin/copyright \
  ./usr/share/doc/orvelin/changelog.gz \
  ./etc/orvelin/config.ini \
  ./etc/orvelin/backup.conf \
  ./usr/share/orvelin/scripts/upgrade-db.sh \
  ./usr/share/orvelin/scripts/db-common.sh \
  ./usr/share/orvelin/db/schema.sql \
  ./usr/share/orvelin/db/role-grants.sql \
  ./usr/share/orvelin/db/upgrades/0002-unique-names.sql \
  ./usr/share/man/man8/orvelin-db.8.gz \
  ./lib/systemd/system/orvelin-backup.service \
  ./lib/systemd/system/orvelin-backup.timer; do
  grep -qxF "$f" <<<"$contents" || { echo "package.sh: the package lacks $f" >&2; fail=1; }
done
# The administrator's commands, each a link to its script.
listing=$(dpkg-deb -c "$deb")
for c in create upgrade accounts backup restore; do
  grep -qE " \./usr/sbin/orvelin-$c-db -> \.\./share/orvelin/scripts/$c-db\.sh$" <<<"$listing" ||
    { echo "package.sh: /usr/sbin/orvelin-$c-db is not a link to its script" >&2; fail=1; }
done
# The backup settings hold a password: root only.
grep -qE '^-rw------- .* \./etc/orvelin/backup\.conf$' <<<"$listing" ||
  { echo "package.sh: /etc/orvelin/backup.conf is not private to root" >&2; fail=1; }
# The shipped config.ini holds no password: everybody may read it; the
# maintainer script narrows it once a password is put in.
grep -qE '^-rw-r--r-- .* \./etc/orvelin/config\.ini$' <<<"$listing" ||
  { echo "package.sh: /etc/orvelin/config.ini is not the plain template" >&2; fail=1; }
if dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./etc/orvelin/config.ini | grep -qE '^[[:space:]]*ServerPassword[[:space:]]*=[[:space:]]*[^[:space:]]'; then
  echo "package.sh: the shipped config.ini holds a password" >&2
  fail=1
fi
dpkg-deb -I "$deb" postinst | grep -q 'addgroup --system' ||
  { echo "package.sh: postinst does not create the group orvelin" >&2; fail=1; }
# Nothing of the build or the tests slips in.
if grep -E '/(tst_|bench_|screens|fixtures)|\.ini$' <<<"$contents" | grep -vxF ./etc/orvelin/config.ini; then
  echo "package.sh: the package holds files it should not (above)" >&2
  fail=1
fi
depends=$(dpkg-deb -f "$deb" Depends)
for d in libqt6widgets6 libqt6network6 libqt6dbus6 libfbclient2 libxlsxwriter qt6-translations-l10n \
  firebird3.0-server-core xdg-utils; do
  grep -q "$d" <<<"$depends" || { echo "package.sh: Depends lacks $d: $depends" >&2; fail=1; }
done
if [ "$(dpkg-deb -I "$deb" conffiles | sort)" != "$(printf '/etc/orvelin/backup.conf\n/etc/orvelin/config.ini')" ]; then
  echo "package.sh: /etc/orvelin/config.ini and backup.conf are not the conffiles" >&2
  fail=1
fi
desktop=$(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/applications/orvelin.desktop)
for line in 'Categories=Office;' 'Comment[ru]=' 'GenericName[ru]=' 'Exec=orvelin' 'Icon=orvelin'; do
  grep -qF "$line" <<<"$desktop" || { echo "package.sh: the menu entry lacks $line" >&2; fail=1; }
done

if command -v lintian >/dev/null; then
  # Errors fail the step; warnings are printed for whoever reads the log.
  status=0
  out=$(lintian --fail-on error "$deb" 2>&1) || status=$?
  # (its remark about running as root is left out)
  grep -v 'root privileges' <<<"$out" >&2 || true
  [ $status -eq 0 ] || fail=1
else
  echo "package.sh: lintian is not installed; its check was skipped" >&2
fi
[ $fail -eq 0 ] || exit 1
echo "$deb"
