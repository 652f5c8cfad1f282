/*
 * Runs the connection handshake against a fake server over loopback, and feeds malformed packets
 * to connections that have no socket. A Session connects and reads the client's public value; a
 * test then sends server bytes, waits until the client has consumed them and inspects receive
 * results, callback results and cipher states. Socket notifications find the current client
 * through one global pointer, so only one Session or Client may be active at a time. Client's
 * mutex and condition variable hand results from the notifications to the waiting test.
 */
#include "Net/Msg/Msg.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <condition_variable>
#include <cstring>
#include <mutex>

#include "MsgTestTables.h"
#include "support/FakeMsgServer.h"

using namespace MsgTest;

namespace {

// The client end: a socket whose notifications drive a message connection, as the
// server connections do, and what came of each receive.
struct Client {
    // Keeps the pointer without copying, so the key record must outlive the client.
    Client(const uint8_t* keyRecord, uint32_t keyRecordBytes) : record(keyRecord), recordBytes(keyRecordBytes) {}

    const uint8_t* record;
    uint32_t recordBytes;
    // What ClientOnConnect returns; a test that changes it must do so before the server answers.
    bool callbackAnswer = true;

    std::mutex lock;
    std::condition_variable changed;
    HSock sock = nullptr;
    MsgConn* conn = nullptr;
    std::vector<uint32_t> receives;   // MsgConnReceive results
    std::vector<uint32_t> callbacks;  // connect callback results
    // Total bytes over the whole connection, raised after the receive has returned. Seeing the new
    // total under the lock therefore means the capture of that receive is complete as well.
    size_t consumed = 0;
    bool disconnected = false;
    Capture capture;  // written by the handler during a receive

    // The predicate runs with the lock held, so it must not take the lock itself. Gives false if
    // it still fails after LOOPBACK_WAIT_MS.
    template <typename Pred>
    bool WaitFor(Pred pred) {
        std::unique_lock<std::mutex> hold(lock);
        return changed.wait_for(hold, std::chrono::milliseconds(LOOPBACK_WAIT_MS), pred);
    }
};
// Must point to a live client from before the connect until the disconnect notification, since
// ClientProc uses it without a null check.
Client* s_client;

bool ClientOnConnect(void* userParam, uint32_t result) {
    // The last argument of MsgConnReceive arrives here as the user parameter.
    EXPECT_EQ(userParam, &s_client->capture);
    // This callback runs inside MsgConnReceive, and std::mutex is not recursive, so callers must
    // not hold the lock around a receive.
    std::lock_guard<std::mutex> hold(s_client->lock);
    s_client->callbacks.push_back(result);
    s_client->changed.notify_all();
    return s_client->callbackAnswer;
}

uint32_t ClientProc(HSock sock, uint32_t kind, void* record, void**) {
    Client* c = s_client;
    switch (kind) {
        case SOCK_NOTIFY_CONNECTED: {
            static const uint8_t seed[20] = {1, 2, 3};
            // The seed is fixed, 1, 2, 3 and then zeros. Creation happens before the lock is
            // taken; the finished pointer is then published under it.
            MsgConn* conn = MsgConnCreate(sock, KEY, ClientOnConnect, c->recordBytes, c->record, sizeof(seed), seed);
            std::lock_guard<std::mutex> hold(c->lock);
            c->sock = sock;
            c->conn = conn;
            c->changed.notify_all();
            return 1;
        }
        case SOCK_NOTIFY_READ: {
            SockReadRecord* read = (SockReadRecord*)record;
            uint32_t ok = MsgConnReceive(c->conn, read->data, read->bytes, &c->capture);
            // All bytes count as consumed and 1 is returned even when the receive failed. The
            // socket thus stays open and later reads are still delivered, which lets a test record
            // several failures in a row.
            read->bytesConsumed = read->bytes;
            std::lock_guard<std::mutex> hold(c->lock);
            c->receives.push_back(ok);
            c->consumed += read->bytes;
            c->changed.notify_all();
            return 1;
        }
        case SOCK_NOTIFY_DISCONNECTED: {
            std::lock_guard<std::mutex> hold(c->lock);
            c->disconnected = true;
            c->changed.notify_all();
            return 0;
        }
        default: ADD_FAILURE() << "kind " << kind; return 0;
    }
}

// A connected client and server, the client's type-0 packet read.
struct Session {
    explicit Session(uint32_t seed, const uint8_t* record = nullptr, uint32_t recordBytes = 136)
        : server(seed), client(record ? record : server.KeyRecord(), recordBytes) {
        EnsureRegistered();
        // Set before connecting, because notifications may arrive as soon as the connect starts.
        s_client = &client;
        ExeAddr addr{};
        addr.family = EXE_ADDR_FAMILY_IPV4;
        addr.port = htons(server.Port());
        addr.address = htonl(INADDR_LOOPBACK);
        IoSockConnect(nullptr, &addr, ClientProc, 0, nullptr, nullptr, 0, 0, 0, 0, 0);
        EXPECT_TRUE(server.Accept());
        EXPECT_TRUE(server.ReadClientPublic(&publicPacket));
        // The public value can reach the server before ClientProc has stored the connection, so
        // having read the packet is not enough.
        EXPECT_TRUE(client.WaitFor([&] { return client.conn != nullptr; }));
    }
    ~Session() {
        MsgConnDestroy(client.conn, true, 0);
        // Wait for the last notification before deleting the socket and clearing s_client, which
        // that notification still reads.
        EXPECT_TRUE(client.WaitFor([&] { return client.disconnected; }));
        IoSockDelete(client.sock);
        s_client = nullptr;
    }
    // Takes the running total since the connect, not the size of the latest packet.
    bool WaitConsumed(size_t bytes) {
        return client.WaitFor([&] { return client.consumed >= bytes; });
    }
    // Returns a snapshot that does not follow the connection; call it again after more traffic. It
    // takes no lock, so wait for pending bytes first.
    MsgConnTestState State() {
        MsgConnTestState state;
        MsgConnTestGetState(client.conn, &state);
        return state;
    }

