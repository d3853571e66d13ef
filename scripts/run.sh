#!/usr/bin/env bash
# Sets up, builds and starts the tool on the sample installation.
#
# No Oracle server can exist on this machine, so the tool works on a private PostgreSQL cluster
# standing in for it (kept in MANUTENCAO_AMOSTRA, by default /var/tmp/manutencao-amostra, on port
# MANUTENCAO_PG_PORT, by default 54330, and loaded when missing). Set MANUTENCAO_CONEXAO yourself to
# use another database.
# MANUTENCAO_TESTA_USUARIOS_LOGADOS=1 ticks the stored option "Testa usuários logados" and, on the
# sample, puts a few logins in USU_LOG (sample/usuarios_logados.sql), so the logged-users window
# shows before the update window.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != offscreen ]; then
    echo "There is no display to show the tool's window on. Start it under a virtual X server:" >&2
    echo "  xvfb-run -a scripts/run.sh" >&2
    exit 1
fi

scripts/setup.sh build

if [ -z "${MANUTENCAO_CONEXAO:-}" ]; then
    state=build/amostra-state
    amostra=${MANUTENCAO_AMOSTRA:-/var/tmp/manutencao-amostra}
    MANUTENCAO_PG_PORT=${MANUTENCAO_PG_PORT:-54330} \
        tests/support/pg_cluster.sh start "$state" "$amostra"
    trap 'tests/support/pg_cluster.sh stop "$state"' EXIT
    socket=$(cat "$state/socket_dir")
    port=$(cat "$state/port")
    base="DriverID=PG;Database=postgres;Server=$socket;Port=$port;User_Name=postgres"
    export MANUTENCAO_CONEXAO="$base;Schema=vindara"
    if [ "$(psql -h "$socket" -p "$port" -U postgres -d postgres -Atc \
        "select count(*) from pg_namespace where nspname = 'vindara'")" = 0 ]; then
        echo "Loading the sample installation..."
        psql -h "$socket" -p "$port" -U postgres -d postgres -qc "create schema vindara"
        build/carrega_sql tests/fixtures/erp_schema.sql sample/vindara_amostra.sql
    fi
    if [ "${MANUTENCAO_TESTA_USUARIOS_LOGADOS:-}" = 1 ]; then
        build/carrega_sql sample/usuarios_logados.sql
        echo "Sample logins loaded into USU_LOG; the option \"Testa usuários logados\" is ticked."
    fi
    echo "Database: the sample installation, schema vindara of the private PostgreSQL cluster in"
    echo "$amostra (standing in for the Oracle schema; no Oracle server here)."
fi
export MANUTENCAO_DRIVES=${MANUTENCAO_DRIVES:-$PWD/build/drives}
mkdir -p "$MANUTENCAO_DRIVES/c"
build/manutencao
