// Messages that only tell the interface something: their fields become a notification record,
// sometimes after a small store of the context keeps them (client flags, requested files,
// keyed values, bundle texts, event rows, unlock bits, the paired value).
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Frame/Frame.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Char/CharMsgCli.h"
#include "Game/Char/Cli/CharCliInfo.h"
#include "Game/Char/Cli/CharCliInt.h"
#include "Game/Char/Cli/CharCliMission.h"
#include "Game/Char/Cli/CharCliNotice.h"

namespace {

constexpr uint32_t CHAR_NOTIFY_TEXTS29 = 0x10000029;
constexpr uint32_t CHAR_NOTIFY_PAIR71 = 0x10000071;
constexpr uint32_t CHAR_NOTIFY_VALUES73 = 0x10000073;
constexpr uint32_t CHAR_NOTIFY_POINT74 = 0x10000074;
constexpr uint32_t CHAR_NOTIFY_VALUE34 = 0x10000034;
constexpr uint32_t CHAR_NOTIFY_ITEMS156 = 0x10000156;
constexpr uint32_t CHAR_NOTIFY_ROWS = 0x100000b7;
constexpr uint32_t CHAR_NOTIFY_SKILL_BIT = 0x100000a5;
constexpr uint32_t CHAR_NOTIFY_KIND_BASE = 0x10000040;  // kinds 0 to 5 of 0x83
// Kinds 0 to 5 give the codes 0x10000040 to 0x10000045. The next code, 0x10000046, is
// CHAR_NOTIFY_KEYED_VALUE, so a seventh kind on this base would collide with it.
constexpr uint32_t CHAR_KINDS_83 = 6;
constexpr uint32_t CHAR_NOTIFY_MINIMAP_LINE = 0x1000009e;
constexpr uint32_t CHAR_NOTIFY_MINIMAP_PING = 0x1000009f;
constexpr uint32_t CHAR_NOTIFY_KEYED_VALUE = 0x10000046;
constexpr uint32_t CHAR_NOTIFY_ITEMS158 = 0x10000158;
constexpr uint32_t CHAR_NOTIFY_EVENTS = 0x10000157;
constexpr uint32_t CHAR_NOTIFY_INSTANCE_LISTS = 0x10000013;
constexpr uint32_t CHAR_NOTIFY_BUNDLE_START = 0x1000014b;
constexpr uint32_t CHAR_NOTIFY_BUNDLE_TEXT = 0x1000014c;
constexpr uint32_t CHAR_NOTIFY_BUNDLE_END = 0x1000014d;
constexpr uint32_t CHAR_NOTIFY_VALUE_BB = 0x100000bb;
constexpr uint32_t CHAR_NOTIFY_VALUE_BC = 0x100000bc;
constexpr uint32_t CHAR_NOTIFY_DECK = 0x10000061;
// This is the same code as CHAR_NOTIFY_BAR in CharCliSkillBar.cpp, so whoever listens for a
// changed skill bar also hears message 0xdf, with its first field where the bar's agent stands.
constexpr uint32_t CHAR_NOTIFY_DECK_VALUE = 0x1000005e;
constexpr uint32_t CHAR_NOTIFY_VALUE_BD = 0x100000bd;
constexpr uint32_t CHAR_NOTIFY_UNLOCK = 0x10000159;
constexpr uint32_t CHAR_NOTIFY_PAIRED = 0x1000006d;
constexpr uint32_t CHAR_NOTIFY_TEXT6E = 0x1000006e;
constexpr uint32_t CHAR_NOTIFY_D5 = 0x10000053;

constexpr uint32_t CHAR_DOWNLOAD_FLAGS = 0x14;
// Preferences message 0xdf sets: the sealed deck's seed, its size, and five flags.
constexpr uint32_t CHAR_PREF_DECK_SEED = 33;
constexpr uint32_t CHAR_PREF_DECK_SIZE = 34;
constexpr uint32_t CHAR_DECK_SIZE = 20;
constexpr uint32_t CHAR_PREF_DECK_FLAG_FIRST = 73;
constexpr uint32_t CHAR_PREF_DECK_FLAG_LAST = 77;

// Lets a listener test one pointer instead of looking into the text. The text itself must not be
// null, since its first character is read, and the result is still the caller's pointer, not a
// copy.
const char16_t* CharCliNullWhenEmpty(const char16_t* text) { return text[0] ? text : nullptr; }

}  // namespace

