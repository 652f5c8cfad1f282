// The player table (by player id), the NPC table (by NPC class index), the groups kept in
// player rows, the henchman set, and the handlers of the messages that fill them.
#include <cstring>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Text/Text.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Char/CharMsgCli.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliChar.h"
#include "Game/Char/Cli/CharCliInt.h"
#include "Game/Char/Cli/CharCliMission.h"

namespace {

// Keeps player and NPC rows as heap objects in two arrays indexed directly by id, all held in the
// shared context. A handler for a player or NPC message checks the id, grows the table to reach it
// and writes the row; several then broadcast a notice to the frames. The growing must follow the
// check, since the growing functions test no limit themselves. Some getters create a missing row,
// others give null or 0, and others assert, so the choice of getter matters. Agent ids tie rows to
// the sorted henchman set and to the appearance records, which are cleaned up when an agent goes.
constexpr uint32_t CHAR_TEXT_PLAYER_NAME = 2729;
constexpr uint32_t CHAR_NOTIFY_BADGE = 0x10000067;
constexpr uint32_t CHAR_NOTIFY_HENCHMAN_ADDED = 0x10000036;
constexpr uint32_t CHAR_NOTIFY_HENCHMAN_REMOVED = 0x10000037;
constexpr uint32_t CHAR_NOTIFY_GROUP = 0x10000048;
constexpr uint32_t CHAR_NOTIFY_EXTRA_VALUE = 0x10000064;

// Both names of a row from the name the server sent.
void CharCliPlayerSetName(CharCliPlayer* row, const char16_t* name) {
    // The plain copy is what CharCliFindPlayerByName compares; the formatted one is what
    // CharCliPlayerGetName hands out.
    CharCliCopyText(&row->plainName, name);
    TextCodeFormatToBuffer(&row->codedName, CHAR_TEXT_PLAYER_NAME, TEXT_PARAM_STR1, name, TEXT_PARAM_END);
}

// Never grows the table, so null means the id lies past its end. Below the end a row is present,
// because growing fills the gaps with fresh rows.
CharCliPlayer* CharCliPlayerRow(uint32_t playerId) {
    CharCliContext* context = CharCliGetContext();
    return playerId < context->players.Count() ? context->players[playerId] : nullptr;
}

// A player id handed in by the program itself: class-base bits are a caller's fault.
CharCliPlayer* CharCliPlayerGrow(uint32_t playerId) {
    ASSERT_TEXT(!(playerId & CHAR_CLASS_BASE_MASK), "!(playerId & CHAR_CLASS_BASE_MASK)");
    ASSERT_TEXT(playerId < CHAR_CLI_PLAYER_ID_LIMIT, "playerId < CHAR_CLI_PLAYER_ID_LIMIT");
    // Asking for an id past the end adds rows up to it, so callers may use the result without a
    // null test.
    return CharCliPlayerEnsure(CharCliGetContext(), playerId);
}

// The first position not below the agent in the sorted henchman set.
uint32_t CharCliHenchmanFind(const Array<uint32_t>& set, uint32_t agent) {
    // Halves the range [low, high) until it is empty. With {3, 7, 9} and agent 7, mid 1 sets high
    // to 1, mid 0 sets low to 1, and 1 is returned. Agent 10 gives 3, the count, so callers must
    // test the position before they read it.
    uint32_t low = 0, high = set.Count();
    while (low < high) {
        uint32_t mid = (low + high) / 2;
        if (set[mid] < agent) low = mid + 1;
        else high = mid;
    }
    return low;
}

void CharCliGroupRemove(CharCliPlayerGroup* group, uint32_t playerId) {
    // Stops at the first match, so one call drops one entry; an id that is not a member changes
    // nothing.
    for (uint32_t i = 0; i < group->members.Count(); ++i) {
        if (group->members[i] == playerId) {
            group->members.RemoveSwap(i);
            return;
        }
    }
}

}  // namespace

bool CharCliNpcIndexValid(uint32_t index, const char* operation) {
    // Handlers call this before CharCliNpcEnsure, which would otherwise allocate a row for each
    // index up to whatever number the message carried.
    if (index < CHAR_CLI_NPC_INDEX_LIMIT) return true;
    LogMsgA(LOG_ERROR, "%s: NPC index %u past the table's limit", operation, index);
    return false;
}

