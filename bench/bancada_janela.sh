#!/usr/bin/env bash
# The program itself on the report plan (steps 20 to 22 of manutencao_demonstracao), on the sample
# with N more romaneios, run as a user runs it: from the terminal (--executar), and in its window
# under Xvfb, F5 pressed and the outcome dialog answered by this script. Prints, per run, the
# run's wall time (from the first statement of step 20 to the outcome message, as the run's
# journal dates them), the process's CPU time (the whole terminal run, start-up included; the
# window's from F5 to its outcome dialog) and its peak resident memory; then the window's
# ratios to the terminal, and the memory each romaneio adds between the two sizes.
#   bench/bancada_janela.sh BUILD SOCKET PORT [SMALL LARGE WINDOW]
# SMALL and LARGE (5000, 50000) are the sizes of the terminal's memory runs; the window runs
# beside the terminal on WINDOW romaneios (20000). Called by scripts/bench.sh on its own cluster.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1 socket=$2 port=$3
small=${4:-5000} large=${5:-50000} window=${6:-20000}
program=$build/manutencao_demonstracao

work=$(mktemp -d /tmp/manutencao-bancada.XXXXXX)
trap 'rm -rf "$work"' EXIT
base="DriverID=PG;Database=postgres;Server=$socket;Port=$port"
admin() {
    PGOPTIONS="-c client_min_messages=warning" \
        psql -h "$socket" -p "$port" -U postgres -d postgres -v ON_ERROR_STOP=1 -Atqc "$1"
}
if [ "$(admin "select count(*) from pg_roles where rolname = 'talorin'")" = 0 ]; then
    admin "create role talorin login password 'kwezbol'"
fi
MANUTENCAO_CONEXAO="$base;User_Name=postgres" "$build/carrega_sql"

# The sample with N romaneios of its own, every tenth with a stock that disagrees.
load() {
    local schema=$1 romaneios=$2
    admin "drop schema if exists $schema cascade; create schema $schema authorization talorin"
    sed "s/generate_series(1, 5000)/generate_series(1, $romaneios)/" \
        sample/romaneios_demonstracao.sql >"$work/romaneios.sql"
    MANUTENCAO_CONEXAO="$base;User_Name=talorin;Password=kwezbol;Schema=$schema" \
        "$build/carrega_sql" tests/fixtures/erp_schema.sql sample/vindara_amostra.sql \
        "$work/romaneios.sql"
}

# Each run gets a drive root of its own, so its journal is the one file in the data folder.
prepare() {
    rm -rf "$work/drives"
    mkdir -p "$work/drives/c/Vindara/Dados" "$work/drives/c/OneDrive/Vindara/Atualizacao"
    # The sample's night backup, just taken, so that the run starts without a question.
    mkdir -p "$work/drives/d/Backup/Vindara"
    touch "$work/drives/d/Backup/Vindara/POMAR_COXILHA_FRIA-3N.DMP"
    export MANUTENCAO_DRIVES=$work/drives
    export MANUTENCAO_CONEXAO="$base;User_Name=talorin;Password=kwezbol;Schema=$1"
}

# Seconds from the first statement of step 20 to the outcome message, by the journal's clock.
journal_span() {
    awk -F'\t' '
        function seconds(t) { split(substr(t, 12), p, ":"); return p[1] * 3600 + p[2] * 60 + p[3] }
        $2 == "SQL" && $3 == "20" && !start { start = seconds($1) }
        $2 == "MENSAGEM" { end = seconds($1) }
        END { if (!start || !end) exit 1; printf "%.3f", end - start }
    ' "$work"/drives/c/Vindara/Dados/*.log
}

# Fields 14 and 15 of /proc/PID/stat: user and system time in clock ticks.
cpu_ticks() {
    awk '{ sub(/.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"
}

