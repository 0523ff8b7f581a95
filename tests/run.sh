#!/usr/bin/env bash
# Builds both programs and runs every test: once in the release build, once more built
# with AddressSanitizer and UndefinedBehaviorSanitizer, then each fuzz target for a
# bounded time (FUZZ_SECONDS, default 30). Any failure or sanitizer report fails the run.
# What the tests need is installed first when this runs as root with apt-get; otherwise
# the one command that installs it is printed. At the end every skipped test is listed
# with its reason.
set -euo pipefail
cd "$(dirname "$0")/.."

# Debian packages the build and the tests use, each with the probe that finds it.
have_header() { printf '#include <%s>\n' "$1" | c++ -x c++ -std=c++20 -fsyntax-only - 2>/dev/null; }
have_fuzzer() {
  printf 'extern "C" int LLVMFuzzerTestOneInput(const char*, long) { return 0; }\n' |
    clang++ -x c++ -fsanitize=fuzzer,address,undefined -o /dev/null - 2>/dev/null
}
missing=()
command -v c++ >/dev/null || missing+=(g++)
command -v cmake >/dev/null || missing+=(cmake)
command -v make >/dev/null || missing+=(make)
have_header gtest/gtest.h || missing+=(libgtest-dev)
have_header CLI/CLI.hpp || missing+=(libcli11-dev)
have_header boost/shared_ptr.hpp || missing+=(libboost-dev)
[ -f /usr/include/srecord/output/file/intel.h ] || missing+=(libsrecord-dev)
command -v xxd >/dev/null || missing+=(xxd)
command -v srec_cat >/dev/null || missing+=(srecord)
command -v iverilog >/dev/null || missing+=(iverilog)
command -v vcd2fst >/dev/null || missing+=(gtkwave)
command -v sigrok-cli >/dev/null || missing+=(sigrok-cli)
command -v groff >/dev/null || missing+=(groff-base)
command -v man >/dev/null || missing+=(man-db)
command -v dot >/dev/null || missing+=(graphviz)
command -v clang++ >/dev/null || missing+=(clang)
if command -v clang++ >/dev/null && ! have_fuzzer; then missing+=(libclang-rt-14-dev); fi
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
    echo "== installing ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
  else
    echo "The tests need these Debian packages. Install them, then run this again:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
fi

jobs=$(nproc 2>/dev/null || echo 2)
fuzz_seconds=${FUZZ_SECONDS:-30}
skipped=$(mktemp)
trap 'rm -f "$skipped"' EXIT

# Runs the tests of a build tree; notes each skipped test with the reason it gave.
run_tests() {
  local tree=$1 log
  log=$(mktemp)
  local status=0
  if ! ctest --test-dir "$tree" --output-on-failure -j "$jobs" 2>&1 | tee "$log"; then status=1; fi
  sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (Skipped)$/\1/p' "$log" | while read -r name; do
    local pattern reason
    pattern=$(printf '%s' "$name" | sed 's/[][\.^$*+?(){}|/]/\\&/g')
    reason=$(ctest --test-dir "$tree" -R "^${pattern}\$" -V 2>&1 |
             sed -n -e '/: Skipped$/{n;s/^[0-9]*: //p;}' -e 's/^[0-9]*: SKIP: //p' | head -n 1) || true
    echo "$tree: $name: ${reason:-no reason given}" >>"$skipped"
  done
  rm -f "$log"
  return "$status"
}

echo "== release build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DSTF2HEX_TESTS=ON -DSTF2HEX_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
run_tests build

# Sanitizers and libFuzzer come with clang; g++ can still build the sanitized tests.
fuzz=OFF
checker=${SANITIZE_CXX:-}
if [ -z "$checker" ]; then
  if command -v clang++ >/dev/null; then checker=clang++; else checker=g++; fi
fi
if [ "$checker" = clang++ ] && have_fuzzer; then fuzz=ON; fi

echo "== sanitizer build ($checker)"
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
CXX=$checker cmake -S . -B build-check -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTF2HEX_TESTS=ON \
  -DSTF2HEX_WERROR=ON -DSTF2HEX_SANITIZE=address,undefined -DSTF2HEX_FUZZ=$fuzz >/dev/null
cmake --build build-check -j "$jobs"
run_tests build-check

if [ "$fuzz" = ON ]; then
  # Each target with the seed corpus it starts from.
  for pair in table:table fields:fields typed:typed stf_table:table read_hex:images \
    read_bin:images read_ihex:images read_srec:images read_vmemb:images read_mif:images \
    read_coe:images read_logisim:images language:language lines_again:table; do
    target=${pair%%:*}
    seeds=${pair#*:}
    echo "== fuzz_$target for ${fuzz_seconds}s"
    corpus=$(mktemp -d)
    log=$(mktemp)
    cp fuzz/corpus/"$seeds"/* "$corpus"/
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
  echo "fuzzing: it needs clang with libFuzzer (Debian packages clang, libclang-rt-14-dev)" >>"$skipped"
fi

if [ -s "$skipped" ]; then
  echo "== skipped"
  cat "$skipped"
fi
echo "== all checks passed"
