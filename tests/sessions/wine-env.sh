# Sourced by the session scripts for their --wine runs: sets up wine64 with a
# prefix of the project's own under build/, created once (the first start of
# wine writes a whole Windows directory tree and takes a while). wine64 runs
# the i686 programs through its 32-bit loader. Exits 77 (skipped) on a machine
# without wine64.
#
# The host's Windows has ANSI code page 936, which wine takes from the locale:
# zh_CN.UTF-8 unless QUORVEL_WINE_LOCALE names another (scripts/setup
# generates it).
WINE=${WINE:-/usr/lib/wine/wine64}
export LC_ALL=${QUORVEL_WINE_LOCALE:-zh_CN.UTF-8}
# Where i386 programs run through qemu's user-mode emulator (scripts/setup),
# every 32-bit wine process starts by reserving the address space above
# 2 GB, which Windows code must not get: 32,768 probes of 64 KB, since the
# emulator takes wine's "only here" as a hint. The emulator answers each
# probe it cannot place by searching down from the top of its space to the
# first free 64 KB, past everything wine has already taken up there. So the
# start costs what lies between that top and 2 GB: with the whole 4 GB about
# 50 s of CPU, with 2.25 GB 16 s, with 2 GB and 32 MB 8 s (hostname.exe). The
# 32 MB are where wine keeps its table of pages and views (3 MB, in the
# highest area it reserved), as high as wine's own preloader reserves it
# where the kernel runs i386 programs (0x7f000000-0x82000000); 1 MB is not
# enough and wine cannot start. Read by qemu only: a machine that runs i386
# programs itself ignores it.
export QEMU_RESERVED_VA=${QEMU_RESERVED_VA:-0x82000000}
if [ ! -x "$WINE" ]; then
  echo "skipped: $WINE is not installed" >&2
  exit 77
fi
export WINEPREFIX=${WINEPREFIX:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/build/wineprefix}
export WINEDEBUG=-all
# No .NET or browser engine: console programs need neither, and without this
# wine would try to install them into a new prefix. No debugger either: a
# program that crashes ends there and then (the test fails) instead of
# waiting in wine's debugger until the test's time runs out.
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
# A prefix without the 32-bit system files (made before wine could start
# 32-bit programs here) cannot run the i686 programs: it is made anew.
quorvel_prefix_ready() {
  [ -f "$WINEPREFIX/.quorvel-ready" ] && [ -f "$WINEPREFIX/drive_c/windows/syswow64/ntdll.dll" ]
}
# The tests' display (Xvfb) runs no window manager, and wine waits two
# seconds for one whenever it hides or closes a window the manager would
# handle: every window, dialog and message box of a test. Windows that wine
# places itself (X11 Driver, Managed=N) close at once. Set in an older prefix
# of this tree too.
quorvel_prefix_unmanaged() { [ -f "$WINEPREFIX/.quorvel-unmanaged" ]; }
if ! quorvel_prefix_ready || ! quorvel_prefix_unmanaged; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    # Another test may have done it while this one waited for the lock.
    made=0 unmanaged=0
    if ! quorvel_prefix_ready; then
      "$(dirname "$WINE")/wineserver" -k >/dev/null 2>&1 || true
      rm -rf "$WINEPREFIX"
      "$WINE" wineboot --init >/dev/null 2>&1 || true
      made=1
    fi
    if ! quorvel_prefix_unmanaged &&
      "$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1; then
      unmanaged=1
    fi
    # The registry is written when the server ends.
    [ $made -eq 0 ] && [ $unmanaged -eq 0 ] || "$(dirname "$WINE")/wineserver" -w || true
    [ $made -eq 0 ] || touch "$WINEPREFIX/.quorvel-ready"
    [ $unmanaged -eq 0 ] || touch "$WINEPREFIX/.quorvel-unmanaged"
  ) 9>"$WINEPREFIX.lock"
fi
