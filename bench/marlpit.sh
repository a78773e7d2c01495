#!/usr/bin/env bash
# A Marlpit database through fenwright-cli against mdb-export of its MAIN and USERDATA
# tables.
set -euo pipefail
source "$(dirname "$0")/measure.sh"
rows=${MARLPIT_ROWS:-1000000}
echo "== marlpit: $rows-row Marlpit database through fenwright-cli"
"$BUILD/bin/fenwright-make-mdb" marlpit "$WORK/MARLPIT.MDB" "$rows"
sed 's/^Data Sour:=:5/Data Sour:=:3/' examples/demo/Fenwright-demo.ini > "$WORK/marlpit.ini"
sync
ratios=()
for round in $(seq "$ROUNDS"); do
  echo " round $round"
  measure "mdb-export MAIN + USERDATA" sh -c "mdb-export '$WORK/MARLPIT.MDB' MAIN > '$WORK/main.csv' && mdb-export '$WORK/MARLPIT.MDB' USERDATA > '$WORK/userdata.csv'"
  theirs=$SECONDS_TAKEN
  measure "fenwright-cli export" "$BUILD/bin/fenwright-cli" export --settings "$WORK/marlpit.ini" \
    --data "$WORK/MARLPIT.MDB" --dmap "$WORK/dmap/DMAPW.EXE" --program-folder "$WORK/program"
  ours=$SECONDS_TAKEN
  ratios+=("$(ratio "$ours" "$theirs")")
  echo "  time ratio (fenwright / mdb-export): ${ratios[-1]}"
done
echo "  median time ratio over $ROUNDS rounds: $(median "${ratios[@]}")"
rm -rf "$WORK/MARLPIT.MDB" "$WORK"/*.csv "$WORK/dmap" "$WORK/program"
