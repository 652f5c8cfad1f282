// Fakes of what the chat edit line and the chat log read: the own party's player rows and
// their chat names, the local player's id, the guild client's own name and members, the
// friend table, players by name, the trade partner, the preference flags and filter level and
// the network client's notices, all from tables the test fills. What they drive is logged:
// chat lines as "Line(comm type,readable coded text)", the sound as "Sound(file id)", the
// web login's restart as "PortalLogin()". The event loop's handler list is only joined and
// left. Result texts are 1000 + the result code.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct FakeChatFriend {
    std::u16string characterName;
    uint32_t status;
    uint32_t category = 1;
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
    std::map<std::u16string, uint32_t> playersByName;  // CharCliFindPlayerByName
    std::vector<uint32_t> partyPlayerIds;              // PartyCliFindPlayer of the own party
    std::u16string tradePartner;
    std::map<uint32_t, uint32_t> prefFlags;  // PrGetFlag; 0 when absent
    uint32_t filterLevel = 1;
    std::map<uint8_t, std::u16string> notices;  // NetGameClientGetNotice by the key's first byte
};

extern FakeChatKnobs g_fakeChat;
