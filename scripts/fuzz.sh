#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang 16 in build-fuzz/, then runs each for SECONDS
# (default 60) on a copy of its seed corpus, and prints the executions and coverage of each.
# Fails when a target crashes, trips a sanitizer, leaks, hangs (30 s on one input) or takes
# more memory than a picture may: one allocation over 640 MiB (a picture takes 512 MiB at most)
# or 2 GiB in all. The input that did it is kept in build-fuzz/runs/TARGET/.
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.."   # project root, from wherever we are called

seconds=${1:-60}
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: scripts/fuzz.sh [SECONDS]" >&2
    exit 2
fi

# shellcheck source-path=SCRIPTDIR/..
source scripts/common.sh
ensure_deps "${BUILD_DEPS[@]}" "${FUZZ_DEPS[@]}"

if [[ ! -f build-fuzz/CMakeCache.txt ]]; then
    cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
          -DCMAKE_CXX_COMPILER=clang++-16 -DKEZ_FUZZ=ON
fi
cmake --build build-fuzz --parallel

# Stack traces with names: clang 16's symbolizer where it is installed, else any other.
symbolizer=/usr/lib/llvm-16/bin/llvm-symbolizer
[[ -x "$symbolizer" ]] || symbolizer=$(command -v llvm-symbolizer || true)
[[ -n "$symbolizer" ]] && export ASAN_SYMBOLIZER_PATH="$symbolizer"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan.supp"

failed=()
summary=()
for target in listfile pictureformats picturereader embeddedpreviews photodetails; do
    run="build-fuzz/runs/$target"
    rm -rf "$run"
    mkdir -p "$run/corpus"
    cp fuzz/corpus/"$target"/* "$run/corpus/"
    echo "== fuzz_$target for $seconds s"
    status=0
    build-fuzz/fuzz/"fuzz_$target" -max_total_time="$seconds" -timeout=30 \
        -rss_limit_mb=2048 -malloc_limit_mb=640 -print_final_stats=1 \
        -artifact_prefix="$run/" "$run/corpus" >"$run/log" 2>&1 || status=$?

    # The last status line: "#RUNS DONE cov: N ft: N corp: N/SIZE ...".
    last=$(grep -E '^#[0-9]+' "$run/log" | tail -n 1 || true)
    runs=$(grep -oP 'stat::number_of_executed_units:\s+\K[0-9]+' "$run/log" || echo "?")
    cov=$(grep -oP 'cov: \K[0-9]+' <<<"$last" || echo "?")
    ft=$(grep -oP 'ft: \K[0-9]+' <<<"$last" || echo "?")
    corpus=$(grep -oP 'corp: \K[0-9]+' <<<"$last" || echo "?")
    rss=$(grep -oP 'stat::peak_rss_mb:\s+\K[0-9]+' "$run/log" || echo "?")
    result=ok
    if ((status != 0)); then
        result="FAILED (exit $status)"
        failed+=("fuzz_$target")
        echo "fuzz_$target failed; the end of its log ($run/log):"
        tail -n 60 "$run/log"
        ls "$run"/crash-* "$run"/leak-* "$run"/timeout-* "$run"/oom-* 2>/dev/null || true
    fi
    summary+=("$(printf '%-22s %12s %8s %8s %8s %10s  %s' "fuzz_$target" "$runs" "$cov" "$ft" "$corpus" "$rss" "$result")")
done

echo
printf '%-22s %12s %8s %8s %8s %10s  %s\n' target executions cov ft corpus peak-MiB result
printf '%s\n' "${summary[@]}"
if ((${#failed[@]} > 0)); then
    echo "fuzzing found faults in: ${failed[*]}" >&2
    exit 1
fi
