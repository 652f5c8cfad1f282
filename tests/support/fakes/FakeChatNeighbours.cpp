// Fakes of the chat edit line's neighbours (FakeChatNeighbours.h).
#include "support/fakes/FakeChatNeighbours.h"

#include <deque>

#include "Base/Rtl/Str.h"
#include "Engine/Event/Event.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliMission.h"
#include "Game/Friend/Friend.h"
#include "Game/Guild/Cli/GuildCli.h"
#include "Game/Party/Cli/PartyCli.h"

FakeChatKnobs g_fakeChat;

namespace {

// Records handed out stay valid until the knobs are read again.
std::deque<PartyCliPlayer> s_players;
std::deque<FriendEntry> s_friends;
std::deque<GuildCliMember> s_members;

}  // namespace

uint32_t PartyCliGetPlayerCount(uint32_t partyId) { return partyId == 0 ? (uint32_t)g_fakeChat.partyPlayers.size() : 0; }

const PartyCliPlayer* PartyCliGetPlayer(uint32_t partyId, uint32_t index) {
    if (partyId != 0 || index >= g_fakeChat.partyPlayers.size()) return nullptr;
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
    const FakeChatFriend& source = g_fakeChat.friends[(*index)++];
    FriendEntry entry = {};
    entry.status = source.status;
    StrCopy(entry.characterName, source.characterName.c_str(), FRIEND_NAME_CHARS);
    s_friends.push_back(entry);
    return &s_friends.back();
}

const GuildCliMember* GuildCliMemberEnum(uint32_t* cursor) {
    if (*cursor >= g_fakeChat.guildMembers.size()) return nullptr;
    const FakeChatGuildMember& source = g_fakeChat.guildMembers[(*cursor)++];
    GuildCliMember member = {};
    member.memberValue2 = source.memberValue2;
    StrCopy(member.name2, source.name2.c_str(), GUILD_MEMBER_NAME_CHARS);
    s_members.push_back(member);
    return &s_members.back();
}

void EventAddHandler(uint32_t, EventHandler, int32_t) {}
void EventRemoveHandler(uint32_t, EventHandler) {}
