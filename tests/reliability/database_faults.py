#!/usr/bin/env python3
"""The chat paths on a real day, through the host simulator, with the faults
made for real while the simulator waits between two lines:

- hold: a second connection holds tovu.db with BEGIN EXCLUSIVE for longer
  than the plug-in's one-second wait (as a database browser left mid-write
  does), and one that lets go sooner, which must pass unnoticed;
- full, ioerr: a test VFS preloaded into the simulator (tests/support) fails
  every write and sync with SQLITE_FULL or SQLITE_IOERR.

Each money path (transfer, card key, order, balance query, and the menu) is tried under
each fault: the user's reply, the one log line and its reason, the host calls
(no acceptance, nothing forwarded) and the rows and ledger, which must not
change; then the same line once the fault is gone, which must succeed.
Fulfilment results that arrive during a fault are kept, not applied twice,
applied in order at the next event, and logged at EventStop if still kept.

The shipped Windows library links SQLite in, so no preloaded VFS reaches it:
these cases run on Linux only.

  database_faults.py HOST PLUGIN FAULT_VFS_LIBRARY"""
import json
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time
import threading

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import shop  # noqa: E402

U = 'wxid_u1'
BUSY_TRANSFER = '充值失败：系统繁忙，未收款\r\n这笔转账会在时间到期后自动退还'
BUSY_KEY = '系统繁忙，卡密未使用，请稍后再发送'
BUSY_ORDER = '系统繁忙，订单未创建，积分未扣除，请稍后再试'
BUSY_BALANCE = '系统繁忙，请稍后再试'
# What SQLite says for each fault.
REASONS = {'hold': 'database is locked', 'full': 'database or disk is full', 'ioerr': 'disk I/O error'}
SETTINGS = ('[配置]\r\n积分比例=100\r\n自动收款=真\r\n自动回复_订单开始=ok\r\n'
            '自动回复_订单成功=done【邀请码】\r\n自动回复_订单失败=failed【邀请码】\r\n')

failures = []


def check(name, condition, detail=''):
    if not condition:
        failures.append('%s%s' % (name, (': ' + detail) if detail else ''))


def sanitizer_runtimes(program):
    """A sanitizer's runtime must come first among the preloaded libraries."""
    out = subprocess.run(['ldd', program], capture_output=True, text=True).stdout
    return [parts[2] for parts in (l.split() for l in out.splitlines())
            if len(parts) > 2 and parts[0].startswith(('libasan', 'libtsan', 'libubsan'))]


def run_over_vfs(host, plugin, vfs, directory, lines, kill_at=None):
    """The session's lines in a new host over the fault VFS, no fault planted.
    With kill_at, the host kills itself right after the kill_at-th step that
    makes a write of tovu.db last: a sync of tovu.db or of its journal, or the
    journal's deletion that commits (QUORVEL_KILL_AT_STEP). False when the
    host was killed on the way."""
    env = dict(os.environ, LD_PRELOAD=' '.join(sanitizer_runtimes(host) + [vfs]),
               QUORVEL_FAULT_FILE=os.path.join(directory, 'no-fault'))
    if kill_at is not None:
        env['QUORVEL_KILL_AT_STEP'] = str(kill_at)
    session = ''.join(json.dumps(l, ensure_ascii=False) + '\n' for l in lines).encode('utf-8')
    proc = subprocess.run([host, '--plugin', plugin, '--jsonl'], input=session, capture_output=True, env=env,
                          timeout=120)
    return proc.returncode == 0


def sweep_kills(work, base, most_steps, at_step):
    """For N = 1, 2, ...: at_step(name, directory, N) on a fresh copy of the
    shop in base (its copies folder left out), which runs the host killed at
    step N, checks the file and returns whether the host got through. The
    sweep ends at the first N it gets through. Returns how many runs were
    killed, or None when most_steps went by and every run was killed."""
    killed = 0
    for step in range(1, most_steps + 1):
        directory = os.path.join(work, 'step%d' % step)
        shutil.copytree(base, directory, ignore=shutil.ignore_patterns('备份'))
        try:
            survived = at_step('step %d' % step, directory, step)
        finally:
            shutil.rmtree(directory, ignore_errors=True)
        if survived:
            return killed
        killed += 1
    return None


