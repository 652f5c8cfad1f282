/*
 * Hashes buffers with SHA-1 or SHA-256, encrypts with RC4 behind handles, and folds key material
 * down to 20 bytes. Hashing and derivation keep their working state on the stack, so calls share
 * nothing, while an RC4 key is a heap object that a handle refers to. Its constructor schedules
 * the key, and each processing call then looks the object up and moves its stream position
 * forward. Two sides that share a key must therefore process the same byte counts in the same
 * order to stay in step.
 */
#include "Base/Crypt/Crypt.h"

#include <bit>
#include <cstring>

#include "Base/Crypt/CryptInternal.h"
#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/MemClear.h"

using namespace ICrypt;

namespace {

// Creation and lookup must pass this same value.
constexpr uint32_t CRYPT_KEY_ACCESS_KEY = HandleKey('c', 'r', 'y', 'p');

// A key behind an HCryptKey. The first argument of Process is not used.
class CCryptKey : public CRefObj {
public:
    // An implementation sizes dst itself; CryptKeyProcess hands it over untouched.
    virtual void Process(uint32_t unused, uint32_t bytes, const uint8_t* src, Array<uint8_t>* dst) = 0;
    virtual bool IsValid() const { return true; }
};

class CCryptKeyRc4 : public CCryptKey {
public:
    // RC4 key schedule: 256 swaps driven by the key, which repeats when shorter. With 5 key bytes,
    // step k = 7 uses data[2]. Bytes past the 256th have no effect, and the caller's buffer is not
    // needed afterwards.
    CCryptKeyRc4(uint32_t bytes, const uint8_t* data) {
        for (uint32_t k = 0; k < 256; ++k) m_s[k] = (uint8_t)k;
        uint8_t j = 0;
        uint32_t index1 = 0;
        for (uint32_t k = 0; k < 256; ++k) {
            ASSERT(index1 < bytes);
            uint8_t s = m_s[k];
            j = (uint8_t)(j + s + data[index1]);
            m_s[k] = m_s[j];
            m_s[j] = s;
            if (++index1 == bytes) index1 = 0;
        }
    }
    // The permutation and both indices are enough to continue the key stream, so all three are
    // wiped.
    ~CCryptKeyRc4() override {
        MemClearBytes(m_s, sizeof(m_s));
        MemClearBytes(&m_i, sizeof(m_i));
        MemClearBytes(&m_j, sizeof(m_j));
    }

    // XOR undoes itself, so the same call encrypts and decrypts from an equal state. Zero bytes
    // empty dst and leave the stream where it was.
    void Process(uint32_t, uint32_t bytes, const uint8_t* src, Array<uint8_t>* dst) override {
        // A src inside dst's storage lies within its capacity, so the resize keeps it.
        dst->SetCount(bytes);
        uint8_t* out = dst->Ptr();
        uint8_t* s = m_s;
        uint32_t i = m_i, j = m_j;
        size_t k = 0;
        // Eight bytes of key stream gathered into one word, so the input is read and the
        // output written a word at a time; the swaps stay in stream order.
        for (; k + 8 <= bytes; k += 8) {
            uint64_t stream = 0;
#pragma GCC unroll 8
            for (int b = 0; b < 8; ++b) {
                i = (i + 1) & 0xFF;
                uint32_t si = s[i];
                j = (j + si) & 0xFF;
                uint32_t sj = s[j];
                s[i] = (uint8_t)sj;
                s[j] = (uint8_t)si;
                // After the swap s[i] + s[j] is still si + sj, but the lookup must follow both
                // stores, since it may land on either slot.
                stream |= (uint64_t)s[(si + sj) & 0xFF] << (8 * b);
            }
            uint64_t word;
            // Each word is read before its place is written, which in-place use depends on; memcpy
            // also allows unaligned buffers.
            memcpy(&word, src + k, sizeof(word));
            word ^= stream;  // little-endian: byte b of the word is byte k + b
            memcpy(out + k, &word, sizeof(word));
        }
        // The last bytes % 8 bytes: 19 bytes take two words, then three single steps, so no stream
        // byte is drawn and lost.
        for (; k < bytes; ++k) {
            i = (i + 1) & 0xFF;
            uint32_t si = s[i];
            j = (j + si) & 0xFF;
            uint32_t sj = s[j];
            s[i] = (uint8_t)sj;
            s[j] = (uint8_t)si;
            out[k] = src[k] ^ s[(si + sj) & 0xFF];
        }
        m_i = (uint8_t)i;
        m_j = (uint8_t)j;
    }

private:
    uint8_t m_i = 0;
    uint8_t m_j = 0;
    // Always a permutation of 0 to 255 once scheduled, because later writes only swap entries.
    uint8_t m_s[256];
};

}  // namespace

//============================================================================================
// Digests
//============================================================================================

