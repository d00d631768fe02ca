#!/usr/bin/env bash
# Installs what is missing, builds Scribolt and runs every test: the whole suite (unit, page and
# end-to-end), then the unit tests again under AddressSanitizer with UndefinedBehaviorSanitizer
# together with one end-to-end round of the program built with them, the concurrent ones under
# ThreadSanitizer, and each fuzz target for a short fixed time.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)

cmake -S . -B build -G Ninja
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
cmake -S . -B build-asan -G Ninja -DSCRIBOLT_SANITIZE=address -DSCRIBOLT_BUILD_PROGRAM=ON
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan --output-on-failure -L unit -j "$jobs"
# One round of the whole flow against the instrumented program. The sanitizers write their
# reports to files, since the program's error output goes to the driver's log: any report fails
# the round, even one written after the test's own checks passed, as the program exits.
reports=$(mktemp -d)
ASAN_OPTIONS="log_path=$reports/asan:halt_on_error=1" \
    UBSAN_OPTIONS="log_path=$reports/ubsan:halt_on_error=1:print_stacktrace=1" \
    ctest --test-dir build-asan --output-on-failure -R '^e2e_flow$' --no-tests=error
if compgen -G "$reports/*" >/dev/null; then
    echo "the instrumented program reported errors:" >&2
    cat "$reports"/* >&2
    exit 1
fi
rm -rf "$reports"

cmake -S . -B build-tsan -G Ninja -DSCRIBOLT_SANITIZE=thread -DSCRIBOLT_BUILD_PROGRAM=OFF
cmake --build build-tsan -j "$jobs"
ctest --test-dir build-tsan --output-on-failure -L concurrent -j "$jobs" --no-tests=error

fuzz/run.sh 25
