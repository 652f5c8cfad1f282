// The receive stubs of messages 0xb0 to 0xfd that pass their fields as they come: numbers by
// value, texts and element lists by pointer to a copy, position fields as one record.
// Messages whose fields are reshaped further are in CharMsgReshape.cpp.
#include "Engine/Agent/AgApi.h"
#include "Game/Char/CharMsgCli.h"
#include "Game/Char/CharMsgInt.h"

// Unpacks one received message per stub and passes its fields as typed arguments to a CharCliRecv
// function, whose bool is returned unchanged. A reader built on the record yields the fields one
// after another, so the order of the read statements is the layout of the message and must stay,
// even where the handler takes its arguments in another order. Texts and lists are copied into
// arrays on the stub's stack, which end with the call, so a handler that needs them later has to
// copy them. The stubs share no state, and a few of them share a handler with another message.
bool CharMsgRecvB0(const void* record, void*) {
    CCharMsgReader r(record);
    // Initialisers in one declaration run from left to right, so f1 surely gets the first number.
    // With both r.U32() calls written inside the argument list the order of the reads would be
    // unspecified and the two values could change places.
    const uint32_t f1 = r.U32(), f2 = r.U32();
    return CharCliRecvB0(f1, f2);
}

bool CharMsgRecvB1(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32();
    return CharCliRecvB1(f1, f2);
}

bool CharMsgRecvB2(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32();
    // Room for 32 UTF-16 units, which is 64 bytes. The size given to Str counts units and not
    // bytes, so the two numbers have to be changed together.
    char16_t f3[32];
    r.Str(f3, 32);
    // These numbers follow the text in the record, so Str has to run first to bring the reader to
    // them.
    const uint32_t f4 = r.U32(), f5 = r.U32(), f6 = r.U32();
    return CharCliRecvB2(f1, f2, f3, f4, f5, f6);
}

bool CharMsgRecvB3(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32();
    return CharCliRecvB3(f1);
}

bool CharMsgRecvB4(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32();
    char16_t f2[32];
    r.Str(f2, 32);
    return CharCliRecvB4(f1, f2);
}

// The elements are single bytes here, so n1 is both the element count and the length in bytes, 256
// for a full buffer. The count goes ahead of the pointer, as it does for the word lists below.
bool CharMsgRecvB5(const void* record, void*) {
    CCharMsgReader r(record);
    uint8_t f1[256];
    const uint32_t n1 = r.Octets(f1, 256);
    return CharCliRecvB5(n1, f1);
}

bool CharMsgRecvB6(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32();
    return CharCliRecvB6(f1, f2);
}

bool CharMsgRecvB7(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32(), f3 = r.U32(), f4 = r.U32();
    return CharCliRecvB7(f1, f2, f3, f4);
}

// No field is read, so no reader is built, and the record pointer is left unnamed because it is
// never touched.
bool CharMsgRecvB8(const void*, void*) {
    return CharCliRecvB8();
}

// The text leads this record and the number follows it. Reading f2 first would take the start of
// the text for a number.
bool CharMsgRecvB9(const void* record, void*) {
    CCharMsgReader r(record);
    char16_t f1[128];
    r.Str(f1, 128);
    const uint32_t f2 = r.U32();
    return CharCliRecvB9(f1, f2);
}

bool CharMsgRecvBA(const void*, void*) {
    return CharCliRecvBA();
}

bool CharMsgRecvBB(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32();
    char16_t f3[128];
    r.Str(f3, 128);
    return CharCliRecvBB(f1, f2, f3);
}

bool CharMsgRecvBC(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32();
    return CharCliRecvBC(f1);
}

bool CharMsgRecvBD(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32();
    char16_t f2[128];
    r.Str(f2, 128);
    return CharCliRecvBD(f1, f2);
}

bool CharMsgRecvBE(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32();
    return CharCliRecvBE(f1);
}

// The handler gets the length as a number of elements: three words in the message arrive as 3.
// CharMsgRecvD3 passes the same kind of list with its length in bytes, so the two calls must not
// be made alike.
bool CharMsgRecvBF(const void* record, void*) {
    CCharMsgReader r(record);
    uint32_t f1[64];
    const uint32_t n1 = r.Words(f1, 64);
    return CharCliRecvBF(n1, f1);
}

