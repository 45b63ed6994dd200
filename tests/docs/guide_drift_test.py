#!/usr/bin/env python3
"""The guide's drift check: the guide as it is passes, and a copy with one name
changed (as a renamed control or a reworded log line would leave it) fails on
exactly that name; a procedure whose session is gone, or a procedure's
session no procedure names, fails too.

  guide_drift_test.py [--root REPO]"""
import contextlib
import io
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import guide_drift  # noqa: E402

ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


class Repo:
    """The real guide, literals and pictures, read once."""
    guide = None
    literals = None
    pictures = None
    sessions = None

    @classmethod
    def load(cls):
        if cls.guide is None:
            cls.guide = read(os.path.join(ROOT, "docs", "使用说明.html"))
            cls.literals = guide_drift.literals_under(os.path.join(ROOT, "src"))
            cls.pictures = guide_drift.screenshot_names(read(os.path.join(ROOT, "scripts", "screenshots")))
            cls.sessions = guide_drift.session_names(os.path.join(ROOT, "tests", "sessions"))
        return cls


def check(guide_text):
    repo = Repo.load()
    return guide_drift.check(guide_text, repo.literals, repo.pictures, repo.sessions)


def new_problems(guide_text):
    """What a changed copy brings beyond the problems the guide has as it is
    (while a name's code is on a branch not yet merged, the guide has some)."""
    before = set(check(Repo.load().guide)[0])
    return [p for p in check(guide_text)[0] if p not in before]


class GuideMatchesCode(unittest.TestCase):
    def test_the_guide_names_only_what_the_code_has(self):
        problems, by_kind, images = check(Repo.load().guide)
        self.assertEqual(problems, [])
        # A mark the parser no longer sees would pass unchecked.
        for kind in guide_drift.KINDS:
            self.assertTrue(by_kind[kind], f"the guide marks no {kind}")
        self.assertTrue(images, "the guide shows no picture")


class ChangedCopies(unittest.TestCase):
    # (what changed, text in the guide, its changed form, what the problem names)
    CASES = [
        ("control renamed", '<code class="control">按钮_保存配置</code>',
         '<code class="control">按钮_保存设置</code>', "按钮_保存设置"),
        ("menu item misspelt", '<span class="menu">手动退款</span>', '<span class="menu">手动退货</span>', "手动退货"),
        ("cfg.ini key misspelt", '<code class="key">订单超时小时</code>', '<code class="key">订单超时时间</code>',
         "订单超时时间"),
        ("caption changed", '<span class="caption">载入默认配置</span>',
         '<span class="caption">载入默认设置</span>', "载入默认设置"),
        ("placeholder misspelt", '<code class="ph">【剩余积分】</code>', '<code class="ph">【余额积分】</code>',
         "【余额积分】"),
        ("command word changed", '<code class="cmd">卡密库存</code>', '<code class="cmd">库存卡密</code>', "库存卡密"),
        ("file name changed", '<code class="file">tovu-kept-results.txt</code>',
         '<code class="file">tovu-kept.txt</code>', "tovu-kept.txt"),
        ("log line reworded", '<q class="log">插件例子消息 | 自动备份失败：<var>原因</var></q>',
         '<q class="log">插件例子消息 | 自动备份出错：<var>原因</var></q>', "自动备份出错"),
        ("log line with a variable part reworded",
         '个订单进行中已超过<var>H</var>小时，请在订单列表中处理</q>',
         '个订单进行中已超过<var>H</var>小时，请到订单列表中处理</q>', "请到订单列表中处理"),
        ("reply reworded", '<q class="reply">系统繁忙，卡密未使用，请稍后再发送</q>',
         '<q class="reply">系统繁忙，卡密未使用，请稍后重发</q>', "请稍后重发"),
        ("reply's line break left out", '<q class="reply">充值成功！<br>当前积分：<var>积分</var></q>',
         '<q class="reply">充值成功！当前积分：<var>积分</var></q>', "充值成功！当前积分："),
        ("window message reworded", '<q class="msg">订单超时小时须为1到720之间的整数。</q>',
         '<q class="msg">订单超时小时须为1到999之间的整数。</q>', "1到999"),
        ("picture no script takes", '<img src="images/statistics.png"', '<img src="images/statistic.png"',
         "images/statistic.png"),
        ("picture outside images/", '<img src="images/page1-users.png"', '<img src="page1-users.png"',
         "page1-users.png"),
        ("script loaded from elsewhere", "</body>", '<script src="https://cdn.example/x.js"></script></body>',
         "https://cdn.example/x.js"),
        ("no charset", '<meta charset="utf-8">', "", "charset"),
        ("procedure's session renamed", 'data-session="window/books_put_right"',
         'data-session="window/books_put_rite"', "window/books_put_rite"),
        ("procedure's session left out", '<ol class="procedure" data-session="window/books_put_right">',
         '<ol class="procedure">', "names no session"),
        ("procedure's session left behind", '<ol class="procedure" data-session="plugin/procedure_move_pc">',
         "<ol>", "plugin/procedure_move_pc"),
    ]

    def test_each_change_fails_on_the_changed_name(self):
        guide = Repo.load().guide
        for what, before, after, named in self.CASES:
            with self.subTest(what):
                self.assertIn(before, guide, "the case no longer matches the guide")
                problems = new_problems(guide.replace(before, after, 1))
                self.assertEqual(len(problems), 1, problems)
                self.assertIn(named, problems[0])

    def test_the_command_fails_on_a_changed_copy(self):
        guide = Repo.load().guide
        with tempfile.TemporaryDirectory() as tmp:
            copy = os.path.join(tmp, "guide.html")
            with open(copy, "w", encoding="utf-8") as f:
                f.write(guide.replace('<span class="menu">经营统计</span>', '<span class="menu">经营报表</span>', 1))
            changed, unchanged = io.StringIO(), io.StringIO()
            with contextlib.redirect_stdout(changed):
                self.assertEqual(guide_drift.main(["--root", ROOT, copy]), 1)
            with contextlib.redirect_stdout(unchanged):
                guide_drift.main(["--root", ROOT])
            self.assertIn("经营报表", changed.getvalue())
            self.assertNotIn("经营报表", unchanged.getvalue())


