// The receive stubs of messages 0x70 to 0xaf that pass their fields as they come: numbers by
// value, texts and element lists by pointer to a copy, position fields as one record.
// Messages whose fields are reshaped further are in CharMsgReshape.cpp.
#include "Engine/Agent/AgApi.h"
#include "Game/Char/CharMsgCli.h"
#include "Game/Char/CharMsgInt.h"

// Reads the fields of each received message in record order and passes them to a handler,
// returning its bool as the stub's result. Some messages are a shorter form of another one: their
// stub fills in a 0 for the field they lack and calls the handler of the fuller form. Groups of
// numbers may be gathered into arrays without a count, so stub and handler must agree on their
// length. Everything passed by pointer lives on the stub's stack and is gone once the handler has
// returned. The stubs keep nothing between messages.
bool CharMsgRecv70(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32();
    return CharCliRecv70(f1);
}

bool CharMsgRecv71(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32();
    return CharCliRecv71(f1);
}

bool CharMsgRecv72(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32(), f3 = r.U32(), f4 = r.U32();
    return CharCliRecv72(f1, f2, f3, f4);
}

bool CharMsgRecv75(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32();
    return CharCliRecv75(f1);
}

bool CharMsgRecv76(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32();
    return CharCliRecv76(f1);
}

bool CharMsgRecv77(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32();
    return CharCliRecv77(f1);
}

bool CharMsgRecv79(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32();
    return CharCliRecv79(f1, f2);
}

// Three short texts stand between the first number and the last five. Each has its own buffer
// because all are passed at once, and the five numbers can be read only after the third text.
bool CharMsgRecv7A(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32();
    char16_t f2[8];
    r.Str(f2, 8);
    char16_t f3[8];
    r.Str(f3, 8);
    char16_t f4[8];
    r.Str(f4, 8);
    const uint32_t f5 = r.U32(), f6 = r.U32(), f7 = r.U32(), f8 = r.U32(), f9 = r.U32();
    return CharCliRecv7A(f1, f2, f3, f4, f5, f6, f7, f8, f9);
}

bool CharMsgRecv7B(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32();
    return CharCliRecv7B(f1);
}

bool CharMsgRecv7C(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32();
    return CharCliRecv7C(f1);
}

bool CharMsgRecv7D(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32();
    return CharCliRecv7D(f1);
}

// The only field is a text with a limit of 122 units, given both as the array size and to Str.
bool CharMsgRecv80(const void* record, void*) {
    CCharMsgReader r(record);
    char16_t f1[122];
    r.Str(f1, 122);
    return CharCliRecv80(f1);
}

bool CharMsgRecv81(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32();
    return CharCliRecv81(f1);
}

bool CharMsgRecv82(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32();
    return CharCliRecv82(f1, f2);
}

bool CharMsgRecv83(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32(), f3 = r.U32();
    // The three numbers become one array of 12 bytes in record order. The handler gets only its
    // address and has to know that there are three elements.
    const uint32_t rec1[] = {f1, f2, f3};
    return CharCliRecv83(rec1);
}

// CharMsgRecvD7 passes its list to this same handler, with room for 8 words instead of 16. The
// handler sees just a count and a pointer, so it treats both messages alike.
bool CharMsgRecv84(const void* record, void*) {
    CCharMsgReader r(record);
    uint32_t f1[16];
    const uint32_t n1 = r.Words(f1, 16);
    return CharCliRecv84(n1, f1);
}

bool CharMsgRecv85(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32();
    return CharCliRecv85(f1);
}

bool CharMsgRecv86(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32();
    return CharCliRecv86(f1);
}

bool CharMsgRecv87(const void* record, void*) {
    CCharMsgReader r(record);
    // Eighteen numbers in a row make up three single values and three groups of five: 3 + 3 * 5 =
    // 18. The flat list must be read whole and in order, since one read too few would shift every
    // later group.
    const uint32_t f1 = r.U32(), f2 = r.U32(), f3 = r.U32(), f4 = r.U32(), f5 = r.U32(), f6 = r.U32(), f7 = r.U32(), f8 = r.U32(), f9 = r.U32(), f10 = r.U32(), f11 = r.U32(), f12 = r.U32(), f13 = r.U32(), f14 = r.U32(), f15 = r.U32(), f16 = r.U32(), f17 = r.U32(), f18 = r.U32();
    // The groups are consecutive slices of the list, starting at f4, f9 and f14. All three are
    // passed as the same pointer type, so an exchange of two of them would go unnoticed by the
    // compiler.
    const uint32_t rec4[] = {f4, f5, f6, f7, f8};
    const uint32_t rec5[] = {f9, f10, f11, f12, f13};
    const uint32_t rec6[] = {f14, f15, f16, f17, f18};
    return CharCliRecv87(f1, f2, f3, rec4, rec5, rec6);
}

