// The page-turning book's zones, drags, jumps and fold, driven with plain values.
#include "Game/Ui/Game/Book/BkTurn.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The page count must be in place before BkTurnGoTo, which dies on an index not below it. Indices
// start at 0, the contents, so Book(5, 4) rests on the last page.
BkTurn Book(uint32_t pageCount, uint32_t page) {
    BkTurn turn;
    BkTurnInit(&turn);
    turn.pageCount = pageCount;
    BkTurnGoTo(&turn, page, false);
    return turn;
}

// Runs frames of 1/60 s until the book rests; the pages the turning sheet uncovered and the
// sounds played on the way.
void Settle(BkTurn* turn, std::vector<int32_t>* revealed, std::vector<uint32_t>* sounds) {
    // 6000 frames are 100 s of book time, a bound that turns a book that never rests into a
    // failure instead of a hang.
    for (int frame = 0; frame < 6000; ++frame) {
        // Both halves are needed: a sheet springing back already has its front page equal to the
        // target while the spring still moves.
        if (turn->pageFront == turn->pageTarget && turn->spring.value.x == turn->spring.target.x) return;
        // This runs before the update so that a page uncovered by the jump itself is recorded too.
        // A page stays uncovered for many frames but is listed once; a negative value means none.
        if (turn->pageRevealed >= 0 && (revealed->empty() || revealed->back() != turn->pageRevealed))
            revealed->push_back(turn->pageRevealed);
        if (uint32_t sound = BkTurnUpdate(turn, 1.0f / 60)) sounds->push_back(sound);
    }
    // FAIL returns from this function only, which must therefore be void; the calling test goes on
    // to its own checks.
    FAIL() << "the book never came to rest";
}

struct ZoneCase {
    float x, y;
    uint32_t zone;
};
// The corners are 64 units square on a book 512 wide: x 63.9 is still in the left one, 64 is not,
// and the right one starts at 512 - 64 = 448. The halves meet at 256, and x 512 is already
// outside.
constexpr ZoneCase ZONE_CASES[] = {
    {0, 0, 0},       {63.9f, 63.9f, 0}, {64, 10, 4},    {448, 0, 1},      {511, 449, 3},
    {10, 400, 2},    {255, 200, 4},     {256, 200, 5},  {512, 200, 6},    {-1, 10, 6},
};

TEST(BkTurn, ZonesAreTestedCornersFirst) {
    for (const ZoneCase& c : ZONE_CASES) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(BkTurnZone(c.x, c.y), c.zone);
    }
}

TEST(BkTurn, PressesPastTheEndsOrOutsideDoNothing) {
    BkTurn last = Book(5, 4);
    EXPECT_FALSE(BkTurnPress(&last, 500, 10, 0));   // top-right corner of the last page
    EXPECT_FALSE(BkTurnPress(&last, 400, 200, 0));  // its right half
    BkTurn contents = Book(5, 0);
    EXPECT_FALSE(BkTurnPress(&contents, 10, 440, 0));  // bottom-left corner of the contents
    EXPECT_FALSE(BkTurnPress(&contents, 600, 200, 0));
    EXPECT_EQ(contents.dragZone, BK_ZONE_NONE);
    EXPECT_EQ(BkTurnRelease(&contents, 10, 10, 0), 0u);  // no drag: no sound
}

struct ReleaseCase {
    float pressX, pressY, releaseX, releaseY;
    uint32_t releaseMs;
    int32_t page;  // where the book comes to rest, from page 2
    uint32_t sound;
};
constexpr ReleaseCase RELEASE_CASES[] = {
    {400, 200, 333, 200, 500, 2, BK_SOUND_RELEASE},      // forward, short of 332.8: back
    {400, 200, 332, 200, 500, 3, BK_SOUND_PAGE_TURN},    // far enough, quick
    {400, 200, 100, 200, 1000, 3, BK_SOUND_RELEASE},     // far enough, slow
    {100, 200, 179, 200, 500, 2, BK_SOUND_RELEASE},      // backward, short of 179.2
    {100, 200, 180, 200, 500, 1, BK_SOUND_PAGE_TURN},
    {500, 10, 470, 20, 500, 3, BK_SOUND_PAGE_TURN},      // a click in a corner turns it
    {500, 10, 470, 100, 500, 2, BK_SOUND_RELEASE},       // not when the release left the corner
};