bool CharMsgRecvC0(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32(), f3 = r.U32();
    char16_t f4[128];
    r.Str(f4, 128);
    char16_t f5[128];
    r.Str(f5, 128);
    // The handler takes numbers and texts in turn, while the record holds the three numbers first
    // and the two texts last. Only the arguments are rearranged here; f2 goes between the texts
    // and f3 to the end. Moving the reads to match would misread the record.
    return CharCliRecvC0(f1, f4, f2, f5, f3);
}

bool CharMsgRecvC1(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32();
    return CharCliRecvC1(f1, f2);
}

bool CharMsgRecvC2(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32();
    return CharCliRecvC2(f1, f2);
}

bool CharMsgRecvC3(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32();
    return CharCliRecvC3(f1, f2);
}

bool CharMsgRecvC4(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32();
    return CharCliRecvC4(f1);
}

// The text has 122 units of room, a limit of its own beside the 128 of the other long texts in
// this file. The array and the argument of Str must agree on it.
bool CharMsgRecvC5(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32();
    char16_t f2[122];
    r.Str(f2, 122);
    return CharCliRecvC5(f1, f2);
}

bool CharMsgRecvC6(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32();
    return CharCliRecvC6(f1, f2);
}

// Two plain numbers come before the list, so the count is the third argument and the pointer the
// fourth. The array starts uninitialised, and the handler should look at no more than the first n3
// of its 16 elements.
bool CharMsgRecvC7(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32();
    uint32_t f3[16];
    const uint32_t n3 = r.Words(f3, 16);
    return CharCliRecvC7(f1, f2, n3, f3);
}

bool CharMsgRecvC8(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32(), f3 = r.U32();
    return CharCliRecvC8(f1, f2, f3);
}

bool CharMsgRecvC9(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32();
    return CharCliRecvC9(f1, f2);
}

bool CharMsgRecvCA(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32();
    // The field stays a float all the way to the handler. Kept in a uint32_t variable it would
    // lose its fraction, 1.5 becoming 1.
    const float f2 = r.Float();
    return CharCliRecvCA(f1, f2);
}

bool CharMsgRecvCB(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32();
    return CharCliRecvCB(f1);
}

bool CharMsgRecvCC(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32();
    return CharCliRecvCC(f1);
}

bool CharMsgRecvCD(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32(), f3 = r.U32(), f4 = r.U32();
    return CharCliRecvCD(f1, f2, f3, f4);
}

bool CharMsgRecvCE(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32();
    return CharCliRecvCE(f1, f2);
}

bool CharMsgRecvCF(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32();
    return CharCliRecvCF(f1, f2);
}

bool CharMsgRecvD0(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32();
    return CharCliRecvD0(f1);
}

bool CharMsgRecvD1(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32(), f3 = r.U32(), f4 = r.U32();
    return CharCliRecvD1(f1, f2, f3, f4);
}

bool CharMsgRecvD2(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32(), f3 = r.U32();
    return CharCliRecvD2(f1, f2, f3);
}

// This handler is given the size of the list in bytes, not its number of elements.
bool CharMsgRecvD3(const void* record, void*) {
    CCharMsgReader r(record);
    uint32_t f1[128];
    const uint32_t n1 = r.Words(f1, 128);
    // Each element takes 4 bytes, so 10 words are passed on as 40 and a full list of 128 as 512.
    // The factor goes with the uint32_t elements and would have to change with their type.
    return CharCliRecvD3(4 * n1, f1);
}

bool CharMsgRecvD4(const void*, void*) {
    return CharCliRecvD4();
}

bool CharMsgRecvD5(const void*, void*) {
    return CharCliRecvD5();
}

bool CharMsgRecvD6(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32(), f3 = r.U32();
    return CharCliRecvD6(f1, f2, f3);
}

