// Fakes of the party client's other neighbours (FakePartyNeighbours.h).
#include "support/fakes/FakePartyNeighbours.h"

#include <cstdio>
#include <string>

#include "Engine/Frame/Frame.h"
#include "Game/Char/Cli/CharCli.h"
#include "support/CallLog.h"

FakePartyNeighbourKnobs g_fakePartyNeighbours;

namespace {

// Payload shapes: words, or a party id and a row pointer.
enum Shape { NONE, WORDS1, WORDS2, WORDS3, WORDS4, ROW };

Shape FakePartyShape(uint32_t code) {
    switch (code) {
        case 0x1000011d:
        case 0x1000012a: return WORDS1;
        case 0x10000114:
        case 0x1000011c:
        case 0x10000128:
        case 0x10000132:
        case 0x1000013c: return WORDS2;
        case 0x10000115: return WORDS3;
        case 0x1000011f: return WORDS4;
        case 0x1000011b:
        case 0x1000011e:
        case 0x10000123:
        case 0x10000124:
        case 0x10000125:
        case 0x10000126:
        case 0x10000127:
        case 0x10000129:
        case 0x1000013b: return ROW;
        default: return NONE;
    }
}

}  // namespace

uint32_t CharCliPlayerGetAgentId(uint32_t playerId) {
    auto found = g_fakePartyNeighbours.playerAgents.find(playerId);
    return found == g_fakePartyNeighbours.playerAgents.end() ? 0 : found->second;
}

void FrameBroadcastMsg(uint32_t msgId, void* payload, void*) {
    char text[32];
    snprintf(text, sizeof(text), "Note(%#x", msgId);
    std::string line = text;
    Shape shape = FakePartyShape(msgId);
    const uint32_t* words = (const uint32_t*)payload;
    if (shape == ROW) line += "," + std::to_string(words[0]) + ",row";
    for (int i = 0; shape >= WORDS1 && shape <= WORDS4 && i < (int)shape; ++i) line += "," + std::to_string(words[i]);
    CallLogAdd(line + ")");
}
