// Shared state and helpers of the download layer's files.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Game/Download/Download.h"

namespace IDownload {

// A remembered cancelable request: sent again on resume, cancelled by the clear calls.
struct Request {
    Array<uint32_t> baseIds{64};
    uint32_t flags = 0;
    uint32_t sequence = (uint32_t)-1;  // -1 while held back
};

// Submits to the file client: the task's sequence, or -1 when held back while suspended.
uint32_t Submit(uint32_t count, const uint32_t* baseIds, uint32_t flags);
void FlushBatch();
void FreeLists();
bool FileCliRunning();  // between the start and DownloadDestroy

// Install mode of the splash loop (the game is not installed yet).
bool IsInstallMode();

}  // namespace IDownload

// Reads the program file and hands it to the self-update (or the installer in install mode).
bool DownloadApplySelfUpdate(uint32_t programFileId, bool withImageSwitch);
bool ITrackIsLoadingScreenActive();
