/*
 * Drives the socket engine over real loopback connections, with a plain descriptor held by the
 * test as the peer. The engine's workers call OwnerProc, which copies what it is told into a Note,
 * decides how many bytes to consume and wakes the test waiting on the Owner behind `s_owner`. A
 * test that receives notifications must set `s_owner` before its first connect or listen, delete a
 * socket after its disconnect notice, and shut the engine down while the Owner still exists. Tests
 * of time limits set the engine's clock themselves instead of sleeping.
 */
#include "Base/Os/Win32/Exe/ExeSock.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <errno.h>
#include <pthread.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/Exe/ExeSockTestHooks.h"
#include "Base/Os/Win32/Exe/ExeTestHooks.h"
#include "Base/Rtl/Log.h"
#include "support/InChild.h"
#include "support/LogCapture.h"
#include "support/Loopback.h"

namespace {

// Takes the port in host order and stores port and address in network order, the way the record
// holds them.
ExeAddr LoopbackAddr(uint16_t port) {
    ExeAddr addr{};
    addr.family = EXE_ADDR_FAMILY_IPV4;
    addr.port = htons(port);
    addr.address = htonl(INADDR_LOOPBACK);
    return addr;
}

// Sixteen bytes fit the longest thread name Linux allows, terminator included. If the call fails,
// the zeroed buffer gives an empty name.
std::string ThreadName() {
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    return name;
}

// Bytes that tell their own position in a stream.
std::string Pattern(size_t from, size_t bytes) {
    std::string text(bytes, 0);
    // 131 is odd, so the 256 positions of one aligned block get 256 different bytes, and the added
    // block number makes neighbouring blocks differ: positions 0, 1 and 256 give 0, 131 and 1.
    // Lost, repeated or swapped pieces therefore show up in a comparison.
    for (size_t i = 0; i < bytes; ++i) text[i] = (char)((from + i) * 131 + ((from + i) >> 8));
    return text;
}

// What the notification procedure saw.
struct Note {
    // The kinds as numbered in the comments here: 0 connect failed, 1 connected, 2 disconnected, 3
    // accepted, 4 read, 5 send done. Fields a kind does not supply stay zero or empty.
    uint32_t kind;
    HSock sock;
    void* param;
    std::string data;  // kinds 3 and 4: the bytes offered
    ExeAddr addr;      // kinds 0 and 1: remote; 3: peer
    HListen port;
    uint32_t protocol;
    uint32_t sendReport;
    uint32_t ioId;
    std::string thread;
};

// What OwnerProc reports back for a read: the full count, zero, so that the same bytes are offered
// again, or one more than was offered, which the engine must treat as an error.
enum Consume { CONSUME_ALL, CONSUME_NONE, CONSUME_TOO_MUCH };

// `notes` is filled by worker threads and read by the test, so it is touched under `lock`. Methods
// ending in Locked expect the caller to hold it already, as the predicates given to WaitFor do.
struct Owner {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Note> notes;
    uint32_t acceptConsume = 0;  // kind 3: bytes taken from the data after the header
    Consume consume = CONSUME_ALL;

