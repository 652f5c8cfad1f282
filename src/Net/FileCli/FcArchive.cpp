// The downloaded-file store: presence checks and the kept previous versions, the records
// of awaited files, and their work lists. A record's processing (FcArchiveStep.cpp) runs
// with the store lock left, by one thread at a time thanks to the busy guard.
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

void TakeBusy() {
    while (FcS().busy.exchange(1)) IoSleep(1);
}

}  // namespace

void FcRecordFree(FcArchiveRec* rec) {
    FcStore& s = FcS();
    bool opened = rec->m_deltaFileOpened;
    if (opened) ExeFileClose(s.primary, rec->m_oldVersion | FILE_ID_OLD, 0, &opened);
    opened = rec->m_savedFileOpened;
    if (opened) ExeFileClose(s.primary, rec->GetValue(), FC_SAVED_STREAM, &opened);
    MemFree(rec->m_data);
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
        s.lock.Leave();
        uint32_t result = FcArchiveStep(rec, thread, lowPriority, flush);
        s.lock.Enter();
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
    if (s.busy.exchange(1)) return 1;
    s.lock.Enter();
    uint32_t result = FcArchiveWork(FC_THREAD_BG, false);
    bool lowPriority = s.lowPriority;
    s.lock.Leave();
    uint32_t next = (result & 2) ? (lowPriority ? 1 : 0) : EXE_TIMER_NEVER;
    FileCliPump(result & 1);
    s.busy.store(0);
    return next;
}

// The game's context ends: what waits for its thread is converted now, or saved.
void FcArchiveOnQuit(const EventRecord*, const void*) {
    FcStore& s = FcS();
    TakeBusy();
    s.lock.Enter();
    for (FcArchiveRec* rec = s.work[FC_THREAD_CLIENT].Head(); rec;) {
        if (rec->m_marker) {
            rec = s.work[FC_THREAD_CLIENT].Next(rec);
            continue;
        }
        s.lock.Leave();
        uint32_t result = FcArchiveStep(rec, FC_THREAD_CLIENT, false, true);
        s.lock.Enter();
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
    s.busy.store(0);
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
    ExeTimerCreate(&s.timer, FcArchiveTimer, 0, nullptr, context);
}

void FcArchiveStop() {
    FcStore& s = FcS();
    ASSERT_TEXT(!s.clientContext, "!s_clientContext");
    if (s.timer) ExeTimerDelete(s.timer, EXE_TIMER_DELETE_WAIT);
    s.timer = nullptr;
    TakeBusy();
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
    s.busy.store(0);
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
        *oldVersion = rec->m_oldVersion;
        *pending = rec->m_data || rec->m_savedDataOnDisk;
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
    s.lock.Enter();
    FcArchiveRec* rec = s.running ? s.pending.Find(THashKeyVal<uint32_t>(fileId)) : nullptr;
    // A second copy (asked twice, or sent twice) meets a record that holds the first one or
    // is gone: the copy is dropped.
    if (!rec || rec->m_data || rec->m_savedDataOnDisk || rec->m_savedFileOpened || rec->m_incrementalBloat) {
        if (s.running) LogMsgA(LOG_ERROR, "FcArchive: copy of file %#x dropped", fileId);
        MemFree(data);
        s.lock.Leave();
        return;
    }
    ASSERT_TEXT(rec->m_workLink.IsLinked(), "rec->workLink.IsLinked()");
    bool opened = rec->m_deltaFileOpened;
    if (oldVersion != rec->m_oldVersion) {
        if (opened) ExeFileClose(s.primary, rec->m_oldVersion | FILE_ID_OLD, 0, &opened);
        rec->m_deltaFileOpened = false;
        rec->m_oldVersion = oldVersion;
    }
    if (rec->m_oldVersion && !rec->m_deltaFileOpened) {
        opened = false;
        ExeFileOpen(s.primary, rec->m_oldVersion | FILE_ID_OLD, 0, EXE_FILE_OPEN_READ, &opened);
        rec->m_deltaFileOpened = opened;
    }
    rec->m_crc = crc;
    rec->m_outputBytes = outputBytes;
    rec->m_compressedBytes = compressedBytes;
    rec->m_data = data;
    if (rec->m_priority < s.threshold) FcArchiveSave(rec);
    else if (s.timer) ExeTimerSet(s.timer, 0, 0);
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
    if (s.busy.exchange(1)) return false;
    s.lock.Enter();
    uint32_t result = FcArchiveWork(FC_THREAD_CLIENT, false);
    s.lock.Leave();
    s.busy.store(0);
    FileCliPump(result & 1);
    return result & 1;
}

}  // namespace IFileCli
