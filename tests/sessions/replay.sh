#!/usr/bin/env bash
# Replays scripted sessions through the host simulator and compares what each
# prints with its expected transcript (a golden file).
#
#   replay.sh [--wine] [--update] HOST PLUGIN SESSION.jsonl EXPECTED [SESSION.jsonl EXPECTED ...]
#
# Several sessions run in one process of the simulator, one after another,
# the plug-in loaded afresh for each (a start of a 32-bit program can cost a
# minute where i386 is emulated); each must print exactly what it prints on
# its own, so this also proves that a reloaded plug-in starts clean.
#
#   HOST     quorvel-host (or quorvel-host.exe with --wine)
#   PLUGIN   the plug-in library to load
#   SESSION  protocol lines, one JSON object a line
#   EXPECTED the output the session must give, line for line
#
#   --wine   run HOST under wine64 (/usr/lib/wine/wine64, or $WINE), with
#            WINEDEBUG=-all and the prefix build/wineprefix (or $WINEPREFIX),
#            created on first use. Paths handed to the program become Z:\...
#   --update write the output to EXPECTED instead of comparing (placeholders
#            put back); review the change with git diff before committing it.
#
# Placeholders, replaced in SESSION and EXPECTED before the run:
#   @DIR@      a fresh empty directory (one per session), removed afterwards, written as the host
#              hands a configuration directory over: with a trailing separator,
#              as a Windows path (Z:\tmp\...\) under wine. It stands inside JSON
#              strings, so it is inserted JSON-escaped (each \ doubled).
#   @HOSTDIR@  HOST's own directory in the same form: what Api_GetAppDirectory
#              returns unless the session sets it.
#   @SEP@      the host system's path separator as it stands in JSON: / (a backslash,
#              written doubled, under wine).
#   @TODAY@    the local date the replay started, YYYYMMDD (the day a copy of
#              tovu.db is named after; a run across midnight may differ).
#   @COVER@    (EXPECTED only) the Base64 of the cover icon the plug-in carries
#              (src/host/cover_icon.inc): the output's exact copy of it is
#              written @COVER@ before comparing, so a wrong cover still differs.
#   @NOW@      (EXPECTED only) in a read of the copies' list (超级列表框_备份),
#              a file's time of the replay's day, "YYYY-MM-DD HH:MM:SS": a copy
#              the session takes is dated to the second it was written, which
#              no transcript can know. Another day's time still differs.
#
# Fixtures, optional, beside SESSION: NAME.db.sql holds rows, run by SQLite
# into a new tovu.db in @DIR@ after the plug-in's own schema (a shop with
# products and card keys already in it); a fixture whose first line starts
# "-- own layout" holds an older or foreign file on purpose and brings all of
# its statements itself. The file is made by the Linux build's
# quorvel-shop-files (database): $QUORVEL_SHOP_FILES, else beside a Linux
# HOST, else build/linux/bin of this tree. And
# NAME.cfg.ini (UTF-8 in the repository) is written to @DIR@/cfg.ini in GBK,
# as the plug-in's settings file is. NAME.cfg.raw instead is copied to
# @DIR@/cfg.ini byte for byte: a settings file as a text editor saved it
# (UTF-8 with or without a byte-order mark, UTF-16), which the plug-in has to
# take as it is. And NAME.db.hold (its content is not read; say in it why the
# session needs it) has tovu.db, made from NAME.db.sql, held for the whole run
# by a second connection inside BEGIN EXCLUSIVE, as a database browser left in
# the middle of a write holds it: every statement of the plug-in on it waits
# its second and fails. The hold is an SQLite lock taken on Linux; under wine
# the plug-in's SQLite sees it only through wine's mapping of file locks.
# And NAME.files, a folder: its entries are copied into @DIR@ as they are
# (what else the session needs beside the shop's files, such as a file
# standing where the plug-in makes a folder).
#
# Comparison: exact, except that the output of a "concurrent" line may come in
# any order, so within the output of such a line the api and ui lines are
# compared sorted (their number and content still have to match).
#
# Exit status: 0 same, 1 different or the run failed, 77 skipped (HOST missing;
# with --wine also wine or PLUGIN missing, as the win32 build may not exist).
set -euo pipefail

wine=0
update=0
while [ $# -gt 0 ]; do
  case "$1" in
    --wine) wine=1; shift ;;
    --update) update=1; shift ;;
    --) shift; break ;;
    -*) echo "replay.sh: unknown option $1" >&2; exit 1 ;;
    *) break ;;
  esac
