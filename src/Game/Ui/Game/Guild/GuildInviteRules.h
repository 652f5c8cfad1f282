// The invitations' rules without frames: the invite box's row by invite type (gold cost,
// texts, name length, transaction), the time a guest invitation has left, and what pressing
// the invite button does with the gold the player carries. Game thread only.
#pragma once

#include <cstdint>

struct GuildCliInvite;

enum GuildInviteType : uint32_t { GUILD_INVITE_ALLIANCE, GUILD_INVITE_GUEST, GUILD_INVITE_MEMBER, GUILD_INVITE_TYPES };

struct GuildInviteRow {
    uint32_t goldCost;
    uint32_t noGoldText;   // {10: the gold missing, 8: the name}
    uint32_t maxChars;     // of the typed name
    uint32_t transaction;  // GuildTransactionType
    uint32_t confirmText;  // {10: the cost, 8: the name}
};
const GuildInviteRow* GuildInviteGetRow(uint32_t inviteType);  // fatal from GUILD_INVITE_TYPES

// A guest invitation lasts 8 hours from its sending: what is left, in whole hours rounded up
// from an hour on, else in minutes (0 once expired). now is TimeGetMs.
struct GuildInviteTimeLeft {
    uint32_t hours;
    uint32_t minutes;
};
GuildInviteTimeLeft GuildInviteGetTimeLeft(const GuildCliInvite* invite, uint32_t now);
const char16_t* GuildInviteTimeText(GuildInviteTimeLeft left);  // scratch coded text

// Pressing the invite button: not enough gold stops the invitation before any request; a cost
// asks for confirmation; otherwise the request goes at once.
enum GuildInviteStep : uint32_t { GUILD_INVITE_STEP_NO_GOLD, GUILD_INVITE_STEP_CONFIRM, GUILD_INVITE_STEP_SEND };
GuildInviteStep GuildInviteDecide(uint32_t inviteType, uint32_t gold);