class Shop:
    """A shop directory with the simulator running on it, driven line by line."""

    def __init__(self, host, plugin, vfs, work, name):
        self.dir = os.path.join(work, name)
        os.mkdir(self.dir)
        self.start = shop.make_shop(self.dir, [U], pool_keys=3)
        with open(os.path.join(self.dir, 'cfg.ini'), 'wb') as f:
            f.write(SETTINGS.encode('gbk'))
        self.db_path = os.path.join(self.dir, 'tovu.db')
        self.control = os.path.join(self.dir, 'fault')
        self.holder = None
        env = dict(os.environ, LD_PRELOAD=' '.join(sanitizer_runtimes(host) + [vfs]), QUORVEL_FAULT_FILE=self.control)
        self.proc = subprocess.Popen([host, '--plugin', plugin, '--jsonl'], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
        for line in shop.start_lines(self.dir):
            self.send(line)
        self.wait_for_backup()

    def wait_for_backup(self):
        """The copy taken at enable reads the file beside chat: the faults start
        once it is written, so that each is the only thing in the way."""
        folder = os.path.join(self.dir, '备份')
        deadline = time.time() + 60
        while time.time() < deadline:
            if os.path.isdir(folder) and any(n.endswith('.db') for n in os.listdir(folder)):
                return
            time.sleep(0.05)
        raise RuntimeError('no copy of tovu.db was taken at enable')

    def send(self, line):
        """The records the line produced, its closing line last."""
        self.proc.stdin.write((json.dumps(line, ensure_ascii=False) + '\n').encode('utf-8'))
        self.proc.stdin.flush()
        records = []
        while True:
            raw = self.proc.stdout.readline()
            if not raw:
                raise RuntimeError('the host ended before answering %r' % (line,))
            record = json.loads(raw.decode('utf-8'))
            records.append(record)
            if 'api' not in record and 'ui' not in record:
                return records

    def close(self):
        self.release()
        self.proc.stdin.close()
        self.proc.wait(timeout=60)

    # --- faults ---------------------------------------------------------

    def fault(self, kind):
        if kind == 'hold':
            # Another program that waits its turn, as SQLite programs do.
            self.holder = sqlite3.connect(self.db_path, isolation_level=None, timeout=10, check_same_thread=False)
            self.holder.execute('BEGIN EXCLUSIVE')
        else:
            with open(self.control, 'w') as f:
                f.write(kind)

    def release(self):
        if self.holder is not None:
            self.holder.execute('ROLLBACK')
            self.holder.close()
            self.holder = None
        if os.path.exists(self.control):
            os.remove(self.control)

    # --- the file -------------------------------------------------------

    def rows(self):
        """Every row of the four tables that change, in order."""
        db = sqlite3.connect(self.db_path)
        try:
            return {t: db.execute('SELECT * FROM %s ORDER BY rowid' % t).fetchall()
                    for t in ('yhxx', 'kmxx', '订单列表', 'jfmx')}
        finally:
            db.close()

    def order_status(self, code):
        db = sqlite3.connect(self.db_path)
        try:
            return [r[0] for r in db.execute('SELECT 状态 FROM 订单列表 WHERE 邀请码=? ORDER BY rowid', (code,))]
        finally:
            db.close()

    def books_faults(self):
        return shop.Books(self.db_path, self.start).faults


def texts(records, to=None):
    return [r['args'][2] for r in records if r.get('api') == 'Api_SendTextMsg' and (to is None or r['args'][1] == to)]


def logs(records):
    return [r['args'][0] for r in records if r.get('api') == 'Api_AppendLogs']


def calls(records, *names):
    return sum(1 for r in records if r.get('api') in names)


# path: (line, busy reply, log line start, reply once it works)
PATHS = {
    'transfer': (shop.transfer(U), BUSY_TRANSFER, '插件例子消息 | 转账积分写入失败，未收款：%s ' % U, '充值成功！'),
    'card key': (shop.message(U, shop.pool_key(0)), BUSY_KEY, '插件例子消息 | 卡密充值失败，卡密未使用：%s ' % U,
                 '卡密充值成功！'),
    'order': (shop.order(U, 'F1'), BUSY_ORDER, '插件例子消息 | 下单失败，未扣积分、未转发：%s ' % U, 'ok'),
    'balance': (shop.message(U, '查询'), BUSY_BALANCE, '插件例子消息 | 查询积分失败，数据库不可读：%s ' % U, '您的积分为:'),
    'menu': (shop.message(U, '菜单'), BUSY_BALANCE, '插件例子消息 | 菜单读取失败，数据库不可读：%s ' % U,
             '输入编号选择下单的项目:\r\n1：P'),
}
# Paths that only read: a full or failing disk still answers them.
READING = {'balance', 'menu'}


def money_path(s, fault, path):
    name = '%s, %s' % (path, fault)
    line, busy, log_start, works = PATHS[path]
    before = s.rows()
    s.fault(fault)
    try:
        records = s.send(line)
    finally:
        s.release()
    if path in READING and fault != 'hold':
        check(name + ': answered', [t[:len(works)] for t in texts(records)] == [works], repr(texts(records)))
        return
    check(name + ': reply', texts(records) == [busy], repr(texts(records)))
    ours = [l for l in logs(records) if l.startswith(log_start)]
    check(name + ': one log line with the reason', len(ours) == 1 and ours[0].endswith('原因：' + REASONS[fault]),
          repr(logs(records)))
    check(name + ': nothing accepted or forwarded',
          calls(records, 'Api_AcceptTransfer', 'Api_SendMiniAppMsg', 'Api_ForwardMsg') == 0)
    check(name + ': rows and ledger unchanged', s.rows() == before)

    records = s.send(line)
    check(name + ': the same line works afterwards', [t[:len(works)] for t in texts(records)] == [works],
          repr(texts(records)))
    after = s.rows()
    check(name + ': one ledger row afterwards', len(after['jfmx']) == len(before['jfmx']) + (path not in READING))
    check(name + ': accepted once afterwards', calls(records, 'Api_AcceptTransfer') == (path == 'transfer'))
    check(name + ': forwarded once afterwards', calls(records, 'Api_SendMiniAppMsg') == (path == 'order'))
    check(name + ': books', not s.books_faults(), '; '.join(s.books_faults()))


def short_hold(s):
    """A hold that ends within the wait is waited out: the transfer is taken."""
    s.fault('hold')
    timer = threading.Timer(0.3, s.release)
    timer.start()
    records = s.send(shop.transfer(U))
    timer.join()
    check('short hold: taken unnoticed', [t[:5] for t in texts(records)] == ['充值成功！'], repr(texts(records)))
    check('short hold: accepted', calls(records, 'Api_AcceptTransfer') == 1)
    check('short hold: no failure logged', not [l for l in logs(records) if '失败' in l], repr(logs(records)))


def kept_results(s, fault):
    """A failure result during the fault is kept (once, though sent twice) and
    applied at the next event of any kind; a success and a failure for one
    order keep their order."""
    name = 'results, %s' % fault
    s.send(shop.order(U, 'K1'))
    s.send(shop.order(U, 'K2'))
    before = s.rows()
    s.fault(fault)
    try:
        during = s.send(shop.result('K1', False)) + s.send(shop.result('K1', False))
        during += s.send(shop.result('K2', True)) + s.send(shop.result('K2', False))
    finally:
        s.release()
    check(name + ': nobody told during the fault', texts(during) == [], repr(texts(during)))
    kept = [l for l in logs(during) if l.startswith('插件例子消息 | 订单结果暂存，数据库可写后处理：')]
    check(name + ': each result kept once', len(kept) == 3 and all(l.endswith('原因：' + REASONS[fault]) for l in kept),
          repr(logs(during)))
    check(name + ': the repeat is not kept again',
          sum(1 for l in logs(during) if l.startswith('插件例子消息 | 订单结果重复，已在暂存中：失败 邀请码：K1')) == 1)
    check(name + ': nothing changed during the fault', s.rows() == before)

    # Any event applies them once the file can be written: here a login.
    applied = s.send(shop.call('EventLogin', 'bot', '', 1, ''))
    check(name + ': applied at the next event, in order',
          texts(applied, U) == ['failedK1', '退款成功！\r退款积分：3\r订单邀请码：K1',
                                'doneK2', 'failedK2', '退款成功！\r退款积分：3\r订单邀请码：K2'],
          repr(texts(applied)))
    check(name + ': each application logged',
          sum(1 for l in logs(applied) if l.startswith('插件例子消息 | 暂存的订单结果已处理：')) == 3, repr(logs(applied)))
    check(name + ': orders failed', s.order_status('K1') == ['已失败'] and s.order_status('K2') == ['已失败'])
    refunds = [r for r in s.rows()['jfmx'] if r[3] == '失败退款']
    check(name + ': one refund each', sorted(r[4] for r in refunds) == ['K1', 'K2'], repr(refunds))
    check(name + ': books', not s.books_faults(), '; '.join(s.books_faults()))
    again = s.send(shop.call('EventLogin', 'bot', '', 1, ''))
    check(name + ': applied once', texts(again) == [], repr(texts(again)))


def kept_at_stop(s):
    """A result still kept at EventStop is logged with its code and kind, and
    waits in the kept results' file: the next enable applies it, once."""
    s.send(shop.order(U, 'S1'))
    before = s.rows()
    s.fault('full')
    try:
        s.send(shop.result('S1', True))
        stop = s.send(shop.call('EventStop', 0))
    finally:
        s.release()
    check('kept at stop: logged',
          '插件例子消息 | 插件停用，订单结果留在暂存文件中，下次启用时处理：成功 邀请码：S1 商品：P 对接wxid：wxid_f'
          in logs(stop), repr(logs(stop)))
    check('kept at stop: nothing changed', s.rows() == before)
    enable = s.send(shop.call('EventEnable'))
    check('kept at stop: applied at the next enable', s.order_status('S1') == ['已完成'], repr(s.order_status('S1')))
    check('kept at stop: user told once', len(texts(enable)) == 1, repr(texts(enable)))
    s.send(shop.call('EventStop', 0))
    again = s.send(shop.call('EventEnable'))
    check('kept at stop: not applied again', texts(again) == [] and not any('暂存' in l for l in logs(again)),
          repr(logs(again)))


def result_first_after_enable(s):
    """A hold that starts right after enable, before any message read the
    products: the first message is a result, and it is still told apart from
    other chat and kept (the products were read at enable)."""
    db = sqlite3.connect(s.db_path)
    db.execute("INSERT INTO 订单列表 VALUES(?,'U','P','3','E1','进行中','2026年1月1日0时0分0秒')", (U,))
    db.commit()
    db.close()
    s.fault('hold')
    try:
        during = s.send(shop.result('E1', True))
    finally:
        s.release()
    check('result first after enable: kept',
          any(l.startswith('插件例子消息 | 订单结果暂存，数据库可写后处理：成功 邀请码：E1') for l in logs(during)),
          repr(logs(during)))
    s.send(shop.call('EventLogin', 'bot', '', 1, ''))
    check('result first after enable: applied once the file is free', s.order_status('E1') == ['已完成'],
          repr(s.order_status('E1')))


def send_many(s, lines):
    """The records of many lines, written from another thread while the
    answers are read, so that neither pipe fills up and stops the other side."""
    writer = threading.Thread(target=lambda: (s.proc.stdin.write(b''.join(
        (json.dumps(l, ensure_ascii=False) + '\n').encode('utf-8') for l in lines)), s.proc.stdin.flush()))
    writer.start()
    records, closed = [], 0
    while closed < len(lines):
        raw = s.proc.stdout.readline()
        if not raw:
            raise RuntimeError('the host ended before answering every line')
        record = json.loads(raw.decode('utf-8'))
        records.append(record)
        if 'api' not in record and 'ui' not in record:
            closed += 1
    writer.join()
    return records


def kept_limit(s):
    """At most 10,000 results are kept: the 10,001st is refused with its own
    log line, and the kept ones are still applied once the disk works."""
    s.send(shop.order(U, 'M0'))
    s.fault('full')
    try:
        # M0 is tried first each time and fails; the others wait behind it.
        during = send_many(s, [shop.result('M%d' % n, True) for n in range(10001)])
    finally:
        s.release()
    kept = [l for l in logs(during) if l.startswith('插件例子消息 | 订单结果暂存，数据库可写后处理：成功 邀请码：M')]
    check('kept limit: 10,000 kept', len(kept) == 10000 and kept[-1].startswith(
        '插件例子消息 | 订单结果暂存，数据库可写后处理：成功 邀请码：M9999 '), '%d kept' % len(kept))
    refused = [l for l in logs(during) if l.startswith('插件例子消息 | 订单结果未能暂存（暂存已满）：')]
    check('kept limit: the 10,001st refused and logged', refused == [
        '插件例子消息 | 订单结果未能暂存（暂存已满）：成功 邀请码：M10000 商品：P 对接wxid：wxid_f 原因：' + REASONS['full']],
        repr(refused[:3]))
    applied = s.send(shop.call('EventLogin', 'bot', '', 1, ''))
    check('kept limit: applied once the disk works', s.order_status('M0') == ['已完成'] and
          sum(1 for l in logs(applied) if l.startswith('插件例子消息 | 暂存的订单结果已处理：')) == 10000,
          repr(s.order_status('M0')))


def stop_forgets_kept(s):
    """A result kept in memory only (a folder stands where the kept results'
    file goes) is logged at EventStop and let go: enabled again in the same
    process, the plug-in neither applies it nor logs it again (the log line
    was the operator's record of it)."""
    os.mkdir(os.path.join(s.dir, 'tovu-kept-results.txt'))
    s.send(shop.order(U, 'G1'))
    before = s.rows()
    s.fault('full')
    try:
        s.send(shop.result('G1', True))
        stop = s.send(shop.call('EventStop', 0))
    finally:
        s.release()
    check('stop forgets: logged at stop', sum(1 for l in logs(stop) if '订单结果未处理：成功 邀请码：G1 ' in l) == 1,
          repr(logs(stop)))
    later = s.send(shop.call('EventEnable'))
    later += s.send(shop.call('EventLogin', 'bot', '', 1, ''))
    later += s.send(shop.message(U, '查询'))
    later += s.send(shop.call('EventStop', 0))
    check('stop forgets: not applied after the next enable', texts(later) == ['您的积分为:%d' % (shop.START_POINTS - 3)],
          repr(texts(later)))
    check('stop forgets: not logged again', not [l for l in logs(later) if 'G1' in l], repr(logs(later)))
    check('stop forgets: the order as it was', s.order_status('G1') == ['进行中'] and s.rows() == before)


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 1
    host, plugin, vfs = sys.argv[1:]
    if not all(os.path.exists(p) for p in (host, plugin, vfs)):
        print('database_faults.py: skipped: not built', file=sys.stderr)
        return 77
    work = tempfile.mkdtemp(prefix='quorvel-faults.')
    try:
        for fault in ('hold', 'full', 'ioerr'):
            s = Shop(host, plugin, vfs, work, 'paths-' + fault)
            try:
                for path in PATHS:
                    money_path(s, fault, path)
            finally:
                s.close()
            s = Shop(host, plugin, vfs, work, 'results-' + fault)
            try:
                kept_results(s, fault)
            finally:
                s.close()
        for case in (short_hold, kept_at_stop, result_first_after_enable, kept_limit, stop_forgets_kept):
            s = Shop(host, plugin, vfs, work, case.__name__)
            try:
                case(s)
            finally:
                s.close()
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for f in failures:
        print('FAILED: ' + f)
    print('database faults: %d faults' % len(failures))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
