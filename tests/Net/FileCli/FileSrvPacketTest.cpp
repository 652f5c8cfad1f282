/*
 * Feeds hand-built server packets to FileSrvDispatchPackets and checks what comes out through its
 * callback table: finished files, server info, sent acknowledgements and byte totals. Packet and
 * Header build the bytes, and Recorder owns the link and download state and plays both the socket
 * and the receiver of the callbacks. State stays in a Recorder between Feed calls, so a test can
 * continue one conversation step by step. The last two tests call the window adaptation and the
 * server choice directly with tables of timings.
 */
#include "Net/FileCli/FileSrvPacket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Base/Rtl/Mem.h"
#include "Net/FileCli/FileCliInternal.h"
#include "support/ByteWriter.h"

using namespace IFileCli;

namespace {

// The length counts the four header bytes and is stored low byte first: a 4-byte payload gives
// length 8, stored as 08 00. It has 16 bits, so a payload must stay below 65532 bytes.
std::string Packet(uint8_t seq, uint8_t type, const std::string& payload) {
    uint32_t len = 4 + (uint32_t)payload.size();
    return std::string{(char)seq, (char)type, (char)(len & 0xFF), (char)(len >> 8)} + payload;
}

// The 16-byte payload of a type 5 packet, which must come before the type 6 data of its file.
std::string Header(uint32_t fileId, uint32_t output, uint32_t transfer, uint32_t crc) {
    return Le32(fileId) + Le32(output) + Le32(transfer) + Le32(crc);
}

// A link whose calls are recorded.
struct Recorder {
    FileSrvLinkState link{};
    FileSrvDownload download{};
    // When false, ops.current returns null, which is how the dispatcher learns that this link is
    // not the one downloads run on.
    bool current = true;
    bool outstanding = true;
    uint32_t mode = 0;
    uint32_t total = 0;
    std::vector<std::string> sent;
    std::vector<std::string> files;
    std::vector<uint32_t> infos;
    FileSrvPacketOps ops{};

    Recorder() {
        FileSrvLinkInit(&link);
        // The callbacks cast this pointer back to the Recorder, so the object must stay where it
        // was constructed; a copy would still report to the original.
        ops.param = this;
        ops.current = [](void* p) { return ((Recorder*)p)->current ? &((Recorder*)p)->download : nullptr; };
        ops.info = [](void* p, uint32_t, uint32_t, uint32_t program) {
            ((Recorder*)p)->infos.push_back(program);
            return true;
        };
        // The callback owns the buffer it is given: it copies the transferred bytes for the test,
        // then frees the buffer.
        ops.file = [](void* p, uint32_t, uint32_t, uint32_t, uint32_t transfer, uint8_t* buffer) {
            ((Recorder*)p)->files.emplace_back((const char*)buffer, transfer);
            MemFree(buffer);
            return true;
        };
        ops.cancelReply = [](void*, uint32_t) {};
        ops.send = [](void* p, const uint8_t* bytes, uint32_t n) {
            ((Recorder*)p)->sent.emplace_back((const char*)bytes, n);
        };
        ops.windowMode = [](void* p) { return ((Recorder*)p)->mode; };
        ops.outstanding = [](void* p) { return ((Recorder*)p)->outstanding; };
        ops.received = [](void* p, uint32_t n) { ((Recorder*)p)->total += n; };
    }
    // A test may end with a file only partly received, so whatever the link and the download still
    // hold is released here.
    ~Recorder() {
        FileSrvLinkFree(&link);
        FileSrvDownloadDrop(&download);
    }
    // Feeds the bytes in reads of at most `piece` bytes, as the socket would, keeping what
    // was not consumed; false after a violation.
    bool Feed(const std::string& bytes, size_t piece = 1460) {
        std::string buffer;
        size_t at = 0;
        while (at < bytes.size() || !buffer.empty()) {
            // The socket's buffer holds 1460 bytes; each read adds at most `piece` of them.
            size_t take = std::min({piece, 1460 - buffer.size(), bytes.size() - at});
            // A packet longer than 1460 bytes has to be consumed in parts. If the dispatcher took
            // nothing from a full buffer while input remained, no room would open and this loop
            // would not end.
            buffer.append(bytes, at, take);
            at += take;
            uint32_t consumed = 0;
            if (!FileSrvDispatchPackets(&link, ops, 0, (const uint8_t*)buffer.data(), (uint32_t)buffer.size(),
                                        &consumed))
                return false;
            buffer.erase(0, consumed);
            // With all input supplied and nothing consumed, no progress is possible. An incomplete
            // packet therefore ends with true, not as a violation.
            if (at == bytes.size() && consumed == 0) break;
        }
        return true;
    }
};

struct ViolationCase {
    const char* name;
    std::string bytes;
};

}  // namespace

