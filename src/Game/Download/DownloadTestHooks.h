// Test knobs of the download layer.
#pragma once

#include <cstdint>

// The folder that holds the data archive (ending in '/'; null: the executable's folder).
void DownloadTestSetArchiveDir(const char16_t* dir);
// Replaces the 500 ms pause between tries to open the archive; attempt counts from 1.
void DownloadTestSetRetryProc(void (*proc)(uint32_t attempt));
// Error windows go to proc instead of the screen (null: shown again).
void DownloadTestSetErrorProc(void (*proc)(const char* text));
// The splash loop's windows come from factory instead (null: the real ones).
class CDnLoopWindow;
void DownloadTestSetWindowFactory(CDnLoopWindow* (*factory)(bool installMode));
