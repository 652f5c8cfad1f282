#include "Game/Ui/Game/GmDmgMonitor.h"

#include <gtest/gtest.h>

#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Event/EventInput.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameRect.h"
#include "GmEffectKit.h"

using namespace GmEffectKit;

// The damage monitor on the recording device: hits gathered per skill, lines fading after
// their last hit (not while the player is dead nor under the pointer), and lines reused or
// replaced when the monitor is full.

namespace {

constexpr uint32_t SKILLS_USED[] = {100, 101, 102, 103, 104};

// The pointer to a point of the root, as fractions of the screen the mouse event carries.
void MovePointer(MathVec2 onRoot) {
    MathVec2 screen = {};
    FrameGetScreenSize(&screen);
    EventMouse move = {FRAME_BUTTON_NONE, 0, onRoot.x / screen.x, onRoot.y / screen.y, 0, 0};
    FrameEventPost(EVENT_MOUSE_MOVE, &move, sizeof(move));
}

struct Monitor : Screen {
    uint32_t frame = 0;
    explicit Monitor(uint32_t lines = 4) {
        for (uint32_t skill : SKILLS_USED) g_fakeGmEffect.skills[skill] = {5, 9000 + skill};
        frame = FrameCreate(0, 0, 15, GmDmgMonitorProc, nullptr, u"DamageMonitor");
        const float entry = FrameGetFontHeight(frame) / 2.0f + 32.0f;
        const MathVec2 at = {100.0f, 300.0f}, size = {300.0f, entry * (float)lines + 1.0f};
        FrameSetRect(frame, &at, &size);
        FrameLayoutRun();
    }
    ~Monitor() { FrameDestroy(frame); }
    void Hit(uint32_t amount, uint32_t skill) {
        PostWords(IGmEffect::UI_MSG_DAMAGE_TAKEN, {amount, skill});
        FrameLayoutRun();
    }
    // Per-frame preparation and the fades it starts, in tenths of a second.
    void Age(float seconds) {
        for (float done = 0.0f; done < seconds - 1e-4f; done += 0.1f) {
            float step = 0.1f;
            IFrame::FrameBroadcast(FRAME_MSG_PREPARE, &step, nullptr);
            FrameContentUpdate(step);
        }
    }
    std::vector<uint32_t> Lines() const {
        std::vector<uint32_t> out;
        const uint32_t list = FrameGetChild(frame, GM_DMG_MONITOR_CHILD_LIST);
        for (uint32_t c = FrameGetRelated(list, FRAME_RELATION_CHILD_FIRST, 0); c;
             c = FrameGetRelated(list, FRAME_RELATION_CHILD_NEXT, c))
            out.push_back(c);
        return out;
    }
    static GmDmgEntryData Data(uint32_t line) {
        GmDmgEntryData d = {};
        FrameSendMsg(line, GM_DMG_ENTRY_MSG_GET_DATA, &d, nullptr);
        return d;
    }
    static uint32_t Count(uint32_t line) {
        uint32_t n = 0;
        FrameSendMsg(line, GM_DMG_ENTRY_MSG_GET_COUNT, &n, nullptr);
        return n;
    }
};

}  // namespace

// Three hits of one skill within the fade time are one line counting 3 with the summed amount;
// the count shows from the second hit.
TEST(GmDmgMonitor, RepeatedHitsGatherOnOneLine) {
    Monitor m;
    m.Hit(10, 100);
    const uint32_t line = m.Lines().at(0);
    EXPECT_FALSE(FrameIsShown(FrameGetChild(line, GM_DMG_ENTRY_CHILD_COUNT)));
    m.Age(2.0f);
    m.Hit(15, 100);
    m.Age(2.0f);
    m.Hit(20, 100);
    ASSERT_EQ(m.Lines().size(), 1u);
    EXPECT_EQ(Monitor::Data(line).amount, 45u);
    EXPECT_EQ(Monitor::Count(line), 3u);
    EXPECT_TRUE(FrameIsShown(FrameGetChild(line, GM_DMG_ENTRY_CHILD_COUNT)));
    m.Hit(5, 0);  // no skill: ignored
    EXPECT_EQ(m.Lines().size(), 1u);
}

