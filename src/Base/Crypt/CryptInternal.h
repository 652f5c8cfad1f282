// Hash contexts and block functions shared by the crypt files.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ICrypt {

constexpr uint32_t SHA_BLOCK_BYTES = 64;

// The SHA-1 context: bit count in two halves, the block being filled, and the five state
// words that double as the digest.
struct Sha1Context {
    uint32_t countLo;
    uint32_t countHi;
    uint8_t block[SHA_BLOCK_BYTES];
    uint32_t state[5];
};

struct Sha256Context {
    uint32_t countLo;
    uint32_t countHi;
    uint32_t pending;  // bytes waiting in the block
    uint32_t state[8];
    uint8_t block[SHA_BLOCK_BYTES];
};

void Sha1Init(Sha1Context* shsInfo);
void Sha1Update(Sha1Context* shsInfo, const void* buffer, uint32_t bytes);
// The Final calls leave the message's last bytes in the context: the caller wipes it.
void Sha1Final(Sha1Context* shsInfo, void* digest);  // the state words, little-endian

void Sha256Init(Sha256Context* context);
void Sha256Update(Sha256Context* context, const void* buffer, uint32_t bytes);
void Sha256Final(Sha256Context* context, void* digest);

// The SHA-1 initial values and the round constant of rounds 0 to 19.
constexpr uint32_t SHA1_H0[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
constexpr uint32_t SHA1_K0 = 0x5A827999;
extern const uint32_t SHA256_K[64];  // the SHA-256 round constants

// Compression of whole 64-byte blocks, on the processor's SHA instructions when it has
// them. The *Scalar forms always run the portable code.
void Sha1Blocks(uint32_t state[5], const uint8_t* data, size_t blocks);
void Sha1BlocksScalar(uint32_t state[5], const uint8_t* data, size_t blocks);
void Sha256Blocks(uint32_t state[8], const uint8_t* data, size_t blocks);
void Sha256BlocksScalar(uint32_t state[8], const uint8_t* data, size_t blocks);

// The SHA-instruction forms (CryptShaNi.cpp); ShaNiAvailable tells whether they may run.
bool ShaNiAvailable();
void Sha1BlocksNi(uint32_t state[5], const uint8_t* data, size_t blocks);
void Sha256BlocksNi(uint32_t state[8], const uint8_t* data, size_t blocks);

}  // namespace ICrypt
