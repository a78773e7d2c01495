#!/usr/bin/env bash
# A MapMate export through fenwright-cli against GNU sort of the same file on the
# species and grid-reference columns.
set -euo pipefail
source "$(dirname "$0")/measure.sh"
count=${EXPORT_LINES:-1000000}
echo "== export: $count-line MapMate export through fenwright-cli"
"$BUILD/bin/bench_make_data" mapmate "$WORK/mapmate.txt" "$count"
cp examples/demo/Fenwright-demo.ini "$WORK/bench.ini"
mkdir -p "$WORK/dmap"
sync
compare "GNU sort -k3,3 -k5,5" "GNU sort" env LC_ALL=C sort -t $'\t' -k3,3 -k5,5 -o "$WORK/sorted.txt" "$WORK/mapmate.txt" \
  -- "$BUILD/bin/fenwright-cli" export --settings "$WORK/bench.ini" \
  --data "$WORK/mapmate.txt" --dmap "$WORK/dmap/DMAPW.EXE" --program-folder "$WORK/program"
rm -rf "$WORK/mapmate.txt" "$WORK/sorted.txt" "$WORK/dmap" "$WORK/program"
