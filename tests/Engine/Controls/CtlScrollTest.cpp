#include "Engine/Controls/CtlScroll.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Os/Win32/OsInputTypes.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FramePlace.h"

using namespace FrameKit;

namespace {

void Send(uint32_t frameId, uint32_t msgId, void* p1) {
    IFrame::FrameSendRecord(IFrame::FrameFromId(frameId), msgId, p1, nullptr);
}

// A scroll bar 12 wide and 200 high (or the other way round) under a parent that records
// its notifications and, like every real owner, answers them by setting the position.
// With the default metrics the buttons are 12 long: the track runs from 12 to 188, so for
// range 0..99 with a page of 10 the thumb is 32 long (its minimum) and one position moves
// it by (176 - 32) / 90 = 1.6.
struct Bar {
    CFrameDriverHarness& h;
    uint32_t parent = 0;
    uint32_t bar = 0;
    std::vector<std::pair<uint32_t, uint32_t>> heard;  // notification, p1
    bool follow = true;                                // the parent sets the position it is told

    // The parent is of recording class parentClass: two bars in one test take two classes.
    explicit Bar(CFrameDriverHarness& harness, uint32_t style = 0, CtlScrollRange range = {0, 99}, uint32_t size = 10,
                 int parentClass = 0)
        : h(harness) {
        PlaceRoot();
        h.Frames().On(parentClass, FRAME_MSG_NOTIFY, [this](const FrameMsgHdr*, void* p1, void*) {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            if (n->notifyId < FRAME_NOTIFY_EX) return;
            uint32_t value = (uint32_t)(uintptr_t)n->p1;
            heard.push_back({n->notifyId, value});
            if (!follow) return;
            uint32_t pos = CtlScrollGetPos(bar), page = CtlScrollGetSize(bar);
            switch (n->notifyId) {
                case CTL_SCROLL_NOTIFY_LINE_INC: CtlScrollSetPos(bar, pos + 1); break;
                case CTL_SCROLL_NOTIFY_LINE_DEC: CtlScrollSetPos(bar, pos ? pos - 1 : 0); break;
                case CTL_SCROLL_NOTIFY_PAGE_INC: CtlScrollSetPos(bar, pos + page); break;
                case CTL_SCROLL_NOTIFY_PAGE_DEC: CtlScrollSetPos(bar, pos > page ? pos - page : 0); break;
                case CTL_SCROLL_NOTIFY_POSITION: CtlScrollSetPos(bar, value); break;
            }
        });
        parent = FrameCreate(0, 0, 0, CFrameHarness::Proc(parentClass), nullptr, nullptr);
        bar = FrameCreate(parent, style, 0, CtlScrollProc, nullptr, nullptr);
        Place(bar, style & CTL_SCROLL_STYLE_HORIZONTAL ? MathRect{0, 0, 200, 12} : MathRect{0, 0, 12, 200});
        CtlScrollSetRange(bar, range.min, range.max);
        CtlScrollSetSize(bar, size);
        Draw(0.016f);  // the bar learns its size from its first content build
    }

    FrameMouseMsg Mouse(float along, uint32_t buttonState) const {
        FrameMouseMsg msg = {};
        msg.button = FRAME_BUTTON_LEFT;
        msg.over = 1;
        msg.buttonState = buttonState;
        bool horizontal = FrameTestStyles(bar, CTL_SCROLL_STYLE_HORIZONTAL);
        msg.x = horizontal ? along : 6.0f;
        msg.y = horizontal ? 6.0f : along;
        return msg;
    }
    void Press(float along) {
        FrameMouseMsg msg = Mouse(along, 1);
        Send(bar, FRAME_MSG_MOUSE_DOWN, &msg);
    }
    void Move(float along) {
        FrameMouseMsg msg = Mouse(along, 1);
        msg.button = FRAME_BUTTON_NONE;
        Send(bar, FRAME_MSG_MOUSE_MOVE, &msg);
    }
    void Release(float along) {
        FrameMouseMsg msg = Mouse(along, 0);
        Send(bar, FRAME_MSG_MOUSE_UP, &msg);
    }
    // The element a press lands on (the press is released at once, so nothing repeats).
    uint32_t ElementAt(float along) {
        follow = false;
        Press(along);
        uint32_t element = CtlScrollGetElement(bar);
        Release(along);
        follow = true;
        heard.clear();
        return element;
    }
    std::string Heard() {
        std::string s;
        for (auto [id, value] : heard) s += std::to_string(id) + (id == CTL_SCROLL_NOTIFY_POSITION ? ":" + std::to_string(value) : "") + " ";
        heard.clear();
        return s;
    }
};

}  // namespace

