#!/usr/bin/env bash
# Recorder 6 on a PostgreSQL server (through psqlODBC, as the tests reach it): a generated
# database of RECORDER6_OCCURRENCES occurrence records (default 1 000 000), then
#  - the ODBC engine reading every field of "Select * From TAXON_OCCURRENCE" against psql
#    copying the same query to a file;
#  - fenwright-cli exporting every record, and one survey's, against psql copying the
#    joined rows sample ⨝ occurrence ⨝ data ⨝ determination to a file;
#  - the reading with one query per row, on QUERY_PER_ROW_OCCURRENCES records.
# The server's start, the generation and the stop are timed too.
# RECORDER6_SHAPES names the generator's shapes to measure the extraction on, one after
# the other on a fresh server (default: every shape; see bench/recorder6_data.sql).
set -euo pipefail
source "$(dirname "$0")/measure.sh"
occurrences=${RECORDER6_OCCURRENCES:-1000000}
shapes=(${RECORDER6_SHAPES:-mixed longnames mothtrap vague})
server="$WORK/pg"
trap 'bash scripts/pg-test-server stop "$server" >/dev/null 2>&1 || true' EXIT
echo "== recorder6: $occurrences occurrence records on a PostgreSQL test server"
for shape in "${shapes[@]}"; do
if [ "$shape" != "${shapes[0]}" ]; then
  bash scripts/pg-test-server stop "$server" >/dev/null
fi
echo "== shape $shape"
measure "server start + schema" bash scripts/pg-test-server start "$server" tests/support/recorder6/schema.sql
set -a
source "$server/server.env"
set +a
measure "generate the database" psql -X -q -v occurrences="$occurrences" -v shape="$shape" -f bench/recorder6_data.sql
sync

fields=TAXON_OCCURRENCE_KEY,COMMENT,ZERO_ABUNDANCE,CONFIDENTIAL,VERIFIED,CHECKED,CHECKED_BY,CHECKED_DATE
fields=$fields,SURVEYORS_REF,PROVENANCE,SAMPLE_KEY,SUBSTRATE_KEY,RECORD_TYPE_KEY,ENTERED_BY,ENTRY_DATE
fields=$fields,CHANGED_BY,CHANGED_DATE,CUSTODIAN
if [ "$shape" = "${shapes[0]}" ]; then
echo " Select * From TAXON_OCCURRENCE, every field read"
OURS_NAME="ODBC engine" compare "psql \\copy to a file" "psql" \
  psql -X -q -c "\\copy (Select * From TAXON_OCCURRENCE) to '$WORK/occurrences.txt'" \
  -- "$BUILD/bin/bench_odbc_read" "$server/odbc.txt" "Select * From TAXON_OCCURRENCE" "$fields"
"$BUILD/bin/bench_odbc_read" "$server/odbc.txt" "Select * From TAXON_OCCURRENCE" "$fields" | sed 's/^/  engine: /'
fi

anchor=(psql -X -q -c "\\copy (
  Select s.SAMPLE_KEY, s.SAMPLE_TYPE_KEY, s.SPATIAL_REF, s.LOCATION_KEY, o.TAXON_OCCURRENCE_KEY, o.ENTRY_DATE,
         o.VERIFIED, d.DATA, d.MEASUREMENT_QUALIFIER_KEY, t.VAGUE_DATE_START, t.TAXON_LIST_ITEM_KEY, t.DETERMINER
  From SAMPLE s
  Join TAXON_OCCURRENCE o On o.SAMPLE_KEY = s.SAMPLE_KEY
  Left Join TAXON_OCCURRENCE_DATA d On d.TAXON_OCCURRENCE_KEY = o.TAXON_OCCURRENCE_KEY
  Left Join TAXON_DETERMINATION t On t.TAXON_OCCURRENCE_KEY = o.TAXON_OCCURRENCE_KEY) to '$WORK/joined.txt'")

# The extraction: the demo settings with source type 6, the server's ODBC text as the
# data path (its password from a file), against the anchor.
sed 's/^Data Sour:=:5/Data Sour:=:6/' examples/demo/Fenwright-demo.ini > "$WORK/recorder6.ini"
grep -o 'Pwd=[^;]*' "$server/odbc.txt" | cut -d= -f2- > "$WORK/password.txt"
connection=$(sed 's/;Pwd=[^;]*//' "$server/odbc.txt")
mkdir -p "$WORK/dmap"
ours=("$BUILD/bin/fenwright-cli" export --settings "$WORK/recorder6.ini" --data "$connection"
      --password-file "$WORK/password.txt" --dmap "$WORK/dmap/DMAPW.EXE" --program-folder "$WORK/program")
# Every filter of the filter window applied: surveys, status, dates, sites, recorders,
# vice counties (about half of each).
sites=$(psql -X -At -c "Select string_agg('[' || trim(location_key) || ']', '') From (Select location_key From location Order By location_key Limit 2500) l")
recorders=$(psql -X -At -c "Select string_agg('[' || trim(name_key) || ']', '') From (Select name_key From individual Order By name_key Limit 250) i")
vcs=$(psql -X -At -c "Select string_agg('[' || trim(admin_area_key) || ']', '') From (Select admin_area_key From admin_area Order By admin_area_key Limit 56) a")
surveys=()
while IFS= read -r name; do surveys+=(--survey "$name"); done < <(psql -X -At -c "Select item_name From survey Order By survey_key" | awk 'NR % 2 == 1')
filtered=("${ours[@]}" "${surveys[@]}" --status verified --filter-from 01/01/1980 --filter-to 31/12/2015
          --site-keys "$sites" --recorder-keys "$recorders" --vice-county-keys "$vcs")
echo " the extraction against the joined rows copied to a file"
compare "psql \\copy joined rows" "psql" "${anchor[@]}" -- "${ours[@]}"
echo "  joined rows: $(wc -l < "$WORK/joined.txt")"
echo " every filter applied"
compare "psql \\copy joined rows" "psql" "${anchor[@]}" -- "${filtered[@]}"
done
if [ -n "${QUERY_PER_ROW_OCCURRENCES:-}" ]; then
  # The recording program's own reading, a query per sample, occurrence and row, on a
  # smaller database: the gain of the streams on record.
  measure "server restart" bash -c "bash scripts/pg-test-server stop '$server' && bash scripts/pg-test-server start '$server' tests/support/recorder6/schema.sql"
  source "$server/server.env"
  psql -X -q -v occurrences="$QUERY_PER_ROW_OCCURRENCES" -v shape="${shapes[0]}" -f bench/recorder6_data.sql
  grep -o 'Pwd=[^;]*' "$server/odbc.txt" | cut -d= -f2- > "$WORK/password.txt"
  connection=$(sed 's/;Pwd=[^;]*//' "$server/odbc.txt")
  small=("$BUILD/bin/fenwright-cli" export --settings "$WORK/recorder6.ini" --data "$connection"
         --password-file "$WORK/password.txt" --dmap "$WORK/dmap/DMAPW.EXE" --program-folder "$WORK/program")
  echo " $QUERY_PER_ROW_OCCURRENCES occurrences, streams and query per row"
  measure "streams" "${small[@]}"
  measure "query per row" "${small[@]}" --query-per-row
fi
rm -rf "$WORK/occurrences.txt" "$WORK/joined.txt" "$WORK/dmap" "$WORK/program" "$WORK/recorder6.ini" "$WORK/password.txt"
measure "server stop" bash scripts/pg-test-server stop "$server"
