#include "Game/Ui/Game/GmSkMonitor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Engine/Controls/CtlProgress.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Game/Ui/Game/GmCtlSkProgress.h"
#include "Game/Ui/Game/GmSkWarmup.h"
#include "GmEffectKit.h"

using namespace GmEffectKit;

// The skill monitor and the warm-up window on the recording device: one inner monitor per
// agent, shown for the selected one; instant skills and activations as progress controls that
// end as the character client reports and fade away on their timers.

namespace {

constexpr uint32_t SKILL = 100, SKILL_2 = 101;

uint32_t FloatWord(float f) {
    uint32_t w;
    std::memcpy(&w, &f, sizeof(w));
    return w;
}

std::vector<uint32_t> Children(uint32_t frame) {
    std::vector<uint32_t> out;
    for (uint32_t c = FrameGetRelated(frame, FRAME_RELATION_CHILD_FIRST, 0); c;
         c = FrameGetRelated(frame, FRAME_RELATION_CHILD_NEXT, c))
        out.push_back(c);
    return out;
}

uint32_t BarValue(uint32_t progress, uint32_t msg = CTL_PROGRESS_MSG_GET_CURRENT) {
    uint32_t v = 0;
    FrameSendMsg(FrameGetChild(progress, GM_CTL_SK_PROGRESS_CHILD_BAR), msg, nullptr, &v);
    return v;
}

struct Placed {
    MathVec2 at, size;
};
Placed PlacedIn(uint32_t frame) {
    Placed p = {};
    MathVec2 parent = {};
    uint32_t anchors = 0;
    FrameGetPlacement(frame, &p.at, &p.size, &parent, &anchors);
    return p;
}

struct Windows : Screen {
    uint32_t monitor = 0, warmup = 0;
    Windows() {
        // The driver starts at a process's first frame time (0.03 s) and smooths towards the
        // frames it sees: frames of a tenth of a second settle it there and a hitch hands the
        // carry on, so that each frame below steps the fades by its full tenth.
        for (int i = 0; i < 60; ++i) h.Run(100);
        h.Run(250);
        g_fakeGmEffect.skills[SKILL] = {5, 9100};
        g_fakeGmEffect.skills[SKILL_2] = {5, 9101};
        g_fakeSkImage.skills[SKILL] = {};
        g_fakeSkImage.skills[SKILL_2] = {};
        g_fakeGmEffect.selected = AGENT;
        monitor = FrameCreate(0, 0, 113, GmSkMonitorCallback, nullptr, u"SkillMonitor");
        warmup = FrameCreate(0, 0, 115, GmSkWarmupCallback, nullptr, u"SkillWarmup");
        const MathVec2 at = {400.0f, 300.0f}, size = {64.0f, 64.0f};
        FrameSetRect(monitor, &at, &size);
        const MathVec2 wAt = {300.0f, 200.0f}, wSize = {300.0f, 24.0f};
        FrameSetRect(warmup, &wAt, &wSize);
        FrameLayoutRun();
    }
    ~Windows() {
        FrameDestroy(warmup);
        FrameDestroy(monitor);
    }
    // Frames of a tenth of a second: the bars run, the timers count and the fades step.
    void Run(float seconds) {
        for (float done = 0.0f; done < seconds - 1e-4f; done += 0.1f) h.Run(100);
        FrameLayoutRun();
    }
    uint32_t Inner(uint32_t agent) const { return FrameGetChild(monitor, GM_SK_MONITOR_CHILD_FIRST + agent); }
    static void Use(uint32_t agent, uint32_t skill) { PostWords(UI_MSG_SKILL_USED, {agent, skill}); }
    static void WarmUp(uint32_t agent, uint32_t skill, float seconds) {
        PostWords(UI_MSG_SKILL_WARMING_UP, {agent, skill, FloatWord(seconds)});
    }
};

}  // namespace

