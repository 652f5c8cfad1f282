// The readiness thread ("NtPoll"): stands where the system would finish asynchronous socket
// transfers. It waits on one readiness set whose one-shot watches carry the socket as
// their key, carries on whatever the socket waits for, and posts the results. It also
// frees socket memory: after each batch of events, everything handed to it before the
// batch was processed, so an event taken before a socket closed always finds it alive.
#include <cerrno>
#include <mutex>

#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/Exe/Nt/NtSockInternal.h"
#include "Base/Rtl/List.h"
#include "Platform/Poll/Poll.h"

constexpr uint32_t NT_SOCK_POLL_EVENTS = 64;

static std::mutex s_pollLock;  // the set's creation, the thread and the free list
static HPollSet s_pollSet;
static HThread s_pollThread;
static bool s_pollRunning;
static bool s_pollShutDown;  // a socket still in use at exit is closed, not watched
static List<ExeSock> s_freeList(LINK_OFFSET(ExeSock, freeLink));

static void NtSockPollFreeAll() {
    List<ExeSock> freeing(LINK_OFFSET(ExeSock, freeLink));
    {
        std::lock_guard<std::mutex> hold(s_pollLock);
        freeing.Splice(&s_freeList, nullptr, nullptr, LIST_LINK_BEFORE, nullptr);
    }
    while (ExeSock* sock = freeing.Head()) {
        freeing.Unlink(sock);
        sock->acceptLink.Unlink();
        NtObjectFree(sock);
    }
}

static uint32_t NtSockPollThreadProc(ExeThread*) {
    static PollEvent events[NT_SOCK_POLL_EVENTS];  // this thread's alone
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(s_pollLock);
            if (!s_pollRunning) break;
        }
        uint32_t count = PollWait(s_pollSet, events, NT_SOCK_POLL_EVENTS, POLL_WAIT_INFINITE);
        for (uint32_t i = 0; i < count; ++i) NtSockOnReady((ExeSock*)events[i].key);
        NtSockPollFreeAll();
    }
    return 0;
}

bool NtSockPollWatch(ExeSock* sock, uint32_t mask) {
    HPollSet set;
    {
        std::lock_guard<std::mutex> hold(s_pollLock);
        if (s_pollShutDown) return false;
        if (!s_pollSet) {
            s_pollSet = PollCreate();
            if (!s_pollSet) ExeFatalError("CreateIoCompletionPort %#x", (unsigned)errno);
            s_pollRunning = true;
            s_pollThread = ExeThreadCreate(NtSockPollThreadProc, nullptr, u"NtPoll");
        }
        set = s_pollSet;
    }
    return PollWatch(set, sock->handle, (uintptr_t)sock, mask, POLL_ONE_SHOT);
}

void NtSockPollForget(int fd) {
    std::lock_guard<std::mutex> hold(s_pollLock);
    if (s_pollSet) PollForget(s_pollSet, fd);
}

void NtSockPollFree(ExeSock* sock) {
    {
        std::lock_guard<std::mutex> hold(s_pollLock);
        if (s_pollThread) {
            s_freeList.Link(sock, LIST_LINK_BEFORE, nullptr);
            PollWake(s_pollSet);
            return;
        }
    }
    // No thread ever took an event (or it has ended): nothing can refer to the socket.
    sock->acceptLink.Unlink();
    NtObjectFree(sock);
}

void NtSockPollShutdown() {
    HThread thread;
    {
        std::lock_guard<std::mutex> hold(s_pollLock);
        s_pollRunning = false;
        s_pollShutDown = true;
        thread = s_pollThread;
        s_pollThread = nullptr;
        if (s_pollSet) PollWake(s_pollSet);
    }
    ExeThreadJoin(thread);
    NtSockPollFreeAll();
    std::lock_guard<std::mutex> hold(s_pollLock);
    PollDestroy(s_pollSet);
    s_pollSet = nullptr;
}
