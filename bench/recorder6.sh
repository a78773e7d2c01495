#!/usr/bin/env bash
# Recorder 6 on a PostgreSQL server (through psqlODBC, as the tests reach it): a generated
# database of RECORDER6_OCCURRENCES occurrence records (default 1 000 000), then
#  - the ODBC engine reading every field of "Select * From TAXON_OCCURRENCE" against psql
#    copying the same query to a file;
#  - the anchor of the Recorder 6 extraction: psql copying the joined rows sample ⨝
#    occurrence ⨝ data ⨝ determination to a file (the extraction's run is measured
#    against it once the extraction exists).
# The server's start, the generation and the stop are timed too.
set -euo pipefail
source "$(dirname "$0")/measure.sh"
occurrences=${RECORDER6_OCCURRENCES:-1000000}
server="$WORK/pg"
trap 'bash scripts/pg-test-server stop "$server" >/dev/null 2>&1 || true' EXIT
echo "== recorder6: $occurrences occurrence records on a PostgreSQL test server"
measure "server start + schema" bash scripts/pg-test-server start "$server" tests/support/recorder6/schema.sql
set -a
source "$server/server.env"
set +a
measure "generate the database" psql -X -q -v occurrences="$occurrences" -f bench/recorder6_data.sql
sync

fields=TAXON_OCCURRENCE_KEY,COMMENT,ZERO_ABUNDANCE,CONFIDENTIAL,VERIFIED,CHECKED,CHECKED_BY,CHECKED_DATE
fields=$fields,SURVEYORS_REF,PROVENANCE,SAMPLE_KEY,SUBSTRATE_KEY,RECORD_TYPE_KEY,ENTERED_BY,ENTRY_DATE
fields=$fields,CHANGED_BY,CHANGED_DATE,CUSTODIAN
echo " Select * From TAXON_OCCURRENCE, every field read"
OURS_NAME="ODBC engine" compare "psql \\copy to a file" "psql" \
  psql -X -q -c "\\copy (Select * From TAXON_OCCURRENCE) to '$WORK/occurrences.txt'" \
  -- "$BUILD/bin/bench_odbc_read" "$server/odbc.txt" "Select * From TAXON_OCCURRENCE" "$fields"
"$BUILD/bin/bench_odbc_read" "$server/odbc.txt" "Select * From TAXON_OCCURRENCE" "$fields" | sed 's/^/  engine: /'

echo " the extraction's anchor: joined rows to a file"
measure "psql \\copy joined rows" psql -X -q -c "\\copy (
  Select s.SAMPLE_KEY, s.SAMPLE_TYPE_KEY, s.SPATIAL_REF, s.LOCATION_KEY, o.TAXON_OCCURRENCE_KEY, o.ENTRY_DATE,
         o.VERIFIED, d.DATA, d.MEASUREMENT_QUALIFIER_KEY, t.VAGUE_DATE_START, t.TAXON_LIST_ITEM_KEY, t.DETERMINER
  From SAMPLE s
  Join TAXON_OCCURRENCE o On o.SAMPLE_KEY = s.SAMPLE_KEY
  Left Join TAXON_OCCURRENCE_DATA d On d.TAXON_OCCURRENCE_KEY = o.TAXON_OCCURRENCE_KEY
  Left Join TAXON_DETERMINATION t On t.TAXON_OCCURRENCE_KEY = o.TAXON_OCCURRENCE_KEY) to '$WORK/joined.txt'"
echo "  joined rows: $(wc -l < "$WORK/joined.txt")"
rm -f "$WORK/occurrences.txt" "$WORK/joined.txt"
measure "server stop" bash scripts/pg-test-server stop "$server"
