// The receive stubs of messages 0x30 to 0x6f that pass their fields as they come: numbers by
// value, texts and element lists by pointer to a copy, position fields as one record.
// Messages whose fields are reshaped further are in CharMsgReshape.cpp.
#include "Engine/Agent/AgApi.h"
#include "Game/Char/CharMsgCli.h"
#include "Game/Char/CharMsgInt.h"

// Turns each received message into one call of the handler with the same number, reading the
// record from front to back and returning the handler's bool unchanged. Numbers travel by value,
// while texts, the one word list, points and small records are built in local variables and passed
// by pointer, so those pointers are good only until the handler returns. A point is put together
// from a pair of floats and the number after it. The reads must follow the record; where a handler
// wants another order, only the arguments of the call are changed. No stub depends on another
// having run.
bool CharMsgRecv30(const void* record, void*) {
    CCharMsgReader r(record);
    char16_t f1[32];
    r.Str(f1, 32);
    // The six numbers lie behind the text, so they can be read only after Str has taken it. The
    // separate initialisers run from left to right and keep f2 to f7 in record order.
    const uint32_t f2 = r.U32(), f3 = r.U32(), f4 = r.U32(), f5 = r.U32(), f6 = r.U32(), f7 = r.U32();
    return CharCliRecv30(f1, f2, f3, f4, f5, f6, f7);
}

bool CharMsgRecv31(const void* record, void*) {
    CCharMsgReader r(record);
    char16_t f1[32];
    r.Str(f1, 32);
    return CharCliRecv31(f1);
}

bool CharMsgRecv32(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32(), f3 = r.U32(), f4 = r.U32(), f5 = r.U32(), f6 = r.U32();
    return CharCliRecv32(f1, f2, f3, f4, f5, f6);
}

bool CharMsgRecv33(const void* record, void*) {
    CCharMsgReader r(record);
    char16_t f1[64];
    r.Str(f1, 64);
    return CharCliRecv33(f1);
}

bool CharMsgRecv34(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32();
    return CharCliRecv34(f1, f2);
}

// The two floats follow the integer and are read in separate statements, so f2 is surely the
// earlier one. Exchanging these statements would compile without complaint and swap the values.
bool CharMsgRecv35(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32();
    const float f2 = r.Float();
    const float f3 = r.Float();
    return CharCliRecv35(f1, f2, f3);
}

bool CharMsgRecv36(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32();
    return CharCliRecv36(f1, f2);
}

bool CharMsgRecv37(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32(), f3 = r.U32();
    return CharCliRecv37(f1, f2, f3);
}

bool CharMsgRecv38(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32();
    return CharCliRecv38(f1, f2);
}

bool CharMsgRecv39(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32();
    return CharCliRecv39(f1, f2);
}

bool CharMsgRecv3B(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32(), f3 = r.U32(), f4 = r.U32();
    return CharCliRecv3B(f1, f2, f3, f4);
}

bool CharMsgRecv3C(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32(), f3 = r.U32();
    return CharCliRecv3C(f1, f2, f3);
}

// The two texts have very different limits, 8 and 128 units. Each Str call must name the size of
// its own array, since a limit of 128 on f1 would allow writing past its end.
bool CharMsgRecv3D(const void* record, void*) {
    CCharMsgReader r(record);
    char16_t f1[8];
    r.Str(f1, 8);
    char16_t f2[128];
    r.Str(f2, 128);
    const uint32_t f3 = r.U32(), f4 = r.U32();
    return CharCliRecv3D(f1, f2, f3, f4);
}

bool CharMsgRecv3E(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32();
    return CharCliRecv3E(f1);
}

bool CharMsgRecv3F(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32(), f3 = r.U32(), f4 = r.U32(), f5 = r.U32();
    return CharCliRecv3F(f1, f2, f3, f4, f5);
}

bool CharMsgRecv40(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32();
    return CharCliRecv40(f1, f2);
}

bool CharMsgRecv41(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32(), f3 = r.U32(), f4 = r.U32(), f5 = r.U32();
    return CharCliRecv41(f1, f2, f3, f4, f5);
}

// The last field is a float after four integers. CharMsgRecv43 is similar but has three integers
// before its float, so the reads can't be copied from one to the other.
bool CharMsgRecv42(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32(), f3 = r.U32(), f4 = r.U32();
    const float f5 = r.Float();
    return CharCliRecv42(f1, f2, f3, f4, f5);
}

bool CharMsgRecv43(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32(), f3 = r.U32();
    const float f4 = r.Float();
    return CharCliRecv43(f1, f2, f3, f4);
}

bool CharMsgRecv44(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32();
    return CharCliRecv44(f1, f2);
}

