/*
 * Tests the progress bars in two stages: first the free functions that compute fades, fill spans,
 * arrow places, fill sources and flash curves, then the stat, action, colour and thin bars built
 * on a recording device. A bar is made, placed, given a value and drawn, after which messages
 * change it and the models, colours and alphas in its layers are read back. Time moves only by the
 * seconds a test passes in, so fades can be checked at exact moments. The same message number has
 * a different meaning from one bar class to the next.
 */
#include "Game/Ui/Controls/UiCtlProgress.h"

#include <gtest/gtest.h>

#include "Engine/Controls/CtlProgress.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Gr/GrModelTypes.h"

using namespace FrameKit;

// The game bars: their shared rules as tables, then each class on the recording device,
// its time stepped by hand.

namespace {

uint32_t Models(uint32_t frameId, uint32_t layer) {
    if (IFrame::FrameContentLayerCount(IFrame::FrameFromId(frameId)) <= layer) return 0;
    return Layer(frameId, layer).Count();
}

// The colour is packed with alpha in the top byte. The layer must hold a model at this index, so
// check the count first where that is in doubt.
uint32_t Color(uint32_t frameId, uint32_t layer, uint32_t index = 0) {
    return Submodel(Layer(frameId, layer)[index])->color;
}

// Sends the time step to the bar itself and then draws with the same step. With 0 seconds it shows
// a change without letting any fade advance.
void Tick(uint32_t frameId, float seconds) {
    FrameTickMsg tick = {seconds, seconds};
    IFrame::FrameSendRecord(IFrame::FrameFromId(frameId), FRAME_MSG_TICK, &tick, nullptr);
    Draw(seconds);
}

// Places the bar before setting its value and draws once, so its layers can be read as soon as
// this returns.
uint32_t MakeBar(FrameProc proc, uint32_t style, MathRect rect, uint32_t value) {
    uint32_t bar = FrameCreate(0, style, 0, proc, nullptr, nullptr);
    Place(bar, rect);
    FrameSendMsg(bar, CTL_PROGRESS_MSG_SET_CURRENT, (void*)(uintptr_t)value, nullptr);
    Draw(0.016f);
    return bar;
}

// For messages whose parameter is a plain number. Those that take a colour get its address and are
// sent with FrameSendMsg directly.
void Send(uint32_t frameId, uint32_t msgId, uintptr_t p1) { FrameSendMsg(frameId, msgId, (void*)p1, nullptr); }

}  // namespace

TEST(UiCtlProgressRules, EaseAndColourFade) {
    // The results follow 1 - first / second, so 0.1 of 0.2 gives 0.5. A second argument of zero
    // would divide by zero and counts as finished, 1.
    EXPECT_EQ(UiCtlProgressEase(0.3f, 0.0f), 1.0f);
    EXPECT_EQ(UiCtlProgressEase(0.2f, 0.2f), 0.0f);
    EXPECT_EQ(UiCtlProgressEase(0.0f, 0.2f), 1.0f);
    EXPECT_FLOAT_EQ(UiCtlProgressEase(0.1f, 0.2f), 0.5f);
    // The last argument is the time left of a half-second fade: 0.5 still gives the first colour,
    // 0 gives the second.
    EXPECT_EQ(UiCtlProgressFadeColor(0xFF000000, 0x00FF80FF, 0.5f), 0xFF000000u);
    EXPECT_EQ(UiCtlProgressFadeColor(0xFF000000, 0x00FF80FF, 0.0f), 0x00FF80FFu);
    // Half way every channel is floored: 0xFF - 0x7F.8 and 0x7F.8 and 0x40 and 0x7F.8.
    EXPECT_EQ(UiCtlProgressFadeColor(0xFF000000, 0x00FF80FF, 0.25f), 0x7F7F407Fu);
}

