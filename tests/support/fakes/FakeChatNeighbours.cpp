// Fakes of the chat edit line's neighbours (FakeChatNeighbours.h).
#include "support/fakes/FakeChatNeighbours.h"

#include <deque>

#include "Base/Rtl/Str.h"
#include <cstring>

#include "Engine/Event/Event.h"
#include "Engine/Sound/SndPlay.h"
#include "Base/Rtl/Exe/File.h"
#include "Game/Comm/CommCli.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Pref/Pref.h"
#include "Game/Trade/Cli/TradeCli.h"
#include "support/CallLog.h"
#include "support/FrameHarnessText.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliMission.h"
#include "Game/Friend/Friend.h"
#include "Game/Guild/Cli/GuildCli.h"
#include "Game/Party/Cli/PartyCli.h"

// Feeds the chat code from tables in one global knob struct and logs what that code sends out.
// Simple lookups read the tables directly, with 0, null or false for a missing entry. Queries that
// return records build a new one per call from the current table row, so a test can change the
// tables between calls without altering records already handed out.
FakeChatKnobs g_fakeChat;

namespace {

// Records handed out stay valid until the knobs are read again.
std::deque<PartyCliPlayer> s_players;
// A deque keeps its elements in place when it grows at the end, where a vector could move them and
// break earlier pointers. Nothing here removes entries.
std::deque<FriendEntry> s_friends;
std::deque<GuildCliMember> s_members;

}  // namespace

uint32_t PartyCliGetPlayerCount(uint32_t partyId) { return partyId == 0 ? (uint32_t)g_fakeChat.partyPlayers.size() : 0; }

const PartyCliPlayer* PartyCliGetPlayer(uint32_t partyId, uint32_t index) {
    if (partyId != 0 || index >= g_fakeChat.partyPlayers.size()) return nullptr;
    // Filled by position: player id, 0, then the flags, so the order depends on the field order of
    // PartyCliPlayer.
    s_players.push_back({g_fakeChat.partyPlayers[index].first, 0, g_fakeChat.partyPlayers[index].second});
    return &s_players.back();
}

const char16_t* CharCliPlayerGetPlainNameForChat(uint32_t playerId) {
    auto found = g_fakeChat.chatNames.find(playerId);
    return found == g_fakeChat.chatNames.end() ? nullptr : found->second.c_str();
}

uint32_t MissionCliGetPlayerId() { return g_fakeChat.localPlayer; }

const char16_t* GuildCliGetOwnGuildText() { return g_fakeChat.ownName.empty() ? nullptr : g_fakeChat.ownName.c_str(); }

FriendEntry* FriendNext(uint32_t* index) {
    if (*index >= g_fakeChat.friends.size()) return nullptr;
    // Steps the caller's index past the row being returned. A walk starts at 0 and ends with null,
    // which leaves the index at the table's size.
    const FakeChatFriend& source = g_fakeChat.friends[(*index)++];
    FriendEntry entry = {};
    entry.status = source.status;
    StrCopy(entry.characterName, source.characterName.c_str(), FRIEND_NAME_CHARS);
    s_friends.push_back(entry);
    return &s_friends.back();
}

const GuildCliMember* GuildCliMemberEnum(uint32_t* cursor) {
    if (*cursor >= g_fakeChat.guildMembers.size()) return nullptr;
    // With two members, cursor 0 yields the first and becomes 1, then 1 yields the second and
    // becomes 2, and the next call returns null.
    const FakeChatGuildMember& source = g_fakeChat.guildMembers[(*cursor)++];
    GuildCliMember member = {};
    member.memberValue2 = source.memberValue2;
    StrCopy(member.name2, source.name2.c_str(), GUILD_MEMBER_NAME_CHARS);
    s_members.push_back(member);
    return &s_members.back();
}

FriendEntry* FriendFindByCharacter(const char16_t* characterName) {
    for (const FakeChatFriend& source : g_fakeChat.friends) {
        // The match is exact, including case, and the first of several equal names wins.
        if (source.characterName != characterName) continue;
        FriendEntry entry = {};
        entry.status = source.status;
        // Records from FriendNext leave this field at 0.
        entry.category = source.category;
        StrCopy(entry.characterName, source.characterName.c_str(), FRIEND_NAME_CHARS);
        s_friends.push_back(entry);
        // The caller gets a copy, so writing through the pointer does not change the knobs.
        return &s_friends.back();
    }
    return nullptr;
}

uint32_t CharCliFindPlayerByName(const char16_t* name) {
    auto found = g_fakeChat.playersByName.find(name);
    return found == g_fakeChat.playersByName.end() ? 0 : found->second;
}

bool PartyCliFindPlayer(uint32_t partyId, uint32_t playerId, uint32_t* index) {
    // The position comes from partyPlayerIds, a separate table from the partyPlayers that
    // PartyCliGetPlayer indexes. A test using both has to fill them in the same order. The index
    // is written only on a match: with ids {7, 9}, looking for 9 sets it to 1.
    for (uint32_t i = 0; partyId == 0 && i < g_fakeChat.partyPlayerIds.size(); ++i) {
        if (g_fakeChat.partyPlayerIds[i] != playerId) continue;
        *index = i;
        return true;
    }
    return false;
}

uint32_t TradeCliIsPartner(const char16_t* name) {
    // The emptiness test keeps an empty name from matching while no partner is set.
    return !g_fakeChat.tradePartner.empty() && g_fakeChat.tradePartner == name ? 1 : 0;
}

uint32_t PrGetFlag(uint32_t pref) {
    auto found = g_fakeChat.prefFlags.find(pref);
    return found == g_fakeChat.prefFlags.end() ? 0 : found->second;
}

uint32_t PrGetChatFilterLevel() { return g_fakeChat.filterLevel; }

uint32_t NetGameClientGetNotice(const uint8_t key[16], NetNotice* info) {
    auto found = g_fakeChat.notices.find(key[0]);
    // Cleared before the result is known, so a failed lookup also leaves a zeroed notice.
    memset(info, 0, sizeof(*info));
    if (found == g_fakeChat.notices.end()) return 0;
    StrCopy(info->name, found->second.c_str(), NET_CHARACTER_NAME_CHARS);
    return 1;
}

void NetGameClientPortalLogin(const char16_t*, const char16_t*, const char16_t*) { CallLogAdd("PortalLogin()"); }

HSound SndPlay(const char16_t* name, uint32_t) {
    // The name is an archive path, logged as the file id it encodes.
    CallLogAdd("Sound(" + std::to_string(ExtractArchiveFileId(name, nullptr)) + ")");
    return HSound{};
}

void CommCliShowCodedMessage(uint32_t commType, const char16_t* codedText) {
    CallLogAdd("Line(" + std::to_string(commType) + "," + FrameTestReadableText(codedText) + ")");
}

bool CommCliShowServerMessage(uint32_t commType, const char16_t* codedText) {
    // Shares the log form of the local message, so the log does not tell the two apart.
    CommCliShowCodedMessage(commType, codedText);
    return true;
}

// Code 5 gives text 1005, which lets a test trace a logged line back to its result code.
uint32_t CommCliGetResultText(uint32_t resultCode) { return 1000 + resultCode; }

// Handlers are not stored, so a test has to deliver events itself.
void EventAddHandler(uint32_t, EventHandler, int32_t) {}
void EventRemoveHandler(uint32_t, EventHandler) {}
