#!/usr/bin/env bash
# Installs what is missing, builds Scribolt and runs every test: the whole suite (unit, page and
# end-to-end), then the unit tests again under AddressSanitizer with UndefinedBehaviorSanitizer,
# and the concurrent ones under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)

cmake -S . -B build -G Ninja
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
cmake -S . -B build-asan -G Ninja -DSCRIBOLT_SANITIZE=address -DSCRIBOLT_BUILD_PROGRAM=OFF
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan --output-on-failure -L unit -j "$jobs"

cmake -S . -B build-tsan -G Ninja -DSCRIBOLT_SANITIZE=thread -DSCRIBOLT_BUILD_PROGRAM=OFF
cmake --build build-tsan -j "$jobs"
ctest --test-dir build-tsan --output-on-failure -L concurrent -j "$jobs" --no-tests=error
