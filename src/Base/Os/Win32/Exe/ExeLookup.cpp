// Host-name lookups. Each lookup is resolved on a resolver thread ("ExeResolve", up to
// EXE_LOOKUP_RESOLVERS at a time) with the system resolver, which blocks, so one slow name
// delays no other. Every lookup gets exactly one call, on the "ExeLookup" thread and outside
// the lookup lock: its answer, or count 0 at once when it is cancelled, also while its name
// is still being resolved (that answer is then dropped). The shutdown answers what is
// pending without waiting for a resolver, as a resolve cannot be interrupted: a resolver
// touches only its own lookup and the lookup state, which lives to the end of the process.
// Each answer is logged, a failure with the resolver's reason.
#include <netdb.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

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
// Names resolved at once; more wait for a free resolver. The client looks up a handful of
// servers at a time.
constexpr uint32_t EXE_LOOKUP_RESOLVERS = 8;

enum ExeLookupStage : uint32_t { LOOKUP_WAITING, LOOKUP_RESOLVING, LOOKUP_RESOLVED };

struct ExeLookup {
    CLink link;
    uint32_t cancelId;
    ExeLookupStage stage;
    bool cancelled;
    bool abandoned;  // answered while its resolver runs: the resolver frees it
    ExeAddrLookupProc proc;
    uint16_t port;
    void* param;
    char16_t name[EXE_LOOKUP_NAME_CHARS];
    uint32_t count;
    ExeAddr addresses[EXE_LOOKUP_MAX_ADDRS];
};

// A test's answer for one name.
constexpr uint32_t EXE_LOOKUP_OVERRIDE_ADDRS = 8;
struct ExeHostOverride {
    char16_t name[EXE_LOOKUP_NAME_CHARS];
    ExeAddr addresses[EXE_LOOKUP_OVERRIDE_ADDRS];
    uint32_t count;
    bool blocked;
};

struct ExeLookupState {
    std::mutex lock;
    std::condition_variable answerReady;  // the "ExeLookup" thread: a lookup to answer, or quit
    std::condition_variable workReady;    // resolvers: a name to resolve, or quit
    std::condition_variable testChanged;  // the test knobs' blocked names and their waiters
    // Pending lookups, in the order they were asked for.
    List<ExeLookup> lookups{LINK_OFFSET(ExeLookup, link)};
    uint32_t nextCancelId = 1;
    HThread thread = nullptr;
    bool quit = false;
    bool hold = false;
    uint32_t resolvers = 0;  // resolver threads running
    uint32_t busy = 0;       // of them, those resolving a name
    uint32_t blockedResolvers = 0;
    Array<ExeHostOverride> overrides;
};

