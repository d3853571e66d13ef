#!/usr/bin/env bash
# Sets up, builds and starts the tool on the sample installation.
#
# No Oracle server can exist on this machine, so the tool works on a private PostgreSQL cluster
# standing in for it (kept in MANUTENCAO_AMOSTRA, by default /var/tmp/manutencao-amostra, on port
# MANUTENCAO_PG_PORT, by default 54330, and loaded when missing). Several runs may share the
# cluster: the first starts it, the last to end stops it. Set MANUTENCAO_CONEXAO yourself to use
# another database.
# MANUTENCAO_TESTA_USUARIOS_LOGADOS=1 ticks the stored option "Testa usuários logados" and, on the
# sample, puts a few logins in USU_LOG (sample/usuarios_logados.sql), so the logged-users window
# shows before the update window.
# Each start dates the sample's night backup now (MANUTENCAO_AMOSTRA_SEM_BACKUP=1 removes it).
#
#   scripts/run.sh relatorios   runs steps 20 to 22 instead of the shipped step 09, on a copy of the
#                               sample with five thousand more romaneios (schema vindara_relatorios)
#   scripts/run.sh [relatorios] --executar [OPTION...]
#   scripts/run.sh [relatorios] --simular [OPTION...]
#                               the update, or its dry run, from the terminal: no display needed;
#                               further options go to the tool (--desconectar-usuarios)
set -euo pipefail
cd "$(dirname "$0")/.."

schema=vindara
program=manutencao
samples=(sample/vindara_amostra.sql)
if [ "${1:-}" = relatorios ]; then
    schema=vindara_relatorios
    program=manutencao_demonstracao
    samples+=(sample/romaneios_demonstracao.sql)
    shift
fi
terminal=false
case "${1:-}" in
--executar | --simular) terminal=true ;;
"") ;;
*)
    echo "usage: scripts/run.sh [relatorios] [--executar | --simular] [OPTION...]" >&2
    exit 2
    ;;
esac

if ! $terminal && [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != offscreen ]; then
    echo "There is no display to show the tool's window on. Start it under a virtual X server:" >&2
    echo "  xvfb-run -a scripts/run.sh" >&2
    echo "or run the update from the terminal: scripts/run.sh --executar (or --simular)" >&2
    exit 1
fi

build_targets=(build --target manutencao --target carrega_sql --target manutencao_demonstracao)
if $terminal; then
    # The build's progress would bury what the run prints: it is shown only when the build fails.
    build_log=$(mktemp)
    if ! scripts/setup.sh "${build_targets[@]}" >"$build_log" 2>&1; then
        cat "$build_log" >&2
        rm -f "$build_log"
        exit 1
    fi
    rm -f "$build_log"
else
    scripts/setup.sh "${build_targets[@]}"
fi