// Wraps at most one item, always of the form {4, a, b, c}, in a list record. With `none` the count
// is 0 and the item pointer null. Item and record live on this stack frame, so a listener that
// needs them later must copy them.
void CharCliPostItemList(uint32_t code, bool none, uint32_t a, uint32_t b, uint32_t c, uint32_t extra0, uint32_t extra1) {
    const uint32_t item[4] = {4, a, b, c};
    CharCliNoteItemList note = {0, none ? 0u : 1u, none ? nullptr : item, {extra0, extra1}};
    FrameBroadcastMsg(code, &note, nullptr);
}

bool CharCliRecv34(uint32_t playerId, uint32_t value) {
    PartyCliSetPlayerSignal(playerId, value);
    return true;
}

// The fourth field of the record is a fixed -1.0, as the message carries nothing for it.
bool CharCliRecv3D(const char16_t* text1, const char16_t* text2, uint32_t a, uint32_t b) {
    CharCliNoteTexts29 note = {CharCliNullWhenEmpty(text1), CharCliNullWhenEmpty(text2), a, -1.0f, b};
    FrameBroadcastMsg(CHAR_NOTIFY_TEXTS29, &note, nullptr);
    return true;
}

bool CharCliRecv45(float f1, float f2) {
    CharCliPostWords(CHAR_NOTIFY_PAIR71, {CharCliFloatBits(f1), CharCliFloatBits(f2)});
    return true;
}

bool CharCliRecv46(float a, float b, uint32_t c) {
    CharCliPostWords(CHAR_NOTIFY_VALUES73, {CharCliFloatBits(a), CharCliFloatBits(b), c});
    return true;
}

// Posts six words: both floats, the point's x and y, its plane as the plain integer it is, and a
// closing 0.
bool CharCliRecv47(float f1, float f2, const AgentPoint* point) {
    CharCliPostWords(CHAR_NOTIFY_POINT74, {CharCliFloatBits(f1), CharCliFloatBits(f2), CharCliFloatBits(point->x),
                                           CharCliFloatBits(point->y), point->plane, 0});
    return true;
}

// The new word replaces the old one whole; flags missing from it are cleared. Nobody is notified,
// readers such as the skill bar's edit checks look at the word when they need it.
bool CharCliRecv5B(uint32_t flags) {
    CharCliGetContext()->clientFlags = flags;
    return true;
}

// A file the server asks for is downloaded once per connection.
bool CharCliRecv6A(uint32_t fileId) {
    // The ids are kept in ascending order without duplicates; the binary search below depends on
    // it.
    Array<uint32_t>& files = CharCliGetContext()->requestedFiles;
    uint32_t low = 0, high = files.Count();
    // Finds the first entry not below fileId. With {3, 7, 9} and 8: mid 1 holds 7, so low becomes
    // 2; mid 2 holds 9, so high becomes 2, and the search ends at index 2.
    while (low < high) {
        const uint32_t mid = (low + high) / 2;
        if (files[mid] < fileId) low = mid + 1;
        else high = mid;
    }
    // An id above all entries ends with low equal to the count, so the bound is tested before the
    // entry is read.
    if (low < files.Count() && files[low] == fileId) return true;
    files.New();
    // The count already includes the new entry, hence the - 1. Putting 8 into {3, 7, 9} at index 2
    // moves one word, the 9; an id that belongs at the end moves none. The addresses are taken
    // after New, which may have moved the storage.
    memmove(files.At(low) + 1, files.At(low), (files.Count() - 1 - low) * sizeof(uint32_t));
    files[low] = fileId;
    DownloadRequestFiles(1, &fileId, CHAR_DOWNLOAD_FLAGS);
    return true;
}

