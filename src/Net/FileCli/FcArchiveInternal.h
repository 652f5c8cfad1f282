// The store's records and work lists, shared by its two files: FcArchive.cpp (presence,
// lists, passes, the timer) and FcArchiveStep.cpp (one record's processing).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "Base/Os/Win32/OsCritSect.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/List.h"
#include "Net/FileCli/FileCliInternal.h"

struct EventContext;
struct ExeTimer;

namespace IFileCli {

constexpr uint32_t FC_SAVED_STREAM = 0xFF;       // a download not yet expanded
constexpr uint32_t FC_SAVED_TRAILER_BYTES = 12;  // u32 crc, u32 output bytes, u32 compressed bytes (0: expanded)
constexpr uint32_t FC_BLOAT_UNKNOWN = 0x80000000;

// Work lists by thread.
enum FcThread : uint32_t { FC_THREAD_CLIENT = 0, FC_THREAD_BG = 1, FC_THREADS };

// FcArchiveStep results.
enum FcStepResult : uint32_t {
    FC_STEP_IDLE = 0,     // cannot go on now (deferred, or a failure already reported)
    FC_STEP_DONE = 1,     // written, or saved: the record goes
    FC_STEP_WAIT = 2,     // a read is pending or a conversion has slices left
    FC_STEP_CLIENT = 3,   // needs the game thread
    FC_STEP_NOTHING = 4,  // no data yet: the file is still on its way
    FC_STEP_RESULTS
};

// FcArchiveWork results: bit 0 a record finished, bit 1 run again soon.
enum FcWorkResult : uint32_t { FC_WORK_IDLE = 0, FC_WORK_WAIT = 2, FC_WORK_DONE = 3 };

// A downloaded copy as FcArchiveReceive got it; data null: none.
struct FcArrival {
    uint32_t oldVersion = 0;
    uint32_t crc = 0;
    uint32_t outputBytes = 0;
    uint32_t compressedBytes = 0;
    uint8_t* data = nullptr;  // MemAlloc
};

// A record's fields from m_oldVersion on belong to the thread that processes it while a
// step runs (FcStore::stepping), and to the store lock otherwise. What other threads may
// read at any time is kept under the lock: the work links, the priority, the values
// requests are told (m_shown*), and a copy that arrived during a step (m_parked).
struct FcArchiveRec : THashKeyVal<uint32_t> {  // keyed by file id
    CLink m_workLink;
    CHashLink m_hashLink;
    bool m_marker = false;      // a priority marker of a work list
    bool m_clientList = false;  // in the client thread's list
    uint32_t m_priority = 0;
    uint32_t m_baseId = 0;
    uint32_t m_shownOldVersion = 0;
    bool m_shownPending = false;  // data held or saved
    FcArrival m_parked;
    uint32_t m_oldVersion = 0;  // the kept previous version to expand against, 0 for none
    bool m_deltaFileOpened = false;
    bool m_savedFileOpened = false;
    bool m_savedDataOnDisk = false;
    uint32_t m_crc = 0;
    uint32_t m_outputBytes = 0;
    uint32_t m_compressedBytes = 0;  // 0 once expanded
    uint32_t m_incrementalBloat = 0;
    uint8_t* m_data = nullptr;  // MemAlloc
    uint32_t m_bloatFlags = FC_BLOAT_UNKNOWN;
};

struct FcStore {
    FcStore();
    CCritSect lock;
    Hash<FcArchiveRec, THashKeyVal<uint32_t>> pending;
    List<FcArchiveRec> work[FC_THREADS];
    FcArchiveRec markers[FC_THREADS][FILECLI_NUM_PRIORITY];
    ExeFileArchive* primary = nullptr;
    ExeFileArchive* staticArchive = nullptr;
    EventContext* clientContext = nullptr;
    ExeTimer* timer = nullptr;
    uint32_t threshold = 0;
    bool lowPriority = false;
    bool running = false;
    FcArchiveRec* stepping = nullptr;  // the record a step processes now
    // The busy guard (FcBusy), apart from the store lock, which steps leave.
    std::mutex busyLock;
    std::condition_variable busyFree;
    bool busy = false;
    bool timerTurnedAway = false;  // the timer found the guard taken: run it on release
};
FcStore& FcS();

// Only one thread at a time processes records, since steps run with the store lock left.
// Taken before the store lock; released when the object goes.
class FcBusy {
public:
    enum Mode { FC_BUSY_TRY, FC_BUSY_WAIT };
    explicit FcBusy(Mode mode, bool fromTimer = false);
    ~FcBusy();
    FcBusy(const FcBusy&) = delete;
    FcBusy& operator=(const FcBusy&) = delete;
    bool Held() const { return m_held; }

private:
    bool m_held = false;
};

// Makes the record's processed state what requests are told (store lock held, by the
// thread that owns the record's fields).
void FcRecordPublish(FcArchiveRec* rec);

// One record's next step, with the store lock left and the busy guard held.
uint32_t FcArchiveStep(FcArchiveRec* rec, uint32_t thread, bool lowPriority, bool flush);
// Saves the data as the side stream (once) and frees it.
void FcArchiveSave(FcArchiveRec* rec);
// Closes its files, frees its data and deletes it (store lock held, no step on it).
void FcRecordFree(FcArchiveRec* rec);
uint32_t FcArchiveWork(uint32_t thread, bool flush);

}  // namespace IFileCli
