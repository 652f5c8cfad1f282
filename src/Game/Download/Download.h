// The download layer: what the game sees of content download. It opens the data archive at
// start (with the single-instance rule), starts and stops the file client, takes file
// requests with flags that say how urgent and how cancelable they are, batches and
// suspends them, reports progress to listeners, converts downloaded files by type before
// the store writes them, and runs the start-up update with its splash window or headless.
// Game thread, except the archive functions and DownloadCheckInstance/DownloadDestroy,
// which run on the first thread while no property context is current.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"

struct ExeFileArchive;
struct FileCliProgress;

// States of the headless update.
enum DownloadHeadlessState : uint32_t {
    DOWNLOAD_HEADLESS_RUNNING = 0,     // waiting for the program file id
    DOWNLOAD_HEADLESS_EXECUTABLE = 1,  // the program file downloads
    DOWNLOAD_HEADLESS_MANIFEST = 2,    // the start-up manifest downloads
    DOWNLOAD_HEADLESS_PATCHED = 3,     // the program update was started: quit
    DOWNLOAD_HEADLESS_DONE = 4,
    DOWNLOAD_HEADLESS_FAILED = 5,
    DOWNLOAD_HEADLESS_STATES
};

// Results of the installation menu.
enum DownloadInstallChoice : uint32_t {
    DOWNLOAD_INSTALL_RUN = 0,  // run (or patch) the installed copy
    DOWNLOAD_INSTALL_REINSTALL = 1,
    DOWNLOAD_INSTALL_UNINSTALL = 2,
    DOWNLOAD_INSTALL_CLOSED = 3,
    DOWNLOAD_INSTALL_CHOICES
};

// Request flags.
constexpr uint32_t DOWNLOAD_FLAG_CANCELABLE = 0x1;            // remembered in cancelable list A
constexpr uint32_t DOWNLOAD_FLAG_COMMIT = 0x2;                // the progress tracker stops waiting for requests
constexpr uint32_t DOWNLOAD_FLAG_NO_DEPENDENCIES = 0x4;       // the base ids alone
constexpr uint32_t DOWNLOAD_FLAG_LOW_PRIORITY = 0x8;          // must also be cancelable
constexpr uint32_t DOWNLOAD_FLAG_HIGH_PRIORITY = 0x10;        // neither: normal priority
constexpr uint32_t DOWNLOAD_FLAG_ALL_FILES = 0x20;            // every file of the dependency table
constexpr uint32_t DOWNLOAD_FLAG_CANCELABLE_EXTRA = 0x10000;  // remembered in list B (wins over 0x1)

// Download modes (DownloadSetMode).
constexpr uint32_t DOWNLOAD_MODES = 5;

// Progress tracker states (DownloadTrackGetInfo).
enum DownloadTrackState : uint32_t {
    DOWNLOAD_TRACK_CONNECTING = 0,
    DOWNLOAD_TRACK_UNUSED = 1,
    DOWNLOAD_TRACK_DOWNLOADING = 2,
    DOWNLOAD_TRACK_DECOMPRESSING = 3,
    DOWNLOAD_TRACK_LOADING = 4,
    DOWNLOAD_TRACK_FAILED = 5,
    DOWNLOAD_TRACK_STATES
};
constexpr uint32_t DOWNLOAD_TRACK_MAX = 4096;  // the progress value when everything is in

// --- Start and end (first thread) ----------------------------------------------------------

// Disabling frees the cancelable lists; a disabled layer starts at once and fetches nothing.
void DownloadEnable(bool enable);
bool DownloadIsEnabled();
// Before the event context exists: completes a pending self-update, makes sure this is the
// only instance (raising the running one's window when not) and opens the data archive.
// False: the start ends (an error window has told the user where that was needed).
bool DownloadCheckInstance();
// No property context may be current: closes the splash, stops the file client, releases
// the archive and frees the lists.
void DownloadDestroy();

// --- The start-up update (game thread) --------------------------------------------------

