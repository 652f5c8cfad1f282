#include "Net/Msg/Msg.h"

#include <gtest/gtest.h>

#include "MsgTestTables.h"

using namespace MsgTest;

namespace {

// Feeds the enciphered stream in the pieces that `cuts` (ascending offsets) mark.
uint32_t FeedInPieces(MsgConn* conn, const std::string& wire, const std::vector<size_t>& cuts, Capture* capture) {
    size_t from = 0;
    uint32_t ok = 1;
    std::vector<size_t> ends = cuts;
    ends.push_back(wire.size());
    for (size_t to : ends) {
        ok &= MsgConnReceive(conn, wire.data() + from, (uint32_t)(to - from), capture);
        from = to;
    }
    return ok;
}

// Every message of the table as the server would send it, one after another.
std::string AllMessages() {
    std::string plain;
    for (const WireCase& c : Cases()) plain += ReceivedWire(c.wire);
    return plain;
}

uint32_t ErrorOf(const MsgConn* conn) {
    MsgConnTestState state;
    MsgConnTestGetState(conn, &state);
    return state.error;
}

}  // namespace

TEST(MsgParse, EachMessageParsesBackIntoItsRecord) {
    for (const WireCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        MsgConn* conn = NewConn();
        Capture capture;
        EXPECT_EQ(MsgConnReceive(conn, Encipher(ReceivedWire(c.wire)).data(), (uint32_t)c.wire.size(), &capture), 1u);
        ASSERT_EQ(capture.records.size(), 1u);
        EXPECT_EQ(capture.records[0], c.recvRecord);
        MsgConnDestroy(conn, false, 0);
    }
}

TEST(MsgParse, ASplitAtAnyByteParsesAsWhole) {
    std::string wire = Encipher(AllMessages());
    Capture whole;
    MsgConn* conn = NewConn();
    ASSERT_EQ(FeedInPieces(conn, wire, {}, &whole), 1u);
    MsgConnDestroy(conn, false, 0);
    ASSERT_EQ(whole.records.size(), Cases().size());
    // Every cut: inside ids, words, string lengths and struct elements among them.
    for (size_t cut = 1; cut < wire.size(); ++cut) {
        SCOPED_TRACE(cut);
        Capture split;
        conn = NewConn();
        EXPECT_EQ(FeedInPieces(conn, wire, {cut}, &split), 1u);
        EXPECT_EQ(split.records, whole.records);
        MsgConnDestroy(conn, false, 0);
    }
    // And a byte at a time.
    std::vector<size_t> cuts;
    for (size_t cut = 1; cut < wire.size(); ++cut) cuts.push_back(cut);
    Capture bytewise;
    conn = NewConn();
    EXPECT_EQ(FeedInPieces(conn, wire, cuts, &bytewise), 1u);
    EXPECT_EQ(bytewise.records, whole.records);
    MsgConnDestroy(conn, false, 0);
}

TEST(MsgParse, StringsAreTerminatedInTheirField) {
    // A shorter text after a longer one: terminated after its units, the rest as it was.
    std::string plain = Bytes().U16(5).U16(4).U16('w').U16('x').U16('y').U16('z').U16(5).U16(1).U16('Q').b;
    MsgConn* conn = NewConn();
    Capture capture;
    ASSERT_EQ(MsgConnReceive(conn, Encipher(plain).data(), (uint32_t)plain.size(), &capture), 1u);
    ASSERT_EQ(capture.records.size(), 2u);
    EXPECT_EQ(capture.records[1], Bytes().U32(5).U16('Q').U16(0).U16('y').U16('z').Zero(8).b);
    MsgConnDestroy(conn, false, 0);
}

// Streams the parser must refuse, with the error each leaves.
struct ErrorCase {
    const char* name;
    std::string plain;
    uint32_t error;
    size_t handled;  // messages handled before the failure
};

TEST(MsgParse, BadMessagesFailTheirConnectionWithAnErrorCode) {
    const std::vector<ErrorCase> cases = {
        {"id past the table", Bytes().U16(10).b, MSGCONN_ERROR_UNKNOWN_ID, 0},
        {"empty entry", Bytes().U16(8).b, MSGCONN_ERROR_UNKNOWN_ID, 0},
        {"id with bit 15 set", Bytes().U16(0x8000).U32(1).b, MSGCONN_ERROR_UNKNOWN_ID, 0},
        {"unknown id after a good message", Bytes().U16(7).U16(0xFFFF).b, MSGCONN_ERROR_UNKNOWN_ID, 1},
        {"count over its maximum", Bytes().U16(4).U16(9).Zero(18).b, MSGCONN_ERROR_RANGE, 0},
        {"string as long as its field", Bytes().U16(5).U16(8).Zero(16).b, MSGCONN_ERROR_RANGE, 0},
        {"string length 0xFFFF", Bytes().U16(5).U16(0xFFFF).b, MSGCONN_ERROR_RANGE, 0},
        {"too many elements", Bytes().U16(6).U32(0).U8(4).b, MSGCONN_ERROR_RANGE, 0},
        {"count inside an element", Bytes().U16(6).U32(0).U8(1).U16(0).U16(0).U16(5).b, MSGCONN_ERROR_RANGE, 0},
        {"handler refuses", Bytes().U16(3).Raw("ABCDEF", 6).b, MSGCONN_ERROR_HANDLER, 1},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        MsgConn* conn = NewConn();
        Capture capture;
        capture.failId = 3;
        EXPECT_EQ(MsgConnReceive(conn, Encipher(c.plain).data(), (uint32_t)c.plain.size(), &capture), 0u);
        EXPECT_EQ(ErrorOf(conn), c.error);
        EXPECT_EQ(capture.records.size(), c.handled);
        // A failed connection stays failed.
        EXPECT_EQ(MsgConnReceive(conn, "\0\0", 2, &capture), 0u);
        EXPECT_EQ(capture.records.size(), c.handled);
        MsgConnDestroy(conn, false, 0);
    }
}

TEST(MsgParse, ACutMessageWaitsForTheRest) {
    // Every prefix of a valid message is accepted and handles nothing yet.
    std::string plain = ReceivedWire(Cases()[6].wire);
    for (size_t n = 0; n < plain.size(); ++n) {
        SCOPED_TRACE(n);
        MsgConn* conn = NewConn();
        Capture capture;
        EXPECT_EQ(MsgConnReceive(conn, Encipher(plain.substr(0, n)).data(), (uint32_t)n, &capture), 1u);
        EXPECT_TRUE(capture.records.empty());
        EXPECT_EQ(ErrorOf(conn), MSGCONN_ERROR_NONE);
        MsgConnDestroy(conn, false, 0);
    }
}

TEST(MsgParse, LargeReceivesAreDecipheredInPieces) {
    // More than one socket buffer in one call: the stream stays continuous.
    std::string plain;
    for (int n = 0; n < 400; ++n) plain += Bytes().U16(0).U32((uint32_t)n).b;
    MsgConn* conn = NewConn();
    Capture capture;
    ASSERT_EQ(MsgConnReceive(conn, Encipher(plain).data(), (uint32_t)plain.size(), &capture), 1u);
    ASSERT_EQ(capture.records.size(), 400u);
    EXPECT_EQ(capture.records[399], Bytes().U32(0).U32(399).b);
    MsgConnDestroy(conn, false, 0);
}
