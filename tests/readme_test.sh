#!/usr/bin/env bash
# Usage: readme_test.sh SOURCE_DIR [BUILD_DIR]
# Runs the README's commands as a new user would, in a fresh copy of the source tree
# (without BUILD_DIR, the tree the test runs from, or any other build tree in it):
# the first command must print the session the README shows and leave the tree as it
# was; the commands for other tools, for stf, for make and for installing must work
# from the directories the README says, and the error report it shows must be what stf
# prints for that table, and the decompile session what stf decompile prints.
set -euo pipefail
source_dir=$1
readme="$source_dir/README.md"
copy=$(mktemp -d)
home=$(mktemp -d)
trap 'rm -rf "$copy" "$home"' EXIT
# A build tree is left out whatever its name: the running one changes while it is read,
# and a stale one would be taken up by the README's own `cmake -B build`.
source_real=$(cd "$source_dir" && pwd -P)
trees=()
if [ -n "${2:-}" ]; then trees+=("$(cd "$2" && pwd -P)"); fi
while IFS= read -r -d '' cache; do trees+=("$(dirname "$cache")"); done \
  < <(find "$source_real" -name .git -prune -o -name CMakeCache.txt -print0)
excluded=(--no-wildcards --exclude=./.git)
for tree in "${trees[@]}"; do
  case $tree in "$source_real"/*) excluded+=("--exclude=.${tree#"$source_real"}") ;; esac
done
tar -C "$source_real" "${excluded[@]}" -cf - . | tar -C "$copy" -xf -
cd "$copy"

# The Nth fenced block (1-based) of a language ("" for plain ones) after the heading
# that starts with $1.
block() {
  awk -v heading="$1" -v lang="$2" -v want="$3" '
    index($0, heading) == 1 { found = 1; next }
    found && /^```/ && !inside { inside = 1; if ($0 == "```" lang) count++; keep = ($0 == "```" lang && count == want); next }
    found && /^```/ && inside { inside = 0; if (keep) exit; next }
    found && inside && keep { print }' "$readme"
}
# Output as compared: no CRs, no trailing blanks.
plain() { tr -d '\r' | sed 's/[[:space:]]*$//'; }

echo "-- the first command"
first=$(block "## Build and run" sh 1)
[ -n "$first" ] || { echo "no command under 'Build and run'"; exit 1; }
bash -c "$first" >first.out 2>&1 || { cat first.out; echo "the first command failed"; exit 1; }
session=$(block "## Build and run" "" 1)
printed=$(plain <first.out | sed -n '/^Enter the eight character/,$p')
if [ "$printed" != "$(printf '%s\n' "$session" | plain)" ]; then
  echo "the first command printed:"; printf '%s\n' "$printed"
  echo "the README shows:"; printf '%s\n' "$session"; exit 1
fi
rm first.out
changed=$(cd "$copy" && diff -r -q --exclude=build . "$source_dir" 2>&1 |
          grep -v -e "^Only in $source_dir" || true)
[ -z "$changed" ] || { echo "the first command changed the tree:"; echo "$changed"; exit 1; }

echo "-- the image in other tools"
if command -v xxd >/dev/null && command -v srec_cat >/dev/null && command -v iverilog >/dev/null; then
  tools=$(block "## The image in other tools" sh 1)
  (bash -c "$tools" | tail -n 1 | grep -qx '16383 80') ||
    { echo "the commands of 'The image in other tools' failed"; exit 1; }
  [ "$(wc -c <examples/SINE.BIN)" -eq 16384 ] || { echo "SINE.BIN is not 16384 bytes"; exit 1; }
  rm -f examples/SINE.BIN examples/SINE.IHX examples/sim
else
  echo "SKIP: xxd, srec_cat or iverilog is missing (Debian packages xxd, srecord, iverilog)"
fi

echo "-- stf"
stf_commands=$(block "## stf: the compiler" sh 1)
stf_says=$(bash -c "$stf_commands" 2>&1 | tail -n 1)
[ "$stf_says" = "TRAFFIC.STF: N = 6, 13 state table lines, 64 values written to TRAFFIC.ihx" ] ||
  { echo "stf printed: $stf_says"; exit 1; }
report=$(block "## stf: the compiler" "" 2)
mkdir broken
sed -e '7s/^001XXX/001xXX/' -e '9s/^010XXX/010XXXX/' examples/TRAFFIC.STF >broken/TRAFFIC.STF
status=0
got=$(cd broken && ../build/stf build TRAFFIC.STF 2>&1) || status=$?
[ "$status" -eq 1 ] || { echo "stf build on the broken table exited $status"; exit 1; }
[ "$got" = "$report" ] || { echo "stf printed:"; echo "$got"; echo "the README shows:"; echo "$report"; exit 1; }
rm -rf broken
make_command=$(block "## stf: the compiler" sh 2)
bash -c "$make_command" >/dev/null || { echo "make in examples failed"; exit 1; }
[ -s examples/SINE.ihx ] || { echo "make did not write SINE.ihx"; exit 1; }

echo "-- stf decompile"
# Each '$ ' line of the session is run in examples/, and what all of them print together
# must be the session's other lines.
session=$(block "## A table from a chip" "" 1)
[ -n "$session" ] || { echo "no session under 'A table from a chip'"; exit 1; }
printed=$(cd examples && printf '%s\n' "$session" | sed -n 's/^\$ //p' |
          while IFS= read -r command; do bash -c "$command" 2>&1 || true; done | plain)
shown=$(printf '%s\n' "$session" | grep -v '^\$ ' | plain)
[ "$printed" = "$shown" ] ||
  { echo "stf decompile printed:"; echo "$printed"; echo "the README shows:"; echo "$shown"; exit 1; }
rm -f examples/NEW.STF
# The session by fields, the third plain block there (the synopsis is the second).
session=$(block "## A table from a chip" "" 3)
[ -n "$session" ] || { echo "no session by fields under 'A table from a chip'"; exit 1; }
printed=$(cd examples && printf '%s\n' "$session" | sed -n 's/^\$ //p' |
          while IFS= read -r command; do bash -c "$command" 2>&1 || true; done | plain)
shown=$(printf '%s\n' "$session" | grep -v '^\$ ' | plain)
[ "$printed" = "$shown" ] ||
  { echo "stf decompile --fields printed:"; echo "$printed"; echo "the README shows:"; echo "$shown"; exit 1; }
rm -f examples/fields.stf

echo "-- install"
install_commands=$(block "## Install" sh 1)
HOME=$home PATH="$home/.local/bin:$PATH" MANPAGER=cat MANWIDTH=80 bash -c "$install_commands" \
  >install.out 2>&1 || { cat install.out; echo "the install commands failed"; exit 1; }
grep -q "stf2hex - compile a state table" install.out || { echo "man stf2hex showed nothing"; exit 1; }
grep -q "stf - " install.out || { echo "man stf showed nothing"; exit 1; }
test -x "$home/.local/bin/stf" && test -x "$home/.local/bin/stf2hex"
echo "every README command ran as shown"
