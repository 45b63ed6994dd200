#!/usr/bin/env python3
"""Checks that the operator's guide names only what the code has.

The guide marks every name it takes from the code:

  <code class="control">按钮_保存配置</code>   a control's name
  <span class="menu">手动退款</span>          a popup menu item
  <code class="key">订单超时小时</code>       a cfg.ini key
  <span class="caption">保存配置</span>       a caption the window shows (page, button, label, column, item)
  <code class="ph">【邀请码】</code>          a placeholder of a reply text
  <code class="cmd">卡密库存</code>          a word the operator sends the robot
  <code class="file">tovu.db</code>          a file or folder name the plug-in writes
  <q class="log">…</q>                       a line of the host's log
  <q class="reply">…</q>                     a text a chat user receives
  <q class="msg">…</q>                       a text the window shows

Names (control, menu, key, caption, ph, cmd) must each be a whole string literal
somewhere in src/; a file name must be part of one. A text (log, reply, msg)
is split at every element inside it (<var> for what varies, <br> for a line
break, any other tag) and each piece must be part of one string literal
(adjacent literals joined, escapes decoded). Every picture must be one
scripts/screenshots takes, under images/; the page must declare UTF-8 and load
nothing from elsewhere.

A procedure, the numbered steps of a common case, is walked by a golden
session that does what its steps say, in their order:

  <ol class="procedure" data-session="window/books_put_right">

Its session (FOLDER/NAME under tests/sessions, NAME.jsonl there) must exist,
no two procedures name the same one, and every session named procedure_*
is named by a procedure: a procedure whose session went away, or a session
left behind by a procedure rewritten, fails the check.

  guide_drift.py [--root REPO] [--list] [GUIDE]

Exit 0 when every name is found, 1 with one line per name that is not."""
import argparse
import html.parser
import os
import re
import sys

NAME_KINDS = ("control", "menu", "key", "caption", "ph", "cmd")
PART_KINDS = ("file",)
TEXT_KINDS = ("log", "reply", "msg")
KINDS = NAME_KINDS + PART_KINDS + TEXT_KINDS
MARKED_TAGS = {"code", "span", "q"}
SOURCE_SUFFIXES = (".cpp", ".h", ".inc")

_LITERAL = re.compile(r'(?:u8|L|u|U)?"((?:[^"\\\n]|\\.)*)"')
_ADJACENT = re.compile(r'\A(?:\s|//[^\n]*\n|/\*.*?\*/)*\Z', re.S)
_ESCAPES = {"n": "\n", "r": "\r", "t": "\t", "\\": "\\", '"': '"', "'": "'", "0": "\0", "?": "?", "a": "\a",
            "b": "\b", "f": "\f", "v": "\v"}


def _decode(body):
    out, i = [], 0
    while i < len(body):
        c = body[i]
        if c == "\\" and i + 1 < len(body):
            nxt = body[i + 1]
            if nxt == "x":
                m = re.match(r"[0-9a-fA-F]+", body[i + 2:])
                digits = m.group(0) if m else ""
                # Bytes of GBK text written as escapes: kept as placeholders,
                # they never match a guide's text.
                out.append("\ufffd" if digits else "x")
                i += 2 + len(digits)
                continue
            out.append(_ESCAPES.get(nxt, nxt))
            i += 2
            continue
        out.append(c)
        i += 1
    return "".join(out)


def _strip_chars_and_comments(text):
    """The source with comments and character literals blanked, strings kept."""
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == '"':
            m = _LITERAL.match(text, i)
            j = m.end() if m else i + 1
            out.append(text[i:j])
            i = j
        elif c == "'":
            m = re.match(r"'(?:[^'\\\n]|\\.)*'", text[i:])
            j = i + (m.end() if m else 1)
            out.append(" " * (j - i))
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def source_literals(text):
    """Every string literal of a C++ source, adjacent ones joined as the compiler joins them."""
    text = _strip_chars_and_comments(text)
    literals, current, end = [], None, 0
    for m in _LITERAL.finditer(text):
        value = _decode(m.group(1))
        if current is not None and _ADJACENT.match(text[end:m.start()]):
            current += value
        else:
            if current is not None:
                literals.append(current)
            current = value
        end = m.end()
    if current is not None:
        literals.append(current)
    return literals


