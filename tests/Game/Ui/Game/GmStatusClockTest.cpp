#include "Game/Ui/Game/GmStatusClock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Base/Os/Win32/OsTime.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstTime.h"
#include "Game/Pref/Pref.h"
#include "support/FrameHarness.h"
#include "support/FrameHarnessText.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

// The HUD's status clock: which time it shows for each mode, in which format, and how soon a
// new mode shows.

namespace {
constexpr uint64_t SERVER_TIME = 133485952200000000ull;  // 2024-01-01 15:07 UTC as a file time
}  // namespace

namespace {

// One string file the texts wait on: nothing loads it, so coded texts stay as set.
void NoDownload(uint32_t) {}
void WaitingTexts() {
    static bool s_done = false;  // the text context outlives the harnesses
    if (s_done) return;
    s_done = true;
    static const char16_t PATH[] = {1, 1, 0};
    static const char16_t* const PATHS[] = {PATH};
    TextSetDownloadFunc(NoDownload, 4096);
    TextSetLanguageFiles(TextGetLanguage(), 1, PATHS);
}

}  // namespace

TEST(GmStatusClock, ModeChoosesTheTimeAndItsConversion) {
    struct Case {
        uint32_t mode;
        GmStatusClockShown want;
    };
    const Case cases[] = {
        {0, {false, 0, CONST_TIME_CLOCK_AM_PM}},
        {1, {true, 100, CONST_TIME_CLOCK_AM_PM}},
        {2, {true, 200, CONST_TIME_CLOCK_AM_PM | CONST_TIME_CLOCK_UTC}},
        {3, {false, 0, CONST_TIME_CLOCK_AM_PM}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        GmStatusClockShown got = GmStatusClockGetShown(c.mode, CONST_TIME_CLOCK_AM_PM, 100, 200);
        EXPECT_EQ(got.shown, c.want.shown);
        EXPECT_EQ(got.time, c.want.time);
        EXPECT_EQ(got.flags, c.want.flags);
    }
}

TEST(GmStatusClock, TwentyFourHourLocaleHasNoMarker) {
    CFrameHarness frames;
    WaitingTexts();
    // The C locale's time format is "%H:%M:%S".
    setenv("LC_ALL", "C", 1);
    g_fakeUiPrefs = FakeUiPrefKnobs();
    g_fakeUiPrefs.values[GM_STATUS_CLOCK_PREF_MODE] = GM_STATUS_CLOCK_MODE_SERVER;
    g_fakeUi.serverTime = SERVER_TIME;
    const uint32_t clock = FrameCreate(1, 0x800, 16, GmStatusClockProc, nullptr, u"StClock");
    IFrame::FrameTimersAdvance(1.0f);
    const uint32_t text = FrameGetChild(clock, 0);
    EXPECT_TRUE(FrameIsShown(text));
    Array<char16_t> coded;
    CtlTextGetCodedText(text, &coded);
    ASSERT_GT(coded.Count(), 0u);
    // The afternoon hour as it stands, and no third (marker) parameter.
    const std::string shown = FrameTestReadableText(coded.Ptr());
    EXPECT_NE(shown.find("\"15\",\"07\""), std::string::npos) << shown;
    EXPECT_EQ(shown, FrameTestReadableText(ConstTimeFormatClock(SERVER_TIME,
                                                                CONST_TIME_CLOCK_24_HOUR | CONST_TIME_CLOCK_UTC |
                                                                    (OsTimeGetClockFormat() & CONST_TIME_CLOCK_TWO_DIGITS))));
    unsetenv("LC_ALL");
    FrameDestroy(clock);
}

TEST(GmStatusClock, NewModeShowsAtTheNextFrame) {
    CFrameHarness frames;
    WaitingTexts();
    g_fakeUiPrefs = FakeUiPrefKnobs();
    g_fakeUiPrefs.values[GM_STATUS_CLOCK_PREF_MODE] = 0;
    const uint32_t clock = FrameCreate(1, 0x800, 16, GmStatusClockProc, nullptr, u"StClock");
    const uint32_t text = FrameGetChild(clock, 0);
    ASSERT_NE(text, 0u);
    IFrame::FrameTimersAdvance(1.0f);
    EXPECT_FALSE(FrameIsShown(text));

    g_fakeUiPrefs.values[GM_STATUS_CLOCK_PREF_MODE] = 1;
    PrNotify note = {GM_STATUS_CLOCK_PREF_MODE, 1};
    FrameBroadcastMsg(UI_MSG_PREF_VALUE_CHANGED, &note, nullptr);
    // Well within the second: the next frame ticks.
    IFrame::FrameTimersAdvance(0.016f);
    EXPECT_TRUE(FrameIsShown(text));
    Array<char16_t> coded;
    CtlTextGetCodedText(text, &coded);
    EXPECT_GT(coded.Count(), 0u);

    // Another preference changes nothing before the second is up.
    g_fakeUiPrefs.values[GM_STATUS_CLOCK_PREF_MODE] = 0;
    PrNotify other = {GM_STATUS_CLOCK_PREF_MODE + 1, 1};
    FrameBroadcastMsg(UI_MSG_PREF_VALUE_CHANGED, &other, nullptr);
    IFrame::FrameTimersAdvance(0.016f);
    EXPECT_TRUE(FrameIsShown(text));
    IFrame::FrameTimersAdvance(1.0f);
    EXPECT_FALSE(FrameIsShown(text));
    FrameDestroy(clock);
}
