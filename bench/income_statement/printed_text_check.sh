#!/usr/bin/env bash
# Prints the statement (PDF) under ten option sets with two builds of
# income-statement and compares the pages' text (pdftotext), the print time
# of the page headers left out.
#   bash bench/income_statement/printed_text_check.sh BEFORE_BIN AFTER_BIN FOLDER|URI [YEAR]
set -euo pipefail
BEFORE="$1"
AFTER="$2"
DB="$3"
Y="${4:-2025}"
SETS=(
    "--company 1 --from 01/01/$Y --to 31/12/$Y"
    "--company 1 --from 01/01/$Y --to 31/12/$Y --date-rule B --cost-objects"
    "--company 1 --from 01/01/$Y --to 31/12/$Y --date-rule E --bank-movements --group-type T"
    "--company 1 --from 01/01/$Y --to 31/12/$Y --exclude-accounts 441 --exclude-groups 101 --group-type M"
    "--company 2 --from 01/04/$Y --to 30/06/$Y"
    "--company 0 --from 15/02/$Y --to 30/09/$Y --group-type T"
    "--company 1 --branch 2 --from 01/11/$Y --to 30/11/$Y --cost-objects"
    "--company 1 --from 01/01/$Y --to 31/12/$Y --periods month"
    "--company 0 --from 01/01/$Y --to 31/12/$Y --periods quarter --cost-objects"
    "--company 1 --from 01/01/$Y --to 31/12/$Y --compare previous-year --group-type T"
)
OUT="$(mktemp -d)"
trap 'rm -rf "$OUT"' EXIT
same=0
for options in "${SETS[@]}"; do
    for side in before after; do
        bin="$BEFORE"
        [ "$side" = after ] && bin="$AFTER"
        # shellcheck disable=SC2086
        "$bin" --db "$DB" $options --format pdf --output "$OUT/$side.pdf"
        pdftotext -layout "$OUT/$side.pdf" - | grep -v -E '[0-9]{2}:[0-9]{2}' >"$OUT/$side.txt" || true
    done
    if cmp -s "$OUT/before.txt" "$OUT/after.txt"; then
        same=$((same + 1))
    else
        echo "DIFFERENT: $options"
        diff "$OUT/before.txt" "$OUT/after.txt" | head -10 || true
    fi
done
echo "$same of ${#SETS[@]} printed statements have the same text"
[ "$same" -eq "${#SETS[@]}" ]