// Fills the gap as well as the wanted slot: index 5 on a table of 3 rows adds rows 3, 4 and 5. No
// slot is left null, which the getters rely on.
CharCliNpc* CharCliNpcEnsure(CharCliContext* context, uint32_t index) {
    while (context->npcs.Count() <= index) context->npcs.Add(new CharCliNpc);
    return context->npcs[index];
}

// The value must be a terminated string, not null. An empty one still stores its terminator, so a
// count of 0 means that no text was ever set.
void CharCliCopyText(Array<char16_t>* text, const char16_t* value) {
    uint32_t length = 0;
    while (value[length]) ++length;
    text->SetCountExact(length + 1);
    memcpy(text->Ptr(), value, (length + 1) * sizeof(char16_t));
}

bool CharCliPlayerIdValid(uint32_t playerId, const char* operation) {
    // Both tests are needed: class-base bits mark the number as some other kind of class value,
    // and the limit bounds how far CharCliPlayerEnsure can grow the table. Id 0 is not singled
    // out.
    if (!(playerId & CHAR_CLASS_BASE_MASK) && playerId < CHAR_CLI_PLAYER_ID_LIMIT) return true;
    LogMsgA(LOG_ERROR, "%s: player id %#x is no player id", operation, playerId);
    return false;
}

// Rows are allocated one by one, so a row pointer stays good when the array itself grows; only
// CharCliRecv5A and CharCliFreePlayerTables delete rows.
CharCliPlayer* CharCliPlayerEnsure(CharCliContext* context, uint32_t playerId) {
    while (context->players.Count() <= playerId) context->players.Add(new CharCliPlayer);
    return context->players[playerId];
}

void CharCliAgentRemoved(CharCliContext* context, uint32_t agent) {
    CharCliDisplayRemove(context, agent);
    AvCharDestroy(agent);
    // Appearances are indexed by agent id and may be shorter than the id, unlike the henchman set,
    // which is searched.
    if (agent < context->appearances.Count()) {
        CharCliAppearance* record = &context->appearances[agent];
        // The record owns its name. It is freed before the record is blanked, which also keeps
        // CharCliFreePlayerTables from deleting it a second time.
        delete[] record->name;
        *record = {};
    }
    uint32_t at = CharCliHenchmanFind(context->henchmen, agent);
    if (at < context->henchmen.Count() && context->henchmen[at] == agent) {
        // Closes the gap to keep the set sorted. With 5 entries and position 1, the 5 - 1 - 1 = 3
        // entries behind it move down; for the last entry nothing moves.
        memmove(&context->henchmen[at], &context->henchmen[at] + 1,
                (context->henchmen.Count() - at - 1) * sizeof(uint32_t));
        context->henchmen.SetCount(context->henchmen.Count() - 1);
        // The agent id itself travels in the pointer argument; receivers must not dereference it.
        FrameBroadcastMsg(CHAR_NOTIFY_HENCHMAN_REMOVED, (void*)(uintptr_t)agent, nullptr);
    }
}

void CharCliFreePlayerTables(CharCliContext* context) {
    // The arrays hold raw pointers, so each row has to be deleted before its array is freed.
    for (uint32_t i = 0; i < context->players.Count(); ++i) delete context->players[i];
    context->players.Free();
    for (uint32_t i = 0; i < context->npcs.Count(); ++i) delete context->npcs[i];
    context->npcs.Free();
    context->henchmen.Free();
    // Names are owned through raw pointers too, so they go before the records that hold them.
    for (uint32_t i = 0; i < context->appearances.Count(); ++i) delete[] context->appearances[i].name;
    context->appearances.Free();
    context->professions.Free();
    context->heroData.Free();
    context->heroActive.Free();
    delete context->accountName;
    context->accountName = nullptr;
    context->overrideName.Free();
}

// --- Getters -----------------------------------------------------------------------------------

