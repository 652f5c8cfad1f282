/*
 * Turns a key of up to 20 bytes into an RC4 table and XORs data with the stream drawn from it.
 * MsgCipherInit pads and mixes the key, then shuffles the table; MsgCipherProcess changes the
 * table and both indices with each byte, so the two ends must process the same bytes in the same
 * order. XOR undoes itself, so one function both enciphers and deciphers.
 */
#include "Net/Msg/MsgCipher.h"

#include <bit>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/MemClear.h"
#include "Net/Msg/MsgKeyData.h"

namespace {

// Stirs the key before the RC4 schedule: a key read straight into RC4 would show its
// structure in the first bytes of the stream.
void MsgCipherMixKey(uint8_t key[MSG_CIPHER_KEY_BYTES]) {
    const uint32_t* c = MSG_CIPHER_MIX;
    const uint32_t m1 = MSG_CIPHER_MASK[0], m2 = MSG_CIPHER_MASK[1];
    uint32_t w[5];
    // Explicit little-endian loads give both ends the same words whatever their byte order.
    for (int k = 0; k < 5; ++k) w[k] = ByteLoadLe32(key + 4 * k);
    uint32_t a = w[0] + c[0];
    uint32_t b = w[1] + c[1] + std::rotl(a, 5);
    uint32_t cc = w[2] + c[2] + std::rotl(b, 5) + (~(a & m1) & m2);
    uint32_t d = w[3] + c[3] + std::rotl(a, 30) + (b ^ cc ^ m2);
    uint32_t e = w[4] + c[4] + std::rotl(d, 5) + (cc ^ c[5]) + b;
    uint32_t mixed[5] = {w[0] + c[6], w[1] + c[7], w[2] + cc, w[3] + e, w[4] + d};
    for (int k = 0; k < 5; ++k) ByteStoreLe32(key + 4 * k, mixed[k]);
    MemClearBytes(w, sizeof(w));
    MemClearBytes(mixed, sizeof(mixed));
}

}  // namespace

void MsgCipherInit(MsgCipher* state, uint32_t keyBytes, const void* key) {
    ASSERT_TEXT(keyBytes <= MSG_CIPHER_KEY_BYTES, "init");
    ASSERT(key || !keyBytes);
    uint8_t k[MSG_CIPHER_KEY_BYTES] = {};
    for (uint32_t n = 0; n < keyBytes; ++n) k[n] ^= ((const uint8_t*)key)[n];
    MsgCipherMixKey(k);
    state->i = 0;
    state->j = 0;
    for (uint32_t n = 0; n < 256; ++n) state->s[n] = (uint8_t)n;
    uint32_t j = 0;
    for (uint32_t n = 0; n < 256; ++n) {
        // The key repeats every 20 bytes: step 20 uses k[0] again.
        j = (j + k[n % MSG_CIPHER_KEY_BYTES] + state->s[n]) & 0xFF;
        uint8_t swap = state->s[n];
        state->s[n] = state->s[j];
        state->s[j] = swap;
    }
    MemClearBytes(k, sizeof(k));
}

void MsgCipherProcess(MsgCipher* state, uint32_t bytes, const void* src, void* dst) {
    const uint8_t* in = (const uint8_t*)src;
    uint8_t* out = (uint8_t*)dst;
    uint32_t i = state->i & 0xFF, j = state->j & 0xFF;
    uint8_t* s = state->s;
    for (uint32_t n = 0; n < bytes; ++n) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        uint8_t swap = s[i];
        s[i] = s[j];
        s[j] = swap;
        out[n] = in[n] ^ s[(s[i] + s[j]) & 0xFF];
    }
    // Saved so that calls of 10 and 5 bytes yield the same stream as one of 15.
    state->i = i;
    state->j = j;
}
