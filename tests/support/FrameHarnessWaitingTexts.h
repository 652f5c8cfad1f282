// Coded texts that stay as set: one string file for every coded text to wait on, which
// nothing loads, so the tests read the texts back. Apart from FrameHarnessText.h because it
// needs the real text engine, which the frame system's own tests fake.
#pragma once

#include <cstdint>

#include "Engine/Text/Text.h"

// Registered once per process: the text context outlives the harnesses.
inline void FrameTestWaitingTexts() {
    static bool s_done = false;
    if (s_done) return;
    s_done = true;
    static const char16_t PATH[] = {1, 1, 0};
    static const char16_t* const PATHS[] = {PATH};
    TextSetDownloadFunc([](uint32_t) {}, 4096);
    TextSetLanguageFiles(TextGetLanguage(), 1, PATHS);
}