uint32_t CharCliAgentGetControlled() {
    // Player id 0 means there is no player yet, and is answered before the table is touched.
    uint32_t playerId = MissionCliGetPlayerId();
    if (!playerId) return 0;
    return CharCliPlayerGrow(playerId)->agent;
}

uint32_t CharCliPlayerGetAgentId(uint32_t playerId) { return CharCliPlayerGrow(playerId)->agent; }

// Points into the row itself, so it must not be kept past CharCliRecv5A for that player, which
// deletes the row.
const uint32_t* CharCliPlayerGetRecord(uint32_t playerId) { return CharCliPlayerGrow(playerId)->data; }

const char16_t* CharCliPlayerGetName(uint32_t playerId) {
    CharCliContext* context = CharCliGetContext();
    // A non-empty override replaces the name of the program's own player only, and works even when
    // that player has no row.
    if (context->overrideName.Count() && playerId == MissionCliGetPlayerId()) return context->overrideName.Ptr();
    CharCliPlayer* row = CharCliPlayerRow(playerId);
    return row ? CharCliTextOrNull(row->codedName) : nullptr;
}

const char16_t* CharCliPlayerGetPlainName(uint32_t playerId) {
    CharCliPlayer* row = CharCliPlayerRow(playerId);
    return row ? CharCliTextOrNull(row->plainName) : nullptr;
}

const char16_t* CharCliPlayerGetPlainNameForChat(uint32_t playerId) { return CharCliPlayerGetPlainName(playerId); }

uint32_t CharCliFindPlayerByName(const char16_t* name) {
    if (!name) return 0;
    CharCliContext* context = CharCliGetContext();
    // Starts at 1 because 0 is the answer for "not found". Rows of players who left keep their
    // names and can still match; with equal names the lowest id wins.
    for (uint32_t id = 1; id < context->players.Count(); ++id) {
        const Array<char16_t>& plain = context->players[id]->plainName;
        // A row never named has no terminator to stop the loop below.
        if (!plain.Count()) continue;
        uint32_t i = 0;
        while (plain[i] && plain[i] == name[i]) ++i;
        // The loop stopped at a difference or at the end of the stored name, so equality here
        // means both ended together. "Anna" against "Ann" stops at 3 with 'a' against the
        // terminator: no match. Case counts.
        if (plain[i] == name[i]) return id;
    }
    return 0;
}

uint32_t CharCliPlayerGetBadge(uint32_t playerId) {
    CharCliPlayer* row = CharCliPlayerRow(playerId);
    return row ? row->badgeBits : 0;
}

uint32_t CharCliPlayerGetExtraValue(uint32_t playerId) {
    CharCliPlayer* row = CharCliPlayerRow(playerId);
    return row ? row->extraValue : 0;
}

const CharCliPlayerGroup* CharCliPlayerGetLinkedRecord(uint32_t playerId) {
    // The id comes from the agent views as the server named the agent's player: its row (or its
    // group head's) may never have come.
    const CharCliPlayer* row = CharCliPlayerRow(playerId);
    const CharCliPlayer* head = row ? CharCliPlayerRow(row->groupHead) : nullptr;
    return head ? &head->group : nullptr;
}

uint32_t CharCliIsPvpCharacter() {
    uint32_t playerId = CharCliGetContext()->controlledPlayerId;
    CharCliPlayer* row = playerId ? CharCliPlayerRow(playerId) : nullptr;
    // Reduces the flag to 0 or 1, whatever bit it occupies.
    return row ? (row->data[CHAR_PLAYER_FLAG_WORD] & CHAR_PLAYER_FLAG_PVP) != 0 : 0;
}

// The caller starts the cursor at 0 and stops on 0. The cursor is a position in the sorted set, so
// adding or removing a henchman during a walk can repeat or skip one.
uint32_t CharCliHenchmanEnum(uint32_t* cursor) {
    const Array<uint32_t>& set = CharCliGetContext()->henchmen;
    if (*cursor >= set.Count()) return 0;
    return set[(*cursor)++];
}

const uint32_t* CharCliNpcGetRecord(uint32_t index) {
    CharCliContext* context = CharCliGetContext();
    // NPC rows are not created on request; the index must already have been reached by a message.
    ASSERT_TEXT(index < context->npcs.Count(), "index < m_count");
    return context->npcs[index]->data;
}