bool CharCliRecv6B(uint32_t a, uint32_t b) {
    // The cast comes before the division to keep the fraction: a = 7 gives 1.4, where integer
    // division would give 1. Note that b goes first.
    CharCliPostWords(CHAR_NOTIFY_VALUE34, {b, CharCliFloatBits((float)a / 5)});
    return true;
}

bool CharCliRecv6C(uint32_t a, uint32_t b, uint32_t c) {
    // The item takes its values in the order a, c, b, and is left out when all three are zero.
    CharCliPostItemList(CHAR_NOTIFY_ITEMS156, !a && !b && !c, a, c, b);
    return true;
}

bool CharCliRecv78(uint32_t value, uint32_t count, const uint32_t* records) {
    CharCliNoteList note = {value, count, records};
    FrameBroadcastMsg(CHAR_NOTIFY_ROWS, &note, nullptr);
    return true;
}

bool CharCliRecv82(uint32_t a, uint32_t bit) {
    const Array<uint32_t>* known = CharCliSkillGetKnownBits();
    // Bit 37, for example, is bit 5 of word 1. A bit past the end of the array reads as not set,
    // so the listener gets 0 for a skill the set does not reach.
    const uint32_t set = bit / 32 < known->Count() ? (*known)[bit / 32] >> (bit % 32) & 1 : 0;
    CharCliPostWords(CHAR_NOTIFY_SKILL_BIT, {bit, a, set});
    return true;
}

bool CharCliRecv83(const uint32_t* fields) {
    const uint32_t a = fields[0], kind = fields[1], flags = fields[2];
    // A kind past the table is accepted and ignored; letting it through would post a code that
    // belongs to another notification.
    if (kind >= CHAR_KINDS_83) return true;
    const uint32_t code = CHAR_NOTIFY_KIND_BASE + kind;
    // The second flag arrives as 0 or 2, not 0 or 1, so a listener must test it for nonzero. Kinds
    // 3 to 5 carry no record at all.
    if (kind == 0) CharCliPostWords(code, {a, flags & 1, flags & 2});
    else if (kind == 1) CharCliPostWords(code, {a});
    else if (kind == 2) CharCliPostWords(code, {a, flags});
    else FrameBroadcastMsg(code, nullptr, nullptr);
    return true;
}

// Forwarded to the agent views unchanged.
bool CharCliRecv87(uint32_t value, uint32_t a, uint32_t b, const uint32_t* recordA, const uint32_t* recordB,
                   const uint32_t* recordC) {
    AvCharMsg87(value, a, b, recordA, recordB, recordC);
    return true;
}

bool CharCliRecv88(uint32_t value) {
    AvCharMsg88(value);
    return true;
}

bool CharCliRecv89(uint32_t value, const uint32_t* words, const float* point) {
    AvCharMsg89(value, words, point);
    return true;
}

bool CharCliRecv91(uint32_t a, uint32_t b, uint32_t count, const int32_t* knots) {
    CharCliNoteMinimap note = {a, b, count, knots};
    FrameBroadcastMsg(CHAR_NOTIFY_MINIMAP_LINE, &note, nullptr);
    return true;
}

bool CharCliRecv92(const int32_t* knot, uint32_t b) {
    // The signed coordinates are cast to words and keep their bits: -1 travels as 0xFFFFFFFF and
    // reads as -1 again once cast back.
    CharCliPostWords(CHAR_NOTIFY_MINIMAP_PING, {(uint32_t)knot[0], (uint32_t)knot[1], b});
    return true;
}

// Every row of the agent takes the value, and one more row is kept; a getter reads the first.
bool CharCliRecv93(uint32_t agent, uint32_t value) {
    Array<CharCliKeyedValue>& rows = CharCliGetContext()->keyedValues;
    for (uint32_t i = 0; i < rows.Count(); ++i)
        if (rows[i].agent == agent) rows[i].value = value;
    rows.Add({agent, value});
    CharCliPostWords(CHAR_NOTIFY_KEYED_VALUE, {agent, value});
    return true;
}

