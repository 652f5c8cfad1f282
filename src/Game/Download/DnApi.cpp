/*
 * Turns requests for files into file client tasks, follows them until they end and then runs the
 * listeners. A request goes out at once in mode 0 and otherwise waits in the batch, which many
 * entry points flush first so that earlier requests leave before later ones. Requests with a
 * cancelable flag are also recorded in one of two lists, and suspending, resuming and clearing
 * work on these records. DnPoll drives the file client and the listeners, while the headless
 * update steps through its own states. All of them share s_dn, and a start call must create the
 * file client before the updates can do anything.
 */
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Event/Event.h"
#include "Game/Const/Const.h"
#include "Game/Download/DnInternal.h"
#include "Game/Download/DnSplash.h"
#include "Game/Download/Download.h"
#include "Net/FileCli/FileCli.h"

// Requests, their batch and the two cancelable lists, listeners, the file client's life
// and the headless update. Game thread, except DownloadDestroy (first thread).

namespace {

struct State {
    bool disabled = false;
    bool active = false;  // set by every submitted request, cleared once all are downloaded
    bool suspended = false;
    bool fileCliCreated = false;
    // 0 sends a request at once; any other value collects requests in the batch.
    uint32_t mode = 0;
    Array<uint32_t> batch{64};
    // One set of flags holds for the whole batch, so a request with other flags flushes it first.
    uint32_t batchFlags = 0;
    Array<IDownload::Request*> lists[2];     // A (DOWNLOAD_FLAG_CANCELABLE), B (.._EXTRA)
    Array<::DownloadListener> listeners[2];  // at completion, all downloaded
    uint32_t headless = DOWNLOAD_HEADLESS_RUNNING;
    uint32_t headlessSequence = 0;
    bool headlessAllFiles = false;
};

}  // namespace

static State s_dn;

// The file client holds this table from the start until DownloadDestroy, which sets it back to
// null once the client is gone.
static const FileCliBloat s_bloat = {DnBloatGetFlags, DnBloatFile};

// Builds the client's flags from a priority (0 low, 1 normal, 2 high) with the option bits added
// to it. Low wins over high if both are set. High priority with all files gives 2 |
// FILECLI_REQUEST_ALL_FILES.
static uint32_t DnFileCliFlags(uint32_t flags) {
    uint32_t out = 1;
    if (flags & DOWNLOAD_FLAG_LOW_PRIORITY) out = 0;
    else if (flags & DOWNLOAD_FLAG_HIGH_PRIORITY) out = 2;
    if (flags & DOWNLOAD_FLAG_NO_DEPENDENCIES) out |= FILECLI_REQUEST_NO_DEPENDENCIES;
    if (flags & DOWNLOAD_FLAG_ALL_FILES) out |= FILECLI_REQUEST_ALL_FILES;
    return out;
}

// A request that carries a cancelable flag is remembered so that suspending, resuming and
// the clear calls can reach its task.
static void DnRecord(uint32_t count, const uint32_t* baseIds, uint32_t flags, uint32_t sequence) {
    uint32_t list;
    // A request with both flags goes to list B only, so no record is in two lists.
    if (flags & DOWNLOAD_FLAG_CANCELABLE_EXTRA) list = 1;
    else if (flags & DOWNLOAD_FLAG_CANCELABLE) list = 0;
    else return;
    // The list owns the record until DnFreeList deletes it. It keeps its own copy of the ids,
    // because resuming needs them after the batch was emptied.
    IDownload::Request* request = new IDownload::Request;
    request->baseIds.AddN(baseIds, count);
    request->flags = flags;
    request->sequence = sequence;
    s_dn.lists[list].Add(request);
}

// Frees the records only: their tasks run on unless DnCancelList came first.
static void DnFreeList(uint32_t list) {
    for (uint32_t i = 0; i < s_dn.lists[list].Count(); ++i) delete s_dn.lists[list][i];
    s_dn.lists[list].Free();
}

static void DnCancelList(uint32_t list) {
    for (uint32_t i = 0; i < s_dn.lists[list].Count(); ++i) {
        IDownload::Request* request = s_dn.lists[list][i];
        // -1 marks a request held back or cancelled by a suspend, which has no task to cancel.
        if (request->sequence == (uint32_t)-1) continue;
        // States from COMPLETE upwards are final, whether the task succeeded or not, so only lower
        // ones are cancelled.
        if (FileCliGetTaskState(request->sequence) < FILECLI_STATE_COMPLETE) FileCliCancel(request->sequence);
    }
}

