// The guild window: the game view's floating dialog "Guild". With a guild it holds the guild
// header (title, status line, hall travel button) over four tab pages (roster, status,
// incoming invitations, alliance); without one only the unguilded invitations page. The guild
// context keeps, across openings, the last page chosen and which roster and alliance
// categories the player collapsed. Everything shown is read from the guild client when its
// notifications arrive; every change goes through a guild transaction or a notification to
// the game view. Game thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

enum GuildPage : uint32_t { GUILD_PAGE_ROSTER, GUILD_PAGE_STATUS, GUILD_PAGE_INVITES, GUILD_PAGE_ALLIANCE, GUILD_PAGES };

struct GuildContext {
    uint32_t selectedPage;         // GuildPage, chosen last in the header
    uint32_t allianceCollapsed;    // bit (1 << category type) per collapsed alliance category
    uint32_t memberCollapsed;      // bit (1 << member rank) per collapsed roster category
};

// The game context creates the context with the game view (fatal when one exists), resets it
// when the player's identity changes (fatal without one) and destroys it with the view
// (none: nothing).
void GuildContextCreate();
void GuildContextDestroy();
void GuildContextReset();
GuildContext* GuildContextGet();  // fatal without a context

// Whether the mission's region (the played mission's while observing) lets the player travel to
// a guild hall.
bool GuildIsAllianceRegion();
// Whether the player stands in the own guild's hall, which the travel buttons then leave.
bool GuildIsInOwnHallState();

// The window's procedure, placed on the floating dialog's frame.
void GuildWindowProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The guild header: the window's child 0 while the player has a guild.
void GuildNavProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Children of the window and of the header.
constexpr uint32_t GUILD_WINDOW_CHILD_CONTENT = 0;
enum : uint32_t { GUILD_NAV_CHILD_TITLE, GUILD_NAV_CHILD_STATUS, GUILD_NAV_CHILD_TRAVEL, GUILD_NAV_CHILD_PAGES };

// The guild client's notifications the window and its pages follow.
enum : uint32_t {
    GUILD_MSG_ALLIANCE_ADDED = 0x100000C8,
    GUILD_MSG_ALLIANCE_CLEARED = 0x100000C9,
    GUILD_MSG_OWN_GUILD_SET = 0x100000CB,
    GUILD_MSG_RESET = 0x100000CC,
    GUILD_MSG_READY = 0x100000CE,
    GUILD_MSG_RECORD_ADDED = 0x100000D0,
    GUILD_MSG_RECORD_CHANGED = 0x100000D1,
    GUILD_MSG_STAT1 = 0x100000D2,
    GUILD_MSG_FACTION = 0x100000D4,
    GUILD_MSG_RANK_VALUE = 0x100000D7,  // {guild id, rank value}
    GUILD_MSG_STAT2 = 0x100000DD,
    GUILD_MSG_STAT3 = 0x100000DE,
    GUILD_MSG_REFRESH = 0x100000E0,
};
// Broadcast to the game: travel to the hall of the guild with the 16-byte identifier given,
// and leave the hall.
constexpr uint32_t GUILD_MSG_HALL_TRAVEL = 0x1000017C;
constexpr uint32_t GUILD_MSG_HALL_LEAVE = 0x1000017E;
