/*
 * Sends messages on socketless connections, either as separate values or as one packed record, and
 * compares the bytes left pending with the expected wire bytes. Sends that break their format must
 * end in a named assertion, so those run as death tests. The last test moves a context clock by
 * hand to follow when a queue of connections falls due.
 */
#include "Net/Msg/Msg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Time.h"
#include "MsgTestTables.h"
#include "support/InChild.h"

using namespace MsgTest;

TEST(MsgSend, ValuesAndRecordsGiveTheExactWireBytes) {
    for (const WireCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        MsgConn* conn = NewConn();
        MsgSendValues(conn, c.values.data(), (uint32_t)c.values.size());
        EXPECT_EQ(Pending(conn), c.wire);
        // Emptying the buffer here lets the record form be compared alone with the same wire
        // bytes.
        MsgConnFlush(conn);
        EXPECT_EQ(Pending(conn), "");
        MsgSend(conn, (uint32_t)c.record.size(), c.record.data());
        EXPECT_EQ(Pending(conn), c.wire);
        MsgConnDestroy(conn, false, 0);
    }
}

TEST(MsgSend, Bit31ClearsTheIdFlagForOneMessage) {
    MsgConn* conn = NewConn();
    const uintptr_t word[] = {0, 0x11223344};
    // The flag travels in the count argument. The first two ids go out as plain 0 and 7, and the
    // third, sent without the flag, is 0x8000 again, so the flag does not stick to the connection.
    MsgSendValues(conn, word, 2 | MSG_SEND_ID_FLAG_CLEAR);
    std::string record = Bytes().U32(7).b;
    MsgSend(conn, 4 | MSG_SEND_ID_FLAG_CLEAR, record.data());
    MsgSendValues(conn, word, 2);
    EXPECT_EQ(Pending(conn), Bytes().U16(0).U32(0x11223344).U16(7).U16(0x8000).U32(0x11223344).b);
    MsgConnDestroy(conn, false, 0);
}

TEST(MsgSend, NothingLeavesBeforeTheHandshake) {
    EnsureRegistered();
    // Created directly and not through NewConn, which would set a key and end the handshake state.
    MsgConn* conn = MsgConnCreate(nullptr, KEY, nullptr, 0, nullptr, 0, nullptr);
    const uintptr_t unknown[] = {99};
    MsgSendValues(conn, unknown, 1);  // not even looked up
    std::string record = Bytes().U32(7).b;
    MsgSend(conn, 4, record.data());
    MsgConnFlushIfPending(conn);
    EXPECT_EQ(Pending(conn), "");
    MsgConnDestroy(conn, false, 0);
}

TEST(MsgSend, AFullBufferGoesOutAtOnce) {
    // 2 + 1 + 81 x 18 = 1461 bytes: one full buffer is written and one byte waits.
    MsgConn* conn = NewConn();
    static uint8_t element[18];
    std::vector<uintptr_t> values = {10, 81};
    for (int n = 0; n < 81; ++n) values.push_back((uintptr_t)element);
    // The values hold pointers to this one array, so setting its last byte now changes all 81
    // elements. The message therefore ends in 0x5A, the single byte left after 1460 have gone out.
    element[17] = 0x5A;
    MsgSendValues(conn, values.data(), (uint32_t)values.size());
    EXPECT_EQ(Pending(conn), "\x5A");
    MsgConnDestroy(conn, false, 0);
}

// Sends that do not match their format, and what each fails with.
struct MisuseCase {
    const char* name;
    std::function<void(MsgConn*)> send;
    // Plain assertion text; AssertionRegex escapes it before matching.
    const char* text;
};