# wall, CPU seconds and peak KiB of a terminal run
terminal_run() {
    prepare "$1"
    /usr/bin/time -f '%U %S %M' -o "$work/time" "$program" --executar >"$work/out" 2>&1 ||
        { cat "$work/out" >&2; return 1; }
    read -r user system peak <"$work/time"
    echo "$(journal_span) $(echo "$user + $system" | bc) $peak"
}

# wall, CPU seconds from F5 to the outcome dialog, and peak KiB of a window run under Xvfb
window_run() {
    prepare "$1"
    xvfb-run -a -s "-screen 0 640x480x24" bash -c '
        set -u
        work=$1 program=$2
        '"$(declare -f cpu_ticks)"'
        export XDG_RUNTIME_DIR=$work/runtime
        mkdir -p -m 700 "$XDG_RUNTIME_DIR"
        "$program" >"$work/out" 2>&1 &
        tool=$!
        for _ in $(seq 300); do
            xdotool search --onlyvisible --pid "$tool" >/dev/null 2>&1 && break
            sleep 0.1
        done
        xdotool search --onlyvisible --pid "$tool" windowactivate --sync >/dev/null 2>&1 || true
        before=$(cpu_ticks "$tool")
        xdotool key F5
        # The outcome dialog is the second window shown; Enter answers it, and the program ends.
        answered=false
        while kill -0 "$tool" 2>/dev/null; do
            if [ "$(xdotool search --onlyvisible --pid "$tool" 2>/dev/null | wc -l)" -gt 1 ]; then
                if ! $answered; then
                    echo "$before $(cpu_ticks "$tool")" >"$work/ticks"
                    awk "/VmHWM/ { print \$2 }" "/proc/$tool/status" >"$work/peak"
                    answered=true
                fi
                xdotool search --onlyvisible --pid "$tool" windowactivate --sync >/dev/null 2>&1
                xdotool key Return
            fi
            sleep 0.1
        done
        wait "$tool"
    ' bancada "$work" "$program" || { cat "$work/out" >&2; return 1; }
    local before after
    read -r before after <"$work/ticks"
    echo "$(journal_span) $(echo "($after - $before) / $(getconf CLK_TCK)" | bc -l) $(cat "$work/peak")"
}

ratio() { echo "scale=2; $1 / $2" | bc; }

echo "The program on steps 20 to 22 (sample + N romaneios): wall from the first statement of"
echo "step 20 to the outcome message; CPU of the process (the window's from F5 on)."
load bancada_pequena "$small"
read -r ws cs ps <<<"$(terminal_run bancada_pequena)"
printf "  terminal, %6d romaneios: wall %7.2f s  CPU %7.2f s  peak RSS %7d KiB\n" "$small" "$ws" "$cs" "$ps"
load bancada_grande "$large"
read -r wl cl pl <<<"$(terminal_run bancada_grande)"
printf "  terminal, %6d romaneios: wall %7.2f s  CPU %7.2f s  peak RSS %7d KiB\n" "$large" "$wl" "$cl" "$pl"
echo "  memory per romaneio: $(echo "($pl - $ps) * 1024 / ($large - $small)" | bc) bytes" \
    "(peak difference / romaneio difference)"

load bancada_janela "$window"
read -r wt ct pt <<<"$(terminal_run bancada_janela)"
read -r ww cw pw <<<"$(window_run bancada_janela)"
printf "  terminal, %6d romaneios: wall %7.2f s  CPU %7.2f s  peak RSS %7d KiB\n" "$window" "$wt" "$ct" "$pt"
printf "  window,   %6d romaneios: wall %7.2f s  CPU %7.2f s  peak RSS %7d KiB\n" "$window" "$ww" "$cw" "$pw"
echo "  window / terminal: wall $(ratio "$ww" "$wt")  CPU $(ratio "$cw" "$ct")"
admin "drop schema bancada_pequena cascade; drop schema bancada_grande cascade;
       drop schema bancada_janela cascade"