class ReadingTheCode(unittest.TestCase):
    def test_literals_as_the_compiler_sees_them(self):
        source = r'''
            const char a[] = "积分比例：" /* the ratio */ "1元 =";   // "not a literal"
            const char b[] = "充值成功！\r\n当前积分：";
            char quote = '"'; const char c[] = "say \"hi\"";
            /* "in a comment" */
            const char d[] =
                "first line, "
                "second line";
        '''
        self.assertEqual(guide_drift.source_literals(source),
                         ["积分比例：1元 =", "充值成功！\r\n当前积分：", 'say "hi"', "first line, second line"])

    def test_every_folder_under_src_is_read(self):
        # Files move into sub-folders; the check must follow them.
        with tempfile.TemporaryDirectory() as src:
            deep = os.path.join(src, "window", "pages", "settings")
            os.makedirs(deep)
            with open(os.path.join(deep, "settings_page.cpp"), "w", encoding="utf-8") as f:
                f.write('const char k[] = "编辑框_订单超时小时";\n')
            with open(os.path.join(src, "notes.txt"), "w", encoding="utf-8") as f:
                f.write('"不是源文件"\n')
            self.assertEqual(guide_drift.literals_under(src), ["编辑框_订单超时小时"])

    def test_a_variable_part_and_a_line_break_split_a_text(self):
        marks = guide_drift.read_guide(
            '<q class="reply">退款成功！<br>退款积分：<var>10</var><br>订单邀请码：<var>AA03</var></q>'
            '<q class="log">邀请码<var>X</var><span> | </span>小程序分析值</q>').marks
        lb = guide_drift.LINE_BREAK
        self.assertEqual(marks, [("reply", ["退款成功！" + lb + "退款积分：", lb + "订单邀请码："], 1),
                                 ("log", ["邀请码", "小程序分析值"], 1)])

    def test_the_pictures_scripts_screenshots_takes(self):
        names = guide_drift.screenshot_names('x=1\npictures=(page0-settings page1-users\n   statistics)\n')
        self.assertEqual(names, {"page0-settings", "page1-users", "statistics"})
        self.assertIn("input-dialog", Repo.load().pictures)


class Procedures(unittest.TestCase):
    SESSIONS = {"window/books_put_right", "window/orders", "plugin/procedure_move_pc", "plugin/money"}

    # (what, the guide's procedures, what the problems name; [] when sound)
    CASES = [
        ("each procedure walked by a session of its own",
         '<ol class="procedure" data-session="window/books_put_right"><li>a</li></ol>'
         '<ol class="procedure" data-session="plugin/procedure_move_pc"></ol>', []),
        ("a plain list is no procedure", '<ol data-session="window/none"></ol>'
         '<ol class="procedure" data-session="plugin/procedure_move_pc"></ol>', []),
        ("a session that does not exist", '<ol class="procedure" data-session="window/books_put_rite"></ol>'
         '<ol class="procedure" data-session="plugin/procedure_move_pc"></ol>', ["window/books_put_rite"]),
        ("a procedure naming no session", '<ol class="procedure extra" data-session=" "></ol>'
         '<ol class="procedure" data-session="plugin/procedure_move_pc"></ol>', ["names no session"]),
        ("two procedures, one session", '<ol class="procedure" data-session="window/orders"></ol>'
         '<ol class="procedure" data-session="window/orders"></ol>'
         '<ol class="procedure" data-session="plugin/procedure_move_pc"></ol>', ["line 1 too"]),
        ("a procedure's session no procedure names", '<ol class="procedure" data-session="window/orders"></ol>',
         ["plugin/procedure_move_pc"]),
    ]

    def test_every_procedure_has_its_own_session_and_every_procedure_session_a_procedure(self):
        for what, body, named in self.CASES:
            with self.subTest(what):
                guide = '<meta charset="utf-8">' + body
                problems, _, _ = guide_drift.check(guide, [], set(), self.SESSIONS)
                self.assertEqual(len(problems), len(named), problems)
                for problem, name in zip(problems, named):
                    self.assertIn(name, problem)

    def test_without_sessions_the_procedures_are_not_checked(self):
        guide = '<meta charset="utf-8"><ol class="procedure" data-session="window/none"></ol>'
        self.assertEqual(guide_drift.check(guide, [], set())[0], [])

    def test_the_sessions_are_read_from_every_folder(self):
        with tempfile.TemporaryDirectory() as root:
            for path in ("window/books_put_right.jsonl", "window/books_put_right.expected",
                         "plugin/procedure_move_pc.jsonl", "plugin/procedure_move_pc.files/tovu-kept-results.txt",
                         "replay.sh"):
                os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
                open(os.path.join(root, path), "w").close()
            self.assertEqual(guide_drift.session_names(root),
                             {"window/books_put_right", "plugin/procedure_move_pc"})
        self.assertIn("window/books_put_right", Repo.load().sessions)


if __name__ == "__main__":
    if len(sys.argv) > 2 and sys.argv[1] == "--root":
        ROOT = os.path.abspath(sys.argv[2])
        del sys.argv[1:3]
    unittest.main(verbosity=1)
