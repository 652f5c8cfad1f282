// Challenges (the character's quests): added, described, placed, completed and removed by the
// server, one of them active; the completed ones remembered in a bit set that outlives the
// connection. Beside them the quest log's short list.
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Frame/Frame.h"
#include "Game/Char/CharMsg.h"
#include "Game/Char/CharMsgCli.h"
#include "Game/Char/Cli/CharCliInt.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Char/Cli/CharCliQuest.h"
#include "Game/Const/ConstMission.h"

namespace {

// Holds two lists sorted by id, the challenges and the quest log's rows, along with the active
// challenge's id and the bit set of completed ones. Messages change a row first and then broadcast
// a note, so receivers that query back see the new state. A message for an unknown challenge is
// mostly refused, while one for an unknown quest row is ignored. Queries that take an id assert
// that it is listed. Making a challenge active or clearing it changes the local state before the
// server is told.
constexpr uint32_t CHAR_NOTIFY_CHALLENGE_SET = 0x1000014e;
constexpr uint32_t CHAR_NOTIFY_CHALLENGE_DESC = 0x1000014f;
constexpr uint32_t CHAR_NOTIFY_CHALLENGE_CLEARED = 0x10000150;
constexpr uint32_t CHAR_NOTIFY_CHALLENGE_ACTIVE = 0x10000151;
constexpr uint32_t CHAR_NOTIFY_CHALLENGE_REMOVED = 0x10000152;
constexpr uint32_t CHAR_NOTIFY_CHALLENGE_ACTIVATED = 0x10000153;
constexpr uint32_t CHAR_NOTIFY_CHALLENGE_PLACED = 0x10000154;
constexpr uint32_t CHAR_NOTIFY_CHALLENGE_ITEMS = 0x10000155;
constexpr uint32_t CHAR_NOTIFY_QUEST_ADDED = 0x1000015a;
constexpr uint32_t CHAR_NOTIFY_QUEST_MARKED = 0x1000015b;
constexpr uint32_t CHAR_NOTIFY_QUEST_TEXT = 0x1000015c;

Array<CharCliChallenge>& CharCliChallenges() { return CharCliGetContext()->challengeSortArray; }

CharCliChallenge* CharCliChallengeFind(uint32_t id) { return CharCliSortedGet(CharCliChallenges(), &CharCliChallenge::id, id); }

// A challenge a message names must exist: otherwise the message is logged and refused.
CharCliChallenge* CharCliChallengeNamed(uint32_t id, const char* operation) {
    CharCliChallenge* row = CharCliChallengeFind(id);
    if (!row) LogMsgA(LOG_ERROR, "%s: challenge %u is not known", operation, id);
    return row;
}

// Searches once and uses the same position for the insertion, which keeps the rows sorted.
// Inserting can move rows, so pointers taken earlier must not be used afterwards.
CharCliChallenge* CharCliChallengeFindOrInsert(uint32_t id, bool* inserted) {
    Array<CharCliChallenge>& rows = CharCliChallenges();
    const uint32_t at = CharCliSortedFind(rows, &CharCliChallenge::id, id);
    *inserted = at == rows.Count() || rows[at].id != id;
    if (!*inserted) return rows.At(at);
    CharCliChallenge* row = CharCliRowsInsertAt(rows, at);
    // Set at once, because later searches depend on the ids being in order.
    row->id = id;
    return row;
}

// The flags are a separate argument because CharCliRecv49 reports those of its message, which can
// differ from the row's.
CharCliNoteChallenge CharCliChallengeNote(const CharCliChallenge& row, uint32_t flags) {
    return {row.id, row.marker.x, row.marker.y, row.marker.plane, row.marker.reserved, row.mission, flags};
}

void CharCliChallengePost(uint32_t code, const CharCliChallenge& row) {
    // The note is a local copy, valid only while the broadcast runs.
    CharCliNoteChallenge note = CharCliChallengeNote(row, row.flags);
    FrameBroadcastMsg(code, &note, nullptr);
}

void CharCliChallengeSetTexts(CharCliChallenge* row, const char16_t* name, const char16_t* text2, const char16_t* text3,
                              uint32_t value) {
    CharCliCopyText(&row->name, name);
    CharCliCopyText(&row->text2, text2);
    CharCliCopyText(&row->text3, text3);
    row->value = value;
}

void CharCliChallengeRemove(uint32_t id) {
    CharCliContext* context = CharCliGetContext();
    Array<CharCliChallenge>& rows = context->challengeSortArray;
    const uint32_t at = CharCliSortedFind(rows, &CharCliChallenge::id, id);
    // The position found may belong to the next higher id or lie past the end, hence both tests.
    if (at < rows.Count() && rows[at].id == id) CharCliRowsRemoveAt(rows, at);
    // The active id must not go on naming a row that was removed.
    if (context->activeChallenge == id) context->activeChallenge = 0;
    // Sent even when no row was found, so receivers must accept an id they never saw.
    CharCliPostWords(CHAR_NOTIFY_CHALLENGE_REMOVED, {id});
}

// A message that places a challenge's marker: the challenge must exist.
CharCliChallenge* CharCliChallengePlace(uint32_t id, const AgentPoint* marker, uint32_t mission, const char* operation) {
    CharCliChallenge* row = CharCliChallengeNamed(id, operation);
    // An unknown id leaves everything unchanged; callers pass the failure on.
    if (!row) return nullptr;
    row->marker = *marker;
    row->mission = mission;
    return row;
}

Array<CharCliQuestRow>& CharCliQuests() { return CharCliGetContext()->questList; }

CharCliQuestRow* CharCliQuestFind(uint32_t id) { return CharCliSortedGet(CharCliQuests(), &CharCliQuestRow::id, id); }

// The id of the row at the cursor, the cursor moved on; CHAR_ENUM_END past the rows.
template <typename Row>
uint32_t CharCliEnumIds(const Array<Row>& rows, uint32_t* cursor) {
    // The cursor is a position, not an id: removing a row during a walk makes the next one be
    // skipped.
    return *cursor < rows.Count() ? rows[(*cursor)++].id : CHAR_ENUM_END;
}

}  // namespace