TEST(FileSrvPacket, ViolationsCloseTheLink) {
    // The two bad lengths come as bare headers, 3 and 0x8005 (32773), so they must be refused
    // without waiting for a payload; Feed would return true if the dispatcher merely waited.
    // Sequence 0xF1 is what a fresh link accepts, which leaves the named defect as the reason for
    // refusal.
    const ViolationCase cases[] = {
        {"type 0", Packet(0xF1, 0, Le32(0))},
        {"type 3 from a server", Packet(0xF1, 3, Le32(0) + Le32(0))},
        {"type 7 from a server", Packet(0xF1, 7, Le32(0))},
        {"type above 15", Packet(0xF1, 16, Le32(0))},
        {"server info too short", Packet(0xF1, 2, std::string(27, 0))},
        {"length below the header", std::string{(char)0xF1, 1, 3, 0}},
        {"length above 32772", std::string{(char)0xF1, 1, (char)0x05, (char)0x80}},
        {"sequence jumps by two", Packet(0xF3, 1, Le32(0))},
        {"header of 0 bytes", Packet(0xF1, 5, Header(7, 0, 10, 0))},
        {"header above 0x3F00000", Packet(0xF1, 5, Header(7, 0x3F00001, 10, 0))},
        {"transfer above 0x3F00000", Packet(0xF1, 5, Header(7, 10, 0x3F00001, 0))},
        {"data without a header", Packet(0xF1, 6, "abc")},
        {"data past the file", Packet(0xF1, 5, Header(7, 2, 2, 0)) + Packet(0xF1, 6, "abc")},
        {"second header", Packet(0xF1, 5, Header(7, 9, 9, 0)) + Packet(0xF1, 5, Header(8, 9, 9, 0))},
        // Id 0 marks "no file in progress": accepted, its buffer would leak at the next header.
        {"header for file id 0", Packet(0xF1, 5, Header(0, 100, 100, 0)) + Packet(0xF1, 5, Header(7, 50, 50, 0))},
    };
    for (const ViolationCase& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder r;
        EXPECT_FALSE(r.Feed(c.bytes));
        // Holds also for the cases whose first header was valid: no partial file is delivered.
        EXPECT_TRUE(r.files.empty());
    }
}

TEST(FileSrvPacket, CurrentOnlyTypesCloseOtherLinks) {
    for (uint8_t type : {5, 6, 9, 15}) {
        SCOPED_TRACE(type);
        Recorder r;
        r.current = false;
        EXPECT_FALSE(r.Feed(Packet(0xF1, type, Header(7, 4, 4, 0))));
    }
    Recorder r;
    r.current = false;
    // Server info is accepted on a link that is not current. The payload is 28 bytes, one more
    // than the refused 27, and the program number is its last word, at offset 24.
    EXPECT_TRUE(r.Feed(Packet(0xF1, 2, std::string(24, 0) + Le32(0x9999))));
    EXPECT_EQ(r.infos, std::vector<uint32_t>{0x9999});
}

TEST(FileSrvPacket, ReassemblesLongAndSplitPackets) {
    std::string file(5000, 0);
    // The pattern repeats every 256 bytes, and the cuts at 2000 and 3000 are not multiples of
    // that, so swapped or shifted pieces show up in the comparison.
    for (size_t i = 0; i < file.size(); ++i) file[i] = (char)(i * 7);
    std::string stream = Packet(0xF1, 5, Header(0x42, 5000, 5000, 0)) + Packet(0xF1, 6, file.substr(0, 2000)) +
                         Packet(0xF1, 6, file.substr(2000, 1000)) + Packet(0xF1, 6, file.substr(3000));
    // Reads of 5 bytes also split packet headers: the second data packet starts at offset 2024, so
    // its first byte arrives alone at the end of a read.
    for (size_t piece : {1460, 700, 13, 5}) {
        SCOPED_TRACE(piece);
        Recorder r;
        ASSERT_TRUE(r.Feed(stream, piece));
        ASSERT_EQ(r.files.size(), 1u);
        EXPECT_EQ(r.files[0], file);
        // Only file data is counted, not the packet headers or the type 5 payload.
        EXPECT_EQ(r.total, 5000u);
    }
}

