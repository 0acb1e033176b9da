#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs all tests.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/install-deps.sh"
# The layers and the format are checked first: they take seconds, the build takes minutes.
bash "$here/scripts/check-layers.sh"
bash "$here/scripts/check-format.sh"
# Real runs for the tests that need them; without them those tests skip.
if real=$(bash "$here/scripts/fetch-real-data.sh" 2>/dev/null); then
  export ZAR_REAL_DATA="$real"
else
  echo "The real example runs could not be fetched; the tests that need them are skipped." >&2
fi
# The configuration the run command builds (scripts/run.sh) configures and its build plan is
# whole; every header of the program compiles in it on its own (syntax only), where its own
# source does not prove it by including it first.
. "$here/scripts/run-options.sh"
cmake -S "$here" -B "$here/build-check" -G Ninja "${zar_run_options[@]}" >/dev/null
ninja -C "$here/build-check" -n >/dev/null
# What each target of it links, read from the lines the generator wrote, keeps to the layers (the
# first step of every build; cmake/check-links.py).
ninja -C "$here/build-check" --quiet zar_link_check
python3 "$here/scripts/check-compiles.py" --headers "$here/build-check"
# A first build of the tests takes about 3.7 GB beside the sources; a disk with less stops it
# half-way with "No space left on device", so that is said before it starts.
if [ ! -d "$here/build-asan" ]; then
  free_mb=$(df -Pm "$here" | awk 'NR == 2 { print $4 }')
  if [ "${free_mb:-0}" -lt 4000 ]; then
    echo "Only $free_mb MB are free on the disk of $here; a first build of the tests takes" \
      "about 4,000 MB and may stop with \"No space left on device\"." >&2
  fi
fi
# The program's sources are built file by file, as the run command builds them: each compiles on
# its own, and so are the tests' (tests/CMakeLists.txt). Line tables are all the sanitizers'
# reports need, and a sixth quicker to make than full debugging information. The tests are asked
# for by name: a build-asan/ configured once without them keeps that choice in its cache
# otherwise.
bash "$here/scripts/build.sh" "$here/build-asan" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
  -DZAR_SANITIZE=ON -DZAR_BUILD_BENCH=OFF -DZAR_BUILD_TESTS=ON
# Each header of the tests compiles on its own too (syntax only, in this build's flags, a file at
# a time; one unchanged since its last good check is not compiled again), and a source of the
# tests that no test program builds is named (the build compiled every other source alone).
python3 "$here/scripts/check-compiles.py" --tests "$here/build-asan"
cd "$here/build-asan"
# One time limit holds every test: ZAR_TEST_TIME_LIMIT of the build (cmake/ZarHelpers.cmake, 600 s
# unless configured otherwise) is CTest's limit of each test and the limit each test program
# holds itself to, printing the test that runs and every thread's stack shortly before it.
limit=$(sed -n 's/^ZAR_TEST_TIME_LIMIT:STRING=//p' CMakeCache.txt)
# A run that found no test fails: it proved nothing.
status=0
ctest --output-on-failure --no-tests=error -j"$(nproc)" --timeout "${limit:-600}" || status=$?
# A test that cannot run here (it needs root, a display, the real runs) skips, saying why: the
# skipped ones are named, never counted among those that passed.
skipped=$(sed -n 's/^\[  SKIPPED \] \([A-Za-z_][A-Za-z0-9_/.]*\)\( ([0-9]* ms)\)\{0,1\}$/\1/p' \
  Testing/Temporary/LastTest.log 2>/dev/null | sort -u)
if [ -n "$skipped" ]; then
  echo "$(echo "$skipped" | wc -l) tests could not run here and were skipped (why: in" \
    "build-asan/Testing/Temporary/LastTest.log):"
  echo "$skipped" | sed 's/^/  /'
fi
exit "$status"