// Each use makes one progress control in the agent's monitor: an instant skill full at once at
// the first fast code, an activation at the first warm-up code filling over its duration.
TEST(GmSkMonitor, EachUseMakesOneControlOfItsKind) {
    Windows w;
    Windows::Use(AGENT, SKILL);
    const uint32_t inner = w.Inner(AGENT);
    ASSERT_NE(inner, 0u);
    ASSERT_EQ(Children(inner).size(), 1u);
    const uint32_t fast = FrameGetChild(inner, GM_SK_MONITOR_FAST_FIRST);
    ASSERT_NE(fast, 0u);
    EXPECT_EQ(BarValue(fast), 1u);
    EXPECT_EQ(BarValue(fast, CTL_PROGRESS_MSG_GET_MAX), 1u);
    uint32_t skill = 0;
    FrameSendMsg(fast, GM_CTL_SK_PROGRESS_MSG_GET_SKILL, nullptr, &skill);
    EXPECT_EQ(skill, SKILL);

    Windows::Use(AGENT, SKILL_2);
    EXPECT_EQ(Children(inner).size(), 2u);
    EXPECT_NE(FrameGetChild(inner, GM_SK_MONITOR_FAST_FIRST + 1), 0u);

    Windows::WarmUp(AGENT, SKILL, 2.0f);
    const uint32_t warm = FrameGetChild(inner, GM_SK_MONITOR_WARMUP_FIRST);
    ASSERT_NE(warm, 0u);
    EXPECT_EQ(BarValue(warm, CTL_PROGRESS_MSG_GET_MAX), 2000u);
    w.Run(1.0f);
    EXPECT_GT(BarValue(warm), 500u);  // the frame clock smooths the first frames
    EXPECT_LT(BarValue(warm), 1100u);
}

// Completion glows on the activation shown; an interruption shows both flashes; each moves on to
// the next warm-up code. Every control fades away 5 s after its duration.
TEST(GmSkMonitor, ActivationsEndAndFadeOnTheirTimers) {
    Windows w;
    Windows::WarmUp(AGENT, SKILL, 1.0f);
    const uint32_t inner = w.Inner(AGENT);
    const uint32_t first = FrameGetChild(inner, GM_SK_MONITOR_WARMUP_FIRST);
    PostWords(UI_MSG_SKILL_EXECUTED, {AGENT, SKILL});
    EXPECT_NE(FrameGetChild(first, GM_CTL_SK_PROGRESS_CHILD_GLOW), 0u);
    EXPECT_EQ(FrameGetChild(first, GM_CTL_SK_PROGRESS_CHILD_INTERRUPT_FIRST), 0u);

    Windows::WarmUp(AGENT, SKILL_2, 1.0f);
    const uint32_t second = FrameGetChild(inner, GM_SK_MONITOR_WARMUP_FIRST + 1);
    ASSERT_NE(second, 0u);
    PostWords(UI_MSG_SKILL_INTERRUPTED, {AGENT, SKILL_2});
    EXPECT_NE(FrameGetChild(second, GM_CTL_SK_PROGRESS_CHILD_INTERRUPT_FIRST), 0u);
    EXPECT_NE(FrameGetChild(second, GM_CTL_SK_PROGRESS_CHILD_INTERRUPT_SECOND), 0u);
    EXPECT_EQ(FrameGetChild(second, GM_CTL_SK_PROGRESS_CHILD_GLOW), 0u);

    w.Run(5.8f);  // 1 s of warm-up and 5 s of lingering: the fade has begun, not ended
    EXPECT_TRUE(FrameIsValid(first));
    w.Run(1.5f);
    EXPECT_FALSE(FrameIsValid(first));
    EXPECT_FALSE(FrameIsValid(second));
}

// A new warm-up while the last one still shows moves on to a new control.
TEST(GmSkMonitor, ASecondWarmupTakesANewControl) {
    Windows w;
    Windows::WarmUp(AGENT, SKILL, 3.0f);
    Windows::WarmUp(AGENT, SKILL_2, 3.0f);
    const uint32_t inner = w.Inner(AGENT);
    EXPECT_EQ(Children(inner).size(), 2u);
    EXPECT_NE(FrameGetChild(inner, GM_SK_MONITOR_WARMUP_FIRST), 0u);
    EXPECT_NE(FrameGetChild(inner, GM_SK_MONITOR_WARMUP_FIRST + 1), 0u);
}

