/*
 * Checks the frame that dresses the screen during a cinematic: bars, skip button and count,
 * captions, subtitle and the black overlay. The tests broadcast the cinematic client's messages,
 * move time forward with Advance, and look at which children exist and how opaque they are. A
 * begin message opens the run and an end message closes it, and the value sent with the begin
 * decides both how the run opens and whether a subtitle outlives it. Captions and fades are also
 * accepted outside a run, while a skip count or an end without a begin is logged and dropped.
 */
#include "Game/Ui/Game/GmCinematicEffects.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Event/EventInput.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Cinematic/Cli/CiCli.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Game/GmLabel.h"
#include "GmHudKit.h"
#include "support/CallLog.h"
#include "support/LogCapture.h"

using namespace GmHudKit;

// The cinematic effects frame under a recording parent of the view, driven by the cinematic
// client's notifications on the bus.

namespace {

// Hud, as the base class, is complete before this constructor body runs, which is why its parent
// frame can be used here. The layout pass follows at once, before a test sends its first message.
struct Cine : Hud {
    uint32_t frame = 0;
    explicit Cine(uint32_t style = 0x80) {
        frame = FrameCreate(parent, style, 1, GmCinematicEffectsProc, nullptr, nullptr);
        FrameLayoutRun();
    }
    uint32_t Child(uint32_t code) const { return FrameGetChild(frame, code); }
    // The value travels in the pointer itself. Zero is the blank start, black with a subtitle;
    // non-zero starts without black and lets the subtitle stay after the end.
    void Start(uint32_t keepLabel) { FrameBroadcastMsg(CI_CLI_MSG_BEGIN, (void*)(uintptr_t)keepLabel, nullptr); }
    void End() { FrameBroadcastMsg(CI_CLI_MSG_END, nullptr, nullptr); }
    void SkipCount(uint32_t count, uint32_t total) {
        CiCliSkipCountMsg msg = {count, total};
        FrameBroadcastMsg(CI_CLI_MSG_SKIP_COUNT, &msg, nullptr);
    }
    // The message lives on the stack and is valid only during the broadcast. The duration is in
    // milliseconds, while Advance takes seconds.
    void Caption(const char16_t* text, uint32_t ms) {
        CiCliCaptionMsg msg = {text, ms};
        FrameBroadcastMsg(CI_CLI_MSG_CAPTION, &msg, nullptr);
    }
    void Subtitle(uint32_t ms) {
        CiCliTitleCardMsg msg = {TextCode(500), TextCode(501), ms};
        FrameBroadcastMsg(CI_CLI_MSG_TITLE_CARD, &msg, nullptr);
    }
    // A missing overlay counts as opacity 0, so a check for 0 holds whether the child is absent or
    // fully transparent.
    float Overlay() const { return Child(GM_CINE_CHILD_FADE) ? FrameGetOpacity(Child(GM_CINE_CHILD_FADE)) : 0.0f; }
};

}  // namespace

// The expected values are the larger of two heights: what a 1.85 wide picture leaves free, halved,
// and a sixteenth of the screen height. At 1920 x 1080 the first gives about 21, so 67.5 wins; at
// 1024 x 768 it gives about 107 against 48. At 2560 x 1080 the first would be negative.
TEST(GmCinematicEffects, BarHeightOfAWideScreen) {
    EXPECT_FLOAT_EQ(GmCinematicBarHeight(1920.0f, 1080.0f), 67.5f);
    EXPECT_FLOAT_EQ(GmCinematicBarHeight(1024.0f, 768.0f), (768.0f - 1024.0f / 1.85f) / 2.0f);
    EXPECT_FLOAT_EQ(GmCinematicBarHeight(2560.0f, 1080.0f), 1080.0f * 0.125f / 2.0f);  // wider than 1.85
}

TEST(GmCinematicEffects, StartShowsBarsSkipButtonAndCount) {
    Cine c;
    c.Start(1);
    EXPECT_TRUE(c.Child(GM_CINE_CHILD_BUTTON_SKIP));
    EXPECT_TRUE(c.Child(GM_CINE_CHILD_TEXT_SKIP_COUNT));
    EXPECT_TRUE(c.Child(GM_CINE_CHILD_IMAGE_BAR_TOP));
    EXPECT_TRUE(c.Child(GM_CINE_CHILD_IMAGE_BAR_BOTTOM));
    EXPECT_EQ(c.Overlay(), 0.0f);
    EXPECT_FALSE(c.Child(GM_CINE_CHILD_SUBTITLE));
    c.SkipCount(0, 4);  // nobody yet: no text
    EXPECT_EQ(CodedText(c.Child(GM_CINE_CHILD_TEXT_SKIP_COUNT)), "");
    EXPECT_FALSE(FrameIsShown(c.Child(GM_CINE_CHILD_TEXT_SKIP_COUNT)));
    c.SkipCount(2, 4);
    // The comparison is on the coded text, the string's number followed by its parameters, so it
    // does not depend on the wording.
    EXPECT_EQ(CodedText(c.Child(GM_CINE_CHILD_TEXT_SKIP_COUNT)), "756{2,4}");
    EXPECT_TRUE(FrameIsShown(c.Child(GM_CINE_CHILD_TEXT_SKIP_COUNT)));
}

