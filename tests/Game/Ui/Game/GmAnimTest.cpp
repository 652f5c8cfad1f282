#include "Game/Ui/Game/GmAnim.h"

#include <gtest/gtest.h>

#include "Base/Rtl/Array.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Text/Text.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "support/FrameDriverHarness.h"
#include "support/fakes/FakeUiNeighbours.h"

// The animation monitor on the recording device: one row per agent, kept current by the
// records, and its visibility following the rows and the close button.

namespace {

constexpr uint32_t AGENT = 40, OTHER_AGENT = 41;

struct Anim {
    CFrameDriverHarness h;
    uint32_t monitor = 0;
    Anim() {
        FakeUiRegisterTextFilesOnce();
        monitor = FrameCreate(0, 0, 0, GmAnimMonitorProc, nullptr, u"AnimMonitor");
        const MathVec2 at = {10.0f, 10.0f}, size = {600.0f, 300.0f};
        FrameSetRect(monitor, &at, &size);
        FrameLayoutRun();
    }
    ~Anim() { FrameDestroy(monitor); }
    void Record(uint32_t agent, uint32_t animationText) {
        std::u16string name = TextCode(100), sequence = TextCode(200), animation = TextCode(animationText);
        GmAnimRecord r = {agent, name.c_str(), sequence.c_str(), animation.c_str()};
        FrameBroadcastMsg(UI_MSG_ANIM_MONITOR, &r, nullptr);
        FrameLayoutRun();
    }
    void Remove(uint32_t agent) {
        FrameBroadcastMsg(UI_MSG_ANIM_MONITOR_REMOVE, (void*)(uintptr_t)agent, nullptr);
    }
    uint32_t Row(uint32_t agent) const { return CtlFrameListGetItemFrameId(GmAnimGetList(monitor), agent); }
    uint32_t Rows() const {
        uint32_t n = 0;
        const uint32_t list = GmAnimGetList(monitor);
        for (uint32_t c = FrameGetRelated(list, FRAME_RELATION_CHILD_FIRST, 0); c;
             c = FrameGetRelated(list, FRAME_RELATION_CHILD_NEXT, c))
            ++n;
        return n;
    }
};

std::string Coded(uint32_t text) {
    Array<char16_t> coded;
    CtlTextGetCodedText(text, &coded);
    return std::string(coded.Ptr(), coded.Ptr() + coded.Count());
}

}  // namespace

// Two records of one agent update one row; a new agent adds a row and shows the monitor even
// after it was closed.
TEST(GmAnim, RecordsOfOneAgentUpdateOneRow) {
    Anim a;
    EXPECT_FALSE(FrameIsShown(a.monitor));
    a.Record(AGENT, 300);
    EXPECT_TRUE(FrameIsShown(a.monitor));
    const uint32_t row = a.Row(AGENT);
    ASSERT_TRUE(row);
    const std::string before = Coded(FrameGetChild(row, GM_ANIM_ROW_CHILD_ANIMATION));
    a.Record(AGENT, 301);
    EXPECT_EQ(a.Rows(), 1u);
    EXPECT_EQ(a.Row(AGENT), row);
    EXPECT_NE(Coded(FrameGetChild(row, GM_ANIM_ROW_CHILD_ANIMATION)), before);
    FrameClose(a.monitor);
    ASSERT_TRUE(FrameIsValid(a.monitor));  // closing only hides it
    EXPECT_FALSE(FrameIsShown(a.monitor));
    a.Record(OTHER_AGENT, 300);
    EXPECT_EQ(a.Rows(), 2u);
    EXPECT_TRUE(FrameIsShown(a.monitor));
}

// Removing an agent without a row changes nothing; removing the last row hides the monitor.
TEST(GmAnim, RemovingTheLastRowHides) {
    Anim a;
    a.Record(AGENT, 300);
    a.Record(OTHER_AGENT, 300);
    a.Remove(99);
    EXPECT_EQ(a.Rows(), 2u);
    a.Remove(AGENT);
    EXPECT_TRUE(FrameIsShown(a.monitor));
    a.Remove(OTHER_AGENT);
    EXPECT_EQ(a.Rows(), 0u);
    EXPECT_FALSE(FrameIsShown(a.monitor));
}

// The animation column starts at 0.625 of the width and is 0.39 wide, past the right edge.
TEST(GmAnim, AnimationColumnReachesPastTheEdge) {
    Anim a;
    a.Record(AGENT, 300);
    const uint32_t row = a.Row(AGENT);
    MathVec2 rowAt, rowSize, parent, at, size;
    uint32_t anchors = 0;
    FrameGetPlacement(row, &rowAt, &rowSize, &parent, &anchors);
    ASSERT_GT(rowSize.x, 0.0f);
    FrameGetPlacement(FrameGetChild(row, GM_ANIM_ROW_CHILD_ANIMATION), &at, &size, &parent, &anchors);
    EXPECT_NEAR(at.x, 0.625f * rowSize.x, 1e-3f);
    EXPECT_NEAR(size.x, 0.39f * rowSize.x, 1e-3f);
}