    template <typename Pred>
    bool WaitFor(Pred pred) {
        // The wait is bounded: after LOOPBACK_WAIT_MS it returns the predicate's last result, so a
        // notification that does not come fails a check instead of hanging the run.
        std::unique_lock<std::mutex> hold(lock);
        return changed.wait_for(hold, std::chrono::milliseconds(LOOPBACK_WAIT_MS), pred);
    }
    // A null `sock` counts the kind over all sockets.
    size_t CountLocked(uint32_t kind, HSock sock = nullptr) {
        size_t count = 0;
        for (const Note& note : notes) count += note.kind == kind && (!sock || note.sock == sock);
        return count;
    }
    // `count` is the total since the Owner was made, not the number of new notes. To wait for one
    // more, take the old count first and pass it plus one, as ConnectTo does.
    bool WaitForKind(uint32_t kind, HSock sock = nullptr, size_t count = 1) {
        return WaitFor([&] { return CountLocked(kind, sock) >= count; });
    }
    // A failed connect has no socket to go by, so its `param` is what tells it from the others.
    bool WaitForParam(uint32_t kind, void* param) {
        return WaitFor([&] {
            for (const Note& note : notes)
                if (note.kind == kind && note.param == param) return true;
            return false;
        });
    }
    // Copies the matches in order of arrival and, in spite of its name, leaves them in the list,
    // so later counts still include them.
    std::vector<Note> Take(uint32_t kind, HSock sock = nullptr) {
        std::lock_guard<std::mutex> hold(lock);
        std::vector<Note> found;
        for (const Note& note : notes)
            if (note.kind == kind && (!sock || note.sock == sock)) found.push_back(note);
        return found;
    }
    // Without a match the result is an empty Note. Its kind reads as 0 like a failed connect's, so
    // wait for the note before asking for it.
    Note Last(uint32_t kind, HSock sock = nullptr) {
        std::vector<Note> found = Take(kind, sock);
        if (found.empty()) return Note{};
        return found.back();
    }
    // Joins the bytes as they were offered. This equals the stream just while reads are consumed
    // in full; bytes left over are offered again and would appear twice.
    std::string ReceivedLocked(HSock sock) {
        std::string text;
        for (const Note& note : notes)
            if (note.kind == SOCK_NOTIFY_READ && note.sock == sock) text += note.data;
        return text;
    }
    // Asks for exact equality: bytes beyond `want` make the wait run out, just as missing ones do.
    bool WaitForReceived(HSock sock, const std::string& want) {
        return WaitFor([&] { return ReceivedLocked(sock) == want; });
    }
};
Owner* s_owner;

uint32_t OwnerProc(HSock sock, uint32_t kind, void* record, void** userValue) {
    // The two sides must differ: a place for the user value is passed exactly when there is a
    // socket, and a failed connect gets neither.
    EXPECT_NE(userValue == nullptr, kind != SOCK_NOTIFY_CONNECT_FAILED && sock != nullptr);
    Note note{};
    note.kind = kind;
    note.sock = sock;
    note.thread = ThreadName();
    // Held to the end, so that the note is complete before a waiting test can see it.
    std::lock_guard<std::mutex> hold(s_owner->lock);
    switch (kind) {
        case SOCK_NOTIFY_CONNECT_FAILED:
        case SOCK_NOTIFY_CONNECTED: {
            SockConnectRecord* connect = (SockConnectRecord*)record;
            note.param = connect->param;
            note.addr = connect->remoteAddr;
            note.protocol = connect->protocol;
            break;
        }
        case SOCK_NOTIFY_DISCONNECTED: EXPECT_EQ(record, nullptr); break;
        case SOCK_NOTIFY_ACCEPTED: {
            SockAcceptRecord* accept = (SockAcceptRecord*)record;
            note.addr = accept->peerAddr;
            note.port = accept->port;
            // A listener with a procedure of its own offers the connection before the peer has
            // sent anything, so there may be no data to copy.
            if (accept->data) note.data.assign((const char*)accept->data, accept->bytes);
            // Capped at what was offered, so an accept without data reports 0. The bytes not
            // consumed here come back in a read notification.
            accept->bytesConsumed = std::min(s_owner->acceptConsume, accept->bytes);
            break;
        }
        case SOCK_NOTIFY_READ: {
            SockReadRecord* read = (SockReadRecord*)record;
            note.data.assign((const char*)read->data, read->bytes);
            if (s_owner->consume == CONSUME_ALL) read->bytesConsumed = read->bytes;
            if (s_owner->consume == CONSUME_NONE) read->bytesConsumed = 0;
            if (s_owner->consume == CONSUME_TOO_MUCH) read->bytesConsumed = read->bytes + 1;
            break;
        }
        case SOCK_NOTIFY_SEND_DONE: {
            SockSendRecord* send = (SockSendRecord*)record;
            note.param = send->param;
            note.sendReport = send->bytesReport;
            note.ioId = send->ioId;
            break;
        }
        default: ADD_FAILURE() << "kind " << kind;
    }
    s_owner->notes.push_back(note);
    s_owner->changed.notify_all();
    return 1;
}

// A second procedure address with the same behaviour, for showing that cancels are matched by
// procedure.
uint32_t OtherProc(HSock sock, uint32_t kind, void* record, void** userValue) {
    return OwnerProc(sock, kind, record, userValue);
}

// Connects to the peer's listener and returns the connected socket and the peer's end.
HSock ConnectTo(Owner& owner, LoopbackListener& peer, int* peerFd, const std::string& initial = "",
                uint32_t sendBufferBytes = 65535, void* param = nullptr) {
    ExeAddr remote = LoopbackAddr(peer.port);
    // Counted before the connect starts, so that the wait below needs a new notice and is not
    // satisfied by an earlier connection's.
    size_t connectedBefore = owner.Take(SOCK_NOTIFY_CONNECTED).size();
    IoSockConnect(nullptr, &remote, OwnerProc, 0, param, initial.data(), (uint32_t)initial.size(), 0, 0,
                  sendBufferBytes, 65535);
    *peerFd = peer.Accept();
    EXPECT_GE(*peerFd, 0);
    // The initial data has to reach the peer without a separate send. It is read off here, so
    // callers find the stream empty.
    if (!initial.empty()) {
        std::string got(initial.size(), 0);
        EXPECT_TRUE(LoopbackRecvAll(*peerFd, got.data(), got.size()));
        EXPECT_EQ(got, initial);
    }
    EXPECT_TRUE(owner.WaitForKind(SOCK_NOTIFY_CONNECTED, nullptr, connectedBefore + 1));
    // The last connected note belongs to this call provided that connects do not overlap, so use
    // this helper for one connection at a time.
    return owner.Last(SOCK_NOTIFY_CONNECTED).sock;
}

// The delete waits for the disconnect notice, because until then the engine may still be reporting
// on the socket.
void DisconnectAndDelete(Owner& owner, HSock sock) {
    IoSockDisconnect(sock);
    EXPECT_TRUE(owner.WaitForKind(SOCK_NOTIFY_DISCONNECTED, sock));
    IoSockDelete(sock);
}

size_t CountLines(const std::vector<std::string>& lines, const std::string& part) {
    size_t count = 0;
    for (const std::string& line : lines) count += line.find(part) != std::string::npos;
    return count;
}

// Follows one connection through its life: connect with data, a send, a receive, the peer's close
// and the delete. The expected protocol 5 is the first byte of the initial data. Once the
// disconnect notice is in, a send is refused by returning false, and the object count drops to
// zero with the delete.
TEST(ExeSock, ConnectsWithInitialDataAndCarriesBytesBothWays) {
    EXPECT_IN_CHILD({
        Owner owner;
        s_owner = &owner;
        LoopbackListener peer;
        ExeAddr remote = LoopbackAddr(peer.port);
        const std::string hello("\x05hello");
        uint32_t cancelId = 0;
        IoSockConnect(&cancelId, &remote, OwnerProc, 0, &owner, hello.data(), (uint32_t)hello.size(), 0, 0, 65535,
                      65535);
        EXPECT_EQ(cancelId, 1u);
        int fd = peer.Accept();
        ASSERT_GE(fd, 0);
        char got[6];
        ASSERT_TRUE(LoopbackRecvAll(fd, got, sizeof(got)));
        EXPECT_EQ(std::string(got, 6), hello);
        ASSERT_TRUE(owner.WaitForKind(SOCK_NOTIFY_CONNECTED));
        Note connected = owner.Last(SOCK_NOTIFY_CONNECTED);
        EXPECT_EQ(connected.param, &owner);
        EXPECT_EQ(ExeAddrCompare(&connected.addr, &remote), 0);
        EXPECT_EQ(connected.protocol, 5u);
        EXPECT_EQ(connected.thread, "NtWorker");
        HSock sock = connected.sock;
        ASSERT_NE(sock, nullptr);

        EXPECT_TRUE(IoSockSend(sock, "ping", 4));
        char ping[4];
        ASSERT_TRUE(LoopbackRecvAll(fd, ping, sizeof(ping)));
        EXPECT_EQ(std::string(ping, 4), "ping");
        ASSERT_TRUE(LoopbackSendAll(fd, "pong", 4));
        EXPECT_TRUE(owner.WaitForReceived(sock, "pong"));

        // The peer's orderly end stops reading; with nothing outstanding kind 2 follows.
        close(fd);
        ASSERT_TRUE(owner.WaitForKind(SOCK_NOTIFY_DISCONNECTED, sock));
        EXPECT_EQ(owner.Last(SOCK_NOTIFY_DISCONNECTED).thread, "NtWorker");
        EXPECT_FALSE(IoSockSend(sock, "late", 4));
        IoSockDelete(sock);
        EXPECT_EQ(IoPerfCounterGet(IOPERF_SOCK_CONNECTING), 0);
        EXPECT_EQ(IoPerfCounterGet(IOPERF_SOCK_CONNECTS), 1);
        EXPECT_EQ(IoPerfCounterGet(IOPERF_SOCK_OBJECTS), 0);
        ExeIoShutdown();
    });
}

// Protocol 0 means that the data named none. `initial` is a std::string built with explicit
// lengths because the long form starts with a zero byte, which would end a C string.
struct ProtocolCase {
    std::string initial;
    uint32_t protocol;
};

// A nonzero first byte is the protocol itself. A zero announces the long form, which counts from
// 12 bytes on: 2 + 10 bytes yield protocol 3, 2 + 9 yield 0.
TEST(ExeSock, TheProtocolByteComesFromTheInitialData) {
    const ProtocolCase cases[] = {
        {"\x05hello", 5},
        {std::string("\0\x03", 2) + std::string(10, 'x'), 3},  // a 12-byte header names it second
        {std::string("\0\x03", 2) + std::string(9, 'x'), 0},   // too short for that header
        {"", 0},
    };
    EXPECT_IN_CHILD({
        Owner owner;
        s_owner = &owner;
        LoopbackListener peer;
        for (const ProtocolCase& c : cases) {
            SCOPED_TRACE(c.initial.size());
            int fd;
            HSock sock = ConnectTo(owner, peer, &fd, c.initial);
            EXPECT_EQ(owner.Last(SOCK_NOTIFY_CONNECTED).protocol, c.protocol);
            DisconnectAndDelete(owner, sock);
            close(fd);
        }
        ExeIoShutdown();
    });
}

// The first connect passes a timeout of 0 and gets SOCK_CONNECT_TIMEOUT_MS, the second passes 300.
// Both limits are inclusive: at 299 ms two connects are pending, at 300 ms one, and at the default
// limit none.
TEST(ExeSock, ConnectTimesOutWithinItsWindow) {
    EXPECT_IN_CHILD({
        CLogCapture log;
        Owner owner;
        s_owner = &owner;
        LoopbackDeafListener deaf;
        ASSERT_GE(deaf.filler, 0);
        ExeAddr remote = LoopbackAddr(deaf.listener.port);
        const uint32_t start = 0xFFFFFF00;  // the window spans the clock's wrap
        ExeTestSetTimeMs(start);
        IoSockConnect(nullptr, &remote, OwnerProc, 0, (void*)1, nullptr, 0, 0, 0, 0, 0);
        IoSockConnect(nullptr, &remote, OwnerProc, 300, (void*)2, nullptr, 0, 0, 0, 0, 0);
        struct Step {
            // Milliseconds after `start`; `pending` is the number of connects still open once the
            // engine has looked at that time.
            uint32_t at;
            uint32_t pending;
        };
        const Step steps[] = {
            {0, 2}, {299, 2}, {300, 1}, {SOCK_CONNECT_TIMEOUT_MS - 1, 1}, {SOCK_CONNECT_TIMEOUT_MS, 0}};
        for (const Step& step : steps) {
            SCOPED_TRACE(step.at);
            // The unsigned sum wraps: 0xFFFFFF00 + 300 is 44. The engine has to compare elapsed
            // time, since the clock's plain value has become smaller.
            ExeTestSetTimeMs(start + step.at);
            // The pass lies between setting the clock and counting, so that the count reflects the
            // new time.
            ASSERT_TRUE(ExeTestSockListenPass());
            EXPECT_EQ(ExeTestSockPendingConnects(), step.pending);
            // Waiting here puts this failure into the list before the clock moves on, which the
            // later check of failed[0] relies on.
            if (step.at == 300) {
                EXPECT_TRUE(owner.WaitForParam(SOCK_NOTIFY_CONNECT_FAILED, (void*)2));
            }
        }
        ASSERT_TRUE(owner.WaitForParam(SOCK_NOTIFY_CONNECT_FAILED, (void*)1));
        std::vector<Note> failed = owner.Take(SOCK_NOTIFY_CONNECT_FAILED);
        ASSERT_EQ(failed.size(), 2u);
        EXPECT_EQ(failed[0].param, (void*)2);
        EXPECT_EQ(failed[0].sock, nullptr);
        EXPECT_EQ(ExeAddrCompare(&failed[1].addr, &remote), 0);
        EXPECT_EQ(owner.Take(SOCK_NOTIFY_CONNECTED).size(), 0u);
        EXPECT_EQ(owner.Take(SOCK_NOTIFY_DISCONNECTED).size(), 0u);  // no kind 2 for a socket never had
        ExeTestUseRealTime();
        ExeIoShutdown();
        EXPECT_EQ(CountLines(log.Lines(), "failed: Connection timed out"), 2u);
    });
}

// Three connects hang at a peer that does not answer, two for OwnerProc and one for OtherProc.
// Cancelling by id leaves 2 pending, id 0 takes the rest of OwnerProc's and leaves 1, and the last
// needs OtherProc's own cancel. Ids are odd and rise by two, so none can be the 0 that means all.
TEST(ExeSock, RefusedAndCancelledConnectsFailWithKindZero) {
    EXPECT_IN_CHILD({
        CLogCapture log;
        Owner owner;
        s_owner = &owner;
        LoopbackRefusingPort refusing;
        ASSERT_NE(refusing.port, 0);
        ExeAddr refused = LoopbackAddr(refusing.port);
        IoSockConnect(nullptr, &refused, OwnerProc, 0, (void*)1, nullptr, 0, 0, 0, 0, 0);
        ASSERT_TRUE(owner.WaitForParam(SOCK_NOTIFY_CONNECT_FAILED, (void*)1));

        LoopbackDeafListener deaf;
        ASSERT_GE(deaf.filler, 0);
        ExeAddr remote = LoopbackAddr(deaf.listener.port);
        uint32_t ids[3];
        IoSockConnect(&ids[0], &remote, OwnerProc, 0, (void*)10, nullptr, 0, 0, 0, 0, 0);
        IoSockConnect(&ids[1], &remote, OwnerProc, 0, (void*)11, nullptr, 0, 0, 0, 0, 0);
        IoSockConnect(&ids[2], &remote, OtherProc, 0, (void*)12, nullptr, 0, 0, 0, 0, 0);
        EXPECT_EQ(ids[1], ids[0] + 2);
        EXPECT_EQ(ids[2], ids[1] + 2);
        EXPECT_EQ(ids[0] & 1, 1u);
        IoSockConnectCancel(OwnerProc, ids[0]);
        ASSERT_TRUE(owner.WaitForParam(SOCK_NOTIFY_CONNECT_FAILED, (void*)10));
        EXPECT_EQ(ExeTestSockPendingConnects(), 2u);
        IoSockConnectCancel(OwnerProc, 0);  // the rest of that procedure's
        ASSERT_TRUE(owner.WaitForParam(SOCK_NOTIFY_CONNECT_FAILED, (void*)11));
        EXPECT_EQ(ExeTestSockPendingConnects(), 1u);
        IoSockConnectCancel(OtherProc, ids[2]);
        ASSERT_TRUE(owner.WaitForParam(SOCK_NOTIFY_CONNECT_FAILED, (void*)12));
        EXPECT_EQ(ExeTestSockPendingConnects(), 0u);
        EXPECT_EQ(owner.Take(SOCK_NOTIFY_CONNECTED).size(), 0u);
        ExeIoShutdown();
        // The refusal is logged with its address and reason; the cancels, the program's
        // own doing, are not.
        std::vector<std::string> failures;
        for (const std::string& line : log.Lines())
            if (line.find("Connection to ") != std::string::npos) failures.push_back(line);
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0],
                  "2 Connection to 127.0.0.1:" + std::to_string(refusing.port) + " failed: Connection refused");
    });
}

