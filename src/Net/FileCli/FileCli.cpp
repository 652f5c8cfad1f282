// The client's tasks and request records: expansion through the dependency table,
// sending within the in-flight limits, completion, cancel, and the start once the first
// server answers and the dependency table is in.
#include "Net/FileCli/FileCli.h"

#include <cstring>

#include "Base/Os/Win32/Exe/ExeTimer.h"
#include "Base/Os/Win32/OsCritSect.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/ExeFile.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/List.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Event/Event.h"
#include "Net/FileCli/FileCliInternal.h"

using namespace IFileCli;

namespace {

// Client flags.
constexpr uint32_t CLI_LINK_UP = 0x1;
// Stays set through a lost link, unlike CLI_LINK_UP, and is cleared in FileCliDestroy: the depend
// timer needs a server's file ids, not a live link.
constexpr uint32_t CLI_SERVER_ANSWERED = 0x2;
constexpr uint32_t CLI_REQUEST_MADE = 0x4;
// Set when the timer is created and kept after it has fired, so the table load starts once between
// FileCliCreate and FileCliDestroy.
constexpr uint32_t CLI_DEP_TIMER = 0x8;
constexpr uint32_t CLI_DEP_LOADED = 0x10;
constexpr uint32_t CLI_CLEANUP = 0x40;

// Task flags.
constexpr uint32_t TASK_NO_DEPENDENCIES = 0x1;
constexpr uint32_t TASK_POST_EVENT = 0x2;
// The table's full list replaces the given base ids. The task still needs at least one id, because
// an empty m_baseIds reads as already expanded.
constexpr uint32_t TASK_ALL_FILES = 0x4;

// Request flags.
constexpr uint32_t REQ_COUNTED = 0x80000000;  // counted as downloaded
constexpr uint32_t REQ_CORRUPT = 0x40000000;  // arrived corrupt once: no delta next time

// As minCheck it is clamped to the request count, so CheckTasks looks at whole lists.
constexpr uint32_t CHECK_ALL = 0xFFFFFFFF;

// Each record raises indexTotal when made, downloadIndex once during its life or at its end, and
// bloatIndex when destroyed. With no records left the three are equal, which FileCliGetProgress
// asserts.
struct ClientCounters {
    uint32_t indexTotal;
    uint32_t downloadIndex;
    uint32_t skipped;
    uint32_t bloatIndex;
    // Linked records with a nonzero file id; cancel markers are left out.
    uint32_t inFlight;
};
ClientCounters s_count;

// One per file id, shared by every task that needs it; file id 0 marks a cancel.
struct FileCliRequest : CRefObj, THashKeyVal<uint32_t> {
    ~FileCliRequest() override;
    CHashLink m_hashLink;
    // Being linked also means "already asked for": SendRequests skips such a record when a second
    // task needs the same file.
    CLink m_reqLink;  // in-flight list
    uint32_t m_baseId = 0;
    // The old version named in the last request. FcArchiveReceive gets it back on arrival, so it
    // must not change while the file is in flight.
    uint32_t m_deltaVersion = 0;
    uint32_t m_flags = 0;
};

// A task lives from a request until its last file is in the store, or until it is cancelled or its
// property context goes. It starts with base ids, which TaskExpand turns into request records;
// pair tasks skip that step and get their record directly.
struct FileCliTask {
    CLink m_link;
    uint32_t m_priority = 0;
    uint32_t m_sequence = 0;
    uint32_t m_next = 0;  // the next request record to examine for sending
    EventContext* m_eventContext = nullptr;
    // Sequences are counted per property context, so a task is identified by this and m_sequence
    // together.
    PropContext* m_propContext = nullptr;
    uint32_t m_flags = 0;
    // Not empty means not yet expanded: CheckTasks must not take such a task for finished, and
    // progress reports busy.
    Array<uint32_t> m_baseIds{64};
    // Each entry owns one reference, given back when the entry is removed or the task is freed.
    Array<FileCliRequest*> m_requests{64};
};

CCritSect& ClientLock() {
    static CCritSect* lock = [] {
        CCritSect* l = new CCritSect;  // never destroyed: context destroyers may run at exit
        l->Init();
        return l;
    }();
    return *lock;
}

// Holds nest on one thread: FileCliLoadDependTable calls FileCliRequestPair with the lock held, so
// the lock has to be reentrant.
struct ClientLockHold {
    ClientLockHold() { ClientLock().Enter(); }
    ~ClientLockHold() { ClientLock().Leave(); }
};

// Served from the head: descending priority with equal ones in order of arrival, except for tasks
// that were put at the head.
List<FileCliTask> s_tasks(LINK_OFFSET(FileCliTask, m_link));
List<FileCliRequest> s_inFlightList(LINK_OFFSET(FileCliRequest, m_reqLink));
// An index without references: a record lives as long as a task or the in-flight list holds it.
Hash<FileCliRequest, THashKeyVal<uint32_t>> s_requests(LINK_OFFSET(FileCliRequest, m_hashLink));

ExeFileArchive* s_primary;
ExeFileArchive* s_static;
PropContext* s_propContext;
ExeTimer* s_depTimer;
// Zero until the first server info arrives; progress cannot be complete before that.
uint32_t s_programFileId;
uint32_t s_dependFileId;
uint32_t s_serverExtra;  // the server info's third word: kept, never read
uint32_t s_flags;
uint32_t s_failure;  // the dependency table's parse error once the client cannot go on

FileCliBloat s_bloat;

uint32_t PassFlags(uint32_t, const void*) { return 0; }
// Reports no failure and leaves the output arguments untouched.
void PassBloat(uint32_t, uint32_t, const void*, uint32_t* failed, Array<uint8_t>*, uint32_t*) { *failed = 0; }

// A record that goes without having been counted, such as one whose task was cancelled, is entered
// here as downloaded and skipped, so that the totals still meet. Cancel markers have id 0 and were
// never in indexTotal, so they count for nothing.
FileCliRequest::~FileCliRequest() {
    if (GetValue()) {
        if (!(m_flags & REQ_COUNTED)) {
            ++s_count.downloadIndex;
            ++s_count.skipped;
        }
        ++s_count.bloatIndex;
    }
}

void RequestRelease(FileCliRequest* req) { req->Release(); }

void RequestAddRef(FileCliRequest* req) { req->AddRef(); }

// Takes no reference for the caller, who must add one before anything can release the record. A
// record that exists already keeps the base id it was made with.
FileCliRequest* RequestFindOrAdd(uint32_t fileId, uint32_t baseId, bool* created) {
    FileCliRequest* req = s_requests.Find(THashKeyVal<uint32_t>(fileId));
    *created = !req;
    if (req) return req;
    req = new FileCliRequest;
    req->SetValue(fileId);
    req->m_baseId = baseId;
    s_requests.Add(req);
    ++s_count.indexTotal;
    return req;
}

// Linked at the tail, so the list runs in sending order; FileCliOnCancelReply depends on that. The
// list takes its own reference, and the first real file to go in flight tells the server side that
// answers are outstanding.
void InFlightAdd(FileCliRequest* req) {
    s_inFlightList.Link(req, LIST_LINK_BEFORE, nullptr);
    RequestAddRef(req);
    if (req->GetValue() && s_count.inFlight++ == 0) FileSrvSetOutstanding(true);
}

// The release comes last because it may destroy the record; callers must not touch req afterwards
// unless they hold a reference.
void InFlightRemove(FileCliRequest* req) {
    s_inFlightList.Unlink(req);
    if (req->GetValue() && --s_count.inFlight == 0) FileSrvSetOutstanding(false);
    RequestRelease(req);
}

// Records still in flight outlive the task through the in-flight list's reference, so a file that
// arrives late still finds its record.
void TaskFree(FileCliTask* task) {
    s_tasks.Unlink(task);
    for (uint32_t i = 0; i < task->m_requests.Count(); ++i) RequestRelease(task->m_requests[i]);
    delete task;
}

FileCliTask* TaskFind(uint32_t sequence) {
    PropContext* context = PropContextGet();
    for (FileCliTask* task = s_tasks.Head(); task; task = s_tasks.Next(task))
        if (task->m_sequence == sequence && task->m_propContext == context) return task;
    return nullptr;
}

// The requester's event context; the client's own re-requests have none.
EventContext* RequesterContext() {
    PropContext* context = PropContextGet();
    // Tasks made on the client's own context, as by the depend timer, have nobody to notify.
    if (context && context == s_propContext) return nullptr;
    return EventContextGetActive();
}

FileCliTask* TaskCreate(uint32_t priority, bool atHead) {
    uintptr_t counter = (uintptr_t)PropGetSlot(PROP_SLOT_FILE_CLIENT);
    uint32_t sequence = (uint32_t)counter + 1;
    // Zero is skipped on wrap, 0xFFFFFFFF being followed by 1, because FileCliGetTaskState takes 0
    // to mean any task.
    if (!sequence) ++sequence;
    PropSetSlot(PROP_SLOT_FILE_CLIENT, (void*)(uintptr_t)sequence);
    ASSERT_TEXT(!TaskFind(sequence), "!TaskFind(sequence)");
    FileCliTask* task = new FileCliTask;
    task->m_priority = priority;
    task->m_sequence = sequence;
    task->m_propContext = PropContextGet();
    task->m_eventContext = RequesterContext();
    ASSERT_TEXT(!task->m_link.IsLinked(), "!task->link.IsLinked()");
    FileCliTask* link = nullptr;
    if (atHead) {
        link = s_tasks.Head();
    } else {
        // Stops at the first lower priority, so equals stay in order: with 5, 3, 3 queued, a new 3
        // goes last and a new 4 goes before the first 3.
        for (link = s_tasks.Head(); link && link->m_priority >= priority; link = s_tasks.Next(link)) {
        }
    }
    ASSERT_TEXT(link != task, "link != task");
    if (link) s_tasks.Link(task, LIST_LINK_BEFORE, link);
    else s_tasks.Link(task, LIST_LINK_BEFORE, nullptr);
    return task;
}

// Adds nothing when the store already has the file; a task left without requests is finished by
// the next CheckTasks.
void TaskAddPair(FileCliTask* task, uint32_t fileId, uint32_t baseId) {
    uint32_t oldVersion;
    bool pending;
    if (FcArchiveCheck(task->m_priority, fileId, baseId, &oldVersion, &pending)) return;
    bool created;
    FileCliRequest* req = RequestFindOrAdd(fileId, baseId, &created);
    // A pending file will not be downloaded, so it counts as downloaded and skipped at once. This
    // is done only on creation, or a second task sharing the record would count it again.
    if (created && pending) {
        req->m_flags |= REQ_COUNTED;
        ++s_count.downloadIndex;
        ++s_count.skipped;
    }
    RequestAddRef(req);
    task->m_requests.Add(req);
}

// False while the dependency table is not loaded.
bool TaskExpand(FileCliTask* task) {
    // Freeing m_baseIds below marks the task expanded, so repeated calls from SendRequests end
    // here.
    if (!task->m_baseIds.Count()) return true;
    if (!(s_flags & CLI_DEP_LOADED)) return false;
    Array<FcDepPair> pairs;
    if (task->m_flags & TASK_ALL_FILES) {
        FcDepListAll(&pairs);
    } else {
        for (uint32_t i = 0; i < task->m_baseIds.Count(); ++i) {
            ASSERT_TEXT(task->m_baseIds[i], "task->baseIds[i]");
            // The file id is left 0 because FcDepSort looks up by base id and takes the current
            // file id from the table.
            pairs.Add(FcDepPair{0, task->m_baseIds[i]});
        }
    }
    FcDepSortSet sorted;
    // Dependencies come out ahead of what needs them: if A depends on B, B is requested first. A
    // base id the table does not list yields nothing, so it cannot hold the task up.
    FcDepSort(pairs.Ptr(), pairs.Count(), !(task->m_flags & TASK_NO_DEPENDENCIES), &sorted);
    for (SortFileDepend* node = sorted.Head(); node; node = sorted.Next(node))
        if (node->m_fileId) TaskAddPair(task, node->m_fileId, node->GetValue());
    task->m_baseIds.Free();
    return true;
}

// Called with the client lock held after anything that may free room or add work. It walks the
// tasks in list order, each from its m_next, and batches what must be fetched. Nothing moves while
// the link is down.
void SendRequests() {
    if (!(s_flags & CLI_LINK_UP)) return;
    FcDepPair entries[REQUEST_LIST_ENTRIES];
    uint32_t count = 0;
    for (FileCliTask* task = s_tasks.Head(); task; task = s_tasks.Next(task)) {
        // Without the table all later tasks wait too, which keeps the priority order. Pair tasks
        // sit at the head and have no base ids, so the table's own download still gets out.
        if (!TaskExpand(task)) break;
        for (uint32_t i = task->m_next; i < task->m_requests.Count(); ++i) {
            FileCliRequest* req = task->m_requests[i];
            uint32_t oldVersion;
            bool pending;
            // Asked again at sending time, since the store may have obtained the file since the
            // task was expanded.
            bool present = FcArchiveCheck(task->m_priority, req->GetValue(), req->m_baseId, &oldVersion, &pending);
            if (!present && !pending && !req->m_reqLink.IsLinked()) {
                // Leaves only this task's loop, with m_next still on the blocked entry, so the
                // next call resumes there.
                if (s_count.inFlight >= MAX_IN_FLIGHT) break;
                // A new batch starts only when a full list fits. If the limit were 64 and a list
                // 16, 50 in flight would wait until 48 remain, rather than send a small list for
                // every file that arrives.
                if (!count && MAX_IN_FLIGHT - s_count.inFlight < REQUEST_LIST_ENTRIES) break;
                req->m_deltaVersion = (req->m_flags & REQ_CORRUPT) ? 0 : oldVersion;
                InFlightAdd(req);
                // The pair's second field carries the delta version here, not a base id.
                entries[count++] = FcDepPair{req->GetValue(), req->m_deltaVersion};
                if (count == REQUEST_LIST_ENTRIES) {
                    FileSrvSendRequests(count, entries);
                    count = 0;
                }
            }
            // Entries that are present, pending or already in flight are passed over as well;
            // m_next means examined, not sent.
            task->m_next = i + 1;
        }
    }
    if (count) FileSrvSendRequests(count, entries);
}

// Drops the requests the store has finished with, and completes tasks that have none left. Only
// entries before m_next are examined unless minCheck reaches further: with m_next 3 of 10
// requests, 0 checks three and CHECK_ALL checks ten.
void CheckTasks(uint32_t minCheck) {
    FileCliTask* next;
    for (FileCliTask* task = s_tasks.Head(); task; task = next) {
        // Read first, because the task may be freed below.
        next = s_tasks.Next(task);
        if (task->m_baseIds.Count()) continue;
        uint32_t limit = task->m_next > minCheck ? task->m_next : minCheck;
        if (limit > task->m_requests.Count()) limit = task->m_requests.Count();
        for (uint32_t i = 0; i < limit;) {
            FileCliRequest* req = task->m_requests[i];
            uint32_t oldVersion;
            bool pending;
            if (!FcArchiveCheck(task->m_priority, req->GetValue(), req->m_baseId, &oldVersion, &pending) || pending) {
                ++i;
                continue;
            }
            // Removed in place, keeping the order the sender walks.
            uint32_t count = task->m_requests.Count();
            FileCliRequest** reqs = task->m_requests.Ptr();
            memmove(reqs + i, reqs + i + 1, (size_t)(count - i - 1) * sizeof(*reqs));
            task->m_requests.SetCount(count - 1);
            // Keeps m_next on the same entry: if it is 3 and entry 1 goes, the entry that was at 3
            // is now at 2. Without this the sender would skip one.
            if (i < task->m_next) --task->m_next;
            --limit;
            RequestRelease(req);
        }
        if (task->m_requests.Count()) continue;
        uint32_t sequence = task->m_sequence;
        // The events go out before TaskFree, as the context and the flags are read from the task.
        if (task->m_eventContext) {
            EventSignalMarker(task->m_eventContext, sequence);
            if (task->m_flags & TASK_POST_EVENT) EventPost(task->m_eventContext, 0, 0, &sequence, sizeof(sequence));
        }
        TaskFree(task);
    }
}

void ReleaseInFlight() {
    while (FileCliRequest* req = s_inFlightList.Head()) InFlightRemove(req);
}

uint32_t FileCliLoadDependTable(void*);

// With the client's context on the timer, tasks made by its procedure belong to the client and
// carry no event context.
void CreateDependTimer() {
    s_flags |= CLI_DEP_TIMER;
    ExeTimerCreate(&s_depTimer, FileCliLoadDependTable, 0, nullptr, s_propContext);
}

// Loads the table from an archive that holds it; the parse error, or 0.
uint32_t LoadFrom(ExeFileArchive* archive, uint32_t fileId) {
    bool opened = false;
    // Failing to open gives 1, the same value the parser returns for data that is null or shorter
    // than four bytes.
    if (!ExeFileOpen(archive, fileId, 0, EXE_FILE_OPEN_READ, &opened)) return 1;
    uint32_t bytes = 0;
    const void* data = ExeFileLockData(archive, fileId, 0, &bytes);
    uint32_t error = FcDepParse(bytes, data);
    // The parser copies the ids into its own arrays, so the data may be unlocked once it returns.
    ExeFileUnlockData(data);
    ExeFileClose(archive, fileId, 0, &opened);
    return error;
}

void TableLoaded() {
    s_flags |= CLI_CLEANUP;
    FcArchiveCleanup();
    // Set after the store's cleanup. From here TaskExpand succeeds, so callers follow up with
    // SendRequests to start the waiting tasks.
    s_flags |= CLI_CLEANUP | CLI_DEP_LOADED;
}

// One-shot timer on the client's property context.
uint32_t FileCliLoadDependTable(void*) {
    ClientLockHold hold;
    uint32_t fileId = s_dependFileId;
    // The table may have come in through FileCliOnDependTable before the timer ran; it is not
    // loaded twice.
    if (fileId && !(s_flags & CLI_DEP_LOADED)) {
        bool loaded = false;
        // The static archive is optional and tried first; a bad copy there is not fatal, as the
        // primary or a download can still supply the table.
        if (s_static && ExeFileExists(s_static, fileId, 0)) {
            loaded = !LoadFrom(s_static, fileId);
            if (!loaded)
                LogMsgA(LOG_ERROR,
                        "Static archive contained corrupt depend table for file %u. Attempting to load from primary "
                        "archive.",
                        fileId);
        }
        if (!loaded) {
            if (!ExeFileExists(s_primary, fileId, 0)) {
                // The table is fetched like any other file, at the head of the queue; waiting
                // tasks stay unexpanded until it is loaded.
                FileCliRequestPair(fileId, FILECLI_BASE_DEPEND_TABLE);
                return EXE_TIMER_NEVER;
            }
            uint32_t error = LoadFrom(s_primary, fileId);
            if (error) {
                FileCliCheckCorrupt(fileId, FILECLI_BASE_DEPEND_TABLE, error);
                return EXE_TIMER_NEVER;
            }
        }
        TableLoaded();
    }
    SendRequests();
    CheckTasks(0);
    return EXE_TIMER_NEVER;
}

uint32_t LinkStateOrComplete(bool complete) { return complete ? FILECLI_STATE_COMPLETE : FileCliLinkState(); }

// Tasks of the dying context go without any event, since their requester goes with it. Files
// already asked for stay in flight.
void FileCliOnContextDestroy(void*) {
    ClientLockHold hold;
    PropContext* context = PropContextGet();
    FileCliTask* next;
    for (FileCliTask* task = s_tasks.Head(); task; task = next) {
        next = s_tasks.Next(task);
        if (task->m_propContext == context) TaskFree(task);
    }
}

struct FileCliRegistration {
    FileCliRegistration() { PropRegisterDestroy(PROP_SLOT_FILE_CLIENT, FileCliOnContextDestroy); }
} s_registration;

}  // namespace

