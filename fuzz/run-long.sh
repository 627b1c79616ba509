#!/usr/bin/env bash
# A long fuzz run: the libFuzzer target for MINUTES minutes (default 60) on
# JOBS cores (default 2), then the soak driver over SEEDS further seeds of
# 1,000,000 keys each (default 10). Both under AddressSanitizer and
# UndefinedBehaviorSanitizer. Crashes land in fuzz-out/ of the work tree;
# replay one with `build-asan/fuzz/kavrin_soak --replay FILE`.
#   fuzz/run-long.sh [MINUTES] [JOBS] [SEEDS]
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-60}
jobs=${2:-2}
seeds=${3:-10}

if command -v clang++-14 >/dev/null; then
  CXX=clang++-14 cmake -S . -B build-fuzz -DKAVRIN_FUZZ=ON -DKAVRIN_SANITIZE=ON -DKAVRIN_TESTS=OFF >/dev/null
  cmake --build build-fuzz -j "$jobs" --target kavrin_key_fuzzer >&2
  mkdir -p fuzz-out/corpus fuzz-out/crashes
  build-fuzz/fuzz/kavrin_key_fuzzer fuzz-out/corpus \
    -max_total_time=$((minutes * 60)) -jobs="$jobs" -workers="$jobs" -timeout=20 \
    -max_len=4096 -artifact_prefix=fuzz-out/crashes/ -print_final_stats=1
else
  echo "clang++-14 not found: skipping the libFuzzer run" >&2
fi

cmake -S . -B build-asan -DKAVRIN_SANITIZE=ON >/dev/null
cmake --build build-asan -j "$jobs" --target kavrin_soak >&2
for seed in $(seq 2 $((seeds + 1))); do
  build-asan/fuzz/kavrin_soak --seed "$seed" --keys 1000000
done
