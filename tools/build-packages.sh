#!/usr/bin/env bash
# Builds the Debian packages of both brands, <brand>_<version>_<arch>.deb, into DIR (default
# build/packages): the programs and the files of packaging/ in build-package, then CPack.
#   tools/build-packages.sh [DIR]
set -euo pipefail
out=$(realpath -m "${1:-build/packages}")
cd "$(dirname "$0")/.."
# Paths relative to the checkout, so that every clone of it shares ccache's objects.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
# The flags of ./test's first build, so that ccache hands back its objects: the line tables
# they carry are stripped from the packaged programs with the rest of the symbols.
cmake -S . -B build-package -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DTRACKER_UNITY_BUILD=ON \
    -DCMAKE_EXE_LINKER_FLAGS="-fuse-ld=lld -Wl,-z,now" -DTRACKER_BUILD_TESTS=OFF -DTRACKER_BUILD_BENCH=OFF \
    >/dev/null
# Build messages to standard error: standard output names the packages.
cmake --build build-package -j"$(nproc)" --target wendle tessaro package_files >&2
rm -f build-package/*.deb
if ! (cd build-package && cpack -G DEB) >build-package/cpack.log 2>&1; then
    cat build-package/cpack.log >&2
    exit 1
fi
mkdir -p "$out"
for deb in build-package/*.deb; do
    cp "$deb" "$out/"
    echo "$out/$(basename "$deb")"
done
