#!/usr/bin/env bash
# Runs one Windows program under wine as the sessions do (the project's
# prefix, a Chinese locale): wine-run.sh PROGRAM [ARGS...]. Exit 77 (skipped)
# when the program or wine is not there.
set -euo pipefail
if [ ! -f "$1" ]; then
  echo "wine-run.sh: skipped: $1 is not built" >&2
  exit 77
fi
source "$(dirname "$0")/wine-env.sh"
exec "$WINE" "$@"
