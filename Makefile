# Every target does the set-up it needs on a fresh machine (scripts/setup is
# quick when everything is already installed).
#
#   make run          build the Linux plug-in and chat with it in the simulator
#   make test         every build and every test, stages side by side
#   make build        the Linux, the i686 (shipped) and the x86_64 (test) builds, no tests
#   make dist         the shipped library in dist/win32/
#   make release      dist/Quorvel-<version>-win32.zip, the library proved reproducible
#   make bench        the benchmarks, ratios against baselines of the same run
#   make screenshots  pictures of the shipped library's window under wine
#   make guide        the operator's guide (docs/使用说明.html) printed to PDF and PNG pages
#   make fuzz / crash / load   the longer fuzz, crash-safety and load runs
#   make list-memory  the memory a million-row list costs the shipped library under wine
#   make clean        removes every tree the targets above build
SHELL := /bin/bash
# A version manager's python3 is a shim, a script that costs about half a
# second of CPU at every start; the builds and tests start Python about a
# hundred times (the fuzz build's GBK copies, the reliability scripts, the
# held databases). They start the interpreter the shim leads to, found once
# here.
PYTHON_DIR := $(shell python3 -c 'import os, sys; print(os.path.dirname(os.path.realpath(sys.executable)))' 2>/dev/null)
ifneq ($(PYTHON_DIR),)
ifneq ($(shell command -v python3 2>/dev/null),$(PYTHON_DIR)/python3)
export PATH := $(PYTHON_DIR):$(PATH)
endif
endif
JOBS ?= $(shell nproc)
# The tests mostly wait (a file held by another program, the window's
# timers, a killed process's restart): three at a time per core keep the
# cores busy.
TEST_JOBS ?= $(shell echo $$(( 3 * $$(nproc) )))
WINE ?= /usr/lib/wine/wine64
export WINEPREFIX ?= $(CURDIR)/build/wineprefix
export WINEDEBUG ?= -all
# One compiler cache for every clone: paths relative to the tree, and the
# working directory left out of the hash (debug info may then name another
# clone's directory).
export CCACHE_BASEDIR ?= $(CURDIR)
export CCACHE_NOHASHDIR ?= 1
# The test sources use a precompiled header: without this ccache would not
# cache them at all.
export CCACHE_SLOPPINESS ?= pch_defines,time_macros,include_file_mtime,include_file_ctime
# Each test source hashes the precompiled header's small sum, not its 80 MB
# (tests/CMakeLists.txt).
export CCACHE_PCH_EXTSUM ?= 1
STAGE := scripts/stage
TURN := scripts/compiler-turn
PLUGIN_SO := build/linux/bin/Quorvel系列.cat.so
SHIPPED := dist/win32/Quorvel系列.cat.dll

.PHONY: all setup build build-linux build-win32 build-win64 dist release wine-prefix run demo bench screenshots guide clean
.PHONY: test test-stages test-linux test-wine test-asan test-tsan test-fuzz
.PHONY: build-asan build-tsan build-fuzz fuzz crash load reliability-figures list-memory

all: build

setup:
	@scripts/setup

# --- builds -----------------------------------------------------------------
# linux: the plug-in, the simulator, unit tests and benchmarks.
build-linux: setup
	@cmake --preset linux >/dev/null
	@cmake --build build/linux -j$(JOBS)

# win32: the shipped i686 plug-in, and the i686 simulator, window preview,
# native control tests and INI program that run it under wine.
build-win32: setup
	@cmake --preset win32 >/dev/null
	@cmake --build build/win32 -j$(JOBS)

# win64: the x86_64 test build, never shipped: the simulator, the plug-in and
# the programs again, which wine runs natively on every machine, also where
# i386 programs must be emulated. Its DLL is checked as the shipped one is.
build-win64: setup
	@cmake --preset win64 >/dev/null
	@cmake --build build/win64 -j$(JOBS)
	@scripts/check-dll "build/win64/bin/Quorvel系列.cat.dll" x86_64

build: build-linux build-win32 build-win64

