#!/usr/bin/env bash
# Runs the income statement on a stand-in folder and on a PostgreSQL database
# holding the same data set, under six option sets, and compares every
# figure of the six queries (relative 1e-9).
#   bash bench/income_statement/cross_engine.sh FOLDER URI [DD/MM/YYYY(end)]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BIN="${KARVE_BUILD_DIR:-$ROOT/build}/bin"
FOLDER="$1"
URI="$2"
END="${3:-31/12/2025}"
YEAR="${END##*/}"
FROM="01/01/$YEAR"
OPTIONS=(
    ""
    "--date-rule B --cost-objects"
    "--date-rule E --bank-movements"
    "--exclude-accounts 441 --exclude-groups 101"
    "--group-type T --date-rule C"
    "--group-type M --base-date 30/06/$YEAR"
)
OUT="$(mktemp -d)"
trap 'rm -rf "$OUT"' EXIT
status=0
for i in "${!OPTIONS[@]}"; do
    # shellcheck disable=SC2086
    "$BIN/income-statement" --db "$FOLDER" --company 1 --from "$FROM" --to "$END" ${OPTIONS[$i]} \
        >"$OUT/standin.json" 2>/dev/null
    # shellcheck disable=SC2086
    "$BIN/income-statement" --db "$URI" --company 1 --from "$FROM" --to "$END" ${OPTIONS[$i]} \
        >"$OUT/server.json" 2>/dev/null
    if python3 - "$OUT/standin.json" "$OUT/server.json" <<'PY'; then
import json, sys
a, b = (json.load(open(p)) for p in sys.argv[1:3])
def same(x, y, where):
    if isinstance(x, dict) and isinstance(y, dict):
        return x.keys() == y.keys() and all(same(x[k], y[k], where + "/" + k) for k in x)
    if isinstance(x, list) and isinstance(y, list):
        return len(x) == len(y) and all(same(p, q, where) for p, q in zip(x, y))
    if isinstance(x, (int, float)) and isinstance(y, (int, float)):
        ok = abs(x - y) <= 1e-9 * max(abs(x), abs(y), 1e-300)
    else:
        ok = x == y
    if not ok:
        print("  differs at", where, x, y)
    return ok
rows = sum(len(v) for v in a.values() if isinstance(v, list))
print("  %d rows compared" % rows)
sys.exit(0 if same(a, b, "") else 1)
PY
        echo "same: ${OPTIONS[$i]:-(defaults)}"
    else
        echo "DIFFERENT: ${OPTIONS[$i]:-(defaults)}"
        status=1
    fi
done
exit $status
