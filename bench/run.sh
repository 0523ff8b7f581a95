#!/usr/bin/env bash
# Times stf2hex, `stf build -f bin` and `stf check` against `wc -l` on the benchmark tables
# and prints a Markdown table: median wall times, the ratios to `wc -l`, peak memory, and
# the literal reference program. Then the line counts of `stf decompile`'s tables against a
# sum of products per output bit, on the examples' images and the benchmark tables' images.
# The four commands run in rounds, one right after another, on one processor (CPU, by
# default the last this shell may use): each ratio is the median over the rounds of the
# two times of one round, which a shared machine's slow spells move far less than the times.
# RUNS sets the counted rounds (default 21); the literal reference, which takes about a
# minute on the largest tables, runs LITERAL_RUNS times (default 1).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target stf2hex stf stf2hex_literal make_tables time_runs decompile_compare >/dev/null

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$root/build/bench/make_tables" "$dir"
cd "$dir"
cpu=${CPU:-$(taskset -cp $$ | sed 's/.*[,:] *//; s/.*-//')}
timer=(taskset -c "$cpu" "$root/build/bench/time_runs")
runs=${RUNS:-21}
literal_runs=${LITERAL_RUNS:-1}

echo "| scenario | lines | stf2hex ms | stf build ms | stf check ms | wc -l ms | stf2hex / wc -l | stf build / wc -l | stf check / wc -l | literal ms | literal / stf2hex | stf2hex peak MiB | stf build peak MiB | stf check peak MiB |"
echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|"
for table in TYPICAL8 FULL14 RAND14 ALLX14 SPARSE14; do
  printf '%s\ny\n' "$table" > "$table.in"   # the y answers the question once the image exists
  {
    read -r ours peak ours_ratio _
    read -r built built_peak built_ratio _
    read -r checked check_peak check_ratio _
    read -r wc_ms _
  } < <("${timer[@]}" "$runs" "$table.in" "$root/build/stf2hex" \
          :: /dev/null "$root/build/stf" build "$table.STF" -f bin -o "$table.bin" \
          :: /dev/null "$root/build/stf" check "$table.STF" \
          :: "$table.STF" wc -l)
  read -r literal _ < <("${timer[@]}" "$literal_runs" "$table.in" "$root/build/bench/stf2hex_literal")
  read -r count < <(wc -l < "$table.STF")
  awk -v t="$table" -v l="$((count - 3))" -v o="$ours" -v b="$built" -v c="$checked" -v r="$literal" \
      -v w="$wc_ms" -v sr="$ours_ratio" -v br="$built_ratio" -v cr="$check_ratio" \
      -v p="$peak" -v q="$built_peak" -v k="$check_peak" \
    'BEGIN { printf "| %s | %d | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %.1f | %.0f | %.1f | %.1f | %.1f |\n", t, l, o, b, c, w, sr, br, cr, r, r / o, p, q, k }'
done

# stf decompile's tables against a sum of products per output bit, on the examples' images
# and the images just built.
echo
(cd "$root/examples" && "$root/build/bench/decompile_compare" SEVENSEG.HEX TRAFFIC.HEX SINE.HEX)
"$root/build/bench/decompile_compare" TYPICAL8.bin FULL14.bin RAND14.bin ALLX14.bin SPARSE14.bin |
  tail -n +3

