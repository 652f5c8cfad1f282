#!/usr/bin/env bash
# Installs what is missing, builds the test build (AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer, the program's sources optimised as for release, warnings are
# errors) and runs every test through CTest, the program's first run among them; then runs the
# tests of the threaded modules (tv_test ... THREADED) in a ThreadSanitizer build, which
# compiles while the first tests run: those wait on sockets, processes and an X server much of
# the time, and the compiler takes the processor time they leave.
# Every test must pass on its first run, with one exception: a failed test of the CTest label
# "machine" (those that wait on real threads, sockets, processes or an X server under time
# bounds, which a loaded machine can starve) runs once more and fails the run only when it
# fails again. The whole-program runs carry no such label.
set -euo pipefail
cd "$(dirname "$0")"
tools/setup/deps.sh

# run_tests <build folder> [ctest arguments...]
run_tests() {
    local dir=$1
    shift
    if (cd "$dir" && ctest --output-on-failure -j "$(nproc)" "$@"); then
        return 0
    fi
    local failed machine name
    failed=$(cut -d: -f2- "$dir/Testing/Temporary/LastTestsFailed.log")
    machine=$(cd "$dir" && ctest -N -L '^machine$' | sed -n 's/^ *Test *#[0-9]*: //p')
    for name in $failed; do
        if ! grep -qx -- "$name" <<<"$machine"; then
            echo "test.sh: $name failed, and it is no test that waits on the machine: no second run" >&2
            return 1
        fi
    done
    echo "test.sh: running the failed tests that wait on the machine once more: $failed"
    (cd "$dir" && ctest --output-on-failure --rerun-failed)
}

# Each step reports its wall and processor time (bash's `time`), so that a slow run shows where
# its time went.
step_time() {
    TIMEFORMAT="test.sh: $1: %0R s wall, %0U s user, %0S s system"
}

step_time "configuring the test build"
time cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTV_SANITIZE=ON -DTV_WERROR=ON -DTV_TESTS=ON >/dev/null
step_time "the test build"
time cmake --build build/test

step_time "configuring the ThreadSanitizer build"
time cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTV_TSAN=ON -DTV_WERROR=ON -DTV_TESTS=ON >/dev/null
tsan_log=build/tsan/build.log
# In a session of its own, so that a failed run ends the whole build; at a lower priority, so
# that the tests' bounds feel as little of it as can be. Its time is the log's last line.
setsid nice -n 10 bash -c 'TIMEFORMAT="test.sh: the ThreadSanitizer build (beside the tests): %0R s wall, %0U s user, %0S s system"
    time cmake --build build/tsan --target tv_threaded_tests' >"$tsan_log" 2>&1 &
tsan_build=$!
trap 'kill -- -"$tsan_build" 2>/dev/null || true' EXIT

step_time "the tests"
time run_tests build/test "$@"
if ! wait "$tsan_build"; then
    cat "$tsan_log"
    echo "test.sh: the ThreadSanitizer build failed" >&2
    exit 1
fi
trap - EXIT
tail -n 1 "$tsan_log"
step_time "the threaded tests under ThreadSanitizer"
time run_tests build/tsan -L '^threaded$' "$@"
