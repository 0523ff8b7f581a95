#!/usr/bin/env sh
# Draws the state diagram of the traffic-light example for the README with stf graph
# (Graphviz renders it), and keeps its DOT text for the test that guards it.
# Usage: sh docs/make_diagrams.sh [path/to/stf]   (default: build/stf)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
stf=$(cd "$(dirname "${1:-$root/build/stf}")" && pwd)/$(basename "${1:-stf}")
cd "$root/examples"
for format in dot svg; do
  "$stf" graph TRAFFIC.STF --state A5-A3:D7-D5 \
    --inputs A2=timer,A1=car,A0=walk \
    --outputs D4=main_green,D3=main_yellow,D2=side_green,D1=side_yellow,D0=walk \
    -f "$format" -o "$root/docs/TRAFFIC.$format" 2>/dev/null
done
mv "$root/docs/TRAFFIC.dot" "$root/tests/expected/TRAFFIC.dot"
