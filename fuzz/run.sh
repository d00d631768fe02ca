#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each one for a fixed time, all at once, starting
# from its committed seed corpus; then runs every kept input of a fault found earlier once.
# Exits non-zero when any target finds a fault. Usage: fuzz/run.sh [SECONDS] (default 25).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-25}
out=build-fuzz
cxx=$(command -v clang++-19 || command -v clang++)
cc=$(command -v clang-19 || command -v clang)

cmake -S fuzz -B "$out" -G Ninja -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" >/dev/null
cmake --build "$out" -j "$(nproc)"

targets=(image_decoder asset_resolver args acl_pattern url)
pids=()
for t in "${targets[@]}"; do
    # New inputs go to a corpus of the build's own, so the committed seeds stay as they are.
    mkdir -p "$out/corpus/$t" "$out/faults"
    # A fixed seed makes every run try the same inputs in the same order, so a slower machine
    # tries a part of what a faster one tried, and a run that passed here passes there.
    "$out/fuzz_$t" -seed=1 -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$out/faults/$t-" "$out/corpus/$t" "fuzz/corpus/$t" \
        >"$out/$t.log" 2>&1 &
    pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
    if ! wait "${pids[$i]}"; then
        echo "fuzz_${targets[$i]} found a fault; its log:" >&2
        tail -n 60 "$out/${targets[$i]}.log" >&2
        failed=1
    else
        echo "fuzz_${targets[$i]}: $(grep -E '^(#[0-9]+|Done)' "$out/${targets[$i]}.log" | tail -n 1)"
    fi
done

# Inputs that once found a fault stay as cases: each runs once.
for t in "${targets[@]}"; do
    if compgen -G "fuzz/regressions/$t/*" >/dev/null; then
        "$out/fuzz_$t" fuzz/regressions/"$t"/* >"$out/$t-regressions.log" 2>&1 || {
            echo "fuzz_$t fails on a kept input:" >&2
            tail -n 60 "$out/$t-regressions.log" >&2
            failed=1
        }
    fi
done
exit "$failed"