TEST(UiCtlProgressRules, FillSpansCutAndStretchTheHead) {
    // A wanted span reads x0, x1, u0, u1, and equal u values mean one column stretched over the
    // span. In the 600 wide action case half full puts the head at 300; the strip starts 183
    // before it, at 117, and ends 256 later at 373. In the 300 wide case the head is at 150, so
    // the strip would start at -33: its first 33 columns are cut, it ends at 223, and no first
    // column is stretched.
    const UiCtlProgressStrip stat = {16, 5, 4}, action = {256, 180, 186};
    struct Case {
        UiCtlProgressStrip strip;
        float x0, x1;
        uint32_t value, max;
        std::vector<UiCtlProgressSpan> want;
    } cases[] = {
        // Empty: the strip's left part is cut at the bar's start, its last column stretches on.
        {stat, 0, 100, 0, 100, {{0, 12, 6, 16}, {12, 100, 16, 16}}},
        // Full: the first column stretches up to the head, the strip is cut at the bar's end.
        {stat, 0, 100, 100, 100, {{0, 95, 0, 0}, {95, 100, 0, 3}}},
        {stat, 0, 100, 7, 0, {{0, 12, 6, 16}, {12, 100, 16, 16}}},  // no maximum reads as empty
        {action, 0, 300, 50, 100, {{0, 223, 33, 256}, {223, 300, 256, 256}}},
        {action, 0, 600, 50, 100, {{0, 117, 0, 0}, {117, 373, 0, 256}, {373, 600, 256, 256}}},
        {stat, 0, 10, 5, 10, {{0, 10, 0, 8}}},  // cut at both ends
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.strip.texWidth << " " << c.x1 << " " << c.value << "/" << c.max);
        // Three is the most a fill needs: the stretched first column, the strip and the stretched
        // last column.
        UiCtlProgressSpan got[3];
        const uint32_t n = UiCtlProgressFillSpans(got, c.x0, c.x1, c.value, c.max, c.strip);
        ASSERT_EQ(n, c.want.size());
        for (uint32_t i = 0; i < n; ++i) {
            EXPECT_EQ(got[i].x0, c.want[i].x0);
            EXPECT_EQ(got[i].x1, c.want[i].x1);
            EXPECT_EQ(got[i].u0, c.want[i].u0);
            EXPECT_EQ(got[i].u1, c.want[i].u1);
        }
    }
}

// Arrows are 10 wide at height 16. Without text the first stands half of three widths from the
// centre: leftwards that is 50 - 15 - 10 = 25. Rightwards it would be 65, but three arrows would
// then end at 95, past the limit of 90, so the row moves back to 60. With text 20 wide the gap is
// half the text plus one width: 50 + 10 + 10 = 70. In the 35 wide bar the limit is 25, the row
// would start at -5, and nothing is placed.
TEST(UiCtlProgressRules, RateArrowsByDirectionGapAndRoom) {
    struct Case {
        MathRect bar;
        int32_t count;
        float textWidth;
        std::vector<float> lefts;
    } cases[] = {
        {{0, 0, 100, 16}, 3, 0, {60, 70, 80}},  // three widths of gap without text
        {{0, 0, 100, 16}, -2, 0, {25, 15}},     // decreasing: leftwards from the centre
        {{0, 0, 100, 16}, 1, 20, {70}},         // beside the text
        {{0, 0, 100, 16}, -1, 20, {20}},
        {{0, 0, 45, 16}, 3, 0, {5, 15, 25}},    // kept one width from the end
        {{0, 0, 35, 16}, 3, 0, {}},             // no room: the first would leave the bar
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bar.x1 << " " << c.count << " " << c.textWidth);
        MathRect got[8];
        const uint32_t n = UiCtlProgressPlaceArrows(got, &c.bar, c.count, 16.0f, c.textWidth);
        ASSERT_EQ(n, c.lefts.size());
        for (uint32_t i = 0; i < n; ++i) {
            EXPECT_EQ(got[i].x0, c.lefts[i]);
            EXPECT_EQ(got[i].x1 - got[i].x0, 10.0f);
            EXPECT_EQ(got[i].y0, 0.0f);
            EXPECT_EQ(got[i].y1, 16.0f);
        }
    }
}

