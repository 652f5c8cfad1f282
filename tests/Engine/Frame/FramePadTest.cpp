#include "Engine/Frame/FramePad.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FramePadInternal.h"
#include "FrameMouseKit.h"

// The gamepad's buttons through the binding table, as the event loop delivers them, and the
// directional search's scoring and the stick's flick detector on their own.

namespace {

using namespace IFrame;

struct PadScene {
    CPointerKit kit;
    uint32_t a = kit.Make(0, 0, {100, 100, 300, 300});
    PadScene() {
        FrameGamepadEnableSupport();
        FrameSetKeyFocus(a);
        kit.H().Run(16);
        kit.Take();
    }
    void Down(uint32_t button) { kit.H().Post(EVENT_PAD_BUTTON_DOWN, {0, button}); }
    void Up(uint32_t button) { kit.H().Post(EVENT_PAD_BUTTON_UP, {0, button}); }
    void Hold(uint32_t ms) {
        for (uint32_t t = 0; t < ms; t += 50) kit.H().Run(50);
    }
};

}  // namespace

// Button 7 is {tap 306, hold 147}: released within 250 ms it taps 306; held, it presses
// 147 at 250 ms and releases it with the button.
TEST(FramePad, TapAndHold) {
    struct {
        uint32_t heldMs;
        const char* atHoldTime;
        const char* afterRelease;
    } const cases[] = {
        {100, "", "A key down 306\nA key up 306\n"},
        {300, "A key down 147\n", "A key up 147\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heldMs);
        PadScene s;
        s.Down(7);
        s.Hold(c.heldMs < 250 ? c.heldMs : 250);
        EXPECT_EQ(s.kit.Take(), c.atHoldTime);
        s.Hold(c.heldMs < 250 ? 0 : c.heldMs - 250);
        s.Up(7);
        EXPECT_EQ(s.kit.Take(), c.afterRelease);
    }
}

// While modifier 1 is held (button 9 presses its key, 307), button 1 presses 164 instead of
// 128; button 11 presses 183 on every page. The modifier key itself reaches no frame.
TEST(FramePad, ModifierPages) {
    PadScene s;
    uint32_t id = FrameCreate(0, 0, 0, CFrameHarness::Proc(9), nullptr, nullptr);
    FrameSubscribeMsg(id, FRAME_MSG_GAMEPAD_MODIFIER);
    s.kit.H().Frames().On(9, FRAME_MSG_GAMEPAD_MODIFIER, [](const FrameMsgHdr*, void* p1, void*) {
        const FrameGamepadModifierMsg* m = (const FrameGamepadModifierMsg*)p1;
        CallLogAdd("modifier " + std::to_string(m->index) + " " + std::to_string(m->on));
    });
    for (uint32_t button : {1u, 11u}) {
        s.Down(button);
        s.Up(button);
    }
    EXPECT_EQ(s.kit.Take(), "A key down 128\nA key up 128\nA key down 183\nA key up 183\n");
    s.Down(9);
    EXPECT_TRUE(FrameGamepadIsModifierActive(1));
    for (uint32_t button : {1u, 11u}) {
        s.Down(button);
        s.Up(button);
    }
    s.Up(9);
    EXPECT_FALSE(FrameGamepadIsModifierActive(1));
    EXPECT_EQ(s.kit.Take(), "modifier 1 1\nA key down 164\nA key up 164\nA key down 183\nA key up 183\nmodifier 1 0\n");
}

// Buttons past the table (a damaged recording) have no receiver.
TEST(FramePad, ButtonsPastTheTableAreDropped) {
    PadScene s;
    s.Down(GAMEPAD_BUTTON_COUNT);
    s.Up(0xFFFFFFFFu);
    EXPECT_EQ(s.kit.Take(), "");
}

// Moving right from {100..200} x {100..200}: the gap and overlap of each candidate, or its
// rejection. An overlap along the move under 8.5 % of the extent still counts, as gap 0.
TEST(FramePad, ScoringARightMove) {
    struct {
        const char* name;
        MathRect c;
        float margin;
        bool counts;
        float gap, overlap;
    } const cases[] = {
        {"beside", {210, 100, 300, 200}, 0, true, 10, 100},
        {"overlapping 5 of 100", {195, 100, 300, 200}, 0, true, 0, 100},
        {"overlapping 9 of 100", {191, 100, 300, 200}, 0, false, 0, 0},
        {"half across", {210, 150, 300, 250}, 0, true, 10, 50},
        {"beside the span", {210, 300, 300, 400}, 0, false, 0, 0},
        {"touching the span, widened by its margin", {220, 200, 300, 300}, 15, true, 5, 15},
        {"containing the start", {50, 50, 350, 350}, 0, false, 0, 0},
    };
    const MathRect start = {100, 100, 200, 200}, cursor = {150, 150, 151, 151};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FrameGamepadScore score = {-1, -1};
        EXPECT_EQ(FrGamepadScore(FRAME_GAMEPAD_DIR_RIGHT, &start, &cursor, &c.c, c.margin, false, &score), c.counts);
        if (!c.counts) continue;
        EXPECT_FLOAT_EQ(score.gap, c.gap);
        EXPECT_FLOAT_EQ(score.overlap, c.overlap);
    }
    // A nearer candidate wins unless the other overlaps more by ten times the difference.
    FrameGamepadScore nearThin = {0, 10}, farWide = {5, 100};
    EXPECT_TRUE(FrGamepadBetter(&farWide, &nearThin));
    EXPECT_FALSE(FrGamepadBetter(&nearThin, &farWide));
}

// A flick: the stick pushed beyond the threshold and back at rest within the longest flick
// time gives the direction; a slow push does not.
TEST(FramePad, FlickDetection) {
    struct {
        const char* name;
        std::vector<MathVec2> sticks;  // one tick of 50 ms each
        bool flick;
        uint32_t dir;
    } const cases[] = {
        {"quick right", {{0, 0}, {1, 0}, {1, 0}, {0, 0}}, true, FRAME_GAMEPAD_DIR_RIGHT},
        {"quick down", {{0, 0}, {0.2f, -0.9f}, {0.2f, -0.9f}, {0, 0}}, true, FRAME_GAMEPAD_DIR_DOWN},
        {"slow",
         {{0, 0}, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {1, 0}, {0, 0}},
         false,
         0},
        {"never beyond", {{0, 0}, {0.5f, 0}, {0, 0}}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FrameGamepadFlick f;
        bool flicked = false;
        uint32_t dir = 99;
        for (const MathVec2& v : c.sticks) flicked |= FrGamepadFlickDetect(&f, 0.05f, &v, 0, 0.8f, 0.3f, &dir);
        EXPECT_EQ(flicked, c.flick);
        if (c.flick) {
            EXPECT_EQ(dir, c.dir);
        }
    }
}
