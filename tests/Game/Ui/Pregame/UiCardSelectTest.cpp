#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Base/Rtl/Handle.h"
#include "Engine/Event/EventInput.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrMat.h"
#include "Game/Ui/Pregame/UiCardSelect.h"
#include "support/CallLog.h"
#include "support/FrameHarnessText.h"
#include "support/fakes/FakeUiNeighbours.h"

using namespace FrameKit;

// The carousel: the row's geometry as pure functions, and the control under a recording
// parent on the recording device, driven by its messages.

namespace {

// The frame system's own messages, as its dispatch delivers them.
void Send(uint32_t frame, uint32_t msg, void* p1, void* p2) {
    IFrame::FrameSendRecord(IFrame::FrameFromId(frame), msg, p1, p2);
}

// --- The row ----------------------------------------------------------------------------------

struct RowCase {
    uint32_t n, visible;
    float first, last;  // t of the first and last card at scroll 0
    float limit;        // what a scroll of +5 is clamped to
};

TEST(UiCardRow, PositionsAndScrollLimit) {
    const RowCase cases[] = {
        {1, 4, 0.5f, 0.5f, 0.0f},            // one card in the middle, never scrolls
        {2, 4, 1.0f / 3, 2.0f / 3, 0.0f},    // n = V - 2: L > 0, still no scroll
        {3, 4, 1.0f / 6, 5.0f / 6, 1.0f / 3},
        {10, 4, -1.0f, 2.0f, 1.5f},          // many: most of the row out of view
        {1, 8, 0.5f, 0.5f, 0.0f},            // L < 0
        {6, 8, 0.5f - 5.0f / 14, 0.5f + 5.0f / 14, 0.0f},  // n = V - 2
        {20, 8, 0.5f - 19.0f / 14, 0.5f + 19.0f / 14, 7.5f / 7},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "n " << c.n << " V " << c.visible);
        EXPECT_NEAR(UiCardPosition(0, c.n, c.visible, 0.0f), c.first, 1e-6f);
        EXPECT_NEAR(UiCardPosition(c.n - 1, c.n, c.visible, 0.0f), c.last, 1e-6f);
        EXPECT_NEAR(UiCardPosition(0, c.n, c.visible, 0.25f), c.first + 0.25f, 1e-6f);  // the scroll adds
        EXPECT_NEAR(UiCardClampScroll(5.0f, c.n, c.visible), c.limit, 1e-6f);
        EXPECT_NEAR(UiCardClampScroll(-5.0f, c.n, c.visible), -c.limit, 1e-6f);
    }
}

// The textbook Catmull-Rom form, with the ends' neighbours repeated.
MathVec3 Reference(const std::vector<MathVec3>& p, float t) {
    const int last = int(p.size()) - 1;
    const float b = t * float(last);
    const int i = std::min(int(b), last - 1);
    const float u = b - float(i);
    auto at = [&](int k) { return p[std::clamp(k, 0, last)]; };
    auto axis = [&](float MathVec3::*c) {
        const float p0 = at(i - 1).*c, p1 = at(i).*c, p2 = at(i + 1).*c, p3 = at(i + 2).*c;
        return 0.5f * (2 * p1 + (-p0 + p2) * u + (2 * p0 - 5 * p1 + 4 * p2 - p3) * u * u +
                       (-p0 + 3 * p1 - 3 * p2 + p3) * u * u * u);
    };
    return {axis(&MathVec3::x), axis(&MathVec3::y), axis(&MathVec3::z)};
}

TEST(UiCardRow, PathFollowsCatmullRom) {
    // The play-style row on a wide view: r = (0.6 + 2) / 2, k = 0.2 r.
    const UiCardParams params = {0.6f, 0.6f, -0.2f, 0.0f, 1.0f, 6};
    std::vector<MathVec3> points(5);
    UiCardPathPoints(params, 2.0f, points.data());
    EXPECT_NEAR(points[0].x, -1.3f, 1e-6f);
    EXPECT_NEAR(points[0].z, -0.2f, 1e-6f);
    EXPECT_NEAR(points[2].x, 0.0f, 1e-6f);
    EXPECT_NEAR(points[2].z, 0.06f, 1e-6f);
    EXPECT_NEAR(points[4].x, 1.3f, 1e-6f);
    for (float t : {0.0f, 0.1f, 0.25f, 0.3f, 0.5f, 0.77f, 0.9f, 1.0f}) {
        SCOPED_TRACE(t);
        MathVec3 position, tangent;
        UiCardPathEval(5, points.data(), t, &position, &tangent);
        const MathVec3 want = Reference(points, t);
        EXPECT_NEAR(position.x, want.x, 1e-5f);
        EXPECT_NEAR(position.y, want.y, 1e-5f);
        EXPECT_NEAR(position.z, want.z, 1e-5f);
        // The tangent is d position / d (t x (count - 1)) inside a segment (on a knot the
        // segment's two inner points are one and the same).
        if (std::fmod(t * 4.0f, 1.0f) != 0.0f) {
            const float h = 1e-3f;
            const MathVec3 a = Reference(points, t - h), b = Reference(points, t + h);
            EXPECT_NEAR(tangent.x, (b.x - a.x) / (2 * h) / 4.0f, 2e-3f);
            EXPECT_NEAR(tangent.z, (b.z - a.z) / (2 * h) / 4.0f, 2e-3f);
        }
    }
}

