#!/usr/bin/env bash
# Starts income statement runs with different value lists at the same instant
# on one database and compares each output with the same run made alone.
# Usage: concurrent_runs.sh DB [PAIRS] [ROUNDS_OF_EIGHT]   (needs a build in build/)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BIN="${KARVE_BUILD_DIR:-$ROOT/build}/bin/income-statement"
DB="$1"
PAIRS="${2:-50}"
EIGHTS="${3:-10}"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
COMMON=(--db "$DB" --company 1 --from 01/01/2024 --to 31/12/2024)
VARIANTS=(
    "--warehouses 1 --exclude-groups 101"
    "--warehouses 2,3 --exclude-groups 201,202"
    "--warehouses 1,2 --exclude-accounts 1,2"
    "--warehouses 3 --categories 1"
    "--warehouses 1,3 --exclude-groups 102,103"
    "--warehouses 2 --categories 2 --exclude-groups 301"
    "--warehouses 1,2,3"
    "--warehouses 3,1 --exclude-accounts 3 --exclude-groups 104"
)
for i in "${!VARIANTS[@]}"; do
    # shellcheck disable=SC2086
    "$BIN" "${COMMON[@]}" ${VARIANTS[$i]} >"$WORK/alone.$i"
done
runs=0
wrong=0
failed=0
check() { # variant output status
    runs=$((runs + 1))
    if [ "$3" -ne 0 ]; then
        failed=$((failed + 1))
    elif ! cmp -s "$WORK/alone.$1" "$2"; then
        wrong=$((wrong + 1))
    fi
}
launch() { # slot variant
    # shellcheck disable=SC2086
    "$BIN" "${COMMON[@]}" ${VARIANTS[$2]} >"$WORK/out.$1" 2>"$WORK/err.$1" &
    PIDS[$1]=$!
    VAR[$1]=$2
}
for ((r = 0; r < PAIRS; r++)); do
    launch 0 0
    launch 1 1
    for s in 0 1; do
        st=0
        wait "${PIDS[$s]}" || st=$?
        check "${VAR[$s]}" "$WORK/out.$s" "$st"
    done
done
for ((r = 0; r < EIGHTS; r++)); do
    for s in 0 1 2 3 4 5 6 7; do launch "$s" "$s"; done
    for s in 0 1 2 3 4 5 6 7; do
        st=0
        wait "${PIDS[$s]}" || st=$?
        check "${VAR[$s]}" "$WORK/out.$s" "$st"
        [ "$st" -eq 0 ] || cat "$WORK/err.$s" >&2
    done
done
distinct=$(cat "$WORK"/alone.* | md5sum >/dev/null; for f in "$WORK"/alone.*; do md5sum <"$f"; done | sort -u | wc -l)
echo "runs=$runs wrong=$wrong failed=$failed distinct_solo_outputs=$distinct"
[ "$wrong" -eq 0 ] && [ "$failed" -eq 0 ]
