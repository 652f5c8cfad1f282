// SHA-1 and SHA-256 as FIPS 180 defines them: contexts, padding and the portable block
// functions. The block functions go to the SHA instructions when the processor has them.
#include <atomic>
#include <bit>
#include <cstring>

#include "Base/Crypt/CryptInternal.h"
#include "Base/Crypt/CryptTestHooks.h"
#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"

using namespace ICrypt;

namespace {

// Both block functions read this before each run of blocks. Relaxed order is enough because the
// flag publishes no other data. Both forms take and leave the state words in the same layout, so a
// change between two updates of one message does not alter its digest.
std::atomic<bool> s_allowShaNi{true};

constexpr uint32_t SHA256_H0[8] = {0x6A09E667, 0xBB67AE85, 0x3C6EF372, 0xA54FF53A,
                                   0x510E527F, 0x9B05688C, 0x1F83D9AB, 0x5BE0CD19};

}  // namespace

// The SHA-instruction form loads these four at a time from SHA256_K + 4 * g, so both forms depend
// on the order here.
const uint32_t ICrypt::SHA256_K[64] = {
    0x428A2F98, 0x71374491, 0xB5C0FBCF, 0xE9B5DBA5, 0x3956C25B, 0x59F111F1, 0x923F82A4, 0xAB1C5ED5,
    0xD807AA98, 0x12835B01, 0x243185BE, 0x550C7DC3, 0x72BE5D74, 0x80DEB1FE, 0x9BDC06A7, 0xC19BF174,
    0xE49B69C1, 0xEFBE4786, 0x0FC19DC6, 0x240CA1CC, 0x2DE92C6F, 0x4A7484AA, 0x5CB0A9DC, 0x76F988DA,
    0x983E5152, 0xA831C66D, 0xB00327C8, 0xBF597FC7, 0xC6E00BF3, 0xD5A79147, 0x06CA6351, 0x14292967,
    0x27B70A85, 0x2E1B2138, 0x4D2C6DFC, 0x53380D13, 0x650A7354, 0x766A0ABB, 0x81C2C92E, 0x92722C85,
    0xA2BFE8A1, 0xA81A664B, 0xC24B8B70, 0xC76C51A3, 0xD192E819, 0xD6990624, 0xF40E3585, 0x106AA070,
    0x19A4C116, 0x1E376C08, 0x2748774C, 0x34B0BCB5, 0x391C0CB3, 0x4ED8AA4A, 0x5B9CCA4F, 0x682E6FF3,
    0x748F82EE, 0x78A5636F, 0x84C87814, 0x8CC70208, 0x90BEFFFA, 0xA4506CEB, 0xBEF9A3F7, 0xC67178F2};

namespace {

// Adds `bytes` to a bit count kept in two 32-bit halves.
inline void ShaCountAdd(uint32_t* lo, uint32_t* hi, uint32_t bytes) {
    // The shift drops the top three bits of the byte count, and bytes >> 29 puts them into the
    // high half. A low half smaller than what was just added has wrapped: 0xFFFFFFF8 plus 16 bits
    // gives 8, and 8 < 16 carries one.
    uint32_t bits = bytes << 3;
    *lo += bits;
    *hi += (bytes >> 29) + (*lo < bits ? 1 : 0);
}

// Pads the message in the context's own block: 0x80, zeros up to 56 mod 64, then the
// big-endian bit count, compressing a first block when the count no longer fits. The block
// keeps the message's last bytes until the caller wipes the context, as every digest does.
void ShaPadAndClose(uint32_t* state, uint8_t block[SHA_BLOCK_BYTES], uint32_t pending, uint32_t countLo,
                    uint32_t countHi, void (*blocks)(uint32_t*, const uint8_t*, size_t)) {
    // There is room for this byte because pending is at most 63 here: both updates compress a
    // block as soon as it is full. With 55 bytes pending it becomes 56 and the count still fits;
    // with 56 it becomes 57, so this block is zero-filled and compressed, and the count goes into
    // a second one.
    block[pending++] = 0x80;
    if (pending > SHA_BLOCK_BYTES - 8) {
        MemZero(block + pending, SHA_BLOCK_BYTES - pending);
        blocks(state, block, 1);
        pending = 0;
    }
    MemZero(block + pending, SHA_BLOCK_BYTES - 8 - pending);
    // The high half comes first, making one 64-bit big-endian number. The padding never passes
    // through ShaCountAdd, so the count covers the message alone.
    ByteStoreBe32(block + SHA_BLOCK_BYTES - 8, countHi);
    ByteStoreBe32(block + SHA_BLOCK_BYTES - 4, countLo);
    blocks(state, block, 1);
}

}  // namespace

