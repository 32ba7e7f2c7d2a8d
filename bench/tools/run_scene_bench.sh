#!/usr/bin/env bash
# Times corviel-host loading generated binary scenes and evaluating 100 passes over them.
#   bench/tools/run_scene_bench.sh [BUILD_DIR] [SIZES...]
# Each size is generated once, then loaded RUNS times in fresh processes; the table gives the
# best of the runs for the times and the peak resident memory of that run.
set -euo pipefail
build=${1:-build/default}
shift || true
sizes=("${@:-25000 50000 100000 200000}")
# shellcheck disable=SC2206
sizes=(${sizes[*]})
runs=${RUNS:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '| operators | file (MB) | load (ms) | load per operator (us) | prepare (ms) | pass (ms) | pass per operator (ns) | peak RSS (MiB) |\n'
printf '|---:|---:|---:|---:|---:|---:|---:|---:|\n'
for n in "${sizes[@]}"; do
    file="$work/scene-$n.kelf"
    "$build/bench/tools/corviel_scene_generator" "$n" "$file"
    best=""
    for _ in $(seq "$runs"); do
        line=$("$build/tools/corviel-host" "$file" --passes 100 --quiet --stats 2>&1 >/dev/null)
        load=$(sed -E 's/.*load_ms=([0-9.]+).*/\1/' <<<"$line")
        if [ -z "$best" ] || awk -v a="$load" -v b="$(sed -E 's/.*load_ms=([0-9.]+).*/\1/' <<<"$best")" 'BEGIN{exit !(a<b)}'; then
            best=$line
        fi
    done
    get() { sed -E "s/.* $1=([0-9.]+).*/\1/" <<<" $best"; }
    awk -v n="$n" -v bytes="$(get file_bytes)" -v load="$(get load_ms)" -v prep="$(get prepare_ms)" \
        -v pass="$(get pass_ms)" -v rss="$(get peak_rss_kib)" 'BEGIN {
        printf "| %d | %.2f | %.1f | %.2f | %.1f | %.2f | %.1f | %.1f |\n",
            n, bytes / 1e6, load, load * 1000 / n, prep, pass, pass * 1e6 / n, rss / 1024 }'
done
