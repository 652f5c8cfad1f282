// The receive stubs that reshape their fields beyond copying them: lists cut into thirds,
// packed 16-bit pairs, the rows of 0x78, the appearance slot of 0x59, the two shapes of the
// 0x73/0x74 handler and the flag of 0xe0.
#include <vector>

#include "Base/Rtl/Err.h"
#include "Engine/Agent/AgApi.h"
#include "Game/Char/CharData.h"
#include "Game/Char/CharMsgCli.h"
#include "Game/Char/CharMsgInt.h"

namespace {

// Turns received character messages whose fields need a new shape into the arguments their
// handlers take. Each CharMsgRecv function wraps the raw record in a CCharMsgReader, reads the
// fields strictly in record order, builds the arrays, points or rows and returns the bool of the
// CharCliRecv handler it calls; 0x73 and 0x74 share one handler. Nothing is kept between messages:
// the built data lives in the stub's own frame or in a local vector, so a pointer given to a
// handler is good only until that call returns.
constexpr uint32_t CHAR_MSG_3A_MAX_WORDS = 48;
constexpr uint32_t CHAR_MSG_78_MAX_ITEMS = 32;
constexpr uint32_t CHAR_MSG_78_ITEM_WORDS = 5;
constexpr uint32_t CHAR_MSG_73_MAX_WORDS = 8;
constexpr uint32_t CHAR_MSG_74_RECORD_WORDS = 5;
constexpr uint32_t CHAR_MSG_APPEARANCE_SLOT = 3;

// A 16-bit half, sign-extended.
int32_t CharMsgSigned16(uint32_t half) { return (int32_t)(int16_t)(uint16_t)half; }

}  // namespace

bool CharMsgRecv3A(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t agent = r.U32();
    uint32_t words[CHAR_MSG_3A_MAX_WORDS];
    const uint32_t count = r.Words(words, CHAR_MSG_3A_MAX_WORDS);
    // Three lists of equal length; what does not fill a third is not part of any.
    const uint32_t third = count / 3;
    // With 10 words a third is 3: the lists start at words 0, 3 and 6, and word 9 is dropped. A
    // count below 3 gives three empty lists.
    return CharCliRecv3A(agent, third, words, words + third, words + 2 * third);
}

bool CharMsgRecv56(const void* record, void*) {
    CCharMsgReader r(record);
    // Declarators are evaluated left to right, so each read takes the next field. Written as
    // arguments of the handler call, the reads could run in another order and mix the fields up.
    const uint32_t f1 = r.U32(), f2 = r.U32(), f3 = r.U32(), f4 = r.U32(), f5 = r.U32(), f6 = r.U32();
    const uint32_t f7 = r.U32(), f8 = r.U32();
    char16_t text[8];
    r.Str(text, 8);
    // f1 travels apart, and index 6 is a fixed 0, so f8 lands at index 7.
    const uint32_t words[8] = {f2, f3, f4, f5, f6, f7, 0, f8};
    return CharCliRecv56(f1, words, text);
}

bool CharMsgRecv57(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t value = r.U32();
    // The field's maximum is the limit, so the message layer has refused anything longer.
    uint32_t words[CHAR_MONSTER_COMPOSITE_MAX_WORDS];
    const uint32_t count = r.Words(words, CHAR_MONSTER_COMPOSITE_MAX_WORDS);
    ASSERT_TEXT(count <= CHAR_MONSTER_COMPOSITE_MAX_WORDS, "message.compositeCount <= MONSTER_COMPOSITE_MAX_DWORDS");
    return CharCliRecv57(value, count, words);
}

bool CharMsgRecv59(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32(), f3 = r.U32(), f4 = r.U32(), f5 = r.U32();
    // The read still has to run: it moves the reader past this slot, so that the name is taken
    // from its own place.
    r.U32();  // field 6 is not used
    char16_t name[32];
    r.Str(name, 32);
    // f3 is used twice, whole at index 3 and as the source of the unpacked value at index 5. f5
    // goes in ahead of f4, against record order.
    const uint32_t words[8] = {0, 0, 0, f3, f5, CharDataAppearanceUnpack(CHAR_MSG_APPEARANCE_SLOT, f3), f4, 0};
    return CharCliRecv59(f1, f2, words, name);
}

bool CharMsgRecv73(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32(), f3 = r.U32(), f4 = r.U32(), f5 = r.U32(), f6 = r.U32();
    uint32_t words[CHAR_MSG_73_MAX_WORDS];
    const uint32_t count = r.Words(words, CHAR_MSG_73_MAX_WORDS);
    const uint32_t f8 = r.U32(), f9 = r.U32();
    const uint32_t zero[CHAR_MSG_74_RECORD_WORDS] = {};
    // 0x73 carries nothing for the last four arguments, so the handler gets 0, the same zeroed
    // record twice and a null name.
    return CharCliRecv73(f1, f2, f3, f4, f5, f6, count, words, f8, f9, 0, zero, zero, nullptr);
}

