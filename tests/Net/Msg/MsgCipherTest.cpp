/*
 * Compares the message cipher with the separate implementation in the fake server, then checks key
 * padding, round trips and the key length limit. The cipher is stateful: processing bytes advances
 * the state, so two ends agree only while they start equal and process the same number of bytes.
 */
#include "Net/Msg/MsgCipher.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "MsgTestTables.h"
#include "support/FakeMsgServer.h"

namespace {

// Input of zero bytes makes the output depend on the state alone. The call advances the state.
std::string Keystream(MsgCipher* state, size_t bytes) {
    std::string zeros(bytes, '\0'), out(bytes, '\0');
    MsgCipherProcess(state, (uint32_t)bytes, zeros.data(), out.data());
    return out;
}

}  // namespace

TEST(MsgCipher, MatchesTheCipherAsTheProtocolDefinesIt) {
    // A fixed seed makes a failing key reproducible.
    std::mt19937 rng(20240611);
    for (uint32_t keyBytes = 0; keyBytes <= MSG_CIPHER_KEY_BYTES; ++keyBytes) {
        SCOPED_TRACE(keyBytes);
        uint8_t key[MSG_CIPHER_KEY_BYTES];
        for (uint8_t& byte : key) byte = (uint8_t)rng();
        MsgCipher ours;
        MsgCipherInit(&ours, keyBytes, key);
        FakeCipher theirs;
        FakeCipherInit(&theirs, key, keyBytes);
        EXPECT_EQ(ours.i, 0u);
        EXPECT_EQ(ours.j, 0u);
        EXPECT_EQ(memcmp(ours.s, theirs.s, sizeof(ours.s)), 0);
        // 700 bytes take the index i past 256 twice, so its wrapping is compared as well.
        std::string stream(700, '\0');
        FakeCipherProcess(&theirs, (uint8_t*)stream.data(), stream.size());
        EXPECT_EQ(Keystream(&ours, stream.size()), stream);
        EXPECT_EQ(ours.i, theirs.i);
        EXPECT_EQ(ours.j, theirs.j);
    }
}

TEST(MsgCipher, AShortKeyIsZeroExtended) {
    const uint8_t shortKey[3] = {'a', 'b', 'c'};
    // The elements without an initializer are zero, which is the padding expected of the short
    // key.
    const uint8_t longKey[MSG_CIPHER_KEY_BYTES] = {'a', 'b', 'c'};
    MsgCipher a, b;
    MsgCipherInit(&a, sizeof(shortKey), shortKey);
    MsgCipherInit(&b, sizeof(longKey), longKey);
    EXPECT_EQ(memcmp(&a, &b, sizeof(a)), 0);
}

TEST(MsgCipher, EqualStatesGiveEqualStreams) {
    MsgCipher sender;
    MsgCipherInit(&sender, sizeof(MsgTest::TEST_KEY), MsgTest::TEST_KEY);
    // Copying the struct copies the whole state, so both ends start at the same stream position.
    MsgCipher receiver = sender;
    std::string text = "a message that goes out enciphered and comes back";
    std::string wire(text.size(), '\0');
    MsgCipherProcess(&sender, (uint32_t)text.size(), text.data(), wire.data());
    EXPECT_NE(wire, text);
    MsgCipherProcess(&receiver, (uint32_t)wire.size(), wire.data(), wire.data());  // in place
    EXPECT_EQ(wire, text);
    EXPECT_EQ(memcmp(&sender, &receiver, sizeof(sender)), 0);
}

TEST(MsgCipher, AKeyOver20BytesIsFatal) {
    uint8_t key[21] = {};
    MsgCipher state;
    EXPECT_DEATH(MsgCipherInit(&state, sizeof(key), key), MsgTest::AssertionRegex("init"));
}
