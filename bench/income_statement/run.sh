#!/usr/bin/env bash
# Builds, creates the scale data set once (about 1,000,000 billing lines at
# scale 10) and runs the statement against its baseline.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="${KARVE_BUILD_DIR:-$ROOT/build-bench}"
SCALE="${1:-10}"
# The program to run: bench_income_statement (default) or bench_comparative.
BENCH="${BENCH:-bench_income_statement}"
AS_OF="${AS_OF:-31/12/2025}"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKARVE_BUILD_TESTS=OFF >/dev/null
cmake --build "$BUILD" --target karve-db "$BENCH"
DATA="$BUILD/bench-data/scale-$SCALE"
if [ ! -d "$DATA" ]; then
    mkdir -p "$(dirname "$DATA")"
    "$BUILD/bin/karve-db" create "$DATA" --scale "$SCALE" --as-of "$AS_OF" --role-password bench
fi
"$BUILD/bin/$BENCH" "$DATA" "$AS_OF"