// The list goes to the handler of message 0x84. CharMsgRecv84 calls it with up to 16 words and
// this stub with up to 8, so that handler has to go by the count and can't tell which message the
// list came from.
bool CharMsgRecvD7(const void* record, void*) {
    CCharMsgReader r(record);
    uint32_t f1[8];
    const uint32_t n1 = r.Words(f1, 8);
    return CharCliRecv84(n1, f1);
}

// CharMsgRecvF9 uses the same handler with room for 16 words instead of 4. A change to
// CharCliRecvD8 or its arguments therefore affects both messages.
bool CharMsgRecvD8(const void* record, void*) {
    CCharMsgReader r(record);
    uint32_t f1[4];
    const uint32_t n1 = r.Words(f1, 4);
    return CharCliRecvD8(n1, f1);
}

bool CharMsgRecvD9(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32(), f3 = r.U32(), f4 = r.U32();
    return CharCliRecvD9(f1, f2, f3, f4);
}

// Two parallel lists stand between two single numbers. The handler gets one count, n2, for both
// pointers, so element i of f2 belongs with element i of f3.
bool CharMsgRecvDA(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32();
    uint32_t f2[8];
    const uint32_t n2 = r.Words(f2, 8);
    // The second list has to be read even though its count is not kept, because the reader must
    // pass it to reach f4. Both arrays have the same room, so an index that fits one fits the
    // other.
    uint32_t f3[8];
    r.Words(f3, 8);  // as long as the first list
    const uint32_t f4 = r.U32();
    return CharCliRecvDA(f1, n2, f2, f3, f4);
}

// It reads the same 128-word list as CharMsgRecvD3, but the length is passed on in elements: 10
// words give 10 here and 40 there.
bool CharMsgRecvDB(const void* record, void*) {
    CCharMsgReader r(record);
    uint32_t f1[128];
    const uint32_t n1 = r.Words(f1, 128);
    return CharCliRecvDB(n1, f1);
}

bool CharMsgRecvDC(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32();
    return CharCliRecvDC(f1, f2);
}

bool CharMsgRecvDD(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32();
    return CharCliRecvDD(f1, f2);
}

bool CharMsgRecvDE(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32();
    return CharCliRecvDE(f1);
}

bool CharMsgRecvDF(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32();
    return CharCliRecvDF(f1, f2);
}

bool CharMsgRecvE1(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32();
    return CharCliRecvE1(f1);
}

bool CharMsgRecvE2(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32(), f3 = r.U32();
    return CharCliRecvE2(f1, f2, f3);
}

// The message has the same three numbers as 0xe2 and ends in the same handler. Nothing in the
// arguments says which of the two messages arrived, so a handler change for one applies to the
// other as well.
bool CharMsgRecvE3(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32(), f3 = r.U32();
    return CharCliRecvE2(f1, f2, f3);
}

// The fields are laid out as in the two messages above, but this one has a handler of its own and
// can be changed apart from them.
bool CharMsgRecvE4(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32(), f3 = r.U32();
    return CharCliRecvE4(f1, f2, f3);
}

bool CharMsgRecvE5(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32(), f3 = r.U32(), f4 = r.U32();
    return CharCliRecvE5(f1, f2, f3, f4);
}

bool CharMsgRecvE6(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32(), f3 = r.U32();
    return CharCliRecvE6(f1, f2, f3);
}

bool CharMsgRecvE7(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32(), f3 = r.U32();
    return CharCliRecvE7(f1, f2, f3);
}

// Four integers come first and one float last, and the handler takes them in that same order.
bool CharMsgRecvE8(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32(), f3 = r.U32(), f4 = r.U32();
    const float f5 = r.Float();
    return CharCliRecvE8(f1, f2, f3, f4, f5);
}

bool CharMsgRecvE9(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32(), f3 = r.U32(), f4 = r.U32(), f5 = r.U32(), f6 = r.U32(), f7 = r.U32(), f8 = r.U32(), f9 = r.U32(), f10 = r.U32(), f11 = r.U32(), f12 = r.U32(), f13 = r.U32(), f14 = r.U32(), f15 = r.U32();
    // The fifteen numbers are put side by side into one array of 60 bytes, and the handler gets a
    // single pointer without a count. It has to know the length and the order, so a field added or
    // moved here must be matched there. f1 is at index 0 and f15 at index 14.
    const uint32_t rec1[] = {f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15};
    return CharCliRecvE9(rec1);
}

