#!/usr/bin/env bash
# Builds the program and its tests and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! printf '#include <gtest/gtest.h>\n' | c++ -x c++ -fsyntax-only - 2>/dev/null; then
  echo "GoogleTest is missing: install the Debian package libgtest-dev" \
       "(apt-get install libgtest-dev), then run this again." >&2
  exit 1
fi

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -DSTF2HEX_TESTS=ON -DSTF2HEX_WERROR=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"