bool CharMsgRecv88(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32();
    return CharCliRecv88(f1);
}

// Two small vectors follow the number. The three-element one is kept as uint32_t and the
// two-element one as float, and the handler gets pointers of these types without counts.
bool CharMsgRecv89(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32();
    uint32_t f2[3];
    r.Vec3(f2);
    float f3[2];
    r.Vec2(f3);
    return CharCliRecv89(f1, f2, f3);
}

// The length is passed in elements, so a full list is reported as 64. CharMsgRecv4B has the same
// buffer but reports 256, the size in bytes.
bool CharMsgRecv8A(const void* record, void*) {
    CCharMsgReader r(record);
    uint32_t f1[64];
    const uint32_t n1 = r.Words(f1, 64);
    return CharCliRecv8A(n1, f1);
}

bool CharMsgRecv8B(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32(), f3 = r.U32();
    // Here the pair comes first, so f1 and f2 form the record and f3 is passed by itself.
    // CharMsgRecv8C sends such a pair alone.
    const uint32_t rec1[] = {f1, f2};
    return CharCliRecv8B(rec1, f3);
}

bool CharMsgRecv8C(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32();
    const uint32_t rec1[] = {f1, f2};
    return CharCliRecv8C(rec1);
}

// After the point the record holds three more numbers and a short text. f3 is read along with f4
// to f6 but belongs to the point.
bool CharMsgRecv8D(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32();
    float f2[2];
    r.Vec2(f2);
    const uint32_t f3 = r.U32(), f4 = r.U32(), f5 = r.U32(), f6 = r.U32();
    char16_t f7[8];
    r.Str(f7, 8);
    // The pair and f3 fill the first three members, and the fourth is a fixed 0 that the message
    // doesn't carry.
    const AgentPoint pos2 = {f2[0], f2[1], f3, 0};
    return CharCliRecv8D(f1, &pos2, f4, f5, f6, f7);
}

bool CharMsgRecv8E(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32();
    return CharCliRecv8E(f1);
}

bool CharMsgRecv8F(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32();
    return CharCliRecv8F(f1, f2);
}

bool CharMsgRecv90(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32();
    return CharCliRecv90(f1, f2);
}

bool CharMsgRecv93(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32();
    return CharCliRecv93(f1, f2);
}

// Five word lists follow one another, each with its own count. They may differ in length, so every
// pointer is paired with its own size. The lists must be taken in order, because each one starts
// where the last ended.
bool CharMsgRecv94(const void* record, void*) {
    CCharMsgReader r(record);
    uint32_t f1[32];
    const uint32_t n1 = r.Words(f1, 32);
    uint32_t f2[32];
    const uint32_t n2 = r.Words(f2, 32);
    uint32_t f3[32];
    const uint32_t n3 = r.Words(f3, 32);
    uint32_t f4[32];
    const uint32_t n4 = r.Words(f4, 32);
    uint32_t f5[32];
    const uint32_t n5 = r.Words(f5, 32);
    // The sizes are in bytes. Lists of 2, 0, 5, 1 and 32 words are passed as 8, 0, 20, 4 and 128,
    // each just ahead of its pointer. An empty list still gets a valid pointer to its array, so
    // the handler has to look at the size.
    return CharCliRecv94(4 * n1, f1, 4 * n2, f2, 4 * n3, f3, 4 * n4, f4, 4 * n5, f5);
}

bool CharMsgRecv95(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32();
    return CharCliRecv95(f1, f2);
}

bool CharMsgRecv96(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32(), f3 = r.U32(), f4 = r.U32(), f5 = r.U32();
    return CharCliRecv96(f1, f2, f3, f4, f5);
}

// A number and then a text of up to 128 units, passed on in the same order.
bool CharMsgRecv97(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32();
    char16_t f2[128];
    r.Str(f2, 128);
    return CharCliRecv97(f1, f2);
}

