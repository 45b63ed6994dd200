#!/usr/bin/env python3
"""Checks that the release notes (docs/更新说明.txt) open right in Notepad on any
Windows and speak the operator's words.

Notepad shows the Chinese right only as UTF-8 with its mark (EF BB BF) and
CRLF line ends; the notes name no table of tovu.db, no control of the window
(编辑框_…, 按钮_…) and no name from the code (snake_case or CamelCase): the
operator knows the captions and the files, nothing else.

  release_notes.py [--root REPO] [NOTES]

Exit 0 when the notes are sound, 1 with one line per problem."""
import argparse
import os
import re
import sys

MARK = b"\xef\xbb\xbf"
# The tables of tovu.db by their names in the file; the operator knows the
# file, never its tables.
TABLES = ("yhxx", "jfmx", "kmxx", "spxx", "ddjqr", "scsp", "zcjg")
CONTROL = re.compile(r"(?:编辑框|选择框|按钮|超级列表框|组合框|标签|选择夹|分组框|图表)_")
# A name from the code: words joined by "_", or a word with a capital inside.
CODE_NAME = re.compile(r"\b[A-Za-z]+_[A-Za-z0-9_]+\b|\b[a-z]+[A-Z][A-Za-z0-9]*\b|\b[A-Z][a-z0-9]+[A-Z][A-Za-z0-9]*\b")


def check(data):
    """Problems of the notes' bytes, one text each."""
    problems = []
    if not data.startswith(MARK):
        problems.append("does not start with the UTF-8 mark (EF BB BF)")
    body = data[len(MARK):] if data.startswith(MARK) else data
    try:
        text = body.decode("utf-8")
    except UnicodeDecodeError as e:
        return problems + [f"is not UTF-8: {e}"]
    if not text.endswith("\n"):
        problems.append("does not end with a line end")
    for number, line in enumerate(text.split("\r\n"), 1):
        if "\n" in line or "\r" in line:
            problems.append(f"line {number}: a line end that is not CRLF")
        if "\ufeff" in line:
            problems.append(f"line {number}: a second UTF-8 mark")
        for table in TABLES:
            if re.search(r"\b%s\b" % table, line):
                problems.append(f"line {number}: names the table {table}")
        if CONTROL.search(line):
            problems.append(f"line {number}: names a control: {CONTROL.search(line).group(0)}…")
        for name in CODE_NAME.findall(line):
            problems.append(f"line {number}: names {name} from the code")
    return problems


def main(argv=None):
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.normpath(os.path.join(here, "..", "..")))
    parser.add_argument("notes", nargs="?")
    args = parser.parse_args(argv)
    path = args.notes or os.path.join(args.root, "docs", "更新说明.txt")
    with open(path, "rb") as f:
        problems = check(f.read())
    for p in problems:
        print(f"{path}: {p}")
    print("release_notes: " + (f"{len(problems)} problem(s)" if problems else "sound"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
