// The alliance page's frames: the list of the alliance's guilds by their standing (leading,
// members, invited), one category of it and one guild in it. The page reads the guild client's
// alliance entries and follows its notifications. Game thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void GuildAllianceListProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void GuildAllianceCategoryProc(const FrameMsgHdr* hdr, void* p1, void* p2);  // create parameter: the kind
void GuildAllianceMemberProc(const FrameMsgHdr* hdr, void* p1, void* p2);    // create parameter: the entry

enum : uint32_t {
    GUILD_ALLIANCE_CHILD_LIST,
    GUILD_ALLIANCE_CHILD_TABARD,
    GUILD_ALLIANCE_CHILD_INVITES,
    GUILD_ALLIANCE_CHILD_REMOVE,
    GUILD_ALLIANCE_CHILD_LEAVE,
    GUILD_ALLIANCE_CHILD_LEAVE_HALL,
    GUILD_ALLIANCE_CHILD_WITHDRAW,
    GUILD_ALLIANCE_CHILD_TRAVEL,
    GUILD_ALLIANCE_CHILD_CONFIRM,
};
enum : uint32_t {
    GUILD_ALLIANCE_MEMBER_CHILD_SELECTION,
    GUILD_ALLIANCE_MEMBER_CHILD_TABARD,
    GUILD_ALLIANCE_MEMBER_CHILD_FACTION,
    GUILD_ALLIANCE_MEMBER_CHILD_TITLE,
    GUILD_ALLIANCE_MEMBER_CHILD_JOINED,
};

// The list's messages (p1, p2).
enum : uint32_t {
    GUILD_ALLIANCE_LIST_MSG_ADD = 85,            // alliance entry
    GUILD_ALLIANCE_LIST_MSG_REMOVE = 86,         // guild id
    GUILD_ALLIANCE_LIST_MSG_UPDATE = 87,         // alliance entry
    GUILD_ALLIANCE_LIST_MSG_CLEAR = 88,
    GUILD_ALLIANCE_LIST_MSG_LEADER_VIEW = 89,    // flag
    GUILD_ALLIANCE_LIST_MSG_GET_SELECTION = 90,  // -, uint32_t* guild id (required)
};
// A category's messages.
enum : uint32_t {
    GUILD_ALLIANCE_CATEGORY_MSG_CLEAR_SELECTION = 85,
    GUILD_ALLIANCE_CATEGORY_MSG_ADD = 87,           // alliance entry
    GUILD_ALLIANCE_CATEGORY_MSG_IS_EMPTY = 88,      // -, uint32_t* (required)
    GUILD_ALLIANCE_CATEGORY_MSG_REMOVE = 89,        // guild id, uint32_t* removed (required)
    GUILD_ALLIANCE_CATEGORY_MSG_SELECT_FIRST = 90,  // -, uint32_t* guild id
    GUILD_ALLIANCE_CATEGORY_MSG_UPDATE = 91,        // alliance entry, uint32_t* found (required)
};
constexpr uint32_t GUILD_ALLIANCE_MEMBER_MSG_SET = 87;  // alliance entry

// The guild client's: the own guild left its alliance, whose list is gone.
constexpr uint32_t GUILD_MSG_ALLIANCE_RESET = 0x100000CA;