TEST(FileSrvPacket, SequenceFollowsReplyCycles) {
    Recorder r;
    // A packet may repeat the current sequence or move it on by one.
    EXPECT_TRUE(r.Feed(Packet(0xF1, 1, Le32(0)) + Packet(0xF2, 1, Le32(0)) + Packet(0xF2, 9, "")));
    EXPECT_EQ(r.link.recvSeq, 0xF2);
    r.link.recvSeq = 0xFF;
    EXPECT_TRUE(r.Feed(Packet(0x00, 1, Le32(0))));  // 0xFF is followed by 0x00
    EXPECT_EQ(r.link.recvSeq, 0x00);
    // From 0x00, the value 0xFF is one step back, neither the same nor the next, so it is refused.
    EXPECT_FALSE(r.Feed(Packet(0xFF, 1, Le32(0))));
}

TEST(FileSrvPacket, AcknowledgesAtTheWindowOrAtOnceWhenIdle) {
    Recorder r;
    r.mode = 1;  // window 0x200
    std::string stream = Packet(0xF1, 5, Header(1, 0x300, 0x300, 0)) + Packet(0xF1, 6, std::string(0x100, 'a'));
    ASSERT_TRUE(r.Feed(stream));
    EXPECT_TRUE(r.sent.empty());
    // This brings the unacknowledged data to 0x200, exactly the window, which is enough to trigger
    // the reply.
    ASSERT_TRUE(r.Feed(Packet(0xF1, 6, std::string(0x100, 'b'))));
    ASSERT_EQ(r.sent.size(), 1u);  // a new cycle: the sequence advances
    EXPECT_EQ(r.sent[0], Packet(0xF2, 7, Le32(0x200)));
    r.outstanding = false;
    ASSERT_TRUE(r.Feed(Packet(0xF2, 6, std::string(0x100, 'c'))));
    ASSERT_EQ(r.sent.size(), 2u);  // the file is complete and nothing is asked: at once
    // The reply carries the bytes since the previous acknowledgement, 0x100 and not the total
    // 0x300. That is below the window, so only the idle state explains it.
    EXPECT_EQ(r.sent[1], Packet(0xF2, 7, Le32(0x100)));
    EXPECT_EQ(r.files.size(), 1u);
}

struct WindowCase {
    const char* name;
    uint32_t mode;
    uint32_t start;
    std::vector<uint32_t> replies;
    uint32_t want;
};

TEST(FileSrvPacket, WindowAdaptsWithinItsBounds) {
    // In the last case the first 1000 only ends the fast streak, and the three after it are one
    // short of the four needed to halve. Likewise, after the 700 the single 100 starts again from
    // nothing.
    const WindowCase cases[] = {
        {"four fast replies double it", 1, 0x200, {100, 100, 100, 100}, 0x400},
        {"three are not enough", 1, 0x200, {100, 100, 100}, 0x200},
        {"never above 0x8000", 0, 0x8000, {0, 0, 0, 0}, 0x8000},
        {"0x4000 doubles to 0x8000", 0, 0x4000, {10000, 0, 0, 0}, 0x8000},
        {"four slow replies halve it", 1, 0x800, {1000, 1000, 1000, 1000}, 0x400},
        {"never below 0x200", 1, 0x200, {1000, 1000, 1000, 1000}, 0x200},
        {"a middling reply breaks a streak", 1, 0x200, {100, 100, 100, 700, 100}, 0x200},
        {"a slow reply breaks a fast streak", 1, 0x800, {100, 1000, 1000, 1000, 1000}, 0x800},
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.name);
        FileSrvLinkState link{};
        FileSrvLinkInit(&link);
        // Set after FileSrvLinkInit so that the case's own starting size is the one that adapts.
        link.window[c.mode] = c.start;
        for (uint32_t t : c.replies) FileSrvWindowFeed(&link, c.mode, t);
        EXPECT_EQ(link.window[c.mode], c.want);
    }
}

TEST(FileSrvChoice, TakesFastServersAtOnceAndReplacesOnlyByTheMargin) {
    struct Case {
        bool hasCurrent;
        uint32_t currentRtt, bestRtt;
        bool allDecided, want;
    };
    // With a current server the gain decides: 300 - 250 = 50 replaces it, 299 - 250 = 49 does not.
    // Without one, currentRtt is 0 and must not be taken for a better time.
    const Case cases[] = {
        {false, 0, 150, false, true},  // below 200 ms: at once
        {false, 0, 199, false, true},  {false, 0, 200, false, false},
        {false, 0, 250, false, false}, {false, 0, 250, true, true},  // every data centre decided
        {true, 300, 250, true, true},                                // 50 ms faster replaces
        {true, 299, 250, true, false}, {true, 250, 250, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hasCurrent << " " << c.currentRtt << " " << c.bestRtt);
        EXPECT_EQ(FileSrvShouldTake(c.hasCurrent, c.currentRtt, c.bestRtt, c.allDecided), c.want);
    }
}