// The message is made of two floats alone. They are passed as separate values and not as a pair by
// pointer, unlike the floats that Vec2 reads elsewhere in this file.
bool CharMsgRecv45(const void* record, void*) {
    CCharMsgReader r(record);
    const float f1 = r.Float();
    const float f2 = r.Float();
    return CharCliRecv45(f1, f2);
}

// Its two floats are followed by an integer, which the handler receives as a value of its own and
// not as part of a point.
bool CharMsgRecv46(const void* record, void*) {
    CCharMsgReader r(record);
    const float f1 = r.Float();
    const float f2 = r.Float();
    const uint32_t f3 = r.U32();
    return CharCliRecv46(f1, f2, f3);
}

// Four floats lie in a row, but they go two ways: f1 and f2 are passed singly, and the next two
// become the start of a point.
bool CharMsgRecv47(const void* record, void*) {
    CCharMsgReader r(record);
    const float f1 = r.Float();
    const float f2 = r.Float();
    float f3[2];
    r.Vec2(f3);
    const uint32_t f4 = r.U32();
    // The point takes its third member from the number right behind the pair. The fourth member is
    // not in the message and is set to 0. For a pair of 10 and 20 followed by 3 the handler sees
    // {10, 20, 3, 0}.
    const AgentPoint pos3 = {f3[0], f3[1], f4, 0};
    return CharCliRecv47(f1, f2, &pos3);
}

bool CharMsgRecv48(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32();
    return CharCliRecv48(f1, f2);
}

// The point comes early in the record, and its last part, f3, is read in the same statement as the
// unrelated f4 and f5. After that come three short texts and a closing number. The nine fields
// read become eight arguments, since f2 and f3 are merged into one.
bool CharMsgRecv49(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32();
    float f2[2];
    r.Vec2(f2);
    const uint32_t f3 = r.U32(), f4 = r.U32(), f5 = r.U32();
    // Each text needs a buffer of its own, because all three pointers are passed in the same call.
    // With one shared buffer the handler would see the last text three times.
    char16_t f6[8];
    r.Str(f6, 8);
    char16_t f7[8];
    r.Str(f7, 8);
    char16_t f8[8];
    r.Str(f8, 8);
    const uint32_t f9 = r.U32();
    // Building the point here, after the last read, has no effect on the reader; it uses only
    // values already taken.
    const AgentPoint pos2 = {f2[0], f2[1], f3, 0};
    return CharCliRecv49(f1, &pos2, f4, f5, f6, f7, f8, f9);
}

bool CharMsgRecv4A(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32();
    return CharCliRecv4A(f1);
}

// The handler wants the size in bytes, so the element count is multiplied by 4: 3 words give 12
// and a full list of 64 gives 256. CharMsgRecv8A reads a list with the same room but passes the
// plain count.
bool CharMsgRecv4B(const void* record, void*) {
    CCharMsgReader r(record);
    uint32_t f1[64];
    const uint32_t n1 = r.Words(f1, 64);
    return CharCliRecv4B(4 * n1, f1);
}

// Both texts may have up to 128 units, so the two buffers take 512 bytes of stack between them.
bool CharMsgRecv4C(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32();
    char16_t f2[128];
    r.Str(f2, 128);
    char16_t f3[128];
    r.Str(f3, 128);
    return CharCliRecv4C(f1, f2, f3);
}

// The layout is a number, a point and another number. f3 completes the point and only f4 is passed
// by itself, so the split between them must be kept although one statement reads both.
bool CharMsgRecv4D(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32();
    float f2[2];
    r.Vec2(f2);
    const uint32_t f3 = r.U32(), f4 = r.U32();
    const AgentPoint pos2 = {f2[0], f2[1], f3, 0};
    return CharCliRecv4D(f1, &pos2, f4);
}

bool CharMsgRecv4E(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32(), f3 = r.U32();
    return CharCliRecv4E(f1, f2, f3);
}

// Two numbers, three texts of up to 8 units and a final number, all passed in the order of the
// record. f6 can be read only when all three texts have been taken.
bool CharMsgRecv50(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32();
    char16_t f3[8];
    r.Str(f3, 8);
    char16_t f4[8];
    r.Str(f4, 8);
    char16_t f5[8];
    r.Str(f5, 8);
    const uint32_t f6 = r.U32();
    return CharCliRecv50(f1, f2, f3, f4, f5, f6);
}

// It has the same fields as CharMsgRecv4D and CharMsgRecv53, but each of the three messages has
// its own handler.
bool CharMsgRecv51(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32();
    float f2[2];
    r.Vec2(f2);
    const uint32_t f3 = r.U32(), f4 = r.U32();
    const AgentPoint pos2 = {f2[0], f2[1], f3, 0};
    return CharCliRecv51(f1, &pos2, f4);
}

bool CharMsgRecv52(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32();
    return CharCliRecv52(f1);
}

