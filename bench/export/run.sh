#!/usr/bin/env bash
# Builds (Release), creates the data set once and alternates the streamed
# export with the direct libxlsxwriter floor over several rounds; prints each
# run and the min/median/max of the ratio streamed / direct.
#   bash bench/export/run.sh [ROWS] [ROUNDS]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="${KARVE_BUILD_DIR:-$ROOT/build-rel}"
ROWS="${1:-200000}"
ROUNDS="${2:-5}"
if [ -z "${KARVE_NO_BUILD:-}" ]; then
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$BUILD" --target bench_export
fi
DATA="$BUILD/bench-data/export-$ROWS"
if [ ! -d "$DATA" ]; then
    mkdir -p "$(dirname "$DATA")"
    "$BUILD/bin/bench_export" create "$DATA" "$ROWS"
fi
ratios=()
cpu=()
for round in $(seq "$ROUNDS"); do
    d=$("$BUILD/bin/bench_export" direct "$DATA" | tail -2)
    s=$("$BUILD/bin/bench_export" streamed "$DATA" | tail -2)
    echo "round $round direct:   $(echo $d)"
    echo "round $round streamed: $(echo $s)"
    ds=${d#*seconds=}; ds=${ds%% *}
    ss=${s#*seconds=}; ss=${ss%% *}
    dc=${d#*processor }; dc=${dc%% *}
    sc=${s#*processor }; sc=${sc%% *}
    ratios+=("$(awk -v a="$ss" -v b="$ds" 'BEGIN { printf "%.3f", a / b }')")
    cpu+=("$(awk -v a="$sc" -v b="$dc" 'BEGIN { printf "%.3f", a / b }')")
done
spread() {
    sort -n | awk -v what="$1" '{ r[NR] = $1 } END {
        m = (NR % 2) ? r[(NR + 1) / 2] : (r[NR / 2] + r[NR / 2 + 1]) / 2
        printf "%s: min %.3f median %.3f max %.3f (%d rounds)\n", what, r[1], m, r[NR], NR }'
}
printf '%s\n' "${ratios[@]}" | spread "ratio streamed / direct, wall time"
printf '%s\n' "${cpu[@]}" | spread "ratio streamed / direct, processor time"
