#!/usr/bin/env bash
# Installs what is missing, builds, and opens the demo host with the income
# statement window on the demo database (created on first run).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
bash "$ROOT/scripts/install-deps.sh"
bash "$ROOT/scripts/build.sh"
BIN="${KARVE_BUILD_DIR:-$ROOT/build}/bin"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display found. Run it under a virtual one:"
    echo "  xvfb-run -a -s '-screen 0 1280x1024x24' bash scripts/run.sh"
    exit 1
fi
exec "$BIN/karve-host" "$@"
