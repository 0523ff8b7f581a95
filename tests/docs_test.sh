#!/usr/bin/env bash
# Usage: docs_test.sh SOURCE_DIR BUILD_DIR
# The manual page renders with groff and man without a warning, and the install puts
# the program and the page where they belong.
set -euo pipefail
source_dir=$1
build_dir=$2
page="$source_dir/docs/stf2hex.1"

if ! command -v groff >/dev/null; then
  echo "SKIP: groff is not installed (Debian package groff-base)"
  exit 77
fi
warnings=$(groff -man -ww -z "$page" 2>&1)
if [ -n "$warnings" ]; then
  echo "groff warns about the manual:"; echo "$warnings"; exit 1
fi
if command -v man >/dev/null; then
  warnings=$(MANWIDTH=80 man -l "$page" 2>&1 >/dev/null)
  if [ -n "$warnings" ]; then
    echo "man warns about the manual:"; echo "$warnings"; exit 1
  fi
  MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q "stf2hex - compile a state table"
fi

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build_dir" --prefix "$prefix" >/dev/null
test -x "$prefix/bin/stf2hex" || { echo "the program is not installed in bin"; exit 1; }
cmp -s "$page" "$prefix/share/man/man1/stf2hex.1" ||
  { echo "the manual is not installed in share/man/man1"; exit 1; }
echo "manual renders cleanly; install puts bin/stf2hex and share/man/man1/stf2hex.1"
