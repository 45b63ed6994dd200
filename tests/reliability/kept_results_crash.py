#!/usr/bin/env python3
"""Results kept while tovu.db could not be written survive a crash, and are
applied exactly once whatever the moment of the crash.

A shop takes three orders; tovu.db then fails every write (the fault VFS), the
fulfilment account reports a success and two failures, which are kept and
filed beside tovu.db, and the host is killed. Then, for N = 1, 2, ...: a copy
of that shop is enabled by a host that kills itself right after the Nth step
that makes a write of tovu.db last (a sync, or the journal's deletion that
commits: QUORVEL_KILL_AT_STEP of the fault VFS), and enabled once more by a
host that is left alone. Every N must end with the three orders ended, one
refund for each failure, the books balanced, and no kept result left; the
sweep ends at the first N the enable gets through without being killed.

  kept_results_crash.py HOST PLUGIN FAULT_VFS_LIBRARY"""
import os
import shutil
import sqlite3
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import database_faults  # noqa: E402
import shop  # noqa: E402

U = database_faults.U
KEPT_FILE = 'tovu-kept-results.txt'
MOST_STEPS = 200  # far past the steps of applying three results
failures = []


def check(name, condition, detail=''):
    if not condition:
        failures.append('%s%s' % (name, (': ' + detail) if detail else ''))


def kept_lines(directory):
    path = os.path.join(directory, KEPT_FILE)
    if not os.path.exists(path):
        return []
    with open(path, 'rb') as f:
        return [l for l in f.read().split(b'\n') if l]


def prepare(host, plugin, vfs, work):
    """The shop as the killed host left it: three results filed, none applied."""
    s = database_faults.Shop(host, plugin, vfs, work, 'base')
    for code in ('C1', 'C2', 'C3'):
        s.send(shop.order(U, code))
    s.fault('full')
    for code, success in (('C1', True), ('C2', False), ('C3', False)):
        s.send(shop.result(code, success))
    s.proc.kill()
    s.proc.wait()
    s.release()
    check('filed before the crash', len(kept_lines(s.dir)) == 3, repr(kept_lines(s.dir)))
    check('nothing applied before the crash',
          [s.order_status(c) for c in ('C1', 'C2', 'C3')] == [['进行中']] * 3)
    return s.dir, s.start


def enable(host, plugin, vfs, directory, kill_at=None):
    """Enables the shop in a new host, then stops it; False when the host was
    killed on the way."""
    lines = shop.start_lines(directory) + [shop.message(U, '查询'), shop.call('EventStop', 0)]
    return database_faults.run_over_vfs(host, plugin, vfs, directory, lines, kill_at)


def books(directory, start):
    db = sqlite3.connect(os.path.join(directory, 'tovu.db'))
    try:
        status = {c: [r[0] for r in db.execute('SELECT 状态 FROM 订单列表 WHERE 邀请码=?', (c,))]
                  for c in ('C1', 'C2', 'C3')}
        refunds = [r[0] for r in db.execute("SELECT gl FROM jfmx WHERE lx='失败退款' ORDER BY rowid")]
        applied = db.execute('SELECT count(*) FROM zcjg').fetchone()[0] if db.execute(
            "SELECT 1 FROM sqlite_master WHERE name='zcjg'").fetchone() else 0
        balance = db.execute('SELECT jf FROM yhxx WHERE wxid=?', (U,)).fetchone()[0]
    finally:
        db.close()
    return status, refunds, applied, balance, shop.Books(os.path.join(directory, 'tovu.db'), start).faults


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 1
    host, plugin, vfs = sys.argv[1:]
    if not all(os.path.exists(p) for p in (host, plugin, vfs)):
        print('kept_results_crash.py: skipped: not built', file=sys.stderr)
        return 77
    work = tempfile.mkdtemp(prefix='quorvel-kept.')
    try:
        base, start = prepare(host, plugin, vfs, work)
        expected_balance = str(shop.START_POINTS - shop.PRICE)

        def at_step(name, directory, step):
            survived = enable(host, plugin, vfs, directory, kill_at=step)
            if not survived:
                check(name + ': enabled again', enable(host, plugin, vfs, directory))
            status, refunds, applied, balance, faults = books(directory, start)
            check(name + ': orders ended', status == {'C1': ['已完成'], 'C2': ['已失败'], 'C3': ['已失败']}, repr(status))
            check(name + ': one refund each', refunds == ['C2', 'C3'], repr(refunds))
            check(name + ': balance', balance == expected_balance, balance)
            check(name + ': books', not faults, '; '.join(faults))
            check(name + ': nothing left kept', kept_lines(directory) == [] and applied == 0,
                  '%r, %d marked' % (kept_lines(directory), applied))
            return survived

        killed = database_faults.sweep_kills(work, base, MOST_STEPS, at_step)
        check('the sweep ends', killed is not None, 'still killed at step %d' % MOST_STEPS)
        killed = killed or 0
        check('killed at some steps', killed >= 6, 'killed %d times' % killed)
        print('kept results: killed at %d moments of applying them' % killed)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for f in failures:
        print('FAILED: ' + f)
    print('kept results crash: %d faults' % len(failures))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
