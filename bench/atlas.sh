#!/usr/bin/env bash
# The drawn maps of a 1,000,000-record, 2,000-species MapMate export (references at
# every precision over all of Britain): fenwright-cli export with an atlas (PDF), and
# with the map images (SVG), each against the same export writing the DMAP files alone.
# Goal: the maps at most double the export's time, in at most 200 MiB.
set -euo pipefail
source "$(dirname "$0")/measure.sh"
count=${ATLAS_RECORDS:-1000000}
species=${ATLAS_SPECIES:-2000}
echo "== atlas: $count-record, $species-species MapMate export drawn as maps"
"$BUILD/bin/bench_make_data" mapmate "$WORK/mapmate.txt" "$count" "$species"
cp examples/demo/Fenwright-demo.ini "$WORK/bench.ini"
mkdir -p "$WORK/dmap"
sync
run=("$BUILD/bin/fenwright-cli" export --settings "$WORK/bench.ini" --data "$WORK/mapmate.txt"
     --dmap "$WORK/dmap/DMAPW.EXE" --program-folder "$WORK/program")

# draw NAME OPTION...: alternating rounds of the export alone and the export with the
# maps; the median ratio, and the maps' own pages (or files) per second.
draw() {
  local name=$1 ratios=() rates=() round plain
  shift
  for round in $(seq "$ROUNDS"); do
    echo " round $round"
    measure "fenwright-cli export" "${run[@]}"
    plain=$SECONDS_TAKEN
    measure "export $name" "${run[@]}" "$@"
    ratios+=("$(ratio "$SECONDS_TAKEN" "$plain")")
    rates+=("$(awk -v n="$PAGES" -v a="$SECONDS_TAKEN" -v b="$plain" 'BEGIN { printf "%.0f", (a > b ? n / (a - b) : 0) }')")
    echo "  time ratio (with $name / export alone): ${ratios[-1]}; ${rates[-1]} pages a second beyond the export"
  done
  echo "  median time ratio over $ROUNDS rounds: $(median "${ratios[@]}"); median pages a second: $(median "${rates[@]}")"
}

# Pages: the species, a title page and the index.
"${run[@]}" >/dev/null 2>&1
PAGES=$(($(cat "$WORK"/dmap/*.NAM | grep -c .) + 2))
draw "--atlas" --atlas "$WORK/atlas.pdf"
echo "  atlas: $(pdfinfo "$WORK/atlas.pdf" | awk '/^Pages:/ { print $2 }') pages, $(du -k "$WORK/atlas.pdf" | awk '{ printf "%.1f", $1 / 1024 }') MiB"
PAGES=$((PAGES - 2))
draw "--map-images" --map-images "$WORK/images"
echo "  map images: $(find "$WORK/images" -name '*.svg' | wc -l) SVG files, $(du -sk "$WORK/images" | awk '{ printf "%.1f", $1 / 1024 }') MiB"
rm -rf "$WORK/mapmate.txt" "$WORK/dmap" "$WORK/program" "$WORK/atlas.pdf" "$WORK/images"
