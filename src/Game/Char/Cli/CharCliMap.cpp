// What the compass and the world map read of the character client besides the explored map:
// the markers the server places, the origin of the current map, and the five mission
// completion sets that outlive the connection.
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Frame/Frame.h"
#include "Game/Char/CharMsgCli.h"
#include "Game/Char/Cli/CharCliInt.h"
#include "Game/Char/Cli/CharCliQuest.h"

namespace {

// Keeps the marker, map origin and mission completion state of the character client context and
// answers queries about it. The Recv functions store a message's values in the context first and
// broadcast a frame message afterwards, so a window that queries in response reads the new state.
// Markers live in an array indexed by marker id, where a row with id 0 counts as empty. Completion
// is held in bit sets indexed by mission id: an A and a B set for normal mode, the same pair for
// hard mode, and one for the bonus.
constexpr uint32_t CHAR_NOTIFY_MAP_ORIGIN = 0x100000a1;
constexpr uint32_t CHAR_NOTIFY_MARKER = 0x10000091;
constexpr uint32_t CHAR_NOTIFY_MISSIONS = 0x100000c7;
constexpr uint32_t CHAR_NOTIFY_MISSION_BONUS = 0x100000c2;

constexpr uint32_t CHAR_MISSION_FLAG_A = 0x1;
constexpr uint32_t CHAR_MISSION_FLAG_B = 0x2;
constexpr uint32_t CHAR_MISSION_FLAG_HARD = 0x4;

// The marker of an id, or null when the row does not exist or is empty.
CharCliMarkerRow* CharCliMarkerRowOf(uint32_t markerId) {
    Array<CharCliMarkerRow>& rows = CharCliGetContext()->markers;
    // The bounds test has to come first, because ids index the array directly and it only reaches
    // as far as the highest id placed. Id 0 doubles as the empty mark, so row 0 never reads as
    // present.
    if (markerId >= rows.Count() || !rows[markerId].id) return nullptr;
    return rows.At(markerId);
}

void CharCliMarkerFill(const CharCliMarkerRow& row, CharCliMarker* out) {
    *out = {row.id,     row.position.x, row.position.y, row.position.plane, row.position.reserved,
            row.value1, row.value2,     row.value3,     CharCliTextOrNull(row.text)};
}

// Messages 0x8e to 0x90 change a marker that exists and tell the windows; otherwise nothing.
template <typename Change>
bool CharCliMarkerChange(uint32_t markerId, Change change) {
    CharCliMarkerRow* row = CharCliMarkerRowOf(markerId);
    // A missing marker still counts as a handled message, unlike an id past the limit in
    // CharCliRecv8D, which returns false.
    if (!row) return true;
    change(row);
    // The id itself travels in the pointer argument, so a receiver casts it back and must not
    // dereference it. It comes from the parameter because CharCliRecv8E has already emptied the
    // row by now.
    FrameBroadcastMsg(CHAR_NOTIFY_MARKER, (void*)(uintptr_t)markerId, nullptr);
    return true;
}

// Set B gives bit 0 and set A gives bit 1, the reverse of the message flags, where A is 0x1 and B
// is 0x2. A mission set only in A yields 2, and one set in both yields 3.
uint32_t CharCliCompletionOf(uint32_t setA, uint32_t setB, uint32_t mission) {
    const BitArray* sets = CharCliGetContext()->missionBits;
    return (sets[setB].Test(mission) ? 1u : 0u) | (sets[setA].Test(mission) ? 2u : 0u);
}

void CharCliMissionBitTo(BitArray* set, uint32_t mission, bool on) {
    if (on) set->SetBit(mission);
    else set->Clear(mission);
}

}  // namespace

void CharCliBitsTakeBytes(BitArray* bits, uint32_t bytes, const void* data) {
    // An empty block leaves the set as it is; without this return, words - 1 would wrap around to
    // 0xFFFFFFFF.
    if (!bytes) return;
    // Rounds up to whole words: 5 bytes give (5 + 3) / 4 = 2 words, so GrowCount receives 1 while
    // the copy still takes exactly 5 bytes.
    const uint32_t words = (bytes + 3) / 4;
    bits->GrowCount(words - 1, true);
    memcpy(bits->Ptr(), data, bytes);
}

