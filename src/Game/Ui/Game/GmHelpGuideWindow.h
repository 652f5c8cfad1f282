// The help guide's window: a search row over a scrolling page of link groups. The page holds
// the general links and five groups that follow the player (quests and mission, guilds,
// missions and skills met lately, professions and skill bar); each group is a header over a
// list of web links, refilled from the clients whenever they announce a change. Closing a
// group's header is remembered for every later guide while any group lives. Interactive
// thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void GmHelpGuideDlgProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void GmHelpGuidePageProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// A group; the create parameter is its type (below HELP_ENTRY_GROUP_TYPES).
void HelpEntryGroupProc(const FrameMsgHdr* hdr, void* p1, void* p2);

enum : uint32_t {
    GM_HELP_GUIDE_CHILD_SEARCH_BUTTON = 0,
    GM_HELP_GUIDE_CHILD_SEARCH_EDIT = 1,
    GM_HELP_GUIDE_CHILD_SEPARATOR = 2,
    GM_HELP_GUIDE_CHILD_VIEW = 3,
};
enum : uint32_t {
    GM_HELP_GUIDE_PAGE_CHILD_GENERAL = 0,  // the list of the general links' group
    GM_HELP_GUIDE_PAGE_CHILD_GROUPS = 1,   // the list of the other groups
    GM_HELP_GUIDE_PAGE_CHILD_GENERAL_TITLE = 2,
    GM_HELP_GUIDE_PAGE_CHILD_GROUPS_TITLE = 3,
};
enum HelpEntryGroupType : uint32_t {
    HELP_ENTRY_GROUP_QUESTS,
    HELP_ENTRY_GROUP_GUILDS,
    HELP_ENTRY_GROUP_RECENT_MISSIONS,
    HELP_ENTRY_GROUP_RECENT_SKILLS,
    HELP_ENTRY_GROUP_PROFESSIONS,
    HELP_ENTRY_GROUP_GENERAL,
    HELP_ENTRY_GROUP_TYPES
};
enum : uint32_t {
    HELP_ENTRY_GROUP_CHILD_HEADER = 0,
    HELP_ENTRY_GROUP_CHILD_LIST = 1,
};
constexpr uint32_t HELP_ENTRY_GROUP_MSG_GET_AVAILABLE = 85;  // p2 -> uint32_t: 1 when a link can open
constexpr uint32_t HELP_ENTRY_GROUP_NOTIFY_AVAILABLE = 7;    // p1 1: the first link came, 0: the last went
constexpr uint32_t HELP_ENTRY_GROUP_STYLE_HEADER = 0x1000;   // the group has a header
constexpr uint32_t HELP_GUIDE_RECENT_SKILLS_SHOWN = 10;
constexpr uint32_t HELP_GUIDE_SEARCH_CHARS = 256;