runtime=""
amostra=""
# Leaves the cluster to the runs still using it; the last one stops it.
leave() {
    [ -n "$runtime" ] && rm -rf "$runtime"
    [ -n "$amostra" ] || return 0
    (
        flock 9
        rm -f "$amostra/users/$$"
        drop_ended_users
        if [ -z "$(ls -A "$amostra/users")" ]; then
            tests/support/pg_cluster.sh stop "$amostra/state"
        fi
    ) 9>"$amostra/users.lock"
}
drop_ended_users() {
    for user in "$amostra/users"/*; do
        [ -e "$user" ] || continue
        kill -0 "$(basename "$user")" 2>/dev/null || rm -f "$user"
    done
}
trap leave EXIT
trap 'exit 130' INT TERM HUP

# Qt wants a runtime folder of the user's own; a session without one gets a private one.
if ! $terminal && [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    runtime=$(mktemp -d /tmp/manutencao-runtime.XXXXXX)
    export XDG_RUNTIME_DIR=$runtime
fi

if [ -z "${MANUTENCAO_CONEXAO:-}" ]; then
    amostra=${MANUTENCAO_AMOSTRA:-/var/tmp/manutencao-amostra}
    mkdir -p "$amostra/users"
    state=$amostra/state
    (
        flock 9
        drop_ended_users
        running=false
        if [ -f "$state/socket_dir" ] &&
            pg_isready -q -h "$(cat "$state/socket_dir")" -p "$(cat "$state/port")"; then
            running=true
        fi
        if ! $running || [ -z "$(ls -A "$amostra/users")" ]; then
            # The server must not inherit the lock, or it would hold it for its whole life.
            MANUTENCAO_PG_PORT=${MANUTENCAO_PG_PORT:-54330} \
                tests/support/pg_cluster.sh start "$state" "$amostra" 9>&-
        elif [ -n "${MANUTENCAO_PG_PORT:-}" ] && [ "$MANUTENCAO_PG_PORT" != "$(cat "$state/port")" ]; then
            echo "The sample cluster is in use by another run, on port $(cat "$state/port")." >&2
        fi
        touch "$amostra/users/$$"
    ) 9>"$amostra/users.lock"
    socket=$(cat "$state/socket_dir")
    port=$(cat "$state/port")
    base="DriverID=PG;Database=postgres;Server=$socket;Port=$port"
    # The tool logs in as the schema's owner, a plain role with a password, as on Oracle; the
    # administrator only creates the owner and installs the Oracle emulation, as a DBA would.
    export MANUTENCAO_CONEXAO="$base;User_Name=talorin;Password=kwezbol;Schema=$schema"
    admin() {
        PGOPTIONS="-c client_min_messages=warning" \
            psql -h "$socket" -p "$port" -U postgres -d postgres -v ON_ERROR_STOP=1 -Atqc "$1"
    }
    (
        flock 9
        if [ "$(admin "select count(*) from pg_roles where rolname = 'talorin'")" = 0 ]; then
            admin "create role talorin login password 'kwezbol'"
        fi
        MANUTENCAO_CONEXAO="$base;User_Name=postgres" build/carrega_sql
        if [ "$(admin "select count(*) from pg_namespace where nspname = '$schema' and
                       nspowner = 'talorin'::regrole")" = 0 ]; then
            echo "Loading the sample installation..."
            admin "drop schema if exists $schema cascade; create schema $schema authorization talorin"
            build/carrega_sql tests/fixtures/erp_schema.sql "${samples[@]}"
        fi
        if [ "${MANUTENCAO_TESTA_USUARIOS_LOGADOS:-}" = 1 ]; then
            build/carrega_sql sample/usuarios_logados.sql
            echo "Sample logins loaded into USU_LOG; the option \"Testa usuários logados\" is ticked."
        fi
    ) 9>"$amostra/users.lock"
    echo "Database: the sample installation, schema $schema of the private PostgreSQL cluster in"
    echo "$amostra (socket $socket, port $port; standing in for the Oracle schema)."
fi
export MANUTENCAO_DRIVES=${MANUTENCAO_DRIVES:-$PWD/build/drives}
# The installation's data folder, where the backup scripts and each run's journal go.
mkdir -p "$MANUTENCAO_DRIVES/c/Vindara/Dados"
# The sample stands for an installation whose night backup has just run: its dump, dated now, in
# the backup folder of PRM_GER (D:\Backup\ + \Vindara\), where the tool looks for it before a run.
# MANUTENCAO_AMOSTRA_SEM_BACKUP=1 takes it away instead, to see the tool ask.
if [ -n "$amostra" ]; then
    dump=$MANUTENCAO_DRIVES/d/Backup/Vindara/POMAR_COXILHA_FRIA-3N.DMP
    if [ "${MANUTENCAO_AMOSTRA_SEM_BACKUP:-}" = 1 ]; then
        rm -f "$dump"
    else
        mkdir -p "$(dirname "$dump")"
        touch "$dump"
    fi
fi
# The report folder of steps 21 and 22, which the tool does not create.
[ "$program" = manutencao ] || mkdir -p "$MANUTENCAO_DRIVES/c/OneDrive/Vindara/Atualizacao"
status=0
# The sample stands for an installation's server, whose locale is Brazilian: counts read 2.984.
LC_ALL=pt_BR.UTF-8 build/$program "$@" || status=$?
exit $status