// --- Messages ----------------------------------------------------------------------------------

bool CharCliRecv67(const AgentPoint* origin) {
    CharCliContext* context = CharCliGetContext();
    context->mapOrigin[0] = origin->x;
    context->mapOrigin[1] = origin->y;
    context->mapOriginWords[0] = origin->plane;
    context->mapOriginWords[1] = origin->reserved;
    // The broadcast gets the address of this stack copy, so a receiver that needs the point later
    // must copy it.
    AgentPoint note = *origin;
    FrameBroadcastMsg(CHAR_NOTIFY_MAP_ORIGIN, &note, nullptr);
    return true;
}

bool CharCliRecv8D(uint32_t markerId, const AgentPoint* position, uint32_t value1, uint32_t value2, uint32_t value3,
                   const char16_t* text) {
    // The id becomes an array index, so this limit also bounds how far a message can grow the
    // array.
    if (markerId >= CHAR_CLI_MARKER_ID_LIMIT) {
        LogMsgA(LOG_ERROR, "CharCliRecv8D: marker id %u is past %u", markerId, CHAR_CLI_MARKER_ID_LIMIT);
        return false;
    }
    Array<CharCliMarkerRow>& rows = CharCliGetContext()->markers;
    // Ids may arrive in any order: id 7 with 3 rows present grows the array to 8 and leaves rows 3
    // to 6 empty. A known id skips this and has its row overwritten.
    if (markerId >= rows.Count()) rows.SetCount(markerId + 1);  // new rows empty
    CharCliMarkerRow* row = rows.At(markerId);
    row->id = markerId;
    row->position = *position;
    row->value1 = value1;
    row->value2 = value2;
    row->value3 = value3;
    CharCliCopyText(&row->text, text);
    FrameBroadcastMsg(CHAR_NOTIFY_MARKER, (void*)(uintptr_t)markerId, nullptr);
    return true;
}

bool CharCliRecv8E(uint32_t markerId) {
    return CharCliMarkerChange(markerId, [](CharCliMarkerRow* row) {
        // Rebuilding the row in place empties it without erasing it from the array, which would
        // shift later rows away from the index that is their id.
        row->~CharCliMarkerRow();
        new (row) CharCliMarkerRow();
    });
}

bool CharCliRecv8F(uint32_t markerId, uint32_t value) {
    return CharCliMarkerChange(markerId, [value](CharCliMarkerRow* row) { row->value1 = value; });
}

bool CharCliRecv90(uint32_t markerId, uint32_t value) {
    return CharCliMarkerChange(markerId, [value](CharCliMarkerRow* row) { row->value3 = value; });
}

// Each block comes with its byte count.
bool CharCliRecv94(uint32_t bytesA, const uint32_t* normalA, uint32_t bytesB, const uint32_t* normalB, uint32_t bytesC,
                   const uint32_t* hardA, uint32_t bytesD, const uint32_t* hardB, uint32_t bytesE, const uint32_t* bonus) {
    BitArray* sets = CharCliGetContext()->missionBits;
    CharCliBitsTakeBytes(&sets[CHAR_MISSION_NORMAL_A], bytesA, normalA);
    CharCliBitsTakeBytes(&sets[CHAR_MISSION_NORMAL_B], bytesB, normalB);
    CharCliBitsTakeBytes(&sets[CHAR_MISSION_HARD_A], bytesC, hardA);
    CharCliBitsTakeBytes(&sets[CHAR_MISSION_HARD_B], bytesD, hardB);
    CharCliBitsTakeBytes(&sets[CHAR_MISSION_BONUS], bytesE, bonus);
    // One broadcast after all five blocks, so no window is told of a half-updated group.
    FrameBroadcastMsg(CHAR_NOTIFY_MISSIONS, nullptr, nullptr);
    return true;
}

