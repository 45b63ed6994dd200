#!/usr/bin/env python3
"""The release notes' check: the notes as they are pass, and each fault
Notepad or an operator would trip over fails on that fault.

  release_notes_test.py [--root REPO]"""
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import release_notes  # noqa: E402

ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
MARK = release_notes.MARK


def notes(*lines, mark=MARK, end="\r\n"):
    return mark + "".join(line + end for line in lines).encode("utf-8")


class ReleaseNotes(unittest.TestCase):
    def test_the_notes_as_they_are(self):
        with open(os.path.join(ROOT, "docs", "更新说明.txt"), "rb") as f:
            self.assertEqual(release_notes.check(f.read()), [])

    # (what, the notes' bytes, what the one problem names; None when sound)
    CASES = [
        ("plain notes", notes("版本 1.0", "- 备份不再互相覆盖：tovu-年月日-2.db", "tovu-kept-results.txt 和 cfg.ini"), None),
        ("no mark", notes("版本 1.0", mark=b""), "UTF-8 mark"),
        ("LF line ends", notes("版本 1.0", "说明", end="\n"), "not CRLF"),
        ("a bare CR inside a line", notes("版本 1.0\r说明"), "not CRLF"),
        ("no line end at the end", MARK + "版本 1.0".encode("utf-8"), "line end"),
        ("GBK bytes", MARK + "版本".encode("gbk") + b"\r\n", "UTF-8"),
        ("a table's name", notes("- 积分明细（jfmx）记每一次变动"), "jfmx"),
        ("a control's name", notes("- 新按钮 按钮_保存修改"), "按钮_"),
        ("a function's name", notes("- UpgradeOpenDatabase 补上索引"), "UpgradeOpenDatabase"),
        ("a variable's name", notes("- kept_results 写进文件"), "kept_results"),
    ]

    def test_each_fault_fails_on_itself(self):
        for what, data, named in self.CASES:
            with self.subTest(what):
                problems = release_notes.check(data)
                if named is None:
                    self.assertEqual(problems, [])
                else:
                    self.assertEqual(len(problems), 1, problems)
                    self.assertIn(named, problems[0])


if __name__ == "__main__":
    if len(sys.argv) > 2 and sys.argv[1] == "--root":
        ROOT = os.path.abspath(sys.argv[2])
        del sys.argv[1:3]
    unittest.main(verbosity=1)
