/*
 * Decides what the party search shows for an advert without touching a frame. The request marks
 * are the shared input: they exempt an advert from the language filter, rank it within its
 * category and pick its icon and request line. The text pickers map sizes, flags and district to
 * text ids through small tables and branches. The button mask asks the party client directly, and
 * combines the request state with leadership, district and party size.
 */
#include "Game/Ui/Game/Party/PtSearchRules.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Engine/Text/Text.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Game/Party/PtSearchReads.h"
#include "Game/Ui/Game/Party/PtUtil.h"

namespace {

// Types 0 to 3 use preferences 39 to 42 in step, but type 4 uses 38, so the number cannot be
// computed from the type.
constexpr uint32_t COLLAPSE_PREFS[PT_SEARCH_TYPES] = {39, 40, 41, 42, 38};  // by type

// Text ids by fill row (fits, full, over) and column (no second count, tooltip, row).
constexpr uint32_t SIZE_TEXTS[3][3] = {{52271, 57787, 57788}, {52272, 57789, 57790}, {52273, 57791, 57792}};

// Bits do not follow the button codes at the start: join accept (0) has bit 2, hero add (1) has
// bit 0. From PT_SEARCH_BTN_JOIN (5) on, the bit is the code less one.
constexpr uint32_t BUTTON_BITS[PT_SEARCH_BUTTONS] = {1u << 2, 1u << 0, 1u << 1, 1u << 3, 0,
                                                     1u << 4, 1u << 5, 1u << 6, 1u << 7, 1u << 8};

}  // namespace

uint32_t PtSearchMarks(uint32_t searchId) {
    return (PartyCliSearchHasReceived(searchId) ? PT_SEARCH_MARK_ASKED_US : 0) |
           (PartyCliSearchHasSent(searchId) ? PT_SEARCH_MARK_WE_ASKED : 0);
}

bool PtSearchIsFiltered(const PartyCliSearchParty& entry, uint32_t marks) {
    return PtIsTerritory2() && !marks && !PrGetFlag(PT_SEARCH_PREF_ALL_LANGUAGES) &&
           PtSearchRegion(entry) != IPtSearch::ReadDistrictRegion();
}

uint32_t PtSearchRank(uint32_t marks) {
    switch (marks & PT_SEARCH_MARKS_ALL) {
        case PT_SEARCH_MARKS_ALL: return 0;
        case PT_SEARCH_MARK_WE_ASKED: return 1;
        case PT_SEARCH_MARK_ASKED_US: return 2;
        default: return 3;
    }
}

// True when A belongs below B. Rank decides before the key: marks 3 with key 9 stay above marks 0
// with key 1. With equal ranks, keys 7 and 5 give true. Equal rank and key give false both ways,
// as a strict ordering needs.
bool PtSearchGoesAfter(uint32_t marksA, uint32_t keyA, uint32_t marksB, uint32_t keyB) {
    const uint32_t rankA = PtSearchRank(marksA), rankB = PtSearchRank(marksB);
    if (rankA != rankB) return rankA > rankB;
    return keyB < keyA;
}

uint32_t PtSearchCollapsePref(uint32_t type) {
    ASSERT_TEXT(type < PT_SEARCH_TYPES, "prefFlag != PREF_FLAGS");
    return COLLAPSE_PREFS[type];
}

const char16_t* PtSearchCategoryTitle(uint32_t type, uint32_t shown, uint32_t total) {
    // The category name is held in a local buffer while it is nested as a coded parameter in the
    // heading.
    Array<char16_t> name;
    TextAppend(&name, PtSearchTypeGetText(type));
    if (shown < total)
        return TextCodeFormat(57885, TEXT_PARAM_CODED1, name.Ptr(), TEXT_PARAM_NUM1, shown, TEXT_PARAM_NUM2, total,
                              TEXT_PARAM_END);
    return TextCodeFormat(57884, TEXT_PARAM_CODED1, name.Ptr(), TEXT_PARAM_NUM1, total, TEXT_PARAM_END);
}