// Stored positions are clamped into the valid span: min to max - size + 1 while the page is
// smaller than the range, only min otherwise; a page below 1 counts as 1.
TEST(CtlScroll, PositionsStayInTheValidSpan) {
    struct Case {
        CtlScrollRange range;
        uint32_t size, set, expect;
    } cases[] = {
        {{0, 9}, 10, 5, 0},     {{0, 9}, 20, 5, 0},     {{0, 99}, 10, 95, 90}, {{0, 99}, 10, 45, 45},
        {{5, 104}, 10, 0, 5},   {{5, 104}, 10, 200, 95}, {{0, 99}, 0, 200, 99},
    };
    CFrameDriverHarness h;
    Bar b(h);
    for (const Case& c : cases) {
        CtlScrollSetRange(b.bar, c.range.min, c.range.max);
        CtlScrollSetSize(b.bar, c.size);
        CtlScrollSetPos(b.bar, c.set);
        EXPECT_EQ(CtlScrollGetPos(b.bar), c.expect) << c.range.min << ".." << c.range.max << " page " << c.size;
    }
    EXPECT_EQ(CtlScrollGetSize(b.bar), 1u);
    // A smaller range pulls the position back in with it.
    CtlScrollSetSize(b.bar, 10);
    CtlScrollSetPos(b.bar, 90);
    CtlScrollSetRange(b.bar, 0, 49);
    EXPECT_EQ(CtlScrollGetPos(b.bar), 40u);
    EXPECT_EQ(CtlScrollGetRange(b.bar).max, 49u);
    EXPECT_TRUE(b.heard.empty()) << "setting the position is silent";
    EXPECT_DEATH(CtlScrollSetRange(b.bar, 5, 4), "range.max >= range.min");
    EXPECT_DEATH(FrameSendMsg(b.bar, CTL_SCROLL_MSG_GET_POS, nullptr, nullptr), "pos");
}

// Where a press lands: the buttons at the ends, the thumb where the position puts it (never
// shorter than min(track / 2, 32)), the track on either side of it; the reversed style
// mirrors the thumb and the horizontal variant runs left to right.
TEST(CtlScroll, PressesFindTheElementUnderThePointer) {
    struct Case {
        const char* name;
        uint32_t style;
        CtlScrollRange range;
        uint32_t size, pos;
        float along;
        uint32_t expect;
    } cases[] = {
        {"bottom button", 0, {0, 99}, 10, 0, 5, CTL_SCROLL_ELEMENT_INC_BUTTON},
        {"top button", 0, {0, 99}, 10, 0, 195, CTL_SCROLL_ELEMENT_DEC_BUTTON},
        {"outside", 0, {0, 99}, 10, 0, 201, CTL_SCROLL_ELEMENT_NONE},
        {"thumb top at pos 0", 0, {0, 99}, 10, 0, 187, CTL_SCROLL_ELEMENT_THUMB},
        {"minimum thumb 32 long", 0, {0, 999}, 10, 0, 157, CTL_SCROLL_ELEMENT_THUMB},
        {"below the minimum thumb", 0, {0, 999}, 10, 0, 155, CTL_SCROLL_ELEMENT_INC_TRACK},
        {"thumb of half the track", 0, {0, 99}, 50, 0, 101, CTL_SCROLL_ELEMENT_THUMB},
        {"below that thumb", 0, {0, 99}, 50, 0, 99, CTL_SCROLL_ELEMENT_INC_TRACK},
        {"thumb moved by 1.6 a position", 0, {0, 99}, 10, 45, 115, CTL_SCROLL_ELEMENT_THUMB},
        {"above the moved thumb", 0, {0, 99}, 10, 45, 117, CTL_SCROLL_ELEMENT_DEC_TRACK},
        {"below the moved thumb", 0, {0, 99}, 10, 45, 83, CTL_SCROLL_ELEMENT_INC_TRACK},
        {"range offset by its minimum", 0, {100, 199}, 10, 145, 115, CTL_SCROLL_ELEMENT_THUMB},
        {"page covers the range: thumb fills the track", 0, {0, 9}, 10, 0, 13, CTL_SCROLL_ELEMENT_THUMB},
        {"reversed: first position at the bottom", CTL_SCROLL_STYLE_REVERSED, {0, 99}, 10, 0, 20,
         CTL_SCROLL_ELEMENT_THUMB},
        {"reversed: the top is track", CTL_SCROLL_STYLE_REVERSED, {0, 99}, 10, 0, 150, CTL_SCROLL_ELEMENT_DEC_TRACK},
        {"horizontal left button", CTL_SCROLL_STYLE_HORIZONTAL, {0, 99}, 10, 0, 5, CTL_SCROLL_ELEMENT_DEC_BUTTON},
        {"horizontal right button", CTL_SCROLL_STYLE_HORIZONTAL, {0, 99}, 10, 0, 195, CTL_SCROLL_ELEMENT_INC_BUTTON},
        {"horizontal thumb", CTL_SCROLL_STYLE_HORIZONTAL, {0, 99}, 10, 0, 20, CTL_SCROLL_ELEMENT_THUMB},
        {"horizontal track right of it", CTL_SCROLL_STYLE_HORIZONTAL, {0, 99}, 10, 0, 50,
         CTL_SCROLL_ELEMENT_INC_TRACK},
    };
    for (const Case& c : cases) {
        CFrameDriverHarness h;
        Bar b(h, c.style, c.range, c.size);
        CtlScrollSetPos(b.bar, c.pos);
        EXPECT_EQ(b.ElementAt(c.along), c.expect) << c.name;
    }
}