bool CharCliRecv96(uint32_t f1, uint32_t f2, uint32_t a, uint32_t b, uint32_t c) {
    // Only the low two bits of f2 and f1 are passed on, f2 first: f1 = 6 arrives as 2.
    CharCliPostItemList(CHAR_NOTIFY_ITEMS158, !a && !c, a, c, b, f2 & 3, f1 & 3);
    return true;
}

// Closes the batch that CharCliRecv98 collected row by row. A batch that overflowed is dropped
// whole rather than shown in part. On both paths the rows and the overflow flag are reset,
// otherwise the next batch would begin with this one's rows.
bool CharCliRecv97(uint32_t a, const char16_t* text) {
    CharCliContext* context = CharCliGetContext();
    if (context->eventRowOverflow) {
        LogMsgA(LOG_ERROR, "CharCliRecv97: more than %u event rows; dropped", CHAR_CLI_EVENT_ROW_LIMIT);
    } else {
        // The rows are one flat array of words, so the row count is the word count divided by the
        // words per row. The record points into the context's array, which is emptied right after
        // the broadcast.
        CharCliNoteEvents note = {text, context->eventRows.Count() / CHAR_EVENT_ROW_WORDS, context->eventRows.Ptr(), a};
        FrameBroadcastMsg(CHAR_NOTIFY_EVENTS, &note, nullptr);
    }
    context->eventRows.SetCount(0);
    context->eventRowOverflow = false;
    return true;
}

bool CharCliRecv98(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    CharCliContext* context = CharCliGetContext();
    // At the limit the row is dropped and only the flag remembers it; CharCliRecv97 reports the
    // loss when the batch closes.
    if (context->eventRows.Count() / CHAR_EVENT_ROW_WORDS >= CHAR_CLI_EVENT_ROW_LIMIT) {
        context->eventRowOverflow = true;
        return true;
    }
    const uint32_t row[CHAR_EVENT_ROW_WORDS] = {a, b, c, d, 0, 0, 0, 0};
    context->eventRows.AddN(row, CHAR_EVENT_ROW_WORDS);
    return true;
}

bool CharCliRecvAB() {
    CharCliContext* context = CharCliGetContext();
    // The stores are emptied before the broadcast, so a listener that reads them back finds them
    // empty.
    context->bundleTexts.Free();
    context->questList.Free();
    context->reportedStop = AGENT_INVALID_POSITION;
    FrameBroadcastMsg(CHAR_NOTIFY_INSTANCE_LISTS, nullptr, nullptr);
    return true;
}

bool CharCliRecvB5(uint32_t bytes, const uint8_t* data) {
    PrLoadCharacterData(bytes, bytes ? data : nullptr);
    return true;
}

// Announces a bundle with fixed words and leaves the stored texts alone; those are emptied by
// CharCliRecvBA at the bundle's end or by CharCliRecvAB.
bool CharCliRecvB8() {
    CharCliPostWords(CHAR_NOTIFY_BUNDLE_START, {0, 0, 1});
    return true;
}

bool CharCliRecvB9(const char16_t* text, uint32_t value) {
    CharCliBundleText* row = CharCliGetContext()->bundleTexts.New();
    // The row is filled before the broadcast, so a listener that enumerates with
    // CharCliBundleTextEnum already finds this text.
    row->value = value;
    CharCliCopyText(&row->text, text);
    CharCliNoteTextValue note = {text, value};
    FrameBroadcastMsg(CHAR_NOTIFY_BUNDLE_TEXT, &note, nullptr);
    return true;
}

bool CharCliRecvBA() {
    CharCliGetContext()->bundleTexts.Free();
    FrameBroadcastMsg(CHAR_NOTIFY_BUNDLE_END, nullptr, nullptr);
    return true;
}

bool CharCliRecvCC(uint32_t a) {
    CharCliPostWords(CHAR_NOTIFY_VALUE_BB, {a});
    return true;
}

bool CharCliRecvCE(uint32_t a, uint32_t b) {
    CharCliPostWords(CHAR_NOTIFY_VALUE_BC, {15, a, b});
    return true;
}