// Team 8 stands for no team colour. On skin 5 a team from 0 to 7 gives 10 plus the team, and skins
// 7 and 8 move up by one to step over the marker fill. Whatever has no fill of its own, such as
// skin 9 or a team on skin 4, gives 18.
TEST(UiCtlProgressRules, StatFillSourceBySkinAndTeam) {
    struct Case {
        uint32_t skin, team, want;
    } cases[] = {
        {0, 8, 0}, {6, 8, 6}, {7, 8, 8}, {8, 8, 9}, {9, 8, 18},  // the marker fill 7 is no skin's
        {5, 0, 10}, {5, 7, 17}, {4, 3, 18}, {9, 2, 18},          // team colours only on skin 5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.skin << " " << c.team);
        EXPECT_EQ(UiCtlProgressStatFillSource(c.skin, c.team), c.want);
    }
}

TEST(UiCtlProgressRules, FlashCurvesAndThinColours) {
    struct Case {
        float time, want;
    } flash[] = {{0.0f, 0.0f}, {0.1f, 0.5f}, {0.2f, 1.0f}, {0.7f, 0.5f}, {1.2f, -1.0f}};
    // Rises to 1 in 0.2 s and falls over the next second, so 0.7 s gives 1 - 0.5 = 0.5. At 1.2 s
    // the answer is -1 rather than 0, which tells an ended flash from one just starting.
    for (const Case& c : flash) EXPECT_NEAR(UiCtlProgressFlashIntensity(c.time), c.want, 1e-5f) << c.time;

    // The second argument mixes the colour towards opaque white, the third is the opacity. Unlike
    // the fade above, channels are rounded: half way from 0x20 to 0xFF is 143.5, giving 0x90, and
    // an alpha of 255 * 0.25 = 63.75 gives 0x40.
    EXPECT_EQ(UiCtlProgressThinColor(0xFF204080, 0.0f, 1.0f), 0xFF204080u);
    EXPECT_EQ(UiCtlProgressThinColor(0x00204080, 1.0f, 1.0f), 0xFFFFFFFFu);
    EXPECT_EQ(UiCtlProgressThinColor(0xFF204080, 0.5f, 0.5f), 0x4090A0C0u);  // alpha opacity squared

    // Critically damped: falls to rest without passing it.
    float value = 1.0f, speed = 0.0f, last = 1.0f;
    // Value and speed are both updated in place and must be carried from step to step. 120 steps
    // make two seconds.
    for (int i = 0; i < 120; ++i) {
        UiCtlProgressSpringStep(&value, &speed, 0.5f, 1.0f / 60.0f);
        ASSERT_LE(value, last);
        ASSERT_GE(value, 0.0f);
        last = value;
    }
    EXPECT_LT(value, 0.01f);
}

