/*
 * Checks how the client picks and reaches its servers: the bytes it sends first, how often it
 * retries, which address it tries first and when a saved address still counts. The tests prepare
 * the archive's saved address and the host lookup before Start, because Start itself begins the
 * authentication connect. They then judge the outcome from delivered events, log lines and the
 * saved file. Start's second argument is the override port, with 0 for none, and its third is the
 * port used for addresses that carry port 0.
 */
#include "Game/Net/Cli/GcConn.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include "Base/Os/Win32/Exe/ExeSockTestHooks.h"
#include "Base/Os/Win32/Product.h"
#include "Base/Rtl/Time.h"
#include "Base/Services/Dns.h"
#include "GcTestSupport.h"
#include "support/InChild.h"

using namespace GcTest;

namespace {

ExeAddr Loopback(uint32_t lastByte, uint16_t port) {
    ExeAddr address = {};
    address.family = EXE_ADDR_FAMILY_IPV4;
    address.address = htonl(0x7F000000 | lastByte);
    ExeAddrSetPort(&address, port);
    return address;
}

// Archive file 2 stream 2: {24-byte address, u32 seconds since 2001}, cut to `bytes`.
void WriteLastGood(const ExeAddr& address, uint32_t seconds, uint32_t bytes = 28) {
    // Address and time together make 28 bytes, so the requested length must not exceed that. A
    // length of 27 loses the last byte of the time.
    std::string file((const char*)&address, sizeof(address));
    file += Le32(seconds);
    char16_t path[4];
    MakeArchiveFilePathEx(2, 2, path);
    uint32_t error = 0;
    HFile handle = FileOpen(path, FILE_OPEN_WRITE, &error);
    // A fatal assertion needs a function returning void, and it ends only this helper, not the
    // calling test.
    ASSERT_TRUE(handle);
    FileWrite(handle, file.data(), bytes);
    HandleClose(HandleOf(handle));
}

// Returns the file's raw bytes, or an empty string if it cannot be opened, so callers check the
// size before cutting fields out.
std::string ReadLastGood() {
    char16_t path[4];
    MakeArchiveFilePathEx(2, 2, path);
    uint32_t error = 0;
    HFile handle = FileOpen(path, FILE_OPEN_READ, &error);
    if (!handle) return "";
    uint32_t bytes = 0;
    const void* data = FileLockData(handle, &bytes);
    // Copied while the data is still locked, since the pointer is given back on the next line.
    std::string copy((const char*)data, bytes);
    FileUnlockData(handle, data);
    HandleClose(HandleOf(handle));
    return copy;
}

// The expected words are little-endian: 38092 is 0x94CC, hence CC 94 00 00. Their length is passed
// explicitly because the first zero byte would otherwise end the string. The saved time is
// subtracted unsigned, so a stamp in the future wraps to a huge age and fails as well.
TEST(GcConn, AuthenticationPreambleIsExactAndTheAnsweringAddressIsKept) {
    EXPECT_IN_CHILD({
        Archive archive;
        FakeGcServer auth(SERVER_SEED, FAKE_GC_AUTH);
        Start(auth, auth.Port(), 1);
        std::string preamble;
        Connect(&auth, &preamble);
        // 0x000C0400, the build id 38092, the program id 1, then 4.
        EXPECT_EQ(preamble, std::string("\x00\x04\x0C\x00"
                                        "\xCC\x94\x00\x00"
                                        "\x01\x00\x00\x00"
                                        "\x04\x00\x00\x00",
                                        16));
        std::string kept = ReadLastGood();
        ASSERT_EQ(kept.size(), 28u);
        ExeAddr expected = Loopback(1, auth.Port());
        EXPECT_EQ(kept.substr(0, 24), std::string((const char*)&expected, 24));
        EXPECT_LE(TimeGetSeconds() - Le32(kept, 24), 60u);
        NetGameClientShutdown();
    });
}

// Both ports given to Start refuse, so no choice of address can succeed. The log counts add up
// over the test: one retry at the start and one for the request make 2. FakeAppTake comes before
// the game connect so that the final count of one failure covers the game server alone.
TEST(GcConn, RefusedConnectsRetryAsOftenAsTheirServerAllowsThenFail) {
    EXPECT_IN_CHILD({
        Archive archive;
        FakeGcServer keys(SERVER_SEED, FAKE_GC_AUTH);
        LoopbackRefusingPort refused;
        Start(keys, refused.port, refused.port);
        // The start's authentication connect: one retry, then the failure.
        FakeAppEvent failed;
        ASSERT_TRUE(FakeAppWaitFor(GC_APP_CONNECT_FAILED, &failed));
        EXPECT_EQ(failed.payload, Le32(GC_PROTOCOL_AUTH));
        EXPECT_EQ(LogCount(u"Retrying auth server connection"), 1u);
        // A request tries again and ends with "unreachable": addresses are known.
        NetGameClientAccountResendEmail();
        EXPECT_EQ(WaitError(NET_RESULT_RESEND_EMAIL), NET_ERROR_AUTH_UNREACHABLE);
        EXPECT_EQ(LogCount(u"Retrying auth server connection"), 2u);
        FakeAppTake();

        // A game connect: two retries.
        ExeAddr address = Loopback(1, 0);
        NetGameClientConnectGame(1, 2, &address, 3, 4, 5);
        ASSERT_TRUE(FakeAppWaitFor(GC_APP_CONNECT_FAILED, &failed));
        EXPECT_EQ(failed.payload, Le32(GC_PROTOCOL_GAME));
        EXPECT_EQ(WaitError(NET_RESULT_GAME_CONNECT), NET_ERROR_GAME_CONNECT_FAILED);
        EXPECT_EQ(LogCount(u"Retrying game server connection"), 2u);
        EXPECT_EQ(FakeAppDelivered(GC_APP_CONNECT_FAILED).size(), 1u);
        NetGameClientShutdown();
    });
}

// The cached address stands last of eight resolved ones, so connecting to it with no retry logged
// shows that it was moved to the front. Its age of 600 seconds is well inside the twelve-hour
// limit.
TEST(GcConn, AFreshCachedAddressAmongTheResolvedOnesIsTriedFirst) {
    EXPECT_IN_CHILD({
        Archive archive;
        FakeGcServer auth(SERVER_SEED, FAKE_GC_AUTH);
        // Seven addresses where nothing listens, and the cached one, which answers.
        std::vector<ExeAddr> resolved;
        for (uint32_t last = 2; last <= 8; ++last) resolved.push_back(Loopback(last, 0));
        resolved.push_back(Loopback(1, 0));
        char16_t name[128];
        DnsNameBuild(DNS_BASE_SYSTEM, u"Auth", 1, ProductGetProgramId(), 128, name, DNS_NAME_FLAG_FQDN);
        ExeTestSetHostOverride(name, resolved.data(), (uint32_t)resolved.size());
        WriteLastGood(Loopback(1, auth.Port()), TimeGetSeconds() - 600);
        Start(auth, 0, auth.Port());
        GcConnConnected connected;
        ASSERT_TRUE(WaitConnected(GC_PROTOCOL_AUTH, &connected));
        ExeAddr expected = Loopback(1, auth.Port());
        EXPECT_EQ(memcmp(&connected.address, &expected, sizeof(expected)), 0);
        EXPECT_EQ(LogCount(u"Retrying auth server connection"), 0u);
        NetGameClientShutdown();
    });
}

TEST(GcConn, TheOverrideAddressWinsOverTheCachedOneAndTheLookup) {
    EXPECT_IN_CHILD({
        Archive archive;
        FakeGcServer cachedServer(SERVER_SEED, FAKE_GC_AUTH);
        FakeGcServer overrideServer(SERVER_SEED, FAKE_GC_AUTH);
        // The name and the cache both lead to the cached server.
        ExeAddr cached = Loopback(1, cachedServer.Port());
        char16_t name[128];
        DnsNameBuild(DNS_BASE_SYSTEM, u"Auth", 1, ProductGetProgramId(), 128, name, DNS_NAME_FLAG_FQDN);
        ExeTestSetHostOverride(name, &cached, 1);
        WriteLastGood(cached, TimeGetSeconds() - 600);
        Start(overrideServer, overrideServer.Port(), cachedServer.Port());
        GcConnConnected connected;
        ASSERT_TRUE(WaitConnected(GC_PROTOCOL_AUTH, &connected));
        ExeAddr expected = Loopback(1, overrideServer.Port());
        EXPECT_EQ(memcmp(&connected.address, &expected, sizeof(expected)), 0);
        EXPECT_EQ(LogCount(u"AuthSrv (" + AddressText(overrideServer.Port()) + u")"), 1u);
        EXPECT_TRUE(FakeAppDelivered(GC_APP_LOOKUP_DONE).empty());
        NetGameClientShutdown();
    });
}

struct LastGoodCase {
    const char* name;
    uint32_t bytes;  // of the file; 0: no file
    uint32_t age;    // seconds
    // True if loading must return the saved address, false if it must return an all-zero one.
    bool kept;
};
// Twelve hours are 43200 seconds, and that exact age is already too old. The case just below it
// leaves ten seconds for the child to run, as time passing between write and load adds to the age.
constexpr LastGoodCase LAST_GOOD_CASES[] = {
    {"fresh", 28, 0, true},
    {"just under twelve hours", 28, 43190, true},
    {"twelve hours", 28, 43200, false},
    {"short file", 27, 0, false},
    {"no file", 0, 0, false},
};

// Calls the loader directly, without starting a client. The result is passed in uninitialised, so
// a rejected or absent file must still make the loader clear the whole address.
TEST(GcConn, TheLastGoodAddressCountsOnlyWhenWholeAndYoungerThanTwelveHours) {
    for (const LastGoodCase& c : LAST_GOOD_CASES) {
        SCOPED_TRACE(c.name);
        EXPECT_IN_CHILD({
            Archive archive;
            ExeAddr saved = Loopback(9, 6112);
            if (c.bytes) WriteLastGood(saved, TimeGetSeconds() - c.age, c.bytes);
            ExeAddr loaded;
            GcConnLoadLastAuthAddress(&loaded);
            ExeAddr expected = c.kept ? saved : ExeAddr{};
            EXPECT_EQ(memcmp(&loaded, &expected, sizeof(loaded)), 0);
        });
    }
}

}  // namespace
