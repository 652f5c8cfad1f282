// Coded texts stay as set in the guild window's tests: string files that nothing loads, enough
// for every id the window shows.
#pragma once

#include "Engine/Text/Text.h"

inline void GuildTestWaitingTexts() {
    static bool s_done = false;
    if (s_done) return;
    s_done = true;
    static const char16_t PATH[] = {1, 1, 0};
    static const char16_t* const PATHS[30] = {PATH, PATH, PATH, PATH, PATH, PATH, PATH, PATH, PATH, PATH,
                                              PATH, PATH, PATH, PATH, PATH, PATH, PATH, PATH, PATH, PATH,
                                              PATH, PATH, PATH, PATH, PATH, PATH, PATH, PATH, PATH, PATH};
    TextSetDownloadFunc([](uint32_t) {}, 4096);
    TextSetLanguageFiles(TextGetLanguage(), 30, PATHS);
}
