// The completion port of the executive: a queue of completion packets that any thread
// posts to and the executive's workers wait on, each wait with a time limit. Packets come
// out in the order they were posted, one packet to one waiter.
// Not here: binding file or socket handles to the port (the I/O layers post their own
// completions), a limit on how many waiters run at once, and waits on several ports.
#pragma once

#include <cstdint>

struct IocpPort;
typedef IocpPort* HIocp;

constexpr uint32_t IOCP_WAIT_INFINITE = 0xFFFFFFFF;

// What a packet carries.
enum IocpPacketKind : uint32_t {
    IOCP_PACKET_WAKE = 0,  // nothing: it only wakes one waiter
    IOCP_PACKET_OP = 1,    // a finished or startable operation; `key` is its record
    IOCP_PACKET_KINDS
};

struct IocpPacket {
    uint32_t kind;   // IocpPacketKind
    uint32_t bytes;  // bytes transferred, as the poster gives it
    uintptr_t key;
};

// Creates an empty port; failure to allocate stops the program as out of memory.
HIocp IocpCreate();
// No thread may still wait on the port; packets never taken are dropped.
void IocpDestroy(HIocp port);

// Queues one packet and wakes one waiter. Any thread; never blocks for long.
void IocpPost(HIocp port, const IocpPacket& packet);
// Takes the oldest packet, waiting up to timeoutMs for one (IOCP_WAIT_INFINITE: no
// limit; 0: only looks). False when the time ran out with no packet. Any thread.
bool IocpWait(HIocp port, IocpPacket* packet, uint32_t timeoutMs);
