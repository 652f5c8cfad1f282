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
expect 1 get b.dat 1 damaged.txt
[ ! -e damaged.txt ] || { echo "FAILED: get wrote a damaged file"; failures=$((failures + 1)); }
expect 0 check b.dat --repair
expect 0 check b.dat
expect 1 get b.dat 1

# damage <kind> <archive>: damages an archive written by the commands above in place.
damage() {
    python3 - "$1" "$2" <<'PY'
import struct, sys, zlib
kind, path = sys.argv[1], sys.argv[2]
d = bytearray(open(path, 'rb').read())
mft, = struct.unpack_from('<Q', d, 16)
count, = struct.unpack_from('<I', d, mft + 12)
def entry(i): return list(struct.unpack_from('<QIHBBII', d, mft + 24 * i))
def put(i, e): struct.pack_into('<QIHBBII', d, mft + 24 * i, *e)
if kind == 'unnamed':       # the directory and the file table disagree: no id names file 1
    directory = entry(2)
    struct.pack_into('<II', d, directory[0], 0, 0)
    directory[6] = zlib.crc32(bytes(d[directory[0]:directory[0] + directory[1]]))
    put(2, directory)
    table = entry(3)
    table[6] = zlib.crc32(bytes(d[mft:mft + 72]) + bytes(d[mft + 96:mft + 24 * count]))
    put(3, table)
elif kind == 'compressed':  # a byte of file 1, stored compressed
    d[entry(16)[0] + 100] ^= 0x10
elif kind == 'raw':         # a byte of file 0x20, stored raw
    d[entry(17)[0] + 100] ^= 0x10
elif kind == 'flag':        # the header asks for a repair
    d[28] |= 2
elif kind == 'lost':        # the header names no tables: opening scans the file for them
    struct.pack_into('<I', d, 24, 0)
open(path, 'wb').write(d)
PY
}

# One --repair leaves every kind of damage checking clean. Repeated: the repair's commit
# completes on the I/O workers while the tool goes on, so a fault there shows only at
# times. The kinds run side by side, each in a folder of its own, and report what failed.
repair_rounds() {
    local kind=$1
    mkdir "rounds-$kind"
    cd "rounds-$kind"
    for round in 1 2 3 4 5 6; do
        cp ../a.dat k.dat
        damage "$kind" k.dat
        "$tvdat" check k.dat --repair >out.txt 2>&1 || { echo "FAILED: $kind damage: check --repair, round $round"; cat out.txt; }
        "$tvdat" check k.dat >out.txt 2>&1 || { echo "FAILED: $kind damage found again after --repair, round $round"; cat out.txt; }
    done
}
kinds="unnamed compressed raw flag lost"
for kind in $kinds; do
    cp a.dat k.dat
    damage $kind k.dat
    expect 1 check k.dat
    repair_rounds $kind >"rounds-$kind.log" &
done
wait
for kind in $kinds; do
    [ -s "rounds-$kind.log" ] || continue
    cat "rounds-$kind.log"
    failures=$((failures + 1))
done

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

# It starts without SDL2, FreeType and the libraries behind them: the window stand-in loads
# them only when a window opens or text is drawn. (The loader lists what it would load, and
# runs nothing.)
if LD_TRACE_LOADED_OBJECTS=1 "$tvdat" | grep -Eq 'libSDL2|libfreetype'; then
    echo "FAILED: tvdat loads SDL2 or FreeType at start"
    failures=$((failures + 1))
fi

if [ "$failures" != 0 ]; then
    echo "$failures failures"
    exit 1
fi
echo "tvdat: all passed"
