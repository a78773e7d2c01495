# Shared by the benchmark scripts: measure NAME COMMAND... prints wall seconds and peak
# RSS (MiB) of one command and leaves them in $SECONDS_TAKEN and $PEAK_MIB.
measure() {
  local name=$1; shift
  /usr/bin/time -o "$WORK/time.txt" -f "%e %M" "$@" >/dev/null 2>"$WORK/stderr.txt" || {
    echo "  $name failed:" >&2; tail -5 "$WORK/stderr.txt" >&2; return 1; }
  SECONDS_TAKEN=$(tail -1 "$WORK/time.txt" | awk '{print $1}')
  PEAK_MIB=$(tail -1 "$WORK/time.txt" | awk '{printf "%.1f", $2/1024}')
  printf '  %-28s %8.2f s  %8.1f MiB peak\n' "$name" "$SECONDS_TAKEN" "$PEAK_MIB"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
# The machine's speed varies from run to run: whole-program benchmarks measure both
# programs BENCH_ROUNDS times, alternating, and report every round and the median ratio.
ROUNDS=${BENCH_ROUNDS:-3}
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

# compare ANCHOR_NAME RATIO_LABEL ANCHOR_COMMAND... -- FENWRIGHT_COMMAND...
# measures both commands in alternating rounds and prints each ratio and the median
# ($OURS_NAME names Fenwright's command; by default "fenwright-cli export").
compare() {
  local anchor=$1 label=$2
  shift 2
  local theirs_command=() ours_command=() ratios=() round theirs
  while [ "$1" != -- ]; do theirs_command+=("$1"); shift; done
  shift
  ours_command=("$@")
  for round in $(seq "$ROUNDS"); do
    echo " round $round"
    measure "$anchor" "${theirs_command[@]}"
    theirs=$SECONDS_TAKEN
    measure "${OURS_NAME:-fenwright-cli export}" "${ours_command[@]}"
    ratios+=("$(ratio "$SECONDS_TAKEN" "$theirs")")
    echo "  time ratio (fenwright / $label): ${ratios[-1]}"
  done
  echo "  median time ratio over $ROUNDS rounds: $(median "${ratios[@]}")"
}