// The peer reads nothing until the 1500 sends have been made, so with small buffers most of the
// stream has to wait inside the engine. Plain and notifying sends are mixed to show that they
// share one order.
TEST(ExeSock, SendsArriveInCallOrder) {
    EXPECT_IN_CHILD({
        Owner owner;
        s_owner = &owner;
        LoopbackListener peer(16, 4096);  // a small window: the sends must queue
        int fd;
        HSock sock = ConnectTo(owner, peer, &fd, "", 4096);
        std::mt19937 random(1234);
        std::vector<std::string> callerBuffers;  // kept until their kind 5
        callerBuffers.reserve(64);
        std::vector<uint32_t> callerSizes;
        size_t total = 0;
        int32_t mostQueued = 0;
        for (int i = 0; i < 1500; ++i) {
            // The generator has a fixed seed, so each run uses the same sizes. They range from 1
            // to 3000 bytes.
            size_t bytes = 1 + random() % 3000;
            // Starting at the running total makes the chunks join up to Pattern(0, total), which
            // is what the peer's bytes are compared with.
            std::string chunk = Pattern(total, bytes);
            total += bytes;
            // True for i = 50, 147, 244 and so on, 15 times in 1500 rounds.
            if (i % 97 == 50) {
                // The buffer must stay in place until its send is reported done. The 64 reserved
                // places keep the vector from reallocating, which would move the bytes of strings
                // short enough to be stored inside the string object.
                callerBuffers.push_back(chunk);
                callerSizes.push_back((uint32_t)bytes);
                // The size after the push, 1 to 15, serves as the tag, so the notices must come
                // back with i + 1.
                ASSERT_TRUE(IoSockSendNotify(sock, callerBuffers.back().data(), (uint32_t)bytes,
                                             (void*)(uintptr_t)callerBuffers.size()));
            } else {
                // `chunk` is gone at the end of this round although the send may still be queued,
                // so a plain send must not depend on the caller's memory after it returns.
                ASSERT_TRUE(IoSockSend(sock, chunk.data(), (uint32_t)bytes));
            }
            // Sampled after each send, because the queue is empty again by the end of the test.
            mostQueued = std::max(mostQueued, IoPerfCounterGet(IOPERF_SOCK_QUEUED));
        }
        EXPECT_GT(mostQueued, 0);
        std::string got(total, 0);
        ASSERT_TRUE(LoopbackRecvAll(fd, got.data(), total));
        EXPECT_TRUE(got == Pattern(0, total));
        ASSERT_TRUE(owner.WaitForKind(SOCK_NOTIFY_SEND_DONE, sock, callerSizes.size()));
        std::vector<Note> done = owner.Take(SOCK_NOTIFY_SEND_DONE, sock);
        ASSERT_EQ(done.size(), callerSizes.size());
        for (size_t i = 0; i < done.size(); ++i) {
            EXPECT_EQ(done[i].param, (void*)(uintptr_t)(i + 1));
            EXPECT_EQ(done[i].sendReport, callerSizes[i]);
            // Ids of successive notices must rise but need not be consecutive, as the plain sends
            // between them give no notice.
            if (i) {
                EXPECT_GT(done[i].ioId, done[i - 1].ioId);
            }
        }
        close(fd);
        ASSERT_TRUE(owner.WaitForKind(SOCK_NOTIFY_DISCONNECTED, sock));
        IoSockDelete(sock);
        EXPECT_EQ(IoPerfCounterGet(IOPERF_SOCK_QUEUED), 0);
        EXPECT_EQ(IoPerfCounterGet(IOPERF_SOCK_WRITING), 0);
        ExeIoShutdown();
    });
}

