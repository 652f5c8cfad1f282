// Fakes of the comm client's neighbours (FakeCommNeighbours.h).
#include "support/fakes/FakeCommNeighbours.h"

#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "support/CallLog.h"

FakeCommKnobs g_fakeComm;

// A player missing from the table gives null. The name of a known player is wrapped in text 8, so
// callers get coded text and not the bare name.
const char16_t* CharCliPlayerGetName(uint32_t playerId) {
    auto found = g_fakeComm.playerNames.find(playerId);
    if (found == g_fakeComm.playerNames.end()) return nullptr;
    return TextCodeFormat(8, TEXT_PARAM_STR1, found->second.c_str(), TEXT_PARAM_END);
}

int32_t NetGameClientForwardChat(const char16_t* text) {
    // Logged before the answer is given, so a forward that fails through forwardError still shows
    // in the log.
    CallLogAdd("Forward(" + CallLogUtf8(text) + ")");
    return g_fakeComm.forwardError;
}

uint32_t MissionCliGetPlayerId() { return g_fakeComm.playerId; }
uint32_t NetGameClientGetTerritory() { return g_fakeComm.territory; }
bool NetGameClientIsAuthConnected() { return g_fakeComm.authConnected; }
