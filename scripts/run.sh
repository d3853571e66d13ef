#!/usr/bin/env bash
# Sets up, builds and starts the tool.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display: start the tool under a virtual X server with" >&2
    echo "  xvfb-run -a scripts/run.sh" >&2
    exit 1
fi
exec build/manutencao