// Sends the files and returns the task's sequence, or -1 for a cancelable request while suspended.
// The caller records that -1 too, and resuming then sends the request from its record.
uint32_t IDownload::Submit(uint32_t count, const uint32_t* baseIds, uint32_t flags) {
    ASSERT(count && DownloadIsEnabled());
    // Low priority work has to be cancelable, so that it can be stopped when something more
    // pressing comes.
    ASSERT(!(flags & DOWNLOAD_FLAG_LOW_PRIORITY) ||
           (flags & (DOWNLOAD_FLAG_CANCELABLE | DOWNLOAD_FLAG_CANCELABLE_EXTRA)));
    ASSERT(!(flags & DOWNLOAD_FLAG_LOW_PRIORITY) || !ITrackIsLoadingScreenActive());
    if (s_dn.suspended && (flags & (DOWNLOAD_FLAG_CANCELABLE | DOWNLOAD_FLAG_CANCELABLE_EXTRA))) return (uint32_t)-1;
    uint32_t sequence = FileCliRequestFiles(baseIds, count, DnFileCliFlags(flags));
    // Set only when a task was really made; a request held back by a suspend leaves it as it was.
    s_dn.active = true;
    return sequence;
}

void IDownload::FlushBatch() {
    if (!s_dn.batch.Count()) return;
    uint32_t flags = s_dn.batchFlags;
    uint32_t sequence = Submit(s_dn.batch.Count(), s_dn.batch.Ptr(), flags);
    DnRecord(s_dn.batch.Count(), s_dn.batch.Ptr(), flags, sequence);
    // Emptied last, as both calls above read the ids from the batch's own memory.
    s_dn.batch.SetCount(0);
    if (flags & DOWNLOAD_FLAG_COMMIT) DownloadTrackCommit();
}

bool IDownload::FileCliRunning() { return s_dn.fileCliCreated; }

void IDownload::FreeLists() {
    DnFreeList(0);
    DnFreeList(1);
}

// Switching off drops the records without cancelling their tasks.
void DownloadEnable(bool enable) {
    s_dn.disabled = !enable;
    if (!enable) IDownload::FreeLists();
}

bool DownloadIsEnabled() { return !s_dn.disabled; }

bool DownloadIsActive() { return s_dn.active; }

void DownloadRequestFiles(uint32_t count, const uint32_t* baseIds, uint32_t flags) {
    if (!count || s_dn.disabled) return;
    // The waiting batch leaves first if the new request cannot join it, which keeps the order of
    // the requests and lets no id travel under another request's flags.
    if (s_dn.batch.Count() && (s_dn.mode == 0 || s_dn.batchFlags != flags)) IDownload::FlushBatch();
    if (s_dn.mode != 0) {
        s_dn.batch.AddN(baseIds, count);
        s_dn.batchFlags = flags;
        return;
    }
    uint32_t sequence = IDownload::Submit(count, baseIds, flags);
    DnRecord(count, baseIds, flags, sequence);
    if (flags & DOWNLOAD_FLAG_COMMIT) DownloadTrackCommit();
}

void DownloadClearRequests() {
    // Batched requests must become tasks and records first, or the cancelling below would miss
    // them.
    IDownload::FlushBatch();
    DnCancelList(0);
    DnCancelList(1);
    IDownload::FreeLists();
}

// Goes through DownloadRequestFiles, so the list may wait in the batch, and an empty one is
// ignored.
static void DnRequestManifestList(uint32_t list, uint32_t flags) {
    uint32_t count = 0;
    const uint32_t* ids = ConstManifestGet(list, &count);
    DownloadRequestFiles(count, ids, flags);
}

void DownloadRequestManifest() {
    DnCancelList(1);
    DnFreeList(1);
    // With no cancelable flag this request is not recorded, so later clear calls and suspends
    // leave it alone.
    DnRequestManifestList(1, 0);
}