// Starts the file client and runs the splash loop: true when the game may start.
bool DownloadStart(bool installMode, bool allFiles, bool fromDiscs, bool withImageSwitch, bool fqdn);
// The same start without a window; then one DownloadUpdateHeadless per frame.
void DownloadStartHeadless(bool allFiles, bool fqdn);
uint32_t DownloadUpdateHeadless();  // a DOWNLOAD_HEADLESS_* state
// Destroys a splash window that DownloadSplashRun left open (allFiles).
void DownloadCloseSplash();
// The modal installer menu (a DOWNLOAD_INSTALL_* choice).
uint32_t DownloadShowInstallMenu(const char16_t* location, bool noRun, uint32_t patch);
// A modal error window with an "OK" button; returns when it is pressed or closed. The
// text goes to the log too, and the run counts as failed (ExeSetExitCode): each such
// error ends the start.
void DownloadShowError(const char* text);
// Copies the archive from the installation discs; false when the user cancelled.
bool DownloadInstallFromDiscs();
// Reads the downloaded program file and hands it to the self-update.
void DownloadApplyProgramUpdate(bool withImageSwitch);

// --- Per frame ----------------------------------------------------------------------------

// Flushes the batch, then runs the file client's frame work; a file client that cannot go
// on ends the program (EventQuit). The start's update and the headless update end as
// failed instead.
bool DownloadUpdate();
bool DownloadUpdateStore();  // the file client's frame work alone (the loading screen)

// --- Requests -------------------------------------------------------------------------------

void DownloadRequestFiles(uint32_t count, const uint32_t* baseIds, uint32_t flags);
// Flushes the batch, cancels every unfinished cancelable task and forgets both lists.
void DownloadClearRequests();
void DownloadRequestManifest();
void DownloadRequestManifestUrgent();
// Cancels the urgent requests not yet under way, forgets them and asks for the current
// manifest's files again (a map load starts its own urgent requests over this way).
void DownloadResetUrgent();
// 0 and 3: requests go out at once; 1, 2 and 4 batch them (4 also narrows the window).
// Another mode is fatal.
void DownloadSetMode(uint32_t mode);
// While suspended cancelable requests are held back, and resuming sends them again.
void DownloadSuspend(bool suspend);
bool DownloadIsActive();  // some request's files are not all in yet
// Whether low-priority requests (DOWNLOAD_FLAG_LOW_PRIORITY) are held back now: while the
// layer is suspended or the loading screen waits, such a request must not be made.
bool DownloadIsHoldingBack();

// Listeners run once, on the game thread, from DownloadPoll: atCompletion ones when the
// file client finished everything, the others once every requested file is downloaded.
// Without active downloads a listener runs at once.
typedef void (*DownloadListener)();
void DownloadAddListener(DownloadListener callback, bool atCompletion);
void DownloadRemoveListener(DownloadListener callback);
// Runs the file client, the listeners, and reports the tracker's percent (0-100) and
// value (0-4096); PollInfo reports its state, percent and files remaining (-1: unknown).
void DownloadPoll(uint32_t* percent, uint32_t* value);
void DownloadPollInfo(uint32_t* state, uint32_t* percent, uint32_t* filesRemaining);

// --- Progress tracker (process-wide, game thread) --------------------------------------------

// waitForRequests freezes the value until a request with DOWNLOAD_FLAG_COMMIT arrives;
// loadingScreen forbids low-priority requests meanwhile.
void DownloadTrackBegin(bool waitForRequests, bool loadingScreen);
void DownloadTrackEnd();
void DownloadTrackCommit();
bool DownloadIsLoadingScreen();
// From a file-client state and progress record: a key that changes whenever something shown
// changes, percent 0-100, value 0-4096 (never lower than before while tracking), a
// DOWNLOAD_TRACK_* state, bytes received, bytes per second, and the files still to convert
// (-1: unknown).
void DownloadTrackGetInfo(uint32_t fcState, const FileCliProgress& progress, uint32_t* key, uint32_t* percent,
                          uint32_t* value, uint32_t* state, uint32_t* bytes, uint32_t* rate, uint32_t* filesRemaining);
void DownloadTrackGetBytes(uint32_t fcState, const FileCliProgress& progress, uint32_t* bytes);

// --- The data archive (first thread) ----------------------------------------------------------

// Takes a reference; with open set, opens the archive on the first call (retrying, with an
// error window when it cannot). False when the archive is not open.
bool DownloadArchiveOpen(bool open);
void DownloadArchiveRelease();
ExeFileArchive* DownloadArchiveGetPrimary();
ExeFileArchive* DownloadArchiveGetStatic();  // the snapshot beside it, or null
void DownloadArchiveSetDeferredWrite(bool deferred);

// --- Conversion of downloaded files (the store's thread) ---------------------------------------

void DnBloatFile(uint32_t fileId, uint32_t bytes, const void* data, uint32_t* failed, Array<uint8_t>* newData,
                 uint32_t* state);
uint32_t DnBloatGetFlags(uint32_t bytes, const void* data);
