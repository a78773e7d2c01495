#!/usr/bin/env bash
# The work-file sort against GNU sort of the same records as text lines.
set -euo pipefail
source "$(dirname "$0")/measure.sh"
for count in ${SORT_COUNTS:-1000000 5000000}; do
  echo "== sort: $count work records (budget 64 MiB)"
  "$BUILD/bin/bench_make_data" work "$WORK/dataout.wrk" "$WORK/lines.txt" "$count"
  sync
  measure "GNU sort (LC_ALL=C)" env LC_ALL=C sort -t $'\x01' -k1.9,1.295 -o "$WORK/lines.sorted" "$WORK/lines.txt"
  theirs=$SECONDS_TAKEN
  measure "fenwright SortDataFile" "$BUILD/bin/bench_sort_work_file" "$WORK/dataout.wrk" 64
  ours=$SECONDS_TAKEN
  echo "  time ratio (fenwright / GNU sort): $(ratio "$ours" "$theirs")"
  rm -f "$WORK/dataout.wrk" "$WORK/lines.txt" "$WORK/lines.sorted"
done
