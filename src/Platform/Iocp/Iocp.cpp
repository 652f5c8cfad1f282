#include "Platform/Iocp/Iocp.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

// A deque under a mutex, with a condition variable for the waiters. A post wakes one
// waiter; a waiter whose wait ends finds either a packet or its time run out.

struct IocpPort {
    std::mutex lock;
    std::condition_variable posted;
    std::deque<IocpPacket> packets;
};

HIocp IocpCreate() { return new IocpPort; }

void IocpDestroy(HIocp port) { delete port; }

void IocpPost(HIocp port, const IocpPacket& packet) {
    {
        std::lock_guard<std::mutex> hold(port->lock);
        port->packets.push_back(packet);
    }
    port->posted.notify_one();
}

bool IocpWait(HIocp port, IocpPacket* packet, uint32_t timeoutMs) {
    std::unique_lock<std::mutex> hold(port->lock);
    auto ready = [port] { return !port->packets.empty(); };
    if (timeoutMs == IOCP_WAIT_INFINITE) port->posted.wait(hold, ready);
    else if (!port->posted.wait_for(hold, std::chrono::milliseconds(timeoutMs), ready)) return false;
    *packet = port->packets.front();
    port->packets.pop_front();
    return true;
}
