#include "Game/Download/DnSplash.h"

#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/Install/In.h"
#include "Base/Os/Win32/Install/InFolder.h"
#include "Base/Os/Win32/OsFile.h"
#include "Base/Os/Win32/OsPatch.h"
#include "Base/Os/Win32/Path.h"
#include "Base/Os/Win32/Product.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/ExeFile.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Game/Const/Const.h"
#include "Game/Download/DnInternal.h"
#include "Game/Download/Download.h"
#include "Game/Download/DownloadTestHooks.h"
#include "Net/FileCli/FileCli.h"

// The start-up update loop: checks through the file client whether the executable is
// current, downloads and applies a new one when it is not, optionally installs the archive
// from discs, and downloads the start-up manifest, showing progress in its window. Game
// thread, before the game starts.

namespace {

enum SplashState : uint32_t {
    SPLASH_PROGRAM_ID = 0,
    SPLASH_PROGRAM_FILE = 1,
    SPLASH_SELF_UPDATE = 2,
    SPLASH_DISCS = 3,
    SPLASH_MANIFEST = 4,
    SPLASH_DONE = 5,
    SPLASH_FAILED = 6,
    SPLASH_STATES
};

constexpr uint32_t SPLASH_TURN_MS = 10;

}  // namespace

static bool s_installMode;
static char16_t s_installFolder[DN_INSTALL_FOLDER_CHARS];
static CDnLoopWindow* s_dlg;
static CDnLoopWindow* (*s_windowFactory)(bool installMode);

void DownloadTestSetWindowFactory(CDnLoopWindow* (*factory)(bool installMode)) { s_windowFactory = factory; }

bool IDownload::IsInstallMode() { return s_installMode; }

char16_t* DnSplashInstallFolder() { return s_installFolder; }

void DownloadCloseSplash() {
    delete s_dlg;
    s_dlg = nullptr;
}

// The self-update writes beside the executable: a folder this user cannot write to stops
// the update early rather than after the download.
static bool DnSplashCanWriteExeFolder() {
    char16_t exePath[PATH_MAX_CHARS];
    PathGetExePath(exePath, arrsize(exePath));
    for (uint32_t i = 0; i < 2; ++i) {
        char16_t path[PATH_MAX_CHARS];
        StrCopy(path, exePath, arrsize(path));
        if (i == 0) StrCat(path, u".tmp", arrsize(path));
        else StrPrintf(path + StrLen(path), arrsize(path) - StrLen(path), u".%03u", 0u);
        // A file made only for this test goes again: nothing is written into it here.
        bool existed = PathIsFile(path);
        uint32_t error = 0;
        ExeStandaloneFile* file = ExeStandaloneOpen(path, FILE_OPEN_WRITE, &error);
        if (file) {
            ExeStandaloneRelease(file);
            if (!existed) OsDeleteFile(path);
            return true;
        }
        if (error == IO_ERROR_ACCESS && !InIsAdmin()) return false;
    }
    return true;
}

// Downloaded code is never started here, so the hand-over refuses the image. The image is
// kept where the player can find it, and the player is told (tell) or the log says that
// this client is too old to go on.
static void DnSplashKeepProgramImage(const void* image, uint32_t bytes, uint32_t programFileId, bool tell) {
    char16_t folder[PATH_MAX_CHARS], name[32], path[PATH_MAX_CHARS];
    InGetUserDataPath(folder, arrsize(folder));
    PathCombine(folder, folder, u"Updates", arrsize(folder));
    StrPrintf(name, arrsize(name), u"%s-%08X", ProductGetShortName(), programFileId);
    PathCombine(path, folder, name, arrsize(path));
    bool saved = PathCreateDirectory(folder, PATH_CREATE_PARENTS) == 0 && OsPatch(path, image, bytes, 0);
    char text[PATH_MAX_CHARS * 3 + 256];
    if (saved) {
        StrPrintfA(text, arrsize(text),
                   "A newer version of %S is required to play. It was downloaded and saved to\n%S\n"
                   "This version does not install it: please install the new version.",
                   ProductGetName(), path);
    } else {
        StrPrintfA(text, arrsize(text),
                   "A newer version of %S is required to play. It was downloaded but could not be saved to\n%S",
                   ProductGetName(), path);
    }
    if (tell) DownloadShowError(text);  // logged there too
    else LogMsgA(LOG_ERROR, "%s", text);
}

bool DownloadApplySelfUpdate(uint32_t programFileId, bool withImageSwitch) {
    uint32_t error = 0;
    HFile file = FileOpenId(programFileId, FILE_OPEN_READ, &error);
    ASSERT(file);
    uint32_t bytes = 0;
    const void* image = FileLockData(file, &bytes);
    char16_t target[PATH_MAX_CHARS];
    // The executable has no extension on this system.
    PathCombine(target, s_installFolder, ProductGetShortName(), arrsize(target));
    bool applied;
    if (s_installMode) {
        applied = InInstall(image, bytes, target, withImageSwitch);
    } else {
        applied = OsPatchApply(image, bytes, target, withImageSwitch) != 0;
        if (!applied && bytes) DnSplashKeepProgramImage(image, bytes, programFileId, true);
    }
    FileUnlockData(file, image);
    HandleClose(HandleOf(file));
    return applied;
}

