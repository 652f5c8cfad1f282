#!/usr/bin/env bash
# Installs what is missing, builds the release client and its tools (tvdat, tvstr) and starts
# the client with the given switches.
set -euo pipefail
cd "$(dirname "$0")"
tools/setup/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTV_TESTS=OFF >/dev/null
cmake --build build/release --target Tv tvdat tvstr
exec build/release/Tv "$@"
