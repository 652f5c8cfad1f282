// What the character views ask of their neighbours beyond FakeAvNeighbours.h, for their tests:
// the model calls that play, blend and mark sequences are recorded in the call log; the item
// client knows the items of a small table of {item id, kind} and their data flags.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

extern std::vector<std::pair<uint32_t, uint8_t>> g_fakeAvItems;
// The data flags of the table's items (none when not listed); a test sets and clears both.
extern std::vector<std::pair<uint32_t, uint32_t>> g_fakeAvItemFlags;
// What every character agent holds in its main and off hand.
extern uint32_t g_fakeAvEquipped[2];

// The names of the item and character clients, as coded text: an item's name is text
// FAKE_AV_TEXT_ITEM_NAME {item id, name flags}, its short form FAKE_AV_TEXT_ITEM_SHORT {item
// id, name flags} (null while `shortName` is off), a character agent's name
// FAKE_AV_TEXT_CHAR_NAME {agent}. Items are detailed while `detailed` is on (both on by
// default; a test sets them back).
constexpr uint32_t FAKE_AV_TEXT_ITEM_NAME = 7001;
constexpr uint32_t FAKE_AV_TEXT_ITEM_SHORT = 7002;
constexpr uint32_t FAKE_AV_TEXT_CHAR_NAME = 7003;
// A title's text: FAKE_AV_TEXT_TITLE {title tier, appearance kind}.
constexpr uint32_t FAKE_AV_TEXT_TITLE = 7004;
struct FakeAvItemNameKnobs {
    bool detailed = true;
    bool shortName = true;
};
extern FakeAvItemNameKnobs g_fakeAvItemName;

// The number of record words a character notification carries (0: p1 is a plain word).
uint32_t FakeAvCharNoteWords(uint32_t id);

// The character and guild clients' records the views read: definitions by id (eight words),
// appearance records by agent ({packed appearance, five item file ids, five dyes}) and guild
// capes by guild id. Empty unless a test fills them (and empties them again).
struct FakeAvCharClient {
    std::map<uint32_t, std::array<uint32_t, 8>> definitions;
    std::map<uint32_t, std::array<uint32_t, 11>> appearances;
    std::map<uint32_t, std::array<uint32_t, 7>> capes;
    std::set<uint32_t> prefFlags;              // the preference flags that are on
    std::map<uint32_t, uint32_t> weaponTypes;  // items' modifier 587
    std::set<uint32_t> stanceTested;           // items whose modifier 598 is set
    uint32_t titleTier = 0;                    // every player's title tier shown
};
extern FakeAvCharClient g_fakeAvCharCli;
// A packed appearance with only the kind field (6) set.
uint32_t FakeAvAppearanceOfKind(uint32_t kind);