def literals_under(src):
    """Every literal in every source file below `src`, at any depth."""
    found = []
    for folder, _, files in os.walk(src):
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                with open(os.path.join(folder, name), encoding="utf-8") as f:
                    found.extend(source_literals(f.read()))
    return found


def screenshot_names(script_text):
    """The pictures scripts/screenshots takes: its `pictures=( ... )` list."""
    m = re.search(r"^\s*pictures=\(([^)]*)\)", script_text, re.M)
    return set(m.group(1).split()) if m else set()


VOID_TAGS = {"br", "wbr", "img", "meta", "link", "hr", "input"}
# Stands for a <br> inside a text mark; matches a line break of the code's.
LINE_BREAK = "\ue000"


class _Marks(html.parser.HTMLParser):
    """Collects the marked names, the pictures and what the page loads."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.marks = []    # (kind, [pieces], line)
        self.images = []   # (src, line)
        self.remote = []   # (what, line)
        self.charset = False
        self.procedures = []  # (session or None, line)
        self._open = None  # the mark being read

    def _note(self, tag, attrs):
        a = dict(attrs)
        line = self.getpos()[0]
        if tag == "meta" and (a.get("charset") or "").lower() == "utf-8":
            self.charset = True
        if tag == "img":
            self.images.append((a.get("src") or "", line))
        if tag == "ol" and "procedure" in (a.get("class") or "").split():
            self.procedures.append(((a.get("data-session") or "").strip() or None, line))
        for attr in ("src", "href"):
            value = a.get(attr) or ""
            if tag not in ("a", "script") and re.match(r"\s*(https?:)?//", value, re.I):
                self.remote.append((f"<{tag} {attr}={value}>", line))
        # The page is opened from a folder, offline: it carries its own code.
        if tag == "script" and a.get("src"):
            self.remote.append((f"<script src={a['src']}>", line))
        return a, line

    def _break(self):
        piece = re.sub(r"[ \t\r\n]+", " ", "".join(self._open["text"]))
        piece = re.sub(r" ?%s ?" % LINE_BREAK, LINE_BREAK, piece).strip(" ")
        if piece:
            self._open["pieces"].append(piece)
        self._open["text"] = []

    def handle_starttag(self, tag, attrs):
        a, line = self._note(tag, attrs)
        if self._open is not None:
            # An element inside a mark ends a piece; its own text (a <var>)
            # is what varies and is left out.
            if tag in VOID_TAGS:
                self._void(tag)
                return
            self._break()
            self._open["inside"] += 1
            return
        kinds = [c for c in (a.get("class") or "").split() if c in KINDS]
        if tag in MARKED_TAGS and kinds:
            self._open = {"kind": kinds[0], "tag": tag, "pieces": [], "text": [], "inside": 0, "line": line}

    def handle_startendtag(self, tag, attrs):
        self._note(tag, attrs)
        if self._open is not None:
            self._void(tag)

    def _void(self, tag):
        # A line break is part of the text: the lines around it are one string.
        if tag == "br" and self._open["inside"] == 0:
            self._open["text"].append(LINE_BREAK)
        else:
            self._break()

    def handle_endtag(self, tag):
        if self._open is None or tag in VOID_TAGS:
            return
        self._break()
        if self._open["inside"] > 0:
            self._open["inside"] -= 1
            return
        if tag == self._open["tag"]:
            self.marks.append((self._open["kind"], self._open["pieces"], self._open["line"]))
            self._open = None

    def handle_data(self, data):
        if self._open is not None and self._open["inside"] == 0:
            self._open["text"].append(data)


def read_guide(text):
    parser = _Marks()
    parser.feed(text)
    parser.close()
    return parser


def session_names(sessions_dir):
    """Every golden session as FOLDER/NAME: each NAME.jsonl in a folder of tests/sessions."""
    names = set()
    if not os.path.isdir(sessions_dir):
        return names
    for folder in sorted(os.listdir(sessions_dir)):
        path = os.path.join(sessions_dir, folder)
        if os.path.isdir(path):
            names.update(f"{folder}/{name[:-len('.jsonl')]}" for name in os.listdir(path) if name.endswith(".jsonl"))
    return names


def procedure_problems(procedures, sessions):
    """A procedure's session must exist and be its own; a procedure_* session must be some procedure's."""
    problems, named = [], {}
    for session, line in procedures:
        if session is None:
            problems.append(f"line {line}: a procedure names no session (data-session=\"FOLDER/NAME\")")
        elif session not in sessions:
            problems.append(f"line {line}: procedure's session “{session}” is no session in tests/sessions/")
        elif session in named:
            problems.append(f"line {line}: procedure's session “{session}” walks the procedure of line {named[session]} too")
        else:
            named[session] = line
    for session in sorted(sessions):
        if session.split("/", 1)[1].startswith("procedure_") and session not in named:
            problems.append(f"session “{session}” walks a procedure that no <ol class=\"procedure\"> names")
    return problems


def check(guide_text, literals, pictures, sessions=None):
    """Problems found, one text each, and the marks by kind. `sessions` (FOLDER/NAME
    of every golden session) checks the procedures' sessions; None skips that."""
    guide = read_guide(guide_text)
    whole = set(literals)
    joined = "\n\0".join(literals)
    problems = []
    by_kind = {k: [] for k in KINDS}
    if not guide.charset:
        problems.append('the guide does not declare <meta charset="utf-8">')
    for what, line in guide.remote:
        problems.append(f"line {line}: loads something from elsewhere: {what}")
    for kind, pieces, line in guide.marks:
        text = " … ".join(pieces).replace(LINE_BREAK, "⏎")
        by_kind[kind].append(text)
        if not pieces:
            problems.append(f"line {line}: an empty {kind} mark")
            continue
        if kind in NAME_KINDS:
            if len(pieces) != 1 or pieces[0] not in whole:
                problems.append(f"line {line}: {kind} “{text}” is no string in src/")
        else:
            for piece in pieces:
                pattern = "(?:\r\n|\r|\n)".join(re.escape(line) for line in piece.split(LINE_BREAK))
                if not re.search(pattern, joined):
                    shown = piece.replace(LINE_BREAK, "⏎")
                    problems.append(f"line {line}: {kind} “{text}”: “{shown}” is in no string in src/")
    for source, line in guide.images:
        m = re.fullmatch(r"images/([A-Za-z0-9_-]+)\.png", source)
        if not m:
            problems.append(f"line {line}: picture “{source}” is not images/NAME.png")
        elif m.group(1) not in pictures:
            problems.append(f"line {line}: picture “{source}” is not one scripts/screenshots takes")
    if sessions is not None:
        problems.extend(procedure_problems(guide.procedures, sessions))
    return problems, by_kind, [s for s, _ in guide.images]