void CryptHashParts(uint32_t algorithm, void* digest, uint32_t count, const uint32_t sizes[],
                    const void* const datas[]) {
    ASSERT(digest);
    // A count of 0 may come with null arrays and gives the digest of the empty message.
    ASSERT(!count || (sizes && datas));
    switch (algorithm) {
        case CRYPT_SHA1: {
            Sha1Context shsInfo;
            Sha1Init(&shsInfo);
            // Part boundaries leave no trace: "ab", "c" hashes like "a", "bc".
            for (uint32_t k = 0; k < count; ++k) Sha1Update(&shsInfo, datas[k], sizes[k]);
            Sha1Final(&shsInfo, digest);
            MemClearBytes(&shsInfo, sizeof(shsInfo));  // it held the message, a password maybe
            break;
        }
        case CRYPT_SHA256: {
            Sha256Context context;
            Sha256Init(&context);
            for (uint32_t k = 0; k < count; ++k) Sha256Update(&context, datas[k], sizes[k]);
            Sha256Final(&context, digest);
            MemClearBytes(&context, sizeof(context));
            break;
        }
        default: FATAL_SWITCH(algorithm);
    }
}

void CryptHash(uint32_t algorithm, void* digest, uint32_t bytes, const void* data) {
    const void* datas[1] = {data};
    CryptHashParts(algorithm, digest, 1, &bytes, datas);
}

//============================================================================================
// Keys
//============================================================================================

HCryptKey CryptKeyCreate(uint32_t algorithm, uint32_t bytes, const void* data) {
    switch (algorithm) {
        case CRYPT_RC4: {
            ASSERT(bytes);
            ASSERT(data);
            CCryptKey* key = new CCryptKeyRc4(bytes, (const uint8_t*)data);
            return (HCryptKey)HandleCreate(key, "HCryptKey", CRYPT_KEY_ACCESS_KEY, nullptr, nullptr);
        }
        default: FATAL_SWITCH(algorithm);
    }
}

void CryptKeyProcess(HCryptKey key, uint32_t bytes, const void* src, Array<uint8_t>* dst) {
    CCryptKey* object = (CCryptKey*)HandleGet(HandleOf(key), CRYPT_KEY_ACCESS_KEY);
    ASSERT(object);
    ASSERT(src || !bytes);
    ASSERT(dst);
    object->Process(0, bytes, (const uint8_t*)src, dst);
}

void CryptKeyDerive(uint32_t algorithm, uint32_t bytes, const void* src, Array<uint8_t>* out) {
    switch (algorithm) {
        case CRYPT_RC4: {
            ASSERT(bytes);
            ASSERT(src);
            ASSERT(out);
            const uint8_t* in = (const uint8_t*)src;
            uint8_t key[CRYPT_DERIVED_KEY_BYTES];
            // A 3-byte source repeats, ending with in[1] in key[19]. For 45 bytes the next loop
            // makes key[0] = in[0] ^ in[20] ^ in[40].
            for (uint32_t k = 0; k < CRYPT_DERIVED_KEY_BYTES; ++k) key[k] = in[k % bytes];
            for (uint32_t k = CRYPT_DERIVED_KEY_BYTES; k < bytes; ++k) key[k % CRYPT_DERIVED_KEY_BYTES] ^= in[k];
            // The first five rounds of the SHA-1 compression, with the key words as W0 to W4.
            uint32_t w[5];
            // Loaded little-endian, where standard SHA-1 reads big-endian words; changing this
            // changes every derived key.
            for (int k = 0; k < 5; ++k) w[k] = ByteLoadLe32(key + 4 * k);
            uint32_t a = SHA1_H0[0], b = SHA1_H0[1], c = SHA1_H0[2], d = SHA1_H0[3], e = SHA1_H0[4];
            for (int t = 0; t < 5; ++t) {
                // Five rounds use up exactly w[0] to w[4], so no message expansion is needed. Sums
                // wrap modulo 2^32.
                uint32_t temp = std::rotl(a, 5) + ((b & c) | (~b & d)) + e + SHA1_K0 + w[t];
                e = d;
                d = c;
                c = std::rotl(b, 30);
                b = a;
                a = temp;
            }
            // The key words are added here, where SHA-1 would add its starting state.
            uint32_t mixed[5] = {w[0] + a, w[1] + b, w[2] + c, w[3] + d, w[4] + e};
            // src was last read while folding, so resizing and overwriting out cannot disturb the
            // result even if they share storage.
            out->SetCount(CRYPT_DERIVED_KEY_BYTES);
            for (int k = 0; k < 5; ++k) ByteStoreLe32(out->Ptr() + 4 * k, mixed[k]);
            MemClearBytes(key, sizeof(key));
            MemClearBytes(w, sizeof(w));
            MemClearBytes(mixed, sizeof(mixed));
            break;
        }
        default: FATAL_SWITCH(algorithm);
    }
}