struct ReadCase {
    Consume consume;
    bool errorLogged;
};

// With nothing consumed, each offer repeats the earlier bytes and adds new ones until the buffer
// is full and no further read is possible. With a count that is too large, the first read is also
// the last, and an error is logged.
TEST(ExeSock, ReadingStopsForGoodAtAFullBufferOrABadCount) {
    const ReadCase cases[] = {{CONSUME_NONE, false}, {CONSUME_TOO_MUCH, true}};
    EXPECT_IN_CHILD({
        CLogCapture log;
        Owner owner;
        s_owner = &owner;
        LoopbackListener peer;
        for (const ReadCase& c : cases) {
            SCOPED_TRACE(c.consume);
            int fd;
            HSock sock = ConnectTo(owner, peer, &fd);
            // Set before the peer sends anything, because the first read already goes by it.
            owner.consume = c.consume;
            // The stream must be at least SOCK_READ_BUFFER_BYTES long, or the buffer would not
            // fill and reading would go on waiting.
            const std::string stream = Pattern(0, 2000);
            ASSERT_TRUE(LoopbackSendAll(fd, stream.data(), stream.size()));
            // Reading stops, and with nothing else outstanding the socket closes by itself.
            ASSERT_TRUE(owner.WaitForKind(SOCK_NOTIFY_DISCONNECTED, sock));
            std::vector<Note> reads = owner.Take(SOCK_NOTIFY_READ, sock);
            ASSERT_FALSE(reads.empty());
            for (size_t i = 0; i < reads.size(); ++i) {
                EXPECT_LE(reads[i].data.size(), SOCK_READ_BUFFER_BYTES);
                EXPECT_EQ(reads[i].data, stream.substr(0, reads[i].data.size()));  // nothing consumed
                if (i) {
                    EXPECT_GT(reads[i].data.size(), reads[i - 1].data.size());
                }
            }
            if (c.consume == CONSUME_NONE) {
                EXPECT_EQ(reads.back().data.size(), SOCK_READ_BUFFER_BYTES);
            }
            if (c.consume == CONSUME_TOO_MUCH) {
                EXPECT_EQ(reads.size(), 1u);
            }
            // Both cases write to the same log, so the one that expects no error has to stay
            // first.
            EXPECT_EQ(log.Contains("SocketDispatchRead error for "), c.errorLogged);
            std::string rest;
            EXPECT_EQ(LoopbackRecvToEnd(fd, &rest), ECONNRESET);
            IoSockDelete(sock);
            close(fd);
        }
        ExeIoShutdown();
    });
}

