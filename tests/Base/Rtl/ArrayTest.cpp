#include "Base/Rtl/Array.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <vector>

#include "Base/Rtl/ArraySorted.h"
#include "Base/Rtl/Fifo.h"

namespace {

template <typename T>
std::vector<T> Contents(const Array<T>& a) {
    return std::vector<T>(a.Ptr(), a.Ptr() + a.Count());
}

struct Record36 {  // a record keyed by its first word
    uint32_t key;
    uint32_t rest[8];
};

}  // namespace

TEST(Array, GrowthPolicyMatchesItsWorkedExamples) {
    struct Case {
        uint32_t capacity, needed, chunk;
        uint32_t want, wantChunk;
    };
    constexpr Case CASES[] = {
        {0, 1, 64, 1, 64},                              // the first allocation is exactly the request
        {0, 1000, 64, 1000, 64},    {1, 2, 64, 2, 64},  // below one chunk the capacity doubles
        {2, 3, 64, 4, 64},          {32, 33, 64, 64, 64},
        {10, 11, 64, 20, 64},       {10, 30, 64, 30, 64},         // doubling would be too little: take the request
        {100, 150, 64, 164, 64},                                  // one chunk more
        {100, 300, 64, 300, 64},                                  // at least twice the capacity: exact
        {1000, 1010, 64, 1064, 64}, {1020, 1030, 64, 1148, 128},  // 1030 >= 16 chunks: the chunk doubles first
        {1000, 1100, 64, 1536, 64},  // a chunk or more above: at least half as much again, rounded up to a chunk
        {1000, 1900, 64, 1920, 64},  // the request itself when it is more than that
        {300, 350, 256, 556, 256},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(testing::Message() << c.capacity << " " << c.needed << " " << c.chunk);
        uint32_t chunk = c.chunk;
        EXPECT_EQ(ArrayGrow(c.needed, c.capacity, &chunk), c.want);
        EXPECT_EQ(chunk, c.wantChunk);
    }
}

TEST(Array, AddingOneAtATimeDoublesThenStepsByChunks) {
    Array<uint32_t> a;
    std::vector<uint32_t> capacities;
    for (uint32_t i = 0; i < 200; ++i) {
        a.Add(i);
        if (capacities.empty() || capacities.back() != a.Capacity()) capacities.push_back(a.Capacity());
    }
    EXPECT_EQ(capacities, (std::vector<uint32_t>{1, 2, 4, 8, 16, 32, 64, 128, 192, 256}));
    for (uint32_t i = 0; i < 200; ++i) ASSERT_EQ(a[i], i);
}

TEST(Array, FillingByLargeAppendsReallocatesRarely) {
    // Blocks of more than a chunk each: the capacity grows geometrically, not by the block,
    // so the array is copied a logarithmic number of times and the contents stay in order.
    Array<uint32_t> a;
    std::vector<uint32_t> block(1000);
    uint32_t reallocations = 0, capacity = 0;
    for (uint32_t b = 0; b < 1000; ++b) {
        for (uint32_t i = 0; i < block.size(); ++i) block[i] = b * 1000 + i;
        a.AddN(block.data(), (uint32_t)block.size());
        if (a.Capacity() != capacity) ++reallocations;
        capacity = a.Capacity();
    }
    EXPECT_LE(reallocations, 40u);
    ASSERT_EQ(a.Count(), 1000000u);
    for (uint32_t i = 0; i < a.Count(); ++i) ASSERT_EQ(a[i], i);
}

TEST(Array, CapacityAndCountOperations) {
    Array<uint16_t> a;
    const uint16_t data[] = {1, 2, 3, 4, 5};
    EXPECT_EQ(a.AddN(data, 5), 0u);
    EXPECT_EQ(a.AddN(data, 2), 5u);
    EXPECT_EQ(Contents(a), (std::vector<uint16_t>{1, 2, 3, 4, 5, 1, 2}));

    a.SetCapacity(3, 2);  // keeps the first two, storage of exactly three, count 2
    EXPECT_EQ(a.Capacity(), 3u);
    EXPECT_EQ(Contents(a), (std::vector<uint16_t>{1, 2}));
    a.SetCapacity(10, 4);  // raises the count by elements left as they are
    EXPECT_EQ(a.Capacity(), 10u);
    EXPECT_EQ(a.Count(), 4u);

    a.Copy(data + 2, 3);
    EXPECT_EQ(Contents(a), (std::vector<uint16_t>{3, 4, 5}));
    a.GrowCount(5, true);  // count at least 6, new elements zero
    EXPECT_EQ(Contents(a), (std::vector<uint16_t>{3, 4, 5, 0, 0, 0}));
    a.GrowCount(1, true);  // already long enough
    EXPECT_EQ(a.Count(), 6u);

    a.RemoveSwap(0);
    EXPECT_EQ(Contents(a), (std::vector<uint16_t>{0, 4, 5, 0, 0}));
    a.SetCountExact(2);
    EXPECT_EQ(a.Capacity(), 2u);
    EXPECT_EQ(Contents(a), (std::vector<uint16_t>{0, 4}));

    a.SetCapacity(0, 0);  // zero bytes of storage: none at all
    EXPECT_EQ(a.Ptr(), nullptr);
    EXPECT_EQ(a.Capacity(), 0u);
    EXPECT_EQ(ArrayAllocStorage(nullptr, 0), nullptr);
}

