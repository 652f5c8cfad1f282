/*
 * Checks the panel's rows by broadcasting messages to it and reading the resulting child frames
 * back. Each test makes its own Panel, whose constructor resets the shared fake knobs before
 * creating the frame, so a test sets its knobs only after that. The helpers then broadcast one
 * notification each, and rows are looked up by child code straight afterwards, without a frame
 * being run. Clocks move only when the driver is run.
 */
#include "Game/Ui/Game/GmMissionStatus.h"

#include <gtest/gtest.h>

#include <string>

#include "Base/Rtl/Array.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Party/Cli/PartyCli.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarness.h"
#include "support/FrameHarnessText.h"
#include "support/FrameHarnessWaitingTexts.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeGmStatusReads.h"
#include "support/fakes/FakeScoreReads.h"

// The mission status panel fed the party and mission clients' notifications: which rows
// exist, what their clocks say, when the start button flashes and when the score boxes hide.

namespace {

struct Panel {
    // Declared first so that it exists before the constructor body creates the panel and is still
    // alive when the destructor destroys it.
    CFrameDriverHarness driver{1024, 768};
    uint32_t panel = 0;
    Panel() {
        g_fakeGmStatus = FakeGmStatusKnobs();
        g_fakeScore = FakeScoreKnobs();
        FrameTestWaitingTexts();
        FrameKit::PlaceRoot();
        panel = FrameCreate(0, FRAME_STYLE_FILL, 91, GmMissionStatusProc, nullptr, u"MissionStatus");
        FrameLayoutRun();
    }
    ~Panel() { FrameDestroy(panel); }
    // Zero seconds gives a row without a clock; an empty text takes the row away.
    void Redirect(const char16_t* text, uint32_t seconds) {
        PartyCliTextNote note = {text, 0, seconds};
        FrameBroadcastMsg(0x1000012D, &note, nullptr);
    }
    void PartyWait(const char16_t* text, uint32_t flags, uint32_t seconds) {
        MissionCliTournNotice note = {text, flags, 0, seconds};
        FrameBroadcastMsg(0x1000013D, &note, nullptr);
    }
    void Clock() {
        MissionCliClockNote note = {0, 0, TextCode(900)};
        FrameBroadcastMsg(MISSION_NOTIFY_CLOCK, &note, nullptr);
    }
    uint32_t Row(uint32_t code) const { return FrameGetChild(panel, code); }
    // Gives the text's code with its parameters in braces: code 31896 with minutes 00 and seconds
    // 31 reads 31896{"00","31"}. A child without text gives an empty string.
    std::string Text(uint32_t row, uint32_t child) const {
        Array<char16_t> coded(64);
        CtlTextGetCodedText(FrameGetChild(Row(row), child), &coded);
        return coded.Count() ? FrameTestReadableText(coded.Ptr()) : std::string();
    }
    bool ScoreShown() const { return FrameIsShown(Row(GM_STATUS_CHILD_SCORE)); }
};

}  // namespace

TEST(GmMissionStatus, ARedirectWithoutSecondsHasNoClockAndHidesTheScoreBoxes) {
    Panel p;
    const std::u16string text = TextCode(910);
    EXPECT_TRUE(p.ScoreShown());
    p.Redirect(text.c_str(), 0);
    ASSERT_TRUE(p.Row(GM_STATUS_CHILD_REDIRECT));
    EXPECT_EQ(p.Text(GM_STATUS_CHILD_REDIRECT, GM_STATUS_ROW_CHILD_TEXT), "910{}");
    EXPECT_FALSE(FrameGetChild(p.Row(GM_STATUS_CHILD_REDIRECT), GM_STATUS_ROW_CHILD_CLOCK));
    EXPECT_FALSE(p.ScoreShown());
    p.Redirect(u"", 0);
    EXPECT_FALSE(p.Row(GM_STATUS_CHILD_REDIRECT));
    EXPECT_TRUE(p.ScoreShown());
}