# The shipped library, checked: sixteen undecorated stdcall exports, no
# MinGW runtime DLL imported, no mark of when or where it was built. The wine
# tests load this very file.
dist: build-win32
	@mkdir -p dist/win32
	@cp "build/win32/bin/Quorvel系列.cat.dll" dist/win32/
	@scripts/check-dll "$(SHIPPED)" i686
	@scripts/check-build-marks "$(SHIPPED)"
	@echo "$(SHIPPED)"

# The release package dist/Quorvel-<version>-win32.zip: the library, the
# manual, the pictures of the window, the notes of what changed and their
# SHA-256 sums. Slow: it first builds the library twice from scratch and
# compares (scripts/check-reproducible), then checks the zip it wrote.
release: dist
	@scripts/release

# The wine prefix the Windows tests run in (made once; slow the first time).
wine-prefix: setup
	@bash -c 'source tests/sessions/wine-env.sh'

# linux-asan: the unit tests and sessions with AddressSanitizer and
# UndefinedBehaviorSanitizer (undefined behaviour fails the test); no benchmarks.
build-asan: setup
	@cmake --preset linux-asan >/dev/null
	@cmake --build build/linux-asan -j$(JOBS)

# linux-tsan: only what the threaded tests need.
TSAN_TARGETS := quorvel-host coupler quorvel_plugin quorvel-shop-files backups_test shop_database_test window_test
build-tsan: setup
	@cmake --preset linux-tsan >/dev/null
	@cmake --build build/linux-tsan -j$(JOBS) --target $(TSAN_TARGETS)

# fuzz: the libFuzzer targets (clang, over a GBK copy of the sources).
build-fuzz: setup
	@cmake --preset fuzz >/dev/null
	@cmake --build build/fuzz -j$(JOBS) --target quorvel_fuzzers

# --- make test ----------------------------------------------------------------
# The stages run side by side as far as their inputs allow (the wine prefix is
# made and the tests run while the next tree builds); each prints a line with
# its time and result, and a table of them closes the run. The build trees
# take turns (scripts/compiler-turn), each with every core: never more
# compilers than cores.
# The installs are a stage too (quick when everything is there): on a fresh
# machine they are part of the time.
test:
	@rm -rf build/stages
	@status=0; $(STAGE) setup scripts/setup && $(MAKE) --no-print-directory -k -j8 test-stages || status=$$?; \
	  $(STAGE) --summary; \
	  if [ $$status -eq 0 ]; then echo "make test: all passed"; else echo "make test: FAILED"; fi; \
	  exit $$status

test-stages: stage-test-linux stage-test-wine stage-test-asan stage-test-tsan stage-test-fuzz

stage-wine-prefix:
	@$(STAGE) wine-prefix bash -c 'source tests/sessions/wine-env.sh'
stage-build-linux:
	@$(TURN) 1 $(STAGE) build-linux bash -c 'cmake --preset linux >/dev/null && cmake --build build/linux -j$(JOBS)'
stage-build-win32:
	@$(TURN) 2 $(STAGE) build-win32 bash -c 'cmake --preset win32 >/dev/null && cmake --build build/win32 -j$(JOBS)'
stage-build-win64:
	@$(TURN) 3 $(STAGE) build-win64 bash -c 'cmake --preset win64 >/dev/null && cmake --build build/win64 -j$(JOBS) && scripts/check-dll "build/win64/bin/Quorvel系列.cat.dll" x86_64'
stage-dist: stage-build-win32
	@$(STAGE) dist $(MAKE) --no-print-directory dist-only
stage-test-linux: stage-build-linux
	@$(STAGE) test-linux $(MAKE) --no-print-directory test-linux-only
stage-test-wine: stage-build-linux stage-dist stage-build-win64 stage-wine-prefix
	@$(STAGE) test-wine $(MAKE) --no-print-directory test-wine-only
stage-build-asan:
	@$(TURN) 4 $(STAGE) build-asan bash -c 'cmake --preset linux-asan >/dev/null && cmake --build build/linux-asan -j$(JOBS)'
stage-test-asan: stage-build-asan
	@$(STAGE) test-asan $(MAKE) --no-print-directory test-asan-only
stage-build-tsan:
	@$(TURN) 5 $(STAGE) build-tsan bash -c 'cmake --preset linux-tsan >/dev/null && cmake --build build/linux-tsan -j$(JOBS) --target $(TSAN_TARGETS)'
