#!/usr/bin/env bash
# Generated Recorder 2002 databases (NBNDATA.MDB and the dictionary NBNDICT.MDB) of
# several shapes and sizes through fenwright-cli against mdb-export of the tables the
# run reads; then the same with a survey filter that selects every second survey (the
# anchor then exports SURVEY and SURVEY_EVENT too).
#
# RECORDER_OCCURRENCES: the sizes (default "1000000 4000000"); RECORDER_SHAPES: the
# shapes (default "county moth-trap casual", see tests/support/recorder_generator.h);
# sizes above a million are measured in RECORDER_LARGE_ROUNDS rounds (default 1: their
# peak memory is the figure that matters, and one run of them takes minutes).
set -euo pipefail
source "$(dirname "$0")/measure.sh"
counts=${RECORDER_OCCURRENCES:-1000000 4000000}
shapes=${RECORDER_SHAPES:-county moth-trap casual}
folder="$WORK/recorder2002"

# The tables of one run: the sample loop and its per-occurrence queries, the names.
tables="SAMPLE TAXON_OCCURRENCE TAXON_OCCURRENCE_DATA TAXON_DETERMINATION"
export_tables() {  # the command that exports the given data tables and the dictionary
  echo "for t in $*; do mdb-export '$folder/NBNDATA.MDB' \$t > '$WORK/'\$t.csv; done &&" \
       "for t in TAXON_LIST_ITEM TAXON; do mdb-export '$folder/NBNDICT.MDB' \$t > '$WORK/'\$t.csv; done"
}

# The demo settings with source type 1; the filtered run selects every second survey.
sed 's/^Data Sour:=:5/Data Sour:=:1/' examples/demo/Fenwright-demo.ini > "$WORK/recorder2002.ini"
mkdir -p "$WORK/dmap"
ours_all=("$BUILD/bin/fenwright-cli" export --settings "$WORK/recorder2002.ini" --data "$folder/NBNDATA.MDB"
          --dmap "$WORK/dmap/DMAPW.EXE" --program-folder "$WORK/program")
rounds=$ROUNDS
for count in $counts; do
  ROUNDS=$rounds
  [ "$count" -gt 1000000 ] && ROUNDS=${RECORDER_LARGE_ROUNDS:-1}
  for shape in $shapes; do
    echo "== recorder2002: $count-occurrence Recorder 2002 database, shape $shape, through fenwright-cli"
    rm -rf "$folder"
    mkdir -p "$folder"
    measure "bench_make_data" "$BUILD/bin/bench_make_data" recorder2002 "$folder" "$count" "$shape"
    du -m "$folder/NBNDATA.MDB" "$folder/NBNDICT.MDB" | sed "s|$folder/||" | awk '{ printf "  %-28s %8d MiB\n", $2, $1 }'
    surveys=()
    while IFS= read -r name; do surveys+=(--survey "$name"); done < <(
      "$BUILD/bin/fenwright-cli" surveys --settings "$WORK/recorder2002.ini" --data "$folder/NBNDATA.MDB" | awk 'NR % 2 == 0')
    echo "  survey filter: $(( ${#surveys[@]} / 2 )) of $(mdb-export -H "$folder/NBNDATA.MDB" SURVEY | wc -l) surveys"
    sync
    echo " all surveys"
    compare "mdb-export 6 tables" mdb-export sh -c "$(export_tables $tables)" -- "${ours_all[@]}"
    echo " every second survey"
    compare "mdb-export 8 tables" mdb-export sh -c "$(export_tables $tables SURVEY SURVEY_EVENT)" -- "${ours_all[@]}" "${surveys[@]}"
    rm -f "$WORK"/*.csv
  done
done
ROUNDS=$rounds
if [ -n "${QUERY_PER_ROW_OCCURRENCES:-}" ]; then
  # The reading query by query, as the recording program does, on a smaller database.
  "$BUILD/bin/fenwright-make-mdb" recorder2002 "$WORK/small" "$QUERY_PER_ROW_OCCURRENCES" >/dev/null
  small=("$BUILD/bin/fenwright-cli" export --settings "$WORK/recorder2002.ini" --data "$WORK/small/NBNDATA.MDB"
         --dmap "$WORK/dmap/DMAPW.EXE" --program-folder "$WORK/program")
  echo " $QUERY_PER_ROW_OCCURRENCES occurrences, streams and query per row"
  measure "streams" "${small[@]}"
  measure "query per row" "${small[@]}" --query-per-row
  rm -rf "$WORK/small"
fi
rm -rf "$folder" "$WORK"/*.csv "$WORK"/*.ini "$WORK/dmap" "$WORK/program"
