#!/usr/bin/env bash
# A Marlpit database through fenwright-cli against mdb-export of its MAIN and USERDATA
# tables.
set -euo pipefail
source "$(dirname "$0")/measure.sh"
rows=${MARLPIT_ROWS:-1000000}
echo "== marlpit: $rows-row Marlpit database through fenwright-cli"
"$BUILD/bin/fenwright-make-mdb" marlpit "$WORK/MARLPIT.MDB" "$rows"
sed 's/^Data Sour:=:5/Data Sour:=:3/' examples/demo/Fenwright-demo.ini > "$WORK/marlpit.ini"
mkdir -p "$WORK/dmap"
sync
compare "mdb-export MAIN + USERDATA" mdb-export \
  sh -c "mdb-export '$WORK/MARLPIT.MDB' MAIN > '$WORK/main.csv' && mdb-export '$WORK/MARLPIT.MDB' USERDATA > '$WORK/userdata.csv'" \
  -- "$BUILD/bin/fenwright-cli" export --settings "$WORK/marlpit.ini" \
  --data "$WORK/MARLPIT.MDB" --dmap "$WORK/dmap/DMAPW.EXE" --program-folder "$WORK/program"
rm -rf "$WORK/MARLPIT.MDB" "$WORK"/*.csv "$WORK/dmap" "$WORK/program"
