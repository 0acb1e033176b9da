#!/usr/bin/env bash
# run-command-test.sh BUILD_DIR PLUGIN_DIR: starts the program of BUILD_DIR as scripts/run.sh
# starts it (scripts/start.sh), for a new user with an empty home, on Qt's offscreen platform;
# the driver plugin opens the demo run and its results through the menus and quits. Fails unless
# every step is done, the program ends by itself with status 0 and says so in its log.
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
build="$1"
plugins="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" XDG_STATE_HOME="$work/home/.local/state"
export XDG_CONFIG_HOME="$work/home/.config" ZAR_CONFIG_DIR="$work/config" ZAR_LOG_DIR="$work/log"
export TMPDIR="$work/tmp" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$TMPDIR" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY
export QT_QPA_PLATFORM=offscreen QT_PLUGIN_PATH="$plugins" QT_QPA_GENERIC_PLUGINS=zarrundriver
demo="$XDG_DATA_HOME/Korvath/Veltrix/demo"
export ZAR_RUN_DRIVER="open=$demo/demo.mzML;results=$demo/results;menu=T&urboSorvex Summary;same=SummaryGrid=DtaListGrid;${ZAR_RUN_SHOT:+shot=$ZAR_RUN_SHOT;}quit"

# What the program and the driver say is shown as it comes, so that it is there even when the
# test is stopped. The program takes well under a minute on a busy machine; it is held to the
# test's time limit (CTest's, ZAR_TEST_TIME_LIMIT): a tenth of it before (30 s at most), the
# driver prints where it stands and every thread's stack and ends the program (exit status 124),
# and a program still up a third of that before the limit is stopped; either way the test says
# so.
fail() { echo "run_command: $*" >&2; exit 1; }
limit="${ZAR_TEST_TIME_LIMIT:-600}"
lead=$((limit / 10 < 30 ? limit / 10 : 30))
export ZAR_TEST_TIME_LIMIT="$limit" ZAR_TEST_DEADLINE=$(($(date +%s) + limit))
status=0
timeout -k 2 $((limit - lead / 3)) bash "$here/scripts/start.sh" "$build" 2>&1 | tee "$work/out.txt" ||
  status=${PIPESTATUS[0]}
[ "$status" -ne 124 ] || fail "the program was still up at the test's time limit of $limit s"
[ "$status" -eq 0 ] || fail "the program ended with status $status"
grep -q '^driver: open done: ' "$work/out.txt" || fail "the demo run was not opened"
# One row a result file, in the Info Bar's list once loaded and in the summary once shown.
files=$(find "$demo/results" -name '*.out' | wc -l)
[ "$files" -gt 0 ] || fail "the demo has no results"
grep -q "^driver: results done: .*DtaListGrid $files\b" "$work/out.txt" ||
  fail "the Info Bar does not list the $files results of the demo"
grep -q "^driver: same done: .*SummaryGrid $files\b" "$work/out.txt" ||
  fail "the summary does not show the $files results of the demo"
grep -q '^driver: same done: .*ConsensusGrid [1-9]' "$work/out.txt" || fail "the protein table is empty"
grep -q '^driver: quit: File > Exit' "$work/out.txt" || fail "File > Exit was not reached"
grep -q 'ZarvikBrowser ended' "$work/log/"*.log || fail "the log does not say that the program ended"
echo "run_command: the program came up, opened the demo run and its results, and quit"