// --- Messages ----------------------------------------------------------------------------------

bool CharCliRecv49(uint32_t id, const AgentPoint* marker, uint32_t mission, uint32_t flags, const char16_t* name,
                   const char16_t* text2, const char16_t* text3, uint32_t value) {
    bool inserted;
    CharCliChallenge* row = CharCliChallengeFindOrInsert(id, &inserted);
    if (inserted) row->flags = flags;  // an existing row keeps the flags it has
    // Texts, marker and mission are replaced for an existing row as well; only its flags survive,
    // so a description already received stays marked as filled.
    CharCliChallengeSetTexts(row, name, text2, text3, value);
    row->marker = *marker;
    row->mission = mission;
    // This message also makes the challenge active, which CharCliRecv50 does not.
    CharCliGetContext()->activeChallenge = id;
    // Passes the message's flags on, even where the existing row kept others.
    CharCliNoteChallenge note = CharCliChallengeNote(*row, flags);
    FrameBroadcastMsg(CHAR_NOTIFY_CHALLENGE_SET, &note, nullptr);
    return true;
}

bool CharCliRecv50(uint32_t id, uint32_t flags, const char16_t* name, const char16_t* text2, const char16_t* text3,
                   uint32_t value) {
    // That flag says the descriptions are stored, which only CharCliRecv4C brings about; it is
    // refused before a row is made.
    if (flags & CHAR_CHALLENGE_FLAG_DESC_FILLED) {
        LogMsgA(LOG_ERROR, "CharCliRecv50: challenge %u arrives with flags %#x", id, flags);
        return false;
    }
    bool inserted;
    CharCliChallenge* row = CharCliChallengeFindOrInsert(id, &inserted);
    // Overwrites the flags of an existing row too. This drops the filled mark, so its descriptions
    // are withheld until CharCliRecv4C comes again.
    row->flags = flags;
    CharCliChallengeSetTexts(row, name, text2, text3, value);
    // No place is known yet. CharCliQuestSetActive reads this as "not placed", and CharCliRecv4D,
    // 51 or 53 can supply the marker later.
    row->marker = AGENT_INVALID_POSITION;
    row->mission = MISSIONS;
    CharCliChallengePost(CHAR_NOTIFY_CHALLENGE_SET, *row);
    return true;
}

bool CharCliRecv4C(uint32_t id, const char16_t* description1, const char16_t* description2) {
    CharCliChallenge* row = CharCliChallengeNamed(id, "CharCliRecv4C");
    if (!row) return false;
    // From here on CharCliQuestGetDescription answers for this challenge and CharCliRecv54 takes
    // effect.
    row->flags |= CHAR_CHALLENGE_FLAG_DESC_FILLED;
    CharCliCopyText(&row->description1, description1);
    CharCliCopyText(&row->description2, description2);
    CharCliChallengePost(CHAR_NOTIFY_CHALLENGE_DESC, *row);
    return true;
}

