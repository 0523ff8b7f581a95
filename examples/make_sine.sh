#!/bin/sh
# Writes SINE.STF: one period of a sine wave over 16,384 addresses, as unsigned bytes
# centred on 128 (0 at the trough, 255 at the crest), one fully specified line per
# address. Usage: sh make_sine.sh > SINE.STF
awk 'BEGIN {
  printf "Sine table: one period over 16384 addresses, unsigned 8-bit\r\n"
  printf "Address = phase (0 to 16383 of 2 pi); data = 128 + 127 sin(phase)\r\n"
  printf "14 10000000\r\n"
  pi = atan2(0, -1)
  for (a = 0; a < 16384; a++) {
    v = 128 + 127 * sin(2 * pi * a / 16384)
    v = int(v + 0.5)
    line = ""
    for (b = 13; b >= 0; b--) line = line (int(a / 2 ^ b) % 2)
    line = line " "
    for (b = 7; b >= 0; b--) line = line (int(v / 2 ^ b) % 2)
    printf "%s\r\n", line
  }
}'