// The links and the store -----------------------------------------------------------

namespace IFileCli {

const FileCliBloat& FileCliGetBloat() { return s_bloat; }

// A zero program file id reports a lost link; any other value reports a server that answered.
void FileCliOnServerInfo(uint32_t programFileId, uint32_t dependFileId, uint32_t extra) {
    ClientLockHold hold;
    if (programFileId) {
        // The first server's ids hold until FileCliDestroy; a later server only brings the link
        // back up.
        if (!s_programFileId) {
            s_programFileId = programFileId;
            s_dependFileId = dependFileId;
            s_serverExtra = extra;
            LogMsgA(LOG_DEBUG, "FileCli: program file %#x, dependency table %#x", programFileId, dependFileId);
        }
        s_flags |= CLI_LINK_UP | CLI_SERVER_ANSWERED;
        // The timer needs both a server answer and a file request. FileCliRequestFiles makes the
        // mirrored test, so either may come first.
        if ((s_flags & CLI_REQUEST_MADE) && !(s_flags & CLI_DEP_TIMER)) CreateDependTimer();
        SendRequests();
        CheckTasks(0);
        return;
    }
    // The link was lost: everything in flight is asked again from the next server.
    s_flags &= ~CLI_LINK_UP;
    for (FileCliTask* task = s_tasks.Head(); task; task = s_tasks.Next(task)) task->m_next = 0;
    // Records a task still needs survive on the task's reference and, with m_next back at 0, are
    // sent again; the others are destroyed here.
    ReleaseInFlight();
}

// Takes over data in every case: it is freed when nobody asked for the file, otherwise handed to
// the store. Returns false for an unrequested file.
bool FileCliOnFileReceived(uint32_t fileId, uint32_t crc, uint32_t outputBytes, uint32_t compressedBytes,
                           uint8_t* data) {
    ASSERT(data);
    ASSERT(outputBytes);
    ASSERT(compressedBytes);
    ClientLockHold hold;
    FileCliRequest* req = fileId ? s_requests.Find(THashKeyVal<uint32_t>(fileId)) : nullptr;
    if (!req) {
        LogMsgA(LOG_ERROR, "FileCli: file %#x arrived unrequested", fileId);
        MemFree(data);
        return false;
    }
    RequestAddRef(req);  // the in-flight list may hold the last reference
    FcArchiveReceive(fileId, req->m_deltaVersion, crc, outputBytes, compressedBytes, data);
    // A file fetched again after arriving corrupt may use the same record, which must count only
    // once.
    if (!(req->m_flags & REQ_COUNTED)) {
        req->m_flags |= REQ_COUNTED;
        ++s_count.downloadIndex;
    }
    if (req->m_reqLink.IsLinked()) InFlightRemove(req);
    RequestRelease(req);
    // The arrival freed a place in flight, so more is sent before finished tasks are looked for.
    SendRequests();
    CheckTasks(0);
    return true;
}

// Files up to the named one stay in flight; later ones were dropped. With 5, 7, 9, marker, 11 in
// flight, a reply naming 7 removes 9 and the marker and leaves 5, 7 and 11. If the id is not found
// before the first marker, removal starts at the head.
void FileCliOnCancelReply(uint32_t fileId) {
    ClientLockHold hold;
    FileCliRequest* found = nullptr;
    for (FileCliRequest* req = s_inFlightList.Head(); req && req->GetValue(); req = s_inFlightList.Next(req)) {
        if (req->GetValue() == fileId) {
            found = req;
            break;
        }
    }
    // Everything the server dropped goes, up to and including the cancel it answered.
    for (;;) {
        FileCliRequest* req = found ? s_inFlightList.Next(found) : s_inFlightList.Head();
        if (!req) break;
        // Read before the removal, which may destroy the record.
        bool marker = !req->GetValue();
        InFlightRemove(req);
        if (marker) break;
    }
    for (FileCliTask* task = s_tasks.Head(); task; task = s_tasks.Next(task)) task->m_next = 0;
    // What a task still needs of the dropped files is asked for now: with nothing else in
    // flight no arrival would send it, and the link would idle until its silence ran out.
    SendRequests();
}

void FileCliOnFileCorrupt(uint32_t fileId, uint32_t baseId) {
    if (!PropContextGet()) return;
    ClientLockHold hold;
    FileCliRequest* req = s_requests.Find(THashKeyVal<uint32_t>(fileId));
    // The first corrupt arrival only marks the record; a second one, which came without delta, is
    // blamed on the server.
    if (req && (req->m_flags & REQ_CORRUPT)) {
        LogMsgA(LOG_ERROR, "FileCli: file %#x corrupt again; changing server", fileId);
        FileSrvDropCurrent();
    }
    FileCliTask* task = TaskCreate(FILECLI_NUM_PRIORITY - 1, true);
    TaskAddPair(task, fileId, baseId);
    // Asked again without delta: the old version may be what broke it.
    req = s_requests.Find(THashKeyVal<uint32_t>(fileId));
    // There is no record if TaskAddPair found the file present in the store.
    if (req) req->m_flags |= REQ_CORRUPT;
    SendRequests();
    CheckTasks(0);
}

// Returns the parser's error, 0 for success and for other base ids. A good table releases the
// tasks that were waiting to expand.
uint32_t FileCliOnDependTable(uint32_t baseId, uint32_t bytes, const void* data) {
    // Only the current table id is loaded; the older id is tidied by the store alone.
    if (baseId != FILECLI_BASE_DEPEND_TABLE) return 0;
    ClientLockHold hold;
    uint32_t error = FcDepParse(bytes, data);
    if (!error) {
        TableLoaded();
        SendRequests();
        CheckTasks(0);
    }
    return error;
}

void FileCliCheckCorrupt(uint32_t fileId, uint32_t baseId, uint32_t error) {
    if (!error) return;
    ClientLockHold hold;
    LogMsgA(LOG_ERROR, "File %#x:%#x corrupt (%u)", fileId, baseId, error);
    if (s_primary) {
        ExeFileDelete(s_primary, fileId);
        ExeFileDelete(s_primary, baseId);
        ExeArchiveSetFlushOnChange(s_primary, true);
    }
    // Nothing can be fetched without the table, and the next start downloads it again:
    // the download layer sees the failure and ends the program in order.
    s_failure = error;
}

void FileCliPump(bool checkTasks) {
    ClientLockHold hold;
    SendRequests();
    if (checkTasks) CheckTasks(0);
}

}  // namespace IFileCli