void DownloadApplyProgramUpdate(bool withImageSwitch) {
    uint32_t programFileId = 0;
    FileCliGetProgramFileId(&programFileId);
    uint32_t error = 0;
    HFile file = FileOpenId(programFileId, FILE_OPEN_READ, &error);
    ASSERT(file);
    uint32_t bytes = 0;
    const void* image = FileLockData(file, &bytes);
    char16_t target[PATH_MAX_CHARS];
    char16_t folder[PATH_MAX_CHARS];
    InGetDefaultInstallFolder(arrsize(folder), folder);
    PathCombine(target, folder, ProductGetShortName(), arrsize(target));
    if (!OsPatchApply(image, bytes, target, withImageSwitch) && bytes)
        DnSplashKeepProgramImage(image, bytes, programFileId, false);
    FileUnlockData(file, image);
    HandleClose(HandleOf(file));
}

// Follows a request task: its state, read again once the progress reports complete so that
// a task finished by this very update is seen.
static uint32_t DnSplashTaskState(uint32_t sequence, FileCliProgress* progress) {
    uint32_t state = FileCliGetTaskState(sequence);
    if (FileCliGetProgress(progress) == FILECLI_STATE_COMPLETE) state = FileCliGetTaskState(sequence);
    return state;
}

bool DownloadSplashRun(bool installMode, bool allFiles, bool fromDiscs, bool withImageSwitch) {
    if (!DownloadArchiveGetStatic()) {
        s_installMode = installMode;
        if (installMode && !InIsAdmin()) return false;
    } else {
        s_installMode = false;
    }
    InGetDefaultInstallFolder(arrsize(s_installFolder), s_installFolder);

    uint32_t state = SPLASH_PROGRAM_ID;
    uint32_t fcState = (uint32_t)-1;
    uint32_t programFileId = 0;
    uint32_t sequence = 0;
    bool requested = false;
    FileCliProgress progress{};
    for (;; IoSleep(SPLASH_TURN_MS)) {
        // A file client that cannot go on ends the update, and the start with it.
        if (FileCliGetFailure()) {
            DownloadCloseSplash();
            return false;
        }
        switch (state) {
            case SPLASH_PROGRAM_ID:
                FileCliUpdate();
                fcState = FileCliGetProgramFileId(&programFileId);
                if (FileCliGetProgress(&progress) == FILECLI_STATE_COMPLETE)
                    fcState = FileCliGetProgramFileId(&programFileId);
                if (fcState == FILECLI_STATE_CONNECT_FAILURE) {
                    state = SPLASH_FAILED;
                } else if (fcState == FILECLI_STATE_COMPLETE) {
                    bool current = programFileId == ConstProgramFileId();
                    if (!current && !DnSplashCanWriteExeFolder()) {
                        DownloadCloseSplash();
                        return false;
                    }
                    state = (!s_installMode && current) ? SPLASH_DISCS : SPLASH_PROGRAM_FILE;
                }
                break;
            case SPLASH_PROGRAM_FILE:
            case SPLASH_MANIFEST:
                if (!requested) {
                    requested = true;
                    if (state == SPLASH_PROGRAM_FILE) {
                        sequence = FileCliRequestProgram();
                    } else {
                        uint32_t count = 0;
                        const uint32_t* ids = ConstManifestGet(0, &count);
                        sequence = FileCliRequestFiles(ids, count, allFiles ? 0x42 : 2);
                    }
                }
                FileCliUpdate();
                fcState = DnSplashTaskState(sequence, &progress);
                if (fcState == FILECLI_STATE_CONNECT_FAILURE) state = SPLASH_FAILED;
                else if (fcState == FILECLI_STATE_COMPLETE) {
                    state = state == SPLASH_PROGRAM_FILE ? SPLASH_SELF_UPDATE : SPLASH_DONE;
                    requested = false;
                }
                break;
            case SPLASH_DISCS:
                if (fromDiscs || s_installMode) {
                    DownloadCloseSplash();
                    if (!DownloadInstallFromDiscs()) return false;
                }
                state = SPLASH_MANIFEST;
                break;
            default: break;
        }

        if (!s_dlg) {
            s_dlg = s_windowFactory ? s_windowFactory(s_installMode) : DnSplashCreateWindow(s_installMode);
            DownloadTrackBegin(false, false);
        }
        ASSERT_TEXT(fcState != (uint32_t)-1, "state != (EFileCliState)-1");
        ASSERT_TEXT(s_dlg, "s_dlg");
        if (!s_dlg->Update(fcState, progress)) {
            DownloadCloseSplash();
            return false;
        }

        if (state == SPLASH_SELF_UPDATE && s_dlg->Ready()) {
            if (DownloadApplySelfUpdate(programFileId, withImageSwitch) || !s_installMode) {
                DownloadCloseSplash();
                return false;
            }
            s_dlg->ShowInstallFailure();
            state = SPLASH_FAILED;
        } else if (state == SPLASH_DONE) {
            s_dlg->Redraw();
            return !allFiles;
        }
    }
}
