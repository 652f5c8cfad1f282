/*
 * Exercises the event queue on its own: records go in through the post and append calls, are
 * copied out by ReadAll, and are compared by id, source flag and payload. The single-threaded
 * tests cover buffer boundaries, the size limit, closing, putting an event back and appending
 * during a read. The last test has two threads post while the main thread reads. Payloads built by
 * Pattern make a lost or shifted piece show as a mismatch.
 */
#include "Engine/Event/EvtQueue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Engine/Event/Event.h"

namespace {

struct Record {
    uint32_t id;
    bool source;
    std::vector<uint8_t> payload;
};

std::vector<uint8_t> Pattern(uint32_t bytes, uint8_t seed) {
    std::vector<uint8_t> out(bytes);
    for (uint32_t i = 0; i < bytes; ++i) out[i] = (uint8_t)(seed + i * 7);
    return out;
}

// The bytes are copied while the read is open, so the records stay usable after it ends. Null ends
// the loop, which means a record of 0 bytes must still come back with a pointer.
std::vector<Record> ReadAll(EvtQueue* queue) {
    std::vector<Record> out;
    EvtQueueReader reader;
    EvtQueueBeginRead(queue, &reader);
    uint32_t id, bytes;
    bool source;
    while (const void* payload = EvtQueueNext(&reader, &id, &bytes, &source)) {
        const uint8_t* p = (const uint8_t*)payload;
        out.push_back(Record{id, source, std::vector<uint8_t>(p, p + bytes)});
    }
    EvtQueueEndRead(&reader);
    return out;
}

// Sizes chosen around the 8 KB buffers: a record that no longer fits the current buffer, one
// that needs a larger buffer of its own, and one as large as the 16-bit count allows.
constexpr uint32_t SIZES[] = {5000, 5000, 3180, 9000, 1, 0, 65535, 8188, 8189};

TEST(EvtQueue, RecordsNeverStraddleBuffers) {
    EvtQueue queue;
    std::vector<Record> want;
    uint32_t queuedBytes = 0;
    // With a 4-byte header and buffers of 8192 bytes, two records of 5004 do not fit together,
    // while 5004 + 3184 = 8188 does. The last two sizes sit on either side of the limit: 8188 + 4
    // fills a buffer exactly and 8189 + 4 is one byte over.
    for (uint32_t i = 0; i < arrsize(SIZES); ++i) {
        std::vector<uint8_t> payload = Pattern(SIZES[i], (uint8_t)i);
        // Split in two pieces, as the start event appends its extra bytes.
        uint32_t first = SIZES[i] / 3;
        ASSERT_TRUE(
            EvtQueueAppend(&queue, 40 + i, first, payload.data(), SIZES[i] - first, payload.data() + first, i % 2));
        want.push_back(Record{40 + i, (i % 2) != 0, payload});
        // A record takes its header and payload rounded up to 4 bytes: a payload of 1 takes 8, of
        // 0 takes 4, and of 5000 takes 5004.
        queuedBytes += (4 + SIZES[i] + 3) & ~3u;
    }
    EXPECT_EQ(EvtQueueBytes(&queue), queuedBytes);
    std::vector<Record> got = ReadAll(&queue);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].id, want[i].id);
        EXPECT_EQ(got[i].source, want[i].source);
        EXPECT_TRUE(got[i].payload == want[i].payload);
    }
    EXPECT_TRUE(EvtQueueIsEmpty(&queue));
}