const char16_t* CharCliNpcGetName(uint32_t index) {
    CharCliContext* context = CharCliGetContext();
    ASSERT_TEXT(index < context->npcs.Count(), "index < m_count");
    return CharCliTextOrNull(context->npcs[index]->name);
}

const Array<uint32_t>& CharCliNpcGetComposite(uint32_t index) {
    CharCliContext* context = CharCliGetContext();
    ASSERT_TEXT(index < context->npcs.Count(), "index < m_count");
    return context->npcs[index]->composite;
}

// Unlike CharCliPlayerGetName it ignores the override name and asserts on an id past the table.
const char16_t* CharCliPlayerGetCodedNameRow(uint32_t playerId) {
    CharCliContext* context = CharCliGetContext();
    ASSERT_TEXT(playerId < context->players.Count(), "index < m_count");
    return CharCliTextOrNull(context->players[playerId]->codedName);
}

// --- Handlers ----------------------------------------------------------------------------------

bool CharCliRecv3C(uint32_t playerId, uint32_t set, uint32_t clear) {
    if (!CharCliPlayerIdValid(playerId, "CharCliRecv3C")) return false;
    CharCliPlayer* row = CharCliPlayerEnsure(CharCliGetContext(), playerId);
    // Clears before it sets, so a bit in both masks ends up set. Bits 0110 with clear 0010 and set
    // 1001 become 0100, then 1101.
    row->badgeBits = (row->badgeBits & ~clear) | set;
    // Carries the clear mask and the resulting bits, not the set mask.
    uint32_t note[3] = {playerId, clear, row->badgeBits};
    FrameBroadcastMsg(CHAR_NOTIFY_BADGE, note, nullptr);
    return true;
}

bool CharCliRecv56(uint32_t index, const uint32_t* words8, const char16_t* name) {
    if (!CharCliNpcIndexValid(index, "CharCliRecv56")) return false;
    CharCliNpc* row = CharCliNpcEnsure(CharCliGetContext(), index);
    memcpy(row->data, words8, sizeof(row->data));
    CharCliCopyText(&row->name, name);
    // A redefined NPC must not keep the former one's list. CharCliRecv57 fills it, so it has to
    // come after this message for the same index.
    row->composite.SetCount(0);
    return true;
}

bool CharCliRecv57(uint32_t index, uint32_t count, const uint32_t* ids) {
    if (!CharCliNpcIndexValid(index, "CharCliRecv57")) return false;
    CharCliNpc* row = CharCliNpcEnsure(CharCliGetContext(), index);
    // The list is replaced, not extended; a count of 0 leaves it empty.
    row->composite.SetCount(0);
    row->composite.AddN(ids, count);
    return true;
}

bool CharCliRecv58(uint32_t playerId, const char16_t* name) {
    if (!CharCliPlayerIdValid(playerId, "CharCliRecv58")) return false;
    CharCliPlayer* row = CharCliPlayerEnsure(CharCliGetContext(), playerId);
    // Only agent, data and names are reset; badge bits, extra value and group stay as they were.
    row->agent = 0;
    memset(row->data, 0, sizeof(row->data));
    CharCliPlayerSetName(row, name);
    return true;
}

bool CharCliRecv59(uint32_t playerId, uint32_t agent, const uint32_t* words8, const char16_t* name) {
    // The row's agent becomes the controlled agent the views and windows ask about.
    if (!CharCliPlayerIdValid(playerId, "CharCliRecv59") || !CharCliAgentIdValid(agent, "CharCliRecv59")) return false;
    CharCliPlayer* row = CharCliPlayerEnsure(CharCliGetContext(), playerId);
    row->agent = agent;
    memcpy(row->data, words8, sizeof(row->data));
    // Must follow the copy, which overwrites the flag word.
    row->data[CHAR_PLAYER_FLAG_WORD] |= CHAR_PLAYER_FLAG_JOINED;
    CharCliPlayerSetName(row, name);
    if (agent) AvCharJoinAppearance(agent, row->data[CHAR_PLAYER_LOOK_WORD], row->data[CHAR_PLAYER_JOIN_BYTE_WORD]);
    return true;
}

