/*
 * Packs password and login name into one fixed stack buffer and hashes it with SHA-1. The 20-byte
 * result is what the proof function later hashes again, behind a salt and a challenge.
 */
#include "Base/Crypt/Crypt.h"
#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/MemClear.h"
#include "Net/GameLib/GmName.h"

// The digests of the account credentials. Both inputs are secrets: the buffers that hold
// them are wiped before returning.

namespace {

constexpr uint32_t GM_PASSWORD_CHARS_MAX = 100;
constexpr uint32_t GM_LOGIN_CHARS_MAX = 63;

// Returns the bytes written, two per unit, which is where the caller appends the next text.
// Characters past maxChars are left out without a report.
uint32_t GmPutUnits(uint8_t* out, const char16_t* text, uint32_t maxChars, bool lower) {
    uint32_t n = 0;
    for (; n < maxChars && text[n]; ++n) {
        char16_t unit = text[n];
        if (lower && unit >= u'A' && unit <= u'Z') unit = (char16_t)(unit + (u'a' - u'A'));
        ByteStoreLe16(out + 2 * n, unit);
    }
    return 2 * n;
}

}  // namespace

void GmCredentialDigest(const char16_t* loginName, const char16_t* password, uint8_t digest[20]) {
    ASSERT(loginName);
    ASSERT(password);
    // Room for both maxima, 2 * (100 + 63) = 326 bytes, so the two appends cannot overrun it.
    uint8_t buffer[2 * (GM_PASSWORD_CHARS_MAX + GM_LOGIN_CHARS_MAX)];
    uint32_t bytes = GmPutUnits(buffer, password, GM_PASSWORD_CHARS_MAX, false);
    bytes += GmPutUnits(buffer + bytes, loginName, GM_LOGIN_CHARS_MAX, true);
    CryptHash(CRYPT_SHA1, digest, bytes, buffer);
    MemClearBytes(buffer, sizeof(buffer));
}

void GmCredentialProof(uint32_t salt, uint32_t challenge, const uint8_t digest[20], uint8_t proof[20]) {
    uint8_t buffer[28];
    ByteStoreLe32(buffer, salt);
    ByteStoreLe32(buffer + 4, challenge);
    for (int i = 0; i < 20; ++i) buffer[8 + i] = digest[i];
    CryptHash(CRYPT_SHA1, proof, sizeof(buffer), buffer);
    MemClearBytes(buffer, sizeof(buffer));
}