// The peer reads "bye" before the disconnect, because a TCP reset can discard data that is still
// on its way. After that it must see the reset with no further bytes, not an orderly end.
TEST(ExeSock, ThePeerSeesAResetOnDisconnect) {
    EXPECT_IN_CHILD({
        Owner owner;
        s_owner = &owner;
        LoopbackListener peer;
        int fd;
        HSock sock = ConnectTo(owner, peer, &fd);
        ASSERT_TRUE(IoSockSend(sock, "bye", 3));
        char bye[3];
        ASSERT_TRUE(LoopbackRecvAll(fd, bye, sizeof(bye)));
        DisconnectAndDelete(owner, sock);
        std::string rest;
        EXPECT_EQ(LoopbackRecvToEnd(fd, &rest), ECONNRESET);
        EXPECT_TRUE(rest.empty());
        close(fd);
        ExeIoShutdown();
    });
}

struct StallCase {
    uint32_t socketAgeAtQueueMs;  // when the waiting send was queued
    uint32_t queueAgeMs;          // when the next send comes
    bool dropped;
};

// A drop needs both a queue at least 120 s old and a socket at least 180 s old. In the third row
// 58000 + 121000 makes a socket of 179 s, too young in spite of its queue; in the fourth 81000 +
// 119000 makes 200 s, but the queue is 1 s short.
TEST(ExeSock, AStalledQueueDropsAnOldConnectionOnTheNextSend) {
    const StallCase cases[] = {
        {79000, 121000, true},   // socket 200 s, queue 121 s
        {0, 100000, false},      // socket 100 s
        {58000, 121000, false},  // socket 179 s
        {81000, 119000, false},  // queue 119 s
        {60000, 120000, true},   // both limits exactly
    };
    EXPECT_IN_CHILD({
        CLogCapture log;
        Owner owner;
        s_owner = &owner;
        uint32_t base = 0x7FFF0000;
        const std::string big(4 << 20, 'x');
        for (const StallCase& c : cases) {
            SCOPED_TRACE(testing::Message() << c.socketAgeAtQueueMs << " " << c.queueAgeMs);
            // The step is larger than the longest age in the table, 200000 ms, so the clock does
            // not run backwards between cases. The first step already passes 0x80000000, where a
            // signed reading of the clock would turn negative.
            base += 1000000;
            ExeTestSetTimeMs(base);
            LoopbackListener peer(16, 4096);  // never read: the first send stays with the system
            int fd;
            HSock sock = ConnectTo(owner, peer, &fd, "\x07", 4096);
            ASSERT_TRUE(IoSockSend(sock, big.data(), (uint32_t)big.size()));
            // Unless the big send is still being written, the next one would go straight out and
            // there would be no queue to age.
            ASSERT_GT(IoPerfCounterGet(IOPERF_SOCK_WRITING), 0);
            ExeTestSetTimeMs(base + c.socketAgeAtQueueMs);
            // This byte waits behind the big send, and the queue's age counts from here.
            ASSERT_TRUE(IoSockSend(sock, "q", 1));
            EXPECT_EQ(IoPerfCounterGet(IOPERF_SOCK_QUEUED), 1);
            // The counter runs on through the cases, so the check below uses the difference.
            int32_t stalled = IoPerfCounterGet(IOPERF_SOCK_STALLED);
            ExeTestSetTimeMs(base + c.socketAgeAtQueueMs + c.queueAgeMs);
            // This send triggers the age check. It returns true even when the connection is
            // dropped; the drop shows in the counter, the log and the disconnect notice.
            EXPECT_TRUE(IoSockSend(sock, "r", 1));
            EXPECT_EQ(IoPerfCounterGet(IOPERF_SOCK_STALLED) - stalled, c.dropped ? 1 : 0);
            char backlog[64];
            // The two ages make the line distinct for each case in the shared log: the first row
            // gives "Backlog, c:7 q:121000, i:200000". The 7 is the protocol byte sent with the
            // connect.
            snprintf(backlog, sizeof(backlog), "Backlog, c:7 q:%u, i:%u", c.queueAgeMs,
                     c.socketAgeAtQueueMs + c.queueAgeMs);
            EXPECT_EQ(log.Contains(backlog), c.dropped);
            // A dropped socket disconnects by itself and just needs deleting; one that was kept
            // has to be disconnected first.
            if (c.dropped) {
                ASSERT_TRUE(owner.WaitForKind(SOCK_NOTIFY_DISCONNECTED, sock));
                IoSockDelete(sock);
            } else {
                DisconnectAndDelete(owner, sock);
            }
            close(fd);
        }
        EXPECT_EQ(IoPerfCounterGet(IOPERF_SOCK_QUEUED), 0);
        EXPECT_EQ(IoPerfCounterGet(IOPERF_SOCK_WRITING), 0);
        ExeTestUseRealTime();
        ExeIoShutdown();
    });
}

