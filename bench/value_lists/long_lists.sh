#!/usr/bin/env bash
# Times the income statement with long value lists against the same run
# without them, on a stand-in folder or a server URI. Each of the four lists
# (warehouses, categories, accounts and groups left out) alone, then all four
# at once, get N codes each: the
# warehouses and categories the plain run uses, then codes that match
# nothing (five digits, so 20,000 of them fit in one argument), and every
# run must print the same bytes as the plain one.
# Usage: long_lists.sh DB [ROUNDS] [N ...]   (needs a build; default N: 1000 20000)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BIN="${KARVE_BUILD_DIR:-$ROOT/build}/bin"
DB="$1"
ROUNDS="${2:-3}"
shift $(($# < 2 ? $# : 2))
SIZES=("$@")
[ ${#SIZES[@]} -gt 0 ] || SIZES=(1000 20000)
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
COMMON=(--db "$DB" --company 1 --from 01/01/2025 --to 31/12/2025)

column() { # statement: the first column of its rows, joined by commas
    printf '%s\n' "$1" | "$BIN/karve-db" sql "$DB" - | tail -n +2 | cut -f1 | paste -sd, -
}
WAREHOUSES=$(column "SELECT codigo_almoxarifado FROM karve_mat.almoxarifado WHERE codigo_empresa = 1 AND ativo = 1 ORDER BY 1")
CATEGORIES=$(column "SELECT sequencial_categoria_entrada FROM karve_mat.categoria_nota_entrada ORDER BY 1")

filled() { # known-codes count: the known codes, then codes no row has, N in all
    local known="$1" n="$2" have
    have=$(printf '%s' "$known" | tr ',' '\n' | grep -c . || true)
    { [ -n "$known" ] && printf '%s\n' "$known" | tr ',' '\n'; seq 10001 $((10000 + n - have)); } |
        paste -sd, -
}

ms_of() { # output-file args...: runs once, prints milliseconds
    local out="$1" start end
    shift
    start=$(date +%s%N)
    "$BIN/income-statement" "${COMMON[@]}" "$@" >"$out"
    end=$(date +%s%N)
    echo $(((end - start) / 1000000))
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)]}'; }

declare -A TIMES
for n in "${SIZES[@]}"; do
    filled "$WAREHOUSES" "$n" >"$WORK/w.$n"
    filled "$CATEGORIES" "$n" >"$WORK/c.$n"
    filled "" "$n" >"$WORK/x.$n"
done
CASES=(warehouses categories exclude-accounts exclude-groups all)
options() { # case n: the run's list options
    case "$1" in
    warehouses) echo "--warehouses $(cat "$WORK/w.$2")" ;;
    categories) echo "--categories $(cat "$WORK/c.$2")" ;;
    exclude-*) echo "--$1 $(cat "$WORK/x.$2")" ;;
    all) echo "--warehouses $(cat "$WORK/w.$2") --categories $(cat "$WORK/c.$2")" \
        "--exclude-accounts $(cat "$WORK/x.$2") --exclude-groups $(cat "$WORK/x.$2")" ;;
    esac
}
for ((r = 0; r < ROUNDS; r++)); do
    TIMES[plain]+="$(ms_of "$WORK/plain.json") "
    for n in "${SIZES[@]}"; do
        for c in "${CASES[@]}"; do
            # shellcheck disable=SC2046
            TIMES[$c.$n]+="$(ms_of "$WORK/lists.json" $(options "$c" "$n")) "
            cmp -s "$WORK/plain.json" "$WORK/lists.json" || {
                echo "$c with $n codes changed the output" >&2
                exit 1
            }
        done
    done
done
plain=$(printf '%s\n' ${TIMES[plain]} | median)
echo "no lists: ${TIMES[plain]}ms, median ${plain} ms"
for n in "${SIZES[@]}"; do
    for c in "${CASES[@]}"; do
        m=$(printf '%s\n' ${TIMES[$c.$n]} | median)
        echo "$c, $n codes: ${TIMES[$c.$n]}ms, median $m ms, ratio" \
            "$(awk -v a="$m" -v b="$plain" 'BEGIN {printf "%.2f", a / b}')"
    done
done
