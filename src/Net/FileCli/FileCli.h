// The file client: fetches archive files from the file servers on demand. A module asks
// for content by base id; the client expands the request through the dependency table,
// asks the downloaded-file store which files are missing, sends request lists over the
// current file-server link and reports each request task complete once every file it
// needs is in the archive. The download layer is its only caller: the game thread, except
// where noted. Lock order: the client lock before the store lock or the link lock.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"

struct ExeFileArchive;

// Life. Create runs on the game thread with its event context active: the store works for
// that context (its quit event flushes the store), and the links start looking up servers.
// staticArchive (may be null) is only read. Destroy comes after that context's quit event.
void FileCliCreate(ExeFileArchive* primaryArchive, ExeFileArchive* staticArchive, uint32_t fqdn);
void FileCliDestroy();

// Requests. Each returns the task's sequence (never 0, unique per property context); the
// task completes with EventSignalMarker(requester's context, sequence) and, with
// FILECLI_REQUEST_POST_EVENT, an application event (target 0, code 0) carrying the u32
// sequence. Fatal: null baseIds ("baseIds"), a base id of 0.
uint32_t FileCliRequestFiles(const uint32_t* baseIds, uint32_t count, uint32_t flags);
// The program file; fatal before the servers named it ("s_programFileId").
uint32_t FileCliRequestProgram();
// One file by its ids, at the highest priority, ahead of every other task.
uint32_t FileCliRequestPair(uint32_t fileId, uint32_t baseId);
// Frees the task (nothing when the caller's context has no such task); cancelling the last
// one asks the server to stop sending and drops the store's pending work to priority 0.
void FileCliCancel(uint32_t sequence);

// State. A task that is gone (or, for sequence 0, no task at all) reads as
// FILECLI_STATE_COMPLETE; otherwise the link state.
uint32_t FileCliGetTaskState(uint32_t sequence);
uint32_t FileCliGetProgress(struct FileCliProgress* progress);
// Stores the program file's id (0 until a server named it); COMPLETE once known.
uint32_t FileCliGetProgramFileId(uint32_t* fileId);
// Non-zero once the client cannot go on: a dependency table that does not parse (the
// value is the parse error, already logged with the file's ids). The table is deleted from
// the archive, so the next start downloads it again; the caller ends the program.
uint32_t FileCliGetFailure();
// The file servers' port: from archive file 1 once the client started, 6112 before.
uint32_t FileCliGetClientPort();
// Bits 0-1: the store's priority threshold (files below it are saved compressed, expanded
// later); FILECLI_MODE_LOW_PRIORITY: the store defers heavy conversions and yields;
// FILECLI_MODE_SMALL_WINDOW: the links' in-game flow-control window.
void FileCliSetMode(uint32_t flags);
// Per frame on the game thread: the store's work that needs that thread. True when a
// file was finished. False at once while the store is not running or busy.
bool FileCliUpdate();

// The download layer's conversion of downloaded files by type, which the store calls
// before it writes a file. getFlags classifies a file once (FILECLI_BLOAT_*). bloat
// converts it: it sets *failed on a failed conversion, may put the converted file in
// newData (which must then begin with the received bytes), and with a state pointer may
// work in slices, leaving *state non-zero while more remains. Until a table is given
// every file is written as it arrived. Any thread, before FileCliCreate.
struct FileCliBloat {
    uint32_t (*getFlags)(uint32_t bytes, const void* data);
    void (*bloat)(uint32_t fileId, uint32_t bytes, const void* data, uint32_t* failed, Array<uint8_t>* newData,
                  uint32_t* state);
};
void FileCliSetBloat(const FileCliBloat* bloat);  // null: back to the pass-through

// Link and task states.
enum EFileCliState : uint32_t {
    FILECLI_STATE_LOOKUP = 0,           // host-name lookups pending, no server known
    FILECLI_STATE_CONNECTING = 1,       // servers known, none chosen
    FILECLI_STATE_CONNECTED = 2,        // a current server carries the requests
    FILECLI_STATE_COMPLETE = 3,         // the task (or everything asked) is done
    FILECLI_STATE_CONNECT_FAILURE = 4,  // no server and no lookup pending
    FILECLI_STATES
};

constexpr uint32_t FILECLI_NUM_PRIORITY = 3;  // priorities 0 low, 1 normal, 2 high

// FileCliRequestFiles flags.
constexpr uint32_t FILECLI_REQUEST_PRIORITY_MASK = 0x3;
constexpr uint32_t FILECLI_REQUEST_POST_EVENT = 0x10;
constexpr uint32_t FILECLI_REQUEST_NO_DEPENDENCIES = 0x20;
constexpr uint32_t FILECLI_REQUEST_ALL_FILES = 0x40;  // every file of the dependency table

// FileCliSetMode flags.
constexpr uint32_t FILECLI_MODE_THRESHOLD_MASK = 0x3;
constexpr uint32_t FILECLI_MODE_LOW_PRIORITY = 0x40000000;
constexpr uint32_t FILECLI_MODE_SMALL_WINDOW = 0x80000000;

// Bloat flags.
constexpr uint32_t FILECLI_BLOAT_CLIENT_THREAD = 1;  // converted on the game thread only
constexpr uint32_t FILECLI_BLOAT_DEFERRED = 2;       // waits while the store is in low-priority mode

// Reserved base ids.
constexpr uint32_t FILECLI_BASE_DEPEND_OLD = 0x1000;    // a table the store still recognises
constexpr uint32_t FILECLI_BASE_DEPEND_TABLE = 0x1001;  // the dependency table
constexpr uint32_t FILECLI_BASE_PROGRAM = 0x1006;       // the program executable
constexpr uint32_t FILECLI_BASE_RETIRE_MIN = 0x2000;    // lower base ids are never retired

struct FileCliProgress {
    uint32_t currentBytes;    // of the file being received
    uint32_t currentTotal;    // its expected bytes
    uint32_t downloadIndex;   // files downloaded or found waiting in the store
    uint32_t skippedCount;    // found waiting in the store, or freed before they arrived
    uint32_t bloatIndex;      // request records finished
    uint32_t totalFileCount;  // request records made
    uint32_t totalBytes;      // received from the servers
    uint32_t busy;            // a task still has unexpanded base ids, or the program id is unknown
};
