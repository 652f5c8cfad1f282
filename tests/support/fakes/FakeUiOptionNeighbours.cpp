/*
 * Backs the chat filter level and the language rule with one global, g_fakeUiOptions; a level is
 * stored unclamped, so the next read returns exactly what was set.
 */
#include "support/fakes/FakeUiOptionNeighbours.h"

#include <string>

#include "Game/Pref/Pref.h"
#include "Game/Pref/PrefChat.h"
#include "support/CallLog.h"

FakeUiOptionKnobs g_fakeUiOptions;

uint32_t PrGetChatFilterLevel() { return g_fakeUiOptions.chatFilterLevel; }
void PrSetChatFilterLevel(uint32_t level) {
    g_fakeUiOptions.chatFilterLevel = level;
    CallLogAdd("ChatFilter(" + std::to_string(level) + ")");
}
bool ChatIsLanguageAllowed(uint32_t language) { return language != g_fakeUiOptions.chatRefusedLanguage; }