bool CharCliRecv5A(uint32_t playerId) {
    if (!CharCliPlayerIdValid(playerId, "CharCliRecv5A")) return false;
    CharCliContext* context = CharCliGetContext();
    CharCliPlayer* row = CharCliPlayerEnsure(context, playerId);
    // Done while the old row still holds the agent id; the replacement row does not take it over.
    if (row->agent) CharCliAgentRemoved(context, row->agent);
    // Chat lines of a player who left still name them: only the names stay.
    CharCliPlayer* fresh = new CharCliPlayer;
    // Copied before the delete, since the old row owns both texts.
    fresh->codedName.Copy(row->codedName.Ptr(), row->codedName.Count());
    fresh->plainName.Copy(row->plainName.Ptr(), row->plainName.Count());
    delete row;
    // The slot gets a new row rather than null, so ids keep their positions and lookups need no
    // extra test.
    context->players[playerId] = fresh;
    return true;
}

bool CharCliRecv71(uint32_t agent) {
    Array<uint32_t>& set = CharCliGetContext()->henchmen;
    uint32_t at = CharCliHenchmanFind(set, agent);
    // A repeated message adds no duplicate and sends no second notice.
    if (at < set.Count() && set[at] == agent) return true;
    // Grows first, since that may move the storage; the addresses are taken afterwards. Inserting
    // 5 into {3, 7, 9} gives position 1 and count 4, so 4 - 1 - 1 = 2 entries move up and the set
    // becomes {3, 5, 7, 9}.
    set.Add(0);
    memmove(&set[at] + 1, &set[at], (set.Count() - 1 - at) * sizeof(uint32_t));
    set[at] = agent;
    FrameBroadcastMsg(CHAR_NOTIFY_HENCHMAN_ADDED, (void*)(uintptr_t)agent, nullptr);
    return true;
}

bool CharCliRecvB0(uint32_t playerId, uint32_t value) {
    if (!CharCliPlayerIdValid(playerId, "CharCliRecvB0")) return false;
    CharCliPlayer* row = CharCliPlayerEnsure(CharCliGetContext(), playerId);
    row->group.owner = playerId;
    row->group.value = value;
    // One notice per member, carrying the member's id and not the owner's; a group without members
    // sends none.
    for (uint32_t i = 0; i < row->group.members.Count(); ++i)
        FrameBroadcastMsg(CHAR_NOTIFY_GROUP, (void*)(uintptr_t)row->group.members[i], nullptr);
    return true;
}

bool CharCliRecvB1(uint32_t playerId, uint32_t head) {
    if (!CharCliPlayerIdValid(playerId, "CharCliRecvB1") || !CharCliPlayerIdValid(head, "CharCliRecvB1")) return false;
    CharCliContext* context = CharCliGetContext();
    // Growing to the larger id makes both rows exist, so the plain indexing below stays in range.
    CharCliPlayerEnsure(context, playerId > head ? playerId : head);
    CharCliPlayer* row = context->players[playerId];
    // Without this a repeated message would remove and add the player again and send a needless
    // notice.
    if (row->groupHead == head) return true;
    // The player leaves the old group before joining the new one, so it is not listed under two
    // heads. The old head's row exists, because it was created when that head was stored.
    if (row->groupHead) CharCliGroupRemove(&context->players[row->groupHead]->group, playerId);
    row->groupHead = head;
    context->players[head]->group.members.Add(playerId);
    FrameBroadcastMsg(CHAR_NOTIFY_GROUP, (void*)(uintptr_t)playerId, nullptr);
    return true;
}

bool CharCliRecvF4(uint32_t playerId, uint32_t value) {
    if (!CharCliPlayerIdValid(playerId, "CharCliRecvF4")) return false;
    CharCliPlayer* row = CharCliPlayerEnsure(CharCliGetContext(), playerId);
    row->extraValue = value;
    // The note lives on the stack, so receivers must copy what they want to keep.
    uint32_t note[2] = {playerId, value};
    FrameBroadcastMsg(CHAR_NOTIFY_EXTRA_VALUE, note, nullptr);
    return true;
}