TEST(UiCtlProgressStat, FillMarkerAndOverlayLayers) {
    CFrameDriverHarness h;
    PlaceRoot();
    uint32_t bar = MakeBar(UiCtlProgressStatProc, 0, {10, 10, 210, 30}, 30);
    // Without a skin: the flat magenta fallback, filled and empty parts.
    ASSERT_EQ(Models(bar, 4), 2u);
    EXPECT_EQ(Color(bar, 4, 0), 0xFFFF00FFu);
    EXPECT_EQ(Color(bar, 4, 1), 0xFF800080u);
    EXPECT_EQ(Models(bar, 6), 1u);  // the frame art
    EXPECT_EQ(Models(bar, 5), 0u);  // the default marker never draws
    EXPECT_EQ(Models(bar, 9), 0u);

    // Message 99 chooses the skin, 96 the marker's value and 98 switches the overlay; they show in
    // layers 4, 5 and 9.
    Send(bar, UI_CTL_PROGRESS_MSG_99, 0);
    Send(bar, UI_CTL_PROGRESS_MSG_96, 50);
    Send(bar, UI_CTL_PROGRESS_MSG_98, 1);
    Draw(0.016f);
    EXPECT_EQ(Models(bar, 4), 3u);  // the first column stretched, the strip, the last column
    EXPECT_EQ(Color(bar, 4), 0xFFFFFFFFu);
    EXPECT_GE(Models(bar, 5), 1u);
    EXPECT_EQ(Models(bar, 9), 1u);

    Send(bar, UI_CTL_PROGRESS_MSG_96, 100);  // at the maximum: no marker
    Send(bar, UI_CTL_PROGRESS_MSG_98, 0);
    Draw(0.016f);
    EXPECT_EQ(Models(bar, 5), 0u);
    EXPECT_EQ(Models(bar, 9), 0u);

    // Team colours draw a fill source only on skin 5; team colour 0 takes team colour 7's tint.
    Send(bar, UI_CTL_PROGRESS_MSG_100, 3);
    Draw(0.016f);
    EXPECT_EQ(Color(bar, 4), 0xFFFF00FFu);
    Send(bar, UI_CTL_PROGRESS_MSG_99, 5);
    Draw(0.016f);
    const uint32_t team3 = Color(bar, 4);
    EXPECT_NE(team3, 0xFFFF00FFu);
    Send(bar, UI_CTL_PROGRESS_MSG_100, 0);
    // A full second outlasts any cross-fade, so the settled colours are compared.
    Tick(bar, 1.0f);
    const uint32_t team0 = Color(bar, 4);
    Send(bar, UI_CTL_PROGRESS_MSG_100, 7);
    Tick(bar, 1.0f);
    EXPECT_EQ(Color(bar, 4), team0);
    FrameDestroy(bar);
}

TEST(UiCtlProgressStat, SkinChangeCrossFadesUnlessDimmed) {
    CFrameDriverHarness h;
    PlaceRoot();
    for (uint32_t style : {0u, UI_CTL_PROGRESS_STAT_DIMMED}) {
        SCOPED_TRACE(style);
        uint32_t bar = MakeBar(UiCtlProgressStatProc, style, {10, 10, 210, 30}, 60);
        Send(bar, UI_CTL_PROGRESS_MSG_99, 0);
        Draw(0.016f);
        Send(bar, UI_CTL_PROGRESS_MSG_99, 1);
        // No time passes, so this shows the very start of the change.
        Draw(0.0f);
        // A dimmed bar skips the cross-fade: nothing is laid over it, and its fill has the fixed
        // alpha 60.
        if (style) {
            EXPECT_EQ(Models(bar, 5), 0u);
            EXPECT_EQ(Alpha(Layer(bar, 4)[0]), 60u);
            FrameDestroy(bar);
            continue;
        }
        ASSERT_GE(Models(bar, 5), 1u);  // the old fill over the new one, opaque at first
        EXPECT_EQ(Alpha(Layer(bar, 5)[0]), 255u);
        Tick(bar, 0.1f);
        // The fade lasts 0.2 s: after 0.1 s half of 255 is left, 127.5, cut down to 127. The next
        // 0.15 s takes it past the end and the old fill is gone.
        EXPECT_EQ(Alpha(Layer(bar, 5)[0]), 127u);
        Tick(bar, 0.15f);
        EXPECT_EQ(Models(bar, 5), 0u);
        FrameDestroy(bar);
    }
}

