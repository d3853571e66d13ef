#!/usr/bin/env bash
# Builds and runs the benchmarks of steps 20 and 22 on a private PostgreSQL cluster of their own,
# started here and stopped at the end: the tool against a bare libpq loop, then the program on
# the report plan from the terminal and in its window under Xvfb (bench/bancada_janela.sh), and
# the backup check's search of a folder of thousands of files (bench/bancada_backup).
#   scripts/bench.sh [ROUNDS]
# MANUTENCAO_PG_PORT picks the cluster's port (default 54339).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh libpq-dev xdotool bc time
build=build-bench
scripts/setup.sh "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF

state=$(mktemp -d /tmp/manutencao-bench.XXXXXX)
MANUTENCAO_PG_PORT=${MANUTENCAO_PG_PORT:-54339} tests/support/pg_cluster.sh start "$state"
trap 'tests/support/pg_cluster.sh stop "$state"; rm -rf "$state"' EXIT
socket=$(cat "$state/socket_dir")
port=$(cat "$state/port")
psql -h "$socket" -p "$port" -U postgres -d postgres -qc "create schema bench"
MANUTENCAO_CONEXAO="DriverID=PG;Database=postgres;Server=$socket;Port=$port;User_Name=postgres;Schema=bench" \
    "$build/bench/bench_etapas" tests/fixtures/erp_schema.sql "${1:-5}"
bench/bancada_janela.sh "$build" "$socket" "$port"
"$build/bench/bancada_backup"
