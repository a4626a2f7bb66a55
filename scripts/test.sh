#!/usr/bin/env bash
# Builds everything and runs every test: unit, component and end-to-end (under Xvfb).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$here/build" -j"$(nproc)"
# Fuzzers: a second tree built with clang and sanitizers, only the fuzz targets, each run for about 20 seconds
# on a small seed corpus. A crash or sanitizer report fails the script.
fuzz="$here/build/fuzz"
CC=clang CXX=clang++ cmake -S "$here" -B "$fuzz" -DQUILLARK_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$fuzz" -j"$(nproc)" --target fuzzers
mkdir -p "$fuzz/artifacts"
for fuzzer in "$fuzz"/fuzz-targets/*_fuzz; do
  name=$(basename "$fuzzer")
  seeds="$fuzz/seeds/$name" corpus="$fuzz/corpus/$name"
  rm -rf "$seeds"
  mkdir -p "$corpus"
  python3 "$here/scripts/fuzz_seeds.py" "$name" "$seeds"
  echo "fuzz: $name"
  "$fuzzer" -max_total_time=20 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$fuzz/artifacts/$name-" "$corpus" "$seeds" 2>"$fuzz/$name.log" ||
    { tail -n 40 "$fuzz/$name.log" >&2; echo "fuzz: $name failed, see $fuzz/$name.log" >&2; exit 1; }
done

# The tests last, so that their summary closes the output.
cd "$here/build"
ctest --output-on-failure -j"$(nproc)"
