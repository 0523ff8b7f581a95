#!/usr/bin/env sh
# Draws the state diagram of the traffic-light example for the README with stf graph
# (Graphviz renders it). Run from anywhere: sh docs/make_diagrams.sh [path/to/stf]
set -eu
cd "$(dirname "$0")/.."
stf=${1:-build/stf}
"$stf" graph examples/TRAFFIC.STF --state A5-A3:D7-D5 \
  --inputs A2=timer,A1=car,A0=walk \
  --outputs D4=main_green,D3=main_yellow,D2=side_green,D1=side_yellow,D0=walk \
  -f dot -o tests/expected/TRAFFIC.dot 2>/dev/null
"$stf" graph examples/TRAFFIC.STF --state A5-A3:D7-D5 \
  --inputs A2=timer,A1=car,A0=walk \
  --outputs D4=main_green,D3=main_yellow,D2=side_green,D1=side_yellow,D0=walk \
  -f svg -o docs/TRAFFIC.svg 2>/dev/null