// A second description replaces the first's only once the description arrived.
bool CharCliRecv54(uint32_t id, const char16_t* description2) {
    CharCliChallenge* row = CharCliChallengeNamed(id, "CharCliRecv54");
    if (!row) return false;
    // Not an error: the text is dropped quietly, and CharCliRecv4C brings both descriptions
    // anyway.
    if (!(row->flags & CHAR_CHALLENGE_FLAG_DESC_FILLED)) return true;
    CharCliCopyText(&row->description2, description2);
    CharCliChallengePost(CHAR_NOTIFY_CHALLENGE_DESC, *row);
    return true;
}

bool CharCliRecv4D(uint32_t id, const AgentPoint* marker, uint32_t mission) {
    CharCliChallenge* row = CharCliChallengePlace(id, marker, mission, "CharCliRecv4D");
    if (!row) return false;
    // Of the three placing messages only this one sets the position flag.
    row->flags |= CHAR_CHALLENGE_FLAG_POSITION;
    CharCliChallengePost(CHAR_NOTIFY_CHALLENGE_PLACED, *row);
    return true;
}

bool CharCliRecv51(uint32_t id, const AgentPoint* marker, uint32_t mission) {
    CharCliChallenge* row = CharCliChallengePlace(id, marker, mission, "CharCliRecv51");
    if (!row) return false;
    // The marker is stored in any case, but only a change to the active challenge is announced.
    if (CharCliGetContext()->activeChallenge == id) CharCliChallengePost(CHAR_NOTIFY_CHALLENGE_ACTIVE, *row);
    return true;
}

bool CharCliRecv53(uint32_t id, const AgentPoint* marker, uint32_t mission) {
    CharCliChallenge* row = CharCliChallengePlace(id, marker, mission, "CharCliRecv53");
    if (!row) return false;
    // Set only after the placing succeeded, so an unknown id cannot become the active one.
    CharCliGetContext()->activeChallenge = id;
    CharCliChallengePost(CHAR_NOTIFY_CHALLENGE_ACTIVATED, *row);
    return true;
}

bool CharCliRecv52(uint32_t id) {
    // An id that is not listed is no failure here; the removal notice goes out all the same.
    CharCliChallengeRemove(id);
    return true;
}

// Completed: remembered by its bit (also for a challenge this connection never listed).
bool CharCliRecv4A(uint32_t id) {
    // The id is used directly as a bit position, so the limit bounds how large the set can get.
    if (id >= CHAR_CLI_CHALLENGE_ID_LIMIT) {
        LogMsgA(LOG_ERROR, "CharCliRecv4A: challenge id %u is past %u", id, CHAR_CLI_CHALLENGE_ID_LIMIT);
        return false;
    }
    CharCliGetContext()->challengeBits.SetBit(id);
    // Leaves the list as in CharCliRecv52, with the same notice; receivers tell completion from
    // removal by the bit, which is already set by then.
    CharCliChallengeRemove(id);
    return true;
}

bool CharCliRecv4B(uint32_t bytes, const uint32_t* words) {
    CharCliBitsTakeBytes(&CharCliGetContext()->challengeBits, bytes, words);
    return true;
}

bool CharCliRecv4E(uint32_t a, uint32_t b, uint32_t c) {
    // The condition holds only when all three values are 0: (0, 0, 0) gives true, (0, 5, 0) false.
    // The last two are passed on in swapped order.
    CharCliPostItemList(CHAR_NOTIFY_CHALLENGE_ITEMS, !a && !b && !c, a, c, b);
    return true;
}

bool CharCliRecvBB(uint32_t id, uint32_t value, const char16_t* text) {
    Array<CharCliQuestRow>& rows = CharCliQuests();
    const uint32_t at = CharCliSortedFind(rows, &CharCliQuestRow::id, id);
    // A known id keeps its text and flags and sends no notice; a new text for it comes through
    // CharCliRecvBD.
    if (at < rows.Count() && rows[at].id == id) return true;
    CharCliQuestRow* row = CharCliRowsInsertAt(rows, at);
    row->id = id;
    row->flags = value;
    CharCliCopyText(&row->text, text);
    // Points at the message's text rather than the row's copy, so it may not be kept after the
    // broadcast.
    CharCliNoteQuest note = {id, value, text};
    FrameBroadcastMsg(CHAR_NOTIFY_QUEST_ADDED, &note, nullptr);
    return true;
}

bool CharCliRecvBC(uint32_t id) {
    CharCliQuestRow* row = CharCliQuestFind(id);
    if (!row) return true;
    // Added to the flags the row arrived with, so marking twice changes nothing but still sends
    // the notice.
    row->flags |= CHAR_QUEST_FLAG_MARKED;
    CharCliPostWords(CHAR_NOTIFY_QUEST_MARKED, {id});
    return true;
}

