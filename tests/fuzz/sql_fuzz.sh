#!/usr/bin/env bash
# Feeds generated statements through `karve-db sql`, one process each, on a
# demo database. A statement may fail with a message (exit 1 or 2); a crash,
# a hang, or a sanitizer report is a finding, kept under the report folder.
#
#   tests/fuzz/sql_fuzz.sh [BUILD_DIR] [COUNT] [SEED]
#
# With a sanitizer build: KARVE_BUILD_DIR=build-asan bash scripts/build.sh
# -DKARVE_SANITIZE=ON, then tests/fuzz/sql_fuzz.sh build-asan.
set -uo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="$(cd "${1:-$ROOT/build}" && pwd)"
COUNT="${2:-300}"
SEED="${3:-12}"
TOOL="$BUILD/bin/karve-db"
WORK="$(mktemp -d)"
REPORT="${FUZZ_REPORT_DIR:-$WORK/findings}"
mkdir -p "$WORK/statements" "$REPORT"
export KARVE_ROLE_PASSWORD=fuzz XDG_CONFIG_HOME="$WORK/config"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
"$TOOL" create "$WORK/db" --demo >/dev/null || { echo "create failed"; exit 1; }
python3 "$ROOT/tests/fuzz/generate_statements.py" "$WORK/statements" "$COUNT" "$SEED"
ok=0 refused=0 findings=0
for f in "$WORK/statements"/*.sql; do
    timeout 60 "$TOOL" sql "$WORK/db" "$f" >/dev/null 2>"$WORK/err"
    rc=$?
    if [ $rc -le 2 ] && ! grep -qE "Sanitizer|runtime error:" "$WORK/err"; then
        [ $rc -eq 0 ] && ok=$((ok + 1)) || refused=$((refused + 1))
        continue
    fi
    findings=$((findings + 1))
    cp "$f" "$REPORT/"
    { echo "exit $rc"; cat "$WORK/err"; } >"$REPORT/$(basename "$f" .sql).txt"
done
echo "statements: $COUNT, ran: $ok, refused with a message: $refused, findings: $findings"
[ $findings -eq 0 ] && rm -rf "$WORK" || echo "findings kept in $REPORT"
[ $findings -eq 0 ]
