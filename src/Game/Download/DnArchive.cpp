/*
 * Opens the data archive at start, makes it the default and keeps it open until the last reference
 * is released. DownloadCheckInstance is the way in: it finishes a pending patch, then looks for
 * another running instance and only then opens the archive. A read-only snapshot is opened beside
 * it if there is one, and the program runs without it too. Each DownloadArchiveOpen adds a
 * reference even when it fails or opens nothing, so each needs its own DownloadArchiveRelease. The
 * getters may be used only between a successful open and the last release.
 */
#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/Install/In.h"
#include "Base/Os/Win32/OsFile.h"
#include "Base/Os/Win32/OsPatch.h"
#include "Base/Os/Win32/OsSingleInstance.h"
#include "Base/Os/Win32/Path.h"
#include "Base/Os/Win32/Product.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Str.h"
#include "Game/Const/Const.h"
#include "Game/Download/DnInternal.h"
#include "Game/Download/DnWindow.h"
#include "Game/Download/Download.h"
#include "Game/Download/DownloadTestHooks.h"
#include "Game/Param/Param.h"

// The data archive and the single-instance rule at start. First thread, no property
// context current: the default archive may change only there.

static constexpr uint32_t DN_ARCHIVE_TRIES = 10;
// Ten tries have nine waits between them, so one name takes about 4.5 seconds before it is given
// up.
static constexpr uint32_t DN_ARCHIVE_RETRY_MS = 500;
// Further instances (with the several-instances switch) take Tv2.dat to Tv4.dat.
static constexpr uint32_t DN_ARCHIVE_NAMES = 4;
// The title of every download window, which a later start looks for to raise this one.
static const char16_t DN_INSTANCE_NAME[] = u"Torvane Corvald";

static HArchive s_archive;
static ExeFileArchive* s_archiveInterface;
static HArchive s_snapshot;
static ExeFileArchive* s_snapshotInterface;
static uint32_t s_archiveRefCount;

static char16_t s_testDir[PATH_MAX_CHARS];
static void (*s_retryProc)(uint32_t attempt);

void DownloadTestSetArchiveDir(const char16_t* dir) { StrCopy(s_testDir, dir ? dir : u"", arrsize(s_testDir)); }

void DownloadTestSetRetryProc(void (*proc)(uint32_t attempt)) { s_retryProc = proc; }

// folder + "Tv" + suffix + extension
static void DnArchivePath(char16_t* out, uint32_t chars, const char16_t* suffix, const char16_t* extension) {
    // A test directory replaces the program's folder as soon as it holds any text.
    if (s_testDir[0]) StrCopy(out, s_testDir, chars);
    else PathGetExeDir(out, chars);
    StrCat(out, ProductGetShortName(), chars);
    StrCat(out, suffix, chars);
    StrCat(out, extension, chars);
}

// Returns null in two ways: with giveUp set, the caller stops without a message; without it, the
// tries ran out and the next name or the error message follows.
static HArchive DnArchiveTry(const char16_t* path, bool multiInstance, bool* giveUp) {
    for (uint32_t attempt = 1; attempt <= DN_ARCHIVE_TRIES; ++attempt) {
        uint32_t error = 0;
        HArchive archive = ArchiveOpen(path, FILE_OPEN_READ | FILE_OPEN_WRITE, &error, DnRepairProgress);
        if (archive) return archive;
        LogMsg(LOG_ERROR, u"Unable to open archive %s [%u]", path, error);
        // Without the rights to write here, waiting will not help, and the installer has
        // already told the user.
        if (attempt == 1 && !multiInstance && !InIsAdmin()) {
            *giveUp = true;
            return nullptr;
        }
        // No wait after the last try, as nothing follows it.
        if (attempt == DN_ARCHIVE_TRIES) break;
        if (s_retryProc) s_retryProc(attempt);
        else IoSleep(DN_ARCHIVE_RETRY_MS);
    }
    return nullptr;
}

