// The roster's frames: the list of rank categories, one category (header, hint, invite box and
// its member entries) and one member entry (name, status, action menu and tooltip). The page
// feeds the list from the guild client's member notifications; every frame re-reads the
// member record by its key. Game thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void GuildMemberListProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void GuildMemberCategoryProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void GuildMemberProc(const FrameMsgHdr* hdr, void* p1, void* p2);  // create parameter: the member record
void GuildMemberTipProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The member's action menu: its button skin (base: the drop menu's button, 32 x 16) and its
// entries (base: the drop menu's entry, at least 16 high).
void GuildMemberMenuBtnProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void GuildMemberMenuEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The roster page's children.
enum : uint32_t { GUILD_ROSTER_CHILD_MEMBERS, GUILD_ROSTER_CHILD_TABARD };
// The category list's one child: the scrolled view whose page lists the categories.
constexpr uint32_t GUILD_CATEGORY_LIST_CHILD_VIEW = 0;
// A category's children.
enum : uint32_t { GUILD_CATEGORY_CHILD_HEADER, GUILD_CATEGORY_CHILD_INVITE, GUILD_CATEGORY_CHILD_LIST, GUILD_CATEGORY_CHILD_HINT };
// A member entry's children.
enum : uint32_t { GUILD_MEMBER_CHILD_MENU, GUILD_MEMBER_CHILD_NAME, GUILD_MEMBER_CHILD_STATUS, GUILD_MEMBER_CHILD_CONFIRM };

// The members list's messages (p1, p2).
enum : uint32_t {
    GUILD_MEMBERS_MSG_ADD = 85,          // member record: added and the category's title recounted
    GUILD_MEMBERS_MSG_ADD_QUIET = 86,    // member record: added, the title left for GUILD_MEMBERS_MSG_RECOUNT
    GUILD_MEMBERS_MSG_RECOUNT = 87,
    GUILD_MEMBERS_MSG_REMOVE = 88,       // key
    GUILD_MEMBERS_MSG_UPDATE = 89,       // member record
    GUILD_MEMBERS_MSG_CLEAR = 90,
    GUILD_MEMBERS_MSG_OFFICER_VIEW = 91, // flag
    GUILD_MEMBERS_MSG_GET_SELECTION = 92,  // -, uint32_t* key (required)
    GUILD_MEMBERS_MSG_TICK = 93,
};

// A category's messages.
enum : uint32_t {
    GUILD_CATEGORY_MSG_CLEAR_SELECTION = 85,
    GUILD_CATEGORY_MSG_IS_EMPTY = 87,     // -, uint32_t* (required)
    GUILD_CATEGORY_MSG_ADD = 88,          // member record
    GUILD_CATEGORY_MSG_ADD_QUIET = 89,    // member record
    GUILD_CATEGORY_MSG_RECOUNT = 90,
    GUILD_CATEGORY_MSG_REMOVE = 91,       // key, uint32_t* removed (required)
    GUILD_CATEGORY_MSG_UPDATE = 92,       // member record, uint32_t* found (required)
    GUILD_CATEGORY_MSG_SELECT_FIRST = 93, // -, uint32_t* key
    GUILD_CATEGORY_MSG_TICK = 94,         // TimeGetMs
    GUILD_CATEGORY_MSG_GET_COUNTS = 95,   // -, GuildCategoryCounts* (required)
};

// A member entry's messages.
enum : uint32_t {
    GUILD_MEMBER_MSG_GET_STATUS = 87,  // -, uint32_t* (required)
    GUILD_MEMBER_MSG_SET = 88,         // member record
    GUILD_MEMBER_MSG_TICK = 89,        // TimeGetMs
};

// Notifications of a category to the list and of the list to the page.
constexpr uint32_t GUILD_CATEGORY_NOTIFY_ACTIVATED = 9;  // an entry double-clicked
constexpr uint32_t GUILD_CATEGORY_NOTIFY_SELECTING = 8;
constexpr uint32_t GUILD_CATEGORY_NOTIFY_SELECTED = 10;  // p1 the key (0: none)
constexpr uint32_t GUILD_LIST_NOTIFY_ACTIVATED = 7;
constexpr uint32_t GUILD_LIST_NOTIFY_SELECTED = 8;  // p1 the key (0: none)

// The guild client's member notifications and the own rank's change.
enum : uint32_t {
    GUILD_MSG_OWN_RANK = 0x100000CF,
    GUILD_MSG_MEMBER_ADDED = 0x100000D8,    // member record
    GUILD_MSG_MEMBER_REMOVED = 0x100000D9,  // key
    GUILD_MSG_MEMBER_CHANGED = 0x100000DA,  // member record
};
// Broadcast to the game view: a private conversation with the character named.
constexpr uint32_t GUILD_MSG_CONVERSATION = 0x10000092;

struct MathRect;
struct MathVec2;
// The layout of a roster or alliance category: header, then indented hint, invite box and
// entries stacked below it. With occupied it only measures, adding what the parts take.
void GuildCategoryPlace(uint32_t frameId, MathRect* rect, MathVec2* occupied);
