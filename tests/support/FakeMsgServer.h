// The server end of a message connection on loopback, written from the protocol alone:
// its own key exchange (OpenSSL's numbers, with a private value of its own), the key
// answer and result packets, and its own key mixing and RC4 in both directions. A test
// hands the client KeyRecord(), which carries this server's public value. Blocking calls
// on the test's thread, each bounded by the loopback wait.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

#include "support/Loopback.h"

// The cipher state as the protocol defines it: {i, j, S}.
struct FakeCipher {
    uint32_t i;
    uint32_t j;
    uint8_t s[256];
};

// Mixing step, then the RC4 schedule over the 20 mixed bytes; a shorter key is zero-extended.
void FakeCipherInit(FakeCipher* state, const uint8_t* key, size_t keyBytes);
void FakeCipherProcess(FakeCipher* state, uint8_t* data, size_t bytes);

// base^exponent mod modulus over little-endian byte strings (modulus 64 bytes); the result
// as 64 bytes.
void FakePowMod(const uint8_t* base, size_t baseBytes, const uint8_t* exponent, size_t exponentBytes,
                const uint8_t* modulus, uint8_t* out);

class FakeMsgServer {
public:
    explicit FakeMsgServer(uint32_t seed);
    ~FakeMsgServer();

    const uint8_t* KeyRecord() const { return m_record; }
    uint16_t Port() const { return m_listener.port; }

    bool Accept();  // the client's connection
    // The client's type-0 packet, header included.
    bool ReadClientPublic(std::string* packet);
    // The key answer for `key` (20 bytes): key XOR the secret shared with the client public
    // value read last. Also starts this end's ciphers with key.
    std::string KeyAnswer(const uint8_t* key);
    static std::string ResultPacket(uint32_t code);
    // A fresh key from the seeded generator.
    void NewKey(uint8_t* key);

    bool Send(const std::string& bytes);
    bool SendEnciphered(const std::string& plain);  // through the send state
    bool RecvDeciphered(size_t bytes, std::string* plain);
    bool IsQuiet() const { return LoopbackIsQuiet(m_fd); }

    FakeCipher m_recv{};
    FakeCipher m_send{};
    uint8_t m_shared[20] = {};  // the shared secret of the last client public value

private:
    LoopbackListener m_listener;
    int m_fd = -1;
    std::mt19937 m_rng;
    uint8_t m_private[64];
    uint8_t m_record[136];
};