TEST(Array, ByteAppendAndRawSpaceReturnWhereTheyStart) {
    Array<uint8_t> bytes;
    EXPECT_EQ(bytes.Append("abc", 3), 0u);
    EXPECT_EQ(bytes.Append("de", 2), 3u);
    uint8_t* raw = bytes.AddRaw(2);
    EXPECT_EQ(raw, bytes.Ptr() + 5);
    raw[0] = 'f';
    raw[1] = 0;
    EXPECT_STREQ((const char*)bytes.Ptr(), "abcdef");
}

TEST(Array, SortedFindIsALowerBoundAndInsertKeepsTheOrder) {
    Array<ArrayKeyValue> a;
    for (uint32_t key : {10u, 30u, 20u, 30u, 0u}) {
        uint32_t index;
        ArrayKeyValue* found = ArraySortedFind(&a, key, &index);
        if (!found) ArraySortedInsert(&a, key, index)->value = key * 2;
    }
    struct Case {
        uint32_t key;
        uint32_t wantIndex;
        bool wantFound;
    };
    constexpr Case CASES[] = {{0, 0, true}, {5, 1, false}, {10, 1, true}, {20, 2, true}, {30, 3, true}, {31, 4, false}};
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.key);
        uint32_t index = 99;
        ArrayKeyValue* found = ArraySortedFind(&a, c.key, &index);
        EXPECT_EQ(index, c.wantIndex);
        EXPECT_EQ(found != nullptr, c.wantFound);
        if (found) {
            EXPECT_EQ(found->value, c.key * 2);
        }
    }
    EXPECT_EQ(a.Count(), 4u);

    Array<Record36> records;
    static_assert(sizeof(Record36) == 36);
    for (uint32_t key : {5u, 1u, 3u}) {
        uint32_t index;
        ASSERT_EQ(ArraySortedFindKey(&records, key, &index), nullptr);
        ArraySortedInsert(&records, key, index)->rest[7] = key;
    }
    uint32_t index;
    Record36* r = ArraySortedFindKey(&records, 3, &index);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(r->rest[7], 3u);

    int objects[4];
    Array<int*> ptrs;
    for (int i : {0, 1, 3}) ptrs.Add(&objects[i]);  // ascending addresses
    EXPECT_EQ(ArraySortedFindPtr(&ptrs, &objects[1], &index), ptrs.Ptr() + 1);
    EXPECT_EQ(ArraySortedFindPtr(&ptrs, &objects[2], &index), nullptr);
    EXPECT_EQ(index, 2u);
}

TEST(Array, ArraysNestAndTheirElementsMoveWhole) {
    Array<Array<uint32_t>> outer;
    for (uint32_t i = 0; i < 100; ++i) {  // growing moves the inner arrays many times
        Array<uint32_t>* inner = outer.New();
        EXPECT_EQ(inner->Count(), 0u);  // new elements are empty arrays
        EXPECT_EQ(inner->Chunk(), 64u);
        for (uint32_t j = 0; j <= i % 5; ++j) inner->Add(i * 10 + j);
    }
    for (uint32_t i = 0; i < 100; ++i) {
        ASSERT_EQ(outer[i].Count(), i % 5 + 1);
        ASSERT_EQ(outer[i][0], i * 10);
    }
    outer.SetCount(3);  // drops (frees) the rest
    outer.SetCount(5);  // the two new ones are empty again
    EXPECT_EQ(outer[2].Count(), 3u);
    EXPECT_EQ(outer[3].Count(), 0u);
    outer.RemoveSwap(0);
    EXPECT_EQ(outer[0].Count(), 0u);  // the last one took its place
    outer.SetCapacity(1, 1);
    EXPECT_EQ(outer.Count(), 1u);
}