// A line fades once 4.75 s passed since its last hit and is then free for the next skill;
// while the player is dead nothing fades, and after resurrection the old lines fade.
TEST(GmDmgMonitor, LinesFadeExceptWhileDead) {
    Monitor m;
    m.Hit(10, 100);
    const uint32_t line = m.Lines().at(0);
    g_fakeGmEffect.deadInPlay = true;
    m.Age(8.0f);
    EXPECT_FLOAT_EQ(FrameGetOpacity(line), 1.0f);
    EXPECT_EQ(Monitor::Data(line).skillId, 100u);
    g_fakeGmEffect.deadInPlay = false;
    m.Age(0.5f);
    EXPECT_LT(FrameGetOpacity(line), 0.05f);
    m.Age(0.1f);
    EXPECT_EQ(Monitor::Data(line).skillId, 0u);
    // The free line takes the next skill, visible again at once.
    m.Hit(7, 101);
    EXPECT_EQ(m.Lines().size(), 1u);
    EXPECT_EQ(Monitor::Data(line).skillId, 101u);
    EXPECT_EQ(Monitor::Count(line), 1u);
    EXPECT_FLOAT_EQ(FrameGetOpacity(line), 1.0f);
}

// A monitor four lines high given a fifth skill replaces the line hit longest ago.
TEST(GmDmgMonitor, AFifthSkillReplacesTheOldestLine) {
    Monitor m(4);
    for (uint32_t i = 0; i < 4; ++i) {
        m.Hit(1, SKILLS_USED[i]);
        m.Age(0.5f);
    }
    m.Hit(1, SKILLS_USED[0]);  // the first line is the newest now
    ASSERT_EQ(m.Lines().size(), 4u);
    m.Hit(9, SKILLS_USED[4]);
    const std::vector<uint32_t> lines = m.Lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(Monitor::Data(lines[1]).skillId, SKILLS_USED[4]);
    EXPECT_EQ(Monitor::Data(lines[1]).amount, 9u);
    EXPECT_EQ(Monitor::Data(lines[0]).skillId, SKILLS_USED[0]);
}

// Shrinking the monitor drops the lines that no longer fit, from the last.
TEST(GmDmgMonitor, ShrinkingDropsLinesThatDoNotFit) {
    Monitor m(4);
    for (uint32_t i = 0; i < 4; ++i) m.Hit(1, SKILLS_USED[i]);
    const float entry = FrameGetFontHeight(m.frame) / 2.0f + 32.0f;
    const MathVec2 at = {100.0f, 300.0f}, size = {300.0f, entry * 2.0f + 1.0f};
    FrameSetRect(m.frame, &at, &size);
    FrameLayoutRun();
    const std::vector<uint32_t> lines = m.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(Monitor::Data(lines[1]).skillId, SKILLS_USED[1]);
}

// With the pointer on a line's icon the line stays; it fades once the pointer leaves.
TEST(GmDmgMonitor, TheHoveredLineDoesNotFade) {
    Monitor m;
    m.Hit(10, 100);
    const uint32_t line = m.Lines().at(0);
    const uint32_t icon = FrameGetChild(line, GM_DMG_ENTRY_CHILD_ICON);
    MathVec2 onRoot = {};
    const MathVec2 centre = {16.0f, 16.0f};
    FrameMapPoint(&onRoot, icon, &centre, 0);
    MovePointer(onRoot);
    ASSERT_TRUE(FrameHasMouseFocus(icon));
    m.Age(6.0f);
    EXPECT_FLOAT_EQ(FrameGetOpacity(line), 1.0f);
    MovePointer({900.0f, 700.0f});
    m.Age(0.5f);
    EXPECT_LT(FrameGetOpacity(line), 0.05f);
}

// Asked for its size, the monitor wants room for the lines it holds, one line's height each.
TEST(GmDmgMonitor, MeasuresItsLines) {
    Monitor m;
    m.Hit(10, 100);
    m.Hit(20, 101);
    m.Hit(30, 102);
    const float entry = FrameGetFontHeight(m.frame) / 2.0f + 32.0f;
    MathVec2 wanted = {};
    const MathVec2 limit = {300.0f, 1000.0f};
    FrameGetDesiredSize(&wanted, m.frame, &limit);
    EXPECT_FLOAT_EQ(wanted.y, 3.0f * entry);
}
