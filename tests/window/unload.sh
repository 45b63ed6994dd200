#!/usr/bin/env bash
# Runs unload-test.exe under wine in each of its modes, on a fresh
# configuration directory, with a time limit: a hang or a crash fails.
#
#   unload.sh UNLOAD_TEST_EXE PLUGIN_DLL
#
# Exit status: 0 every mode ended cleanly, 1 otherwise, 77 skipped (not built).
set -euo pipefail
exe=$1 plugin=$2
here=$(cd "$(dirname "$0")" && pwd)
[ -f "$exe" ] && [ -f "$plugin" ] || { echo "skipped: $exe or $plugin is not built" >&2; exit 77; }
source "$here/../sessions/wine-env.sh"
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then exec xvfb-run -a "$0" "$@"; fi
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

work=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-unload.XXXXXX")
trap 'rm -rf "$work"' EXIT
# Emulated, the 32-bit programs run many times slower (see scripts/setup).
limit=120
"$here/../../scripts/i386-emulated" && limit=900
failed=0
for mode in stop-then-free stop-elsewhere exit-without-stop; do
  mkdir "$work/$mode"
  status=0
  timeout "$limit" "$WINE" "$exe" "$mode" "$(windows_path "$plugin")" "$(windows_path "$work/$mode")\\" \
    > "$work/$mode.out" 2>&1 || status=$?
  cat "$work/$mode.out"
  case $status in
    0) echo "$mode: ok" ;;
    124) echo "$mode: HUNG (no end within $limit s)"; failed=1 ;;
    *) echo "$mode: FAILED with status $status"; failed=1 ;;
  esac
done
exit $failed