TEST(UiCtlProgressStat, TextNeedsHeightOrOverflowAndArrowsFollowIt) {
    CFrameDriverHarness h;
    PlaceRoot();
    struct Case {
        uint32_t style;
        MathRect rect;
        bool text;
    } cases[] = {
        {0, {10, 10, 210, 40}, true},
        {0, {10, 10, 210, 11}, false},  // too low for its font
        {UI_CTL_PROGRESS_STAT_TEXT_OVERFLOW, {10, 10, 210, 11}, true},
        {0, {10, 10, 30, 210}, false},  // vertical
        {UI_CTL_PROGRESS_STAT_TEXT_OVERFLOW, {10, 10, 30, 210}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.style << " " << c.rect.y1);
        // The engine bar's own percent text.
        uint32_t bar = MakeBar(UiCtlProgressStatProc, c.style | CTL_PROGRESS_STYLE_PERCENT, c.rect, 30);
        EXPECT_EQ(Models(bar, 8) > 0, c.text);
        FrameDestroy(bar);
    }
    uint32_t bar = MakeBar(UiCtlProgressStatProc, 0, {10, 10, 210, 40}, 30);
    // The count is signed, so it passes through intptr_t to keep -2 intact in the message
    // parameter.
    Send(bar, UI_CTL_PROGRESS_MSG_97, (uintptr_t)(intptr_t)-2);
    Draw(0.016f);
    // Text and arrows share layer 8. This bar has no percent style, so the two models are the
    // arrows alone.
    EXPECT_EQ(Models(bar, 8), 2u);
    FrameDestroy(bar);
}

TEST(UiCtlProgressAction, FlashRisesFallsAndEnds) {
    CFrameDriverHarness h;
    PlaceRoot();
    uint32_t bar = MakeBar(UiCtlProgressActionProc, 0, {10, 10, 310, 30}, 50);
    Send(bar, UI_CTL_PROGRESS_MSG_97, 2);
    Draw(0.016f);
    // Two spans, as in the 300 wide action case of the span table: the strip cut at the left and
    // its stretched last column.
    EXPECT_EQ(Models(bar, 4), 2u);
    EXPECT_EQ(Models(bar, 8), 1u);
    EXPECT_EQ(Models(bar, 9), 0u);
    Send(bar, UI_CTL_PROGRESS_MSG_96, 0);
    Draw(0.0f);
    // The flash model is there from the first moment, though still fully transparent; a flash that
    // has ended leaves no model at all.
    ASSERT_EQ(Models(bar, 9), 1u);
    EXPECT_EQ(Alpha(Layer(bar, 9)[0]), 0u);
    Tick(bar, 0.1f);
    // The flash curve gives 0.5 at 0.1 s, and 127.5 is cut down to 127.
    EXPECT_EQ(Alpha(Layer(bar, 9)[0]), 127u);
    Tick(bar, 0.6f);  // 0.7 s: half way down
    EXPECT_EQ(Alpha(Layer(bar, 9)[0]), 127u);
    Send(bar, UI_CTL_PROGRESS_MSG_95, 0);  // a new flash starts from nothing
    Draw(0.0f);
    EXPECT_EQ(Alpha(Layer(bar, 9)[0]), 0u);
    // 1.3 s is past the curve's end at 1.2 s.
    Tick(bar, 1.3f);
    EXPECT_EQ(Models(bar, 9), 0u);
    // Opacity reaches every model.
    const float half = 0.5f;
    // The opacity is passed by address. No draw follows, so the models already recorded have to
    // change at once.
    IFrame::FrameSendRecord(IFrame::FrameFromId(bar), FRAME_MSG_OPACITY, (void*)&half, nullptr);
    EXPECT_EQ(Alpha(Layer(bar, 4)[0]), 127u);
    EXPECT_EQ(Alpha(Layer(bar, 8)[0]), 127u);
    FrameDestroy(bar);
}

