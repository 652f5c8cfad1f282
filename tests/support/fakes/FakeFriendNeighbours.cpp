// Fakes of the friend list's requests to the network client, logged as calls
// ("FriendUpdate(character,friend,state)", "FriendUpdateById(guid byte 0,friend,state)",
// "FriendLookup(guid byte 0,name)", "OnlineStatus(s)"). The event loop's handler list, which
// the friend list only joins and leaves, is FakeFriendEvents.cpp (binaries with the frame
// harness take FakeFrameEvents.cpp instead).
#include <string>

#include "Game/Net/Cli/NetGameClient.h"
#include "support/CallLog.h"

uint32_t NetGameClientFriendUpdate(const char16_t* characterName, const char16_t* friendName, uint32_t state) {
    CallLogAdd("FriendUpdate(" + CallLogUtf8(characterName) + "," + CallLogUtf8(friendName) + "," +
               std::to_string(state) + ")");
    return 0;
}

uint32_t NetGameClientFriendUpdateById(const uint8_t friendId[16], const char16_t* name, uint32_t state) {
    CallLogAdd("FriendUpdateById(" + std::to_string(friendId[0]) + "," + CallLogUtf8(name) + "," +
               std::to_string(state) + ")");
    return 0;
}

uint32_t NetGameClientFriendLookup(const uint8_t id[16], const char16_t* name) {
    CallLogAdd("FriendLookup(" + std::to_string(id[0]) + "," + CallLogUtf8(name) + ")");
    return 0;
}

void NetGameClientSetOnlineStatus(uint32_t status) { CallLogAdd("OnlineStatus(" + std::to_string(status) + ")"); }
