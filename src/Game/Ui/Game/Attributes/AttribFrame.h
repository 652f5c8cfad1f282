// The attribute window: the character sheet with the shown agent's name and professions, the
// experience pane and the pages for the account values, the faction standings and the titles.
// It follows one agent: at first the controlled one, later whichever the skill deck selects.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The window (floating dialog "Attributes"; no create parameter).
void AttribFrameProc(const FrameMsgHdr* hdr, void* p1, void* p2);
enum : uint32_t {
    ATTRIB_FRAME_CHILD_DECK_ROSTER = 0,      // mobile HUD only: the deck builder's panes
    ATTRIB_FRAME_CHILD_DECK_PROFESSION = 1,
    ATTRIB_FRAME_CHILD_DECK_ATTRIBUTES = 2,
    ATTRIB_FRAME_CHILD_STATS = 3,
    ATTRIB_FRAME_CHILD_DOLL = 4,  // desktop only: the 52 x 52 portrait
    ATTRIB_FRAME_CHILD_PAGES = 5,
    ATTRIB_FRAME_CHILD_NAME = 6,
    ATTRIB_FRAME_CHILD_BADGE = 7,
    ATTRIB_FRAME_CHILD_PROFESSIONS = 8,
};
// The page codes of the page control.
enum : uint32_t {
    ATTRIB_PAGE_ACCOUNT = 0,
    ATTRIB_PAGE_FACTIONS = 1,
    ATTRIB_PAGE_TITLES = 2,
    ATTRIB_PAGE_DECK = 3,  // the mobile HUD's skill deck
    ATTRIB_PAGE_NONE = 4,
};
// Notifications the window follows: an agent's professions line (p1 -> agent), the deck
// builder's agent selection (p1 = agent).
constexpr uint32_t ATTRIB_MSG_PROFESSIONS = 0x1000001D;
constexpr uint32_t ATTRIB_MSG_SELECT_AGENT = 0x10000190;
// A player's badge changed (p1 -> AttribBadgeMsg).
constexpr uint32_t ATTRIB_MSG_BADGE = 0x10000067;
struct AttribBadgeMsg {
    uint32_t agent;
    uint32_t changed;  // the badge bits that changed
    uint32_t badge;
};

// The page a new window shows from the remembered one (ATTRIB_PAGE_NONE before any): none
// gives the deck on the mobile HUD and the factions elsewhere; a remembered deck page outside
// the mobile HUD gives the factions, which are remembered instead.
uint32_t AttribFrameGetStartPage(uint32_t* remembered, bool mobileHud);
// The remembered page, process-wide (tests set it back).
uint32_t* AttribFrameRememberedPage();

// The professions line: text 767 with both names, the primary's name alone, or null (the line
// keeps its text) without a primary. Professions past the table count as none.
const char16_t* AttribFrameFormatProfessions(uint32_t primary, uint32_t secondary);
constexpr uint32_t ATTRIB_TEXT_PROFESSIONS = 767;

// The experience pane (no create parameter): child 0 the level bar, 1 and 2 the character
// stats 9 and 13. It refreshes on the stat notification for stat 0.
void AttribStatsProc(const FrameMsgHdr* hdr, void* p1, void* p2);
enum : uint32_t {
    ATTRIB_STATS_CHILD_BAR = 0,
    ATTRIB_STATS_CHILD_STAT9 = 1,
    ATTRIB_STATS_CHILD_STAT13 = 2,
};
// The bar for an experience inside its level's bounds (end 0xFFFFFFFF at the last level,
// which shows full, 1 of 1); not valid when the experience lies outside them.
struct AttribExperienceBar {
    bool valid;
    uint32_t maximum;
    uint32_t value;
};
AttribExperienceBar AttribStatsGetBar(uint32_t experience, uint32_t start, uint32_t end);
constexpr uint32_t ATTRIB_TEXT_EXPERIENCE = 776;
constexpr uint32_t ATTRIB_TEXT_TO_LEVEL = 774, ATTRIB_TEXT_TO_LEVEL_HIGH = 775;  // the latter above level 19

// The account page (no create parameter): child 2 the greeting (text 59946), child 1 the
// account name line (text 59947, hidden while the name is empty), child 4 the group of account
// values. It follows the account record's notifications.
void AttribAccountPageProc(const FrameMsgHdr* hdr, void* p1, void* p2);
enum : uint32_t {
    ATTRIB_ACCOUNT_CHILD_NAME = 1,
    ATTRIB_ACCOUNT_CHILD_GREETING = 2,
    ATTRIB_ACCOUNT_CHILD_GROUP = 4,
};
constexpr uint32_t ATTRIB_ACCOUNT_MSG_CHANGED = 0x1000002A, ATTRIB_ACCOUNT_MSG_CHANGED_B = 0x1000002B;
constexpr uint32_t ATTRIB_ACCOUNT_MSG_VALUES = 0x1000002C;
// An account value row (create parameter: the type 0 to 5 as a value): a stat line with the
// type's label and the record's word. Type 3 shows text 63456 for 0.
void AttribAccountValueProc(const FrameMsgHdr* hdr, void* p1, void* p2);
struct AttribAccountType {
    uint32_t label;
    uint32_t tip;
    uint32_t word;  // of the record, 1 to 6
};
constexpr uint32_t ATTRIB_ACCOUNT_TYPES = 6;
const AttribAccountType& AttribAccountGetType(uint32_t type);  // fatal past the table
