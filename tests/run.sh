#!/usr/bin/env bash
# Builds the program and runs every test: once in the release build, once more built
# with AddressSanitizer and UndefinedBehaviorSanitizer, then each fuzz target for a
# bounded time (FUZZ_SECONDS, default 30). Any failure or sanitizer report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! printf '#include <gtest/gtest.h>\n' | c++ -x c++ -fsyntax-only - 2>/dev/null; then
  echo "GoogleTest is missing: install the Debian package libgtest-dev" \
       "(apt-get install libgtest-dev), then run this again." >&2
  exit 1
fi

jobs=$(nproc 2>/dev/null || echo 2)
fuzz_seconds=${FUZZ_SECONDS:-30}

echo "== release build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DSTF2HEX_TESTS=ON -DSTF2HEX_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

# Sanitizers and libFuzzer come with clang; g++ can still build the sanitized tests.
fuzz=OFF
checker=${SANITIZE_CXX:-}
if [ -z "$checker" ]; then
  if command -v clang++ >/dev/null; then checker=clang++; else checker=g++; fi
fi
if [ "$checker" = clang++ ] &&
   printf 'extern "C" int LLVMFuzzerTestOneInput(const char*, long) { return 0; }\n' |
     clang++ -x c++ -fsanitize=fuzzer,address,undefined -o /dev/null - 2>/dev/null; then
  fuzz=ON
fi

echo "== sanitizer build ($checker)"
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
CXX=$checker cmake -S . -B build-check -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTF2HEX_TESTS=ON \
  -DSTF2HEX_WERROR=ON -DSTF2HEX_SANITIZE=address,undefined -DSTF2HEX_FUZZ=$fuzz >/dev/null
cmake --build build-check -j "$jobs"
ctest --test-dir build-check --output-on-failure -j "$jobs"

if [ "$fuzz" = ON ]; then
  for target in table fields typed; do
    echo "== fuzz_$target for ${fuzz_seconds}s"
    corpus=$(mktemp -d)
    log=$(mktemp)
    cp fuzz/corpus/"$target"/* "$corpus"/
    status=0
    build-check/fuzz/fuzz_"$target" -max_total_time="$fuzz_seconds" -print_final_stats=1 \
      -artifact_prefix="$corpus/" "$corpus" >"$log" 2>&1 || status=$?
    grep -E '^#[0-9]+[[:space:]]+DONE|^stat::(number_of_executed_units|average_exec_per_sec)' "$log" || true
    if [ "$status" -ne 0 ]; then
      tail -n 60 "$log" >&2
      echo "fuzz_$target failed (exit $status)" >&2
      exit 1
    fi
    rm -rf "$corpus" "$log"
  done
else
  echo "== fuzzing skipped: it needs clang with libFuzzer (Debian packages clang, libclang-rt-14-dev)"
fi
echo "== all checks passed"