// Port 0 lets the system choose a free number, which is then asked for. A second listen on that
// number must return null and log the failed bind. Because the listener has a procedure, the
// connection is offered at once, before the peer has sent a byte.
TEST(ExeSock, AListeningPortOffersItsConnectionsToItsProcedure) {
    EXPECT_IN_CHILD({
        CLogCapture log;
        Owner owner;
        s_owner = &owner;
        HListen port = IoListen(0, OwnerProc, 0, 0, htonl(INADDR_LOOPBACK));
        ASSERT_NE(port, nullptr);
        uint16_t number = ExeTestListenPort(port);
        ASSERT_NE(number, 0);
        EXPECT_EQ(IoListen(number, OwnerProc, 0, 0, htonl(INADDR_LOOPBACK)), nullptr);
        EXPECT_TRUE(log.Contains("Listen bind(port=" + std::to_string(number) + ") failed (err="));

        int fd = LoopbackConnect(number);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(owner.WaitForKind(SOCK_NOTIFY_ACCEPTED));
        Note accepted = owner.Last(SOCK_NOTIFY_ACCEPTED);
        EXPECT_EQ(accepted.port, port);
        EXPECT_EQ(ntohl(accepted.addr.address), INADDR_LOOPBACK);
        EXPECT_TRUE(accepted.data.empty());
        EXPECT_EQ(accepted.thread, "NtWorker");
        ASSERT_TRUE(LoopbackSendAll(fd, "hi", 2));
        EXPECT_TRUE(owner.WaitForReceived(accepted.sock, "hi"));
        ASSERT_TRUE(IoSockSend(accepted.sock, "yo", 2));
        char yo[2];
        ASSERT_TRUE(LoopbackRecvAll(fd, yo, sizeof(yo)));
        EXPECT_EQ(std::string(yo, 2), "yo");
        close(fd);
        ASSERT_TRUE(owner.WaitForKind(SOCK_NOTIFY_DISCONNECTED, accepted.sock));
        IoSockDelete(accepted.sock);
        EXPECT_EQ(IoPerfCounterGet(IOPERF_SOCK_ACCEPTED), 1);
        IoListenStop(port);
        ExeIoShutdown();
    });
}