void DownloadRequestManifestUrgent() {
    DnCancelList(1);
    DnFreeList(1);
    DnRequestManifestList(1, DOWNLOAD_FLAG_CANCELABLE_EXTRA);
    // The second list differs in its flags, so in a batching mode its arrival sends the first one.
    // The cancelable flag is needed here because Submit asserts it for low priority.
    DnRequestManifestList(2, DOWNLOAD_FLAG_CANCELABLE_EXTRA | DOWNLOAD_FLAG_LOW_PRIORITY);
}

void DownloadResetUrgent() {
    // The manifest is asked for (at once, past any batch) before the old requests are
    // cancelled: the new task then shares every file still on its way, so the file client
    // keeps waiting for it. Cancelled first, the client would be left without a task and tell
    // the server to drop what it was sending, and the files dropped would be asked for again
    // only when something else reached the server.
    IDownload::FlushBatch();
    DnRequestManifestList(1, 0);
    // Sends the manifest if the mode put it in the batch; in mode 0 it is already out and this
    // does nothing.
    IDownload::FlushBatch();
    DnCancelList(1);
    DnFreeList(1);
}

void DownloadSetMode(uint32_t mode) {
    // What was collected under the old mode goes out before the client changes its own mode.
    IDownload::FlushBatch();
    uint32_t fileCliMode;
    // Modes 0 and 3 give the client the same setting, yet mode 3 still collects requests in the
    // batch.
    switch (mode) {
        case 0:
        case 3: fileCliMode = 1; break;
        case 1:
        case 2: fileCliMode = 2 | FILECLI_MODE_LOW_PRIORITY; break;
        case 4: fileCliMode = 2 | FILECLI_MODE_LOW_PRIORITY | FILECLI_MODE_SMALL_WINDOW; break;
        default: FATAL_SWITCH(mode);
    }
    s_dn.mode = mode;
    FileCliSetMode(fileCliMode);
}

bool DownloadIsHoldingBack() { return s_dn.suspended || ITrackIsLoadingScreenActive(); }

void DownloadSuspend(bool suspend) {
    // Must change before the loop: on resume, Submit would otherwise still turn the cancelable
    // requests away with -1.
    s_dn.suspended = suspend;
    for (Array<IDownload::Request*>& list : s_dn.lists) {
        if (!suspend) {
            // Each record gets the sequence of its new task, so later cancels reach the right one.
            for (uint32_t i = 0; i < list.Count(); ++i)
                list[i]->sequence = IDownload::Submit(list[i]->baseIds.Count(), list[i]->baseIds.Ptr(), list[i]->flags);
            continue;
        }
        // Finished records go, keeping the others in their order.
        uint32_t kept = 0;
        // Compacts in place: of records a, b, c with b finished, a stays at 0, c moves to 1 and
        // the count becomes 2.
        for (uint32_t i = 0; i < list.Count(); ++i) {
            IDownload::Request* request = list[i];
            if (request->sequence != (uint32_t)-1) {
                if (FileCliGetTaskState(request->sequence) >= FILECLI_STATE_COMPLETE) {
                    delete request;
                    continue;
                }
                FileCliCancel(request->sequence);
                request->sequence = (uint32_t)-1;  // its task is gone: resume sends it again
            }
            list[kept++] = request;
        }
        list.SetCount(kept);
    }
}

// Sets are kept sorted by address, so a listener is found by a binary search and joins once.
static uint32_t DnListenerFind(const Array<::DownloadListener>& set, ::DownloadListener callback, bool* found) {
    uint32_t lo = 0, hi = set.Count();
    // Ends at the first entry not below the callback, which is also where it would be inserted.
    // With entries 10 and 30 and callback 20: mid 1 sets hi to 1, mid 0 sets lo to 1, so the
    // result is 1 and not found.
    while (lo < hi) {
        uint32_t mid = (lo + hi) / 2;
        if ((uintptr_t)set[mid] < (uintptr_t)callback) lo = mid + 1;
        else hi = mid;
    }
    *found = lo < set.Count() && set[lo] == callback;
    return lo;
}

