// What the options window reads beside the preference tables: the chat filter level the
// store gives (set by the test, shown clamped by the window) and the chat's language rule
// (every language but the refused one). PrSetChatFilterLevel stores the level and logs
// "ChatFilter(n)".
#pragma once

#include <cstdint>

struct FakeUiOptionKnobs {
    uint32_t chatFilterLevel = 1;
    uint32_t chatRefusedLanguage = 7;  // ChatIsLanguageAllowed refuses it
};

extern FakeUiOptionKnobs g_fakeUiOptions;
