// The UI broadcasts of the social clients, for binaries without the frame system: each goes
// to the call log as FakeSocialNeighbours.h says.
#include <cstdio>
#include <cstring>
#include <string>

#include "Engine/Frame/Frame.h"
#include "support/CallLog.h"
#include "support/fakes/FakeSocialNeighbours.h"

void FrameBroadcastMsg(uint32_t msgId, void* payload, void*) {
    char text[32];
    snprintf(text, sizeof(text), "Note(%#x", msgId);
    std::string line = text;
    auto words = g_fakeSocial.noteWords.find(msgId);
    for (int i = 0; words != g_fakeSocial.noteWords.end() && i < words->second; ++i) {
        uint32_t word;
        memcpy(&word, (const uint8_t*)payload + 4 * i, 4);
        line += "," + std::to_string(word);
    }
    CallLogAdd(line + ")");
    if (g_fakeSocial.onNote) g_fakeSocial.onNote(msgId, payload);
}