// Buttons and track step once at the press, again 0.5 s later and then every 0.1 s, until
// the thumb reaches the pointer; the release stops the repeat.
TEST(CtlScroll, HeldTrackPagesUntilTheThumbCoversThePointer) {
    CFrameDriverHarness h;
    Bar b(h);
    CtlScrollSetPos(b.bar, 90);  // thumb at the bottom: 12..44
    b.Press(150);
    std::vector<uint32_t> at = {0};  // ms of each page step
    b.heard.clear();
    for (uint32_t ms = 20; ms <= 2000; ms += 20) {
        b.h.Run(20);
        for (size_t i = 0; i < b.heard.size(); ++i) at.push_back(ms);
        b.heard.clear();
    }
    // 90 -> 80 at the press, then 70 .. 20 by the repeats; at 20 the thumb spans 124..156
    // and covers the pointer. Timers fire on the first frame that reaches their time, so
    // each gap is its time rounded up to whole 20 ms frames.
    ASSERT_EQ(at.size(), 7u);
    EXPECT_GE(at[1], 500u);
    EXPECT_LE(at[1], 520u);
    for (size_t i = 2; i < at.size(); ++i) {
        EXPECT_GE(at[i] - at[i - 1], 100u) << i;
        EXPECT_LE(at[i] - at[i - 1], 120u) << i;
    }
    EXPECT_EQ(CtlScrollGetPos(b.bar), 20u);

    // The bottom button held: line steps until the release.
    b.Press(5);
    EXPECT_EQ(b.Heard(), "7 ");
    for (int i = 0; i < 27; ++i) b.h.Run(20);  // 0.54 s: the first repeat only
    b.Release(5);
    EXPECT_EQ(b.Heard(), "7 ");
    EXPECT_EQ(CtlScrollGetElement(b.bar), 0u);
    for (int i = 0; i < 30; ++i) b.h.Run(20);
    EXPECT_EQ(b.Heard(), "");
}

// Dragging the thumb asks for the position under it, keeping where it was grabbed, clamped
// to the valid span; the reversed style mirrors it.
TEST(CtlScroll, DraggingTheThumbAsksForPositions) {
    CFrameDriverHarness h;
    Bar b(h);
    b.Press(180);  // 8 below the thumb's top edge at 188
    EXPECT_EQ(CtlScrollGetElement(b.bar), (uint32_t)CTL_SCROLL_ELEMENT_THUMB);
    EXPECT_EQ(b.Heard(), "");
    b.Move(164);  // 16 down: 10 positions
    b.Move(164.5f);  // the same position: nothing
    b.Move(-50);
    b.Release(-50);
    EXPECT_EQ(b.Heard(), "11:10 11:90 ");

    Bar r(h, CTL_SCROLL_STYLE_REVERSED, {0, 99}, 10, 1);
    r.Press(40);  // the thumb sits at the bottom (12..44) for position 0
    r.Move(56);   // 16 up: 10 positions on from the first, which sits at the bottom
    EXPECT_EQ(r.Heard(), "11:10 ");
}