// The API ---------------------------------------------------------------------------

void FileCliSetBloat(const FileCliBloat* bloat) {
    // Each callback falls back on its own, so a caller may supply just one, and the pointers can
    // be called without a null test.
    s_bloat.getFlags = bloat && bloat->getFlags ? bloat->getFlags : PassFlags;
    s_bloat.bloat = bloat && bloat->bloat ? bloat->bloat : PassBloat;
}

void FileCliCreate(ExeFileArchive* primaryArchive, ExeFileArchive* staticArchive, uint32_t fqdn) {
    ASSERT(primaryArchive);
    // Callbacks set before the start are kept.
    if (!s_bloat.getFlags) FileCliSetBloat(nullptr);
    FcArchiveRegister();
    {
        ClientLockHold hold;
        s_primary = primaryArchive;
        s_static = staticArchive;
        s_propContext = PropContextCreate(PROP_CONTEXT_NO_CREATORS);
    }
    FcArchiveStart(primaryArchive, staticArchive, s_propContext);
    // Started last, when the archives, the context and the store are ready for what a server may
    // bring.
    FileSrvStart(primaryArchive, fqdn);
}

void FileCliDestroy() {
    // Stopped first, so that the teardown below does not run against server traffic.
    FileSrvStop();
    ExeTimer* timer;
    {
        ClientLockHold hold;
        timer = s_depTimer;
        s_depTimer = nullptr;
    }
    // Not under the client lock: the timer's procedure takes it.
    if (timer) ExeTimerDelete(timer, EXE_TIMER_DELETE_WAIT);
    FcArchiveStop();
    PropContext* context;
    {
        ClientLockHold hold;
        ReleaseInFlight();
        while (FileCliTask* task = s_tasks.Head()) TaskFree(task);
        context = s_propContext;
        s_propContext = nullptr;
        s_primary = s_static = nullptr;
        s_programFileId = s_dependFileId = s_serverExtra = 0;
        s_flags = 0;
        s_failure = 0;
    }
    // Destroyed after its tasks are gone and outside the client lock, which
    // FileCliOnContextDestroy takes for itself.
    if (context) PropContextDestroy(context);
    FcDepFree();
}

