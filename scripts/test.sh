#!/usr/bin/env bash
# Installs what is missing, builds and runs every test headless. The server
# tests run against a private PostgreSQL cluster in a temporary folder, which
# is stopped and removed at the end whatever the outcome.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
bash "$ROOT/scripts/install-deps.sh"
bash "$ROOT/scripts/build.sh" "$@"

PG_DIR="$(mktemp -d /tmp/karve-pg.XXXXXX)"
cleanup() {
    bash "$ROOT/scripts/pg-local.sh" stop "$PG_DIR" >/dev/null 2>&1 || true
    rm -rf "$PG_DIR"
}
trap cleanup EXIT
KARVE_TEST_PG_URI="$(bash "$ROOT/scripts/pg-local.sh" start "$PG_DIR" | tail -n 1)"
export KARVE_TEST_PG_URI

cd "${KARVE_BUILD_DIR:-$ROOT/build}"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)"
