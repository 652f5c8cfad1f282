// Host-name lookups on the "ExeLookup" thread. The thread takes the pending lookups in
// order and resolves one at a time with the system resolver, which blocks; a cancelled
// lookup is answered (count 0) before any further resolving, and one cancelled while it is
// being resolved is answered with count 0 when the resolver returns. Every lookup gets
// exactly one call, outside the lookup lock. Each answer is logged, a failure with the
// resolver's reason.
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/Exe/ExeInternal.h"
#include "Base/Os/Win32/Exe/ExeSock.h"
#include "Base/Os/Win32/Exe/ExeSockInternal.h"
#include "Base/Os/Win32/Exe/ExeSockTestHooks.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/List.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"

constexpr uint32_t EXE_LOOKUP_NAME_CHARS = 128;
// Addresses handed to one lookup procedure at most; a longer answer is cut.
constexpr uint32_t EXE_LOOKUP_MAX_ADDRS = 64;

struct ExeLookup {
    CLink link;
    uint32_t cancelId;
    bool cancelled;
    ExeAddrLookupProc proc;
    uint16_t port;
    void* param;
    char16_t name[EXE_LOOKUP_NAME_CHARS];
};

// A test's answer for one name.
constexpr uint32_t EXE_LOOKUP_OVERRIDE_ADDRS = 8;
struct ExeHostOverride {
    char16_t name[EXE_LOOKUP_NAME_CHARS];
    ExeAddr addresses[EXE_LOOKUP_OVERRIDE_ADDRS];
    uint32_t count;
};

static std::mutex s_lookupLock;
static std::condition_variable s_lookupWake;
static List<ExeLookup> s_lookups(LINK_OFFSET(ExeLookup, link));
static uint32_t s_nextLookupCancelId = 1;
static HThread s_lookupThread;
static bool s_lookupQuit;
static bool s_lookupHold;
static Array<ExeHostOverride> s_overrides;

// The name without a trailing ":port", and that port when there is one.
static void ExeLookupSplitName(const char16_t* name, char16_t* host, uint16_t* port) {
    StrCopy(host, name, EXE_LOOKUP_NAME_CHARS);
    char16_t* colon = (char16_t*)StrRChr(host, ':');
    if (!colon || !colon[1]) return;
    uint32_t value = 0;
    for (const char16_t* p = colon + 1; *p; ++p) {
        if (*p < '0' || *p > '9') return;
        value = value * 10 + (uint32_t)(*p - '0');
        if (value > 0xFFFF) return;
    }
    *port = (uint16_t)value;
    *colon = 0;
}

// Fills addresses from the override table or the system; returns the count.
static uint32_t ExeLookupResolve(const char16_t* name, uint16_t port, ExeAddr* addresses) {
    char16_t host[EXE_LOOKUP_NAME_CHARS];
    ExeLookupSplitName(name, host, &port);
    uint32_t count = 0;
    bool overridden = false;
    {
        std::lock_guard<std::mutex> hold(s_lookupLock);
        for (uint32_t i = 0; i < s_overrides.Count(); ++i) {
            if (StrCmpI(s_overrides[i].name, host)) continue;
            const ExeHostOverride& found = s_overrides[i];
            overridden = true;
            for (; count < found.count; ++count) {
                addresses[count] = found.addresses[count];
                ExeAddrSetPort(&addresses[count], port);
            }
            break;
        }
    }
    // Every server name the program tries shows in the log, a failure with its reason.
    if (overridden) {
        if (count) LogMsg(LOG_DEBUG, u"Lookup of %s: %u addresses (a test's answer)", host, count);
        else LogMsg(LOG_ERROR, u"Lookup of %s failed: a test's answer", host);
        return count;
    }
    char native[EXE_LOOKUP_NAME_CHARS * 3];
    OsStrToAnsi(native, host, arrsize(native));
    if (!native[0]) return 0;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (int error = getaddrinfo(native, nullptr, &hints, &found)) {
        char text[128];
        LogMsgA(LOG_ERROR, "Lookup of %s failed: %s", native,
                error == EAI_SYSTEM ? strerror_r(errno, text, sizeof(text)) : gai_strerror(error));
        return 0;
    }
    for (addrinfo* entry = found; entry && count < EXE_LOOKUP_MAX_ADDRS; entry = entry->ai_next) {
        if (entry->ai_family != AF_INET || entry->ai_addrlen < sizeof(sockaddr_in)) continue;
        const sockaddr_in* in = (const sockaddr_in*)entry->ai_addr;
        ExeAddr* addr = &addresses[count++];
        MemZero(addr, sizeof(*addr));
        addr->family = EXE_ADDR_FAMILY_IPV4;
        addr->address = in->sin_addr.s_addr;
        ExeAddrSetPort(addr, port);
    }
    freeaddrinfo(found);
    if (count) LogMsgA(LOG_DEBUG, "Lookup of %s: %u addresses", native, count);
    else LogMsgA(LOG_ERROR, "Lookup of %s failed: no IPv4 address", native);
    return count;
}