# Tables in the language past 14 address lines: the floor is writing the 1 MiB image of
# an all-default table; 100,000 rows of ranges over A19-A0 build against it, and as many
# over A13-A0 show N = 14. The image method alone then takes the same number of rows.
echo
cmake --build "$root/build" --target make_wide_tables wide_image >/dev/null
"$root/build/bench/make_wide_tables" "$dir"
echo "| language table | rows | stf build -f bin ms | / floor | peak MiB |"
echo "|---|---:|---:|---:|---:|"
for table in RANGES20 RANGES14; do
  # Each table in the same rounds as the floor, its ratio the median of the rounds' own.
  {
    read -r ms peak ratio _
    read -r floor _
  } < <("${timer[@]}" "$runs" /dev/null "$root/build/stf" build "$table.stf" -f bin -o "$table.bin" \
          :: /dev/null "$root/build/stf" build FLOOR20.stf -f bin -o FLOOR20.bin)
  rows=$(($(grep -c ' : ' "$table.stf" || true)))
  awk -v t="$table" -v r="$rows" -v m="$ms" -v f="$floor" -v q="$ratio" -v p="$peak" \
    'BEGIN { printf "| %s | %d | %.2f | %.2f (floor %.2f) | %.1f |\n", t, r, m, q, f, p }'
done
"$root/build/bench/wide_image" 100000
# The table language against its lowered form: `stf build` of a table in the language,
# and of the plain table `stf lower` writes for it, which builds the same image (checked);
# median wall times, their ratio (at most 2 wanted) and peak memory (under 64 MiB).
cmake --build "$root/build" --target make_language_tables >/dev/null
"$root/build/bench/make_language_tables" "$dir"
echo
echo "| language table | rows | lowered lines | stf lower ms | stf build ms | stf build of the lowered ms | language / lowered | stf build peak MiB | lowered peak MiB |"
echo "|---|---:|---:|---:|---:|---:|---:|---:|---:|"
for table in LANGRANGE LANGEXPR; do
  "$root/build/stf" lower "$table.stf" -o "$table.STF"
  read -r lowered _ < <("${timer[@]}" "$runs" /dev/null "$root/build/stf" lower "$table.stf" -o "$table.low")
  {
    read -r language language_peak ratio _
    read -r plain plain_peak _
  } < <("${timer[@]}" "$runs" /dev/null "$root/build/stf" build "$table.stf" -f bin -o "$table.lang.bin" \
          :: /dev/null "$root/build/stf" build "$table.STF" -f bin -o "$table.plain.bin")
  cmp -s "$table.lang.bin" "$table.plain.bin" || { echo "$table: the lowered table builds another image" >&2; exit 1; }
  rows=$(grep -c ':o=' "$table.stf")
  lines=$(($(wc -l < "$table.STF") - 3))
  awk -v t="$table" -v r="$rows" -v l="$lines" -v w="$lowered" -v g="$language" -v p="$plain" -v q="$ratio" \
      -v gp="$language_peak" -v pp="$plain_peak" \
    'BEGIN { printf "| %s | %d | %d | %.2f | %.2f | %.2f | %.2f | %.1f | %.1f |\n", t, r, l, w, g, p, q, gp, pp }'
done

# The same images against a logic minimizer's sum-of-products covers (each output bit
# alone, and the eight at once), installed by the bench only, from the npm registry into
# this run's temporary folder; left out where npm or the registry is not there.
if command -v npm >/dev/null && command -v node >/dev/null &&
   (cd "$dir" && npm install --silent --no-audit --no-fund espresso-logic-minimizer@2.0.3) >/dev/null 2>&1; then
  echo
  echo "| image | N | stf decompile lines | minimizer terms, bit by bit | minimizer terms, 8 outputs |"
  echo "|---|---:|---:|---:|---:|"
  for example in SEVENSEG TRAFFIC SINE; do xxd -r -p "$root/examples/$example.HEX" > "$example.img"; done
  for image in SEVENSEG.img TRAFFIC.img SINE.img TYPICAL8.bin; do
    lines=$(($("$root/build/stf" decompile "$image" -f bin -o - | wc -l) - 3))
    read -r _ n bits joint < <(ESPRESSO_MODULE="$dir/node_modules/espresso-logic-minimizer" \
                                 node "$root/bench/espresso_compare.js" "$image")
    echo "| $image | $n | $lines | $bits | $joint |"
  done
else
  echo "(npm or the minimizer's package is not at hand: the minimizer's comparison is left out)"
fi
