/*
 * Checks IPv4 address records and the host lookups that produce them. The first part turns text
 * into ExeAddr records and back through the helpers Addr and AddrText, and looks at byte layout,
 * comparison and clipping. The second part looks up names whose answers come from a table the test
 * fills: each answer arrives on another thread in LookupProc, which stores a LookupNote in the
 * LookupWatch behind `s_lookups`, and the test waits there before it reads. A lookup test must set
 * `s_lookups` before its first lookup and keeps the watch alive until after ExeIoShutdown.
 */
#include "Base/Os/Win32/Exe/ExeSock.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/Exe/ExeSockTestHooks.h"
#include "support/InChild.h"
#include "support/LogCapture.h"

namespace {

std::string AddrText(const ExeAddr& addr, uint32_t format) {
    char16_t text[32];
    ExeAddrToString(&addr, text, 32, format);
    std::string narrow;
    for (const char16_t* p = text; *p; ++p) narrow += (char)*p;
    return narrow;
}

// A text that does not parse marks the test as failed but does not stop it, so the caller goes on
// with whatever the parser left in the record.
ExeAddr Addr(const char16_t* text, uint16_t defaultPort = 80) {
    ExeAddr addr;
    EXPECT_TRUE(ExeAddrFromString(&addr, text, defaultPort));
    return addr;
}

struct AddrCase {
    const char16_t* text;
    uint16_t defaultPort;
    const char* want;  // null: rejected
};
// Rows that name a port and pass a default of 0 show that the port in the text wins. In the
// hexadecimal row 0x7f is 127 and 0x50 is port 80; 4294967297 is 2^32 + 1, which would pass as 1
// if the parser let it wrap.
constexpr AddrCase ADDR_CASES[] = {
    {u"1.2.3.4:80", 0, "1.2.3.4:80"},
    {u" \t\r\n1.2.3.4:80", 0, "1.2.3.4:80"},  // leading blanks
    {u"1.2.3.4", 6112, "1.2.3.4:6112"},
    {u"1.2.3.4:0", 80, nullptr},  // the port must be 1..65535
    {u"1.2.3.4", 0, nullptr},     // a default port of 0 counts too
    {u"1.2.3.4:65535", 0, "1.2.3.4:65535"},
    {u"1.2.3.4:65536", 0, nullptr},
    {u"256.1.1.1", 80, nullptr},
    {u"0.0.0.0:80", 0, nullptr},
    {u"10.1", 80, "10.1.0.0:80"},  // missing parts are the low ones
    {u"0x7f.1:0x50", 0, "127.1.0.0:80"},
    {u"010.0.0.1", 80, "8.0.0.1:80"},  // a leading 0 is octal, as in C
    {u"1.2.3.4.5", 80, nullptr},
    {u"1..2", 80, nullptr},
    {u"1.2.3.4x", 80, nullptr},
    {u"+1.2.3.4", 80, nullptr},
    {u"a.b.c.d", 80, nullptr},
    {u"", 80, nullptr},
    {u"4294967297.1", 80, nullptr},  // too big for 32 bits
};

TEST(ExeAddr, ParsesOrRejectsAddressText) {
    for (const AddrCase& c : ADDR_CASES) {
        // The row number identifies the case, since some of the texts are empty or hold control
        // characters.
        SCOPED_TRACE(testing::Message() << "case " << (&c - ADDR_CASES));
        ExeAddr addr;
        // The filler makes leftovers visible: a rejected text must leave the whole record zeroed,
        // which the memcmp below could not tell from an untouched record that happened to be zero.
        memset(&addr, 0xCC, sizeof(addr));
        EXPECT_EQ(ExeAddrFromString(&addr, c.text, c.defaultPort), c.want != nullptr);
        if (c.want) {
            EXPECT_EQ(AddrText(addr, EXE_ADDR_FORMAT_IP_PORT), c.want);
        } else {
            static const ExeAddr zero{};
            EXPECT_EQ(memcmp(&addr, &zero, sizeof(addr)), 0);
        }
    }
}

TEST(ExeAddr, TheRecordHoldsNetworkOrderFieldsAndZeros) {
    ExeAddr addr = Addr(u"1.2.3.4:80");
    // The family 2 stands low byte first, the port 80 (0x0050) high byte first, then the four
    // address parts in reading order. The 16 bytes not listed are zero and are compared too.
    const uint8_t want[24] = {2, 0, 0x00, 0x50, 1, 2, 3, 4};
    EXPECT_EQ(memcmp(&addr, want, sizeof(want)), 0);
    EXPECT_EQ(ExeAddrGetPort(&addr), 80);
    // Two different bytes reveal the order: the high byte 0x12 has to land first.
    ExeAddrSetPort(&addr, 0x1234);
    EXPECT_EQ(((const uint8_t*)&addr)[2], 0x12);
    EXPECT_EQ(((const uint8_t*)&addr)[3], 0x34);
}

TEST(ExeAddr, WritesTextInBothFormatsCutToTheBuffer) {
    ExeAddr addr = Addr(u"192.168.100.200:6112");
    EXPECT_EQ(AddrText(addr, EXE_ADDR_FORMAT_IP), "192.168.100.200");
    EXPECT_EQ(AddrText(addr, EXE_ADDR_FORMAT_IP_PORT), "192.168.100.200:6112");
    char16_t small[8];
    ExeAddrToString(&addr, small, 8, EXE_ADDR_FORMAT_IP);
    EXPECT_EQ(std::u16string(small), u"192.168");
}

TEST(ExeAddr, ComparesTheAddressAsStoredThenThePort) {
    ExeAddr a = Addr(u"1.2.3.4:80");
    ExeAddr b = Addr(u"1.2.3.4:81");
    EXPECT_LT(ExeAddrCompare(&a, &b), 0);
    EXPECT_GT(ExeAddrCompare(&b, &a), 0);
    EXPECT_EQ(ExeAddrCompare(&a, &a), 0);
    EXPECT_TRUE(ExeAddrEqualIp(&a, &b));
    // As stored: the first byte in memory is the low byte, so 1.0.0.2 sorts after 2.0.0.1.
    ExeAddr low = Addr(u"2.0.0.1:80");
    // The port is deliberately the smaller one, so the result also shows that the address
    // outweighs the port.
    ExeAddr high = Addr(u"1.0.0.2:1");
    EXPECT_GT(ExeAddrCompare(&high, &low), 0);
    EXPECT_FALSE(ExeAddrEqualIp(&high, &low));
}

TEST(ExeAddrDeathTest, AnUnknownFormatIsFatal) {
    ExeAddr addr = Addr(u"1.2.3.4:80");
    char16_t text[32];
    // EXE_ADDR_FORMATS is the first value past the valid formats. The expected text is a regular
    // expression, hence the escaped parentheses.
    EXPECT_DEATH(ExeAddrToString(&addr, text, 32, EXE_ADDR_FORMATS), "Assertion: format < arrsize\\(s_fmts\\)");
}

// Host lookups, answered from the override table.

struct LookupNote {
    void* param;
    std::u16string name;
    std::vector<std::string> addresses;
    std::string thread;
};

struct LookupWatch {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<LookupNote> notes;

