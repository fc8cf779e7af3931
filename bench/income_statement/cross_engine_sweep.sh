#!/usr/bin/env bash
# Runs the income statement on a stand-in folder and on a PostgreSQL database
# holding the same data set (the demo set: `karve-db create X --demo --as-of
# 31/12/2025`) under 80 option sets: four companies (1, 2, all, company 1's
# branch 2) by four periods (the year, a quarter, a month, mid-February to
# September) by five option mixes (a monthly comparative among them), and
# compares the JSON and the CSV byte for byte.
#   bash bench/income_statement/cross_engine_sweep.sh FOLDER URI [YEAR]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BIN="${KARVE_BUILD_DIR:-$ROOT/build}/bin"
FOLDER="$1"
URI="$2"
YEAR="${3:-2025}"
COMPANIES=("--company 1" "--company 2" "--company 0" "--company 1 --branch 2")
PERIODS=(
    "--from 01/01/$YEAR --to 31/12/$YEAR"
    "--from 01/04/$YEAR --to 30/06/$YEAR"
    "--from 01/11/$YEAR --to 30/11/$YEAR"
    "--from 15/02/$YEAR --to 30/09/$YEAR"
)
MIXES=(
    ""
    "--date-rule B --cost-objects"
    "--date-rule E --bank-movements --group-type T"
    "--exclude-accounts 441 --exclude-groups 101 --group-type M --base-date 30/06/$YEAR"
    "--periods month --cost-objects"
)
OUT="$(mktemp -d)"
trap 'rm -rf "$OUT"' EXIT
same=0
total=0
for company in "${COMPANIES[@]}"; do
    for period in "${PERIODS[@]}"; do
        for mix in "${MIXES[@]}"; do
            total=$((total + 1))
            differs=""
            for format in json csv; do
                # shellcheck disable=SC2086
                "$BIN/income-statement" --db "$FOLDER" $company $period $mix --format $format \
                    >"$OUT/standin.$format" 2>"$OUT/standin.err" || true
                # shellcheck disable=SC2086
                "$BIN/income-statement" --db "$URI" $company $period $mix --format $format \
                    >"$OUT/server.$format" 2>"$OUT/server.err" || true
                if ! cmp -s "$OUT/standin.$format" "$OUT/server.$format" ||
                    ! cmp -s "$OUT/standin.err" "$OUT/server.err"; then
                    differs="$differs $format"
                fi
            done
            if [ -z "$differs" ]; then
                same=$((same + 1))
            else
                echo "DIFFERENT ($differs ): $company $period $mix"
            fi
        done
    done
done
echo "$same of $total option sets print the same JSON and CSV on both engines"
[ "$same" -eq "$total" ]