TEST(UiCardRow, GlowTexels) {
    EXPECT_EQ(UiCardGlowTexel(16, 16), 0xFFC8C8C8u);  // the centre: 200
    EXPECT_EQ(UiCardGlowTexel(0, 0), 0xFF000000u);    // a corner: nothing
    EXPECT_EQ(UiCardGlowTexel(16, 24), 0xFF323232u);  // halfway out: 200 x 0.25
    EXPECT_EQ(UiCardGlowTexel(20, 16), 0xFF707070u);  // 200 x 0.75^2 = 112.5, floored
    EXPECT_EQ(UiCardGlowTexel(16, 0), 0xFF000000u);   // the edge
}

TEST(UiCardRow, KeyStepsSkipDisabledAndWrap) {
    const bool some[5] = {false, true, true, false, true};
    const bool none[3] = {false, false, false};
    struct Case {
        const bool* enabled;
        uint32_t n;
        int32_t selected, step, want;
    } cases[] = {
        {some, 5, -1, +1, 1},  // Right with nothing selected: the first enabled
        {some, 5, -1, -1, 4},  // Left: the last enabled
        {some, 5, 2, +1, 4},   // 3 is disabled
        {some, 5, 4, +1, 1},   // past the end, wrapping, 0 disabled
        {some, 5, 1, -1, 4},   // past the start
        {some, 5, 2, -1, 1},
        {none, 3, -1, +1, -1},  // nothing enabled: nothing picked
        {none, 3, 1, -1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UiCardStep(c.enabled, c.n, c.selected, c.step), c.want) << c.selected << " " << c.step;
}

// --- The control --------------------------------------------------------------------------------

struct Carousel {
    CFrameDriverHarness h;
    uint32_t parent = 0, cards = 0;
    std::vector<std::vector<uint32_t>> notified;  // {id, flag, index}
    explicit Carousel(uint32_t count, uint32_t visible = 4) {
        FakeUiRegisterTextFilesOnce();
        PlaceRoot();
        parent = FrameCreate(0, 0, 9, CFrameHarness::Proc(0), nullptr, nullptr);
        Place(parent, {0.0f, 0.0f, Screen().x, Screen().y});
        h.Frames().On(0, FRAME_MSG_NOTIFY, [this](const FrameMsgHdr*, void* p1, void*) {
            const FrameNotifyMsg* m = (const FrameNotifyMsg*)p1;
            if (m->notifyId == CARD_NOTIFY_DISABLED_CLICK)
                notified.push_back({m->notifyId, 0, uint32_t(uintptr_t(m->p1))});
            else if (m->notifyId == CARD_NOTIFY_PICKED)
                notified.push_back({m->notifyId, ((UiCardNotifyMsg*)m->p1)->flag, ((UiCardNotifyMsg*)m->p1)->index});
        });
        const UiCardParams params = {0.6f, 0.6f, -0.2f, 0.0f, 1.0f, visible};
        cards = FrameCreate(parent, 0x80, 2, UiCardSelectProc, (void*)&params, nullptr);
        Place(cards, {0.0f, 0.0f, Screen().x, Screen().y});
        const uint32_t grey = 0xFF808080;
        HGrMaterial material = GrMaterialCreateColorSimple(&grey);
        for (uint32_t i = 0; i < count; ++i) {
            UiCardAddMsg add = {1, material, 0.0f, 0.0f, 1.0f, 1.0f};
            FrameSendMsg(cards, CARD_MSG_ADD, &add, nullptr);
        }
        HandleClose(HandleOf(material));
    }
    ~Carousel() { FrameDestroy(parent); }
    void Key(uint32_t key) {
        FrameKeyMsg msg = {key, 0, 0};
        Send(cards, FRAME_MSG_KEY_DOWN, &msg, nullptr);
    }
    uint32_t Selected() {
        uint32_t selected = 12345;
        FrameSendMsg(cards, CARD_MSG_GET_SELECTED, nullptr, &selected);
        return selected;
    }
    bool InView(uint32_t index) {
        uint32_t in = 7;
        FrameSendMsg(cards, CARD_MSG_IS_IN_VIEW, (void*)uintptr_t(index), &in);
        return in == 1;
    }
    void Wheel(float delta) {
        FrameMouseMsg msg = {};
        msg.delta = delta;
        Send(cards, FRAME_MSG_MOUSE_WHEEL, &msg, nullptr);
    }
    void Prepare(float seconds) { Send(cards, FRAME_MSG_PREPARE, &seconds, nullptr); }
};

constexpr uint32_t KEY_LEFT = 29, KEY_RIGHT = 30;

TEST(UiCardSelect, KeysPickEnabledCardsAndWrap) {
    Carousel c(4);
    FrameSendMsg(c.cards, CARD_MSG_DISABLE, (void*)uintptr_t(0), nullptr);
    EXPECT_EQ(c.Selected(), 0xFFFFFFFFu);
    c.Key(KEY_RIGHT);  // 0 is disabled: 1
    c.Key(KEY_LEFT);   // back past the disabled first card to the last
    c.Key(KEY_RIGHT);  // and on past the end to 1
    EXPECT_EQ(c.notified, (std::vector<std::vector<uint32_t>>{{8, 0, 1}, {8, 0, 3}, {8, 0, 1}}));
    EXPECT_EQ(c.Selected(), 1u);
}

TEST(UiCardSelect, DisablingTheSelectedCardMovesToTheNextEnabled) {
    Carousel c(4);
    FrameSendMsg(c.cards, CARD_MSG_DISABLE, (void*)uintptr_t(0), nullptr);
    c.Key(KEY_LEFT);  // the last card
    ASSERT_EQ(c.Selected(), 3u);
    c.notified.clear();
    FrameSendMsg(c.cards, CARD_MSG_DISABLE, (void*)uintptr_t(3), nullptr);  // wraps past 0, disabled, to 1
    EXPECT_EQ(c.Selected(), 1u);
    EXPECT_EQ(c.notified, (std::vector<std::vector<uint32_t>>{{8, 0, 1}}));
    c.notified.clear();
    FrameSendMsg(c.cards, CARD_MSG_DISABLE, (void*)uintptr_t(2), nullptr);  // not the selected one: nothing
    EXPECT_TRUE(c.notified.empty());
    EXPECT_EQ(c.Selected(), 1u);
}

TEST(UiCardSelect, AWheelNotchDuringAScrollIsIgnored) {
    Carousel c(10);
    EventMouse move = {FRAME_BUTTON_NONE, 0, 0.5f, 0.5f, 0, 0};
    FrameEventPost(EVENT_MOUSE_MOVE, &move, sizeof(move));
    ASSERT_TRUE(FrameHasMouseFocus(c.cards));
    // At rest, a notch moves the row by 120 x 0.0133 / 4 = 0.4: card 3 (t = 0) leaves the
    // view, card 7 (t = 1.33) comes into it.
    EXPECT_TRUE(c.InView(3));
    EXPECT_FALSE(c.InView(7));
    c.Wheel(120.0f);
    EXPECT_FALSE(c.InView(3));
    EXPECT_TRUE(c.InView(7));
    // Selecting the last card starts a scroll toward it; a notch now changes nothing.
    FrameSendMsg(c.cards, CARD_MSG_SELECT, (void*)uintptr_t(9), nullptr);
    c.Wheel(-120.0f);
    EXPECT_FALSE(c.InView(3));
    EXPECT_TRUE(c.InView(7));
    // The scroll settles with the selected card where the second card in view was (card 6 at
    // 0.6, card 5 the first in view): the row moves by 1.6 - 0.6, so cards 8 and 9 stand at
    // 0.27 and 0.6 and card 7 just left of the view.
    for (int i = 0; i < 60; ++i) c.Prepare(0.05f);
    for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(c.InView(i), i >= 8) << i;
}

TEST(UiCardSelect, ClicksPickEnabledCardsAndReportDisabledOnes) {
    Carousel c(2);
    for (int i = 0; i < 40; ++i) c.Prepare(0.05f);  // the cards have flown in
    auto centre = [&](float x) {
        FrameGamepadSnapMsg answer = {0, FRAME_GAMEPAD_SNAP_NO_POINT, FRAME_GAMEPAD_SNAP_NO_POINT, 0, 0, 0};
        MathVec2 point = {x, 0.0f};
        Send(c.cards, FRAME_MSG_GAMEPAD_SNAP, &point, &answer);
        return MathVec2{answer.x, answer.y};
    };
    const MathVec2 left = centre(-1.0f), right = centre(1.0f);
    ASSERT_LT(left.x, 0.0f);
    ASSERT_GT(right.x, 0.0f);
    auto click = [&](MathVec2 at, uint32_t source) {
        FrameMouseMsg msg = {};
        msg.source = source;
        msg.x = at.x;
        msg.y = at.y;
        Send(c.cards, FRAME_MSG_MOUSE_DOWN, &msg, nullptr);
    };
    click(right, 0);
    click(left, FRAME_POINTER_DOUBLE_CLICK);
    FrameSendMsg(c.cards, CARD_MSG_DISABLE, (void*)uintptr_t(1), nullptr);  // not the selected one
    click(right, 0);
    click({0.0f, 0.95f}, 0);  // above the cards: nothing
    // A plain click picks, a double click activates, a disabled card is reported.
    EXPECT_EQ(c.notified, (std::vector<std::vector<uint32_t>>{{8, 0, 1}, {8, 1, 0}, {9, 0, 1}}));
    EXPECT_EQ(c.Selected(), 0u);
}

// The cards' arrival sounds (the call log also holds the frames' lines).
uint32_t Arrivals() {
    uint32_t count = 0;
    for (const std::string& line : CallLogTake()) count += line.rfind("Sound(175326,", 0) == 0;
    return count;
}

// Card i of n arrives once 0.5 x i / (n - 1) seconds have passed after the first two frames;
// a lone card at once; a restarted fade brings them all again.
TEST(UiCardSelect, CardsArriveOneAfterAnother) {
    for (uint32_t n : {1u, 3u}) {
        SCOPED_TRACE(n);
        Carousel c(n);
        CallLogTake();
        std::vector<uint32_t> arrived;
        auto run = [&](int frames) {
            for (int i = 0; i < frames; ++i) {
                c.Prepare(0.125f);
                arrived.push_back(Arrivals());
            }
        };
        run(7);  // the first two frames start the clock; then 0.125, 0.25, ... 0.625 s
        const std::vector<uint32_t> want =
            n == 1 ? std::vector<uint32_t>{0, 0, 1, 0, 0, 0, 0} : std::vector<uint32_t>{0, 0, 1, 0, 1, 0, 1};
        EXPECT_EQ(arrived, want);
        FrameSendMsg(c.cards, CARD_MSG_RESTART_FADE, nullptr, nullptr);
        arrived.clear();
        run(7);
        EXPECT_EQ(arrived, want);
    }
}

// With the button held, a card the pointer enters is picked; without it, it only turns hot.
TEST(UiCardSelect, SweepingWithTheButtonHeldPicksEachCardEntered) {
    Carousel c(2);
    EventMouse enter = {FRAME_BUTTON_NONE, 0, 0.5f, 0.5f, 0, 0};
    FrameEventPost(EVENT_MOUSE_MOVE, &enter, sizeof(enter));  // the pointer over the control
    for (int i = 0; i < 40; ++i) c.Prepare(0.05f);
    FrameGamepadSnapMsg answer = {0, FRAME_GAMEPAD_SNAP_NO_POINT, FRAME_GAMEPAD_SNAP_NO_POINT, 0, 0, 0};
    MathVec2 far = {-1.0f, 0.0f};
    Send(c.cards, FRAME_MSG_GAMEPAD_SNAP, &far, &answer);
    const MathVec2 left = {answer.x, answer.y};
    far = {1.0f, 0.0f};
    Send(c.cards, FRAME_MSG_GAMEPAD_SNAP, &far, &answer);
    const MathVec2 right = {answer.x, answer.y};
    auto move = [&](MathVec2 at, uint32_t buttons) {
        FrameMouseMsg msg = {};
        msg.button = FRAME_BUTTON_NONE;
        msg.x = at.x;
        msg.y = at.y;
        msg.buttonState = buttons;
        Send(c.cards, FRAME_MSG_MOUSE_MOVE, &msg, nullptr);
        c.Prepare(0.05f);
    };
    c.notified.clear();
    move(right, 0);  // hot only
    move(left, 1);   // held: picked
    move(right, 1);
    move({0.0f, 0.9f}, 1);  // off the cards: nothing
    EXPECT_EQ(c.notified, (std::vector<std::vector<uint32_t>>{{8, 0, 0}, {8, 0, 1}}));
}

TEST(UiCardSelectDeathTest, FewerThanThreePositionsAreRefused) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(Carousel c(1, 2), "m_params.visibleCards >= 3");
}

}  // namespace
