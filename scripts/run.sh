#!/usr/bin/env bash
# Builds ORVELIN if needed and starts it on the embedded demo database.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/setup.sh"

bin="$root/build/bin"
demo="$bin/orvelin-demo.fdb"
if [ ! -f "$demo" ]; then
  # The copy's dates move to today (the newest activity becomes today's)
  # before it takes its name; an existing demo database is kept as it is.
  cp "$root/build/db/demo-template.fdb" "$demo.part"
  chmod 600 "$demo.part"
  "$bin/orvelin-demo-seed" --to-today "$demo.part"
  mv "$demo.part" "$demo"
  echo "Создана демонстрационная база: $demo"
fi
# An existing config.ini may point elsewhere on purpose; it is left alone.
if [ ! -f "$bin/config.ini" ]; then
  printf '[Common]\nHostName=\nDatabase=%s\n' "$demo" > "$bin/config.ini"
fi
if [ ! -f "$bin/usernames.ini" ]; then
  printf 'admin\ndemo\n' > "$bin/usernames.ini"
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Дисплей не найден: ORVELIN запускается на виртуальном дисплее (Xvfb)."
  exec xvfb-run -a -s "-screen 0 1600x900x24" "$bin/orvelin" "$@"
fi
exec "$bin/orvelin" "$@"