void CryptTestAllowShaInstructions(bool allow) { s_allowShaNi = allow; }

//============================================================================================
// SHA-1
//============================================================================================

void ICrypt::Sha1BlocksScalar(uint32_t state[5], const uint8_t* data, size_t blocks) {
    // A ring of the last 16 schedule words instead of all 80. Before it is overwritten, slot t &
    // 15 still holds the word from 16 rounds back: round 16 combines slots 13, 8, 2 and 0 and
    // stores into slot 0.
    uint32_t w[16];
    for (; blocks; --blocks, data += SHA_BLOCK_BYTES) {
        for (int t = 0; t < 16; ++t) w[t] = ByteLoadBe32(data + 4 * t);
        uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
        for (int t = 0; t < 80; ++t) {
            if (t >= 16) {
                w[t & 15] = std::rotl(w[(t - 3) & 15] ^ w[(t - 8) & 15] ^ w[(t - 14) & 15] ^ w[t & 15], 1);
            }
            uint32_t f;
            if (t < 20) {
                f = ((b & c) | (~b & d)) + SHA1_K0;
            } else if (t < 40) {
                f = (b ^ c ^ d) + 0x6ED9EBA1;
            } else if (t < 60) {
                f = ((b & c) | (b & d) | (c & d)) + 0x8F1BBCDC;
            } else {
                f = (b ^ c ^ d) + 0xCA62C1D6;
            }
            // This needs the old values of all five variables, so it comes before the shift below,
            // which runs from e up to a so that each value is copied before it is replaced.
            uint32_t temp = std::rotl(a, 5) + f + e + w[t & 15];
            e = d;
            d = c;
            c = std::rotl(b, 30);
            b = a;
            a = temp;
        }
        // The sum is the starting state of the next block, so blocks must be processed in message
        // order.
        state[0] += a;
        state[1] += b;
        state[2] += c;
        state[3] += d;
        state[4] += e;
    }
}

void ICrypt::Sha1Blocks(uint32_t state[5], const uint8_t* data, size_t blocks) {
    if (s_allowShaNi.load(std::memory_order_relaxed) && ShaNiAvailable()) return Sha1BlocksNi(state, data, blocks);
    Sha1BlocksScalar(state, data, blocks);
}

void ICrypt::Sha1Init(Sha1Context* shsInfo) {
    ASSERT(shsInfo);
    // The block can stay unset: with a zero count nothing in it is read before an update or the
    // padding has written it.
    shsInfo->countLo = shsInfo->countHi = 0;
    memcpy(shsInfo->state, SHA1_H0, sizeof(SHA1_H0));
}

void ICrypt::Sha1Update(Sha1Context* shsInfo, const void* buffer, uint32_t bytes) {
    ASSERT(shsInfo);
    ASSERT(buffer || !bytes);
    const uint8_t* p = (const uint8_t*)buffer;
    // Taken before ShaCountAdd changes the count. The low half suffices, as 2^32 bits are a whole
    // number of blocks: 800 bits are 100 bytes, which leaves 36 pending.
    uint32_t pending = (shsInfo->countLo >> 3) & (SHA_BLOCK_BYTES - 1);
    ShaCountAdd(&shsInfo->countLo, &shsInfo->countHi, bytes);
    if (pending) {
        uint32_t take = SHA_BLOCK_BYTES - pending;
        if (bytes < take) {
            MemCopy(shsInfo->block + pending, p, bytes);
            return;
        }
        MemCopy(shsInfo->block + pending, p, take);
        Sha1Blocks(shsInfo->state, shsInfo->block, 1);
        p += take;
        bytes -= take;
    }
    if (bytes >= SHA_BLOCK_BYTES) {
        // Whole blocks are compressed straight from the caller's buffer. With 36 bytes pending, a
        // 200-byte update first uses 28 to fill the block, then two blocks here, and keeps the
        // last 44.
        Sha1Blocks(shsInfo->state, p, bytes / SHA_BLOCK_BYTES);
        p += bytes & ~(SHA_BLOCK_BYTES - 1);
        bytes &= SHA_BLOCK_BYTES - 1;
    }
    if (bytes) MemCopy(shsInfo->block, p, bytes);
}

