// Invitations: the lists of pending invitations with their accept and decline buttons, and the
// invite box with which officers invite a character or a guild. Game thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The invite box; create parameter: the invite type (GuildInviteType).
void GuildInviteEditProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The gold display the invite box shows its cost with ("Gold", set by
// GUILD_GOLD_MSG_SET_AMOUNT): the view's, which lives above the guild window; none set, no
// cost shows. Set before a box is built.
void GuildInviteSetGoldProc(FrameProc proc);
constexpr uint32_t GUILD_GOLD_MSG_SET_AMOUNT = 85;  // p1 = amount
constexpr uint32_t GUILD_GOLD_STYLE = 0x21000;

// A list of the pending invitations of one kind (create parameter: the kind, a
// GuildInviteType) with its accept and decline buttons, and one invitation in it.
void GuildInvitationListProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void GuildInvitationProc(const FrameMsgHdr* hdr, void* p1, void* p2);  // create parameter: the record

enum : uint32_t {
    GUILD_INCOMING_CHILD_CREATE_TITLE,
    GUILD_INCOMING_CHILD_CREATE,
    GUILD_INCOMING_CHILD_MEMBER,
    GUILD_INCOMING_CHILD_GUEST,
};
enum : uint32_t {
    GUILD_INVITATIONS_CHILD_HEADER,
    GUILD_INVITATIONS_CHILD_LIST,
    GUILD_INVITATIONS_CHILD_ACCEPT,
    GUILD_INVITATIONS_CHILD_DECLINE,
};
enum : uint32_t {
    GUILD_INVITATION_CHILD_GUILD,
    GUILD_INVITATION_CHILD_INVITER,
    GUILD_INVITATION_CHILD_TIME,
    GUILD_INVITATION_CHILD_SELECT,
};
enum : uint32_t {
    GUILD_INVITE_EDIT_CHILD_BUTTON,
    GUILD_INVITE_EDIT_CHILD_EDIT,
    GUILD_INVITE_EDIT_CHILD_GOLD,
    GUILD_INVITE_EDIT_CHILD_ERROR,
    GUILD_INVITE_EDIT_CHILD_CONFIRM,
};

// The guild client's invitation notifications: one added (the record), one removed ({key}).
constexpr uint32_t GUILD_MSG_INVITE_ADDED = 0x100000D5;
constexpr uint32_t GUILD_MSG_INVITE_REMOVED = 0x100000D6;