uint32_t FileCliRequestFiles(const uint32_t* baseIds, uint32_t count, uint32_t flags) {
    ASSERT(baseIds);
    ClientLockHold hold;
    s_flags |= CLI_REQUEST_MADE;
    if ((s_flags & CLI_SERVER_ANSWERED) && !(s_flags & CLI_DEP_TIMER)) CreateDependTimer();
    FileCliTask* task = TaskCreate(flags & FILECLI_REQUEST_PRIORITY_MASK, false);
    task->m_baseIds.AddN(baseIds, count);
    if (flags & FILECLI_REQUEST_NO_DEPENDENCIES) task->m_flags |= TASK_NO_DEPENDENCIES;
    if (flags & FILECLI_REQUEST_POST_EVENT) task->m_flags |= TASK_POST_EVENT;
    if (flags & FILECLI_REQUEST_ALL_FILES) task->m_flags |= TASK_ALL_FILES;
    // Copied now, because CheckTasks frees the task at once if everything is already present. The
    // caller then gets a sequence whose state reads as complete.
    uint32_t sequence = task->m_sequence;
    SendRequests();
    CheckTasks(0);
    return sequence;
}

uint32_t FileCliRequestProgram() {
    uint32_t fileId;
    {
        ClientLockHold hold;
        fileId = s_programFileId;
    }
    ASSERT_TEXT(fileId, "s_programFileId");
    return FileCliRequestPair(fileId, FILECLI_BASE_PROGRAM);
}