bool CharMsgRecv98(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32(), f3 = r.U32(), f4 = r.U32();
    return CharCliRecv98(f1, f2, f3, f4);
}

bool CharMsgRecv99(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32();
    return CharCliRecv99(f1, f2);
}

bool CharMsgRecv9A(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32();
    return CharCliRecv9A(f1, f2);
}

bool CharMsgRecv9B(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32();
    char16_t f2[32];
    r.Str(f2, 32);
    return CharCliRecv9B(f1, f2);
}

bool CharMsgRecv9C(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32();
    return CharCliRecv9C(f1, f2);
}

bool CharMsgRecv9D(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32();
    const float f2 = r.Float();
    const float f3 = r.Float();
    return CharCliRecv9D(f1, f2, f3);
}

bool CharMsgRecv9E(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32();
    char16_t f2[32];
    r.Str(f2, 32);
    const uint32_t f3 = r.U32();
    char16_t f4[122];
    r.Str(f4, 122);
    // The number between the two texts is moved behind them for the handler. It still has to be
    // read between the two Str calls, or the second text would start at the wrong place.
    return CharCliRecv9E(f1, f2, f4, f3);
}

// This is the short form of message 0xa0, with one number fewer.
bool CharMsgRecv9F(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32(), f3 = r.U32();
    // The 0 stands in the third place, where CharMsgRecvA0 passes a number from the record. The
    // third field read here therefore becomes the fourth argument: 7, 8, 9 is passed as 7, 8, 0,
    // 9.
    return CharCliRecv9F(f1, f2, 0, f3);
}

// It fills all four arguments of the handler it shares with message 0x9f. A third field of 0 gives
// the same call as the short form, so the handler can't tell those two cases apart.
bool CharMsgRecvA0(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32(), f3 = r.U32(), f4 = r.U32();
    return CharCliRecv9F(f1, f2, f3, f4);
}

// It is related to message 0xa3 as 0x9f is to 0xa0, except that the last field is a float. The
// missing third number is passed as 0 and the float keeps the fourth place.
bool CharMsgRecvA2(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32();
    const float f3 = r.Float();
    return CharCliRecvA2(f1, f2, 0, f3);
}

// The full form reads a third integer before the float. Leaving out that read would make Float
// take the wrong field.
bool CharMsgRecvA3(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32(), f3 = r.U32();
    const float f4 = r.Float();
    return CharCliRecvA2(f1, f2, f3, f4);
}

bool CharMsgRecvA5(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32();
    char16_t f2[122];
    r.Str(f2, 122);
    return CharCliRecvA5(f1, f2);
}

bool CharMsgRecvA6(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32(), f3 = r.U32();
    return CharCliRecvA6(f1, f2, f3);
}

bool CharMsgRecvA7(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32(), f3 = r.U32();
    return CharCliRecvA7(f1, f2, f3);
}

// The point opens the record, and its third part is read together with f3, the only number passed
// separately.
bool CharMsgRecvA8(const void* record, void*) {
    CCharMsgReader r(record);
    float f1[2];
    r.Vec2(f1);
    const uint32_t f2 = r.U32(), f3 = r.U32();
    const AgentPoint pos1 = {f1[0], f1[1], f2, 0};
    return CharCliRecvA8(&pos1, f3);
}

bool CharMsgRecvA9(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32();
    return CharCliRecvA9(f1, f2);
}

bool CharMsgRecvAA(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32(), f3 = r.U32();
    return CharCliRecvAA(f1, f2, f3);
}

// The handler takes no arguments, so the record isn't read at all.
bool CharMsgRecvAB(const void*, void*) {
    return CharCliRecvAB();
}

bool CharMsgRecvAC(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32();
    return CharCliRecvAC(f1, f2);
}

bool CharMsgRecvAD(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32();
    return CharCliRecvAD(f1, f2);
}

bool CharMsgRecvAE(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32();
    return CharCliRecvAE(f1, f2);
}

// A single text of up to 32 units. The handler gets a pointer to the local copy and not into the
// record.
bool CharMsgRecvAF(const void* record, void*) {
    CCharMsgReader r(record);
    char16_t f1[32];
    r.Str(f1, 32);
    return CharCliRecvAF(f1);
}