stage-test-tsan: stage-build-tsan
	@$(STAGE) test-tsan $(MAKE) --no-print-directory test-tsan-only
stage-build-fuzz:
	@$(TURN) 6 $(STAGE) build-fuzz bash -c 'cmake --preset fuzz >/dev/null && cmake --build build/fuzz -j$(JOBS) --target quorvel_fuzzers'
stage-test-fuzz: stage-build-fuzz
	@$(STAGE) test-fuzz $(MAKE) --no-print-directory test-fuzz-only

# --- the test stages, each also a target of its own ---------------------------
# The Linux unit tests and end-to-end sessions (the crash test with batches of
# 10,000 keys and the small load session among them).
test-linux: build-linux
	@$(MAKE) --no-print-directory test-linux-only
test-linux-only:
	@ctest --test-dir build/linux --output-on-failure -j$(TEST_JOBS) -LE wine

# Under wine, with a virtual display of their own: every session, the host
# checks, the concurrency check, the INI differential test and the native
# control tests, by each Windows build's simulator and programs: the i686 ones
# with the shipped library, and the x86_64 test build; the sessions also in
# batches (several in one process, the plug-in reloaded for each); the window
# sessions once more under a non-Chinese locale. A wine test that was skipped
# (something not built) fails the stage.
#
# Where i386 programs are emulated (scripts/i386-emulated: the kernel cannot
# run them and qemu's user-mode emulator does), every start of a 32-bit
# program costs seconds of CPU, its code runs many times slower and the
# emulator crashes on many threads at once: there the stage runs the tests
# labelled i386-emulated: with the shipped library, every session in a few
# batches and the tests of one short process; every x86_64 test but its
# sessions of the plain locale, which the shipped library's batches run, and
# its sessions of the other locale alone, which its batches run
# (tests/CMakeLists.txt).
test-wine: build-linux dist build-win64 wine-prefix
	@$(MAKE) --no-print-directory test-wine-only
test-wine-only:
	@select=(-L wine -LE batched); if scripts/i386-emulated; then select=(-L i386-emulated); \
	  echo "test-wine: i386 programs are emulated here: $$(ctest --test-dir build/linux -N "$${select[@]}" | grep -c 'Test *#')" \
	    "of $$(ctest --test-dir build/linux -N -L wine | grep -c 'Test *#') wine tests run (label i386-emulated)."; \
	  echo "Left out here: the x86_64 build's sessions of the plain locale, alone and in batches (the shipped library's batches run each of them), those of the other locale alone (its batches run them), and these, each run on the x86_64 build instead; the sessions among them (all but those of concurrent lines) also run on the shipped library in the batches:"; \
	  comm -23 <(ctest --test-dir build/linux -N -L wine | sed -n 's/^ *Test *#[0-9]*: //p' | grep -v '\.wine64' | sort) \
	    <(ctest --test-dir build/linux -N -L i386-emulated | sed -n 's/^ *Test *#[0-9]*: //p' | sort) | sed 's/^/  /'; \
	else echo "test-wine: $$(ctest --test-dir build/linux -N "$${select[@]}" | grep -c 'Test *#') of $$(ctest --test-dir build/linux -N -L wine | grep -c 'Test *#') wine tests run:" \
	  "the sessions that the batches of the same build and locale run again are left out (label batched)."; fi; \
	xvfb-run -a -s "-screen 0 1280x1024x24" \
	  ctest --test-dir build/linux --output-on-failure -j$(TEST_JOBS) "$${select[@]}" | tee build/test-wine.log; \
	  status=$${PIPESTATUS[0]}; \
	  if grep -q 'Not Run\|\*\*\*Skipped' build/test-wine.log; then echo "test-wine: some wine tests did not run"; exit 1; fi; \
	  exit $$status

test-asan: build-asan
	@$(MAKE) --no-print-directory test-asan-only
# The batches (sessions reloading the plug-in in one process) are left out: the
# sanitizer builds never unload the plug-in (see CMakeLists.txt).
test-asan-only:
	@ctest --test-dir build/linux-asan --output-on-failure -j$(TEST_JOBS) -LE 'wine|crash' -E '^batch\.'