    // Declared before client because the constructor may take the client's key record from it, and
    // members are initialized in declaration order.
    FakeMsgServer server;
    Client client;
    std::string publicPacket;
};

bool SameState(const MsgCipher& ours, const FakeCipher& theirs) {
    // Indexes are compared modulo 256, as only their position in the state matters.
    return ours.i % 256 == theirs.i && ours.j % 256 == theirs.j && !memcmp(ours.s, theirs.s, sizeof(ours.s));
}

// The records a socketless connection makes of the same plain stream.
std::vector<std::string> ParsedAlone(const std::string& plain) {
    MsgConn* conn = NewConn();
    Capture capture;
    // The expected records come from the same parser, so comparing with them tests the keys and
    // the transport, not the parsing itself.
    EXPECT_EQ(MsgConnReceive(conn, Encipher(plain).data(), (uint32_t)plain.size(), &capture), 1u);
    MsgConnDestroy(conn, false, 0);
    return capture.records;
}

}  // namespace

TEST(MsgHandshake, BothEndsReachTheSameCipherStates) {
    Session s(1);
    // {0, length, public value}: at most 64 bytes in whole words, a number below the modulus.
    const std::string& packet = s.publicPacket;
    ASSERT_GE(packet.size(), 6u);
    EXPECT_EQ(packet[0], 0);
    // The length byte counts the two header bytes too: a 64-byte value gives 66.
    EXPECT_EQ((uint8_t)packet[1], packet.size());
    EXPECT_LE(packet.size(), 66u);
    EXPECT_EQ((packet.size() - 2) % 4, 0u);
    EXPECT_EQ(memcmp(s.State().secret, s.server.m_shared, 20), 0);
    EXPECT_EQ(s.State().mode, (uint32_t)MSGCONN_MODE_HANDSHAKE);

    uint8_t key[20];
    s.server.NewKey(key);
    std::string answer = s.server.KeyAnswer(key);
    ASSERT_TRUE(s.server.Send(answer));
    ASSERT_TRUE(s.WaitConsumed(answer.size()));
    EXPECT_EQ(s.client.receives, std::vector<uint32_t>{1});
    EXPECT_EQ(s.client.callbacks, std::vector<uint32_t>{0});
    MsgConnTestState state = s.State();
    EXPECT_EQ(state.mode, (uint32_t)MSGCONN_MODE_ENCRYPTED);
    // The directions cross over: what the client receives with must match what the server sends
    // with.
    EXPECT_TRUE(SameState(state.recvCipher, s.server.m_send));
    EXPECT_TRUE(SameState(state.sendCipher, s.server.m_recv));

    // Server to client: every message of the table.
    std::string plain;
    for (const WireCase& c : Cases()) plain += ReceivedWire(c.wire);
    ASSERT_TRUE(s.server.SendEnciphered(plain));
    ASSERT_TRUE(s.WaitConsumed(answer.size() + plain.size()));
    EXPECT_EQ(s.client.capture.records, ParsedAlone(plain));

    // Client to server: the same messages, exactly these bytes once deciphered.
    std::string wire;
    for (const WireCase& c : Cases()) {
        MsgSendValues(s.client.conn, c.values.data(), (uint32_t)c.values.size());
        wire += c.wire;
    }
    // Push out whatever the sends have left buffered, or the server could wait for bytes that have
    // not gone out.
    MsgConnFlush(s.client.conn);
    std::string got;
    ASSERT_TRUE(s.server.RecvDeciphered(wire.size(), &got));
    EXPECT_EQ(got, wire);
    // Both directions have now carried data, so equal states show that neither end skipped or
    // repeated a stream byte.
    state = s.State();
    EXPECT_TRUE(SameState(state.recvCipher, s.server.m_send));
    EXPECT_TRUE(SameState(state.sendCipher, s.server.m_recv));
}

