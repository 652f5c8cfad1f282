// The guild protocol's senders: the player's rank in the own guild guards each request; a
// refusal goes back to the window with the request's cookie instead of the message.
#include <initializer_list>

#include "Base/Rtl/Str.h"
#include "Game/Guild/Cli/GuildCli.h"
#include "Game/Guild/Cli/GuildCliInt.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Net/Msg/Msg.h"

namespace {

constexpr uint32_t GUILD_RANK_OFFICER = 4;  // the lowest rank above 3
constexpr uint32_t GUILD_RANK_LEADER = 5;

// The values are the message id and then the fields in the order of the S_ layouts in
// GuildCliMsg.cpp, with strings and GUIDs as pointers. Without a connection the request is dropped
// and no refusal is posted.
void GuildCliSend(std::initializer_list<uintptr_t> values) {
    if (MsgConn* conn = GcSrvGetConn()) MsgSendValues(conn, values.begin(), (uint32_t)values.size());
}

// False, with the refusal posted, when `allowed` is false.
bool GuildCliRefuseUnless(bool allowed, uint32_t cookie) {
    if (!allowed) GuildCliPost2(0x100000df, cookie, GUILD_REFUSED_RANK);
    return allowed;
}

// False, with the refusal posted, when the player's rank is below `rank`.
bool GuildCliRankAllows(uint32_t rank, uint32_t cookie) {
    return GuildCliRefuseUnless(GuildCliGetContext()->ownRank >= rank, cookie);
}

// A request of {cookie, name cut to `units` - 1 units}.
void GuildCliSendName(uint32_t msgId, uint32_t rank, const char16_t* name, uint32_t units, uint32_t cookie) {
    if (!GuildCliRankAllows(rank, cookie)) return;
    // Sized for the longest text sent this way, the announcement, so `units` must not exceed 256.
    // A null name goes out as an empty string.
    char16_t copy[GUILD_ANNOUNCEMENT_CHARS];
    StrCopy(copy, name ? name : u"", units);
    GuildCliSend({msgId, cookie, (uintptr_t)copy});
}

// Sends the stored GUID and kind, so the caller needs only the slot. No rank is checked. An empty
// slot is refused, and so is the reserved slot 0. The invitation stays in the table; message 0x124
// removes it.
void GuildCliAnswerInvite(uint32_t msgId, uint32_t slot, uint32_t cookie) {
    const GuildCliInvite* invite = GuildCliGetInvite(slot);
    if (!invite) return GuildCliPost2(0x100000df, cookie, GUILD_REFUSED_NO_INVITE);
    GuildCliSend({msgId, cookie, (uintptr_t)invite->guid, invite->kind});
}

}  // namespace

void GuildCliSendB3(const char16_t* name, uint32_t cookie) {
    GuildCliSendName(0xb3, GUILD_RANK_LEADER, name, GUILD_MEMBER_NAME_CHARS, cookie);
}

void GuildCliSendB4(const char16_t* name, uint32_t cookie) {
    // Asks for exactly rank 5, where GuildCliRankAllows takes 5 or more. Returning here keeps a
    // refusal from being posted twice.
    if (!GuildCliRefuseUnless(GuildCliGetContext()->ownRank == GUILD_RANK_LEADER, cookie)) return;
    GuildCliSendName(0xb4, GUILD_RANK_LEADER, name, GUILD_MEMBER_NAME_CHARS, cookie);
}

void GuildCliSendB5(const char16_t* guildName, uint32_t kind, uint32_t cookie) {
    // At rank 4, kind 0 is refused and kind 1 is sent.
    if (!GuildCliRankAllows(kind == 0 ? GUILD_RANK_LEADER : GUILD_RANK_OFFICER, cookie)) return;
    char16_t copy[GUILD_NAME_CHARS];
    StrCopy(copy, guildName ? guildName : u"", GUILD_NAME_CHARS);
    GuildCliSend({0xb5, cookie, (uintptr_t)copy, kind});
}

void GuildCliAnswerInviteA(uint32_t slot, uint32_t cookie) { GuildCliAnswerInvite(0xb6, slot, cookie); }
void GuildCliAnswerInviteB(uint32_t slot, uint32_t cookie) { GuildCliAnswerInvite(0xb7, slot, cookie); }

void GuildCliSendB8(const char16_t* name, uint32_t cookie) {
    GuildCliSendName(0xb8, GUILD_RANK_OFFICER, name, GUILD_MEMBER_NAME_CHARS, cookie);
}

void GuildCliSendB9(uint32_t value, uint32_t cookie) {
    // The field is 16 bits wide in S_B9, so higher bits are cut: 0x12345 goes out as 0x2345.
    if (GuildCliRankAllows(GUILD_RANK_LEADER, cookie)) GuildCliSend({0xb9, cookie, value & 0xffff});
}

void GuildCliSendBA(const char16_t* name, uint32_t cookie) {
    GuildCliSendName(0xba, GUILD_RANK_OFFICER, name, GUILD_MEMBER_NAME_CHARS, cookie);
}

// Sent at any rank, so the only answer is the server's.
void GuildCliSendBB(uint32_t cookie) { GuildCliSend({0xbb, cookie}); }

void GuildCliLeaveAlliance(uint32_t cookie) {
    // The leader is 0 without an alliance. A player with no guild (id 0) therefore sends nothing,
    // while one in guild 7 without an alliance still sends the request.
    if (GuildCliGetAllianceLeader() != GuildCliGetContext()->ownGuildId) GuildCliSend({0xbc, cookie});
}

void GuildCliSendBD(const char16_t* name, uint32_t cookie) {
    GuildCliSendName(0xbd, GUILD_RANK_OFFICER, name, GUILD_MEMBER_NAME_CHARS, cookie);
}

void GuildCliSetAnnouncement(const char16_t* text, uint32_t cookie) {
    GuildCliSendName(0xbe, GUILD_RANK_OFFICER, text, GUILD_ANNOUNCEMENT_CHARS, cookie);
}

void GuildCliSendBF(const char16_t* guildName, uint32_t kind, uint32_t cookie) {
    if (!GuildCliRankAllows(GUILD_RANK_OFFICER, cookie)) return;
    char16_t copy[GUILD_NAME_CHARS];
    StrCopy(copy, guildName ? guildName : u"", GUILD_NAME_CHARS);
    // The kind goes before the name here, as S_BF lays it out; 0xb5 has them the other way round.
    GuildCliSend({0xbf, cookie, kind, (uintptr_t)copy});
}