void DownloadAddListener(DownloadListener callback, bool atCompletion) {
    // A batched request must count as active here, or the callback would run before its files were
    // even asked for.
    IDownload::FlushBatch();
    // With nothing on its way the callback runs now and is not stored.
    if (!s_dn.active) {
        callback();
        return;
    }
    Array<::DownloadListener>& set = s_dn.listeners[atCompletion ? 0 : 1];
    bool found;
    uint32_t at = DnListenerFind(set, callback, &found);
    if (found) return;
    set.New();
    // Opens a gap from the end down: 10, 30 and a new slot become 10, 30, 30, and then 20 is
    // written at index 1.
    for (uint32_t i = set.Count() - 1; i > at; --i) set[i] = set[i - 1];
    set[at] = callback;
}

// Moves the later entries down instead of swapping in the last, since the search needs them
// sorted.
static void DnListenerRemoveAt(Array<::DownloadListener>& set, uint32_t at) {
    for (uint32_t i = at; i + 1 < set.Count(); ++i) set[i] = set[i + 1];
    set.SetCount(set.Count() - 1);
}

void DownloadRemoveListener(DownloadListener callback) {
    // A callback can be in both sets, so both are searched.
    for (Array<::DownloadListener>& set : s_dn.listeners) {
        bool found;
        uint32_t at = DnListenerFind(set, callback, &found);
        if (found) DnListenerRemoveAt(set, at);
    }
}

// Each runs after it left its set, so it may add itself again or remove others.
static void DnRunListeners(Array<::DownloadListener>& set) {
    // The count is read anew on each turn because a callback may change the set; taking from the
    // end leaves the rest sorted.
    while (set.Count()) {
        ::DownloadListener callback = set[set.Count() - 1];
        set.SetCount(set.Count() - 1);
        callback();
    }
}

// Updates the client once and runs the listeners that are due. Having all files downloaded and
// being complete are two separate steps, and the second is looked at only once the first holds.
static uint32_t DnPoll(FileCliProgress* progress) {
    IDownload::FlushBatch();
    FileCliUpdate();
    uint32_t state = FileCliGetProgress(progress);
    if (progress->downloadIndex == progress->totalFileCount) {
        // Cleared before the listeners run, so that a request made by one of them can set it
        // again.
        s_dn.active = false;
        DnRunListeners(s_dn.listeners[1]);
        if (state == FILECLI_STATE_COMPLETE) {
            // While suspended the records are still needed, as resuming sends its requests from
            // them.
            if (!s_dn.suspended) IDownload::FreeLists();
            DnRunListeners(s_dn.listeners[0]);
        }
    }
    return state;
}

void DownloadPoll(uint32_t* percent, uint32_t* value) {
    FileCliProgress progress{};
    // With download off the client is not touched: the state counts as complete and the progress
    // stays zero.
    uint32_t fcState = s_dn.disabled ? (uint32_t)FILECLI_STATE_COMPLETE : DnPoll(&progress);
    uint32_t key, state, bytes, rate, files;
    DownloadTrackGetInfo(fcState, progress, &key, percent, value, &state, &bytes, &rate, &files);
}

void DownloadPollInfo(uint32_t* state, uint32_t* percent, uint32_t* filesRemaining) {
    FileCliProgress progress{};
    uint32_t fcState = s_dn.disabled ? (uint32_t)FILECLI_STATE_COMPLETE : DnPoll(&progress);
    uint32_t key, value, bytes, rate;
    DownloadTrackGetInfo(fcState, progress, &key, percent, &value, state, &bytes, &rate, filesRemaining);
}

bool DownloadUpdate() {
    if (s_dn.disabled) return false;
    IDownload::FlushBatch();
    // The flush above comes before this test, so batched requests are handed on even when there is
    // no client to update.
    if (!s_dn.fileCliCreated) return false;
    bool finished = FileCliUpdate();
    // In the game: a file client that cannot go on ends the program in order (it has
    // logged why, and the next start fetches what it lacked).
    if (FileCliGetFailure()) EventQuit();
    return finished;
}

// Only moves the client on: it flushes no batch, runs no listeners and does not look for a
// failure.
bool DownloadUpdateStore() {
    if (s_dn.disabled || !s_dn.fileCliCreated) return false;
    return FileCliUpdate();
}

// --- Start and end -----------------------------------------------------------------------

static void DnStartFileCli(bool fqdn) {
    // Set before the client exists, so that no file can arrive without its conversion.
    FileCliSetBloat(&s_bloat);
    FileCliCreate(DownloadArchiveGetPrimary(), DownloadArchiveGetStatic(), fqdn ? 1 : 0);
    s_dn.fileCliCreated = true;
    // Requests collected before the start go out now that there is a client to take them.
    IDownload::FlushBatch();
    s_dn.mode = 0;
    FileCliSetMode(1);
}