TEST(MsgHandshake, AKeyAnswerSplitAcrossReadsFails) {
    Session s(2);
    uint8_t key[20];
    s.server.NewKey(key);
    std::string answer = s.server.KeyAnswer(key);
    ASSERT_TRUE(s.server.Send(answer.substr(0, 10)));
    // Waiting here keeps the two halves from being joined into one read.
    ASSERT_TRUE(s.WaitConsumed(10));
    ASSERT_TRUE(s.server.Send(answer.substr(10)));
    // 10 + 12 bytes: a key answer is a 2-byte header and a 20-byte key.
    ASSERT_TRUE(s.WaitConsumed(22));
    EXPECT_EQ(s.client.receives, (std::vector<uint32_t>{0, 0}));
    EXPECT_TRUE(s.client.callbacks.empty());
    EXPECT_EQ(s.State().mode, (uint32_t)MSGCONN_MODE_HANDSHAKE);
}

TEST(MsgHandshake, AServerResultReachesTheCallbackAndFails) {
    Session s(3);
    // Four different bytes, so a wrong byte order would show in the callback.
    std::string result = FakeMsgServer::ResultPacket(0x1234ABCD);
    ASSERT_TRUE(s.server.Send(result));
    ASSERT_TRUE(s.WaitConsumed(result.size()));
    // The receive fails even though the callback answered true: a result packet ends the handshake
    // without a key.
    EXPECT_EQ(s.client.receives, std::vector<uint32_t>{0});
    EXPECT_EQ(s.client.callbacks, std::vector<uint32_t>{0x1234ABCD});
}

TEST(MsgHandshake, MessagesAfterTheKeyAnswerParseInTheSameRead) {
    Session s(4);
    uint8_t key[20];
    s.server.NewKey(key);
    std::string answer = s.server.KeyAnswer(key);
    std::string plain = ReceivedWire(Cases()[0].wire);
    std::string message = plain;
    // Enciphered by hand with the server's sending state, so that it can share one Send with the
    // plain key answer.
    FakeCipherProcess(&s.server.m_send, (uint8_t*)message.data(), message.size());
    ASSERT_TRUE(s.server.Send(answer + message));
    ASSERT_TRUE(s.WaitConsumed(answer.size() + message.size()));
    EXPECT_EQ(s.client.receives, std::vector<uint32_t>{1});
    EXPECT_EQ(s.client.capture.records, ParsedAlone(plain));
}

TEST(MsgHandshake, ACallbackThatRefusesFailsTheReceive) {
    Session s(5);
    // The key answer is valid and the callback gets 0, yet its refusal alone makes the receive
    // return 0.
    s.client.callbackAnswer = false;
    uint8_t key[20];
    s.server.NewKey(key);
    std::string answer = s.server.KeyAnswer(key);
    ASSERT_TRUE(s.server.Send(answer));
    ASSERT_TRUE(s.WaitConsumed(answer.size()));
    EXPECT_EQ(s.client.receives, std::vector<uint32_t>{0});
    EXPECT_EQ(s.client.callbacks, std::vector<uint32_t>{0});
}