bool CharMsgRecv74(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t f1 = r.U32(), f2 = r.U32(), f3 = r.U32(), f4 = r.U32(), f5 = r.U32(), f6 = r.U32();
    const uint32_t f7 = r.U32(), f8 = r.U32(), f9 = r.U32();
    uint32_t recordA[CHAR_MSG_74_RECORD_WORDS];
    uint32_t recordB[CHAR_MSG_74_RECORD_WORDS];
    for (uint32_t& word : recordA) word = r.U32();
    for (uint32_t& word : recordB) word = r.U32();
    char16_t name[32];
    r.Str(name, 32);
    // 0x74 has no word list, hence count 0 and null. Its f7 and f8 take the places that f8 and f9
    // of 0x73 have, and its f9 fills the one that 0x73 gives as 0.
    return CharCliRecv73(f1, f2, f3, f4, f5, f6, 0, nullptr, f7, f8, f9, recordA, recordB, name);
}

bool CharMsgRecv78(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t value = r.U32();
    uint32_t items[CHAR_MSG_78_MAX_ITEMS * CHAR_MSG_78_ITEM_WORDS];
    const uint32_t itemCount = r.Items(items, CHAR_MSG_78_MAX_ITEMS, CHAR_MSG_78_ITEM_WORDS);
    // Never an empty vector: the handler gets a list even of no rows.
    std::vector<uint32_t> rows((itemCount ? itemCount : 1) * CHAR_MSG_78_RECORD_WORDS);
    // The vector starts zeroed, so the columns not set here reach the handler as 0. Items and rows
    // have different strides: item 2 starts at items[10], its row at twice the record size.
    for (uint32_t i = 0; i < itemCount; ++i) {
        const uint32_t* item = items + i * CHAR_MSG_78_ITEM_WORDS;
        uint32_t* row = rows.data() + i * CHAR_MSG_78_RECORD_WORDS;
        row[0] = item[0];
        row[2] = 20;
        row[3] = item[1];
        row[5] = item[2];
        row[6] = item[3];
        row[17] = item[4] ? 2 : 0;
    }
    return CharCliRecv78(value, itemCount, rows.data());
}

bool CharMsgRecv7E(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t value = r.U32();
    char16_t text[128];
    r.Str(text, 128);
    const uint32_t a = r.U32(), b = r.U32();
    // The notice points at the local text, so both end with this call.
    const CharCliTextRecord notice = {value, text, a, b};
    return CharCliRecv7E(&notice);
}

bool CharMsgRecv91(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t value = r.U32(), id = r.U32();
    uint32_t knots[CHAR_MAX_DRAW_MINIMAP_KNOT_COUNT];
    const uint32_t count = r.Words(knots, CHAR_MAX_DRAW_MINIMAP_KNOT_COUNT);
    ASSERT_TEXT(count <= CHAR_MAX_DRAW_MINIMAP_KNOT_COUNT, "message.knotCount <= CHAR_MAX_DRAW_MINIMAP_KNOT_COUNT");
    int32_t points[2 * CHAR_MAX_DRAW_MINIMAP_KNOT_COUNT];
    for (uint32_t i = 0; i < count; ++i) {
        // The low half is the first coordinate, the high half the second: 0xFFFE0005 gives 5 and
        // -2. CharMsgSend2B packs its points the same way.
        points[2 * i] = CharMsgSigned16(knots[i] & 0xFFFF);
        points[2 * i + 1] = CharMsgSigned16(knots[i] >> 16);
    }
    return CharCliRecv91(value, id, count, points);
}

bool CharMsgRecv92(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t packed = r.U32(), value = r.U32();
    const int32_t point[2] = {CharMsgSigned16(packed & 0xFFFF), CharMsgSigned16(packed >> 16)};
    return CharCliRecv92(point, value);
}

bool CharMsgRecvA1(const void* record, void*) {
    CCharMsgReader r(record);
    float xy[2];
    r.Vec2(xy);
    const uint32_t plane = r.U32(), agent = r.U32(), a = r.U32(), b = r.U32(), c = r.U32();
    const AgentPoint point = {xy[0], xy[1], plane, 0};
    return CharCliRecvA1(&point, agent, a, b, c);
}

bool CharMsgRecvA4(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t agent = r.U32();
    float xy[2];
    r.Vec2(xy);
    const uint32_t plane = r.U32();
    const float a = r.Float();
    const uint32_t b = r.U32(), c = r.U32(), d = r.U32();
    const AgentPoint point = {xy[0], xy[1], plane, 0};
    return CharCliRecvA4(agent, &point, a, b, c, d);
}

bool CharMsgRecvE0(const void* record, void*) {
    CCharMsgReader r(record);
    const uint32_t kind = r.U32();
    uint32_t words[16];
    const uint32_t count = r.Words(words, 16);
    // The handler learns only whether kind is 2; the other kinds all arrive as false.
    return CharCliRecvE0(kind == 2, count, words);
}