TEST(GmMissionStatus, TheStartButtonFlashesFromThirtySecondsLeft) {
    Panel p;
    const std::u16string text = TextCode(911);
    p.PartyWait(text.c_str(), 1, 31);  // the start button, counting down from 31 s
    const uint32_t row = p.Row(GM_STATUS_CHILD_PARTY_WAIT);
    const uint32_t before = FrameGetChild(row, GM_STATUS_ROW_CHILD_START);
    ASSERT_TRUE(before);
    EXPECT_EQ(p.Text(GM_STATUS_CHILD_PARTY_WAIT, GM_STATUS_ROW_CHILD_CLOCK), "31896{\"00\",\"31\"}");
    // A quarter second is not enough to reach 30, so the button must still be the same frame. The
    // three runs that follow complete the full second.
    p.driver.Run(250);
    EXPECT_EQ(FrameGetChild(row, GM_STATUS_ROW_CHILD_START), before);
    for (int i = 0; i < 3; ++i) p.driver.Run(250);  // 30 s left: made again, flashing
    EXPECT_EQ(p.Text(GM_STATUS_CHILD_PARTY_WAIT, GM_STATUS_ROW_CHILD_CLOCK), "31896{\"00\",\"30\"}");
    EXPECT_NE(FrameGetChild(row, GM_STATUS_ROW_CHILD_START), before);
    // 200 runs of 250 ms are 50 s, well past the 30 left: the clock must stop at zero and not wrap
    // below it.
    for (int i = 0; i < 200; ++i) p.driver.Run(250);
    EXPECT_EQ(p.Text(GM_STATUS_CHILD_PARTY_WAIT, GM_STATUS_ROW_CHILD_CLOCK), "31896{\"00\",\"00\"}");
}

TEST(GmMissionStatus, ClocksTakeTheHoursFormFromAnHour) {
    Panel p;
    const std::u16string text = TextCode(912);
    // 3599 s is 59 minutes and 59 seconds, the last value of the two-part text; one second more
    // switches to text 31895 with three parts.
    p.PartyWait(text.c_str(), 0, 3599);
    EXPECT_EQ(p.Text(GM_STATUS_CHILD_PARTY_WAIT, GM_STATUS_ROW_CHILD_CLOCK), "31896{\"59\",\"59\"}");
    p.PartyWait(text.c_str(), 0, 3600);
    EXPECT_EQ(p.Text(GM_STATUS_CHILD_PARTY_WAIT, GM_STATUS_ROW_CHILD_CLOCK), "31895{\"01\",\"00\",\"00\"}");
}

TEST(GmMissionStatus, AThirdRowReplacesTheOldestOfTheOtherTwo) {
    Panel p;
    const std::u16string text = TextCode(913);
    p.Redirect(text.c_str(), 5);
    p.PartyWait(text.c_str(), 0, 0);
    // The capture starts before the third row arrives, so that it holds the line logged when the
    // redirect, the older of the two rows, is dropped.
    CLogCapture log;
    p.Clock();
    EXPECT_FALSE(p.Row(GM_STATUS_CHILD_REDIRECT));
    EXPECT_TRUE(p.Row(GM_STATUS_CHILD_PARTY_WAIT));
    EXPECT_TRUE(p.Row(GM_STATUS_CHILD_CLOCK));
    EXPECT_TRUE(log.Contains("third row"));
    p.driver.Run(250);  // the layout copes with what is left
}

TEST(GmMissionStatus, AMemberSeesTheLeaderNoticeWhenThePartyTurnsReady) {
    Panel p;
    g_fakeGmStatus.ready = true;
    // The broadcast passes the state by address. Here ready comes from the knob, while the later
    // message 0x10000118 carries it in the state: 0 removes the notice.
    uint32_t state = 0;
    FrameBroadcastMsg(0x10000130, &state, nullptr);
    EXPECT_EQ(p.Text(GM_STATUS_CHILD_REDIRECT, GM_STATUS_ROW_CHILD_TEXT), "59834{\"Thorn\"}");
    state = 0;
    FrameBroadcastMsg(0x10000118, &state, nullptr);
    EXPECT_FALSE(p.Row(GM_STATUS_CHILD_REDIRECT));
    // The row is already gone at this point, so its absence after a state of 1 shows that none was
    // added for the leader.
    g_fakeGmStatus.leader = true;  // the leader is told nothing
    state = 1;
    FrameBroadcastMsg(0x10000118, &state, nullptr);
    EXPECT_FALSE(p.Row(GM_STATUS_CHILD_REDIRECT));
}