// The filler takes 8004 bytes, so the application record of 4 + 12 + 4300 no longer fits behind
// it. Its header holds the 0x55 argument before 0x11223344, the reverse of the call's order, then
// the joined length 4300, and the second piece begins at 12 + 300 = 312. The call has no source
// argument, so the flag comes from the mark on the queue.
TEST(EvtQueue, ApplicationEventsCarryTheirPiecesWhole) {
    EvtQueue queue;
    EvtQueueMarkSource(&queue);
    std::vector<uint8_t> filler = Pattern(8000, 1);
    ASSERT_TRUE(EvtQueuePost(&queue, 2, (uint32_t)filler.size(), filler.data()));
    std::vector<uint8_t> a = Pattern(300, 2), b = Pattern(4000, 3);
    const void* pieces[2] = {a.data(), b.data()};
    uint32_t lengths[2] = {(uint32_t)a.size(), (uint32_t)b.size()};
    ASSERT_TRUE(EvtQueueAppendApp(&queue, 0x11223344, 0x55, 2, pieces, lengths));
    std::vector<Record> got = ReadAll(&queue);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(got[0].source);
    EXPECT_EQ(got[1].id, (uint32_t)EVENT_APP);
    EXPECT_TRUE(got[1].source);
    ASSERT_EQ(got[1].payload.size(), 12 + a.size() + b.size());
    uint32_t header[3];
    memcpy(header, got[1].payload.data(), sizeof(header));
    EXPECT_EQ(header[0], 0x55u);
    EXPECT_EQ(header[1], 0x11223344u);
    EXPECT_EQ(header[2], a.size() + b.size());
    EXPECT_TRUE(std::equal(a.begin(), a.end(), got[1].payload.begin() + 12));
    EXPECT_TRUE(std::equal(b.begin(), b.end(), got[1].payload.begin() + 12 + a.size()));
}

// The limit of 65535 covers the whole payload, and 60000 + 5536 is one over. Application events
// spend 12 bytes on their header, so 65524 is refused and 65523 just fits. A refused append must
// leave nothing behind, hence the single record at the end.
TEST(EvtQueue, PayloadsPastTheSixteenBitCountAreRefused) {
    EvtQueue queue;
    std::vector<uint8_t> big(65536);
    EXPECT_FALSE(EvtQueueAppend(&queue, 1, 60000, big.data(), 5536, big.data(), false));
    const void* piece = big.data();
    uint32_t length = 65524;
    EXPECT_FALSE(EvtQueueAppendApp(&queue, 0, 0, 1, &piece, &length));
    length = 65523;
    EXPECT_TRUE(EvtQueueAppendApp(&queue, 0, 0, 1, &piece, &length));
    EXPECT_EQ(ReadAll(&queue).size(), 1u);
}

// The quit event itself is accepted, and what was queued up to it can still be read. After it,
// even a second quit is refused.
TEST(EvtQueue, TheQuitEventClosesTheQueue) {
    EvtQueue queue;
    uint32_t elapsed = 16;
    EXPECT_TRUE(EvtQueuePost(&queue, EVENT_FRAME, 4, &elapsed));
    EXPECT_TRUE(EvtQueuePost(&queue, EVENT_QUIT, 0, nullptr));
    EXPECT_FALSE(EvtQueuePost(&queue, EVENT_FRAME, 4, &elapsed));
    EXPECT_FALSE(EvtQueueAppend(&queue, EVENT_QUIT, 0, nullptr, 0, nullptr, true));
    const void* piece = &elapsed;
    uint32_t length = 4;
    EXPECT_FALSE(EvtQueueAppendApp(&queue, 1, 2, 1, &piece, &length));
    std::vector<Record> got = ReadAll(&queue);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].id, (uint32_t)EVENT_QUIT);
}

TEST(EvtQueue, AnEventPutBackIsReadFirstNextTime) {
    EvtQueue queue;
    uint32_t values[3] = {1, 2, 3};
    for (uint32_t& value : values) EvtQueueAppend(&queue, EVENT_MARKER, 4, &value, 0, nullptr, value == 2);
    EvtQueueReader reader;
    EvtQueueBeginRead(&queue, &reader);
    uint32_t id, bytes;
    bool source;
    EvtQueueNext(&reader, &id, &bytes, &source);
    const void* second = EvtQueueNext(&reader, &id, &bytes, &source);
    EXPECT_EQ(*(const uint32_t*)second, 2u);
    // Takes the values the last EvtQueueNext returned, before another call overwrites them. The
    // third event, not read yet, must keep its place behind the one put back.
    EvtQueueUnread(&reader, id, bytes, source);
    EvtQueueEndRead(&reader);
    uint32_t four = 4;
    EvtQueueAppend(&queue, EVENT_MARKER, 4, &four, 0, nullptr, false);  // written while nothing reads
    std::vector<Record> got = ReadAll(&queue);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].payload, std::vector<uint8_t>({2, 0, 0, 0}));
    EXPECT_TRUE(got[0].source);
    EXPECT_EQ(got[1].payload, std::vector<uint8_t>({3, 0, 0, 0}));
    EXPECT_EQ(got[2].payload, std::vector<uint8_t>({4, 0, 0, 0}));
}

