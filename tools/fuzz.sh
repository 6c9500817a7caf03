#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer,
# then runs each one for a while from its seed corpus in fuzz/corpus/<target>/, as many at once
# as there are cores.
#
# Usage: tools/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]
#   SECONDS_PER_TARGET defaults to 30; without TARGETs every fuzz/*_fuzz.cpp is run.
#   FUZZ_BUILD_DIR overrides the build directory (default: build-fuzz in the source tree).
#
# Input sizes: libFuzzer guesses -max_len from the seeds (4096 bytes at least). A target that
# needs longer inputs raises it in its LLVMFuzzerInitialize unless its command line sets one
# (frame_reader_fuzz: 300000, a whole frame).
set -euo pipefail

source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${FUZZ_BUILD_DIR:-$source_dir/build-fuzz}"
seconds="${1:-30}"
shift || true

if [[ $# -gt 0 ]]; then
    targets=("$@")
else
    targets=()
    for source in "$source_dir"/fuzz/*_fuzz.cpp; do
        targets+=("$(basename "$source" .cpp)")
    done
fi

CC=clang CXX=clang++ cmake -S "$source_dir" -B "$build_dir" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only -DNDEBUG" \
    -DTRACKER_BUILD_FUZZ=ON -DTRACKER_SANITIZE=address,undefined \
    -DTRACKER_BUILD_TESTS=OFF -DTRACKER_BUILD_BENCH=OFF
cmake --build "$build_dir" --target "${targets[@]}"

# Runs one target from its seeds for the time given; new inputs go to a scratch corpus in the
# build dir, and the committed seeds stay as they are.
run_target() {
    local target=$1
    local work_corpus="$build_dir/corpus/$target"
    local artifacts="$build_dir/artifacts/$target"
    mkdir -p "$work_corpus" "$artifacts"
    local seeds=()
    if [[ -d "$source_dir/fuzz/corpus/$target" ]]; then
        seeds=("$source_dir/fuzz/corpus/$target")
    fi
    echo "== $target: ${seconds}s"
    "$build_dir/fuzz/$target" "$work_corpus" "${seeds[@]}" \
        -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$artifacts/"
}

# As many targets at once as there are cores, each with its output in a file, shown when the
# group has ended; the script fails when any target found a fault.
cores=$(nproc)
logs="$build_dir/logs"
mkdir -p "$logs"
failed=()
for ((first = 0; first < ${#targets[@]}; first += cores)); do
    group=("${targets[@]:first:cores}")
    pids=()
    for target in "${group[@]}"; do
        run_target "$target" >"$logs/$target.log" 2>&1 &
        pids+=($!)
    done
    for i in "${!group[@]}"; do
        wait "${pids[$i]}" || failed+=("${group[$i]}")
        cat "$logs/${group[$i]}.log"
    done
done
if ((${#failed[@]})); then
    echo "fuzz targets that found a fault: ${failed[*]}" >&2
    exit 1
fi
