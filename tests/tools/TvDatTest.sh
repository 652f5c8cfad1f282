#!/usr/bin/env bash
# tvdat from the outside: every command once, damage found and mended, and bad input that
# must end in a message and exit code 1 or 2, never a crash.
#   TvDatTest.sh <path of tvdat>
set -u
tvdat=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0

# expect <exit code> <command...>: runs tvdat, checks its exit code.
expect() {
    local want=$1
    shift
    "$tvdat" "$@" >out.txt 2>err.txt
    local got=$?
    if [ "$got" != "$want" ]; then
        echo "FAILED: tvdat $* exited $got, not $want"
        cat err.txt
        failures=$((failures + 1))
    fi
}
same() {
    if ! cmp -s "$1" "$2"; then
        echo "FAILED: $1 and $2 differ"
        failures=$((failures + 1))
    fi
}

seq 1 30000 >text.txt
head -c 70000 /dev/urandom >noise.bin
: >empty.bin

expect 0 -h
expect 2
expect 2 frobnicate
expect 0 create a.dat
expect 1 create a.dat
expect 0 add a.dat text.txt
expect 0 add a.dat noise.bin 0x20 7
expect 0 add a.dat empty.bin 9
expect 0 add a.dat text.txt 10 0 --raw
expect 0 get a.dat 1 back.txt
same back.txt text.txt
expect 0 get a.dat 32 7 back.bin
same back.bin noise.bin
expect 0 get a.dat 9 back.empty
same back.empty empty.bin
expect 0 list a.dat
size=$(wc -c <text.txt)
grep -Eq "^1 +0 +$size " out.txt || { echo "FAILED: list shows no file 1 of $size bytes"; cat out.txt; failures=$((failures + 1)); }
expect 0 check a.dat
printf 'piped' | "$tvdat" add a.dat - 11 >/dev/null
expect 0 get a.dat 11
[ "$(cat out.txt)" = piped ] || { echo "FAILED: standard input"; failures=$((failures + 1)); }

# The codec alone, plain and against an old copy.
expect 0 compress text.txt t.cmp
expect 0 expand t.cmp t.out
same t.out text.txt
sed 's/7/8/' text.txt >newer.txt
expect 0 compress newer.txt d.cmp --old text.txt
expect 0 expand d.cmp d.out --old text.txt
same d.out newer.txt
expect 1 expand d.cmp d.out

# Damage: a stored byte flipped is found, and mended with --repair.
cp a.dat b.dat
python3 - <<'PY'
d = bytearray(open('b.dat', 'rb').read())
d[1024 + 200] ^= 0xFF
open('b.dat', 'wb').write(d)
PY
expect 1 check b.dat
expect 0 check b.dat --repair
expect 0 check b.dat
expect 1 get b.dat 1

# Bad input: messages and exit codes, never a crash.
expect 2 get a.dat
expect 2 get a.dat 0
expect 2 get a.dat 1 256
expect 2 get a.dat 0x1FFFFFFFF
expect 2 add a.dat text.txt -5
expect 1 get a.dat 12345
expect 1 list text.txt
expect 1 list missing.dat
expect 1 add missing.dat text.txt
expect 1 add a.dat missing.txt
expect 1 expand text.txt x
head -c 100 t.cmp >cut.cmp
expect 1 expand cut.cmp x
head -c 700 a.dat >cut.dat
expect 1 list cut.dat
: >zero.dat
expect 1 check zero.dat

# It starts without SDL2 and the libraries behind it: the window stand-in loads them only
# when a window opens. (The loader lists what it would load, and runs nothing.)
if LD_TRACE_LOADED_OBJECTS=1 "$tvdat" | grep -q libSDL2; then
    echo "FAILED: tvdat loads SDL2 at start"
    failures=$((failures + 1))
fi

if [ "$failures" != 0 ]; then
    echo "$failures failures"
    exit 1
fi
echo "tvdat: all passed"