TEST(BkTurn, ReleaseCompletesPastTheThresholdsOrSpringsBack) {
    for (const ReleaseCase& c : RELEASE_CASES) {
        SCOPED_TRACE(testing::Message() << c.pressX << " -> " << c.releaseX);
        BkTurn turn = Book(6, 2);
        ASSERT_TRUE(BkTurnPress(&turn, c.pressX, c.pressY, 1000));
        BkTurnMove(&turn, c.releaseX);
        // The press was at 1000 ms, so the case's time is how long the button was held. The
        // release returns its sound itself, which is why settling must add none.
        EXPECT_EQ(BkTurnRelease(&turn, c.releaseX, c.releaseY, 1000 + c.releaseMs), c.sound);
        std::vector<int32_t> revealed;
        std::vector<uint32_t> sounds;
        Settle(&turn, &revealed, &sounds);
        EXPECT_EQ(turn.pageFront, c.page);
        EXPECT_TRUE(sounds.empty());
    }
}

TEST(BkTurn, PressWhileTurningIsIgnored) {
    BkTurn turn = Book(6, 2);
    ASSERT_TRUE(BkTurnPress(&turn, 400, 200, 0));
    BkTurnRelease(&turn, 100, 200, 100);
    BkTurnUpdate(&turn, 1.0f / 60);
    // One frame after the release the sheet is still moving, so a press that would be valid on a
    // resting book is refused.
    EXPECT_FALSE(BkTurnPress(&turn, 400, 200, 200));
    EXPECT_EQ(turn.dragZone, BK_ZONE_NONE);
}

TEST(BkTurn, LongJumpShowsThreeTurnsWithTheFastSound) {
    BkTurn turn = Book(13, 1);
    EXPECT_EQ(BkTurnJump(&turn, 12), BK_SOUND_FAST_TURN);
    // The jump moves the front page at once to 12 - 3 = 9, leaving three turns to animate.
    EXPECT_EQ(turn.pageFront, 9);
    std::vector<int32_t> revealed;
    std::vector<uint32_t> sounds;
    Settle(&turn, &revealed, &sounds);
    EXPECT_EQ(revealed, (std::vector<int32_t>{10, 11, 12}));
    EXPECT_TRUE(sounds.empty());  // the chained turns stay quiet after the fast sound
    EXPECT_EQ(turn.pageFront, 12);
    EXPECT_EQ(turn.pageRevealed, -1);
}

TEST(BkTurn, ShortJumpsPlayEachTurn) {
    BkTurn turn = Book(13, 5);
    // The first turn's sound is the jump's return value; the chained turn from 4 to 3 reports its
    // own through BkTurnUpdate.
    EXPECT_EQ(BkTurnJump(&turn, 3), BK_SOUND_PAGE_TURN);
    std::vector<int32_t> revealed;
    std::vector<uint32_t> sounds;
    Settle(&turn, &revealed, &sounds);
    EXPECT_EQ(revealed, (std::vector<int32_t>{4, 3}));
    EXPECT_EQ(sounds, (std::vector<uint32_t>{BK_SOUND_PAGE_TURN}));  // the second turn
}

TEST(BkTurnDeathTest, GoingPastTheLastPageIsFatal) {
    BkTurn turn = Book(3, 0);
    // With three pages the last index is 2, so 3 is the first one refused.
    EXPECT_DEATH(BkTurnGoTo(&turn, 3, true), "pageIndex < m_pageCount");
}

