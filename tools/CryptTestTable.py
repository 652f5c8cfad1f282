#!/usr/bin/env python3
"""Writes tests/Base/Crypt/CryptTestTable.h: big-integer results computed with Python's own
integers, and key folds and seeded random numbers computed by a second, independent
implementation. Seeded, so a rerun gives the same file.

    python3 tools/CryptTestTable.py > tests/Base/Crypt/CryptTestTable.h
"""
import random

rng = random.Random(20240611)
MASK32 = 0xFFFFFFFF


def rand_words(count, style=None):
    """A number of exactly `count` 32-bit words (top word non-zero)."""
    if count == 0:
        return 0
    style = style or rng.choice(["random", "random", "random", "ones", "sparse", "topbit"])
    words = []
    for _ in range(count):
        if style == "ones":
            w = MASK32 if rng.random() < 0.8 else rng.getrandbits(32)
        elif style == "sparse":
            w = rng.choice([0, 0, 1, 0x80000000, MASK32, rng.getrandbits(32)])
        else:
            w = rng.getrandbits(32)
        words.append(w)
    if style == "topbit":
        words[-1] |= 0x80000000
    while words[-1] == 0:
        words[-1] = rng.getrandbits(32)
    return sum(w << (32 * k) for k, w in enumerate(words))


def hx(n):
    return '"%x"' % n


def emit_mul():
    print("// a, b, a x b")
    print("constexpr BigNumMulCase BIGNUM_MUL_CASES[] = {")
    sizes = [(1, 1), (1, 5), (2, 2), (3, 1), (4, 4), (7, 9), (8, 8), (16, 16), (16, 1), (17, 33)]
    sizes += [(rng.randint(1, 24), rng.randint(1, 24)) for _ in range(20)]
    for an, bn in sizes:
        a, b = rand_words(an), rand_words(bn)
        print("    {%s, %s, %s}," % (hx(a), hx(b), hx(a * b)))
    print("};\n")