uint32_t PtSearchSizeText(bool own, uint32_t ownSize, uint32_t size, uint32_t maxSize, uint32_t second, bool tooltip) {
    const uint32_t total = ownSize + size;
    // With a limit of 8, 3 + 4 fits (row 0), 3 + 5 is full (row 1) and 4 + 5 is over (row 2). The
    // own advert takes row 0 whatever the sum.
    const uint32_t row = (own || total < maxSize) ? 0 : total == maxSize ? 1 : 2;
    const uint32_t column = !second ? 0 : tooltip ? 1 : 2;
    return SIZE_TEXTS[row][column];
}

uint32_t PtSearchDescriptionOuter(bool own, uint32_t flags, bool hardMode) {
    // Without the mode bit, neither own nor hardMode matters.
    if (!(flags & PT_SEARCH_FLAG_MODE)) return 8;
    if (own) return 64898;
    return hardMode ? 64057 : 64056;
}

uint32_t PtSearchDistrictText(bool local, bool territory2) {
    if (local) return territory2 ? 57762 : 52270;
    return territory2 ? 57761 : 52269;
}

// The image order differs from PtSearchRank: a mutual request ranks first but uses image 2.
uint32_t PtSearchIconImage(uint32_t marks) {
    switch (marks & PT_SEARCH_MARKS_ALL) {
        case PT_SEARCH_MARK_ASKED_US: return 0;
        case PT_SEARCH_MARK_WE_ASKED: return 1;
        case PT_SEARCH_MARKS_ALL: return 2;
        default: return PT_SEARCH_NO_ICON;
    }
}

uint32_t PtSearchRequestLineText(uint32_t marks) {
    switch (marks & PT_SEARCH_MARKS_ALL) {
        case PT_SEARCH_MARKS_ALL: return 57772;
        case PT_SEARCH_MARK_ASKED_US: return 57770;
        case PT_SEARCH_MARK_WE_ASKED: return 57771;
        default: return 0;
    }
}

uint32_t PtSearchButtonBit(uint32_t button) {
    ASSERT(button < PT_SEARCH_BUTTONS);
    return BUTTON_BITS[button];
}

// Builds the mask in steps, and each early return leaves the buttons gathered so far. A nonzero id
// must name an advert the party client still holds, or the assert fires.
PtSearchMask PtSearchPartyMask(uint32_t searchId) {
    PtSearchMask mask = {0, 0};
    if (!searchId) return mask;
    const PartyCliSearchParty* party = PartyCliSearchGet(searchId);
    ASSERT_TEXT(party, "party");
    const uint32_t talk = PtSearchButtonBit(PT_SEARCH_BTN_TALK), report = PtSearchButtonBit(PT_SEARCH_BTN_REPORT);
    const bool leader = PartyCliIsLeader();
    if (searchId == PartyCliSearchGetOwnId()) {
        mask.shown = talk;
        // The leader sees talk on the own advert, but disabled; other members can use it.
        if (leader) mask.disabled = talk;
        return mask;
    }
    mask.shown = talk | report;
    // Report works only for an advert from the player's current district.
    if ((int32_t)PtSearchDistrict(*party) != IPtSearch::ReadDistrict()) mask.disabled |= report;
    if (!leader) return mask;
    const bool to = PartyCliSearchHasSent(searchId), from = PartyCliSearchHasReceived(searchId);
    // When both sides have asked, no request button is added and only talk and report remain.
    if (to && from) return mask;
    // Own henchmen are left out of the sum, and exactly reaching the limit is allowed: 3 + 5 of 8
    // passes, 4 + 5 does not. Only joining and accepting are disabled by it; withdraw and refuse
    // stay usable.
    const bool over = PtGetPartySizeNoHenchmen(0) + PtSearchSize(*party) > PtGetMaxPartySize();
    if (to) {
        mask.shown |= PtSearchButtonBit(PT_SEARCH_BTN_WITHDRAW);
    } else if (from) {
        mask.shown |= PtSearchButtonBit(PT_SEARCH_BTN_JOIN_ACCEPT) | PtSearchButtonBit(PT_SEARCH_BTN_REFUSE);
        if (over) mask.disabled |= PtSearchButtonBit(PT_SEARCH_BTN_JOIN_ACCEPT);
    } else {
        mask.shown |= PtSearchButtonBit(PT_SEARCH_BTN_JOIN);
        if (over) mask.disabled |= PtSearchButtonBit(PT_SEARCH_BTN_JOIN);
    }
    return mask;
}
