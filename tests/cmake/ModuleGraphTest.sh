#!/usr/bin/env bash
# The module-graph check of tv_module against small projects: a graph declared from the
# bottom up configures; a cycle, an include its dependencies do not show, and a platform
# stand-in used by a module it does not list are refused with a message naming the fault.
#   ModuleGraphTest.sh <cmake> <path of TvTargets.cmake>
set -u
cmake=$1
targets=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# project <tv_module lines>: a project over the files of $work/src.
project() {
    cat >"$work/CMakeLists.txt" <<END
cmake_minimum_required(VERSION 3.25)
project(Graph CXX)
find_package(Threads REQUIRED)
include($targets)
$1
END
}

# source <file> <included header>...: a source or header of the small tree.
source() {
    local file=$work/src/$1
    shift
    mkdir -p "$(dirname "$file")"
    : >"$file"
    for header in "$@"; do echo "#include \"$header\"" >>"$file"; done
    case $file in *.cpp) echo "int Unused$RANDOM() { return 0; }" >>"$file" ;; esac
}

# expect <case> <"ok" or a text the refusal must contain>
expect() {
    local output status
    output=$("$cmake" -S "$work" -B "$work/build" 2>&1)
    status=$?
    output=$(tr -s ' \n' ' ' <<<"$output")  # CMake wraps its messages
    if [ "$2" = ok ]; then
        if [ $status != 0 ]; then
            echo "FAILED: $1: configure refused"
            echo "$output"
            failures=$((failures + 1))
        fi
    elif [ $status = 0 ] || ! grep -qF "$2" <<<"$output"; then
        echo "FAILED: $1: not refused with \"$2\""
        echo "$output"
        failures=$((failures + 1))
    fi
    rm -rf "$work/src"
}

tree() {
    source Platform/P/P.h
    source Platform/P/P.cpp Platform/P/P.h
    source A/A.h
    source A/A.cpp A/A.h Platform/P/P.h
    source B/B.h
    source B/B.cpp B/B.h A/A.h
    source C/C.cpp A/A.h B/B.h  # A only through B
}
BOTTOM_UP='tv_module(Platform/P USERS A)
tv_module(A DEPS tv_Platform_P)
tv_module(B DEPS tv_A)
tv_module(C DEPS tv_B)'

tree
project "$BOTTOM_UP"
expect "a graph declared from the bottom up" ok

tree
project 'tv_module(Platform/P USERS A)
tv_module(A DEPS tv_Platform_P tv_B)
tv_module(B DEPS tv_A)'
expect "a dependency on a module declared later" "tv_A depends on tv_B, which is not declared before it"

tree
source A/A.cpp A/A.h B/B.h
project "$BOTTOM_UP"
expect "an upward include" "A/A.cpp includes B/B.h, but tv_A does not depend on tv_B"

tree
project 'tv_module(Platform/P USERS A)
tv_module(A DEPS tv_Platform_P)
tv_module(B)
tv_module(C DEPS tv_B)'
expect "an include the dependencies do not show" "B/B.cpp includes A/A.h, but tv_B does not depend on tv_A"

tree
source B/B.cpp B/B.h A/A.h Platform/P/P.h
project "$BOTTOM_UP"
expect "a stand-in included by a module it does not list" "tv_B uses the platform stand-in tv_Platform_P"

tree
project 'tv_module(Platform/P USERS A)
tv_module(A DEPS tv_Platform_P)
tv_module(B DEPS tv_A tv_Platform_P)
tv_module(C DEPS tv_B)'
expect "a stand-in named in the dependencies of a module it does not list" "tv_B uses the platform stand-in tv_Platform_P"

tree
source Platform/P/P.cpp Platform/P/P.h A/A.h
project "$BOTTOM_UP"
expect "a stand-in that includes outside its folder" "P.cpp includes A/A.h, but tv_Platform_P does not depend on tv_A"

[ $failures = 0 ] && echo "all cases passed"
exit $((failures > 0))
