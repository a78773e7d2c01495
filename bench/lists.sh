#!/usr/bin/env bash
# The window's value lists ("?" buttons, the survey list, the filter window's lists) of
# 1M-record sources through `fenwright-cli lists` / `surveys`, against the same SELECT
# DISTINCT through mdb-export piped to sort -u (Access), cut | sort -u (text exports),
# or psql (Recorder 6 on PostgreSQL).
set -euo pipefail
source "$(dirname "$0")/measure.sh"
count=${LISTS_RECORDS:-1000000}
cli="$BUILD/bin/fenwright-cli"
export OURS_NAME
settings() { sed "s/^Data Sour:=:5/Data Sour:=:$1/" examples/demo/Fenwright-demo.ini > "$WORK/lists.ini"; }

# column NAME FILE TABLE: the 1-based position of a column in an Access table.
column() { { mdb-export -d '\t' "$2" "$3" || true; } | head -1 | tr '\t' '\n' | grep -nx "$1" | cut -d: -f1; }

for shape in county casual; do
  echo "== lists: Recorder 2002, $count occurrences, shape $shape"
  mkdir -p "$WORK/r2002"
  "$BUILD/bin/bench_make_data" recorder2002 "$WORK/r2002" "$count" "$shape" >/dev/null
  settings 1
  data="$WORK/r2002/NBNDATA.MDB"
  n=$(column DATA "$data" TAXON_OCCURRENCE_DATA)
  OURS_NAME="lists abundance" compare "mdb-export | sort -u" "mdb-export" \
    sh -c "mdb-export -H -Q -d '\t' '$data' TAXON_OCCURRENCE_DATA | cut -f$n | LC_ALL=C sort -u > '$WORK/anchor.txt'" \
    -- "$cli" lists --settings "$WORK/lists.ini" --data "$data" abundance
  OURS_NAME="surveys" compare "mdb-export | sort -u" "mdb-export" \
    sh -c "mdb-export -H -Q -d '\t' '$data' SURVEY | cut -f$(column ITEM_NAME "$data" SURVEY) | LC_ALL=C sort -u > '$WORK/anchor.txt'" \
    -- "$cli" surveys --settings "$WORK/lists.ini" --data "$data"
  rm -rf "$WORK/r2002"
done

echo "== lists: Marlpit, $count rows"
"$BUILD/bin/fenwright-make-mdb" marlpit "$WORK/MARLPIT.MDB" "$count" >/dev/null
settings 3
OURS_NAME="lists abundance" compare "mdb-export | sort -u" "mdb-export" \
  sh -c "mdb-export -H -Q -d '\t' '$WORK/MARLPIT.MDB' MAIN | cut -f$(column COUNTONE "$WORK/MARLPIT.MDB" MAIN) | LC_ALL=C sort -u > '$WORK/anchor.txt'" \
  -- "$cli" lists --settings "$WORK/lists.ini" --data "$WORK/MARLPIT.MDB" abundance
OURS_NAME="lists methods" compare "mdb-export | sort -u" "mdb-export" \
  sh -c "mdb-export -H -Q -d '\t' '$WORK/MARLPIT.MDB' USERDATA | cut -f2 | LC_ALL=C sort -u > '$WORK/anchor.txt'" \
  -- "$cli" lists --settings "$WORK/lists.ini" --data "$WORK/MARLPIT.MDB" methods
rm -f "$WORK/MARLPIT.MDB"

for shape in county many; do
  echo "== lists: MapMate export, $count lines, shape $shape"
  if [ "$shape" = county ]; then "$BUILD/bin/bench_make_data" mapmate "$WORK/export.txt" "$count"
  else "$BUILD/bin/bench_make_data" text "$WORK/export.txt" "$count" "$shape"; fi
  settings 5
  OURS_NAME="lists abundance" compare "cut | sort -u" "sort -u" \
    sh -c "tail -n +3 '$WORK/export.txt' | cut -f7 | LC_ALL=C sort -u > '$WORK/anchor.txt'" \
    -- "$cli" lists --settings "$WORK/lists.ini" --data "$WORK/export.txt" abundance
  rm -f "$WORK/export.txt"
done

if command -v psql >/dev/null && [ -z "${LISTS_SKIP_RECORDER6:-}" ]; then
  echo "== lists: Recorder 6 on PostgreSQL, $count occurrences"
  server="$WORK/pg"
  trap 'bash scripts/pg-test-server stop "$server" >/dev/null 2>&1 || true' EXIT
  bash scripts/pg-test-server start "$server" tests/support/recorder6/schema.sql >/dev/null
  set -a; source "$server/server.env"; set +a
  psql -X -q -v occurrences="$count" -f bench/recorder6_data.sql >/dev/null
  settings 6
  grep -o 'Pwd=[^;]*' "$server/odbc.txt" | cut -d= -f2- > "$WORK/password.txt"
  connection=$(sed 's/;Pwd=[^;]*//' "$server/odbc.txt")
  r6=(--settings "$WORK/lists.ini" --data "$connection" --password-file "$WORK/password.txt")
  OURS_NAME="lists abundance" compare "psql Select DISTINCT" "psql" \
    psql -X -q -c "\\copy (Select DISTINCT DATA From TAXON_OCCURRENCE_DATA Order By DATA) to '$WORK/anchor.txt'" \
    -- "$cli" lists "${r6[@]}" abundance
  OURS_NAME="lists sites" compare "psql the sites' query" "psql" \
    psql -X -q -c "\\copy (Select * From LOCATION_NAME Inner Join LOCATION On LOCATION_NAME.LOCATION_KEY = LOCATION.LOCATION_KEY) to '$WORK/anchor.txt'" \
    -- "$cli" lists "${r6[@]}" sites
  OURS_NAME="surveys" compare "psql Select DISTINCT" "psql" \
    psql -X -q -c "\\copy (Select DISTINCT ITEM_NAME From SURVEY) to '$WORK/anchor.txt'" \
    -- "$cli" surveys "${r6[@]}"
  bash scripts/pg-test-server stop "$server" >/dev/null
fi
rm -f "$WORK/anchor.txt" "$WORK/lists.ini" "$WORK/password.txt"