// Only the selected agent's monitor shows; selecting another cross-fades the two in 0.1 s. An
// agent never selected keeps collecting icons unseen.
TEST(GmSkMonitor, TheSelectionCrossFadesTheAgentsMonitors) {
    Windows w;
    Windows::Use(AGENT, SKILL);
    Windows::Use(OTHER_AGENT, SKILL);
    Windows::Use(OTHER_AGENT, SKILL_2);
    const uint32_t mine = w.Inner(AGENT), other = w.Inner(OTHER_AGENT);
    EXPECT_FLOAT_EQ(FrameGetOpacity(mine), 1.0f);
    EXPECT_FLOAT_EQ(FrameGetOpacity(other), 0.0f);
    EXPECT_EQ(Children(other).size(), 2u);

    PostWords(0x10000020, {OTHER_AGENT, 1, 0, 0, OTHER_AGENT, 1});
    w.Run(0.2f);
    EXPECT_FLOAT_EQ(FrameGetOpacity(mine), 0.0f);
    EXPECT_FLOAT_EQ(FrameGetOpacity(other), 1.0f);

    PostWords(0x10000008, {});  // no agent: nothing to remove
    FrameBroadcastMsg(0x10000008, (void*)(uintptr_t)OTHER_AGENT, nullptr);
    EXPECT_EQ(w.Inner(OTHER_AGENT), 0u);
    EXPECT_NE(w.Inner(AGENT), 0u);
}

// Ids from the server that cannot name a child, uses without a skill and durations a bar
// cannot run are logged and dropped rather than fatal.
TEST(GmSkMonitor, UnusableAgentsAndMissingSkillsAreDropped) {
    Windows w;
    Windows::Use(0xFFFFFF, SKILL);
    Windows::Use(0, SKILL);
    Windows::WarmUp(0x7FFFFFFF, SKILL, 2.0f);
    EXPECT_TRUE(Children(w.monitor).empty());
    Windows::Use(AGENT, 0);
    ASSERT_NE(w.Inner(AGENT), 0u);
    EXPECT_TRUE(Children(w.Inner(AGENT)).empty());
    // Durations the bars cannot run: not a number, negative, infinite, past what a bar counts.
    for (float seconds : {std::nanf(""), -1.0f, INFINITY, 1e30f}) Windows::WarmUp(AGENT, SKILL, seconds);
    EXPECT_TRUE(Children(w.Inner(AGENT)).empty());
    EXPECT_TRUE(Children(w.warmup).empty());
}

// A left click on an icon with the announce key held tells the party; uses by the shown target
// go to the help guide's recent skills.
TEST(GmSkMonitor, ClicksAnnounceAndTheTargetsSkillsAreNoted) {
    Windows w;
    g_fakeGmEffect.target = AGENT;
    Windows::Use(AGENT, SKILL);
    Windows::Use(OTHER_AGENT, SKILL_2);
    EXPECT_EQ(g_fakeGmEffect.calls, std::vector<std::string>{"Seen(100)"});

    const uint32_t image = FrameGetChild(FrameGetChild(w.Inner(AGENT), GM_SK_MONITOR_FAST_FIRST),
                                         GM_CTL_SK_PROGRESS_CHILD_IMAGE);
    ASSERT_NE(image, 0u);
    g_fakeGmEffect.calls.clear();
    FrameMouseMsg right = {};
    right.button = FRAME_BUTTON_RIGHT;
    FrameMouseMsg left = {};
    left.button = FRAME_BUTTON_LEFT;
    auto press = [&](FrameMouseMsg* m) { IFrame::FrameNotify(IFrame::FrameFromId(image), FRAME_NOTIFY_MOUSE_DOWN, m, nullptr); };
    press(&left);  // the key not held
    g_fakeGmEffect.announceHeld = true;
    press(&right);
    press(&left);
    EXPECT_EQ(g_fakeGmEffect.calls, std::vector<std::string>{"AnnounceSkill(40,100)"});
}