// Never freed: a resolver may still return from the system after the shutdown.
static ExeLookupState& ExeLookups() {
    static ExeLookupState* state = new ExeLookupState();
    return *state;
}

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
    ExeLookupState& st = ExeLookups();
    char16_t host[EXE_LOOKUP_NAME_CHARS];
    ExeLookupSplitName(name, host, &port);
    uint32_t count = 0;
    bool overridden = false;
    {
        std::unique_lock<std::mutex> hold(st.lock);
        for (uint32_t i = 0; i < st.overrides.Count(); ++i) {
            if (StrCmpI(st.overrides[i].name, host)) continue;
            if (st.overrides[i].blocked) {
                ++st.blockedResolvers;
                st.testChanged.notify_all();
                st.testChanged.wait(hold, [&] { return !st.overrides[i].blocked; });
                --st.blockedResolvers;
                st.testChanged.notify_all();
            }
            const ExeHostOverride& found = st.overrides[i];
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

static void ExeLookupCall(ExeAddrLookupProc proc, void* param, const char16_t* name, uint32_t count,
                          const ExeAddr* addresses) {
    proc(param, name, count, count ? addresses : nullptr);
    IExe::PerfCounterAdd(IOPERF_LOOKUPS_PENDING, -1);
}

// The first lookup no resolver has taken yet, held back while a test holds lookups.
static ExeLookup* ExeLookupNextWaiting(ExeLookupState& st) {
    if (st.hold) return nullptr;
    for (ExeLookup* lookup = st.lookups.Head(); lookup; lookup = st.lookups.Next(lookup))
        if (lookup->stage == LOOKUP_WAITING && !lookup->cancelled) return lookup;
    return nullptr;
}

static void ExeResolverProc() {
    pthread_setname_np(pthread_self(), "ExeResolve");
    ExeLookupState& st = ExeLookups();
    ExeAddr addresses[EXE_LOOKUP_MAX_ADDRS];
    std::unique_lock<std::mutex> hold(st.lock);
    for (;;) {
        ExeLookup* lookup = ExeLookupNextWaiting(st);
        if (!lookup) {
            if (st.quit) break;
            st.workReady.wait(hold);
            continue;
        }
        lookup->stage = LOOKUP_RESOLVING;
        ++st.busy;
        char16_t name[EXE_LOOKUP_NAME_CHARS];
        StrCopy(name, lookup->name, arrsize(name));
        uint16_t port = lookup->port;
        hold.unlock();
        uint32_t count = ExeLookupResolve(name, port, addresses);
        hold.lock();
        --st.busy;
        if (lookup->abandoned) {
            delete lookup;
            continue;
        }
        for (uint32_t i = 0; i < count; ++i) lookup->addresses[i] = addresses[i];
        lookup->count = count;
        lookup->stage = LOOKUP_RESOLVED;
        st.answerReady.notify_one();
    }
    --st.resolvers;
}

// Under the lock: enough resolvers for the names waiting, up to the limit.
static void ExeLookupStartResolvers(ExeLookupState& st) {
    if (st.hold || st.quit) return;
    uint32_t waiting = 0;
    for (ExeLookup* lookup = st.lookups.Head(); lookup; lookup = st.lookups.Next(lookup))
        if (lookup->stage == LOOKUP_WAITING && !lookup->cancelled) ++waiting;
    st.workReady.notify_all();
    while (st.resolvers - st.busy < waiting && st.resolvers < EXE_LOOKUP_RESOLVERS) {
        std::thread(ExeResolverProc).detach();
        ++st.resolvers;
    }
}

// Under the lock: takes the lookup off the list and gives the caller what its call needs.
// A lookup whose resolver still runs is left to that resolver to free.
static ExeLookup* ExeLookupTake(ExeLookupState& st, ExeLookup* lookup) {
    st.lookups.Unlink(lookup);
    if (lookup->cancelled) lookup->count = 0;
    if (lookup->stage != LOOKUP_RESOLVING) return lookup;
    lookup->abandoned = true;
    ExeLookup* copy = new ExeLookup;
    copy->proc = lookup->proc;
    copy->param = lookup->param;
    copy->count = 0;
    StrCopy(copy->name, lookup->name, arrsize(copy->name));
    return copy;
}

static uint32_t ExeLookupThreadProc(ExeThread*) {
    ExeLookupState& st = ExeLookups();
    std::unique_lock<std::mutex> hold(st.lock);
    while (!st.quit) {
        // Cancels are answered before answers, which may wait behind them.
        ExeLookup* next = nullptr;
        for (ExeLookup* lookup = st.lookups.Head(); lookup && !next; lookup = st.lookups.Next(lookup))
            if (lookup->cancelled) next = lookup;
        for (ExeLookup* lookup = st.lookups.Head(); lookup && !next; lookup = st.lookups.Next(lookup))
            if (lookup->stage == LOOKUP_RESOLVED) next = lookup;
        if (!next) {
            st.answerReady.wait(hold);
            continue;
        }
        ExeLookup* answer = ExeLookupTake(st, next);
        hold.unlock();
        ExeLookupCall(answer->proc, answer->param, answer->name, answer->count, answer->addresses);
        delete answer;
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
    ExeLookupState& st = ExeLookups();
    std::unique_lock<std::mutex> hold(st.lock);
    if (st.quit) {
        // After the shutdown nothing resolves any more.
        hold.unlock();
        if (cancelId) *cancelId = 0;
        ExeLookupCall(lookupProc, param, name, 0, nullptr);
        return;
    }
    ExeLookup* lookup = new ExeLookup;
    lookup->stage = LOOKUP_WAITING;
    lookup->cancelled = false;
    lookup->abandoned = false;
    lookup->proc = lookupProc;
    lookup->port = defaultPort;
    lookup->param = param;
    lookup->count = 0;
    StrCopy(lookup->name, name, arrsize(lookup->name));
    if (!st.thread) st.thread = ExeThreadCreate(ExeLookupThreadProc, nullptr, u"ExeLookup");
    st.nextCancelId += 2;
    lookup->cancelId = st.nextCancelId;
    if (cancelId) *cancelId = lookup->cancelId;
    st.lookups.Link(lookup, LIST_LINK_BEFORE, nullptr);
    ExeLookupStartResolvers(st);
}

void ExeAddrLookupCancel(ExeAddrLookupProc lookupProc, uint32_t cancelId) {
    ExeLookupState& st = ExeLookups();
    std::lock_guard<std::mutex> hold(st.lock);
    for (ExeLookup* lookup = st.lookups.Head(); lookup; lookup = st.lookups.Next(lookup)) {
        if (lookup->proc != lookupProc || (cancelId && lookup->cancelId != cancelId)) continue;
        lookup->cancelled = true;
    }
    st.answerReady.notify_all();
}

void IExe::LookupShutdown() {
    ExeLookupState& st = ExeLookups();
    HThread thread;
    {
        std::lock_guard<std::mutex> hold(st.lock);
        st.quit = true;
        thread = st.thread;
        st.thread = nullptr;
        st.answerReady.notify_all();
        st.workReady.notify_all();
    }
    ExeThreadJoin(thread);
    for (;;) {
        ExeLookup* answer;
        {
            std::lock_guard<std::mutex> hold(st.lock);
            ExeLookup* lookup = st.lookups.Head();
            if (!lookup) break;
            lookup->cancelled = true;
            answer = ExeLookupTake(st, lookup);
        }
        ExeLookupCall(answer->proc, answer->param, answer->name, 0, nullptr);
        delete answer;
    }
    std::lock_guard<std::mutex> hold(st.lock);
    ASSERT_TEXT(!st.thread, "!s_lookupWindow");
}

void ExeTestSetHostOverride(const char16_t* name, const ExeAddr* addresses, uint32_t count) {
    ASSERT(count <= EXE_LOOKUP_OVERRIDE_ADDRS);
    ExeLookupState& st = ExeLookups();
    std::lock_guard<std::mutex> hold(st.lock);
    ExeHostOverride* entry = nullptr;
    for (uint32_t i = 0; i < st.overrides.Count() && !entry; ++i)
        if (!StrCmpI(st.overrides[i].name, name)) entry = &st.overrides[i];
    if (!entry) {
        entry = st.overrides.New();
        StrCopy(entry->name, name, arrsize(entry->name));
        entry->blocked = false;
    }
    entry->count = count;
    for (uint32_t i = 0; i < count; ++i) entry->addresses[i] = addresses[i];
}

void ExeTestClearHostOverrides() {
    ExeLookupState& st = ExeLookups();
    std::lock_guard<std::mutex> hold(st.lock);
    ASSERT(!st.blockedResolvers);
    st.overrides.Free();
}

void ExeTestHoldLookups(bool hold) {
    ExeLookupState& st = ExeLookups();
    std::lock_guard<std::mutex> lock(st.lock);
    st.hold = hold;
    ExeLookupStartResolvers(st);
}

void ExeTestBlockHost(const char16_t* name, bool block) {
    ExeLookupState& st = ExeLookups();
    std::lock_guard<std::mutex> hold(st.lock);
    for (uint32_t i = 0; i < st.overrides.Count(); ++i)
        if (!StrCmpI(st.overrides[i].name, name)) st.overrides[i].blocked = block;
    st.testChanged.notify_all();
}

void ExeTestWaitBlockedResolvers(uint32_t count) {
    ExeLookupState& st = ExeLookups();
    std::unique_lock<std::mutex> hold(st.lock);
    st.testChanged.wait(hold, [&] { return st.blockedResolvers == count; });
}