bool DownloadStart(bool installMode, bool allFiles, bool fromDiscs, bool withImageSwitch, bool fqdn) {
    if (s_dn.disabled) return true;
    DnStartFileCli(fqdn);
    return DownloadSplashRun(installMode, allFiles, fromDiscs, withImageSwitch);
}

void DownloadStartHeadless(bool allFiles, bool fqdn) {
    // Reset even with download off, so a second start does not see the result of the first.
    s_dn.headless = DOWNLOAD_HEADLESS_RUNNING;
    s_dn.headlessSequence = 0;
    s_dn.headlessAllFiles = allFiles;
    if (s_dn.disabled) return;
    DnStartFileCli(fqdn);
}

uint32_t DownloadUpdateHeadless() {
    ASSERT(!PropIsDefault() && PropIsInteractive());
    // Nothing is fetched with download off: the data are taken as they are.
    if (s_dn.disabled) return DOWNLOAD_HEADLESS_DONE;
    FileCliUpdate();
    // Checked on each call, so a client failure replaces whatever state was reached.
    if (FileCliGetFailure()) s_dn.headless = DOWNLOAD_HEADLESS_FAILED;
    // Learns the server's program file id, then fetches either a new program or the manifest, and
    // ends as PATCHED, DONE or FAILED. Each call takes at most one step, so the caller has to keep
    // calling.
    switch (s_dn.headless) {
        case DOWNLOAD_HEADLESS_RUNNING: {
            uint32_t programFileId = 0;
            if (FileCliGetProgramFileId(&programFileId) < FILECLI_STATE_COMPLETE) break;
            // The answer is in but names no program, so there is nothing to compare with and the
            // run fails.
            if (!programFileId) {
                s_dn.headless = DOWNLOAD_HEADLESS_FAILED;
            } else if (programFileId != ConstProgramFileId()) {
                // A different program is fetched alone; the manifest known here belongs to the
                // running one.
                s_dn.headlessSequence = FileCliRequestProgram();
                s_dn.headless = DOWNLOAD_HEADLESS_EXECUTABLE;
            } else {
                uint32_t count = 0;
                const uint32_t* ids = ConstManifestGet(0, &count);
                // 2 is high priority, as in DnFileCliFlags.
                uint32_t flags = 2 | (s_dn.headlessAllFiles ? FILECLI_REQUEST_ALL_FILES : 0);
                s_dn.headlessSequence = FileCliRequestFiles(ids, count, flags);
                // Set by hand, because this request does not pass through Submit.
                s_dn.active = true;
                s_dn.headless = DOWNLOAD_HEADLESS_MANIFEST;
            }
            break;
        }
        case DOWNLOAD_HEADLESS_EXECUTABLE:
        case DOWNLOAD_HEADLESS_MANIFEST: {
            uint32_t task = FileCliGetTaskState(s_dn.headlessSequence);
            // Still running: the state stays and the next call looks again.
            if (task < FILECLI_STATE_COMPLETE) break;
            if (task != FILECLI_STATE_COMPLETE) {
                s_dn.headless = DOWNLOAD_HEADLESS_FAILED;
            } else if (s_dn.headless == DOWNLOAD_HEADLESS_EXECUTABLE) {
                DownloadApplyProgramUpdate(s_dn.headlessAllFiles);
                s_dn.headless = DOWNLOAD_HEADLESS_PATCHED;
            } else {
                s_dn.headless = DOWNLOAD_HEADLESS_DONE;
            }
            break;
        }
        default: break;
    }
    return s_dn.headless;
}

void DownloadDestroy() {
    ASSERT(PropIsDefault());
    DownloadCloseSplash();
    // The client goes before the archive is released, since it was given the archive's pointers at
    // its start.
    if (s_dn.fileCliCreated) {
        s_dn.fileCliCreated = false;
        FileCliDestroy();
        FileCliSetBloat(nullptr);
    }
    DownloadArchiveRelease();
    IDownload::FreeLists();
    s_dn.batch.Free();
    for (Array<::DownloadListener>& set : s_dn.listeners) set.Free();
}