done
if [ $# -lt 4 ] || [ $(($# % 2)) -ne 0 ]; then
  echo "usage: replay.sh [--wine] [--update] HOST PLUGIN SESSION.jsonl EXPECTED [SESSION.jsonl EXPECTED ...]" >&2
  exit 1
fi
host=$1 plugin=$2
shift 2
sessions=() expecteds=()
while [ $# -gt 0 ]; do sessions+=("$1"); expecteds+=("$2"); shift 2; done
here=$(cd "$(dirname "$0")" && pwd)

if [ ! -f "$host" ]; then
  echo "replay.sh: skipped: $host is not built" >&2
  exit 77
fi
host=$(cd "$(dirname "$host")" && pwd -P)/$(basename "$host")
case "$plugin" in /*) ;; *) plugin=$(pwd)/$plugin ;; esac
if [ $wine -eq 1 ] && [ ! -f "$plugin" ]; then
  echo "replay.sh: skipped: $plugin is not built" >&2
  exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-replay.XXXXXX")
holders=()
cleanup() {
  local holder
  for holder in "${holders[@]}"; do
    kill "$holder" 2> /dev/null || true
    wait "$holder" 2> /dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

# A Unix path as the Windows programs under wine see it (drive Z: is /).
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# The directory texts as the host hands them over, JSON-escaped (inside JSON
# strings a backslash is written doubled).
dir_text() {
  local text
  if [ $wine -eq 1 ]; then text="$(windows_path "$1")\\"; else text="$1/"; fi
  printf '%s' "${text//\\/\\\\}"
}
if [ $wine -eq 1 ]; then
  source "$here/wine-env.sh"
  run=("$WINE" "$host" --plugin "$(windows_path "$plugin")" --jsonl)
else
  run=("$host" --plugin "$plugin" --jsonl)
fi
export REPLAY_HOSTDIR
REPLAY_HOSTDIR=$(dir_text "$(dirname "$host")")

export REPLAY_SEP REPLAY_TODAY
if [ $wine -eq 1 ]; then REPLAY_SEP='\\'; else REPLAY_SEP=/; fi
REPLAY_TODAY=$(date +%Y%m%d)
substitute() {
  perl -pe 's/\@HOSTDIR\@/$ENV{REPLAY_HOSTDIR}/g; s/\@DIR\@/$ENV{REPLAY_DIR}/g;
            s/\@SEP\@/$ENV{REPLAY_SEP}/g; s/\@TODAY\@/$ENV{REPLAY_TODAY}/g' "$1"
}

# The cover's 5.7 KB of Base64 would fill every transcript of a handshake.
REPLAY_COVER=$(perl -MMIME::Base64 -ne 'push @b, map { hex } /0x([0-9a-fA-F]{2})/g;
  END { print encode_base64(pack("C*", @b), "") }' "$here/../../src/host/cover_icon.inc")
export REPLAY_COVER
cover_placeholder() { perl -pe 's/\Q$ENV{REPLAY_COVER}\E/\@COVER\@/g' "$1"; }
export REPLAY_TODAY_DASHED
REPLAY_TODAY_DASHED=$(date +%Y-%m-%d)
now_placeholder() {
  perl -pe 's/"\Q$ENV{REPLAY_TODAY_DASHED}\E \d\d:\d\d:\d\d"/"\@NOW\@"/g if /^\{"control":"超级列表框_备份"/' "$1"
}

# Session i gets $work/i: its directory dir/, its fixtures there, and its
# lines with the placeholders put in, session.jsonl.
prepare() {
  local i=$1 session=$2 fixture=${2%.jsonl}
  mkdir -p "$work/$i/dir"
  if [ -f "$fixture.db.sql" ]; then
    local layout=()
    head -n 1 "$fixture.db.sql" | grep -q '^-- own layout' && layout=(--own-layout)
    shop_files=${QUORVEL_SHOP_FILES:-$(dirname "$host")/quorvel-shop-files}
    [ -x "$shop_files" ] || shop_files=$here/../../build/linux/bin/quorvel-shop-files
    if ! "$shop_files" database "$work/$i/dir/tovu.db" "${layout[@]}" "$fixture.db.sql"; then
      echo "replay.sh: $(basename "$fixture").db.sql could not be made into tovu.db by quorvel-shop-files (build linux)" >&2
      exit 1
    fi
  fi
  if [ -f "$fixture.cfg.ini" ] && [ -f "$fixture.cfg.raw" ]; then
    echo "replay.sh: $(basename "$fixture") has both a .cfg.ini and a .cfg.raw fixture" >&2
    exit 1
  fi
  if [ -f "$fixture.cfg.ini" ]; then
    iconv -f UTF-8 -t GBK "$fixture.cfg.ini" > "$work/$i/dir/cfg.ini"
  fi
  if [ -f "$fixture.cfg.raw" ]; then
    cp "$fixture.cfg.raw" "$work/$i/dir/cfg.ini"
  fi
  if [ -d "$fixture.files" ]; then
    cp -R "$fixture.files/." "$work/$i/dir/"
  fi
  if [ -f "$fixture.db.hold" ]; then
    if [ ! -f "$work/$i/dir/tovu.db" ]; then
      echo "replay.sh: $(basename "$fixture").db.hold needs $(basename "$fixture").db.sql" >&2
      exit 1
    fi
    # The holder says it holds the file by creating "held", then waits to be ended.
    python3 -c 'import sqlite3,sys,time
c = sqlite3.connect(sys.argv[1], isolation_level=None)
c.execute("BEGIN EXCLUSIVE")
open(sys.argv[2], "w").close()
while True: time.sleep(60)' "$work/$i/dir/tovu.db" "$work/$i/held" &
    holders+=($!)
    for _ in $(seq 100); do
      [ -f "$work/$i/held" ] && break
      sleep 0.1
    done
    if [ ! -f "$work/$i/held" ]; then
      echo "replay.sh: $(basename "$fixture"): tovu.db could not be held" >&2
      exit 1
    fi
  fi
  REPLAY_DIR=$(dir_text "$work/$i/dir") substitute "$session" > "$work/$i/session.jsonl"
}

scripts=()
for i in "${!sessions[@]}"; do
  prepare "$i" "${sessions[$i]}"
  if [ $wine -eq 1 ]; then scripts+=("$(windows_path "$work/$i/session.jsonl")"); else scripts+=("$work/$i/session.jsonl"); fi
done

status=0
"${run[@]}" "${scripts[@]}" > "$work/actual.raw" 2> "$work/stderr" < /dev/null || status=$?

# One session's output as it is, or the part of a run of several that follows
# its {"script": ...} line.
: > "$work/0/actual.part"
if [ ${#sessions[@]} -eq 1 ]; then
  cp "$work/actual.raw" "$work/0/actual.part"
else
  perl -e 'my ($work) = @ARGV; my $n = -1; my $out;
    while (my $l = <STDIN>) {
      if ($l =~ /^\{"script":/) { $n++; open $out, ">", "$work/$n/actual.part" or die "$work/$n: $!"; next; }
      print $out $l if $out;
    }' "$work" < "$work/actual.raw"
fi

# Sorts the api and ui lines within the output of each concurrent line.
normalize() {
  perl -e '
    my ($input, $output) = @ARGV;
    open my $in, "<", $input or die "$input: $!";
    my @concurrent;
    while (my $l = <$in>) {
      $l =~ s/^\xEF\xBB\xBF// if $. == 1;
      next if $l =~ /^\s*$/;
      push @concurrent, ($l =~ /(?<!\\)"concurrent"\s*:/ ? 1 : 0);
    }
    open my $out, "<", $output or die "$output: $!";
    my ($n, @block) = (0);
    while (my $l = <$out>) {
      $l .= "\n" unless $l =~ /\n$/;
      if ($l =~ /^\{"(api|ui)":/) { push @block, $l; next; }
      print $concurrent[$n] ? sort(@block) : @block;
      print $l;
      @block = ();
      $n++;
    }
    print @block;
  ' "$1" "$2"
}

failed=0
for i in "${!sessions[@]}"; do
  session=${sessions[$i]} expected=${expecteds[$i]}
  export REPLAY_DIR
  REPLAY_DIR=$(dir_text "$work/$i/dir")
  [ -f "$work/$i/actual.part" ] || { echo "replay.sh: $(basename "$session"): did not run" >&2; failed=1; continue; }
  cover_placeholder "$work/$i/actual.part" > "$work/$i/actual.covered"
  now_placeholder "$work/$i/actual.covered" > "$work/$i/actual"
  if [ $update -eq 1 ]; then
    [ $status -eq 0 ] || continue
    perl -pe 's/\Q$ENV{REPLAY_HOSTDIR}\E/\@HOSTDIR\@/g; s/\Q$ENV{REPLAY_DIR}\E/\@DIR\@/g' "$work/$i/actual" > "$expected"
    echo "replay.sh: wrote $expected"
    continue
  fi
  substitute "$expected" > "$work/$i/expected.raw"
  normalize "$work/$i/session.jsonl" "$work/$i/expected.raw" > "$work/$i/expected"
  normalize "$work/$i/session.jsonl" "$work/$i/actual" > "$work/$i/actual.normalized"
  if ! diff -u --label "expected: $expected" --label "actual: $(basename "$session")" "$work/$i/expected" "$work/$i/actual.normalized"; then
    failed=1
  fi
done
if [ $status -ne 0 ]; then
  echo "replay.sh: the host exited with status $status" >&2
  cat "$work/stderr" >&2
  exit 1
fi
if [ $failed -ne 0 ]; then
  [ -s "$work/stderr" ] && { echo "--- standard error:"; cat "$work/stderr"; }
  exit 1
fi
[ ${#sessions[@]} -eq 1 ] || echo "replay.sh: ${#sessions[@]} sessions in one process: all as expected"
exit 0
