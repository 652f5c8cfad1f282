// The stream cipher of message connections: RC4 whose key schedule runs over a 20-byte key
// that a mixing step of its own has stirred first, so the key the server sends is never
// the RC4 key itself. Each connection keeps one state per direction; a state is used by
// one thread at a time.
#pragma once

#include <cstdint>

// i and j are only ever used modulo 256.
struct MsgCipher {
    uint32_t i;
    uint32_t j;
    uint8_t s[256];
};

// The key length of the schedule; a shorter key is zero-extended.
constexpr uint32_t MSG_CIPHER_KEY_BYTES = 20;

// Schedules `state` from keyBytes (at most 20, else fatal "init") bytes of key.
void MsgCipherInit(MsgCipher* state, uint32_t keyBytes, const void* key);
// dst := src XOR the next `bytes` bytes of the key stream. dst may be src.
void MsgCipherProcess(MsgCipher* state, uint32_t bytes, const void* src, void* dst);