void ICrypt::Sha1Final(Sha1Context* shsInfo, void* digest) {
    ASSERT(shsInfo);
    ASSERT(digest);
    uint32_t pending = (shsInfo->countLo >> 3) & (SHA_BLOCK_BYTES - 1);
    // Padding changes the state and the block but not the count, so the context needs Sha1Init
    // before it can take another message.
    ShaPadAndClose(shsInfo->state, shsInfo->block, pending, shsInfo->countLo, shsInfo->countHi, Sha1Blocks);
    // SHA-1's standard output is big-endian, so each word's four bytes are reversed against it:
    // 0x67452301 is stored as 01 23 45 67.
    for (int k = 0; k < 5; ++k) ByteStoreLe32((uint8_t*)digest + 4 * k, shsInfo->state[k]);
}

//============================================================================================
// SHA-256
//============================================================================================

void ICrypt::Sha256BlocksScalar(uint32_t state[8], const uint8_t* data, size_t blocks) {
    uint32_t w[64];
    for (; blocks; --blocks, data += SHA_BLOCK_BYTES) {
        for (int t = 0; t < 16; ++t) w[t] = ByteLoadBe32(data + 4 * t);
        for (int t = 16; t < 64; ++t) {
            // The last term is a plain shift, not a rotation, here and in s1.
            uint32_t s0 = std::rotr(w[t - 15], 7) ^ std::rotr(w[t - 15], 18) ^ (w[t - 15] >> 3);
            uint32_t s1 = std::rotr(w[t - 2], 17) ^ std::rotr(w[t - 2], 19) ^ (w[t - 2] >> 10);
            w[t] = w[t - 16] + s0 + w[t - 7] + s1;
        }
        uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
        uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
        for (int t = 0; t < 64; ++t) {
            uint32_t s1 = std::rotr(e, 6) ^ std::rotr(e, 11) ^ std::rotr(e, 25);
            uint32_t ch = (e & f) ^ (~e & g);
            // t1 feeds two variables, e through d + t1 and a through t1 + t2, so e must be set
            // before d is overwritten.
            uint32_t t1 = h + s1 + ch + SHA256_K[t] + w[t];
            uint32_t s0 = std::rotr(a, 2) ^ std::rotr(a, 13) ^ std::rotr(a, 22);
            uint32_t maj = (a & b) ^ (a & c) ^ (b & c);
            uint32_t t2 = s0 + maj;
            h = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        state[0] += a;
        state[1] += b;
        state[2] += c;
        state[3] += d;
        state[4] += e;
        state[5] += f;
        state[6] += g;
        state[7] += h;
    }
}

void ICrypt::Sha256Blocks(uint32_t state[8], const uint8_t* data, size_t blocks) {
    if (s_allowShaNi.load(std::memory_order_relaxed) && ShaNiAvailable()) return Sha256BlocksNi(state, data, blocks);
    Sha256BlocksScalar(state, data, blocks);
}

void ICrypt::Sha256Init(Sha256Context* context) {
    ASSERT(context);
    context->countLo = context->countHi = context->pending = 0;
    memcpy(context->state, SHA256_H0, sizeof(SHA256_H0));
}

void ICrypt::Sha256Update(Sha256Context* context, const void* buffer, uint32_t bytes) {
    ASSERT(context);
    ASSERT(buffer || !bytes);
    const uint8_t* p = (const uint8_t*)buffer;
    ShaCountAdd(&context->countLo, &context->countHi, bytes);
    if (context->pending) {
        uint32_t take = SHA_BLOCK_BYTES - context->pending;
        // An update that exactly fills the block does not stop here: the block is compressed at
        // once, so pending never reaches 64.
        if (bytes < take) {
            MemCopy(context->block + context->pending, p, bytes);
            context->pending += bytes;
            return;
        }
        MemCopy(context->block + context->pending, p, take);
        Sha256Blocks(context->state, context->block, 1);
        p += take;
        bytes -= take;
        context->pending = 0;
    }
    if (bytes >= SHA_BLOCK_BYTES) {
        Sha256Blocks(context->state, p, bytes / SHA_BLOCK_BYTES);
        p += bytes & ~(SHA_BLOCK_BYTES - 1);
        bytes &= SHA_BLOCK_BYTES - 1;
    }
    if (bytes) MemCopy(context->block, p, bytes);
    // Stored even when zero, which marks the block empty. Unlike SHA-1, which derives this from
    // the bit count, the next update and Sha256Final rely on this field.
    context->pending = bytes;
}

void ICrypt::Sha256Final(Sha256Context* context, void* digest) {
    ASSERT(context);
    ASSERT(digest);
    ShaPadAndClose(context->state, context->block, context->pending, context->countLo, context->countHi,
                   Sha256Blocks);
    // Big-endian, the standard byte order, unlike Sha1Final.
    for (int k = 0; k < 8; ++k) ByteStoreBe32((uint8_t*)digest + 4 * k, context->state[k]);
}