// The warm-up window shows the controlled character's activations of 1.5 s or more; it glows
// and fades over 1 s on completion, flashes and fades over 2 s on interruption.
TEST(GmSkWarmup, LongActivationsOfTheControlledCharacterShow) {
    Windows w;
    Windows::WarmUp(AGENT, SKILL, 1.0f);
    Windows::WarmUp(OTHER_AGENT, SKILL, 3.0f);
    EXPECT_TRUE(Children(w.warmup).empty());

    Windows::WarmUp(AGENT, SKILL, 1.5f);
    std::vector<uint32_t> shown = Children(w.warmup);
    ASSERT_EQ(shown.size(), 1u);
    const uint32_t done = shown[0];
    EXPECT_FALSE(FrameGetChild(done, GM_CTL_SK_PROGRESS_CHILD_IMAGE));  // the bar alone
    PostWords(UI_MSG_SKILL_EXECUTED, {AGENT, SKILL});
    w.Run(1.2f);
    EXPECT_FALSE(FrameIsValid(done));

    Windows::WarmUp(AGENT, SKILL_2, 4.0f);
    shown = Children(w.warmup);
    ASSERT_EQ(shown.size(), 1u);
    const uint32_t cut = shown[0];
    w.Run(0.5f);
    PostWords(UI_MSG_SKILL_INTERRUPTED, {AGENT, SKILL_2});
    const uint32_t stoppedAt = BarValue(cut);
    EXPECT_GT(stoppedAt, 0u);
    w.Run(1.5f);
    ASSERT_TRUE(FrameIsValid(cut));
    EXPECT_EQ(BarValue(cut), stoppedAt);
    w.Run(0.8f);
    EXPECT_FALSE(FrameIsValid(cut));
}

// The window is as wide as offered and 8 % of that high, at least 20 units.
TEST(GmSkWarmup, MeasuresItsHeightFromItsWidth) {
    Windows w;
    const struct {
        float availW, availH, height;
    } cases[] = {{500.0f, 100.0f, 40.0f}, {500.0f, 30.0f, 30.0f}, {100.0f, 100.0f, 20.0f}};
    for (const auto& c : cases) {
        MathVec2 size = {};
        const MathVec2 avail = {c.availW, c.availH};
        FrameGetDesiredSize(&size, w.warmup, &avail);
        EXPECT_FLOAT_EQ(size.x, c.availW);
        EXPECT_FLOAT_EQ(size.y, c.height) << c.availW << " x " << c.availH;
    }
}

// The bar sits beside a wide control's icon, else under the icon in the upper half of the
// screen and over it in the lower half.
TEST(GmCtlSkProgress, TheBarFacesTheMiddleOfTheScreen) {
    Windows w;
    const struct {
        const char* name;
        MathVec2 at, size;
        bool beside, above;
    } cases[] = {
        {"wide", {100.0f, 600.0f}, {120.0f, 40.0f}, true, false},
        {"square, upper half", {100.0f, 600.0f}, {40.0f, 40.0f}, false, false},
        {"square, lower half", {100.0f, 100.0f}, {40.0f, 40.0f}, false, true},
    };
    for (const auto& c : cases) {
        const uint32_t p = FrameCreate(0, 0, 7, GmCtlSkProgressProc, nullptr, nullptr);
        FrameSetRect(p, &c.at, &c.size);
        FrameLayoutRun();
        FrameLayoutRun();
        const Placed image = PlacedIn(FrameGetChild(p, GM_CTL_SK_PROGRESS_CHILD_IMAGE));
        const Placed bar = PlacedIn(FrameGetChild(p, GM_CTL_SK_PROGRESS_CHILD_BAR));
        EXPECT_FLOAT_EQ(image.size.x, 40.0f) << c.name;
        if (c.beside) {
            EXPECT_FLOAT_EQ(bar.at.x, 40.0f) << c.name;
            EXPECT_FLOAT_EQ(bar.size.x, c.size.x - 40.0f) << c.name;
        } else if (c.above) {
            EXPECT_FLOAT_EQ(bar.at.y, c.size.y) << c.name;  // over the top of the control
        } else {
            EXPECT_FLOAT_EQ(bar.at.y + bar.size.y, image.at.y) << c.name;
        }
        FrameDestroy(p);
    }
}