TEST(MsgSend, SendsThatDoNotMatchTheirFormatAreFatal) {
    static const char16_t LONG_TEXT[] = u"12345678";  // 8 units in a field of 8
    static const uint8_t BYTES[16] = {};
    const std::vector<MisuseCase> cases = {
        {"a value short",
         [](MsgConn* c) {
             // Message 1 takes 1 + 2 + 3 words after its id. Only three are given, so they run out
             // at the three-word field.
             uintptr_t v[] = {1, 1, 2, 3};
             MsgSendValues(c, v, 4);
         },
         "MsgDefErr: 1"},
        {"a value over",
         [](MsgConn* c) {
             uintptr_t v[] = {0, 1, 2};
             MsgSendValues(c, v, 3);
         },
         "MsgDefErr: 0"},
        {"values after an empty struct",
         [](MsgConn* c) {
             // A struct count of 0 consumes no element values, so the 5 is left over.
             uintptr_t v[] = {6, 1, 0, 5};
             MsgSendValues(c, v, 4);
         },
         "MsgDefErr: 6"},
        {"a record short",
         [](MsgConn* c) {
             // Message 3 needs 4 + 5 + 1 = 10 bytes; this record has 9.
             std::string r = Bytes().U32(3).Zero(5).b;
             MsgSend(c, 9, r.data());
         },
         "MsgDefErr: 3"},
        {"a record over",
         [](MsgConn* c) {
             std::string r = Bytes().U32(0).Zero(8).b;
             MsgSend(c, 12, r.data());
         },
         "MsgDefErr: 0"},
        {"a record without its struct room",
         [](MsgConn* c) {
             // A record keeps room for the maximum of three elements even when the count is 0: 12
             // + 3 x 20 = 72 bytes, not 12.
             std::string r = Bytes().U32(6).U32(0).U32(0).b;
             MsgSend(c, 12, r.data());
         },
         "MsgDefErr: 6"},
        {"an id past the table",
         [](MsgConn* c) {
             uintptr_t v[] = {11};
             MsgSendValues(c, v, 1);
         },
         "messageId < channel->m_sendMsgs.Count()"},
        {"an empty entry",
         [](MsgConn* c) {
             uintptr_t v[] = {8};
             MsgSendValues(c, v, 1);
         },
         "sendMsg->count"},
        {"a count over its maximum",
         [](MsgConn* c) {
             uintptr_t v[] = {4, 9, (uintptr_t)BYTES};
             MsgSendValues(c, v, 3);
         },
         "*msg <= MSG_FIELD_COUNT_GET(*cmd)"},
        {"a record count over its maximum",
         [](MsgConn* c) {
             // Elements are 2 bytes wide, so 9 of them make 18 bytes against a maximum of 16.
             std::string r = Bytes().U32(4).U32(9).Zero(16).b;
             MsgSend(c, 24, r.data());
         },
         "varBytes <= maxVarBytes"},
        {"a string as long as its field",
         [](MsgConn* c) {
             uintptr_t v[] = {5, (uintptr_t)LONG_TEXT};
             MsgSendValues(c, v, 2);
         },
         "strLen < MSG_FIELD_COUNT_GET(*cmd)"},
        {"a record string without a terminator",
         [](MsgConn* c) {
             // All 8 units are filled, which leaves no room for a zero: 4 + 16 = 20 bytes.
             std::string r = Bytes().U32(5).Text(LONG_TEXT, 8).b;
             MsgSend(c, 20, r.data());
         },
         "strLen < MSG_FIELD_COUNT_GET(*cmd)"},
        {"too many elements",
         [](MsgConn* c) {
             uintptr_t v[] = {6, 1, 4};
             MsgSendValues(c, v, 3);
         },
         "structCount <= MSG_FIELD_COUNT_GET(*cmd)"},
        {"a record under 4 bytes", [](MsgConn* c) { MsgSend(c, 3, "abc"); }, "bytes >= sizeof(dword)"},
        {"no values", [](MsgConn* c) { MsgSendValues(c, nullptr, 0); }, "count"},
    };
    for (const MisuseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // NewConn is part of the death statement, so the connection exists only in the child
        // process that dies.
        EXPECT_DEATH(c.send(NewConn()), AssertionRegex(c.text));
    }
    // The loop's NewConn calls ran only in children, so this process may not have registered its
    // tables yet.
    EnsureRegistered();
    MsgConn* handshaking = MsgConnCreate(nullptr, KEY, nullptr, 0, nullptr, 0, nullptr);
    EXPECT_DEATH(MsgConnFlush(handshaking), AssertionRegex("mc->mode == MSGCONN_MODE_ENCRYPTED"));
    MsgConnDestroy(handshaking, false, 0);
}

TEST(MsgSend, QueuedConnectionsWaitForTheFlushCheck) {
    // With the clock at 5000 and a 16 ms interval, the first send is already due. The flush at
    // 5000 puts the next one at 5016, which is 0.016 s away, then 0.006 s at 5010. Shortening the
    // interval to 5 moves it back to 5005, so it is 0.005 s late. Infinity means that no queued
    // connection has anything pending.
    EXPECT_IN_CHILD({
        PropContext* context = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
        PropContextSet(context);
        TimeUseContextClock();
        TimeSetReal(TIME_EPOCH_2001, 5000);
        MsgQueue* queue = MsgQueueCreate(16);
        EXPECT_TRUE(std::isinf(MsgQueueGetTimeToFlush(queue)));
        MsgConn* a = NewConn();
        MsgConn* b = NewConn();
        MsgConnSetQueue(a, queue);
        MsgConnSetQueue(b, queue);
        const uintptr_t word[] = {0, 1};
        MsgSendValues(a, word, 2);
        EXPECT_FLOAT_EQ(MsgQueueGetTimeToFlush(queue), -0.001f);  // due at once
        MsgQueueFlush(queue);
        EXPECT_EQ(Pending(a), "");
        EXPECT_TRUE(std::isinf(MsgQueueGetTimeToFlush(queue)));
        MsgSendValues(b, word, 2);
        EXPECT_FLOAT_EQ(MsgQueueGetTimeToFlush(queue), 0.016f);
        TimeAdvance(10);
        EXPECT_FLOAT_EQ(MsgQueueGetTimeToFlush(queue), 0.006f);
        MsgQueueSetInterval(queue, 5);
        EXPECT_FLOAT_EQ(MsgQueueGetTimeToFlush(queue), -0.005f);
        // A connection that goes leaves its queue.
        MsgConnDestroy(b, false, 0);
        EXPECT_TRUE(std::isinf(MsgQueueGetTimeToFlush(queue)));
        MsgSendValues(a, word, 2);
        MsgConnSetQueue(a, nullptr);
        EXPECT_TRUE(std::isinf(MsgQueueGetTimeToFlush(queue)));
        MsgQueueDestroy(queue);
        MsgConnDestroy(a, false, 0);
    });
}
