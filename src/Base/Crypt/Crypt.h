// The cryptographic services of the runtime: SHA-1 and SHA-256 digests over one or more
// buffers, the RC4 stream cipher behind a key handle, and the fold that turns key material
// of any length into a 20-byte RC4 key. Algorithms are picked by number; any other number
// in an operation is fatal ("No valid case for switch variable 'algorithm'").
// No state is shared: any thread may hash, and a key is used by one thread at a time. Key
// state is wiped when the key goes.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Handle.h"

HANDLE_TYPE(HCryptKey);

// Algorithm numbers.
enum {
    CRYPT_SHA1,    // digests, 20 bytes: the five state words, each little-endian
    CRYPT_SHA256,  // digests, 32 bytes in the standard (big-endian) order
    CRYPT_RC4,     // keys
    CRYPT_ALGORITHMS
};

constexpr uint32_t CRYPT_SHA1_DIGEST_BYTES = 20;
constexpr uint32_t CRYPT_SHA256_DIGEST_BYTES = 32;
constexpr uint32_t CRYPT_DERIVED_KEY_BYTES = 20;

// Digests (CRYPT_SHA1 or CRYPT_SHA256). A SHA-1 digest is not the standard digest bytes:
// byte 0 is the lowest byte of the first state word, and every consumer (the login digests
// sent to the server included) expects that form. A null digest ("digest") or a null
// buffer of non-zero size ("buffer || !bytes") is fatal.
void CryptHash(uint32_t algorithm, void* digest, uint32_t bytes, const void* data);
// The digest of the concatenation of `count` buffers.
void CryptHashParts(uint32_t algorithm, void* digest, uint32_t count, const uint32_t sizes[],
                    const void* const datas[]);

// An RC4 key (CRYPT_RC4) scheduled from `bytes` key bytes; a key of 0 bytes ("bytes") or
// none ("data") is fatal. The caller closes the handle (HandleClose), which wipes the key.
HCryptKey CryptKeyCreate(uint32_t algorithm, uint32_t bytes, const void* data);
// dst becomes `bytes` long and receives src XOR the next bytes of the key stream, so
// successive calls continue one stream. src may be dst's own storage (in place).
void CryptKeyProcess(HCryptKey key, uint32_t bytes, const void* src, Array<uint8_t>* dst);
// out becomes the 20-byte RC4 key (CRYPT_RC4) folded from `bytes` (at least 1) bytes of
// src: a short source repeats, a long one folds onto the first 20 bytes, and the result is
// mixed by the first five rounds of the SHA-1 compression.
void CryptKeyDerive(uint32_t algorithm, uint32_t bytes, const void* src, Array<uint8_t>* out);
