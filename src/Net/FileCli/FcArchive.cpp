// The downloaded-file store: presence checks and the kept previous versions, the records
// of awaited files, and their work lists. A record's processing (FcArchiveStep.cpp) runs
// with the store lock left, by one thread at a time thanks to the busy guard; meanwhile
// requests see the record as it was published and a copy that arrives waits beside it.
#include "Net/FileCli/FcArchiveInternal.h"

#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/Exe/ExeTimer.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/ExeFile.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Event/Event.h"

namespace IFileCli {

FcStore& FcS() {
    static FcStore* store = new FcStore;  // never destroyed: the timer may outlive statics
    return *store;
}

FcStore::FcStore() : pending(LINK_OFFSET(FcArchiveRec, m_hashLink)) {
    lock.Init();
    for (uint32_t t = 0; t < FC_THREADS; ++t) {
        work[t].SetLinkOffset(LINK_OFFSET(FcArchiveRec, m_workLink));
        for (uint32_t p = 0; p < FILECLI_NUM_PRIORITY; ++p) markers[t][p].m_marker = true;
    }
}

namespace {

void LinkMarkers() {
    FcStore& s = FcS();
    for (uint32_t t = 0; t < FC_THREADS; ++t)
        for (uint32_t p = FILECLI_NUM_PRIORITY; p-- > 0;) s.work[t].Link(&s.markers[t][p], LIST_LINK_BEFORE, nullptr);
}

// Into a list at the tail of its priority group.
void LinkInGroup(uint32_t thread, FcArchiveRec* rec) {
    FcStore& s = FcS();
    s.work[thread].Link(rec, LIST_LINK_BEFORE, &s.markers[thread][rec->m_priority]);
}

uint32_t ListOf(const FcArchiveRec* rec) { return rec->m_clientList ? FC_THREAD_CLIENT : FC_THREAD_BG; }

bool Range(uint32_t id, uint32_t* lo, uint32_t* hi) { return ExeFileGetLinkRange(FcS().primary, id, lo, hi); }

// The content survives under id | FILE_ID_OLD only, as the kept previous version.
bool Retire(uint32_t id) {
    ExeFileArchive* primary = FcS().primary;
    return ExeFileLink(primary, id | FILE_ID_OLD, id) && ExeFileDelete(primary, id);
}

// Tidies the ids around the base id and finds the kept previous version, 0 for none.
// Every turn deletes or retires an id, so it ends; a refused change ends it too.
uint32_t TidyOldVersion(uint32_t fileId, uint32_t baseId) {
    ExeFileArchive* primary = FcS().primary;
    for (;;) {
        uint32_t lo, hi;
        if (!Range(baseId, &lo, &hi) && !Range(baseId | FILE_ID_OLD, &lo, &hi)) return 0;
        if ((lo & ~FILE_ID_OLD) < baseId) {
            if (!ExeFileDelete(primary, lo)) return 0;
            continue;
        }
        if ((hi & ~FILE_ID_OLD) > fileId) {
            if (!ExeFileDelete(primary, hi)) return 0;
            continue;
        }
        bool retired = false;
        if (lo != fileId && !(lo & FILE_ID_OLD)) {
            if (!Retire(lo)) return 0;
            retired = true;
        }
        if (hi != lo && hi != fileId && !(hi & FILE_ID_OLD)) {
            if (!Retire(hi)) return 0;
            retired = true;
        }
        if (retired) continue;
        if (hi == fileId) return 0;
        if (!ExeFileExists(primary, hi, 0)) {
            if (!ExeFileDelete(primary, hi)) return 0;
            continue;
        }
        if ((hi & ~FILE_ID_OLD) < fileId) return hi & ~FILE_ID_OLD;
        if ((lo & ~FILE_ID_OLD) < fileId) return lo & ~FILE_ID_OLD;
        return 0;
    }
}

bool IsCurrent(ExeFileArchive* archive, uint32_t fileId, uint32_t baseId) {
    uint32_t lo, hi;
    return archive && ExeFileExists(archive, fileId, 0) && ExeFileGetLinkRange(archive, fileId, &lo, &hi) &&
           lo == (baseId < fileId ? baseId : fileId) && hi == (baseId < fileId ? fileId : baseId);
}

bool Raise(FcArchiveRec* rec, uint32_t priority) {
    if (priority <= rec->m_priority) return false;
    FcStore& s = FcS();
    FcDepPair pair{rec->GetValue(), rec->m_baseId};
    FcDepSortSet sorted;
    FcDepSort(&pair, 1, true, &sorted);
    sorted.Add(pair.fileId, pair.baseId);  // the record itself, also when the table lacks it
    for (SortFileDepend* node = sorted.Head(); node; node = sorted.Next(node)) {
        FcArchiveRec* dep = s.pending.Find(THashKeyVal<uint32_t>(node->m_fileId));
        if (!dep || dep->m_priority >= priority) continue;
        dep->m_priority = priority;
        LinkInGroup(ListOf(dep), dep);  // within its list: a pass may be walking it
    }
    return true;
}

uint32_t FcArchiveTimer(void*);

void FcArchiveOnQuit(const EventRecord*, const void*);

// Store lock held, no step on the record: takes the copy into the record, or drops it when
// the record holds one already (asked twice, or sent twice).
void Accept(FcArchiveRec* rec, const FcArrival& copy) {
    FcStore& s = FcS();
    if (rec->m_data || rec->m_savedDataOnDisk || rec->m_savedFileOpened || rec->m_incrementalBloat) {
        LogMsgA(LOG_ERROR, "FcArchive: copy of file %#x dropped", rec->GetValue());
        MemFree(copy.data);
        return;
    }
    ASSERT_TEXT(rec->m_workLink.IsLinked(), "rec->workLink.IsLinked()");
    bool opened = rec->m_deltaFileOpened;
    if (copy.oldVersion != rec->m_oldVersion) {
        if (opened) ExeFileClose(s.primary, rec->m_oldVersion | FILE_ID_OLD, 0, &opened);
        rec->m_deltaFileOpened = false;
        rec->m_oldVersion = copy.oldVersion;
    }
    if (rec->m_oldVersion && !rec->m_deltaFileOpened) {
        opened = false;
        ExeFileOpen(s.primary, rec->m_oldVersion | FILE_ID_OLD, 0, EXE_FILE_OPEN_READ, &opened);
        rec->m_deltaFileOpened = opened;
    }
    rec->m_crc = copy.crc;
    rec->m_outputBytes = copy.outputBytes;
    rec->m_compressedBytes = copy.compressedBytes;
    rec->m_data = copy.data;
    if (rec->m_priority < s.threshold) FcArchiveSave(rec);
    else if (s.timer) ExeTimerSet(s.timer, 0, 0);
    FcRecordPublish(rec);
}

// One step on a record (store lock held on entry and on return, left meanwhile). What the
// step changed is published, and a copy that arrived during it is taken in, unless the
// record is finished and goes.
uint32_t StepRecord(FcArchiveRec* rec, uint32_t thread, bool lowPriority, bool flush) {
    FcStore& s = FcS();
    ASSERT_TEXT(!s.stepping, "!s_stepping");
    s.stepping = rec;
    s.lock.Leave();
    uint32_t result = FcArchiveStep(rec, thread, lowPriority, flush);
    s.lock.Enter();
    s.stepping = nullptr;
    bool goes = result == FC_STEP_DONE || (flush && result == FC_STEP_IDLE);
    if (goes) return result;
    FcRecordPublish(rec);
    if (rec->m_parked.data) {
        FcArrival copy = rec->m_parked;
        rec->m_parked = FcArrival();
        Accept(rec, copy);
    }
    return result;
}

}  // namespace

FcBusy::FcBusy(Mode mode, bool fromTimer) {
    FcStore& s = FcS();
    std::unique_lock<std::mutex> hold(s.busyLock);
    if (mode == FC_BUSY_WAIT) s.busyFree.wait(hold, [&] { return !s.busy; });
    if (s.busy) {
        if (fromTimer) s.timerTurnedAway = true;
        return;
    }
    s.busy = true;
    m_held = true;
}

FcBusy::~FcBusy() {
    if (!m_held) return;
    FcStore& s = FcS();
    bool rerun;
    {
        std::lock_guard<std::mutex> hold(s.busyLock);
        s.busy = false;
        rerun = s.timerTurnedAway;
        s.timerTurnedAway = false;
    }
    s.busyFree.notify_one();
    // The timer's pass was skipped while the guard was held: it runs now instead.
    if (rerun) {
        s.lock.Enter();
        if (s.timer) ExeTimerSet(s.timer, 0, 0);
        s.lock.Leave();
    }
}

void FcRecordPublish(FcArchiveRec* rec) {
    rec->m_shownOldVersion = rec->m_oldVersion;
    rec->m_shownPending = rec->m_data || rec->m_savedDataOnDisk;
}

void FcRecordFree(FcArchiveRec* rec) {
    FcStore& s = FcS();
    bool opened = rec->m_deltaFileOpened;
    if (opened) ExeFileClose(s.primary, rec->m_oldVersion | FILE_ID_OLD, 0, &opened);
    opened = rec->m_savedFileOpened;
    if (opened) ExeFileClose(s.primary, rec->GetValue(), FC_SAVED_STREAM, &opened);
    MemFree(rec->m_data);
    if (rec->m_parked.data) {
        LogMsgA(LOG_ERROR, "FcArchive: copy of file %#x dropped", rec->GetValue());
        MemFree(rec->m_parked.data);
    }
    delete rec;  // its links take it out of its list and the hash
}

// One pass over a list (store lock held): the result FC_WORK_*.
uint32_t FcArchiveWork(uint32_t thread, bool flush) {
    FcStore& s = FcS();
    FcArchiveRec* rec = s.work[thread].Head();
    while (rec) {
        if (rec->m_marker) {
            rec = s.work[thread].Next(rec);
            continue;
        }
        if (!flush && (rec->m_priority < s.threshold || (s.lowPriority && !(rec->m_bloatFlags & FC_BLOAT_UNKNOWN) &&
                                                         (rec->m_bloatFlags & FILECLI_BLOAT_DEFERRED))))
            return FC_WORK_IDLE;
        bool lowPriority = s.lowPriority && !flush;
        uint32_t result = StepRecord(rec, thread, lowPriority, flush);
        switch (result) {
            case FC_STEP_NOTHING: rec = s.work[thread].Next(rec); continue;
            case FC_STEP_IDLE:
                if (!flush) return FC_WORK_IDLE;
                [[fallthrough]];
            case FC_STEP_DONE: FcRecordFree(rec); return FC_WORK_DONE;
            case FC_STEP_WAIT: return FC_WORK_WAIT;
            case FC_STEP_CLIENT: {
                ASSERT_TEXT(thread == FC_THREAD_BG, "thread == THREAD_BG");
                FcArchiveRec* next = s.work[thread].Next(rec);
                rec->m_clientList = true;
                LinkInGroup(FC_THREAD_CLIENT, rec);
                rec = next;
                continue;
            }
            default: FATAL_SWITCH(result);
        }
    }
    return FC_WORK_IDLE;
}

namespace {

uint32_t FcArchiveTimer(void*) {
    FcStore& s = FcS();
    FcBusy busy(FcBusy::FC_BUSY_TRY, true);
    if (!busy.Held()) return EXE_TIMER_NEVER;  // the holder runs the timer again on release
    s.lock.Enter();
    uint32_t result = FcArchiveWork(FC_THREAD_BG, false);
    bool lowPriority = s.lowPriority;
    s.lock.Leave();
    uint32_t next = (result & 2) ? (lowPriority ? 1 : 0) : EXE_TIMER_NEVER;
    FileCliPump(result & 1);
    return next;
}

// The game's context ends: what waits for its thread is converted now, or saved.
void FcArchiveOnQuit(const EventRecord*, const void*) {
    FcStore& s = FcS();
    FcBusy busy(FcBusy::FC_BUSY_WAIT);
    s.lock.Enter();
    for (FcArchiveRec* rec = s.work[FC_THREAD_CLIENT].Head(); rec;) {
        if (rec->m_marker) {
            rec = s.work[FC_THREAD_CLIENT].Next(rec);
            continue;
        }
        uint32_t result = StepRecord(rec, FC_THREAD_CLIENT, false, true);
        ASSERT(result != FC_STEP_CLIENT);
        if (result == FC_STEP_WAIT) {
            rec = s.work[FC_THREAD_CLIENT].Head();
            continue;
        }
        FcArchiveRec* next = s.work[FC_THREAD_CLIENT].Next(rec);
        FcRecordFree(rec);
        rec = next;
    }
    s.clientContext = nullptr;
    s.lock.Leave();
    EventRemoveHandler(EVENT_QUIT, FcArchiveOnQuit);
}

}  // namespace

void FcArchiveRegister() {
    FcStore& s = FcS();
    s.lock.Enter();
    s.clientContext = EventContextGetActive();
    s.lock.Leave();
    EventAddHandler(EVENT_QUIT, FcArchiveOnQuit, 0);
}

void FcArchiveStart(ExeFileArchive* primary, ExeFileArchive* staticArchive, PropContext* context) {
    FcStore& s = FcS();
    s.lock.Enter();
    s.primary = primary;
    s.staticArchive = staticArchive;
    s.threshold = 0;
    s.lowPriority = false;
    LinkMarkers();
    s.running = true;
    s.lock.Leave();
    ExeTimer* timer = nullptr;
    ExeTimerCreate(&timer, FcArchiveTimer, 0, nullptr, context);
    s.lock.Enter();
    s.timer = timer;
    s.lock.Leave();
}

void FcArchiveStop() {
    FcStore& s = FcS();
    ASSERT_TEXT(!s.clientContext, "!s_clientContext");
    // Taken away under the lock first, so nobody sets the timer once it is deleted.
    s.lock.Enter();
    ExeTimer* timer = s.timer;
    s.timer = nullptr;
    s.lock.Leave();
    if (timer) ExeTimerDelete(timer, EXE_TIMER_DELETE_WAIT);
    FcBusy busy(FcBusy::FC_BUSY_WAIT);
    s.lock.Enter();
    s.running = false;
    for (uint32_t thread : {FC_THREAD_BG, FC_THREAD_CLIENT}) {
        for (;;) {
            uint32_t result = FcArchiveWork(thread, true);
            if (result == FC_WORK_IDLE) break;
            if (result == FC_WORK_WAIT) {
                s.lock.Leave();
                IoSleep(1);
                s.lock.Enter();
            }
        }
    }
    ASSERT_TEXT(!s.pending.Head(), "!s_pending.Head()");
    for (uint32_t t = 0; t < FC_THREADS; ++t) s.work[t].UnlinkAll();
    s.primary = s.staticArchive = nullptr;
    s.lock.Leave();
}

bool FcArchiveIsRunning() {
    FcStore& s = FcS();
    s.lock.Enter();
    bool running = s.running;
    s.lock.Leave();
    return running;
}

bool FcArchiveCheck(uint32_t priority, uint32_t fileId, uint32_t baseId, uint32_t* oldVersion, bool* pending) {
    ASSERT(priority < FILECLI_NUM_PRIORITY);
    ASSERT_TEXT((int32_t)fileId > 0, "(int) fileId > 0");
    ASSERT_TEXT((int32_t)baseId > 0, "(int) baseId > 0");
    FcStore& s = FcS();
    s.lock.Enter();
    *oldVersion = 0;
    *pending = false;
    if (FcArchiveRec* rec = s.pending.Find(THashKeyVal<uint32_t>(fileId))) {
        if (Raise(rec, priority) && s.timer) ExeTimerSet(s.timer, 0, 0);
        *oldVersion = rec->m_shownOldVersion;
        *pending = rec->m_shownPending;
        s.lock.Leave();
        return false;
    }
    if (!s.primary || IsCurrent(s.primary, fileId, baseId) || IsCurrent(s.staticArchive, fileId, baseId)) {
        s.lock.Leave();
        return s.primary != nullptr;
    }
    FcArchiveRec* rec = new FcArchiveRec;
    rec->SetValue(fileId);
    rec->m_priority = priority;
    rec->m_baseId = baseId;
    rec->m_oldVersion = TidyOldVersion(fileId, baseId);
    rec->m_savedDataOnDisk = ExeFileExists(s.primary, fileId, FC_SAVED_STREAM);
    FcRecordPublish(rec);
    s.pending.Add(rec);
    LinkInGroup(FC_THREAD_BG, rec);
    *oldVersion = rec->m_oldVersion;
    *pending = rec->m_savedDataOnDisk;
    if (rec->m_savedDataOnDisk && priority >= s.threshold && s.timer) ExeTimerSet(s.timer, 0, 0);
    s.lock.Leave();
    return false;
}

void FcArchiveReceive(uint32_t fileId, uint32_t oldVersion, uint32_t crc, uint32_t outputBytes,
                      uint32_t compressedBytes, uint8_t* data) {
    ASSERT(fileId);
    ASSERT(!data || outputBytes);
    ASSERT(!data || compressedBytes);
    FcStore& s = FcS();
    FcArrival copy{oldVersion, crc, outputBytes, compressedBytes, data};
    s.lock.Enter();
    FcArchiveRec* rec = s.running ? s.pending.Find(THashKeyVal<uint32_t>(fileId)) : nullptr;
    if (!rec) {
        // The record is gone (a second copy after the first was written) or the store stopped.
        if (s.running) LogMsgA(LOG_ERROR, "FcArchive: copy of file %#x dropped", fileId);
        MemFree(data);
    } else if (rec == s.stepping) {
        // Its fields belong to the step: the copy waits beside it until the step ends.
        if (rec->m_parked.data) {
            LogMsgA(LOG_ERROR, "FcArchive: copy of file %#x dropped", fileId);
            MemFree(data);
        } else {
            rec->m_parked = copy;
        }
    } else {
        Accept(rec, copy);
    }
    s.lock.Leave();
}

void FcArchiveDemote() {
    FcStore& s = FcS();
    s.lock.Enter();
    for (uint32_t t = 0; t < FC_THREADS; ++t) {
        for (FcArchiveRec* rec = s.work[t].Head(); rec; rec = s.work[t].Next(rec))
            if (!rec->m_marker) rec->m_priority = 0;
        s.work[t].Link(&s.markers[t][1], LIST_LINK_AFTER, nullptr);
        s.work[t].Link(&s.markers[t][2], LIST_LINK_AFTER, nullptr);
    }
    s.lock.Leave();
}

void FcArchiveSetMode(uint32_t threshold, bool lowPriority) {
    FcStore& s = FcS();
    s.lock.Enter();
    if (s.timer) {
        s.threshold = threshold;
        s.lowPriority = lowPriority;
        ExeTimerSet(s.timer, 0, 0);
    }
    s.lock.Leave();
}

bool FcArchiveUpdate() {
    FcStore& s = FcS();
    if (!FcArchiveIsRunning()) return false;
    ASSERT_TEXT(s.clientContext, "s_clientContext");
    ASSERT_TEXT(s.clientContext == EventContextGetActive(), "s_clientContext == EventContextGetActive()");
    uint32_t result;
    {
        FcBusy busy(FcBusy::FC_BUSY_TRY);
        if (!busy.Held()) return false;
        s.lock.Enter();
        result = FcArchiveWork(FC_THREAD_CLIENT, false);
        s.lock.Leave();
    }
    FileCliPump(result & 1);
    return result & 1;
}

}  // namespace IFileCli
