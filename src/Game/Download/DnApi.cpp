#include "Game/Download/Download.h"

// The data are taken as they are: nothing is fetched until the file client exists, so
// every check passes and the headless update finishes at once.

void DownloadEnable(bool) {}
bool DownloadCheckInstance() { return true; }
void DownloadDestroy() {}
uint32_t DownloadShowInstallMenu(const char16_t*, bool, uint32_t) { return DOWNLOAD_INSTALL_CLOSED; }

bool DownloadStart(bool, bool, bool, bool, bool) { return true; }
void DownloadStartHeadless(bool, bool) {}
uint32_t DownloadUpdateHeadless() { return DOWNLOAD_HEADLESS_DONE; }

void DownloadPollInfo(uint32_t* phase, uint32_t* percent, uint32_t* filesRemaining) {
    *phase = 0;
    *percent = 100;
    *filesRemaining = 0;
}

void DownloadTrackBegin(bool, bool) {}
void DownloadCloseSplash() {}
