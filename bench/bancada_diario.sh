#!/usr/bin/env bash
# Peak resident memory of a long run (200,000 statements over 100,000 generated romaneios) with
# the journal streamed to a file, kept in memory, and without a journal, each in a process of its
# own on a private PostgreSQL cluster.
#   bench/bancada_diario.sh [ROMANEIOS]
set -euo pipefail
cd "$(dirname "$0")/.."
romaneios=${1:-100000}

scripts/setup.sh build >/dev/null
state=$(mktemp -d /tmp/bancada-diario.XXXXXX)
MANUTENCAO_PG_PORT=${MANUTENCAO_PG_PORT:-54349} tests/support/pg_cluster.sh start "$state"
trap 'tests/support/pg_cluster.sh stop "$state"; rm -rf "$state"' EXIT
export MANUTENCAO_CONEXAO="DriverID=PG;Database=postgres;Server=$(cat "$state/socket_dir");Port=$(cat "$state/port");User_Name=postgres"
export TMPDIR=$state

declare -A pico
for modo in nenhum arquivo memoria; do
    linha=$(build/bench/bancada_diario "$modo" "$romaneios")
    echo "$linha"
    pico[$modo]=$(sed -E 's/.*pico_kib=([0-9]+).*/\1/' <<<"$linha")
done
awk -v n="${pico[nenhum]}" -v a="${pico[arquivo]}" -v m="${pico[memoria]}" 'BEGIN {
    printf "journal in memory / on disk: %.2f x peak memory; on disk adds %d KiB over no journal, in memory %d KiB\n", m / a, a - n, m - n
}'
