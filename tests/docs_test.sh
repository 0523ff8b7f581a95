#!/usr/bin/env bash
# Usage: docs_test.sh SOURCE_DIR BUILD_DIR
# The manual pages render with groff and man without a warning, and the install puts
# the programs and the pages where they belong.
set -euo pipefail
source_dir=$1
build_dir=$2

if ! command -v groff >/dev/null; then
  echo "SKIP: groff is not installed (Debian package groff-base)"
  exit 77
fi
for page_name in "stf2hex.1:stf2hex - compile a state table" "stf.1:stf - build memory images" \
                 "stf.5:stf - the table language"; do
  program=${page_name%%:*}
  name_line=${page_name#*:}
  page="$source_dir/docs/$program"
  warnings=$(groff -man -ww -z "$page" 2>&1)
  if [ -n "$warnings" ]; then
    echo "groff warns about $program:"; echo "$warnings"; exit 1
  fi
  if command -v man >/dev/null; then
    warnings=$(MANWIDTH=80 man -l "$page" 2>&1 >/dev/null)
    if [ -n "$warnings" ]; then
      echo "man warns about $program:"; echo "$warnings"; exit 1
    fi
    MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q "$name_line" ||
      { echo "$program does not render its NAME line"; exit 1; }
  fi
done

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build_dir" --prefix "$prefix" >/dev/null
for program in stf2hex stf; do
  test -x "$prefix/bin/$program" || { echo "$program is not installed in bin"; exit 1; }
  cmp -s "$source_dir/docs/$program.1" "$prefix/share/man/man1/$program.1" ||
    { echo "$program.1 is not installed in share/man/man1"; exit 1; }
done
cmp -s "$source_dir/docs/stf.5" "$prefix/share/man/man5/stf.5" ||
  { echo "stf.5 is not installed in share/man/man5"; exit 1; }
echo "the manuals render cleanly; install puts both programs and their pages in place"