// Mission ids travel as 16 bits: the sets stay below 8 KB.
bool CharCliRecv95(uint32_t mission, uint32_t flags) {
    BitArray* sets = CharCliGetContext()->missionBits;
    const bool hard = flags & CHAR_MISSION_FLAG_HARD;
    // Both bits are written each time, so an absent flag clears its bit. Flags 0x5 set the mission
    // in hard A, clear it in hard B and leave the normal sets alone.
    CharCliMissionBitTo(&sets[hard ? CHAR_MISSION_HARD_A : CHAR_MISSION_NORMAL_A], mission, flags & CHAR_MISSION_FLAG_A);
    CharCliMissionBitTo(&sets[hard ? CHAR_MISSION_HARD_B : CHAR_MISSION_NORMAL_B], mission, flags & CHAR_MISSION_FLAG_B);
    FrameBroadcastMsg(CHAR_NOTIFY_MISSIONS, nullptr, nullptr);
    return true;
}

bool CharCliRecv99(uint32_t mission, uint32_t value) {
    // The bonus bit is only set here, whatever the value; the value is passed on to the windows
    // and not stored.
    CharCliGetContext()->missionBits[CHAR_MISSION_BONUS].SetBit(mission);
    CharCliPostWords(CHAR_NOTIFY_MISSION_BONUS, {mission, value});
    return true;
}

// --- Queries -----------------------------------------------------------------------------------

AgentPoint* CharCliGetMapOrigin(AgentPoint* out) {
    const CharCliContext* context = CharCliGetContext();
    *out = {context->mapOrigin[0], context->mapOrigin[1], context->mapOriginWords[0], context->mapOriginWords[1]};
    return out;
}

// The caller starts the cursor at 0 and passes it back unchanged. It already points past the
// returned row: with 6 rows and markers 2 and 5, it stands at 3, then at 6, and the third call
// returns 0 without touching out.
uint32_t CharCliMarkerEnum(uint32_t* cursor, CharCliMarker* out) {
    const Array<CharCliMarkerRow>& rows = CharCliGetContext()->markers;
    while (*cursor < rows.Count()) {
        const CharCliMarkerRow& row = rows[(*cursor)++];
        if (!row.id) continue;
        CharCliMarkerFill(row, out);
        return 1;
    }
    return 0;
}

uint32_t CharCliMarkerGet(uint32_t markerId, CharCliMarker* out) {
    const CharCliMarkerRow* row = CharCliMarkerRowOf(markerId);
    if (!row) {
        *out = {};
        return 0;
    }
    // CharCliRecv8D writes the index into the row as its id, so a filled row must carry its own
    // index.
    ASSERT_TEXT(row->id == markerId, "marker.markerId == markerId");
    CharCliMarkerFill(*row, out);
    return 1;
}

uint32_t CharCliMarkerGet(uint32_t markerId, uint32_t* record) {
    CharCliMarker marker;
    const uint32_t found = CharCliMarkerGet(markerId, &marker);
    // Copies just the fields before text, so the text must stay behind the plain values in
    // CharCliMarker. For a missing marker the caller gets zeros, since the other overload clears
    // the struct.
    memcpy(record, &marker, offsetof(CharCliMarker, text));
    return found;
}

uint32_t CharCliMissionGetCompletion(uint32_t mission) {
    return CharCliCompletionOf(CHAR_MISSION_NORMAL_A, CHAR_MISSION_NORMAL_B, mission);
}

uint32_t CharCliMissionGetCompletionHard(uint32_t mission) {
    return CharCliCompletionOf(CHAR_MISSION_HARD_A, CHAR_MISSION_HARD_B, mission);
}

// These getters return the live sets, not snapshots, so their contents change with later mission
// messages.
const BitArray* CharCliGetMissionBitsNormal() { return &CharCliGetContext()->missionBits[CHAR_MISSION_NORMAL_A]; }
const BitArray* CharCliGetMissionBitsNormalB() { return &CharCliGetContext()->missionBits[CHAR_MISSION_NORMAL_B]; }
// Returns the hard mode A set, although the name does not mention the mode.
const BitArray* CharCliMissionGetCompletionBits() { return &CharCliGetContext()->missionBits[CHAR_MISSION_HARD_A]; }
const BitArray* CharCliGetMissionBitsHardB() { return &CharCliGetContext()->missionBits[CHAR_MISSION_HARD_B]; }
const BitArray* CharCliGetMissionBitsBonus() { return &CharCliGetContext()->missionBits[CHAR_MISSION_BONUS]; }