// Names the exact file, so it needs no dependency table and can run before one is loaded; the
// table itself is fetched this way.
uint32_t FileCliRequestPair(uint32_t fileId, uint32_t baseId) {
    ClientLockHold hold;
    FileCliTask* task = TaskCreate(FILECLI_NUM_PRIORITY - 1, true);
    TaskAddPair(task, fileId, baseId);
    uint32_t sequence = task->m_sequence;
    SendRequests();
    CheckTasks(0);
    return sequence;
}

void FileCliCancel(uint32_t sequence) {
    ClientLockHold hold;
    FileCliTask* task = TaskFind(sequence);
    // An unknown or finished sequence, or one from another property context, is ignored.
    if (!task) return;
    TaskFree(task);
    // The marker goes in only for a cancel that reached a server: a reply ends at the first
    // marker, so one left by a cancel no server heard would end the next reply there and keep
    // the files that reply dropped in flight, never asked for again. The reply cannot overtake
    // the marker, as it is handled under the client lock held here.
    if (!s_tasks.Head() && FileSrvSendCancel()) InFlightAdd(new FileCliRequest);
    FcArchiveDemote();
    // Entries the sender has not reached are checked too, so a remaining task whose files are all
    // present completes now.
    CheckTasks(CHECK_ALL);
}

