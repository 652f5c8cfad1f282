// The status page's panels: the message of the day, which officers edit, and the guild's
// history, newest event first. Game thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void GuildMotdProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void GuildHistoryProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void GuildHistoryLineProc(const FrameMsgHdr* hdr, void* p1, void* p2);  // create parameter: coded text

enum : uint32_t { GUILD_STATUS_CHILD_MOTD, GUILD_STATUS_CHILD_HISTORY };
enum : uint32_t {
    GUILD_MOTD_CHILD_TITLE,
    GUILD_MOTD_CHILD_AUTHOR,
    GUILD_MOTD_CHILD_MESSAGE,
    GUILD_MOTD_CHILD_EDIT,
    GUILD_MOTD_CHILD_CANCEL,
    GUILD_MOTD_CHILD_SUBMIT,
};
enum : uint32_t { GUILD_HISTORY_CHILD_TITLE, GUILD_HISTORY_CHILD_EVENTS };

// The guild client's notifications: a history event added (the event), the message of the day
// changed ({text, author}).
constexpr uint32_t GUILD_MSG_HISTORY_EVENT = 0x100000D3;
constexpr uint32_t GUILD_MSG_MOTD = 0x100000DC;