TEST(ArrayDeathTest, IndexAndOverlapChecksAreFatal) {
    Array<uint32_t> a;
    a.Add(1);
    a.Add(2);
    EXPECT_DEATH(a[2], "Assertion: index < m_count\n");
    EXPECT_DEATH(a.AddN(a.Ptr(), 1),
                 "Assertion: \\(dest \\+ count <= source\\) \\|\\| \\(source \\+ count <= dest\\)\n");
    EXPECT_DEATH(a.SetCapacity(1, 2), "Assertion: newCount <= capacity\n");
    char block[8] = {};
    EXPECT_DEATH(ArrayMove(block + 2, block, 4), "Assertion: \\(dest \\+ count <= source\\)");
    Array<uint32_t> empty;
    EXPECT_DEATH(empty.Top(), "Assertion: m_count\n");
}

TEST(Fifo, GrowthPolicy) {
    struct Case {
        uint32_t request, capacity, chunk;
        uint32_t want, wantChunk;
    };
    constexpr Case CASES[] = {
        {3, 8, 0, 8, 0},                                   // covered: stays
        {5, 0, 0, 5, 0},                                   // first buffer: the request
        {11, 10, 0, 20, 0},                                // small and no chunk: doubles
        {30, 10, 0, 30, 0},                                // at least twice: exact
        {70, 40, 0, 104, 64},                              // 64 or more: the chunk starts at 64
        {11, 10, 8, 18, 8},                                // a set chunk is used for small requests too
        {150, 100, 64, 164, 64}, {190, 100, 64, 192, 64},  // past one chunk: rounded up
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(testing::Message() << c.request << " " << c.capacity << " " << c.chunk);
        uint32_t chunk = c.chunk;
        EXPECT_EQ(FifoGrow(c.request, c.capacity, &chunk), c.want);
        EXPECT_EQ(chunk, c.wantChunk);
    }
}

TEST(Fifo, KeepsOrderAcrossWrapsAndGrowth) {
    Fifo<uint32_t> fifo;
    std::deque<uint32_t> model;
    std::mt19937 rng(1234);
    uint32_t next = 0;
    for (int step = 0; step < 5000; ++step) {
        if (model.empty() || rng() % 3) {
            fifo.Add(next);
            model.push_back(next++);
        } else {
            ASSERT_EQ(fifo.Read(), model.front());
            model.pop_front();
        }
        ASSERT_EQ(fifo.Count(), model.size());
    }
    while (!model.empty()) {
        ASSERT_EQ(fifo.Read(), model.front());
        model.pop_front();
    }
}

TEST(Fifo, GrowingAWrappedBufferKeepsItsOrder) {
    for (uint32_t readFirst = 0; readFirst < 8; ++readFirst) {
        SCOPED_TRACE(readFirst);
        Fifo<uint64_t> fifo;  // 8 elements of 8 bytes: a block the heap cannot grow in place
        fifo.SetCapacity(8, 0);
        uint64_t next = 0, expect = 0;
        for (int i = 0; i < 8; ++i) fifo.Add(next++);
        for (uint32_t i = 0; i < readFirst; ++i) EXPECT_EQ(fifo.Read(), expect++);
        for (uint32_t i = 0; i < readFirst; ++i) fifo.Add(next++);  // full again, wrapped
        fifo.SetCapacity(100, fifo.Count());
        EXPECT_EQ(fifo.Capacity(), 100u);
        fifo.Add(next++);
        while (fifo.Count()) EXPECT_EQ(fifo.Read(), expect++);
        EXPECT_EQ(expect, next);
    }
}

TEST(Fifo, SmallerCountDropsTheOldest) {
    Fifo<uint32_t> fifo;
    for (uint32_t i = 0; i < 6; ++i) fifo.Add(i);
    fifo.SetCapacity(fifo.Capacity(), 2);
    EXPECT_EQ(fifo.Read(), 4u);
    EXPECT_EQ(fifo.Read(), 5u);
    EXPECT_EQ(fifo.Count(), 0u);
}

TEST(FifoDeathTest, ReadingWhenEmptyIsFatal) {
    Fifo<uint32_t> fifo;
    EXPECT_DEATH(fifo.Read(), "Assertion: m_count\n");
}
