#!/usr/bin/env bash
# A private PostgreSQL cluster: socket only, owned by the postgres user when run as root.
#   pg_cluster.sh start STATE_DIR [ROOT]   starts it and writes STATE_DIR/{socket_dir,port}
#   pg_cluster.sh stop STATE_DIR           stops it; a cluster without ROOT is removed too
# Without ROOT the cluster lives in a new temporary folder; with ROOT it is kept there and reused.
set -euo pipefail

action=$1
state=$2
root=${3:-}
port=${MANUTENCAO_PG_PORT:-54329}
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$bin/initdb" ] || { echo "PostgreSQL server binaries not found under /usr/lib/postgresql" >&2; exit 1; }

# initdb refuses to run as root: the cluster belongs to the postgres user then.
as_owner() {
    if [ "$(id -u)" = 0 ]; then (cd / && runuser -u postgres -- "$@"); else "$@"; fi
}

case "$action" in
start)
    mkdir -p "$state"
    if [ -f "$state/root_dir" ]; then "$0" stop "$state" || true; fi
    if [ -z "$root" ]; then
        root=$(mktemp -d /tmp/manutencao-pg.XXXXXX)
        touch "$state/temporary"
    else
        rm -f "$state/temporary"
    fi
    mkdir -p "$root/socket"
    [ "$(id -u)" = 0 ] && chown postgres:postgres "$root" "$root/socket"
    if [ ! -f "$root/data/PG_VERSION" ]; then
        rm -rf "$root/data"
        as_owner "$bin/initdb" -D "$root/data" -U postgres --auth=trust -E UTF8 --locale=C.UTF-8 >"$root/initdb.log" 2>&1 ||
            { cat "$root/initdb.log" >&2; exit 1; }
    fi
    # The administrator comes in freely; every other role, as the ERP's schema owner does, with its
    # password.
    printf 'local all postgres trust\nlocal all all scram-sha-256\n' >"$root/data/pg_hba.conf"
    as_owner "$bin/pg_ctl" -D "$root/data" -l "$root/server.log" -w -t 60 \
        -o "-c listen_addresses='' -c unix_socket_directories='$root/socket' -p $port -c fsync=off -c synchronous_commit=off -c full_page_writes=off" \
        start >/dev/null || { cat "$root/server.log" >&2; exit 1; }
    echo "$root" >"$state/root_dir"
    echo "$root/socket" >"$state/socket_dir"
    echo "$port" >"$state/port"
    ;;
stop)
    [ -f "$state/root_dir" ] || exit 0
    root=$(cat "$state/root_dir")
    as_owner "$bin/pg_ctl" -D "$root/data" -m fast -w stop >/dev/null 2>&1 || true
    [ -f "$state/temporary" ] && rm -rf "$root"
    rm -f "$state/root_dir" "$state/socket_dir" "$state/port" "$state/temporary"
    ;;
*)
    echo "usage: $0 start|stop STATE_DIR [ROOT]" >&2
    exit 2
    ;;
esac