static void ExeLookupComplete(ExeLookup* lookup, uint32_t count, const ExeAddr* addresses) {
    lookup->proc(lookup->param, lookup->name, count, count ? addresses : nullptr);
    delete lookup;
    IExe::PerfCounterAdd(IOPERF_LOOKUPS_PENDING, -1);
}

static uint32_t ExeLookupThreadProc(ExeThread*) {
    static ExeAddr addresses[EXE_LOOKUP_MAX_ADDRS];  // this thread's alone
    std::unique_lock<std::mutex> hold(s_lookupLock);
    while (!s_lookupQuit) {
        ExeLookup* next = nullptr;
        for (ExeLookup* lookup = s_lookups.Head(); lookup; lookup = s_lookups.Next(lookup)) {
            if (lookup->cancelled) {
                next = lookup;
                break;
            }
        }
        if (!next && !s_lookupHold) next = s_lookups.Head();
        if (!next) {
            s_lookupWake.wait(hold);
            continue;
        }
        uint32_t count = 0;
        if (!next->cancelled) {
            hold.unlock();
            count = ExeLookupResolve(next->name, next->port, addresses);
            hold.lock();
            if (next->cancelled) count = 0;
        }
        s_lookups.Unlink(next);
        hold.unlock();
        ExeLookupComplete(next, count, addresses);
        hold.lock();
    }
    return 0;
}

void ExeAddrLookup(uint32_t* cancelId, ExeAddrLookupProc lookupProc, const char16_t* name, uint16_t defaultPort,
                   void* param) {
    ASSERT(lookupProc);
    ASSERT(name);
    ExeIoStart();
    IExe::PerfCounterAdd(IOPERF_LOOKUPS_PENDING, 1);
    IExe::PerfCounterAdd(IOPERF_LOOKUPS, 1);
    ExeLookup* lookup = new ExeLookup;
    lookup->cancelled = false;
    lookup->proc = lookupProc;
    lookup->port = defaultPort;
    lookup->param = param;
    StrCopy(lookup->name, name, arrsize(lookup->name));
    std::unique_lock<std::mutex> hold(s_lookupLock);
    if (s_lookupQuit) {
        // After the shutdown nothing resolves any more.
        hold.unlock();
        if (cancelId) *cancelId = 0;
        ExeLookupComplete(lookup, 0, nullptr);
        return;
    }
    if (!s_lookupThread) s_lookupThread = ExeThreadCreate(ExeLookupThreadProc, nullptr, u"ExeLookup");
    s_nextLookupCancelId += 2;
    lookup->cancelId = s_nextLookupCancelId;
    if (cancelId) *cancelId = lookup->cancelId;
    s_lookups.Link(lookup, LIST_LINK_BEFORE, nullptr);
    s_lookupWake.notify_all();
}

void ExeAddrLookupCancel(ExeAddrLookupProc lookupProc, uint32_t cancelId) {
    std::lock_guard<std::mutex> hold(s_lookupLock);
    for (ExeLookup* lookup = s_lookups.Head(); lookup; lookup = s_lookups.Next(lookup)) {
        if (lookup->proc != lookupProc || (cancelId && lookup->cancelId != cancelId)) continue;
        lookup->cancelled = true;
    }
    s_lookupWake.notify_all();
}

void IExe::LookupShutdown() {
    HThread thread;
    {
        std::lock_guard<std::mutex> hold(s_lookupLock);
        s_lookupQuit = true;
        thread = s_lookupThread;
        s_lookupThread = nullptr;
        s_lookupWake.notify_all();
    }
    ExeThreadJoin(thread);
    for (;;) {
        ExeLookup* lookup;
        {
            std::lock_guard<std::mutex> hold(s_lookupLock);
            lookup = s_lookups.Head();
            if (!lookup) break;
            s_lookups.Unlink(lookup);
        }
        ExeLookupComplete(lookup, 0, nullptr);
    }
    std::lock_guard<std::mutex> hold(s_lookupLock);
    ASSERT_TEXT(!s_lookupThread, "!s_lookupWindow");
}

void ExeTestSetHostOverride(const char16_t* name, const ExeAddr* addresses, uint32_t count) {
    ASSERT(count <= EXE_LOOKUP_OVERRIDE_ADDRS);
    std::lock_guard<std::mutex> hold(s_lookupLock);
    ExeHostOverride* entry = nullptr;
    for (uint32_t i = 0; i < s_overrides.Count() && !entry; ++i)
        if (!StrCmpI(s_overrides[i].name, name)) entry = &s_overrides[i];
    if (!entry) {
        entry = s_overrides.New();
        StrCopy(entry->name, name, arrsize(entry->name));
    }
    entry->count = count;
    for (uint32_t i = 0; i < count; ++i) entry->addresses[i] = addresses[i];
}

void ExeTestClearHostOverrides() {
    std::lock_guard<std::mutex> hold(s_lookupLock);
    s_overrides.Free();
}

void ExeTestHoldLookups(bool hold) {
    std::lock_guard<std::mutex> lock(s_lookupLock);
    s_lookupHold = hold;
    s_lookupWake.notify_all();
}