TEST(BkTurn, FoldOfTheTurningSheet) {
    BkFold fold;
    BkTurnFold(&fold, 200, true, BK_TURN_FORWARD);  // the sheet on top lies flat
    EXPECT_TRUE(fold.leftShown && fold.rightShown);
    EXPECT_EQ(fold.rightX, 256);
    EXPECT_FALSE(fold.shadowShown[0] || fold.shadowShown[1]);
    BkTurnFold(&fold, 200, false, BK_TURN_NONE);
    EXPECT_FALSE(fold.leftShown || fold.rightShown);

    // w is half the way to the right edge, (512 - 200) / 2 = 156, and the fold line is 200 + 156 =
    // 356. The right part scrolls by 356 - 256 = 100, its distance from the spine. The strips are
    // 128 wide and overlap by one unit at the fold: 228 to 356 and 355 to 483.
    BkTurnFold(&fold, 200, false, BK_TURN_FORWARD);  // w = 156, fold line at 356
    EXPECT_EQ(fold.leftX, 200);
    EXPECT_EQ(fold.leftWidth, 156);
    EXPECT_EQ(fold.rightX, 356);
    EXPECT_EQ(fold.rightScroll, 100);
    EXPECT_EQ(fold.shadow[0].x0, 228);  // s = 128
    EXPECT_EQ(fold.shadow[0].x1, 356);
    EXPECT_EQ(fold.shadow[1].x0, 355);
    EXPECT_EQ(fold.shadow[1].x1, 483);
    EXPECT_EQ(fold.shadowMirror, 1u);
    EXPECT_FLOAT_EQ(fold.shadowOpacity, 1.0f);

    // Going backward w is measured from the left edge, 100 / 2 = 50, which also limits the strips
    // to 50 units.
    BkTurnFold(&fold, 100, false, BK_TURN_BACKWARD);  // w = 50, strips swapped
    EXPECT_EQ(fold.leftX, 0);
    EXPECT_EQ(fold.rightX, 50);
    EXPECT_EQ(fold.shadow[1].x0, 0);
    EXPECT_EQ(fold.shadow[1].x1, 50);
    EXPECT_EQ(fold.shadow[0].x0, 49);
    EXPECT_EQ(fold.shadow[0].x1, 99);
    EXPECT_EQ(fold.shadowMirror, 0u);
}

struct OpacityCase {
    float x;
    uint32_t direction;
    bool leftShown;
    float opacity;
};
// The fade starts 20 units from the edge and is full 64 units later, held between 0 and 1: x 256
// gives (256 - 20) / 64, which is cut to 1.
constexpr OpacityCase OPACITY_CASES[] = {
    {500, BK_TURN_FORWARD, false, 0},     // w = 6: only the second strip
    {460, BK_TURN_FORWARD, true, 0.5f},   // (512 - 480) / 64
    {52, BK_TURN_BACKWARD, true, 0.5f},   // (52 - 20) / 64
    {10, BK_TURN_BACKWARD, false, 0},
    {256, BK_TURN_BACKWARD, true, 1},
};

TEST(BkTurn, ShadowsFadeAtTheEdgesAndTheNarrowHalfHides) {
    for (const OpacityCase& c : OPACITY_CASES) {
        SCOPED_TRACE(c.x);
        BkFold fold;
        BkTurnFold(&fold, c.x, false, c.direction);
        EXPECT_EQ(fold.leftShown, c.leftShown);
        // The strips swap with the direction, so the one that hides together with the left part is
        // 0 going forward and 1 going backward. The other stays shown even at opacity 0.
        EXPECT_EQ(fold.shadowShown[c.direction == BK_TURN_FORWARD ? 0 : 1], c.leftShown);
        EXPECT_TRUE(fold.shadowShown[c.direction == BK_TURN_FORWARD ? 1 : 0]);
        EXPECT_FLOAT_EQ(fold.shadowOpacity, c.opacity);
    }
}

}  // namespace