# The threaded tests under ThreadSanitizer: storage and window workers (their
# test programs, whole or in shards: tests/CMakeLists.txt), the concurrency
# and window sessions and the small load session.
test-tsan: build-tsan
	@$(MAKE) --no-print-directory test-tsan-only
test-tsan-only:
	@ctest --test-dir build/linux-tsan --output-on-failure -j$(TEST_JOBS) \
	  -R '^((backups_test|shop_database_test|window_test)(\.[0-9]+)?|sessions\.concurrency|window\.[a-z_]+|reliability\.load)$$'

# libFuzzer targets (fuzz/): `make fuzz` runs each for FUZZ_SECONDS, `make
# test` for 10 seconds each. A crash leaves its input in build/fuzz/artifacts.
FUZZ_SECONDS ?= 60
test-fuzz: build-fuzz
	@$(MAKE) --no-print-directory test-fuzz-only
test-fuzz-only:
	@fuzz/run.sh build/fuzz 10
fuzz: build-fuzz
	@fuzz/run.sh build/fuzz $(FUZZ_SECONDS)

dist-only:
	@mkdir -p dist/win32
	@cp "build/win32/bin/Quorvel系列.cat.dll" dist/win32/
	@scripts/check-dll "$(SHIPPED)" i686
	@scripts/check-build-marks "$(SHIPPED)"

# --- longer runs --------------------------------------------------------------
# The crash test with more kills than `make test` makes and batches of
# 100,000 keys, and the full load session: 8 threads x 10,000 events.
KILLS ?= 200
crash: build-linux
	@tests/reliability/crash_safety.py --kills $(KILLS) build/linux/bin/quorvel-host "$(PLUGIN_SO)"

load: build-linux
	@tests/reliability/load.py --threads 8 --events 10000 build/linux/bin/quorvel-host "$(PLUGIN_SO)"

# The figures of the crash test and the load session that test-linux ran.
reliability-figures:
	@cat build/linux/reliability/crash.txt build/linux/reliability/load.txt

# The memory the window's lists of a million rows cost the host's process:
# the shipped library under wine, in a display of its own.
list-memory: build-linux dist wine-prefix
	@xvfb-run -a -s "-screen 0 1280x1024x24" scripts/list-memory

# A picture of each page of the shipped library's window under wine, at 96 DPI.
screenshots: dist
	@scripts/screenshots

# The operator's guide as the release package holds it (the html beside
# images/), in build/guide/: printed by headless Chromium to 使用说明.pdf and
# to a PNG a page in build/guide/pages/. The pictures are build/screenshots'
# own; `make screenshots` takes them when any the guide shows is missing (only
# its 96-DPI set is shown: a failure after that set is reported, not fatal).
# Chromium, poppler and the CJK fonts are installed here only, never for
# `make test`.
guide:
	@scripts/setup guide
	@docs/render-guide --pictures-present || $(MAKE) --no-print-directory screenshots || \
	  echo "guide: make screenshots failed; the render checks for the pictures the guide shows"
	@docs/render-guide

demo: build-linux
	@scripts/make-demo demo

run: demo
	@printf 'start %s/demo/\n' "$(CURDIR)" > build/demo-start.txt
	@build/linux/bin/quorvel-host --plugin "$(PLUGIN_SO)" build/demo-start.txt

# The window's lists on the shipped library under wine too, where the kernel
# runs i386 programs itself: under qemu's emulator their times say nothing.
bench: build-linux
	@scripts/run-benchmarks build/linux/bin
	@if scripts/i386-emulated; then \
	  echo "=== list-memory skipped: this machine runs i386 programs through qemu's emulator, where the shipped library's times say nothing; run make bench where the kernel runs them itself"; \
	elif ! command -v wine >/dev/null || ! command -v xvfb-run >/dev/null; then \
	  echo "=== list-memory skipped: wine and xvfb-run are not installed (scripts/setup installs them)"; \
	else echo "=== list-memory"; $(MAKE) --no-print-directory list-memory; fi

clean:
	rm -rf build/linux build/linux-asan build/linux-tsan build/fuzz build/win32 build/win64 \
	  build/wineprefix build/wineprefix-screenshots build/wineprefix.lock build/screenshots \
	  build/stages build/test-wine.log build/demo-start.txt build/guide dist demo
