#!/usr/bin/env bash
# Grid reference text to WGS 84 positions: Fenwright against PROJ's proj_trans.
set -euo pipefail
echo "== grid: conversions per second"
"$BUILD/bin/bench_grid_conversion" "${GRID_POINTS:-1000000}"
