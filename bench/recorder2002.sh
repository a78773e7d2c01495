#!/usr/bin/env bash
# A generated Recorder 2002 database (NBNDATA.MDB and the dictionary NBNDICT.MDB) through
# fenwright-cli against mdb-export of the tables the run reads; then the same with a
# survey filter that selects every second survey (the anchor then exports SURVEY and
# SURVEY_EVENT too).
set -euo pipefail
source "$(dirname "$0")/measure.sh"
count=${RECORDER_OCCURRENCES:-1000000}
folder="$WORK/recorder2002"
echo "== recorder2002: $count-occurrence Recorder 2002 database through fenwright-cli"
measure "fenwright-make-mdb" "$BUILD/bin/fenwright-make-mdb" recorder2002 "$folder" "$count"
du -m "$folder/NBNDATA.MDB" "$folder/NBNDICT.MDB" | sed "s|$folder/||" | awk '{ printf "  %-28s %8d MiB\n", $2, $1 }'

# The tables of one run: the sample loop and its per-occurrence queries, the names.
tables="SAMPLE TAXON_OCCURRENCE TAXON_OCCURRENCE_DATA TAXON_DETERMINATION"
export_tables() {  # the command that exports the given data tables and the dictionary
  echo "for t in $*; do mdb-export '$folder/NBNDATA.MDB' \$t > '$WORK/'\$t.csv; done &&" \
       "for t in TAXON_LIST_ITEM TAXON; do mdb-export '$folder/NBNDICT.MDB' \$t > '$WORK/'\$t.csv; done"
}

# Settings files are CR LF text: the demo settings with source type 1, then with every
# second survey selected instead of "All Surveys".
sed 's/^Data Sour:=:5/Data Sour:=:1/' examples/demo/Fenwright-demo.ini > "$WORK/recorder2002.ini"
grep -v '^Survey   :=:' "$WORK/recorder2002.ini" > "$WORK/surveys.ini"
mdb-export -H -Q -d $'\t' "$folder/NBNDATA.MDB" SURVEY | cut -f2 | awk 'NR % 2 == 0' |
  while IFS= read -r name; do printf 'Survey   :=:%s\r\n' "$name"; done >> "$WORK/surveys.ini"
echo "  survey filter: $(grep -c '^Survey' "$WORK/surveys.ini") of $(mdb-export -H "$folder/NBNDATA.MDB" SURVEY | wc -l) surveys"

ours_all=("$BUILD/bin/fenwright-cli" export --settings "$WORK/recorder2002.ini" --data "$folder/NBNDATA.MDB"
          --dmap "$WORK/dmap/DMAPW.EXE" --program-folder "$WORK/program")
ours_surveys=("${ours_all[@]}")
ours_surveys[3]="$WORK/surveys.ini"

# Whether this build reads Recorder 2002 at all, tried on a small database.
"$BUILD/bin/fenwright-make-mdb" recorder2002 "$WORK/probe" 20
refusal=$("$BUILD/bin/fenwright-cli" export --settings "$WORK/recorder2002.ini" --data "$WORK/probe/NBNDATA.MDB" \
            --dmap "$WORK/dmap/DMAPW.EXE" --program-folder "$WORK/program" 2>&1 >/dev/null || true)
rm -rf "$WORK/probe"
sync
if [[ $refusal == *"Is Not Available"* ]]; then
  echo "  fenwright-cli does not read Recorder 2002 in this build (\"${refusal%%$'\n'*}\"): anchors only"
  measure "mdb-export 6 tables" sh -c "$(export_tables $tables)"
  measure "mdb-export 8 tables" sh -c "$(export_tables $tables SURVEY SURVEY_EVENT)"
else
  echo " all surveys"
  compare "mdb-export 6 tables" mdb-export sh -c "$(export_tables $tables)" -- "${ours_all[@]}"
  echo " every second survey"
  compare "mdb-export 8 tables" mdb-export sh -c "$(export_tables $tables SURVEY SURVEY_EVENT)" -- "${ours_surveys[@]}"
fi
rm -rf "$folder" "$WORK"/*.csv "$WORK"/*.ini "$WORK/dmap" "$WORK/program"