TEST(MsgHandshake, AnAllZeroKeyFailsTheConnection) {
    // A record of the wrong size or version exchanges nothing: the public value is empty,
    // the shared secret all zero, and the key would travel in the clear.
    uint8_t badVersion[136];
    uint32_t bytes = 0;
    memcpy(badVersion, MsgConnGetKeyRecord(&bytes), sizeof(badVersion));
    // The first byte of the record is its version, and 1 is the one in use.
    badVersion[0] = 2;
    struct RecordCase {
        const char* name;
        const uint8_t* record;
        uint32_t bytes;
    } cases[] = {{"wrong size", badVersion, 135}, {"wrong version", badVersion, 136}};
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        Session s(6, c.record, c.bytes);
        // Just the header, type 0 and total length 2. The explicit size keeps the leading zero
        // byte from ending the string.
        EXPECT_EQ(s.publicPacket, std::string("\0\x02", 2));
        const uint8_t zeros[20] = {};
        EXPECT_EQ(memcmp(s.State().secret, zeros, 20), 0);
        uint8_t key[20];
        s.server.NewKey(key);
        std::string answer = s.server.KeyAnswer(key);
        ASSERT_TRUE(s.server.Send(answer));
        ASSERT_TRUE(s.WaitConsumed(answer.size()));
        EXPECT_EQ(s.client.receives, std::vector<uint32_t>{0});
        EXPECT_TRUE(s.client.callbacks.empty());
    }
    // A server that answers with the shared secret itself gives the key 0.
    Session s(7);
    const uint8_t zeroKey[20] = {};
    std::string answer = s.server.KeyAnswer(zeroKey);
    ASSERT_TRUE(s.server.Send(answer));
    ASSERT_TRUE(s.WaitConsumed(answer.size()));
    EXPECT_EQ(s.client.receives, std::vector<uint32_t>{0});
    EXPECT_TRUE(s.client.callbacks.empty());
}

TEST(MsgHandshake, MalformedHandshakePacketsFail) {
    struct PacketCase {
        const char* name;
        std::string bytes;
        std::vector<uint32_t> callbacks;
    };
    // The second byte is the length of the whole packet. 7 reaches past the 6 bytes given, while
    // 0x15 = 2 + 19 and 0x17 = 2 + 21 match their data but miss the 20-byte key by one. Only the
    // well-formed result gets to the callback, its value read low byte first: 2A 00 00 00 is 42.
    const std::vector<PacketCase> cases = {
        {"one byte", std::string("\x01", 1), {}},
        {"client packet from the server", std::string("\x00\x02", 2), {}},
        {"unknown type", std::string("\x03\x02", 2), {}},
        {"length 0", std::string("\x01\x00", 2), {}},
        {"length past the data", std::string("\x02\x07\x01\x00\x00\x00", 6), {}},
        {"short key answer", std::string("\x01\x15", 2) + std::string(19, 'k'), {}},
        {"long key answer", std::string("\x01\x17", 2) + std::string(21, 'k'), {}},
        {"short result", std::string("\x02\x05\x01\x02\x03", 5), {}},
        {"result", std::string("\x02\x06\x2A\x00\x00\x00", 6), {42}},
    };
    // Without a registered channel for KEY, MsgConnCreate would return null.
    EnsureRegistered();
    uint32_t recordBytes = 0;
    const void* record = MsgConnGetKeyRecord(&recordBytes);
    for (const PacketCase& c : cases) {
        SCOPED_TRACE(c.name);
        // No socket is involved, so the record stays null; the client exists only for
        // ClientOnConnect to write to.
        Client client(nullptr, 0);
        s_client = &client;
        MsgConn* conn = MsgConnCreate(nullptr, KEY, ClientOnConnect, recordBytes, record, 0, nullptr);
        ASSERT_NE(conn, nullptr);
        EXPECT_EQ(MsgConnReceive(conn, c.bytes.data(), (uint32_t)c.bytes.size(), &client.capture), 0u);
        EXPECT_EQ(client.callbacks, c.callbacks);
        MsgConnDestroy(conn, false, 0);
        s_client = nullptr;
    }
}

TEST(MsgHandshake, NoConnectionWithoutItsChannel) {
    uint32_t recordBytes = 0;
    const void* record = MsgConnGetKeyRecord(&recordBytes);
    EXPECT_EQ(recordBytes, MSG_CONN_KEY_RECORD_BYTES);
    EXPECT_EQ(((const uint8_t*)record)[0], 1);  // version 1
    // The key record is valid, so the null result is due to the unregistered key 0x7777 alone.
    EXPECT_EQ(MsgConnCreate(nullptr, 0x7777, nullptr, recordBytes, record, 0, nullptr), nullptr);
}