def emit_div():
    print("// a, b, a / b, a mod b")
    print("constexpr BigNumDivCase BIGNUM_DIV_CASES[] = {")
    cases = []
    for an, bn in [(1, 1), (2, 1), (5, 1), (2, 2), (3, 2), (8, 4), (16, 16), (33, 16), (40, 20), (3, 5)]:
        cases.append((rand_words(an), rand_words(bn)))
    for _ in range(20):
        bn = rng.randint(1, 20)
        cases.append((rand_words(rng.randint(1, 40)), rand_words(bn)))
    for _ in range(6):  # divisors with a full top word, and remainders just below the divisor
        b = rand_words(rng.randint(1, 12), "topbit")
        if rng.random() < 0.5:
            b |= MASK32 << (32 * ((b.bit_length() - 1) // 32))
        q = rand_words(rng.randint(1, 12))
        cases.append((b * q + b - 1, b))
        cases.append((b * q, b))
    for a, b in cases:
        print("    {%s, %s, %s, %s}," % (hx(a), hx(b), hx(a // b), hx(a % b)))
    print("};\n")


def emit_pow():
    print("// base, exponent, modulus, base^exponent mod modulus")
    print("constexpr BigNumPowCase BIGNUM_POW_CASES[] = {")
    cases = []
    # The key exchange: 512-bit odd moduli, 512-bit exponents, full and one-word bases.
    for _ in range(4):
        m = rand_words(16, "topbit") | 1
        cases.append((rand_words(16) % m, rand_words(16), m))
        cases.append((rng.getrandbits(32) | 1, rand_words(16), m))
    # Odd moduli around each limb count, even moduli, bases above the modulus.
    for mn in [1, 2, 3, 7, 8, 9, 15, 17, 31, 32, 33, 70]:
        m = rand_words(mn) | 1
        cases.append((rand_words(rng.randint(1, mn + 3)), rand_words(rng.randint(1, 6)), m))
    for mn in [1, 2, 3, 5, 16, 17]:
        m = rand_words(mn) & ~1 or 2
        cases.append((rand_words(rng.randint(1, mn + 2)), rand_words(rng.randint(1, 4)), m))
    cases.append((5, 1, 7))
    cases.append((0, 3, 13))
    cases.append((12, 2, 1))
    for b, e, m in cases:
        print("    {%s, %s, %s, %s}," % (hx(b), hx(e), hx(m), hx(pow(b, e, m))))
    print("};\n")


def sha1_rounds_fold(data):
    """The key fold: repeat or fold onto 20 bytes, then SHA-1 rounds 0 to 4 over the words."""
    n = len(data)
    out = [data[k % n] for k in range(20)]
    for k in range(20, n):
        out[k % 20] ^= data[k]
    w = [int.from_bytes(bytes(out[4 * k:4 * k + 4]), "little") for k in range(5)]
    rol = lambda x, s: ((x << s) | (x >> (32 - s))) & MASK32
    a, b, c, d, e = 0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0
    for t in range(5):
        f = (b & c) | (~b & d)
        a, b, c, d, e = (rol(a, 5) + f + e + 0x5A827999 + w[t]) & MASK32, a, rol(b, 30), c, d
    mixed = [(w[0] + a) & MASK32, (w[1] + b) & MASK32, (w[2] + c) & MASK32, (w[3] + d) & MASK32,
             (w[4] + e) & MASK32]
    return b"".join(x.to_bytes(4, "little") for x in mixed), bytes(out)


def emit_fold():
    print("// source length (bytes 1, 2, 3, ...), the 20 bytes before mixing, the derived key")
    print("constexpr CryptFoldCase CRYPT_FOLD_CASES[] = {")
    for n in [1, 7, 20, 21, 45]:
        data = bytes((k + 1) & 0xFF for k in range(n))
        key, before = sha1_rounds_fold(data)
        print('    {%d, "%s", "%s"},' % (n, before.hex(), key.hex()))
    print("};\n")


RANDOM_MIX = 0x5C3A96E1


def big_random(bits, seed):
    """seed: list of words (changed in place). Returns the number."""
    step = lambda x: ((x // 44488 + x * 48271) & MASK32) & 0x7FFFFFFF
    k = len(seed)
    words = (bits + 31) // 32
    out = []
    j = 0
    for i in range(words):
        x = seed[j]
        if i == j:
            x ^= RANDOM_MIX
        x = step(x)
        low = x & 0xFFFF
        x = step(x)
        out.append((x & 0xFFFF) << 16 | low)
        seed[j] = x
        j = (j + 1) % k
    if bits % 32:
        out[-1] &= (1 << (bits % 32)) - 1
    seed[:] = seed[j:] + seed[:j]
    while seed and seed[-1] == 0:
        seed.pop()
    return sum(w << (32 * i) for i, w in enumerate(out))


def emit_random():
    print("// bits, seed before, the number, seed after")
    print("constexpr BigNumRandomCase BIGNUM_RANDOM_CASES[] = {")
    for bits, k in [(512, 5), (33, 1), (32, 2), (160, 5), (1, 3), (100, 7)]:
        seed = [rand_words(1) for _ in range(k)]
        before = sum(w << (32 * i) for i, w in enumerate(seed))
        value = big_random(bits, seed)
        after = sum(w << (32 * i) for i, w in enumerate(seed))
        print("    {%d, %s, %s, %s}," % (bits, hx(before), hx(value), hx(after)))
    print("};")


print("// Generated by tools/CryptTestTable.py; do not edit. Numbers are big-endian hex.")
print("#pragma once\n")
print("#include <cstdint>\n")
print("struct BigNumMulCase { const char* a; const char* b; const char* product; };")
print("struct BigNumDivCase { const char* a; const char* b; const char* quotient; const char* remainder; };")
print("struct BigNumPowCase { const char* base; const char* exponent; const char* modulus; const char* result; };")
print("struct CryptFoldCase { uint32_t bytes; const char* folded; const char* key; };")
print("struct BigNumRandomCase { uint32_t bits; const char* seed; const char* value; const char* seedAfter; };\n")
emit_mul()
emit_div()
emit_pow()
emit_fold()
emit_random()
