// The server links over a fake socket layer: the test delivers each socket notification
// itself, in an order that the loopback tests can only meet by chance.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Base/Os/Win32/Exe/ExeSock.h"
#include "Base/Os/Win32/Exe/ExeSockTestHooks.h"
#include "Base/Os/Win32/Exe/ExeTestHooks.h"
#include "Base/Rtl/Exe/ExeFile.h"
#include "Base/Services/Dns.h"
#include "FileCliTestEvent.h"
#include "Net/FileCli/FileCli.h"
#include "support/ByteWriter.h"
#include "support/InChild.h"
#include "support/TempDir.h"

// The fake socket layer: connects are recorded, never made; the sockets are the records'
// addresses.
namespace {

struct FakeConnect {
    uint32_t address;  // network order
    SockNotifyProc proc;
    void* param;
    void* userValue = nullptr;
};

std::mutex s_sockLock;
std::condition_variable s_sockChanged;
std::vector<FakeConnect> s_connects;
std::vector<HSock> s_disconnects;

HSock SockOf(size_t index) { return (HSock)&s_connects[index]; }

bool WaitConnects(size_t count) {
    std::unique_lock<std::mutex> hold(s_sockLock);
    return s_sockChanged.wait_for(hold, std::chrono::milliseconds(LOOPBACK_WAIT_MS),
                                  [&] { return s_connects.size() >= count; });
}

bool WaitDisconnect(HSock sock) {
    std::unique_lock<std::mutex> hold(s_sockLock);
    return s_sockChanged.wait_for(hold, std::chrono::milliseconds(LOOPBACK_WAIT_MS), [&] {
        for (HSock s : s_disconnects)
            if (s == sock) return true;
        return false;
    });
}

}  // namespace

void IoSockConnect(uint32_t* cancelId, const ExeAddr* remoteAddr, SockNotifyProc notifyProc, uint32_t, void* param,
                   const void*, uint32_t, uint32_t, uint16_t, uint32_t, uint32_t) {
    std::lock_guard<std::mutex> hold(s_sockLock);
    s_connects.reserve(16);  // the records stay put: their addresses are the sockets
    ASSERT_LT(s_connects.size(), 16u);
    if (cancelId) *cancelId = 2 * (uint32_t)s_connects.size() + 1;
    s_connects.push_back(FakeConnect{remoteAddr->address, notifyProc, param});
    s_sockChanged.notify_all();
}

void IoSockConnectCancel(SockNotifyProc, uint32_t) {}

bool IoSockSend(HSock, const void*, uint32_t) { return true; }

void IoSockDisconnect(HSock sock) {
    std::lock_guard<std::mutex> hold(s_sockLock);
    s_disconnects.push_back(sock);
    s_sockChanged.notify_all();
}

void IoSockDelete(HSock) {}

namespace {

constexpr uint32_t T0 = 1000000;
constexpr uint32_t PROGRAM_ID = 0x5001;
constexpr uint32_t DEPEND_ID = 0x5002;

// File1 resolves to 127.0.0.2 (data centre 0), File2 to 127.0.0.3 (data centre 1).
void MapNames() {
    for (uint32_t number = 1; number <= 12; ++number) {
        char16_t name[128];
        DnsNameBuild(DNS_BASE_SYSTEM, u"File", number, 1, 128, name, 0);
        if (number > 2) {
            ExeTestSetHostOverride(name, nullptr, 0);
            continue;
        }
        ExeAddr address{};
        address.family = EXE_ADDR_FAMILY_IPV4;
        address.address = htonl(0x7F000000u | (number + 1));
        ExeTestSetHostOverride(name, &address, 1);
    }
}

size_t ConnectTo(uint8_t host) {
    std::lock_guard<std::mutex> hold(s_sockLock);
    for (size_t i = 0; i < s_connects.size(); ++i)
        if (s_connects[i].address == htonl(0x7F000000u | host)) return i;
    return SIZE_MAX;
}

uint32_t Notify(size_t index, uint32_t kind, void* record) {
    FakeConnect& connect = s_connects[index];
    return connect.proc(SockOf(index), kind, record, &connect.userValue);
}

uint32_t Connected(size_t index) {
    SockConnectRecord record{};
    record.param = s_connects[index].param;
    return Notify(index, SOCK_NOTIFY_CONNECTED, &record);
}

// The server's info packet: sequence, type 2, length, then extra, table id and program id.
uint32_t ReadInfo(size_t index) {
    std::string payload = Le32(0) + Le32(DEPEND_ID) + Le32(PROGRAM_ID) + std::string(12, 0) + Le32(0);
    uint32_t length = 4 + (uint32_t)payload.size();
    std::string packet = std::string{(char)0xF1, 2, (char)(length & 0xFF), (char)(length >> 8)} + payload;
    SockReadRecord read{0, 0, (const uint8_t*)packet.data(), (uint32_t)packet.size(), 0};
    uint32_t goOn = Notify(index, SOCK_NOTIFY_READ, &read);
    EXPECT_EQ(read.bytesConsumed, read.bytes);
    return goOn;
}

}  // namespace

TEST(FileSrv, LinkThatConnectsAfterTheChoiceIsClosed) {
    EXPECT_IN_CHILD({
        ExeTestSetTimeMs(T0);
        MapNames();
        CTempDir dir;
        uint32_t error = 0;
        ExeFileArchive* primary = ExeArchiveOpen(dir.Path16("Tv.dat").c_str(), EXE_ARCHIVE_OPEN_WRITABLE, &error, nullptr);
        ASSERT_TRUE(primary);
        FileCliCreate(primary, nullptr, 0);
        ASSERT_TRUE(WaitConnects(2));  // one attempt in each data centre
        size_t a = ConnectTo(2), b = ConnectTo(3);
        ASSERT_NE(a, SIZE_MAX);
        ASSERT_NE(b, SIZE_MAX);

        // a connects and answers fast: it becomes current while b's connect is still to be
        // reported, so the choice finds no socket of b's to close.
        EXPECT_EQ(Connected(a), 1u);
        ExeTestSetTimeMs(T0 + 150);
        EXPECT_EQ(ReadInfo(a), 1u);
        uint32_t id = 0;
        EXPECT_EQ(FileCliGetProgramFileId(&id), (uint32_t)FILECLI_STATE_COMPLETE);
        EXPECT_EQ(id, PROGRAM_ID);
        // b's connect, reported now, is not read: the socket layer closes it.
        EXPECT_EQ(Connected(b), 0u);
        EXPECT_EQ(Notify(b, SOCK_NOTIFY_DISCONNECTED, nullptr), 0u);
        EXPECT_EQ(FileCliGetProgramFileId(&id), (uint32_t)FILECLI_STATE_COMPLETE);  // a stays current

        // The stop closes a and waits for its close to be reported.
        FileCliTestQuit();
        std::thread stop([] { FileCliDestroy(); });
        EXPECT_TRUE(WaitDisconnect(SockOf(a)));
        Notify(a, SOCK_NOTIFY_DISCONNECTED, nullptr);
        stop.join();
        ExeArchiveRelease(primary);
    });
}
