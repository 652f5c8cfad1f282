// The party search's rules that need no frame: the fields of an advert by what they mean, the
// request marks, the language filter, the order inside a category, the texts an entry picks,
// and the buttons the window shows and enables for a selected advert. Every answer is read
// from the party client when asked. Game thread.
#pragma once

#include <cstdint>

#include "Game/Party/Cli/PartyCli.h"

// The party client keeps an advert's words in wire order; these name them.
inline uint32_t PtSearchDistrict(const PartyCliSearchParty& e) { return e.value1; }
inline uint32_t PtSearchRegion(const PartyCliSearchParty& e) { return e.value2; }
inline uint32_t PtSearchSize(const PartyCliSearchParty& e) { return e.value3; }
inline uint32_t PtSearchSecondCount(const PartyCliSearchParty& e) { return e.value4; }
inline uint32_t PtSearchType(const PartyCliSearchParty& e) { return e.value5; }
inline uint32_t PtSearchFlags(const PartyCliSearchParty& e) { return e.value6; }
inline uint32_t PtSearchPrimary(const PartyCliSearchParty& e) { return e.value7; }
inline uint32_t PtSearchSecondary(const PartyCliSearchParty& e) { return e.value8; }
inline uint32_t PtSearchLevel(const PartyCliSearchParty& e) { return e.value9; }
inline uint32_t PtSearchOrderKey(const PartyCliSearchParty& e) { return e.value10; }

constexpr uint32_t PT_SEARCH_FLAG_MODE = 0x1;          // bit 0 of the flags word
constexpr uint32_t PT_SEARCH_PREF_ALL_LANGUAGES = 43;  // flag preference: show every language

// Request marks: the other party asked to join the own advert, the own advert asked it.
constexpr uint32_t PT_SEARCH_MARK_ASKED_US = 0x1;
constexpr uint32_t PT_SEARCH_MARK_WE_ASKED = 0x2;
constexpr uint32_t PT_SEARCH_MARKS_ALL = 0x3;
uint32_t PtSearchMarks(uint32_t searchId);

// Hidden by the language filter: territory 2, no request either way, show-all off, another
// region than the player's district.
bool PtSearchIsFiltered(const PartyCliSearchParty& entry, uint32_t marks);

// Mutual requests first, then the adverts the player asked, then those that asked the player,
// then the rest; equal ranks by the order key, smaller first.
uint32_t PtSearchRank(uint32_t marks);
bool PtSearchGoesAfter(uint32_t marksA, uint32_t keyA, uint32_t marksB, uint32_t keyB);

// The collapse flag preference of a search type; an unknown type is fatal.
uint32_t PtSearchCollapsePref(uint32_t type);

// A category's heading (coded, scratch): its name and count, or the shown and total counts
// while the filter hides some.
const char16_t* PtSearchCategoryTitle(uint32_t type, uint32_t shown, uint32_t total);

// Entry texts. ownSize: the own party's size without henchmen.
uint32_t PtSearchSizeText(bool own, uint32_t ownSize, uint32_t size, uint32_t maxSize, uint32_t second, bool tooltip);
uint32_t PtSearchDescriptionOuter(bool own, uint32_t flags, bool hardMode);  // 8: the description alone
uint32_t PtSearchDistrictText(bool local, bool territory2);
constexpr uint32_t PT_SEARCH_NO_ICON = 0xFFFFFFFF;
uint32_t PtSearchIconImage(uint32_t marks);
uint32_t PtSearchRequestLineText(uint32_t marks);  // 0: no line

// The window's push buttons by child code, and the nine-bit masks that name them.
enum : uint32_t {
    PT_SEARCH_BTN_JOIN_ACCEPT = 0,
    PT_SEARCH_BTN_HERO_ADD = 1,
    PT_SEARCH_BTN_HENCHMAN_ADD = 2,
    PT_SEARCH_BTN_REFUSE = 3,
    PT_SEARCH_BTN_CLOSE = 4,
    PT_SEARCH_BTN_JOIN = 5,
    PT_SEARCH_BTN_DISMISS = 6,
    PT_SEARCH_BTN_WITHDRAW = 7,
    PT_SEARCH_BTN_TALK = 8,
    PT_SEARCH_BTN_REPORT = 9,
    PT_SEARCH_BUTTONS = 10,
};
uint32_t PtSearchButtonBit(uint32_t button);  // 0 for the close button, which no mask names
struct PtSearchMask {
    uint32_t shown;
    uint32_t disabled;  // within shown
};
// The buttons for the selected advert (0: none), as the party list shows them.
PtSearchMask PtSearchPartyMask(uint32_t searchId);
