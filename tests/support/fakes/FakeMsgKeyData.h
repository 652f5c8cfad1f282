// The test key pair: a program linked with FakeMsgKeyData.cpp in place of the message
// layer's key data (Net/Msg/MsgKeyData.cpp) carries this pair's public value, so a fake
// server that holds the private value (FakeGcServer's test-key constructor) answers its key
// exchange. Never linked into the shipped program.
#pragma once

#include <cstdint>

// The private exponent, little-endian: public value = generator ^ private mod modulus.
extern const uint8_t FAKE_MSG_KEY_PRIVATE[64];
