// Base64 text of bytes, for the web login's requests and replies. The encoder pads with
// '='; the decoder also takes '-' for '/' and stops at the first character outside the
// alphabet in the third or fourth place of a group. The template codes spell a bit stream
// in the same alphabet but in their own bit order (below). No state: any thread.
#pragma once

#include <cstdint>

template <typename T>
class Array;

// The destination sizes the two calls demand: 4 x srcBytes / 3 + 4 characters and
// 3 x srcChars / 4 + 3 bytes (integer division).
uint32_t Base64EncodeSize(uint32_t srcBytes);
uint32_t Base64DecodeSize(uint32_t srcChars);

// Writes the padded text and a terminator; returns the characters written, the
// terminator included. Fatal: a null source or destination ("srcData", "dstData") or a
// destination below Base64EncodeSize ("dstChars >= Base64EncodeSize(srcChars)").
uint32_t Base64Encode(uint32_t srcBytes, const void* srcData, uint32_t dstChars, char* dstData);
// Decodes whole groups of four characters (a shorter rest is ignored) and returns the
// bytes written. A group ends the decoding where its third or fourth character is
// outside the alphabet ('=' included); one outside the alphabet in its first two places
// decodes as the value 127 without notice. Fatal: null pointers as above, or a destination
// below Base64DecodeSize ("dstChars >= Base64DecodeSize(srcChars)").
uint32_t Base64Decode(uint32_t srcChars, const char* srcData, uint32_t dstBytes, void* dstData);

// --- Bit streams -------------------------------------------------------------------------
// Character k carries stream bits 6k (its value's bit 0) to 6k + 5; stream bit b is bit
// b % 8 of byte b / 8. This is not the bit order of standard Base64 text, and there is no
// padding character. Players keep such codes, so the order never changes.

// Appends the bits of a terminated text to `bytes`, six per character, up to the first
// character outside the alphabet ('-' and '=' included); a partial last byte is appended
// with its high bits 0.
void Base64DecodeToBits(Array<uint8_t>* bytes, const char* text);
// Appends one character per six bits of `bytes` (the last one padded with zero bits) to
// `text`, without a terminator.
void Base64EncodeBits(Array<char>* text, const Array<uint8_t>& bytes);
