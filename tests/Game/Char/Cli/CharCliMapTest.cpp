// The explored map from its run-length blocks, map markers and mission completion.
#include <string>
#include <vector>

#include "CharCliFixture.h"
#include "Game/Char/Cli/CharCliQuest.h"
#include "support/LogCapture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A block: its u16 byte count, then its runs.
Bytes Block(const Bytes& runs) {
    Bytes block = {(uint8_t)runs.size(), (uint8_t)(runs.size() >> 8)};
    block.insert(block.end(), runs.begin(), runs.end());
    return block;
}

FakeGameValue Words(const Bytes& bytes) {
    FakeGameValue value = FakeGameWords({});
    value.bytes.assign(bytes.begin(), bytes.end());
    value.bytes.resize((bytes.size() + 3) / 4 * 4, '\0');
    return value;
}

class CharCliMapTest : public CharCliFixture {
protected:
    // Announces the map and sends its encoded bytes in one chunk.
    void Explore(uint32_t width, uint32_t height, const Bytes& data) {
        ASSERT_TRUE(m_conn.Receive(0x8b, {width, height, (uint32_t)data.size()}));
        if (!data.empty()) {
            ASSERT_TRUE(m_conn.Receive(0x8a, {Words(data)}));
        }
    }
    static bool Cell(uint32_t x, uint32_t y) {
        return CharCliGetExploredBits()->Test(y * CharCliGetExploredSize()[0] + x);
    }
    // The explored cells among the first `count`, as their numbers.
    static std::vector<uint32_t> Explored(uint32_t count) {
        std::vector<uint32_t> cells;
        for (uint32_t i = 0; i < count; ++i)
            if (CharCliGetExploredBits()->Test(i)) cells.push_back(i);
        return cells;
    }
};

TEST_F(CharCliMapTest, RunsOfTwoFullBytesAndThreeAreLongerByOneAfterABlocksFirst) {
    // 64 x 16 cells, one block of 1024. The last run reaches past the block and is clipped.
    Explore(64, 16, Block({255, 255, 3, 255, 255, 255}));
    EXPECT_FALSE(Cell(512 % 64, 512 / 64));  // the first run: 513 unexplored cells
    EXPECT_TRUE(Cell(513 % 64, 513 / 64));
    EXPECT_TRUE(Cell(63, 15));
    Explore(64, 16, Block({0, 255, 255, 3, 255, 255, 255}));
    EXPECT_TRUE(Cell(513 % 64, 513 / 64));  // a later run: 514 explored cells from 0
    EXPECT_FALSE(Cell(514 % 64, 514 / 64));
    EXPECT_TRUE(Cell(0, 0));
}

TEST_F(CharCliMapTest, ShortBlocksLeaveTheirRestAndPartWordsUnexplored) {
    Bytes data = Block({0, 63});  // 64 explored cells of block 0, nothing of block 1
    Explore(32, 32, data);
    EXPECT_EQ(Explored(32 * 32).size(), 64u);
    Explore(32, 16, Block({0, 40}));  // 41 cells: the word that holds the 33rd to 41st is dropped
    EXPECT_EQ(Explored(32 * 16).size(), 32u);
}

TEST_F(CharCliMapTest, ChunksAreJoinedAndOneThatOvershootsIsCut) {
    const Bytes data = Block({0, 63});  // 4 bytes
    ASSERT_TRUE(m_conn.Receive(0x8b, {32u, 16u, 4u}));
    ASSERT_TRUE(m_conn.Receive(0x8a, {Words({data[0], data[1], data[2], data[3], 9, 9, 9, 9})}));
    EXPECT_EQ(Explored(32 * 16).size(), 64u);
    EXPECT_EQ(Context()->accumMapInitData.Count(), 0u);
    // Eight bytes in two chunks; the second block lies past the grid's one block.
    ASSERT_TRUE(m_conn.Receive(0x8b, {32u, 16u, 8u}));
    ASSERT_TRUE(m_conn.Receive(0x8a, {Words({2, 0, 0, 31})}));
    EXPECT_EQ(Explored(32 * 16).size(), 64u);  // not decoded yet
    ASSERT_TRUE(m_conn.Receive(0x8a, {Words({1, 0, 31, 0})}));
    EXPECT_EQ(Explored(32 * 16), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17,
                                                          18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31}));
}

TEST_F(CharCliMapTest, MarkingClipsTheSquareToTheGrid) {
    Explore(32, 16, {});
    EXPECT_EQ(CharCliGetExploredBits()->Count(), 16u);
    CallLogTake();
    ASSERT_TRUE(m_conn.Receive(0x8c, {0u, 0u}));
    EXPECT_EQ(Explored(32 * 16), (std::vector<uint32_t>{0, 1, 32, 33}));
    ASSERT_TRUE(m_conn.Receive(0x8c, {31u, 15u}));
    EXPECT_EQ(Explored(32 * 16), (std::vector<uint32_t>{0, 1, 32, 33, 14 * 32 + 30, 14 * 32 + 31, 15 * 32 + 30, 15 * 32 + 31}));
    EXPECT_EQ(CallLogTake(), (std::vector<std::string>{"FrameBroadcastMsg(0x10000090)", "FrameBroadcastMsg(0x10000090)"}));
    CharCliReset();
    EXPECT_EQ(CharCliGetExploredSize()[0], 32u);  // the character's, kept across connections
}

