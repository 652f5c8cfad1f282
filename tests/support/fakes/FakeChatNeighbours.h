// Fakes of what the chat edit line reads to offer completion names: the own party's player
// rows and their chat names, the local player's id, the guild client's own name and members,
// and the friend table, all from tables the test fills; and the event loop's handler list,
// which the edit line only joins and leaves.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct FakeChatFriend {
    std::u16string characterName;
    uint32_t status;
};
struct FakeChatGuildMember {
    std::u16string name2;
    uint32_t memberValue2;
};

struct FakeChatKnobs {
    std::vector<std::pair<uint32_t, uint32_t>> partyPlayers;  // {player id, flags} of the own party
    std::map<uint32_t, std::u16string> chatNames;             // CharCliPlayerGetPlainNameForChat
    uint32_t localPlayer = 0;                                 // MissionCliGetPlayerId
    std::u16string ownName;                                   // GuildCliGetOwnGuildText; null when empty
    std::vector<FakeChatFriend> friends;
    std::vector<FakeChatGuildMember> guildMembers;
};

extern FakeChatKnobs g_fakeChat;
