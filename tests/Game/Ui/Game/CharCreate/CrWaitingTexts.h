// The creation pages' captions in UI tests: one string file their texts wait on, which nothing
// loads, so coded texts stay as set. The text context outlives the harnesses: registered once
// per process (an inline function's static is one for every test file).
#pragma once

#include "Engine/Text/Text.h"

inline void CrWaitingTexts() {
    static bool s_done = false;
    if (s_done) return;
    s_done = true;
    static const char16_t PATH[] = {1, 1, 0};
    static const char16_t* const PATHS[] = {PATH};
    TextSetDownloadFunc([](uint32_t) {}, 4096);
    TextSetLanguageFiles(TextGetLanguage(), 1, PATHS);
}
