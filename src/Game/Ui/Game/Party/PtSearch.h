// The party search window (the game view's floating dialog "PartySearch") and its three tab
// pages: the advertised parties grouped by search type, the account's heroes and the
// hireable henchmen. The window keeps no search data: the party and character clients hold
// it, and the pages follow their notifications. Game thread.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The lists, also the page codes of the tab control.
enum : uint32_t {
    PT_SEARCH_LIST_PARTIES = 0,
    PT_SEARCH_LIST_HEROES = 1,
    PT_SEARCH_LIST_HENCHMEN = 2,
    PT_SEARCH_LISTS = 3,
};

// The list page procedures, and the entries they make.
void PtSearchPartyList(const FrameMsgHdr* hdr, void* p1, void* p2);
void PtSearchPartyCategory(const FrameMsgHdr* hdr, void* p1, void* p2);
void PtSearchParty(const FrameMsgHdr* hdr, void* p1, void* p2);
void PtSearchHeroList(const FrameMsgHdr* hdr, void* p1, void* p2);
void PtSearchHero(const FrameMsgHdr* hdr, void* p1, void* p2);
void PtSearchHenchmanList(const FrameMsgHdr* hdr, void* p1, void* p2);
void PtSearchHenchman(const FrameMsgHdr* hdr, void* p1, void* p2);

// Messages every list page answers; the party list also takes the size and the filter.
enum : uint32_t {
    PT_SEARCH_LIST_MSG_SELECTION = 85,  // -, uint32_t* out: the selected id, 0 for none (required)
    PT_SEARCH_LIST_MSG_OWN_SIZE = 86,   // own party size (no henchmen), -
    PT_SEARCH_LIST_MSG_FILTER = 87,     // -, -: apply the language filter again
};
// Notifications of a list page to the window.
constexpr uint32_t PT_SEARCH_LIST_NOTIFY_ACTIVATED = 7;  // an entry was double-clicked
constexpr uint32_t PT_SEARCH_LIST_NOTIFY_SELECTED = 8;   // p1 the newly selected id, 0 none

// Children of the party list and of a category (the tests find entries through them).
constexpr uint32_t PT_SEARCH_PARTY_LIST_CHILD_VIEW = 1;
constexpr uint32_t PT_SEARCH_CATEGORY_CHILD_HEADER = 0, PT_SEARCH_CATEGORY_CHILD_LIST = 1;
// Messages of a category the tests read: the counts.
constexpr uint32_t PT_SEARCH_CATEGORY_MSG_COUNT_SHOWN = 90;  // -, uint32_t* out (required)
// Children of a party entry.
enum : uint32_t {
    PT_SEARCH_PARTY_CHILD_ICON = 0,
    PT_SEARCH_PARTY_CHILD_ADVERTISER = 1,
    PT_SEARCH_PARTY_CHILD_REQUEST = 2,
    PT_SEARCH_PARTY_CHILD_SIZE = 3,
    PT_SEARCH_PARTY_CHILD_DISTRICT = 4,
    PT_SEARCH_PARTY_CHILD_DESCRIPTION = 5,
    PT_SEARCH_PARTY_CHILD_SELECTION = 6,
};
// Frame style of a party entry that is the tooltip of a row (a row installs it on itself).
constexpr uint32_t PT_SEARCH_PARTY_STYLE_TOOLTIP = 0x1000;
// Children of a hero or henchman entry, and their list page's view.
constexpr uint32_t PT_SEARCH_AGENT_CHILD_LABEL = 0, PT_SEARCH_AGENT_CHILD_MARKER = 1,
                   PT_SEARCH_AGENT_CHILD_SELECTION = 2;
constexpr uint32_t PT_SEARCH_AGENT_LIST_CHILD_VIEW = 0;
// Hero and henchman entry messages besides select and deselect (85, 86).
constexpr uint32_t PT_SEARCH_AGENT_MSG_IN_PARTY = 88;  // p1 in the party (not null) or not

// The window: the floating dialog's frame procedure.
void PartySearch(const FrameMsgHdr* hdr, void* p1, void* p2);

// The list last shown (PtContext.h), kept while the game context lives: it outlives the
// window. A value past the lists is fatal when the window opens.
uint32_t& PtSearchLastTab();
