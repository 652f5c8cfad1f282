// The two word lists that messages collect for one later notification, and the combat
// messages: one record layout (0x100000b5) that names the last source agent and whether it was
// just set, which the first post after 0xc4 reports and every post clears.
#include <vector>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Frame/Frame.h"
#include "Game/Char/CharMsgCli.h"
#include "Game/Char/Cli/CharCliChar.h"
#include "Game/Char/Cli/CharCliInt.h"
#include "Game/Char/Cli/CharCliNotice.h"

namespace {

// Notification B8 carries one list, B9 two lists under a single count, and 52 and BA two lists
// with a count each.
constexpr uint32_t CHAR_NOTIFY_COMBAT = 0x100000b5;
constexpr uint32_t CHAR_NOTIFY_COMBAT_B6 = 0x100000b6;
constexpr uint32_t CHAR_NOTIFY_LIST0 = 0x100000b8;
constexpr uint32_t CHAR_NOTIFY_LISTS_B9 = 0x100000b9;
constexpr uint32_t CHAR_NOTIFY_LISTS_52 = 0x10000052;
constexpr uint32_t CHAR_NOTIFY_LISTS_BA = 0x100000ba;

// These kinds select a record's shape in CharCliRecvCB and CharCliRecvCD; the other handlers pass
// the kind through untested.
constexpr uint32_t CHAR_COMBAT_KIND_PAIRS = 10;
constexpr uint32_t CHAR_COMBAT_KIND_THREE = 12;
constexpr uint32_t CHAR_COMBAT_KIND_TWO = 13;

// One per process, as the server's combat stream is one per client.
uint32_t s_lastSource = 0;
// 1 from a C4 message until the next combat post, 0 otherwise, so a receiver can tell a fresh
// source from one named earlier.
uint32_t s_sourcePending = 0;

Array<uint32_t>* CharCliLists() { return CharCliGetContext()->accumIntList; }

// Appends a batch whole or not at all. One that would take its list past the limit sets the
// overflow flag, which both lists share.
void CharCliListAppend(uint32_t list, uint32_t count, const uint32_t* words) {
    CharCliContext* context = CharCliGetContext();
    Array<uint32_t>& target = context->accumIntList[list];
    // Once the flag is set, later batches are refused too, even those that would fit; otherwise a
    // list could go on with a gap in its middle.
    if (context->accumIntOverflow || target.Count() + count > CHAR_CLI_INT_LIST_LIMIT) context->accumIntOverflow = true;
    else target.AddN(words, count);
}

// Lists that were cut are not posted: false (logged), and both lists are emptied.
bool CharCliListsWhole(const char* operation) {
    // Handlers that consume the lists call this first. Clearing the flag along with the lists lets
    // the next collection start afresh.
    CharCliContext* context = CharCliGetContext();
    if (!context->accumIntOverflow) return true;
    LogMsgA(LOG_ERROR, "%s: word lists past %u words; dropped", operation, CHAR_CLI_INT_LIST_LIMIT);
    context->accumIntList[0].SetCount(0);
    context->accumIntList[1].SetCount(0);
    context->accumIntOverflow = false;
    return false;
}

void CharCliListsEmpty() {
    CharCliLists()[0].SetCount(0);
    CharCliLists()[1].SetCount(0);
}

// The note comes by value, and its source and pending fields are overwritten here, so whatever a
// caller puts there has no effect.
void CharCliCombatPost(CharCliNoteCombat note) {
    note.source = s_lastSource;
    note.pending = s_sourcePending;
    FrameBroadcastMsg(CHAR_NOTIFY_COMBAT, &note, nullptr);
    // Cleared after the broadcast, so this post still reports the pending source and the next one
    // does not.
    s_sourcePending = 0;
}

}  // namespace

// --- Word lists --------------------------------------------------------------------------------

bool CharCliRecv84(uint32_t count, const uint32_t* words) {
    CharCliListAppend(0, count, words);
    return true;
}

bool CharCliRecvD8(uint32_t count, const uint32_t* words) {
    CharCliListAppend(1, count, words);
    return true;
}

bool CharCliRecvE0(bool toSecond, uint32_t count, const uint32_t* words) {
    CharCliListAppend(toSecond ? 1 : 0, count, words);
    return true;
}

bool CharCliRecv85(uint32_t a) {
    if (!CharCliListsWhole("CharCliRecv85")) return true;
    Array<uint32_t>& list = CharCliLists()[0];
    // The note points into the list's own storage, so the list is emptied after the broadcast.
    // List 1 keeps its words here.
    CharCliNoteList note = {a, list.Count(), list.Ptr()};
    FrameBroadcastMsg(CHAR_NOTIFY_LIST0, &note, nullptr);
    list.SetCount(0);
    return true;
}

bool CharCliRecv86(uint32_t a) {
    if (!CharCliListsWhole("CharCliRecv86")) return true;
    Array<uint32_t>* lists = CharCliLists();
    // The two lists are read in parallel under one count, so their lengths must match. With 3 and
    // 2 words nothing is posted, both are emptied and the result is false.
    if (lists[0].Count() != lists[1].Count()) {
        LogMsgA(LOG_ERROR, "CharCliRecv86: word lists of %u and %u words", lists[0].Count(), lists[1].Count());
        CharCliListsEmpty();
        return false;
    }
    CharCliNoteTwoLists note = {a, lists[0].Count(), lists[0].Ptr(), lists[1].Ptr()};
    FrameBroadcastMsg(CHAR_NOTIFY_LISTS_B9, &note, nullptr);
    CharCliListsEmpty();
    return true;
}

