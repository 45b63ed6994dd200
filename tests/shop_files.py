"""The schema and the default settings of a shop, as the plug-in itself makes
them, printed by the Linux build's quorvel-shop-files (tools/shop-files/), so
that no test keeps its own copy.

The program is $QUORVEL_SHOP_FILES when set, else the one beside a Linux
HOST, else build/linux/bin/quorvel-shop-files of this tree."""
import os
import subprocess

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def program(host=None):
    if os.environ.get('QUORVEL_SHOP_FILES'):
        return os.environ['QUORVEL_SHOP_FILES']
    if host:
        beside = os.path.join(os.path.dirname(os.path.abspath(host)), 'quorvel-shop-files')
        if os.path.exists(beside):
            return beside
    return os.path.join(ROOT, 'build', 'linux', 'bin', 'quorvel-shop-files')


def schema(host=None):
    """The CREATE TABLE and CREATE INDEX statements of a new tovu.db, as one
    script for sqlite3's executescript."""
    return subprocess.run([program(host), 'schema'], check=True, capture_output=True).stdout.decode('utf-8')


def default_settings(host=None):
    """cfg.ini's text (UTF-8, LF line ends) as "载入默认配置" fills it."""
    return subprocess.run([program(host), 'settings'], check=True, capture_output=True).stdout.decode('utf-8')