TEST(UiCtlProgressColor, ColoursFadeToTheNewOne) {
    CFrameDriverHarness h;
    PlaceRoot();
    uint32_t bar = MakeBar(UiCtlProgressColorProc, 0, {10, 10, 210, 30}, 40);
    ASSERT_GE(Models(bar, 4), 1u);
    EXPECT_EQ(Models(bar, 8), 1u);
    EXPECT_EQ(Color(bar, 4), 0xFFFFFFFFu);
    const uint32_t blue = 0xFF0000FF, red = 0xFFFF0000;
    // Message 96 recolours layer 4 and 95 recolours layer 8, each with its own fade.
    FrameSendMsg(bar, UI_CTL_PROGRESS_MSG_96, (void*)&blue, nullptr);
    FrameSendMsg(bar, UI_CTL_PROGRESS_MSG_95, (void*)&red, nullptr);
    Tick(bar, 0.25f);
    // After 0.25 s of the half second, 0.25 s is left, which is what the fade function takes.
    EXPECT_EQ(Color(bar, 4), UiCtlProgressFadeColor(0xFFFFFFFF, blue, 0.25f));
    EXPECT_EQ(Color(bar, 8), UiCtlProgressFadeColor(0xFFFFFFFF, red, 0.25f));
    // A new colour fades from the one shown now.
    const uint32_t green = 0xFF00FF00;
    FrameSendMsg(bar, UI_CTL_PROGRESS_MSG_96, (void*)&green, nullptr);
    // A zero step must show the half-faded colour unchanged. Starting again from white or from
    // full blue would make the bar jump.
    Tick(bar, 0.0f);
    EXPECT_EQ(Color(bar, 4), UiCtlProgressFadeColor(0xFFFFFFFF, blue, 0.25f));
    Tick(bar, 0.6f);
    EXPECT_EQ(Color(bar, 4), green);
    EXPECT_EQ(Color(bar, 8), red);
    Send(bar, UI_CTL_PROGRESS_MSG_97, 1);
    Draw(0.016f);
    EXPECT_EQ(Models(bar, 6), 1u);
    FrameDestroy(bar);
}

TEST(UiCtlProgressThin, QuadsFollowTheValueAndFlashFades) {
    CFrameDriverHarness h;
    PlaceRoot();
    uint32_t bar = MakeBar(UiCtlProgressThinProc, 0, {10, 10, 112, 13}, 50);
    MathVec2 max = {1000, 100}, size;
    FrameGetDesiredSize(&size, bar, &max);
    // The height is counted in screen pixels, so it scales with the pixel unit.
    EXPECT_EQ(size.y, 3.0f * FrameGetPixelUnit());
    ASSERT_EQ(Models(bar, 0), 1u);
    ASSERT_EQ(Models(bar, 1), 1u);
    float x0 = 1e9f, x1 = -1e9f;
    // Measures the drawn width from the outermost vertices, so it holds whatever the order of the
    // corners.
    for (const Vertex& v : Vertices(Layer(bar, 1)[0])) x0 = std::min(x0, v.x), x1 = std::max(x1, v.x);
    EXPECT_EQ(x1 - x0, 50.0f * FrameGetPixelUnit());  // half of the 100 pixels inside the border
    const uint32_t teal = 0xFF208080;
    FrameSendMsg(bar, UI_CTL_PROGRESS_MSG_96, (void*)&teal, nullptr);
    // Read without a draw in between: the new colour reaches the fill at once, with no fade, and
    // the backing stays black.
    EXPECT_EQ(Color(bar, 1), teal);
    EXPECT_EQ(Color(bar, 0), 0xFF000000u);
    Send(bar, UI_CTL_PROGRESS_MSG_95, 0);
    EXPECT_EQ(Color(bar, 1), 0xFFFFFFFFu);
    // Three seconds in small steps let the flash die down until the fill is exactly its own colour
    // again.
    for (int i = 0; i < 180; ++i) Tick(bar, 1.0f / 60.0f);
    EXPECT_EQ(Color(bar, 1), teal);
    FrameDestroy(bar);
}

TEST(UiCtlProgressDeathTest, MisuseIsFatal) {
    const MathRect bar = {0, 0, 100, 16};
    MathRect out[2];
    // Each call breaks one rule and keeps the others, so the message shows which check stopped it:
    // a count of zero has no direction, the height must be positive, and the text width may be
    // zero but not negative.
    EXPECT_DEATH(UiCtlProgressPlaceArrows(out, &bar, 0, 16.0f, 0.0f), "0 != arrows");
    EXPECT_DEATH(UiCtlProgressPlaceArrows(out, &bar, 1, 0.0f, 0.0f), "arrowHeight > 0.0f");
    EXPECT_DEATH(UiCtlProgressPlaceArrows(out, &bar, 1, 16.0f, -1.0f), "textWidth >= 0.0f");
}