bool CharCliRecvD4() {
    if (!CharCliListsWhole("CharCliRecvD4")) return true;
    Array<uint32_t>* lists = CharCliLists();
    // List 1 comes first in this note. Each list has its own count, so unequal lengths are fine.
    CharCliNoteListPair note = {lists[1].Count(), lists[1].Ptr(), lists[0].Count(), lists[0].Ptr()};
    FrameBroadcastMsg(CHAR_NOTIFY_LISTS_52, &note, nullptr);
    CharCliListsEmpty();
    return true;
}

bool CharCliRecvE1(uint32_t a) {
    if (!CharCliListsWhole("CharCliRecvE1")) return true;
    Array<uint32_t>* lists = CharCliLists();
    // Unlike in CharCliRecvD4, list 0 comes first here, behind the extra value.
    CharCliNoteValueLists note = {a, {lists[0].Count(), lists[0].Ptr(), lists[1].Count(), lists[1].Ptr()}};
    FrameBroadcastMsg(CHAR_NOTIFY_LISTS_BA, &note, nullptr);
    CharCliListsEmpty();
    return true;
}

// --- Combat ------------------------------------------------------------------------------------

bool CharCliRecvC4(uint32_t agent) {
    // The controlled character, if there is one, turns to the agent. The source is recorded either
    // way, and nothing is posted until the next combat message.
    if (CharCliChar* controlled = CharCliGetContext()->playerControlledChar) controlled->FaceAgent(agent);
    s_lastSource = agent;
    s_sourcePending = 1;
    return true;
}

bool CharCliRecvC3(uint32_t kind, uint32_t a) {
    CharCliCombatPost({kind, 0, a, 0, {}, nullptr, nullptr, 0});
    return true;
}

// The list's first word travels apart from the rest.
bool CharCliRecvC5(uint32_t kind, const char16_t* text) {
    if (!CharCliListsWhole("CharCliRecvC5")) return true;
    Array<uint32_t>& list = CharCliLists()[0];
    // An empty list must stop here: the count less one would wrap to 4294967295, and there is no
    // first word to read.
    if (!list.Count()) {
        LogMsgA(LOG_ERROR, "CharCliRecvC5: kind %u with an empty word list", kind);
        return false;
    }
    // With a list of 7, 8, 9 the last field gets 7, the count is 2 and the pointer starts at 8.
    // The 1.0 fills the place where CharCliRecvCA puts its float.
    CharCliCombatPost({kind, 0, 0, 0, {CharCliFloatBits(1.0f), list.Count() - 1}, list.Ptr() + 1, text, list[0]});
    list.SetCount(0);
    return true;
}

bool CharCliRecvC6(uint32_t kind, uint32_t a) {
    // Posted directly and not through CharCliCombatPost, so a pending source stays pending for the
    // next combat record.
    CharCliPostWords(CHAR_NOTIFY_COMBAT_B6, {kind, a});
    return true;
}

bool CharCliRecvC7(uint32_t kind, uint32_t a, uint32_t count, const uint32_t* words) {
    // The words come straight from the message; the collected lists are neither read nor emptied.
    CharCliCombatPost({kind, 0, a, 0, {count}, words, nullptr, 0});
    return true;
}

bool CharCliRecvC8(uint32_t kind, uint32_t a, uint32_t b) {
    CharCliCombatPost({kind, 0, 0, 0, {a, b}, nullptr, nullptr, 0});
    return true;
}

bool CharCliRecvC9(uint32_t kind, uint32_t a) {
    CharCliCombatPost({kind, 0, 0, 0, {a}, nullptr, nullptr, 0});
    return true;
}

bool CharCliRecvCA(uint32_t kind, float f) {
    if (!CharCliListsWhole("CharCliRecvCA")) return true;
    Array<uint32_t>& list = CharCliLists()[0];
    // An empty list is allowed here and goes out with a count of 0.
    CharCliCombatPost({kind, 0, 0, 0, {CharCliFloatBits(f), list.Count()}, list.Ptr(), nullptr, 0});
    list.SetCount(0);
    return true;
}

// Kind 10 reads list 0 as words with a flag in their top bit; any kind empties the list.
bool CharCliRecvCB(uint32_t kind) {
    if (!CharCliListsWhole("CharCliRecvCB")) return true;
    Array<uint32_t>& list = CharCliLists()[0];
    if (kind == CHAR_COMBAT_KIND_PAIRS) {
        std::vector<uint32_t> pairs;
        pairs.reserve(2 * list.Count());
        for (uint32_t i = 0; i < list.Count(); ++i) {
            // Each word becomes two: the low 31 bits, then the top bit as 0 or 1. 0x80000005 gives
            // 5 and 1; 0x00000005 gives 5 and 0.
            pairs.push_back(list[i] & 0x7FFFFFFF);
            pairs.push_back(list[i] >> 31);
        }
        // The count is the number of pairs, half the words in the vector, and the form value marks
        // that layout. The vector lives until the broadcast has returned.
        CharCliCombatPost({kind, 0, 0, 0, {list.Count()}, pairs.data(), nullptr, 0, CHAR_COMBAT_FORM_PAIRS});
    }
    list.SetCount(0);
    return true;
}

bool CharCliRecvCD(uint32_t kind, uint32_t a, uint32_t b, uint32_t c) {
    // Kind 12 carries three values and kind 13 two, leaving c out. Any other kind posts nothing
    // and still counts as handled.
    if (kind == CHAR_COMBAT_KIND_THREE) CharCliCombatPost({kind, 0, 0, 0, {a, b, c}, nullptr, nullptr, 0});
    else if (kind == CHAR_COMBAT_KIND_TWO) CharCliCombatPost({kind, 0, 0, 0, {a, b}, nullptr, nullptr, 0});
    return true;
}