// Keys step by line and page; the reversed style swaps increase and decrease.
TEST(CtlScroll, KeysStepAndReversedSwaps) {
    struct Case {
        uint32_t key;
        uint32_t plain, reversed;
    } cases[] = {
        {OS_INPUT_KEY_DOWN, CTL_SCROLL_NOTIFY_LINE_INC, CTL_SCROLL_NOTIFY_LINE_DEC},
        {OS_INPUT_KEY_RIGHT, CTL_SCROLL_NOTIFY_LINE_INC, CTL_SCROLL_NOTIFY_LINE_DEC},
        {OS_INPUT_KEY_UP, CTL_SCROLL_NOTIFY_LINE_DEC, CTL_SCROLL_NOTIFY_LINE_INC},
        {OS_INPUT_KEY_LEFT, CTL_SCROLL_NOTIFY_LINE_DEC, CTL_SCROLL_NOTIFY_LINE_INC},
        {OS_INPUT_KEY_PAGE_DOWN, CTL_SCROLL_NOTIFY_PAGE_INC, CTL_SCROLL_NOTIFY_PAGE_DEC},
        {OS_INPUT_KEY_PAGE_UP, CTL_SCROLL_NOTIFY_PAGE_DEC, CTL_SCROLL_NOTIFY_PAGE_INC},
        {OS_INPUT_KEY_TAB, 0, 0},
    };
    CFrameDriverHarness h;
    Bar plain(h);
    Bar reversed(h, CTL_SCROLL_STYLE_REVERSED, {0, 99}, 10, 1);
    for (const Case& c : cases) {
        for (Bar* b : {&plain, &reversed}) {
            b->follow = false;
            FrameKeyMsg key = {c.key, 0, 0};
            Send(b->bar, FRAME_MSG_KEY_DOWN, &key);
            uint32_t expect = b == &plain ? c.plain : c.reversed;
            std::string want = expect ? std::to_string(expect) + " " : "";
            EXPECT_EQ(b->Heard(), want) << "key " << c.key;
        }
    }
}

// A smooth scroll by +5 from 10 reports a rising position on every tick and ends at 15; a
// second request while running adds to the target; a press stops it.
TEST(CtlScroll, SmoothScrollEasesToItsTarget) {
    CFrameDriverHarness h;
    Bar b(h);
    CtlScrollSetPos(b.bar, 10);
    CtlScrollSmoothBy(b.bar, 5);
    std::vector<uint32_t> seen;
    for (int i = 0; i < 60; ++i) {
        b.h.Run(16);
        for (auto [id, value] : b.heard) {
            EXPECT_EQ(id, (uint32_t)CTL_SCROLL_NOTIFY_POSITION);
            seen.push_back(value);
        }
        b.heard.clear();
    }
    ASSERT_GE(seen.size(), 3u) << "a notification on every tick until the target";
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_LE(seen[i - 1], seen[i]);
    EXPECT_GE(seen.front(), 10u);
    EXPECT_EQ(seen.back(), 15u);
    EXPECT_EQ(CtlScrollGetPos(b.bar), 15u);

    // Clamped at the last position; a press stops the scroll where it is.
    CtlScrollSmoothBy(b.bar, 500);
    b.h.Run(16);
    b.h.Run(16);
    b.Press(5);
    b.Release(5);
    uint32_t stopped = CtlScrollGetPos(b.bar);
    b.heard.clear();
    for (int i = 0; i < 10; ++i) b.h.Run(16);
    EXPECT_EQ(b.Heard(), "");
    EXPECT_LT(stopped, 90u);
    CtlScrollSmoothBy(b.bar, 500);
    for (int i = 0; i < 60; ++i) b.h.Run(16);
    EXPECT_EQ(CtlScrollGetPos(b.bar), 90u);
}

