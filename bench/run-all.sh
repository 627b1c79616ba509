#!/usr/bin/env bash
# Every benchmark figure from one run: builds with the benchmarks, runs the
# engine and terminal benchmarks, then the whole-program start-up script on
# the same 64,380-byte sample text. Prints everything to standard output.
#   bench/run-all.sh
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAVRIN_BENCH=ON >/dev/null
cmake --build build -j "$(nproc)" --target kavrin kavrin-make kavrin_bench >&2
build/kavrin_bench
sample=$(mktemp /tmp/kavrin-sample-XXXXXX.txt)
trap 'rm -f "$sample"' EXIT
build/kavrin_bench --write-sample="$sample"
python3 bench/startup.py --runs 20 "$sample"
python3 bench/long_commands.py --runs 10
python3 bench/make_log.py --runs 7 --program build/kavrin-make
