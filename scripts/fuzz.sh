#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang in build-fuzz/ and runs each in turn, at the
# lowest CPU priority, for a bounded time; then reports executions, executions per second and
# crashes per target. The corpus grows in build-fuzz/corpus/ from the seeds kept in fuzz/corpus/;
# crashing inputs land in build-fuzz/crashes/<target>/.
#   scripts/fuzz.sh [SECONDS_PER_TARGET (default 60)] [TARGET...]
# Exit status 1 when any target crashed.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_versao_dados fuzz_traducao_postgres fuzz_vindara
    fuzz_campo fuzz_resposta fuzz_texto_servidor)

scripts/install-packages.sh cmake make clang libclang-rt-14-dev qt6-base-dev nlohmann-json3-dev

build=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
    -DMANUTENCAO_FUZZ=ON >/dev/null
nice -n 19 cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"

export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
summary=()
for target in "${targets[@]}"; do
    corpus=$build/corpus/$target
    crashes=$build/crashes/$target
    mkdir -p "$corpus" "$crashes"
    [ -d "fuzz/corpus/$target" ] && cp -n fuzz/corpus/"$target"/* "$corpus"/ 2>/dev/null || true
    log=$build/$target.log
    before=$(find "$crashes" -type f | wc -l)
    set +e
    nice -n 19 "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 \
        -print_final_stats=1 -artifact_prefix="$crashes/" "$corpus" >"$log" 2>&1
    code=$?
    set -e
    runs=$(sed -nE 's/^stat::number_of_executed_units: *([0-9]+)/\1/p' "$log" | tail -n 1)
    rate=$(sed -nE 's/^stat::average_exec_per_sec: *([0-9]+)/\1/p' "$log" | tail -n 1)
    # A crash ends the run early, without libFuzzer's "Done ... in S second(s)".
    ran=$(sed -nE 's/^Done [0-9]+ runs in ([0-9]+) second.*/\1/p' "$log" | tail -n 1)
    [ -n "$ran" ] || { [ "${rate:-0}" -gt 0 ] && ran=$((runs / rate)); } || ran="?"
    found=$(($(find "$crashes" -type f | wc -l) - before))
    [ "$code" = 0 ] || [ "$found" -gt 0 ] || found=1
    [ "$found" = 0 ] || status=1
    summary+=("$(printf '%-24s %6ss %12s runs %8s exec/s %3s crashes  corpus %s' "$target" \
        "$ran" "${runs:-?}" "${rate:-?}" "$found" "$(find "$corpus" -type f | wc -l)")")
done
printf '%s\n' "${summary[@]}"
[ "$status" = 0 ] || echo "Crashing inputs are in $build/crashes/; the logs in $build/*.log." >&2
exit $status