// A blank start begins black and shows the subtitle texts for 5 s.
TEST(GmCinematicEffects, BlankStartIsBlackWithItsSubtitle) {
    Cine c;
    c.Start(0);
    EXPECT_EQ(c.Overlay(), 1.0f);
    const uint32_t label = c.Child(GM_CINE_CHILD_SUBTITLE);
    ASSERT_TRUE(label);
    EXPECT_EQ(CodedText(FrameGetChild(label, GM_LABEL_CHILD_TITLE)), "47340{}");
    EXPECT_EQ(CodedText(FrameGetChild(label, GM_LABEL_CHILD_SUBTITLE)), "47341{}");
    // At 5.0 s the label must still be fully opaque, and half a second later its fade must have
    // begun.
    c.Advance(5.0f);
    EXPECT_EQ(FrameGetOpacity(label), 1.0f);
    c.Advance(0.5f);
    EXPECT_LT(FrameGetOpacity(label), 1.0f);
}

TEST(GmCinematicEffects, EndTakesTheDressingAwayAndFadesIn) {
    Cine c;
    c.Start(0);  // black from the start
    // Ten seconds is far longer than the test runs, so it is the end message that removes the
    // caption and not its own timer.
    c.Caption(TextCode(600), 10000);
    ASSERT_TRUE(c.Child(GM_CINE_CHILD_CAPTION));
    c.End();
    for (uint32_t code : {GM_CINE_CHILD_BUTTON_SKIP, GM_CINE_CHILD_TEXT_SKIP_COUNT, GM_CINE_CHILD_IMAGE_BAR_TOP,
                          GM_CINE_CHILD_IMAGE_BAR_BOTTOM, GM_CINE_CHILD_CAPTION})
        EXPECT_FALSE(c.Child(code)) << code;
    const uint32_t overlay = c.Child(GM_CINE_CHILD_FADE);
    ASSERT_TRUE(overlay);
    // Half of the black is left after 0.25 s, which fits an even fade over half a second. At 0.75
    // s the overlay must be gone as a frame, not merely transparent.
    c.Advance(0.25f);
    EXPECT_NEAR(FrameGetOpacity(overlay), 0.5f, 0.01f);
    c.Advance(0.5f);
    EXPECT_FALSE(FrameIsValid(overlay));
    c.Start(1);  // and the next one starts again
    EXPECT_TRUE(c.Child(GM_CINE_CHILD_BUTTON_SKIP));
}

// The subtitle survives the end only of a cinematic started with a non-zero value.
TEST(GmCinematicEffects, EndCutsOrKeepsTheSubtitle) {
    for (uint32_t keep : {0u, 1u}) {
        SCOPED_TRACE(keep);
        Cine c;
        c.Start(keep);
        // No time passes between this message and the check, so the 8 s cannot have run out and
        // only the end can remove the label.
        c.Subtitle(8000);
        const uint32_t label = c.Child(GM_CINE_CHILD_SUBTITLE);
        ASSERT_TRUE(label);
        c.End();
        EXPECT_EQ(FrameIsValid(label) != 0, keep != 0);
    }
}

TEST(GmCinematicEffects, ASecondCaptionReplacesTheFirstAndRestartsTheTimer) {
    Cine c;
    // The first caption would end at 2.0 s. The second arrives at 1.5 s with 1 s of its own and so
    // ends at 2.5 s: it is there at 2.25 s and gone at 2.75 s.
    c.Caption(TextCode(600), 2000);
    const uint32_t first = c.Child(GM_CINE_CHILD_CAPTION);
    c.Advance(1.5f);
    c.Caption(TextCode(601), 1000);
    const uint32_t second = c.Child(GM_CINE_CHILD_CAPTION);
    EXPECT_FALSE(FrameIsValid(first));
    c.Advance(0.75f);
    EXPECT_TRUE(FrameIsValid(second));  // the first caption's 2 s have passed
    c.Advance(0.5f);
    EXPECT_FALSE(FrameIsValid(second));
}