uint32_t FileCliGetTaskState(uint32_t sequence) {
    ClientLockHold hold;
    // Zero asks about the whole queue, whichever context its tasks belong to.
    FileCliTask* task = sequence ? TaskFind(sequence) : s_tasks.Head();
    return task ? FileCliLinkState() : FILECLI_STATE_COMPLETE;
}

uint32_t FileCliGetFailure() {
    ClientLockHold hold;
    return s_failure;
}

uint32_t FileCliGetProgramFileId(uint32_t* fileId) {
    ClientLockHold hold;
    *fileId = s_programFileId;
    return LinkStateOrComplete(s_programFileId != 0);
}

uint32_t FileCliGetProgress(FileCliProgress* progress) {
    ASSERT(progress);
    ClientLockHold hold;
    FileSrvGetFileProgress(progress);
    progress->downloadIndex = s_count.downloadIndex;
    progress->skippedCount = s_count.skipped;
    progress->bloatIndex = s_count.bloatIndex;
    progress->totalFileCount = s_count.indexTotal;
    progress->busy = !s_programFileId;
    for (FileCliTask* task = s_tasks.Head(); task; task = s_tasks.Next(task))
        if (task->m_baseIds.Count()) progress->busy = 1;
    // Records can outlive the tasks while in flight, so both must be gone before the counters are
    // sure to agree.
    if (s_programFileId && !s_tasks.Head() && !s_requests.Head()) {
        ASSERT_TEXT(progress->downloadIndex == s_count.indexTotal, "progress->downloadIndex == s_indexTotal");
        ASSERT_TEXT(progress->bloatIndex == s_count.indexTotal, "progress->bloatIndex == s_indexTotal");
        return FILECLI_STATE_COMPLETE;
    }
    return FileCliLinkState();
}

void FileCliSetMode(uint32_t flags) {
    FcArchiveSetMode(flags & FILECLI_MODE_THRESHOLD_MASK, (flags & FILECLI_MODE_LOW_PRIORITY) != 0);
    FileSrvSetWindowMode((flags & FILECLI_MODE_SMALL_WINDOW) ? 1 : 0);
}

bool FileCliUpdate() { return FcArchiveUpdate(); }
