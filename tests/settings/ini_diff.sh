#!/usr/bin/env bash
# The INI differential test: the same table of awkward settings files through
# our reader and writer (the Linux build) and through the Windows profile
# functions (the i686 build under wine). The transcripts must be identical.
# Usage: ini_diff.sh LINUX_PROGRAM WINDOWS_PROGRAM
# Exit 77 (skipped) when the i686 program or wine is not there.
set -eu
linux=$1
windows=$2
wine=${WINE:-/usr/lib/wine/wine64}

if [ ! -f "$windows" ]; then
  echo "skipped: $windows not built (make build-win32)"
  exit 77
fi
if [ ! -x "$wine" ]; then
  echo "skipped: no $wine"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The project's prefix and its Chinese locale: wine takes the ANSI code page
# from the locale, GBK as on the target systems.
source "$(dirname "$0")/../sessions/wine-env.sh"

"$linux" >"$work/linux.txt"
"$WINE" "$windows" >"$work/windows.txt" 2>"$work/wine.log" || {
  cat "$work/wine.log"
  exit 1
}
if ! diff -u "$work/windows.txt" "$work/linux.txt"; then
  echo "ini-diff: the answers above differ (- Windows profile functions, + ours)"
  exit 1
fi
echo "ini-diff: $(wc -l <"$work/linux.txt") answers identical"
