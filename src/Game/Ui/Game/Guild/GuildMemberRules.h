// A member entry's rules without frames: the actions its menu offers the player, with their
// texts and confirmations, and the status text it shows. Game thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Time.h"

struct GuildCliMember;

// Menu actions: the guild transaction each starts (one of the transaction types), and the
// private conversation.
constexpr uint32_t GUILD_ACTION_CONVERSATION = 19;

// What the menu offers, in order.
struct GuildMenuEntry {
    uint32_t action;
    bool enabled;
    bool separatorBefore;  // a new section follows an earlier one
    uint32_t text;         // shown with parameter 7 = `name` when `named`
    bool named;
};
constexpr uint32_t GUILD_MENU_ENTRIES = 8;

struct GuildMenuState {
    bool self;                   // the entry is the player
    uint32_t ownRank;
    uint32_t memberRank;
    bool memberOnline;
    bool leadsAllianceWithOthers;  // the own guild leads an alliance holding another guild
    uint32_t officerCount;       // members of ranks 3 to 5
};
// Fills entries (room for GUILD_MENU_ENTRIES); returns how many. The own-guild entries (action
// 3) are named by the own guild's name, the others by the character's.
uint32_t GuildMemberBuildMenu(const GuildMenuState* state, GuildMenuEntry* entries);

// The confirmation of an action (0: none, it starts at once) and whether it names the character.
uint32_t GuildMemberConfirmText(uint32_t action, bool* named);

// The text of an online status (0: none) and of an offline time: 493 under a minute.
uint32_t GuildMemberStatusTextId(uint32_t status);
// The time since an offline member was last seen, in its largest whole unit; {1, 0} when the
// server reported none (under a minute). now is TimeGetMs.
TimeDuration GuildMemberOfflineDuration(const GuildCliMember* member, uint32_t now);
const char16_t* GuildMemberOfflineText(const TimeDuration& offline);  // scratch coded text