    // Returns false after 60 seconds, so a missing answer fails the test instead of hanging it.
    // The count is of all answers so far, not of new ones.
    bool WaitFor(size_t count) {
        std::unique_lock<std::mutex> hold(lock);
        return changed.wait_for(hold, std::chrono::seconds(60), [&] { return notes.size() >= count; });
    }
    // Returns a copy, because a later answer may reallocate the vector once the lock is released.
    // Without a match the test fails and the caller gets an empty note.
    LookupNote Find(void* param) {
        std::lock_guard<std::mutex> hold(lock);
        for (const LookupNote& note : notes)
            if (note.param == param) return note;
        ADD_FAILURE() << "no call for " << param;
        return {};
    }
};
// The lookup's `param` is used up as the tag that tells requests apart, so the procedure finds its
// watch through this pointer.
LookupWatch* s_lookups;

// Runs on the engine's thread. The name and addresses are copied into the note, so nothing refers
// to the caller's memory after the return, and the lock is taken just for storing it.
void LookupProc(void* param, const char16_t* name, uint32_t count, const ExeAddr* addresses) {
    LookupNote note{param, name, {}, {}};
    for (uint32_t i = 0; i < count; ++i) note.addresses.push_back(AddrText(addresses[i], EXE_ADDR_FORMAT_IP_PORT));
    char thread[16] = {};
    pthread_getname_np(pthread_self(), thread, sizeof(thread));
    note.thread = thread;
    std::lock_guard<std::mutex> hold(s_lookups->lock);
    s_lookups->notes.push_back(note);
    s_lookups->changed.notify_all();
}

// Does the same work under a second function address, so that cancelling everything of LookupProc
// can be shown to spare this one.
void OtherLookupProc(void* param, const char16_t* name, uint32_t count, const ExeAddr* addresses) {
    LookupProc(param, name, count, addresses);
}

// The name matches the table in any case ("AUTH.test"), and the table's port 1 is replaced by the
// default 6112 or by the port in the name, 80. An entry with no addresses stands for a failed
// lookup, which still gets its call. Ids rise by two from 3.
TEST(ExeAddrLookup, ResolvesNamesThroughTheOverrideTable) {
    EXPECT_IN_CHILD({
        CLogCapture log;
        LookupWatch watch;
        s_lookups = &watch;
        const ExeAddr servers[] = {Addr(u"10.0.0.1:1"), Addr(u"10.0.0.2:1")};
        ExeTestSetHostOverride(u"auth.test", servers, 2);
        ExeTestSetHostOverride(u"gone.test", nullptr, 0);
        uint32_t ids[3] = {};
        ExeAddrLookup(&ids[0], LookupProc, u"AUTH.test", 6112, (void*)1);
        ExeAddrLookup(&ids[1], LookupProc, u"auth.test:80", 6112, (void*)2);
        ExeAddrLookup(&ids[2], LookupProc, u"gone.test", 6112, (void*)3);
        EXPECT_EQ(ids[0], 3u);
        EXPECT_EQ(ids[1], 5u);
        EXPECT_EQ(ids[2], 7u);
        ASSERT_TRUE(watch.WaitFor(3));
        LookupNote first = watch.Find((void*)1);
        EXPECT_EQ(first.name, u"AUTH.test");
        EXPECT_EQ(first.addresses, (std::vector<std::string>{"10.0.0.1:6112", "10.0.0.2:6112"}));
        EXPECT_EQ(first.thread, "ExeLookup");
        LookupNote withPort = watch.Find((void*)2);
        EXPECT_EQ(withPort.name, u"auth.test:80");
        EXPECT_EQ(withPort.addresses, (std::vector<std::string>{"10.0.0.1:80", "10.0.0.2:80"}));
        EXPECT_TRUE(watch.Find((void*)3).addresses.empty());
        EXPECT_EQ(IoPerfCounterGet(IOPERF_LOOKUPS), 3);
        ExeIoShutdown();  // ends the lookup thread: every call has returned
        EXPECT_EQ(IoPerfCounterGet(IOPERF_LOOKUPS_PENDING), 0);
        // Each answer is in the log, a failure as an error.
        std::vector<std::string> lines = log.Lines();
        for (const char* line : {"0 Lookup of AUTH.test: 2 addresses (a test's answer)",
                                 "0 Lookup of auth.test: 2 addresses (a test's answer)",
                                 "2 Lookup of gone.test failed: a test's answer"})
            EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    });
}

// Holding the lookups back guarantees that the first three are still pending when the cancels
// come. Cancelling `first` yields one call; id 0 then takes `second` but leaves `other`, which
// resolves normally once the hold ends.
TEST(ExeAddrLookup, ACancelledLookupStillGetsItsCallWithNoAddresses) {
    EXPECT_IN_CHILD({
        LookupWatch watch;
        s_lookups = &watch;
        const ExeAddr server = Addr(u"10.0.0.1:1");
        ExeTestSetHostOverride(u"auth.test", &server, 1);
        ExeTestHoldLookups(true);
        uint32_t first, second, other, late;
        ExeAddrLookup(&first, LookupProc, u"auth.test", 1, (void*)10);
        ExeAddrLookup(&second, LookupProc, u"auth.test", 1, (void*)11);
        ExeAddrLookup(&other, OtherLookupProc, u"auth.test", 1, (void*)12);
        ExeAddrLookupCancel(LookupProc, first);
        ASSERT_TRUE(watch.WaitFor(1));
        EXPECT_EQ(watch.notes[0].param, (void*)10);
        EXPECT_TRUE(watch.notes[0].addresses.empty());
        ExeAddrLookupCancel(LookupProc, 0);  // every one of that procedure
        ASSERT_TRUE(watch.WaitFor(2));
        EXPECT_EQ(watch.notes[1].param, (void*)11);
        EXPECT_TRUE(watch.notes[1].addresses.empty());
        ExeTestHoldLookups(false);
        ASSERT_TRUE(watch.WaitFor(3));
        EXPECT_EQ(watch.Find((void*)12).addresses, std::vector<std::string>{"10.0.0.1:1"});
        // One still pending at the shutdown is answered by it.
        ExeTestHoldLookups(true);
        ExeAddrLookup(&late, LookupProc, u"auth.test", 1, (void*)13);
        ExeIoShutdown();
        ASSERT_TRUE(watch.WaitFor(4));
        EXPECT_TRUE(watch.Find((void*)13).addresses.empty());
        EXPECT_EQ(IoPerfCounterGet(IOPERF_LOOKUPS_PENDING), 0);
    });
}

// Names resolve side by side: one that hangs in the resolver holds back no other, its
// cancel is answered at once, and the shutdown does not wait for it.
TEST(ExeAddrLookup, ASlowNameHoldsBackNoOther) {
    // Waiting for one blocked resolver before asking for fast.test makes sure the slow name really
    // hangs at that moment. The later wait is for two, because the resolver of the cancelled
    // lookup is still stuck beside the new one.
    EXPECT_IN_CHILD({
        LookupWatch watch;
        s_lookups = &watch;
        const ExeAddr server = Addr(u"10.0.0.1:1");
        ExeTestSetHostOverride(u"slow.test", &server, 1);
        ExeTestSetHostOverride(u"fast.test", &server, 1);
        ExeTestBlockHost(u"slow.test", true);
        uint32_t slow, fast, late;
        ExeAddrLookup(&slow, LookupProc, u"slow.test", 7, (void*)1);
        ExeTestWaitBlockedResolvers(1);
        ExeAddrLookup(&fast, LookupProc, u"fast.test", 7, (void*)2);
        ASSERT_TRUE(watch.WaitFor(1));
        EXPECT_EQ(watch.notes[0].param, (void*)2);
        EXPECT_EQ(watch.notes[0].addresses, std::vector<std::string>{"10.0.0.1:7"});
        ExeAddrLookupCancel(LookupProc, slow);
        ASSERT_TRUE(watch.WaitFor(2));
        EXPECT_EQ(watch.notes[1].param, (void*)1);
        EXPECT_TRUE(watch.notes[1].addresses.empty());
        EXPECT_EQ(watch.notes[1].thread, "ExeLookup");
        ExeAddrLookup(&late, LookupProc, u"slow.test", 7, (void*)3);
        ExeTestWaitBlockedResolvers(2);
        ExeIoShutdown();
        ASSERT_TRUE(watch.WaitFor(3));
        EXPECT_EQ(watch.notes[2].param, (void*)3);
        EXPECT_TRUE(watch.notes[2].addresses.empty());
        EXPECT_EQ(IoPerfCounterGet(IOPERF_LOOKUPS_PENDING), 0);
        // The resolvers come back to lookups already answered, and drop them.
        ExeTestBlockHost(u"slow.test", false);
        ExeTestWaitBlockedResolvers(0);
        EXPECT_EQ(watch.notes.size(), 3u);
    });
}

}  // namespace
