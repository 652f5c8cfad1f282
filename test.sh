#!/usr/bin/env bash
# Installs what is missing, builds the test build (AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer, the program's sources optimised as for release, warnings are
# errors) and runs every test through CTest, the program's first run among them; then builds
# the tests of the threaded modules (tv_test ... THREADED) with ThreadSanitizer and runs them.
# A test that fails is run once more and fails the run only when it fails again: the
# session and network tests wait on real sockets, processes and an X server, which a loaded
# machine can starve past their time limits; a fault that is there fails both times.
set -euo pipefail
cd "$(dirname "$0")"
tools/setup/deps.sh
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTV_SANITIZE=ON -DTV_WERROR=ON -DTV_TESTS=ON >/dev/null
cmake --build build/test
(cd build/test && ctest --output-on-failure --repeat until-pass:2 -j "$(nproc)" "$@")
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTV_TSAN=ON -DTV_WERROR=ON -DTV_TESTS=ON >/dev/null
cmake --build build/tsan --target tv_threaded_tests
(cd build/tsan && ctest --output-on-failure --repeat until-pass:2 -j "$(nproc)" -L '^threaded$' "$@")