// Bringing a span into view asks for the smallest move that shows it, or nothing when it
// is already shown or covers the whole page.
TEST(CtlScroll, BringsSpansIntoView) {
    struct Case {
        uint32_t first, end;
        const char* expect;
    } cases[] = {
        {22, 25, ""},        // inside the page 20..30
        {5, 8, "11:5 "},     // above: its start at the top
        {35, 38, "11:28 "},  // below: its end at the bottom
        {15, 40, ""},        // over the whole page
        {25, 45, "11:25 "},  // longer than the page, below: its start at the top
        {98, 100, "11:90 "}, // clamped to the last page
    };
    CFrameDriverHarness h;
    Bar b(h);
    b.follow = false;
    for (const Case& c : cases) {
        CtlScrollSetPos(b.bar, 20);
        CtlScrollBringIntoView(b.bar, c.first, c.end);
        EXPECT_EQ(b.Heard(), c.expect) << c.first << ".." << c.end;
        EXPECT_EQ(CtlScrollGetPos(b.bar), 20u) << "the bar itself does not move";
    }
    EXPECT_DEATH(CtlScrollBringIntoView(b.bar, 5, 4), "range.max >= range.min");
}

// Buttons and track live in layer 4, the thumb alone in layer 5: scrolling rebuilds only
// the thumb. The buttons-only style draws no track or thumb and measures two buttons.
TEST(CtlScroll, ScrollingRedrawsOnlyTheThumb) {
    CFrameDriverHarness h;
    Bar b(h);
    ASSERT_EQ(Layer(b.bar, 4).Count(), 3u);
    ASSERT_EQ(Layer(b.bar, 5).Count(), 1u);
    HGrModel track = Layer(b.bar, 4)[0];
    HGrModel thumb = Layer(b.bar, 5)[0];
    CtlScrollSetPos(b.bar, 30);
    Draw(0.016f);
    EXPECT_EQ(Layer(b.bar, 4)[0], track);
    EXPECT_NE(Layer(b.bar, 5)[0], thumb);

    MathVec2 size, max = {100, 300};
    FrameGetDesiredSize(&size, b.bar, &max);
    EXPECT_EQ(size.x, 12.0f);
    EXPECT_EQ(size.y, 300.0f) << "a bar takes the whole length offered";

    Bar buttons(h, CTL_SCROLL_STYLE_BUTTONS_ONLY | CTL_SCROLL_STYLE_HORIZONTAL, {0, 99}, 10, 1);
    EXPECT_EQ(Layer(buttons.bar, 4).Count(), 2u);
    bool thumbLayer = IFrame::FrameContentLayerCount(IFrame::FrameFromId(buttons.bar)) > 5;
    EXPECT_TRUE(!thumbLayer || Layer(buttons.bar, 5).Count() == 0u) << "no thumb";
    FrameGetDesiredSize(&size, buttons.bar, &max);
    EXPECT_EQ(size.x, 24.0f);
    EXPECT_EQ(size.y, 12.0f);
}

// The gamepad cursor snaps onto the centre of the bar's increase end.
TEST(CtlScroll, GamepadSnapsToTheIncreaseEnd) {
    CFrameDriverHarness h;
    Bar v(h);
    Bar x(h, CTL_SCROLL_STYLE_HORIZONTAL, {0, 99}, 10, 1);
    struct Case {
        uint32_t bar;
        FrameSizedMsg sized;
        MathVec2 expect;
    } cases[] = {
        {v.bar, {12, 200, {0, 0, 12, 200}}, {6, 6}},
        {x.bar, {200, 12, {0, 0, 200, 12}}, {194, 6}},
    };
    for (Case& c : cases) {
        Send(c.bar, FRAME_MSG_SIZED, &c.sized);
        MathVec2 cursor = {0, 0};
        FrameGamepadSnapMsg answer = {0, FRAME_GAMEPAD_SNAP_NO_POINT, FRAME_GAMEPAD_SNAP_NO_POINT, 0, 0, 0};
        IFrame::FrameSendRecord(IFrame::FrameFromId(c.bar), FRAME_MSG_GAMEPAD_SNAP, &cursor, &answer);
        EXPECT_EQ(answer.x, c.expect.x);
        EXPECT_EQ(answer.y, c.expect.y);
    }
}
