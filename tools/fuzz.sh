#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer and runs one of them.
#   tools/fuzz.sh                  lists the targets
#   tools/fuzz.sh <target> [secs] [libFuzzer options...]
#                                  fuzzes <target> for secs seconds (60 by default),
#                                  starting from fuzz/corpus/<target>/ and adding to a
#                                  scratch corpus in build/fuzz/corpus/<target>/; further
#                                  options go to libFuzzer (e.g. -fork=1 -ignore_crashes=1
#                                  to go on past crashes whose mends are elsewhere)
# A target may keep libFuzzer options of its own in fuzz/<target>.options (one or more a line,
# '#' starts a comment); they come before those of the command line, which win.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup/deps.sh
tools/setup/deps.sh tools/setup/packages-fuzz.txt
# The precompiled header is made once for the program, and clang refuses it in a source
# compiled with other thread options (-pthread from a library the source uses).
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTV_FUZZ=ON \
    -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON >/dev/null
if [ $# -eq 0 ]; then
    grep -ho 'tv_fuzz([A-Za-z0-9]*' fuzz/CMakeLists.txt | cut -d'(' -f2
    exit 0
fi
target=$1
secs=${2:-60}
shift $(( $# < 2 ? $# : 2 ))
cmake --build build/fuzz --target "$target"
mkdir -p "build/fuzz/corpus/$target"
options=()
if [ -f "fuzz/$target.options" ]; then
    while read -r line; do
        line=${line%%#*}
        read -r -a words <<< "$line"
        options+=("${words[@]}")
    done < "fuzz/$target.options"
fi
UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1} "build/fuzz/fuzz/$target" -max_total_time="$secs" -print_final_stats=1 \
    "${options[@]}" "$@" "build/fuzz/corpus/$target" "fuzz/corpus/$target"