bool CharCliRecvBD(uint32_t id, const char16_t* text) {
    CharCliQuestRow* row = CharCliQuestFind(id);
    if (!row) return true;
    CharCliCopyText(&row->text, text);
    // Only the id is sent; the new text is read back through CharCliQuestListGetInfo.
    CharCliPostWords(CHAR_NOTIFY_QUEST_TEXT, {id});
    return true;
}

// --- Queries and actions -----------------------------------------------------------------------

uint32_t CharCliQuestEnumEntries(uint32_t* cursor) { return CharCliEnumIds(CharCliChallenges(), cursor); }

void CharCliQuestGetInfo(uint32_t id, CharCliQuestInfo* out) {
    const CharCliChallenge* row = CharCliChallengeFind(id);
    // The id must still be listed, for instance one just taken from CharCliQuestEnumEntries.
    ASSERT_TEXT(row, "ptr");
    *out = {CharCliTextOrEmpty(row->name), CharCliTextOrEmpty(row->text2), row->flags};
}

uint32_t CharCliQuestGetDescription(uint32_t id, CharCliQuestDescription* out) {
    const CharCliChallenge* row = CharCliChallengeFind(id);
    ASSERT_TEXT(row, "ptr");
    // Returns 0 and leaves the output untouched, so callers must test the result before they read
    // it.
    if (!(row->flags & CHAR_CHALLENGE_FLAG_DESC_FILLED)) return 0;
    *out = {CharCliTextOrEmpty(row->description1), CharCliTextOrEmpty(row->description2),
            CharCliTextOrEmpty(row->text3), row->value, row->mission};
    return 1;
}

uint32_t CharCliQuestGetActive(uint32_t* id, AgentPoint* marker, uint32_t* mission) {
    // The active id may name no row, for example after a removal has set it to 0; every output
    // then gets its "none" value.
    const CharCliChallenge* row = CharCliChallengeFind(CharCliGetContext()->activeChallenge);
    // Each output pointer may be null when the caller does not want that value.
    if (id) *id = row ? row->id : 0;
    if (marker) *marker = row ? row->marker : AGENT_INVALID_POSITION;
    if (mission) *mission = row ? row->mission : MISSIONS;
    return row ? 1 : 0;
}

void CharCliQuestSetActive(uint32_t id) {
    const CharCliChallenge* row = CharCliChallengeFind(id);
    ASSERT_TEXT(row, "ptr");
    CharCliGetContext()->activeChallenge = id;
    // With a valid marker the notice goes out at once and the server is sent 0. Without one it is
    // sent 1 and nothing is broadcast here; the notice then follows when CharCliRecv51 or
    // CharCliRecv53 delivers a marker.
    const bool placed = AgentPointIsValid(row->marker);
    if (placed) CharCliChallengePost(CHAR_NOTIFY_CHALLENGE_ACTIVE, *row);
    CharMsgSend14(id, placed ? 0 : 1);
}

void CharCliQuestClearActive() {
    // A value of its own, not the 0 that a removal leaves behind.
    CharCliGetContext()->activeChallenge = CHAR_CHALLENGE_CLEARED;
    FrameBroadcastMsg(CHAR_NOTIFY_CHALLENGE_CLEARED, nullptr, nullptr);
    CharMsgSend13();
}

void CharCliQuestSendMessage11(uint32_t id) {
    // Nothing is sent for a challenge that is not listed; the list itself is not changed here.
    ASSERT_TEXT(CharCliChallengeFind(id), "context->challengeSortArray.Find(challenge)");
    CharMsgSend11(id);
}

void CharCliQuestSendMessage12(uint32_t id) {
    ASSERT_TEXT(CharCliChallengeFind(id), "context->challengeSortArray.Find(challenge)");
    CharMsgSend12(id);
}

// Gives the live set, not a copy, so CharCliRecv4A and CharCliRecv4B change what the caller sees.
const BitArray* CharCliGetMissionBitsOther() { return &CharCliGetContext()->challengeBits; }

// Walks the quest log's short list; CharCliQuestEnumEntries walks the challenges, and ids from one
// must not be used to query the other.
uint32_t CharCliQuestEnum(uint32_t* cursor) { return CharCliEnumIds(CharCliQuests(), cursor); }

void CharCliQuestListGetInfo(uint32_t id, CharCliQuestListInfo* out) {
    const CharCliQuestRow* row = CharCliQuestFind(id);
    ASSERT_TEXT(row, "ptr");
    *out = {CharCliTextOrEmpty(row->text), row->flags};
}
