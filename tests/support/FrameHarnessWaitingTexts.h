// Coded texts that stay as set: one string file for every coded text to wait on, which
// nothing loads, so the tests read the texts back. Apart from FrameHarnessText.h because it
// needs the real text engine, which the frame system's own tests fake.
#pragma once

#include <cstdint>

#include "Engine/Text/Text.h"

// Registered once per process: the text context outlives the harnesses. Files another test
// of the binary set first (the game's own) are kept.
inline void FrameTestWaitingTexts() {
    static bool s_done = false;
    if (s_done || TextGetLanguageFileCount(TextGetLanguage())) return;
    s_done = true;
    static const char16_t PATH[] = {1, 1, 0};
    // Enough files for every text id of the game's tables (the highest near 101000).
    static const char16_t* const PATHS[] = {PATH, PATH, PATH, PATH, PATH, PATH, PATH, PATH, PATH,
                                            PATH, PATH, PATH, PATH, PATH, PATH, PATH, PATH, PATH,
                                            PATH, PATH, PATH, PATH, PATH, PATH, PATH};
    TextSetDownloadFunc([](uint32_t) {}, 4096);
    TextSetLanguageFiles(TextGetLanguage(), (uint32_t)(sizeof(PATHS) / sizeof(PATHS[0])), PATHS);
}