TEST_F(CharCliMapTest, MapsTheClientCannotHoldAreRefused) {
    const struct {
        uint32_t id;
        FakeGameFields fields;
    } cases[] = {
        {0x8b, {48u, 16u, 4u}},                           // rows are not whole words
        {0x8b, {0x10000u, 0x10000u, 4u}},                 // 2^32 cells
        {0x8b, {64u, 16u, CHAR_CLI_EXPLORED_BYTE_LIMIT + 1}},
        {0x8a, {FakeGameWords({1, 2})}},                  // no byte count announced
        {0x8c, {0u, 0u}},                                 // fine: no map, nothing marked
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        FakeGameConn conn;
        CLogCapture log;
        EXPECT_EQ(conn.Receive(c.id, c.fields), c.id == 0x8c);
        EXPECT_EQ(CharCliGetExploredBits()->Count(), 0u);
    }
    Explore(32, 16, {});
    FakeGameConn conn;
    CLogCapture log;
    EXPECT_FALSE(conn.Receive(0x8c, {32u, 0u}));  // off the map
}

TEST_F(CharCliMapTest, MarkersEnumerateInIdOrderWithoutTheRemovedOne) {
    for (uint32_t id : {9u, 5u, 3u}) ASSERT_TRUE(m_conn.Receive(0x8d, {id, 1.5f, 2.5f, 4u, 1u, 2u, 3u, u"M"}));
    CallLogTake();
    ASSERT_TRUE(m_conn.Receive(0x8e, {5u}));
    ASSERT_TRUE(m_conn.Receive(0x8e, {5u}));   // empty now: nothing
    ASSERT_TRUE(m_conn.Receive(0x8f, {100u, 7u}));  // past the table: nothing
    ASSERT_TRUE(m_conn.Receive(0x90, {9u, 7u}));
    EXPECT_EQ(CallLogTake(), (std::vector<std::string>{"FrameBroadcastMsg(0x10000091)", "FrameBroadcastMsg(0x10000091)"}));
    std::vector<uint32_t> ids;
    uint32_t cursor = 0;
    CharCliMarker marker;
    while (CharCliMarkerEnum(&cursor, &marker)) ids.push_back(marker.markerId);
    EXPECT_EQ(ids, (std::vector<uint32_t>{3, 9}));
    ASSERT_EQ(CharCliMarkerGet(9, &marker), 1u);
    EXPECT_EQ(marker.x, 1.5f);
    EXPECT_EQ(marker.plane, 4u);
    EXPECT_EQ(marker.value3, 7u);
    EXPECT_EQ(std::u16string(marker.text), u"M");
    uint32_t record[9] = {};  // the agent views' form
    EXPECT_EQ(CharCliMarkerGet(5, record), 0u);
    EXPECT_EQ(CharCliMarkerGet(3, record), 1u);
    EXPECT_EQ(record[0], 3u);
    CLogCapture log;
    EXPECT_FALSE(m_conn.Receive(0x8d, {CHAR_CLI_MARKER_ID_LIMIT, 0.0f, 0.0f, 0u, 0u, 0u, 0u, u"M"}));
}

TEST_F(CharCliMapTest, CompletionReadsTheNormalOrHardPair) {
    ASSERT_TRUE(m_conn.Receive(0x95, {7u, 1u}));  // normal A only
    ASSERT_TRUE(m_conn.Receive(0x95, {8u, 0x4u | 0x2u}));  // hard B only
    const struct {
        uint32_t mission;
        uint32_t normal;
        uint32_t hard;
    } cases[] = {{7, 2, 0}, {8, 0, 1}, {5000, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mission);
        EXPECT_EQ(CharCliMissionGetCompletion(c.mission), c.normal);
        EXPECT_EQ(CharCliMissionGetCompletionHard(c.mission), c.hard);
    }
    ASSERT_TRUE(m_conn.Receive(0x95, {7u, 0u}));
    EXPECT_EQ(CharCliGetMissionBitsNormal()->Count(), 0u);  // cleared and trimmed
    ASSERT_TRUE(m_conn.Receive(0x94, {FakeGameWords({0x1}), FakeGameWords({}), FakeGameWords({}), FakeGameWords({}),
                                      FakeGameWords({0, 0x4})}));
    EXPECT_EQ(CharCliMissionGetCompletion(0), 2u);
    EXPECT_TRUE(CharCliGetMissionBitsBonus()->Test(34));
    EXPECT_TRUE(CharCliGetMissionBitsHardB()->Test(8));  // past its empty block: kept
    // A full block of 32 words reaches mission 1023, and no further.
    FakeGameValue full = FakeGameWords({});
    full.bytes.assign(128, '\0');
    full.bytes[127] = '\x80';
    ASSERT_TRUE(m_conn.Receive(0x94, {full, FakeGameWords({}), FakeGameWords({}), FakeGameWords({}), FakeGameWords({})}));
    EXPECT_EQ(CharCliMissionGetCompletion(1023), 2u);
    EXPECT_EQ(CharCliGetMissionBitsNormal()->Count(), 32u);
}

}  // namespace