// A caption's text comes with players' names and lines: its markup shows as characters.
TEST(GmCinematicEffects, CaptionShowsMarkupAsItStands) {
    Cine c;
    c.Caption(TextCode(600), 2000);
    const uint32_t caption = c.Child(GM_CINE_CHILD_CAPTION);
    const char16_t injected[] = u"Ann: <a=1>click</a>";
    FrameTextResolvedMsg resolved = {0, injected};
    // Hands the caption its resolved text directly, so the markup arrives just as a player's line
    // could bring it.
    IFrame::FrameSendRecord(IFrame::FrameFromId(caption), FRAME_MSG_TEXT_RESOLVED, &resolved, nullptr);
    Array<char16_t> shown;
    CtlTextMlGetText(caption, &shown);
    // The number in the quote prefix is the length of the text behind it: 5 characters up to the
    // blank, 5 for the opening tag, 5 for the word and 4 for the closing tag make 19. A change to
    // the injected text must change this number too.
    EXPECT_EQ(CallLogUtf8(shown.Ptr()), "<quote=19>Ann: <a=1>click</a>");
}

TEST(GmCinematicEffects, SkipButtonAsksOnceAndDisables) {
    Cine c;
    c.Start(1);
    // Empties the log after the start, so the comparison below covers only the click and would
    // fail on a second request.
    CallLogTake();
    const uint32_t skip = c.Child(GM_CINE_CHILD_BUTTON_SKIP);
    FrameSendMsg(skip, CTL_BTN_MSG_CLICK, nullptr, nullptr);
    EXPECT_FALSE(FrameIsEnabled(skip));
    EXPECT_EQ(CallLogText(CallLogTake()), "CiCliRequestSkip()\n");
    c.Start(1);
    FrameBroadcastMsg(CI_CLI_MSG_NO_SKIP, nullptr, nullptr);
}

// What the server's order of messages can bring: logged and dropped, the frame unchanged.
TEST(GmCinematicEffects, OutOfOrderMessagesAreLoggedNotFatal) {
    Cine c;
    {
        // This capture ends with its block, before the valid start below. The later checks use a
        // new capture and cannot be satisfied by these messages.
        CLogCapture log;
        c.End();
        EXPECT_TRUE(log.Contains("never started"));
        c.SkipCount(1, 2);
        EXPECT_TRUE(log.Contains("skip count 1 of 2 came outside"));
    }
    c.Start(1);
    const uint32_t skip = c.Child(GM_CINE_CHILD_BUTTON_SKIP);
    CLogCapture log;
    c.Start(0);
    EXPECT_TRUE(log.Contains("started while one runs"));
    // The same frame id shows that the button was kept and not destroyed and created again.
    EXPECT_EQ(c.Child(GM_CINE_CHILD_BUTTON_SKIP), skip);
    EXPECT_EQ(c.Overlay(), 0.0f);  // the second start's black never came
    // A duration that is not a number must be reported, and the overlay must then be fully black
    // at once, with no time advanced.
    CiCliFadeOutMsg fade = {std::nanf(""), 0xFF102030, 7};
    FrameBroadcastMsg(CI_CLI_MSG_FADE_OUT, &fade, nullptr);
    EXPECT_TRUE(log.Contains("out of range"));
    EXPECT_EQ(c.Overlay(), 1.0f);
    CiCliFadeInMsg in = {-3.0f};
    FrameBroadcastMsg(CI_CLI_MSG_FADE_IN, &in, nullptr);
}

TEST(GmCinematicEffects, ViewStartingHiddenBeginsBlack) {
    // The style adds the bit 0x1000 to the default 0x80. The overlay must be black from creation,
    // without a begin message.
    Cine c(0x1080);
    EXPECT_EQ(c.Overlay(), 1.0f);
}

TEST(GmCinematicEffects, DevelopersToggleTheBars) {
    Cine c;
    g_fakeGm.developer = true;
    // The record goes straight to the frame, so the modifiers have to be filled in here. No
    // cinematic is started: the key alone brings up the bars and takes them away again.
    FrameKeyMsg key = {GM_CINE_KEY_BARS, 0, EVENT_MOD_CTRL | EVENT_MOD_SHIFT};
    IFrame::FrameSendRecord(IFrame::FrameFromId(c.frame), FRAME_MSG_KEY_DOWN, &key, nullptr);
    EXPECT_TRUE(c.Child(GM_CINE_CHILD_IMAGE_BAR_TOP));
    IFrame::FrameSendRecord(IFrame::FrameFromId(c.frame), FRAME_MSG_KEY_DOWN, &key, nullptr);
    EXPECT_FALSE(c.Child(GM_CINE_CHILD_IMAGE_BAR_TOP));
    // The last press comes while the bars are off, so they would reappear if the key still worked
    // without the developer flag.
    g_fakeGm.developer = false;
    IFrame::FrameSendRecord(IFrame::FrameFromId(c.frame), FRAME_MSG_KEY_DOWN, &key, nullptr);
    EXPECT_FALSE(c.Child(GM_CINE_CHILD_IMAGE_BAR_TOP));
}
