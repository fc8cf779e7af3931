#!/usr/bin/env bash
# Builds, creates the scale data set once (about 1,000,000 billing lines at
# scale 10) and runs the statement against its baseline, alternating the two.
#   bash bench/income_statement/run.sh [SCALE] [ROUNDS] [type=T|P|M] [family=N] [group=N] [months=N]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="${KARVE_BUILD_DIR:-$ROOT/build-bench}"
SCALE="${1:-10}"
# The program to run: bench_income_statement (default), bench_comparative or
# bench_detail (the drill-down against the statement).
BENCH="${BENCH:-bench_income_statement}"
AS_OF="${AS_OF:-31/12/2025}"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKARVE_BUILD_TESTS=OFF >/dev/null
cmake --build "$BUILD" --target karve-db "$BENCH"
DATA="$BUILD/bench-data/scale-$SCALE"
if [ ! -d "$DATA" ]; then
    mkdir -p "$(dirname "$DATA")"
    # The password goes through standard input: a command line is public.
    printf 'bench\n' | "$BUILD/bin/karve-db" create "$DATA" --scale "$SCALE" --as-of "$AS_OF" \
        --role-password-stdin
fi
"$BUILD/bin/$BENCH" "$DATA" "$AS_OF" "${@:2}"
