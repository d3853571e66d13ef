#!/usr/bin/env bash
# Sets up, builds and runs every test (the private PostgreSQL cluster starts and stops with them).
# MANUTENCAO_SANITIZE=1 builds and runs with the address and undefined-behaviour sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${MANUTENCAO_SANITIZE:-0}" = 1 ]; then
    build=build-sanitize
    scripts/setup.sh "$build" -DMANUTENCAO_SANITIZE=ON
    export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
else
    build=build
    scripts/setup.sh "$build"
fi
cd "$build"
ctest -j"$(nproc)" --output-on-failure --timeout 300
