/*
 * Does the modular powers and the stream cipher of the key exchange, and runs a server end built
 * on them. ReadClientPublic leaves the shared secret in m_shared, KeyAnswer masks the key with it
 * and starts both ciphers, and after that SendEnciphered and RecvDeciphered carry the traffic.
 * Calling them in another order leaves the two ends with different keys.
 */
#include "support/FakeMsgServer.h"

#include <openssl/bn.h>
#include <unistd.h>

#include <bit>
#include <cstring>

#include "Base/Rtl/Byte.h"
#include "Net/Msg/Msg.h"
#include "Net/Msg/MsgKeyData.h"

namespace {

}  // namespace

// The inputs are copied into big numbers before out is written, so out may overlap them.
void FakePowMod(const uint8_t* base, size_t baseBytes, const uint8_t* exponent, size_t exponentBytes,
                const uint8_t* modulus, uint8_t* out) {
    BN_CTX* ctx = BN_CTX_new();
    BIGNUM* b = BN_lebin2bn(base, (int)baseBytes, nullptr);
    BIGNUM* e = BN_lebin2bn(exponent, (int)exponentBytes, nullptr);
    BIGNUM* m = BN_lebin2bn(modulus, 64, nullptr);
    BIGNUM* r = BN_new();
    BN_mod_exp(r, b, e, m, ctx);
    // Pads to the full 64 bytes, so a small result such as 5 is 05 and 63 zeros. Callers rely on
    // this when they use bytes at fixed positions.
    BN_bn2lebinpad(r, out, 64);
    BN_free(r);
    BN_free(m);
    BN_free(e);
    BN_free(b);
    BN_CTX_free(ctx);
}

// Works on a local copy, so the caller's key stays as it was and can still be compared or sent.
void FakeCipherInit(FakeCipher* state, const uint8_t* key, size_t keyBytes) {
    uint8_t k[20] = {};
    for (size_t n = 0; n < keyBytes && n < 20; ++n) k[n] = key[n];
    uint32_t w[5];
    for (int n = 0; n < 5; ++n) w[n] = ByteLoadLe32(k + 4 * n);
    const uint32_t* c = MSG_CIPHER_MIX;  // C1 to C8 are c[0] to c[7]
    uint32_t m1 = MSG_CIPHER_MASK[0], m2 = MSG_CIPHER_MASK[1];
    // Each word builds on the ones before it, with sums that wrap at 32 bits, so the order
    // matters. Both ends must mix alike, including e going into the fourth word and d into the
    // fifth.
    uint32_t a = w[0] + c[0];
    uint32_t b = w[1] + c[1] + std::rotl(a, 5);
    uint32_t cc = w[2] + c[2] + std::rotl(b, 5) + (~(a & m1) & m2);
    uint32_t d = w[3] + c[3] + std::rotl(a, 30) + (b ^ cc ^ m2);
    uint32_t e = w[4] + c[4] + std::rotl(d, 5) + (cc ^ c[5]) + b;
    uint32_t mixed[5] = {w[0] + c[6], w[1] + c[7], w[2] + cc, w[3] + e, w[4] + d};
    for (int n = 0; n < 5; ++n) ByteStoreLe32(k + 4 * n, mixed[n]);
    state->i = state->j = 0;
    for (int n = 0; n < 256; ++n) state->s[n] = (uint8_t)n;
    uint32_t j = 0;
    for (int n = 0; n < 256; ++n) {
        j = (j + k[n % 20] + state->s[n]) % 256;
        std::swap(state->s[n], state->s[j]);
    }
}

// XOR with the key stream makes the same call encipher and decipher. The state carries over, so 3
// bytes and then 5 give the same result as 8 at once.
void FakeCipherProcess(FakeCipher* state, uint8_t* data, size_t bytes) {
    for (size_t n = 0; n < bytes; ++n) {
        state->i = (state->i + 1) % 256;
        state->j = (state->j + state->s[state->i]) % 256;
        std::swap(state->s[state->i], state->s[state->j]);
        data[n] ^= state->s[(state->s[state->i] + state->s[state->j]) % 256];
    }
}

FakeMsgServer::FakeMsgServer(uint32_t seed) : m_rng(seed) {
    for (uint8_t& byte : m_private) byte = (uint8_t)m_rng();
    uint32_t bytes = 0;
    memcpy(m_record, MsgConnGetKeyRecord(&bytes), sizeof(m_record));
    // The same group, this server's public value: g^private mod n.
    uint8_t generator[4];
    memcpy(generator, m_record + 4, 4);
    FakePowMod(generator, 4, m_private, sizeof(m_private), m_record + 8, m_record + 72);
}

FakeMsgServer::~FakeMsgServer() {
    if (m_fd >= 0) close(m_fd);
}

bool FakeMsgServer::Accept() {
    m_fd = m_listener.Accept();
    return m_fd >= 0;
}

// The type byte is not tested here; the packet is handed back whole for the caller to check, and
// is left untouched on failure.
bool FakeMsgServer::ReadClientPublic(std::string* packet) {
    uint8_t header[2];
    if (!LoopbackRecvAll(m_fd, header, 2) || header[1] < 2) return false;
    std::string body(header[1] - 2u, '\0');
    if (!body.empty() && !LoopbackRecvAll(m_fd, body.data(), body.size())) return false;
    *packet = std::string((const char*)header, 2) + body;
    uint8_t shared[64];
    FakePowMod((const uint8_t*)body.data(), body.size(), m_private, sizeof(m_private), m_record + 8, shared);
    memcpy(m_shared, shared, sizeof(m_shared));
    return true;
}

// Call after ReadClientPublic: until then m_shared is zero and the key would go out unmasked. The
// packet itself travels in clear, through Send.
std::string FakeMsgServer::KeyAnswer(const uint8_t* key) {
    std::string packet = {1, 22};
    for (int n = 0; n < 20; ++n) packet += (char)(key[n] ^ m_shared[n]);
    FakeCipherInit(&m_recv, key, 20);
    m_send = m_recv;
    return packet;
}

// Length 6 is the 2 header bytes and 4 code bytes, low first: code 0x0102 gives 02 06 02 01 00 00.
std::string FakeMsgServer::ResultPacket(uint32_t code) {
    std::string packet = {2, 6};
    for (int n = 0; n < 4; ++n) packet += (char)(code >> (8 * n));
    return packet;
}

void FakeMsgServer::NewKey(uint8_t* key) {
    for (int n = 0; n < 20; ++n) key[n] = (uint8_t)m_rng();
}

bool FakeMsgServer::Send(const std::string& bytes) { return LoopbackSendAll(m_fd, bytes.data(), bytes.size()); }

bool FakeMsgServer::SendEnciphered(const std::string& plain) {
    std::string wire = plain;
    FakeCipherProcess(&m_send, (uint8_t*)wire.data(), wire.size());
    return Send(wire);
}

// m_recv advances only after a complete read, so a failed read ends the use of this stream.
bool FakeMsgServer::RecvDeciphered(size_t bytes, std::string* plain) {
    plain->assign(bytes, '\0');
    if (!LoopbackRecvAll(m_fd, plain->data(), bytes)) return false;
    FakeCipherProcess(&m_recv, (uint8_t*)plain->data(), bytes);
    return true;
}
