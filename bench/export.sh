#!/usr/bin/env bash
# Text exports through fenwright-cli against GNU sort of the same file on the species
# and grid-reference columns, on several shapes (EXPORT_SHAPES): "county" (a MapMate
# export of 2,500 species, dates in several forms), "few" (40 species, short lines),
# "many" (20,000 taxa with authors, long lines), "levana" (a Levana export).
set -euo pipefail
source "$(dirname "$0")/measure.sh"
count=${EXPORT_LINES:-1000000}
mkdir -p "$WORK/dmap"
for shape in ${EXPORT_SHAPES:-county few many levana}; do
  echo "== export: $count-line text export, shape $shape, through fenwright-cli"
  if [ "$shape" = county ]; then
    "$BUILD/bin/bench_make_data" mapmate "$WORK/export.txt" "$count"
  else
    "$BUILD/bin/bench_make_data" text "$WORK/export.txt" "$count" "$shape"
  fi
  if [ "$shape" = levana ]; then
    keys=(-k11,11 -k2,2)
    sed 's/^Data Sour:=:5/Data Sour:=:4/' examples/demo/Fenwright-demo.ini > "$WORK/bench.ini"
  else
    keys=(-k3,3 -k5,5)
    cp examples/demo/Fenwright-demo.ini "$WORK/bench.ini"
  fi
  echo "  $(wc -c < "$WORK/export.txt") bytes"
  sync
  compare "GNU sort ${keys[*]}" "GNU sort" env LC_ALL=C sort -t $'\t' "${keys[@]}" -o "$WORK/sorted.txt" "$WORK/export.txt" \
    -- "$BUILD/bin/fenwright-cli" export --settings "$WORK/bench.ini" \
    --data "$WORK/export.txt" --dmap "$WORK/dmap/DMAPW.EXE" --program-folder "$WORK/program"
  rm -rf "$WORK/export.txt" "$WORK/sorted.txt" "$WORK/program"
done
rm -rf "$WORK/dmap"
