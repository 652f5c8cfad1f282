#!/usr/bin/env bash
# Installs what is missing, builds the release client and starts it with the given switches.
set -euo pipefail
cd "$(dirname "$0")"
tools/setup/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTV_TESTS=OFF >/dev/null
cmake --build build/release --target Tv
exec build/release/Tv "$@"
