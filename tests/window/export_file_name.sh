#!/usr/bin/env bash
# The card-key export file carries its Chinese name on disk whatever the
# system's own code page: under wine the run uses a locale whose ANSI code
# page is not 936, where a name passed through the ANSI file functions comes
# out as "µ¼³ö..." instead of "导出...".
#
#   export_file_name.sh [--wine] HOST PLUGIN
#
# Exit status: 0 the file is there under its name, 1 otherwise, 77 skipped.
set -euo pipefail
wine=0
if [ "${1:-}" = --wine ]; then wine=1; shift; fi
host=$1 plugin=$2
here=$(cd "$(dirname "$0")" && pwd)
[ -f "$host" ] && [ -f "$plugin" ] || { echo "skipped: $host or $plugin is not built" >&2; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-export.XXXXXX")
hostdir=$(cd "$(dirname "$host")" && pwd)
face="100-$$"
file="$hostdir/导出${face}面额的卡密.txt"
trap 'rm -rf "$work"; rm -f "$file"' EXIT
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
if [ $wine -eq 1 ]; then
  source "$here/../sessions/wine-env.sh"
  if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then exec xvfb-run -a "$0" --wine "$@"; fi
  dir="$(windows_path "$work")\\"
  # An English system: ANSI code page 1252.
  export LC_ALL=C.UTF-8 LANG=C.UTF-8
else
  dir="$work/"
fi
dir_json=${dir//\\/\\\\}
cat > "$work/session.jsonl" <<JSONL
{"call": "LoadingInfo", "args": [1]}
{"call": "EventInit", "args": ["$dir_json"]}
{"call": "Menu", "args": []}
{"window": "page", "index": 3}
{"window": "set", "control": "编辑框_卡密面额", "text": "$face"}
{"window": "set", "control": "编辑框_生成卡密数量", "text": "3"}
{"window": "click", "control": "按钮_生成卡密"}
{"window": "reply", "button": "ok", "text": "$face"}
{"window": "menu", "control": "超级列表框_卡密", "item": "导出未使用"}
{"window": "close"}
JSONL
if [ $wine -eq 1 ]; then
  "$WINE" "$host" --plugin "$(windows_path "$plugin")" --jsonl "$(windows_path "$work/session.jsonl")" > "$work/out"
else
  "$host" --plugin "$plugin" --jsonl "$work/session.jsonl" > "$work/out"
fi
grep -q '成功导出【3】个\[未使用\]的卡密' "$work/out" || { echo "no success message:" >&2; cat "$work/out" >&2; exit 1; }
if [ ! -f "$file" ]; then
  echo "no file named $(basename "$file") in $hostdir; there are:" >&2
  ls "$hostdir" >&2
  exit 1
fi
lines=$(grep -cE '^TOVU[0-9A-Za-z]{12}'$'\r''$' "$file")
[ "$lines" -eq 3 ] || { echo "$lines keys in the file, 3 expected" >&2; exit 1; }
echo "exported to $(basename "$file")"