// Lays out a zero byte, the protocol, the size and two 32-bit words, numbers low byte first.
// Protocol 9, size 12 and 0x44332211 give 00 09 0C 00 AA BB CC DD 11 22 33 44. `size` is written
// as given and not checked against the real length, so that cases can state a wrong one.
std::string LongHeader(uint8_t protocol, uint16_t size, uint32_t word2, const std::string& after) {
    std::string header(12, 0);
    header[1] = (char)protocol;
    header[2] = (char)(size & 0xFF);
    header[3] = (char)(size >> 8);
    header.replace(4, 4, "\xAA\xBB\xCC\xDD");  // word 1: any
    for (int i = 0; i < 4; ++i) header[8 + i] = (char)(word2 >> (8 * i));
    return header + after;
}

struct ClaimCase {
    const char* name;
    std::string first;    // the peer's first bytes
    const char* offered;  // kind 3's data; null: no protocol, the socket closes
};

// A connection is claimed by a known protocol, either through a single byte or through a long
// header whose last word equals `word2`. The long header's size must be at least 12 and covered by
// the bytes received: 13 with 12 bytes present fails, and so does 11. The procedure is offered
// what follows the header.
TEST(ExeSock, AcceptedSocketsWithoutAProcedureAreClaimedByTheirFirstBytes) {
    const uint32_t word2 = 0x44332211;
    // The header byte and "abc" are separate literals because a hexadecimal escape would swallow
    // the letters a to c as further digits.
    const ClaimCase cases[] = {
        {"one-byte header",
         "\x09"
         "abc",
         "abc"},
        {"unknown protocol",
         "\x04"
         "abc",
         nullptr},
        {"12-byte header", LongHeader(9, 12, word2, "xyz"), "xyz"},
        {"header past the bytes", LongHeader(9, 13, word2, ""), nullptr},
        {"header too short", LongHeader(9, 11, word2, "x"), nullptr},
        {"other word 2", LongHeader(9, 12, word2 + 1, "x"), nullptr},
        {"fewer than 12 bytes", std::string("\0\x09\x0C", 3), nullptr},
    };
    EXPECT_IN_CHILD({
        Owner owner;
        s_owner = &owner;
        owner.acceptConsume = 1;  // kind 4 gets the rest
        ExeTestSockAddProtocol(9, 0, 0, false, OwnerProc);
        ExeTestSockAddProtocol(9, 0, word2, false, OwnerProc);
        HListen port = IoListen(0, nullptr, 0, 0, htonl(INADDR_LOOPBACK));
        ASSERT_NE(port, nullptr);
        for (const ClaimCase& c : cases) {
            SCOPED_TRACE(c.name);
            // Counter and notes accumulate over the cases, so each case compares with the values
            // it started from.
            int32_t unknown = IoPerfCounterGet(IOPERF_SOCK_NO_PROTOCOL);
            size_t claimed = owner.Take(SOCK_NOTIFY_ACCEPTED).size();
            int fd = LoopbackConnect(ExeTestListenPort(port));
            ASSERT_GE(fd, 0);
            ASSERT_TRUE(LoopbackSendAll(fd, c.first.data(), c.first.size()));
            // Without a claim the procedure hears nothing, so the test watches from the peer's
            // side. Reading the counter right after the reset relies on the engine raising it
            // before it closes the socket.
            if (!c.offered) {
                std::string rest;
                EXPECT_EQ(LoopbackRecvToEnd(fd, &rest), ECONNRESET);
                EXPECT_EQ(IoPerfCounterGet(IOPERF_SOCK_NO_PROTOCOL), unknown + 1);
                close(fd);
                continue;
            }
            ASSERT_TRUE(owner.WaitForKind(SOCK_NOTIFY_ACCEPTED, nullptr, claimed + 1));
            Note accepted = owner.Last(SOCK_NOTIFY_ACCEPTED);
            EXPECT_EQ(accepted.data, c.offered);
            EXPECT_EQ(accepted.port, port);
            // `acceptConsume` is 1, so the accept took the first byte and the read brings the
            // rest: of "abc" there remains "bc", and after the next send "bcmore".
            EXPECT_TRUE(owner.WaitForReceived(accepted.sock, std::string(c.offered + 1)));
            ASSERT_TRUE(LoopbackSendAll(fd, "more", 4));
            EXPECT_TRUE(owner.WaitForReceived(accepted.sock, std::string(c.offered + 1) + "more"));
            close(fd);
            ASSERT_TRUE(owner.WaitForKind(SOCK_NOTIFY_DISCONNECTED, accepted.sock));
            IoSockDelete(accepted.sock);
            EXPECT_EQ(IoPerfCounterGet(IOPERF_SOCK_NO_PROTOCOL), unknown);
        }
        IoListenStop(port);
        ExeTestSockRemoveProtocols();
        ExeIoShutdown();
    });
}

