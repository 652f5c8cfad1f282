// Data both ends of a message connection share: the key record with the servers' public
// value, and the constants of the cipher's key mixing. Authored for this program (see
// tools/MsgKeyGen.py); a deployment that runs other servers replaces the record.
#pragma once

#include <cstdint>

// {u32 version 1, u32 generator, 64-byte modulus, 64-byte server public value}, little-endian.
extern const uint8_t MSG_KEY_RECORD[136];

// The mixing step's additive constants C1 to C8 and its masks M1 and M2.
extern const uint32_t MSG_CIPHER_MIX[8];
extern const uint32_t MSG_CIPHER_MASK[2];
