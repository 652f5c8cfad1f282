// The download layer before and during the game: the data archive, the single-instance
// check, the data and executable update (with the update window or headless) and its
// progress. Game thread, except where noted.
#pragma once

#include <cstdint>

// States of the headless update.
enum DownloadHeadlessState : uint32_t {
    DOWNLOAD_HEADLESS_RUNNING = 0,
    DOWNLOAD_HEADLESS_EXECUTABLE = 1,
    DOWNLOAD_HEADLESS_MANIFEST = 2,
    DOWNLOAD_HEADLESS_PATCHED = 3,
    DOWNLOAD_HEADLESS_DONE = 4,
    DOWNLOAD_HEADLESS_FAILED = 5,
};

// Results of the installation dialog.
enum DownloadInstallChoice : uint32_t {
    DOWNLOAD_INSTALL_RUN = 0,
    DOWNLOAD_INSTALL_REINSTALL = 1,
    DOWNLOAD_INSTALL_UNINSTALL = 2,
    DOWNLOAD_INSTALL_CLOSED = 3,
};

// First thread, before the event context exists.
void DownloadEnable(bool enable);
bool DownloadCheckInstance();
void DownloadDestroy();
uint32_t DownloadShowInstallMenu(const char16_t* installPath, bool uninstall, uint32_t patch);

// The data check with the update window: true goes on to the game.
bool DownloadStart(bool installMode, bool allFiles, bool fromDiscs, bool withImageSwitch, bool fqdn);
void DownloadStartHeadless(bool allFiles, bool fqdn);
uint32_t DownloadUpdateHeadless();
void DownloadPollInfo(uint32_t* phase, uint32_t* percent, uint32_t* filesRemaining);
void DownloadTrackBegin(bool waitForRequests, bool loadingScreen);
void DownloadCloseSplash();