// The listener has no procedure and the peer sends nothing, so nobody can claim the socket. The
// passes repeat until the accept is counted while the clock still reads `start`, so the age is
// measured from there: at 9999 ms the peer notices nothing, at 10000 ms it gets the reset.
TEST(ExeSock, AnAcceptedSocketThatNamesNoProtocolClosesAfterTenSeconds) {
    EXPECT_IN_CHILD({
        const uint32_t start = 0x7FFF1234;
        ExeTestSetTimeMs(start);
        HListen port = IoListen(0, nullptr, 0, 0, htonl(INADDR_LOOPBACK));
        ASSERT_NE(port, nullptr);
        int fd = LoopbackConnect(ExeTestListenPort(port));
        ASSERT_GE(fd, 0);
        for (int pass = 0; pass < 1000 && !IoPerfCounterGet(IOPERF_SOCK_ACCEPTED); ++pass)
            ASSERT_TRUE(ExeTestSockListenPass());
        ASSERT_EQ(IoPerfCounterGet(IOPERF_SOCK_ACCEPTED), 1);
        ExeTestSetTimeMs(start + 9999);
        EXPECT_TRUE(LoopbackIsQuiet(fd));
        ExeTestSetTimeMs(start + 10000);
        std::string rest;
        EXPECT_EQ(LoopbackRecvToEnd(fd, &rest), ECONNRESET);
        EXPECT_EQ(IoPerfCounterGet(IOPERF_SOCK_ACCEPT_IDLE), 1);
        close(fd);
        IoListenStop(port);
        ExeTestUseRealTime();
        // The close's failed read may still be queued for a worker: shutdown finishes it.
        ExeIoShutdown();
        EXPECT_EQ(IoPerfCounterGet(IOPERF_SOCK_OBJECTS), 0);
    });
}

// Again the peer sends nothing, but here the shutdown comes first. The idle counter staying at 0
// shows that the time limit did not close the socket, and the object count of 0 shows that it was
// freed without a procedure to delete it.
TEST(ExeSock, ShutdownClosesAndFreesAnAcceptedSocketNobodyClaimed) {
    EXPECT_IN_CHILD({
        HListen port = IoListen(0, nullptr, 0, 0, htonl(INADDR_LOOPBACK));
        ASSERT_NE(port, nullptr);
        int fd = LoopbackConnect(ExeTestListenPort(port));
        ASSERT_GE(fd, 0);
        for (int pass = 0; pass < 1000 && !IoPerfCounterGet(IOPERF_SOCK_ACCEPTED); ++pass)
            ASSERT_TRUE(ExeTestSockListenPass());
        ASSERT_EQ(IoPerfCounterGet(IOPERF_SOCK_ACCEPTED), 1);
        IoListenStop(port);
        ExeIoShutdown();
        std::string rest;
        EXPECT_EQ(LoopbackRecvToEnd(fd, &rest), ECONNRESET);
        EXPECT_EQ(IoPerfCounterGet(IOPERF_SOCK_ACCEPT_IDLE), 0);
        EXPECT_EQ(IoPerfCounterGet(IOPERF_SOCK_OBJECTS), 0);
        close(fd);
    });
}

// EXPECT_DEATH runs the send in a child process and matches the assertion's text in its error
// output; the engine is not started for it.
TEST(ExeSockDeathTest, SendingWithoutASocketIsFatal) { EXPECT_DEATH(IoSockSend(nullptr, "x", 1), "Assertion: sock"); }

}  // namespace