TEST(EvtQueue, AppendsWhileReadingWaitForTheNextRead) {
    EvtQueue queue;
    uint32_t one = 1, two = 2;
    EvtQueueAppend(&queue, EVENT_MARKER, 4, &one, 0, nullptr, false);
    EvtQueueReader reader;
    EvtQueueBeginRead(&queue, &reader);
    // This must stay out of the read in progress, or a handler that posts during delivery could
    // keep that read from ending.
    EvtQueueAppend(&queue, EVENT_MARKER, 4, &two, 0, nullptr, false);
    uint32_t id, bytes;
    bool source;
    EXPECT_NE(EvtQueueNext(&reader, &id, &bytes, &source), nullptr);
    EXPECT_EQ(EvtQueueNext(&reader, &id, &bytes, &source), nullptr);
    EvtQueueEndRead(&reader);
    std::vector<Record> got = ReadAll(&queue);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].payload, std::vector<uint8_t>({2, 0, 0, 0}));
}

// Two threads post while the context reads and the queue starts marking its records: every
// record arrives whole, each thread's in its own order, and once a thread's record is
// marked as from the source all its later ones are.
TEST(EvtQueue, RecordsFromTwoThreadsArriveWholeAndInEachThreadsOrder) {
    constexpr uint32_t PER_THREAD = 2000;
    EvtQueue queue;
    auto post = [&](uint8_t writer) {
        for (uint32_t n = 0; n < PER_THREAD; ++n) {
            // Sizes from 8 to about 3 KB, so records keep filling and opening buffers.
            std::vector<uint8_t> payload = Pattern(8 + (n * 37 + writer * 11) % 3000, (uint8_t)n);
            memcpy(payload.data(), &n, 4);
            payload[4] = writer;
            ASSERT_TRUE(EvtQueuePost(&queue, EVENT_MARKER, (uint32_t)payload.size(), payload.data()));
        }
    };
    std::vector<Record> got;
    std::thread first(post, 1), second(post, 2);
    for (int turn = 0; turn < 50; ++turn) {
        if (turn == 25) EvtQueueMarkSource(&queue);
        for (Record& record : ReadAll(&queue)) got.push_back(std::move(record));
    }
    first.join();
    second.join();
    // The 50 turns may end before the writers do, so what remains is read after both have joined.
    for (Record& record : ReadAll(&queue)) got.push_back(std::move(record));

    ASSERT_EQ(got.size(), 2 * PER_THREAD);
    uint32_t next[3] = {0, 0, 0};
    bool marked[3] = {false, false, false};
    for (const Record& record : got) {
        ASSERT_GE(record.payload.size(), 8u);
        uint32_t n;
        memcpy(&n, record.payload.data(), 4);
        uint8_t writer = record.payload[4];
        // The writer number indexes the two arrays, whose slot 0 stays unused, so a damaged value
        // must stop the test here.
        ASSERT_TRUE(writer == 1 || writer == 2);
        ASSERT_EQ(n, next[writer]) << "writer " << (int)writer;
        ++next[writer];
        std::vector<uint8_t> want = Pattern(8 + (n * 37 + writer * 11) % 3000, (uint8_t)n);
        // The first 5 bytes were overwritten with the counter and the writer number, so the
        // pattern is compared from the sixth on.
        EXPECT_TRUE(std::equal(want.begin() + 5, want.end(), record.payload.begin() + 5));
        EXPECT_EQ(record.id, (uint32_t)EVENT_MARKER);
        if (marked[writer]) {
            EXPECT_TRUE(record.source);
        }
        marked[writer] = record.source;
    }
}

}  // namespace