bool CharCliRecvD5() {
    FrameBroadcastMsg(CHAR_NOTIFY_D5, nullptr, nullptr);
    return true;
}

// A sealed deck: its seed and size go to the preferences before the windows hear of it.
bool CharCliRecvDF(uint32_t a, uint32_t seed) {
    PrSetValue(CHAR_PREF_DECK_SEED, seed);
    PrSetValue(CHAR_PREF_DECK_SIZE, CHAR_DECK_SIZE);
    for (uint32_t flag = CHAR_PREF_DECK_FLAG_FIRST; flag <= CHAR_PREF_DECK_FLAG_LAST; ++flag) PrSetFlag(flag, 1);
    // The seed itself travels in the pointer argument; a listener casts it back to a number and
    // must not dereference it.
    FrameBroadcastMsg(CHAR_NOTIFY_DECK, (void*)(uintptr_t)seed, nullptr);
    CharCliPostWords(CHAR_NOTIFY_DECK_VALUE, {a});
    return true;
}

bool CharCliRecvF7(uint32_t a, uint32_t b) {
    CharCliPostWords(CHAR_NOTIFY_VALUE_BD, {a, b});
    return true;
}

bool CharCliRecvFA(uint32_t bytes, const uint32_t* words) {
    CharCliBitsTakeBytes(&CharCliGetContext()->unlockBits, bytes, words);
    return true;
}

// Bits travel as 16 bits: the set stays below 8 KB.
bool CharCliRecvFB(uint32_t bit, uint32_t a, uint32_t b) {
    CharCliGetContext()->unlockBits.SetBit(bit);
    // The bit number is not part of the item. A listener that needs it reads the set through
    // CharCliGetUnlockBits, which already holds the bit here.
    CharCliPostItemList(CHAR_NOTIFY_UNLOCK, false, a, 0, b);
    return true;
}

bool CharCliRecvFC(uint32_t a, uint32_t b) {
    CharCliContext* context = CharCliGetContext();
    // Both halves are stored before the notification, so a listener using the two getters never
    // sees a new half beside an old one.
    context->pairedValue[0] = a;
    context->pairedValue[1] = b;
    CharCliPostWords(CHAR_NOTIFY_PAIRED, {a, b});
    return true;
}

bool CharCliRecvFD(const char16_t* text, uint32_t a) {
    CharCliNoteValueText note = {a, text};
    FrameBroadcastMsg(CHAR_NOTIFY_TEXT6E, &note, nullptr);
    return true;
}

// --- Small stores' getters ---------------------------------------------------------------------

uint32_t CharCliBundleTextEnum(uint32_t* cursor, CharCliBundleTextInfo* out) {
    // The cursor is a plain index and starts at 0. At the end it stays put and the record is
    // zeroed; a list freed during an enumeration simply ends it.
    const Array<CharCliBundleText>& rows = CharCliGetContext()->bundleTexts;
    if (*cursor >= rows.Count()) {
        *out = {};
        return 0;
    }
    const CharCliBundleText& row = rows[(*cursor)++];
    *out = {CharCliTextOrEmpty(row.text), row.value};
    return 1;
}

// The first match is enough because CharCliRecv93 writes a new value to all rows of the agent:
// after values 1 and 2 for one agent, both its rows hold 2. An unknown agent gives 0, the same as
// a stored 0.
uint32_t CharCliGetKeyedValue(uint32_t agent) {
    const Array<CharCliKeyedValue>& rows = CharCliGetContext()->keyedValues;
    for (uint32_t i = 0; i < rows.Count(); ++i)
        if (rows[i].agent == agent) return rows[i].value;
    return 0;
}

// The caller gets the live set, not a copy, so bits set later by CharCliRecvFB show through the
// pointer.
const BitArray* CharCliGetUnlockBits() { return &CharCliGetContext()->unlockBits; }
uint32_t CharCliGetPairedValueA() { return CharCliGetContext()->pairedValue[0]; }
uint32_t CharCliGetPairedValueB() { return CharCliGetContext()->pairedValue[1]; }
uint32_t CharCliGetClientFlags() { return CharCliGetContext()->clientFlags; }
