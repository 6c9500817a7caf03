#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer,
# then runs each one for a while from its seed corpus in fuzz/corpus/<target>/.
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

for target in "${targets[@]}"; do
    # New inputs go to a scratch corpus in the build dir; the committed seeds stay as they are.
    work_corpus="$build_dir/corpus/$target"
    artifacts="$build_dir/artifacts/$target"
    mkdir -p "$work_corpus" "$artifacts"
    seeds=()
    if [[ -d "$source_dir/fuzz/corpus/$target" ]]; then
        seeds=("$source_dir/fuzz/corpus/$target")
    fi
    echo "== $target: ${seconds}s"
    "$build_dir/fuzz/$target" "$work_corpus" "${seeds[@]}" \
        -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$artifacts/"
done