bool DownloadArchiveOpen(bool open) {
    // Counted before anything can fail, so that the release in DownloadDestroy has its match on
    // every path.
    ++s_archiveRefCount;
    // An open archive is shared, and a call with false only reports whether there is one.
    if (s_archive || !open) return s_archive != nullptr;

    char16_t path[PATH_MAX_CHARS];
    DnArchivePath(path, arrsize(path), u"", u".snapshot");
    uint32_t error = 0;
    s_snapshot = ArchiveOpen(path, FILE_OPEN_READ | FILE_OPEN_READ_ONLY, &error, nullptr);

    bool multiInstance = ParamGetFlag(PARAM_FLAG_MULTI_INSTANCE) != 0;
    HArchive archive = nullptr;
    bool giveUp = false;
    char16_t firstPath[PATH_MAX_CHARS];
    // The names end in nothing, 2, 3 and 4. Without the several-instances switch the loop stops
    // after the first, so a busy archive is an error there instead of a reason to take another.
    for (uint32_t name = 1; name <= DN_ARCHIVE_NAMES && !archive && !giveUp; ++name) {
        char16_t suffix[4] = {};
        if (name > 1) StrPrintf(suffix, arrsize(suffix), u"%u", name);
        DnArchivePath(path, arrsize(path), suffix, u".dat");
        if (name == 1) StrCopy(firstPath, path, arrsize(firstPath));
        archive = DnArchiveTry(path, multiInstance, &giveUp);
        if (!multiInstance) break;
    }
    if (!archive) {
        if (!giveUp) {
            char text[1024];
            // Names the first path, though with several instances the last one tried was another.
            StrPrintfA(text, arrsize(text), ConstTxtEmbGet(TEXTEMB_UNABLE_TO_OPEN_ARCHIVE), firstPath);
            DownloadShowError(text);
        }
        // A failed open keeps no snapshot, so a later call can start afresh.
        if (s_snapshot) {
            HandleClose(HandleOf(s_snapshot));
            s_snapshot = nullptr;
        }
        return false;
    }

    // Never opened to every user here: files keep their default permissions.
    OsFileAllowEveryone(path);
    ArchiveSetDefault(archive);
    if (s_snapshot) ArchiveAdd(s_snapshot);
    s_archive = archive;
    s_archiveInterface = ArchiveGetStorage(archive).archive;
    // Null if there is no snapshot, which DownloadArchiveGetStatic passes on.
    s_snapshotInterface = s_snapshot ? ArchiveGetStorage(s_snapshot).archive : nullptr;
    return true;
}

void DownloadArchiveRelease() {
    ASSERT(s_archiveRefCount);
    // Only the last release closes anything.
    if (--s_archiveRefCount) return;
    if (s_archive) {
        // Delayed writing ends while the handle is still open, and the default is cleared before
        // the close so that it does not name a closed archive.
        ArchiveSetDeferredWrite(s_archive, false);
        ArchiveSetDefault(nullptr);
        HandleClose(HandleOf(s_archive));
        s_archive = nullptr;
        s_archiveInterface = nullptr;
    }
    if (s_snapshot) {
        HandleClose(HandleOf(s_snapshot));
        s_snapshot = nullptr;
        s_snapshotInterface = nullptr;
    }
}

ExeFileArchive* DownloadArchiveGetPrimary() {
    ASSERT(s_archiveInterface);
    ASSERT(s_archiveRefCount);
    return s_archiveInterface;
}

ExeFileArchive* DownloadArchiveGetStatic() {
    // Checks the main archive and not the snapshot, as a null snapshot is a valid answer.
    ASSERT(s_archiveInterface);
    ASSERT(s_archiveRefCount);
    return s_snapshotInterface;
}

void DownloadArchiveSetDeferredWrite(bool deferred) {
    ASSERT(s_archive);
    ASSERT(s_archiveRefCount);
    ArchiveSetDeferredWrite(nullptr, deferred);
}

bool DownloadCheckInstance() {
    ASSERT(PropIsDefault());
    if (!OsPatchCompleteStartup()) {
        // Opens nothing but takes the reference that the release at the end gives back.
        DownloadArchiveOpen(false);
        return false;
    }
    if (!ParamGetFlag(PARAM_FLAG_MULTI_INSTANCE)) {
        uint32_t failed = 0;
        uint32_t other = OsSingleInstanceWait(DN_INSTANCE_NAME, &failed);
        // Another instance that was found without a failure ends this start silently.
        if (other && failed) DownloadShowError(ConstTxtEmbGet(TEXTEMB_ALREADY_RUNNING));
        if (other) {
            DownloadArchiveOpen(false);
            return false;
        }
    }
    return DownloadArchiveOpen(true);
}
