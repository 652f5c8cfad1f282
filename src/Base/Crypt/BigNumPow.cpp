// Modular powers. An odd modulus (every key-exchange modulus is prime) takes Montgomery
// multiplication on 64-bit limbs with a sliding window over the exponent; an even one the
// plain method over 32-bit words, reducing a running value kept scaled so that the
// modulus's top bit is set. Both give base^exponent mod modulus exactly.
#include <bit>

#include "Base/Crypt/BigNum.h"
#include "Base/Crypt/BigNumInternal.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/MemClear.h"

namespace {

typedef unsigned __int128 u128;

constexpr uint32_t MONT_STACK_LIMBS = 32;  // larger moduli keep their workspace on the heap
constexpr uint32_t MONT_WINDOW_MAX = 5;
constexpr uint32_t MONT_TABLE = 1u << (MONT_WINDOW_MAX - 1);  // odd powers 1, 3, ... 31

struct MontCtx {
    const uint64_t* m;  // the modulus
    uint64_t mInv;      // -m^-1 mod 2^64
    uint32_t n;         // limbs
    uint64_t* scratch;  // 2n + 2 limbs for the sizes without a fixed kernel
};

// r := t - m when t (n limbs plus the carry limb `top`) is at least m, else t.
inline void MontFinal(uint64_t* r, const uint64_t* t, uint64_t top, const uint64_t* m, uint32_t n) {
    bool subtract = top != 0;
    if (!subtract) {
        subtract = true;  // equal counts as at least
        for (uint32_t k = n; k-- > 0;) {
            if (t[k] != m[k]) {
                subtract = t[k] > m[k];
                break;
            }
        }
    }
    if (!subtract) {
        for (uint32_t k = 0; k < n; ++k) r[k] = t[k];
        return;
    }
    uint64_t borrow = 0;
    for (uint32_t k = 0; k < n; ++k) {
        u128 d = (u128)t[k] - m[k] - borrow;
        r[k] = (uint64_t)d;
        borrow = (uint64_t)(d >> 64) & 1;
    }
}

// r := a x b / 2^(64n) mod m for a, b below m; r may be a or b. The reduction is
// interleaved with the product one limb of b at a time, so the running value stays n + 1
// limbs and below 2m.
void MontMulAny(uint64_t* r, const uint64_t* a, const uint64_t* b, const MontCtx& c) {
    const uint32_t n = c.n;
    uint64_t* t = c.scratch;
    const uint64_t* m = c.m;
    for (uint32_t k = 0; k <= n; ++k) t[k] = 0;
    for (uint32_t i = 0; i < n; ++i) {
        uint64_t bi = b[i];
        u128 p = (u128)a[0] * bi + t[0];
        uint64_t c1 = (uint64_t)(p >> 64);
        uint64_t t0 = (uint64_t)p;
        uint64_t q = t0 * c.mInv;  // makes the low limb vanish
        u128 p2 = (u128)q * m[0] + t0;
        uint64_t c2 = (uint64_t)(p2 >> 64);
        for (uint32_t j = 1; j < n; ++j) {
            p = (u128)a[j] * bi + t[j] + c1;
            c1 = (uint64_t)(p >> 64);
            p2 = (u128)q * m[j] + (uint64_t)p + c2;
            c2 = (uint64_t)(p2 >> 64);
            t[j - 1] = (uint64_t)p2;
        }
        u128 s = (u128)t[n] + c1 + c2;
        t[n - 1] = (uint64_t)s;
        t[n] = (uint64_t)(s >> 64);
    }
    MontFinal(r, t, t[n], m, n);
}

// r := a^2 / 2^(64n) mod m: the square with each cross product once, then n reduction
// rounds.
void MontSqrAny(uint64_t* r, const uint64_t* a, const MontCtx& c) {
    const uint32_t n = c.n;
    uint64_t* t = c.scratch;
    const uint64_t* m = c.m;
    for (uint32_t k = 0; k < 2 * n; ++k) t[k] = 0;
    for (uint32_t i = 0; i + 1 < n; ++i) {
        uint64_t ai = a[i];
        uint64_t carry = 0;
        for (uint32_t j = i + 1; j < n; ++j) {
            u128 p = (u128)ai * a[j] + t[i + j] + carry;
            t[i + j] = (uint64_t)p;
            carry = (uint64_t)(p >> 64);
        }
        t[i + n] = carry;
    }
    for (uint32_t k = 2 * n - 1; k > 0; --k) t[k] = t[k] << 1 | t[k - 1] >> 63;
    t[0] <<= 1;
    uint64_t carry = 0;
    for (uint32_t i = 0; i < n; ++i) {
        u128 sq = (u128)a[i] * a[i];
        u128 lo = (u128)t[2 * i] + (uint64_t)sq + carry;
        t[2 * i] = (uint64_t)lo;
        u128 hi = (u128)t[2 * i + 1] + (uint64_t)(sq >> 64) + (uint64_t)(lo >> 64);
        t[2 * i + 1] = (uint64_t)hi;
        carry = (uint64_t)(hi >> 64);
    }
    uint64_t extra = 0;  // the bit above limb 2n - 1 that the reduction carries up
    for (uint32_t i = 0; i < n; ++i) {
        uint64_t q = t[i] * c.mInv;
        uint64_t cr = 0;
        for (uint32_t j = 0; j < n; ++j) {
            u128 p = (u128)q * m[j] + t[i + j] + cr;
            t[i + j] = (uint64_t)p;
            cr = (uint64_t)(p >> 64);
        }
        u128 s = (u128)t[i + n] + cr + extra;
        t[i + n] = (uint64_t)s;
        extra = (uint64_t)(s >> 64);
    }
    MontFinal(r, t + n, extra, m, n);
}

// Adds a x b into the three-limb column sum (c0, c1, c2). On x86-64 one multiply and a
// three-instruction carry chain, which compilers do not produce from the portable form.
inline void MontMulAcc(uint64_t& c0, uint64_t& c1, uint64_t& c2, uint64_t a, uint64_t b) {
#if defined(__x86_64__)
    __asm__(
        "mulq %[b]\n\t"
        "addq %%rax, %[c0]\n\t"
        "adcq %%rdx, %[c1]\n\t"
        "adcq $0, %[c2]"
        : [c0] "+r"(c0), [c1] "+r"(c1), [c2] "+r"(c2), "+a"(a)
        : [b] "rm"(b)
        : "rdx", "cc");
#else
    u128 p = (u128)a * b;
    u128 low = ((u128)c1 << 64 | c0) + p;
    c2 += low < p;
    c0 = (uint64_t)low;
    c1 = (uint64_t)(low >> 64);
#endif
}

// (c0, c1, c2) += (d0, d1, d2).
inline void MontAdd(uint64_t& c0, uint64_t& c1, uint64_t& c2, uint64_t d0, uint64_t d1, uint64_t d2) {
#if defined(__x86_64__)
    __asm__(
        "addq %[d0], %[c0]\n\t"
        "adcq %[d1], %[c1]\n\t"
        "adcq %[d2], %[c2]"
        : [c0] "+r"(c0), [c1] "+r"(c1), [c2] "+r"(c2)
        : [d0] "rm"(d0), [d1] "rm"(d1), [d2] "rm"(d2)
        : "cc");
#else
    u128 low = (u128)c1 << 64 | c0;
    u128 sum = low + ((u128)d1 << 64 | d0);
    c2 += d2 + (sum < low);
    c0 = (uint64_t)sum;
    c1 = (uint64_t)(sum >> 64);
#endif
}

// The fixed-size kernels sum the product and the reduction column by column, so the
// running sum stays in three registers and only the reduction multipliers q are stored.
// They stay out of line: unrolled into every call site they only bloat the code and make
// the compiler crawl.
// r := a x b / 2^(64N) mod m; r may be a or b.
template <uint32_t N>
__attribute__((noinline)) void MontMulFixed(uint64_t* r, const uint64_t* a, const uint64_t* b, const MontCtx& c) {
    const uint64_t* m = c.m;
    uint64_t q[N], t[N];
    uint64_t c0 = 0, c1 = 0, c2 = 0;
#pragma GCC unroll 16
    for (uint32_t i = 0; i < N; ++i) {
#pragma GCC unroll 16
        for (uint32_t j = 0; j < i; ++j) {
            MontMulAcc(c0, c1, c2, a[j], b[i - j]);
            MontMulAcc(c0, c1, c2, q[j], m[i - j]);
        }
        MontMulAcc(c0, c1, c2, a[i], b[0]);
        q[i] = c0 * c.mInv;
        MontMulAcc(c0, c1, c2, q[i], m[0]);  // clears the column's low limb
        c0 = c1;
        c1 = c2;
        c2 = 0;
    }
#pragma GCC unroll 16
    for (uint32_t i = N; i < 2 * N - 1; ++i) {
#pragma GCC unroll 16
        for (uint32_t j = i - N + 1; j < N; ++j) {
            MontMulAcc(c0, c1, c2, a[j], b[i - j]);
            MontMulAcc(c0, c1, c2, q[j], m[i - j]);
        }
        t[i - N] = c0;
        c0 = c1;
        c1 = c2;
        c2 = 0;
    }
    t[N - 1] = c0;
    MontFinal(r, t, c1, m, N);
}

// r := a^2 / 2^(64N) mod m: each column's cross products once, doubled.
template <uint32_t N>
__attribute__((noinline)) void MontSqrFixed(uint64_t* r, const uint64_t* a, const MontCtx& c) {
    const uint64_t* m = c.m;
    uint64_t q[N], t[N];
    uint64_t c0 = 0, c1 = 0, c2 = 0;
#pragma GCC unroll 32
    for (uint32_t i = 0; i < 2 * N - 1; ++i) {
        uint64_t d0 = 0, d1 = 0, d2 = 0;
        uint32_t first = i < N ? 0 : i - N + 1;
#pragma GCC unroll 16
        for (uint32_t j = first; j < i - j; ++j) MontMulAcc(d0, d1, d2, a[j], a[i - j]);
        d2 = d2 << 1 | d1 >> 63;
        d1 = d1 << 1 | d0 >> 63;
        d0 <<= 1;
        if (i % 2 == 0) MontMulAcc(d0, d1, d2, a[i / 2], a[i / 2]);
        MontAdd(c0, c1, c2, d0, d1, d2);
        uint32_t last = i < N ? i : N;
#pragma GCC unroll 16
        for (uint32_t j = first; j < last; ++j) MontMulAcc(c0, c1, c2, q[j], m[i - j]);
        if (i < N) {
            q[i] = c0 * c.mInv;
            MontMulAcc(c0, c1, c2, q[i], m[0]);
        } else {
            t[i - N] = c0;
        }
        c0 = c1;
        c1 = c2;
        c2 = 0;
    }
    t[N - 1] = c0;
    MontFinal(r, t, c1, m, N);
}

template <uint32_t N>
inline void MontMul(uint64_t* r, const uint64_t* a, const uint64_t* b, const MontCtx& c) {
    if constexpr (N != 0) {
        MontMulFixed<N>(r, a, b, c);
    } else {
        MontMulAny(r, a, b, c);
    }
}

template <uint32_t N>
inline void MontSqr(uint64_t* r, const uint64_t* a, const MontCtx& c) {
    if constexpr (N != 0) {
        MontSqrFixed<N>(r, a, c);
    } else {
        MontSqrAny(r, a, c);
    }
}

void MontLoad(uint64_t* limbs, uint32_t n, const BigNum* number) {
    for (uint32_t k = 0; k < n; ++k) limbs[k] = 0;
    for (uint32_t w = 0; w < number->m_count; ++w) limbs[w / 2] |= (uint64_t)number->m_words[w] << (32 * (w % 2));
}

// -m^-1 mod 2^64 for odd m. Newton's step doubles the correct low bits, and m is its own
// inverse to 3 bits.
uint64_t MontInverse(uint64_t m) {
    uint64_t x = m;
    for (int k = 0; k < 5; ++k) x *= 2 - m * x;
    return 0 - x;
}

uint32_t MontExponentBit(const BigNum* exponent, uint32_t bit) {
    return (exponent->m_words[bit / 32] >> (bit % 32)) & 1;
}

// The window width by exponent length, where the table of odd powers stops paying for
// itself in saved multiplications.
uint32_t MontWindow(uint32_t bits) {
    if (bits > 239) return 5;
    if (bits > 79) return 4;
    if (bits > 23) return 3;
    return 1;
}

// Workspace layout, in limbs: table (MONT_TABLE x n), m, r, square, one, scratch (2n + 2).
constexpr uint32_t MontWorkspaceLimbs(uint32_t n) { return MONT_TABLE * n + 4 * n + 2 * n + 2; }

template <uint32_t N>
void MontPowMod(BigNum* result, const BigNum* base, const BigNum* exponent, const BigNum* modulus, uint64_t* ws,
                uint32_t n) {
    uint64_t* table = ws;
    uint64_t* m = table + MONT_TABLE * n;
    uint64_t* r = m + n;
    uint64_t* sq = r + n;
    uint64_t* one = sq + n;
    MontCtx c{m, 0, n, one + n};
    MontLoad(m, n, modulus);
    c.mInv = MontInverse(m[0]);

    {
        // Into the Montgomery form: x R mod m comes from multiplying by R^2 mod m.
        IBigNum::CTemp reduced, rr;
        const BigNum* b = base;
        if (BigNumCompare(base, modulus) >= 0) {
            BigNumDivMod(base, modulus, reduced.Get(), nullptr);
            b = reduced.Get();
        }
        MontLoad(table, n, b);
        BigNumSetBitRange(rr.Get(), 128 * n, 1);
        BigNumDivMod(rr.Get(), modulus, rr.Get(), nullptr);
        MontLoad(sq, n, rr.Get());
        MontMul<N>(table, table, sq, c);
    }

    uint32_t bits = exponent->m_count * 32 - (uint32_t)std::countl_zero(exponent->m_words[exponent->m_count - 1]);
    uint32_t window = MontWindow(bits);
    if (window > 1) {
        MontSqr<N>(sq, table, c);
        for (uint32_t k = 1; k < (1u << (window - 1)); ++k) MontMul<N>(table + k * n, table + (k - 1) * n, sq, c);
    }

    // Left to right: each window is the longest run of at most `window` bits that starts
    // and ends with a set bit, so only odd powers are needed.
    bool started = false;
    for (int32_t i = (int32_t)bits - 1; i >= 0;) {
        if (!MontExponentBit(exponent, (uint32_t)i)) {
            MontSqr<N>(r, r, c);  // the top bit is set, so r has started here
            --i;
            continue;
        }
        int32_t low = i + 1 >= (int32_t)window ? i + 1 - (int32_t)window : 0;
        while (!MontExponentBit(exponent, (uint32_t)low)) ++low;
        uint32_t value = 0;
        for (int32_t k = i; k >= low; --k) value = value << 1 | MontExponentBit(exponent, (uint32_t)k);
        const uint64_t* power = table + (value >> 1) * n;
        if (started) {
            for (int32_t k = i; k >= low; --k) MontSqr<N>(r, r, c);
            MontMul<N>(r, r, power, c);
        } else {
            for (uint32_t k = 0; k < n; ++k) r[k] = power[k];
            started = true;
        }
        i = low - 1;
    }

    // Out of the Montgomery form.
    for (uint32_t k = 0; k < n; ++k) one[k] = 0;
    one[0] = 1;
    MontMul<N>(r, r, one, c);

    IBigNum::Reserve(result, 2 * n);
    for (uint32_t k = 0; k < n; ++k) {
        result->m_words[2 * k] = (uint32_t)r[k];
        result->m_words[2 * k + 1] = (uint32_t)(r[k] >> 32);
    }
    result->m_count = 2 * n;
    IBigNum::Normalize(result);
}

void BigNumPowModOdd(BigNum* result, const BigNum* base, const BigNum* exponent, const BigNum* modulus) {
    uint32_t n = (modulus->m_count + 1) / 2;
    uint64_t stackWs[MontWorkspaceLimbs(MONT_STACK_LIMBS)];
    uint64_t* ws = n <= MONT_STACK_LIMBS ? stackWs : (uint64_t*)MEM_ALLOC((size_t)MontWorkspaceLimbs(n) * 8);
    // 256, 512 (the key exchange) and 1024 bits get fully unrolled kernels; other sizes
    // the loops with the limb count read at run time.
    switch (n) {
        case 4: MontPowMod<4>(result, base, exponent, modulus, ws, n); break;
        case 8: MontPowMod<8>(result, base, exponent, modulus, ws, n); break;
        case 16: MontPowMod<16>(result, base, exponent, modulus, ws, n); break;
        default: MontPowMod<0>(result, base, exponent, modulus, ws, n); break;
    }
    // The powers of the base tell about the exponent.
    MemClearBytes(ws, (size_t)MontWorkspaceLimbs(n) * 8);
    if (ws != stackWs) MemFree(ws);
}

// The plain method for an even modulus: products reduced against m' = m x 2^s, whose top
// bit is set, with the running value r kept as (value x 2^s) so that reductions need no
// scaling of their own.
void BigNumPowModEven(BigNum* result, const BigNum* base, const BigNum* exponent, const BigNum* modulus) {
    IBigNum::CTemp powers[3], scaled, r, product;
    BigNumDivMod(base, modulus, powers[0].Get(), nullptr);
    BigNumSquare(product.Get(), powers[0].Get());
    BigNumDivMod(product.Get(), modulus, powers[1].Get(), nullptr);
    BigNumMul(product.Get(), powers[0].Get(), powers[1].Get());
    BigNumDivMod(product.Get(), modulus, powers[2].Get(), nullptr);

    uint32_t s = (uint32_t)std::countl_zero(modulus->m_words[modulus->m_count - 1]);
    BigNumShiftLeft(scaled.Get(), modulus, s);
    BigNumSetBitRange(r.Get(), s, 1);
    bool started = false;
    for (uint32_t w = exponent->m_count; w-- > 0;) {
        uint32_t word = exponent->m_words[w];
        for (int32_t shift = 30; shift >= 0; shift -= 2) {
            uint32_t pair = (word >> shift) & 3;
            if (!started && !pair) continue;
            if (started) {
                for (int k = 0; k < 2; ++k) {
                    BigNumSquare(r.Get(), r.Get());
                    BigNumShiftRight(r.Get(), r.Get(), s);
                    BigNumMod(r.Get(), r.Get(), scaled.Get());
                }
            }
            started = true;
            if (pair) {
                BigNumMul(product.Get(), r.Get(), powers[pair - 1].Get());
                BigNumMod(r.Get(), product.Get(), scaled.Get());
            }
        }
    }
    BigNumShiftRight(result, r.Get(), s);
}

}  // namespace

void BigNumPowMod(BigNum* result, const BigNum* base, const BigNum* exponent, const BigNum* modulus) {
    ASSERT_TEXT(modulus->m_count && modulus->m_words[modulus->m_count - 1], "b.Count() && b[b.Count() - 1]");
    if (!exponent->m_count) {
        // x^0 is 1, which modulus 1 reduces to 0.
        BigNumSetU32(result, modulus->m_count == 1 && modulus->m_words[0] == 1 ? 0 : 1);
        return;
    }
    // Both methods read the operands to the end, so a result that is one of them is
    // written last.
    if (result == base || result == exponent || result == modulus) {
        IBigNum::CTemp power;
        BigNumPowMod(power.Get(), base, exponent, modulus);
        BigNumCopy(result, power.Get());
        return;
    }
    if (modulus->m_words[0] & 1) {
        BigNumPowModOdd(result, base, exponent, modulus);
    } else {
        BigNumPowModEven(result, base, exponent, modulus);
    }
}