def main(argv=None):
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.normpath(os.path.join(here, "..", "..")))
    parser.add_argument("--list", action="store_true", help="print every marked name and picture")
    parser.add_argument("guide", nargs="?")
    args = parser.parse_args(argv)
    guide_path = args.guide or os.path.join(args.root, "docs", "使用说明.html")
    with open(guide_path, encoding="utf-8") as f:
        guide_text = f.read()
    with open(os.path.join(args.root, "scripts", "screenshots"), encoding="utf-8") as f:
        pictures = screenshot_names(f.read())
    sessions = session_names(os.path.join(args.root, "tests", "sessions"))
    problems, by_kind, images = check(guide_text, literals_under(os.path.join(args.root, "src")), pictures, sessions)
    procedures = read_guide(guide_text).procedures
    if args.list:
        for kind in KINDS:
            for name in by_kind[kind]:
                print(f"{kind}\t{name}")
        for image in images:
            print(f"picture\t{image}")
        for session, _ in procedures:
            print(f"procedure\t{session}")
    for p in problems:
        print(f"{guide_path}: {p}")
    counts = ", ".join(f"{k} {len(set(v))}" for k, v in by_kind.items())
    print(f"guide_drift: {counts}, pictures {len(set(images))}, procedures {len(procedures)}" + (f"; {len(problems)} problem(s)" if problems else "; all found"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
