// Readiness sets: the stand-in under the executive's socket layer for binding sockets to a
// completion port. A set watches descriptors for readability and writability and reports
// them to whichever thread waits on it, each with the key it was watched with; a wake ends
// one wait early. The socket layer runs the waiting thread and turns readiness into
// completions itself.
// Not here: doing the transfers (the caller does them), timers, or more than one waiter per
// set at a time.
#pragma once

#include <cstdint>

struct PollSet;
typedef PollSet* HPollSet;

constexpr uint32_t POLL_WAIT_INFINITE = 0xFFFFFFFF;

// What a watch asks for and what a wait reports.
enum PollReady : uint32_t {
    POLL_READ = 1,   // data or a closed peer to read; on a listening socket, a connection
    POLL_WRITE = 2,  // room to write; also the end of a connect
    POLL_ERROR = 4,  // reported only: an error or a hang-up, whatever was asked for
};

// How a watch fires.
enum PollMode : uint32_t {
    POLL_LEVEL = 0,     // while ready, at every wait
    POLL_ONE_SHOT = 1,  // once; then silent until watched again
    POLL_MODES
};

struct PollEvent {
    uintptr_t key;
    uint32_t ready;  // PollReady bits
};

// A new, empty set; null when the system refuses one (out of descriptors or memory).
HPollSet PollCreate();
// No thread may still wait on the set. The watched descriptors stay open.
void PollDestroy(HPollSet set);

// Watches fd for `mask` (POLL_READ, POLL_WRITE) with `key`, adding it or replacing its
// previous watch. A one-shot watch on a descriptor that is ready now fires at the next
// wait, so a caller that found "would block" and watches again loses nothing. False when
// fd is not a descriptor the set can watch. Any thread.
bool PollWatch(HPollSet set, int fd, uintptr_t key, uint32_t mask, uint32_t mode);
// Stops watching fd; unwatched descriptors are ignored. Events that a wait has taken
// already are still returned by it. Any thread.
void PollForget(HPollSet set, int fd);

// Waits up to timeoutMs (POLL_WAIT_INFINITE: no limit; 0: only looks) and fills at most
// `capacity` events; returns their count, 0 when the time ran out or a wake came first.
// One thread at a time.
uint32_t PollWait(HPollSet set, PollEvent* events, uint32_t capacity, uint32_t timeoutMs);
// Ends the current or next wait early. Wakes given while nobody waits collapse into one.
// Any thread; never blocks.
void PollWake(HPollSet set);
