#!/usr/bin/env bash
# Builds everything, runs the fuzzers and every test: unit, component and end-to-end (under Xvfb), then the whole
# suite once more under AddressSanitizer and UndefinedBehaviorSanitizer. Fails when any of them fails.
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

# The whole suite a second time, built with GCC's AddressSanitizer and UndefinedBehaviorSanitizer (no benchmarks,
# no fuzzers). Every program of ours that the tests run is instrumented.
san="$here/build/sanitize"
cmake -S "$here" -B "$san" -DQUILLARK_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$san" -j"$(nproc)"

# The tests last, so that their summaries close the output: the plain build's, then the sanitized one's.
status=0
(cd "$here/build" && ctest --output-on-failure -j"$(nproc)") || status=1

# Under the sanitizers a report stops the process with an error. Some programs are started by tests that ignore
# how they end, or expect them to fail and hide their error output: so every report goes into a file of its own
# instead, and any such file fails the run and is shown.
reports="$san/reports"
rm -rf "$reports"
mkdir -p "$reports"
echo "sanitized tests:"
(cd "$san" &&
  ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:log_path=$reports/asan" \
  LSAN_OPTIONS="suppressions=$here/tests/lsan.supp:print_suppressions=0" \
  UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$reports/ubsan" \
  ctest --output-on-failure -j"$(nproc)") || status=1
if compgen -G "$reports/*" >/dev/null; then
  cat "$reports"/* >&2
  echo "sanitized tests: the reports above are in $reports" >&2
  status=1
fi
exit "$status"