bool CharMsgRecv53(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32();
    float f2[2];
    r.Vec2(f2);
    const uint32_t f3 = r.U32(), f4 = r.U32();
    const AgentPoint pos2 = {f2[0], f2[1], f3, 0};
    return CharCliRecv53(f1, &pos2, f4);
}

bool CharMsgRecv54(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32();
    char16_t f2[128];
    r.Str(f2, 128);
    return CharCliRecv54(f1, f2);
}

bool CharMsgRecv58(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32();
    char16_t f2[32];
    r.Str(f2, 32);
    return CharCliRecv58(f1, f2);
}

bool CharMsgRecv5A(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32();
    return CharCliRecv5A(f1);
}

bool CharMsgRecv5B(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32();
    return CharCliRecv5B(f1);
}

bool CharMsgRecv5C(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32(), f3 = r.U32();
    return CharCliRecv5C(f1, f2, f3);
}

// The text is the only field, with room for 122 units or 244 bytes. The handler gets no length,
// only the pointer.
bool CharMsgRecv5D(const void* record, void*) {
    CCharMsgReader r(record);
    char16_t f1[122];
    r.Str(f1, 122);
    return CharCliRecv5D(f1);
}

bool CharMsgRecv5E(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32();
    return CharCliRecv5E(f1, f2);
}

bool CharMsgRecv5F(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32();
    char16_t f3[8];
    r.Str(f3, 8);
    // The text goes between the two numbers for the handler, though it comes after both in the
    // record. Both f1 and f2 are uint32_t, so the compiler would not notice if they were
    // exchanged.
    return CharCliRecv5F(f1, f3, f2);
}

bool CharMsgRecv60(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32();
    char16_t f2[32];
    r.Str(f2, 32);
    char16_t f3[6];
    r.Str(f3, 6);
    // The number that opens the record is the last argument, behind both texts. The texts are
    // passed as equal pointer types, so their order matters: f2 has room for 32 units and f3 for
    // only 6.
    return CharCliRecv60(f2, f3, f1);
}

bool CharMsgRecv61(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32();
    return CharCliRecv61(f1, f2);
}

bool CharMsgRecv62(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32();
    return CharCliRecv62(f1, f2);
}

bool CharMsgRecv63(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32();
    return CharCliRecv63(f1, f2);
}

bool CharMsgRecv64(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32(), f3 = r.U32();
    return CharCliRecv64(f1, f2, f3);
}

bool CharMsgRecv65(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32();
    return CharCliRecv65(f1, f2);
}

// The number after the pair closes both the point and the message, so the handler gets just f1 and
// the point.
bool CharMsgRecv66(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32();
    float f2[2];
    r.Vec2(f2);
    const uint32_t f3 = r.U32();
    const AgentPoint pos2 = {f2[0], f2[1], f3, 0};
    return CharCliRecv66(f1, &pos2);
}

// The whole message is one point, and the handler receives nothing but its address. Since pos1 is
// a local variable, the handler has to copy it to keep it.
bool CharMsgRecv67(const void* record, void*) {
    CCharMsgReader r(record);
    float f1[2];
    r.Vec2(f1);
    const uint32_t f2 = r.U32();
    const AgentPoint pos1 = {f1[0], f1[1], f2, 0};
    return CharCliRecv67(&pos1);
}

bool CharMsgRecv68(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32(), f3 = r.U32();
    return CharCliRecv68(f1, f2, f3);
}

bool CharMsgRecv69(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32();
    return CharCliRecv69(f1);
}

bool CharMsgRecv6A(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32();
    return CharCliRecv6A(f1);
}

bool CharMsgRecv6B(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32();
    return CharCliRecv6B(f1, f2);
}

bool CharMsgRecv6C(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32(), f3 = r.U32();
    return CharCliRecv6C(f1, f2, f3);
}

bool CharMsgRecv6D(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32(), f3 = r.U32();
    // The last two numbers are passed as a two-element array, f2 first. There is no count, so the
    // handler relies on finding exactly two.
    const uint32_t rec2[] = {f2, f3};
    return CharCliRecv6D(f1, rec2);
}

bool CharMsgRecv6E(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32(), f3 = r.U32(), f4 = r.U32(), f5 = r.U32(), f6 = r.U32(), f7 = r.U32(), f8 = r.U32(), f9 = r.U32(), f10 = r.U32();
    // Nine of the ten numbers form the record, from f2 at index 0 to f10 at index 8, and f1 stays
    // outside it. CharMsgRecvF6 builds the same nine-word array for its handler.
    const uint32_t rec2[] = {f2, f3, f4, f5, f6, f7, f8, f9, f10};
    return CharCliRecv6E(f1, rec2);
}

bool CharMsgRecv6F(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32(), f3 = r.U32();
    return CharCliRecv6F(f1, f2, f3);
}
