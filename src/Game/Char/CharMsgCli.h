// The character client's handlers of the character protocol's server messages: the stubs
// (CharMsgRecv*.cpp) call them with the fields reshaped, and the character client
// (Game/Char/Cli) defines them. Each returns false when the message contradicts the client's
// tables, which fails the connection. Pointers are valid during the call only. Comments
// give the message ids and fields in wire order; "0xa0 also" rows pass 0 for the field the
// shorter message lacks. Game thread.
#pragma once

#include <cstdint>

struct AgentPoint;

constexpr uint32_t CHAR_MONSTER_COMPOSITE_MAX_WORDS = 8;
constexpr uint32_t CHAR_MAX_DRAW_MINIMAP_KNOT_COUNT = 16;
constexpr uint32_t CHAR_MSG_78_RECORD_WORDS = 39;

// Message 0x7e's fields as one record.
struct CharCliTextRecord {
    uint32_t value;
    const char16_t* text;
    uint32_t a;
    uint32_t b;
};

// clang-format off
// 0x30: str<32, u32, u32, u32, u32, u32, u32
bool CharCliRecv30(const char16_t*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
// 0x31: str<32
bool CharCliRecv31(const char16_t*);
// 0x32: u32, u32, u32, u32, u32, u32
bool CharCliRecv32(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
// 0x33: str<64
bool CharCliRecv33(const char16_t*);
// 0x34: u16, id
bool CharCliRecv34(uint32_t, uint32_t);
// 0x35: id, u32, u32
bool CharCliRecv35(uint32_t, float, float);
// 0x36: id, u32
bool CharCliRecv36(uint32_t, uint32_t);
// 0x37: id, u8, u8
bool CharCliRecv37(uint32_t, uint32_t, uint32_t);
// 0x38: id, u8
bool CharCliRecv38(uint32_t, uint32_t);
// 0x39: id, u8
bool CharCliRecv39(uint32_t, uint32_t);
// 0x3a: id, then three lists of `count` values each (the element list cut into thirds)
bool CharCliRecv3A(uint32_t agent, uint32_t count, const uint32_t* listA, const uint32_t* listB, const uint32_t* listC);
// 0x3b: id, u8, u8, u8
bool CharCliRecv3B(uint32_t, uint32_t, uint32_t, uint32_t);
// 0x3c: u16, u32, u32
bool CharCliRecv3C(uint32_t, uint32_t, uint32_t);
// 0x3d: str<8, str<128, u8, u32
bool CharCliRecv3D(const char16_t*, const char16_t*, uint32_t, uint32_t);
// 0x3e: id
bool CharCliRecv3E(uint32_t);
// 0x3f: id, id, u16, u32, u32
bool CharCliRecv3F(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
// 0x40: id, u32
bool CharCliRecv40(uint32_t, uint32_t);
// 0x41: id, id, u16, u32, u32
bool CharCliRecv41(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
// 0x42: id, u16, u32, u32, u32
bool CharCliRecv42(uint32_t, uint32_t, uint32_t, uint32_t, float);
// 0x43: id, u32, u32, u32
bool CharCliRecv43(uint32_t, uint32_t, uint32_t, float);
// 0x44: id, u32
bool CharCliRecv44(uint32_t, uint32_t);
// 0x45: u32, u32
bool CharCliRecv45(float, float);
// 0x46: u32, u32, id
bool CharCliRecv46(float, float, uint32_t);
// 0x47: u32, u32, vec2, u16
bool CharCliRecv47(float, float, const AgentPoint*);
// 0x48: id, u8
bool CharCliRecv48(uint32_t, uint32_t);
// 0x49: u32, vec2, u16, u16, u32, str<8, str<8, str<8, u16
bool CharCliRecv49(uint32_t, const AgentPoint*, uint32_t, uint32_t, const char16_t*, const char16_t*, const char16_t*, uint32_t);
// 0x4a: u32
bool CharCliRecv4A(uint32_t);
// 0x4b: blob<=64x4B
bool CharCliRecv4B(uint32_t, const uint32_t*);
// 0x4c: u32, str<128, str<128
bool CharCliRecv4C(uint32_t, const char16_t*, const char16_t*);
// 0x4d: u32, vec2, u16, u16
bool CharCliRecv4D(uint32_t, const AgentPoint*, uint32_t);
// 0x4e: u32, u32, u32
bool CharCliRecv4E(uint32_t, uint32_t, uint32_t);
// 0x50: u32, u32, str<8, str<8, str<8, u16
bool CharCliRecv50(uint32_t, uint32_t, const char16_t*, const char16_t*, const char16_t*, uint32_t);
// 0x51: u32, vec2, u16, u16
bool CharCliRecv51(uint32_t, const AgentPoint*, uint32_t);
// 0x52: u32
bool CharCliRecv52(uint32_t);
// 0x53: u32, vec2, u16, u16
bool CharCliRecv53(uint32_t, const AgentPoint*, uint32_t);
// 0x54: u32, str<128
bool CharCliRecv54(uint32_t, const char16_t*);
// 0x56: u32 x6, u8, u8, str<8: words8 = {fields 2..7, 0, field 8}
bool CharCliRecv56(uint32_t value, const uint32_t* words8, const char16_t* text);
// 0x57: u32, up to CHAR_MONSTER_COMPOSITE_MAX_WORDS words
bool CharCliRecv57(uint32_t value, uint32_t count, const uint32_t* words);
// 0x58: u32, str<32
bool CharCliRecv58(uint32_t, const char16_t*);
// 0x59: u32, id, u32, u8, u32, u32, str<32: words8 = {0, 0, 0, field 3, field 5, appearance slot 3 of field 3, field 4, 0}
bool CharCliRecv59(uint32_t value, uint32_t agent, const uint32_t* words8, const char16_t* name);
// 0x5a: u32
bool CharCliRecv5A(uint32_t);
// 0x5b: u32
bool CharCliRecv5B(uint32_t);
// 0x5c: id, id, u32
bool CharCliRecv5C(uint32_t, uint32_t, uint32_t);
// 0x5d: str<122
bool CharCliRecv5D(const char16_t*);
// 0x5e: u16, u8
bool CharCliRecv5E(uint32_t, uint32_t);
// 0x5f: id, u8, str<8
bool CharCliRecv5F(uint32_t, const char16_t*, uint32_t);
// 0x60: u8, str<32, str<6
bool CharCliRecv60(const char16_t*, const char16_t*, uint32_t);
// 0x61: u16, u8
bool CharCliRecv61(uint32_t, uint32_t);
// 0x62: id, u32
bool CharCliRecv62(uint32_t, uint32_t);
// 0x63: id, id
bool CharCliRecv63(uint32_t, uint32_t);
// 0x64: id, u8, u8
bool CharCliRecv64(uint32_t, uint32_t, uint32_t);
// 0x65: id, u8
bool CharCliRecv65(uint32_t, uint32_t);
// 0x66: id, vec2, u16
bool CharCliRecv66(uint32_t, const AgentPoint*);
// 0x67: vec2, u16
bool CharCliRecv67(const AgentPoint*);
// 0x68: id, u16, u32
bool CharCliRecv68(uint32_t, uint32_t, uint32_t);
// 0x69: id
bool CharCliRecv69(uint32_t);
// 0x6a: u32
bool CharCliRecv6A(uint32_t);
// 0x6b: u8, u32
bool CharCliRecv6B(uint32_t, uint32_t);
// 0x6c: u32, u32, u32
bool CharCliRecv6C(uint32_t, uint32_t, uint32_t);
// 0x6d: id, u32, u32
bool CharCliRecv6D(uint32_t, const uint32_t*);
// 0x6e: id, u32, u32, u32, u32, u32, u32, u32, u32, u32
bool CharCliRecv6E(uint32_t, const uint32_t*);
// 0x6f: id, u32, u32
bool CharCliRecv6F(uint32_t, uint32_t, uint32_t);
// 0x70: u8
bool CharCliRecv70(uint32_t);
// 0x71: id
bool CharCliRecv71(uint32_t);
// 0x72: u16, id, u32, u32
bool CharCliRecv72(uint32_t, uint32_t, uint32_t, uint32_t);
// 0x73: 0x73 and 0x74 (see CharMsgReshape.cpp); records of five words, never null; words and name may be null
bool CharCliRecv73(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e, uint32_t f, uint32_t count,
                   const uint32_t* words, uint32_t g, uint32_t h, uint32_t i, const uint32_t* recordA,
                   const uint32_t* recordB, const char16_t* name);
// 0x75: id
bool CharCliRecv75(uint32_t);
// 0x76: u16
bool CharCliRecv76(uint32_t);
// 0x77: u16
bool CharCliRecv77(uint32_t);
// 0x78: u8, then `count` records of CHAR_MSG_78_RECORD_WORDS words
bool CharCliRecv78(uint32_t value, uint32_t count, const uint32_t* records);
// 0x79: u16, u32
bool CharCliRecv79(uint32_t, uint32_t);
// 0x7a: u32, str<8, str<8, str<8, u32, u32, u32, u32, u32
bool CharCliRecv7A(uint32_t, const char16_t*, const char16_t*, const char16_t*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
// 0x7b: u32
bool CharCliRecv7B(uint32_t);
// 0x7c: u32
bool CharCliRecv7C(uint32_t);
// 0x7d: u32
bool CharCliRecv7D(uint32_t);
// 0x7e: u8, str<128, u32, u32
bool CharCliRecv7E(const CharCliTextRecord* record);
// 0x80: str<122
bool CharCliRecv80(const char16_t*);
// 0x81: id
bool CharCliRecv81(uint32_t);
// 0x82: id, u16
bool CharCliRecv82(uint32_t, uint32_t);
// 0x83: id, u8, u32
bool CharCliRecv83(const uint32_t*);
// 0x84, 0xd7: blob<=16x4B
bool CharCliRecv84(uint32_t, const uint32_t*);
// 0x85: u8
bool CharCliRecv85(uint32_t);
// 0x86: u8
bool CharCliRecv86(uint32_t);
// 0x87: u8, u32, u32, u32, u32, u32, u32, u32, u16, u16, u16, u16, u16, u8, u8, u8, u8, u8
bool CharCliRecv87(uint32_t, uint32_t, uint32_t, const uint32_t*, const uint32_t*, const uint32_t*);
// 0x88: u8
bool CharCliRecv88(uint32_t);
// 0x89: u8, u32x3, vec2
bool CharCliRecv89(uint32_t, const uint32_t*, const float*);
// 0x8a: blob<=64x4B
bool CharCliRecv8A(uint32_t, const uint32_t*);
// 0x8b: u32, u32, u32
bool CharCliRecv8B(const uint32_t*, uint32_t);
// 0x8c: u32, u32
bool CharCliRecv8C(const uint32_t*);
// 0x8d: u32, vec2, u16, u8, u32, u32, str<8
bool CharCliRecv8D(uint32_t, const AgentPoint*, uint32_t, uint32_t, uint32_t, const char16_t*);
// 0x8e: u32
bool CharCliRecv8E(uint32_t);
// 0x8f: u32, u8
bool CharCliRecv8F(uint32_t, uint32_t);
// 0x90: u32, u32
bool CharCliRecv90(uint32_t, uint32_t);
// 0x91: u16, u32, then `count` points {x, y} (2 x count values)
bool CharCliRecv91(uint32_t value, uint32_t id, uint32_t count, const int32_t* points);
// 0x92: the point {x, y} of field 1's halves, then field 2
bool CharCliRecv92(const int32_t* point, uint32_t value);
// 0x93: id, u32
bool CharCliRecv93(uint32_t, uint32_t);
// 0x94: blob<=32x4B, blob<=32x4B, blob<=32x4B, blob<=32x4B, blob<=32x4B
bool CharCliRecv94(uint32_t, const uint32_t*, uint32_t, const uint32_t*, uint32_t, const uint32_t*, uint32_t, const uint32_t*, uint32_t, const uint32_t*);
// 0x95: u16, u32
bool CharCliRecv95(uint32_t, uint32_t);
// 0x96: u32, u32, u32, u32, u32
bool CharCliRecv96(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
// 0x97: u8, str<128
bool CharCliRecv97(uint32_t, const char16_t*);
// 0x98: u8, u32, u32, u32
bool CharCliRecv98(uint32_t, uint32_t, uint32_t, uint32_t);
// 0x99: u16, u8
bool CharCliRecv99(uint32_t, uint32_t);
// 0x9a: id, u32
bool CharCliRecv9A(uint32_t, uint32_t);
// 0x9b: id, str<32
bool CharCliRecv9B(uint32_t, const char16_t*);
// 0x9c: id, u32
bool CharCliRecv9C(uint32_t, uint32_t);
// 0x9d: id, u32, u32
bool CharCliRecv9D(uint32_t, float, float);
// 0x9e: id, str<32, u8, str<122
bool CharCliRecv9E(uint32_t, const char16_t*, const char16_t*, uint32_t);
// 0x9f, 0xa0: u32, id, u32
bool CharCliRecv9F(uint32_t, uint32_t, uint32_t, uint32_t);
// 0xa1: vec2, u16 plane, id, u16, u8, u8
bool CharCliRecvA1(const AgentPoint* point, uint32_t agent, uint32_t a, uint32_t b, uint32_t c);
// 0xa2, 0xa3: u32, id, u32
bool CharCliRecvA2(uint32_t, uint32_t, uint32_t, float);
// 0xa4: id, vec2, u16 plane, f32, u32, u32, u8
bool CharCliRecvA4(uint32_t agent, const AgentPoint* point, float a, uint32_t b, uint32_t c, uint32_t d);
// 0xa5: id, str<122
bool CharCliRecvA5(uint32_t, const char16_t*);
// 0xa6: id, u8, u8
bool CharCliRecvA6(uint32_t, uint32_t, uint32_t);
// 0xa7: id, u32, u32
bool CharCliRecvA7(uint32_t, uint32_t, uint32_t);
// 0xa8: vec2, u16, u32
bool CharCliRecvA8(const AgentPoint*, uint32_t);
// 0xa9: id, u32
bool CharCliRecvA9(uint32_t, uint32_t);
// 0xaa: id, u32, u32
bool CharCliRecvAA(uint32_t, uint32_t, uint32_t);
// 0xab: (none)
bool CharCliRecvAB();
// 0xac: id, u8
bool CharCliRecvAC(uint32_t, uint32_t);
// 0xad: u32, u8
bool CharCliRecvAD(uint32_t, uint32_t);
// 0xae: id, u32
bool CharCliRecvAE(uint32_t, uint32_t);
// 0xaf: str<32
bool CharCliRecvAF(const char16_t*);
// 0xb0: u16, u8
bool CharCliRecvB0(uint32_t, uint32_t);
// 0xb1: u16, u16
bool CharCliRecvB1(uint32_t, uint32_t);
// 0xb2: id, id, str<32, u32, u32, u32
bool CharCliRecvB2(uint32_t, uint32_t, const char16_t*, uint32_t, uint32_t, uint32_t);
// 0xb3: id
bool CharCliRecvB3(uint32_t);
// 0xb4: id, str<32
bool CharCliRecvB4(uint32_t, const char16_t*);
// 0xb5: blob<=256x1B
bool CharCliRecvB5(uint32_t, const uint8_t*);
// 0xb6: id, u32
bool CharCliRecvB6(uint32_t, uint32_t);
// 0xb7: id, u8, u8, u8
bool CharCliRecvB7(uint32_t, uint32_t, uint32_t, uint32_t);
// 0xb8: (none)
bool CharCliRecvB8();
// 0xb9: str<128, u32
bool CharCliRecvB9(const char16_t*, uint32_t);
// 0xba: (none)
bool CharCliRecvBA();
// 0xbb: u32, u32, str<128
bool CharCliRecvBB(uint32_t, uint32_t, const char16_t*);
// 0xbc: u32
bool CharCliRecvBC(uint32_t);
// 0xbd: u32, str<128
bool CharCliRecvBD(uint32_t, const char16_t*);
// 0xbe: id
bool CharCliRecvBE(uint32_t);
// 0xbf: blob<=64x4B
bool CharCliRecvBF(uint32_t, const uint32_t*);
// 0xc0: u32, u32, u32, str<128, str<128
bool CharCliRecvC0(uint32_t, const char16_t*, uint32_t, const char16_t*, uint32_t);
// 0xc1: u32, u32
bool CharCliRecvC1(uint32_t, uint32_t);
// 0xc2: u32, u32
bool CharCliRecvC2(uint32_t, uint32_t);
// 0xc3: u8, u32
bool CharCliRecvC3(uint32_t, uint32_t);
// 0xc4: id
bool CharCliRecvC4(uint32_t);
// 0xc5: u8, str<122
bool CharCliRecvC5(uint32_t, const char16_t*);
// 0xc6: u8, u32
bool CharCliRecvC6(uint32_t, uint32_t);
// 0xc7: u8, u32, blob<=16x4B
bool CharCliRecvC7(uint32_t, uint32_t, uint32_t, const uint32_t*);
// 0xc8: u8, u32, u32
bool CharCliRecvC8(uint32_t, uint32_t, uint32_t);
// 0xc9: u8, u8
bool CharCliRecvC9(uint32_t, uint32_t);
// 0xca: u8, u32
bool CharCliRecvCA(uint32_t, float);
// 0xcb: u8
bool CharCliRecvCB(uint32_t);
// 0xcc: u8
bool CharCliRecvCC(uint32_t);
// 0xcd: u8, u32, u8, u8
bool CharCliRecvCD(uint32_t, uint32_t, uint32_t, uint32_t);
// 0xce: u32, u32
bool CharCliRecvCE(uint32_t, uint32_t);
// 0xcf: id, u32
bool CharCliRecvCF(uint32_t, uint32_t);
// 0xd0: id
bool CharCliRecvD0(uint32_t);
// 0xd1: id, u16, u32, u32
bool CharCliRecvD1(uint32_t, uint32_t, uint32_t, uint32_t);
// 0xd2: id, u16, u32
bool CharCliRecvD2(uint32_t, uint32_t, uint32_t);
// 0xd3: blob<=128x4B
bool CharCliRecvD3(uint32_t, const uint32_t*);
// 0xd4: (none)
bool CharCliRecvD4();
// 0xd5: (none)
bool CharCliRecvD5();
// 0xd6: u16, u16, u32
bool CharCliRecvD6(uint32_t, uint32_t, uint32_t);
// 0xd8, 0xf9: blob<=4x4B
bool CharCliRecvD8(uint32_t, const uint32_t*);
// 0xd9: id, u8, u16, u32
bool CharCliRecvD9(uint32_t, uint32_t, uint32_t, uint32_t);
// 0xda: id, blob<=8x4B, blob<=8x4B, u8
bool CharCliRecvDA(uint32_t, uint32_t, const uint32_t*, const uint32_t*, uint32_t);
// 0xdb: blob<=128x4B
bool CharCliRecvDB(uint32_t, const uint32_t*);
// 0xdc: u16, u32
bool CharCliRecvDC(uint32_t, uint32_t);
// 0xdd: u16, u32
bool CharCliRecvDD(uint32_t, uint32_t);
// 0xde: u16
bool CharCliRecvDE(uint32_t);
// 0xdf: id, u32
bool CharCliRecvDF(uint32_t, uint32_t);
// 0xe0: u8 (true when 2), then the words
bool CharCliRecvE0(bool isTwo, uint32_t count, const uint32_t* words);
// 0xe1: u8
bool CharCliRecvE1(uint32_t);
// 0xe2, 0xe3: id, u16, u32
bool CharCliRecvE2(uint32_t, uint32_t, uint32_t);
// 0xe4: id, u16, u32
bool CharCliRecvE4(uint32_t, uint32_t, uint32_t);
// 0xe5: id, u16, u32, u32
bool CharCliRecvE5(uint32_t, uint32_t, uint32_t, uint32_t);
// 0xe6: id, u16, u32
bool CharCliRecvE6(uint32_t, uint32_t, uint32_t);
// 0xe7: id, u16, u32
bool CharCliRecvE7(uint32_t, uint32_t, uint32_t);
// 0xe8: id, u16, u32, u32, u32
bool CharCliRecvE8(uint32_t, uint32_t, uint32_t, uint32_t, float);
// 0xe9: u32, u32, u32, u32, u32, u32, u32, u32, u32, u32, u32, u32, u32, u32, u32
bool CharCliRecvE9(const uint32_t*);
// 0xea: u32
bool CharCliRecvEA(uint32_t);
// 0xeb: u32
bool CharCliRecvEB(uint32_t);
// 0xec: u32
bool CharCliRecvEC(uint32_t);
// 0xed: u32
bool CharCliRecvED(uint32_t);
// 0xee: u32, u32
bool CharCliRecvEE(uint32_t, uint32_t);
// 0xef: u32, u32
bool CharCliRecvEF(uint32_t, uint32_t);
// 0xf0: id, u32
bool CharCliRecvF0(uint32_t, uint32_t);
// 0xf1: id, u32
bool CharCliRecvF1(uint32_t, uint32_t);
// 0xf2: u32
bool CharCliRecvF2(uint32_t);
// 0xf3: u32, u32, u32, str<8
bool CharCliRecvF3(uint32_t, const uint32_t*, const char16_t*);
// 0xf4: u16, u32
bool CharCliRecvF4(uint32_t, uint32_t);
// 0xf5: u32, u32
bool CharCliRecvF5(uint32_t, uint32_t);
// 0xf6: u32, u32, u32, u32, u32, u32, u32, u32, u32, u32, str<8, str<8
bool CharCliRecvF6(uint32_t, const uint32_t*, const char16_t*, const char16_t*);
// 0xf7: u32, u32
bool CharCliRecvF7(uint32_t, uint32_t);
// 0xf8: id
bool CharCliRecvF8(uint32_t);
// 0xfa: blob<=32x4B
bool CharCliRecvFA(uint32_t, const uint32_t*);
// 0xfb: u16, u32, u32
bool CharCliRecvFB(uint32_t, uint32_t, uint32_t);
// 0xfc: u32, u32
bool CharCliRecvFC(uint32_t, uint32_t);
// 0xfd: str<32, u8
bool CharCliRecvFD(const char16_t*, uint32_t);
// clang-format on