bool CharMsgRecvEA(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32();
    return CharCliRecvEA(f1);
}

bool CharMsgRecvEB(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32();
    return CharCliRecvEB(f1);
}

bool CharMsgRecvEC(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32();
    return CharCliRecvEC(f1);
}

bool CharMsgRecvED(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32();
    return CharCliRecvED(f1);
}

bool CharMsgRecvEE(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32();
    return CharCliRecvEE(f1, f2);
}

bool CharMsgRecvEF(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32();
    return CharCliRecvEF(f1, f2);
}

bool CharMsgRecvF0(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32();
    return CharCliRecvF0(f1, f2);
}

bool CharMsgRecvF1(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32();
    return CharCliRecvF1(f1, f2);
}

bool CharMsgRecvF2(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32();
    return CharCliRecvF2(f1);
}

// It begins like CharMsgRecv6D, with one number and then a pair passed as a record, and adds a
// short text of up to 8 units at the end.
bool CharMsgRecvF3(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32(), f3 = r.U32();
    char16_t f4[8];
    r.Str(f4, 8);
    // The pair is built from values already read, so this line may stand after the text without
    // changing the order of the reads. f2 becomes element 0 and f3 element 1.
    const uint32_t rec2[] = {f2, f3};
    return CharCliRecvF3(f1, rec2, f4);
}

bool CharMsgRecvF4(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32();
    return CharCliRecvF4(f1, f2);
}

bool CharMsgRecvF5(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32();
    return CharCliRecvF5(f1, f2);
}

// The first ten numbers are divided as in CharMsgRecv6E, one by value and nine as a record. Two
// short texts follow, each with its own 8-unit buffer so that both are still intact at the call.
bool CharMsgRecvF6(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32(), f3 = r.U32(), f4 = r.U32(), f5 = r.U32(), f6 = r.U32(), f7 = r.U32(), f8 = r.U32(), f9 = r.U32(), f10 = r.U32();
    char16_t f11[8];
    r.Str(f11, 8);
    char16_t f12[8];
    r.Str(f12, 8);
    // The record starts at f2, so its indexes are two behind the field numbers: f2 is element 0
    // and f10 is element 8. The handler gets no count for these 36 bytes.
    const uint32_t rec2[] = {f2, f3, f4, f5, f6, f7, f8, f9, f10};
    return CharCliRecvF6(f1, rec2, f11, f12);
}

bool CharMsgRecvF7(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32();
    return CharCliRecvF7(f1, f2);
}

bool CharMsgRecvF8(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32();
    return CharCliRecvF8(f1);
}

// A list of up to 16 words for the handler that also serves message 0xd8. The length is passed in
// elements, as that handler gets it from the other stub too.
bool CharMsgRecvF9(const void* record, void*) {
    CCharMsgReader r(record);
    uint32_t f1[16];
    const uint32_t n1 = r.Words(f1, 16);
    return CharCliRecvD8(n1, f1);
}

// The size is passed in bytes again, as in CharMsgRecvD3. Five words arrive as 20 and a full list
// of 32 as 128.
bool CharMsgRecvFA(const void* record, void*) {
    CCharMsgReader r(record);
    uint32_t f1[32];
    const uint32_t n1 = r.Words(f1, 32);
    return CharCliRecvFA(4 * n1, f1);
}

bool CharMsgRecvFB(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32(), f3 = r.U32();
    return CharCliRecvFB(f1, f2, f3);
}

bool CharMsgRecvFC(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32();
    return CharCliRecvFC(f1, f2);
}

// The text is read before the number because it comes first in the record; the handler keeps that
// order.
bool CharMsgRecvFD(const void* record, void*) {
    CCharMsgReader r(record);
    char16_t f1[32];
    r.Str(f1, 32);
    const uint32_t f2 = r.U32();
    return CharCliRecvFD(f1, f2);
}
