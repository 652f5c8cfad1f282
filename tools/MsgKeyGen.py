#!/usr/bin/env python3
"""Makes a key record for the message connection's key exchange and the constants of the
stream cipher's key mixing, as C++ rows for src/Net/Msg/MsgKeyData.cpp.

  tools/MsgKeyGen.py > rows.txt 2> server-private.txt

The record is {u32 version 1, u32 generator, 64-byte modulus, 64-byte server public value},
every number little-endian. The modulus is a 512-bit safe prime p = 2q + 1 with p = 7 mod 8,
so the generator 2 spans the subgroup of prime order q. The server's private exponent goes to
standard error: it belongs on the server and never in this repository.
"""
import secrets
import sys

BITS = 512
SMALL_PRIMES = [p for p in range(3, 2000) if all(p % d for d in range(2, int(p ** 0.5) + 1))]


def probably_prime(n, rounds=40):
    if n < 2:
        return False
    for p in SMALL_PRIMES:
        if n % p == 0:
            return n == p
    d, s = n - 1, 0
    while d % 2 == 0:
        d //= 2
        s += 1
    for _ in range(rounds):
        a = secrets.randbelow(n - 3) + 2
        x = pow(a, d, n)
        if x in (1, n - 1):
            continue
        for _ in range(s - 1):
            x = pow(x, 2, n)
            if x == n - 1:
                break
        else:
            return False
    return True


def safe_prime():
    while True:
        # q = 3 mod 4 makes p = 2q + 1 = 7 mod 8; the top bit of p is set.
        q = secrets.randbits(BITS - 1) | (1 << (BITS - 2)) | 3
        if any(q % p == 0 or (2 * q + 1) % p == 0 for p in SMALL_PRIMES):
            continue
        if probably_prime(q, 8) and probably_prime(2 * q + 1, 8) and probably_prime(q) and probably_prime(2 * q + 1):
            return 2 * q + 1, q


def le_bytes(value, count):
    return list(value.to_bytes(count, "little"))


def rows(data, indent="    "):
    out = []
    for i in range(0, len(data), 16):
        out.append(indent + ", ".join("0x%02X" % b for b in data[i:i + 16]) + ",")
    return "\n".join(out)


def main():
    p, q = safe_prime()
    g = 2
    private = secrets.randbelow(q - 2) + 2
    public = pow(g, private, p)
    record = le_bytes(1, 4) + le_bytes(g, 4) + le_bytes(p, 64) + le_bytes(public, 64)
    print("// key record")
    print(rows(record))
    print("// mixing constants C1 to C8, masks M1 and M2")
    print("    " + ", ".join("0x%08X" % secrets.randbits(32) for _ in range(10)) + ",")
    print("server private exponent: %x" % private, file=sys.stderr)


if __name__ == "__main__":
    main()
