#!/usr/bin/env python3
"""The figures' daily totals agree with the ledger and the orders whatever
moment a message is cut off at.

A shop takes a transfer, a card key, two orders and their results (one a
success, one a failure with its refund). For N = 1, 2, ...: a copy of the shop
runs that session in a host that kills itself right after the Nth step that
makes a write of tovu.db last (a sync of tovu.db or of its journal, or the
journal's deletion that commits: QUORVEL_KILL_AT_STEP of the fault VFS), so
every message is cut off at each moment a crash can leave the file. After
each kill the file is read as the next open finds it (the journal rolled
back) and checked: the books (shop.py), the totals among them; then the shop
is enabled again and checked once more, with a message of each kind after
the crash. The sweep ends at the first N the session gets through.

  totals_crash.py HOST PLUGIN FAULT_VFS_LIBRARY"""
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import database_faults  # noqa: E402
import shop  # noqa: E402

U = 'wxid_u0'
MOST_STEPS = 300  # far past the steps of the session
failures = []


def check(name, condition, detail=''):
    if not condition:
        failures.append('%s%s' % (name, (': ' + detail) if detail else ''))


def session(directory, tag):
    return shop.start_lines(directory) + [
        shop.transfer(U),
        shop.message(U, shop.pool_key(0 if tag == 'a' else 1)),
        shop.order(U, 'C1' + tag), shop.result('C1' + tag, True),
        shop.order(U, 'C2' + tag), shop.result('C2' + tag, False),
        shop.call('EventStop', 0)]


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 1
    host, plugin, vfs = sys.argv[1:]
    if not all(os.path.exists(p) for p in (host, plugin, vfs)):
        print('totals_crash.py: skipped: not built', file=sys.stderr)
        return 77
    work = tempfile.mkdtemp(prefix='quorvel-totals.')
    try:
        base = os.path.join(work, 'base')
        os.mkdir(base)
        start = shop.make_shop(base, [U], 2)
        # The plug-in's own open first: the totals, counted from the rows.
        check('the shop opens', database_faults.run_over_vfs(
            host, plugin, vfs, base, shop.start_lines(base) + [shop.call('EventStop', 0)]))

        def at_step(name, directory, step):
            survived = database_faults.run_over_vfs(host, plugin, vfs, directory, session(directory, 'a'),
                                                    kill_at=step)
            path = os.path.join(directory, 'tovu.db')
            faults = shop.Books(path, start).faults
            check(name + ': after the kill', not faults, '; '.join(faults))
            if not survived:
                check(name + ': enabled again',
                      database_faults.run_over_vfs(host, plugin, vfs, directory, session(directory, 'b')))
                faults = shop.Books(path, start).faults
                check(name + ': after the next session', not faults, '; '.join(faults))
            return survived

        killed = database_faults.sweep_kills(work, base, MOST_STEPS, at_step)
        check('the sweep ends', killed is not None, 'still killed at step %d' % MOST_STEPS)
        killed = killed or 0
        check('killed at some steps', killed >= 15, 'killed %d times' % killed)
        print('totals: killed at %d moments of the session' % killed)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for f in failures:
        print('FAILED: ' + f)
    print('totals crash: %d faults' % len(failures))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
