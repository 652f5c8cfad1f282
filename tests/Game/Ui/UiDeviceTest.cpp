/*
 * Runs UiCreateDevice against a fake display back end and compares the modes it tried with the
 * expected list. SetUp fills the fake preferences and installs Answer as the hook; during a
 * creation Answer serves mode queries from the Script and writes each validation down as text
 * before it accepts or refuses it. The preferences, start flags and hook are global, so TearDown
 * resets them. The last two tests create no device: they check the lookup of mock profiles and the
 * verdict on video cards.
 */
#include "Game/Ui/UiDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Gr/Ddi/GrDdiRecords.h"
#include "Game/Param/Param.h"
#include "Game/Pref/Pref.h"
#include "support/FrameDriverHarness.h"
#include "support/fakes/FakeDdi.h"
#include "support/fakes/FakeUiPrefs.h"

// The game's device through the recording back end: the back end offers display modes and
// accepts or refuses each mode the device is validated with, and the test reads which modes
// were tried, in order.

namespace {

struct Offered {
    uint32_t width, height, bits, refresh;
};

// One validation as the back end saw it: "full 1024x768x32@0 ms0" or "window 1024x768 border2 ms0".
struct Script {
    // The mode number of a query is the index here. With no entries the first query is already out
    // of range, so the stored screen mode counts as not offered.
    std::vector<Offered> modes;
    std::vector<std::string> accepted;  // empty: accept the first try
    bool refuseAll = false;
    std::vector<std::string> tried;
};
// Answer is a plain function with no access to the fixture, so it reaches the current test's
// script through this pointer.
Script* s_script;

uint32_t Metric(uint32_t device, uint32_t metric) {
    uint32_t value = 0;
    g_fakeDdiQuery->DdiDeviceGetMetric(device, metric, &value);
    return value;
}

// Reads the device's own metrics at the moment of validation, so the text shows what was really
// asked for. The tests compare whole strings: a change of format here breaks the expected values
// and the entries of Script::accepted.
std::string Describe(uint32_t device) {
    uint32_t mode = GR_MODES;
    g_fakeDdiQuery->DdiDeviceGetMode(device, &mode);
    const std::string size = std::to_string(Metric(device, GR_METRIC_WIDTH)) + "x" +
                             std::to_string(Metric(device, GR_METRIC_HEIGHT));
    const std::string ms = " ms" + std::to_string(Metric(device, GR_METRIC_MULTISAMPLE));
    if (mode == GR_MODE_WINDOWED)
        return "window " + size + " border" + std::to_string(Metric(device, GR_METRIC_BORDERLESS)) + ms;
    return "full " + size + "x" + std::to_string(Metric(device, GR_METRIC_COLOR_BITS)) + "@" +
           std::to_string(Metric(device, GR_METRIC_FULLSCREEN_REFRESH)) + ms;
}

// Walks the batch by each record's own size. The first mode query or validation decides the result
// for the whole batch; other records are stepped over, and a batch of only those is OK.
uint32_t Answer(uint32_t, uint32_t device, const uint8_t* records, uint32_t bytes) {
    for (uint32_t at = 0; at + sizeof(DdiCommand) <= bytes;) {
        const DdiCommand head = DdiRecordLoad<DdiCommand>(records + at);
        // A size of zero would keep the walk on this record for ever.
        if (head.size < sizeof(DdiCommand)) break;
        if (head.command == DDI_CMD_ENUM_MODES) {
            const DdiCmdEnumModes query = DdiRecordLoad<DdiCmdEnumModes>(records + at);
            // An index past the list gets an error, and the query's outputs stay unwritten.
            if (query.mode >= s_script->modes.size()) return DDI_RESULT_OUT_OF_RANGE;
            const Offered& m = s_script->modes[query.mode];
            *query.width = m.width;
            *query.height = m.height;
            *query.colorBits = m.bits;
            *query.refreshRate = m.refresh;
            return DDI_RESULT_OK;
        }
        if (head.command == DDI_CMD_APPLY_CHANGES) {
            const std::string tried = Describe(device);
            // Recorded before the verdict, so refused modes appear in the list too.
            s_script->tried.push_back(tried);
            if (s_script->refuseAll) return DDI_RESULT_NO_DEVICE;
            if (s_script->accepted.empty()) return DDI_RESULT_OK;
            for (const std::string& ok : s_script->accepted)
                if (ok == tried) return DDI_RESULT_OK;
            return DDI_RESULT_NO_DEVICE;
        }
        at += head.size;
    }
    return DDI_RESULT_OK;
}

class UiDevice : public testing::Test {
protected:
    void SetUp() override {
        g_fakeUiPrefs = {};
        g_fakeUiPrefs.values[PREF_VALUE_SCREEN_SIZE_X] = 1280;
        g_fakeUiPrefs.values[UI_PREF_VALUE_SCREEN_SIZE_Y] = 1024;
        g_fakeUiPrefs.values[UI_PREF_VALUE_REFRESH] = 75;
        g_fakeUiPrefs.values[UI_PREF_VALUE_WINDOW_SIZE_X] = 1024;
        g_fakeUiPrefs.values[UI_PREF_VALUE_WINDOW_SIZE_Y] = 768;
        // This is the "ms2" at the end of the first try; the fallbacks use ms0.
        g_fakeUiPrefs.enums[PREF_ENUM_MULTI_SAMPLE] = 2;
        ParamSetFlag(PARAM_FLAG_GLES, 1);
        s_script = &m_script;
        g_fakeDdi.hook = Answer;
    }
    void TearDown() override {
        // The hook comes off while m_script, which it uses through s_script, still exists.
        g_fakeDdi.hook = nullptr;
        ParamSetFlag(PARAM_FLAG_GLES, 0);
        ParamSetFlag(PARAM_FLAG_WINDOWED, 0);
        g_fakeUiPrefs = {};
    }
    // The tries of one creation; the device is closed again.
    std::vector<std::string> Create(bool resetVideo, const UiMockDevice* mock, bool* created) {
        // The handle is expected even when every mode was refused, so a failed creation has a
        // device to close as well. The tries are not cleared here: a second call in the same test
        // also returns those of the first.
        HGrDevice device = nullptr;
        *created = UiCreateDevice(&device, resetVideo, mock);
        EXPECT_NE(device, nullptr);
        if (device) HandleClose(HandleOf(device));
        return m_script.tried;
    }

    CFrameDriverHarness m_harness;  // the interactive context the device needs
    Script m_script;
};

using Tries = std::vector<std::string>;

TEST_F(UiDevice, FullScreenTakesTheStoredModeWhenOffered) {
    struct Case {
        const char* what;
        std::vector<Offered> modes;
        bool resetVideo;
        const char* want;
    };
    // Only 24-bit modes match: 1280x1024x32@75 is passed over in the second and third rows.
    // Without a 24-bit entry of the stored size the try is 800x600, and the refresh is 0 unless
    // the stored 75 is offered with that size.
    const Case cases[] = {
        {"stored size and refresh offered", {{1024, 768, 24, 60}, {1280, 1024, 24, 60}, {1280, 1024, 24, 75}}, false,
         "full 1280x1024x24@75 ms2"},
        // Another refresh of the stored size is not taken: the display's own is.
        {"refresh not offered", {{1280, 1024, 24, 60}, {1280, 1024, 32, 75}}, false, "full 1280x1024x24@0 ms2"},
        {"size not offered at 24 bits", {{1280, 1024, 32, 75}}, false, "full 800x600x24@0 ms2"},
        {"start keys held", {{1280, 1024, 24, 75}}, true, "full 800x600x24@0 ms2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Assigning keeps the address that s_script holds, and drops the tries of the row before.
        m_script = {};
        m_script.modes = c.modes;
        bool created = false;
        EXPECT_EQ(Create(c.resetVideo, nullptr, &created), Tries{c.want});
        EXPECT_TRUE(created);
    }
}

TEST_F(UiDevice, WindowedTakesTheStoredWindowAndBorder) {
    g_fakeUiPrefs.flags[PREF_FLAG_WINDOWED] = 1;
    g_fakeUiPrefs.values[UI_PREF_VALUE_SCREEN_BORDERLESS] = 1;
    bool created = false;
    EXPECT_EQ(Create(false, nullptr, &created), Tries{"window 1024x768 border1 ms2"});
    EXPECT_TRUE(created);
}

TEST_F(UiDevice, TheOldWindowedFullScreenSettingBecomesBorderlessOnce) {
    g_fakeUiPrefs.flags[PREF_FLAG_WINDOWED] = 1;
    g_fakeUiPrefs.flags[UI_PREF_FLAG_WINDOWED_FULLSCREEN] = 1;
    bool created = false;
    EXPECT_EQ(Create(false, nullptr, &created), Tries{"window 1024x768 border2 ms2"});
    // The setting moves over: the border value becomes 2 and the old flag 0, which leaves nothing
    // to convert the next time.
    EXPECT_EQ(g_fakeUiPrefs.values[UI_PREF_VALUE_SCREEN_BORDERLESS], 2u);
    EXPECT_EQ(g_fakeUiPrefs.flags[UI_PREF_FLAG_WINDOWED_FULLSCREEN], 0u);
}

TEST_F(UiDevice, TheWindowedSwitchAndAMockDeviceAskForAWindow) {
    ParamSetFlag(PARAM_FLAG_WINDOWED, 1);
    bool created = false;
    EXPECT_EQ(Create(false, nullptr, &created), Tries{"window 1024x768 border0 ms2"});
    // With the switch off and the stored windowed flag still 0, the window can only come from the
    // mock device. Its 1280x800 also replaces the stored 1024x768.
    ParamSetFlag(PARAM_FLAG_WINDOWED, 0);
    m_script.tried.clear();
    EXPECT_EQ(Create(false, UiFindMockDevice(u"steamdeck"), &created), Tries{"window 1280x800 border0 ms2"});
}

TEST_F(UiDevice, RefusedModesFallBackToPlainerFullScreenModes) {
    // No modes are offered, so the first try is 800x600x24 and not the stored size. The accepted
    // mode is the fifth try, so the list must end there and 640x480 is not reached.
    m_script.accepted = {"full 800x600x16@0 ms0"};
    bool created = false;
    EXPECT_EQ(Create(false, nullptr, &created),
              (Tries{"full 800x600x24@0 ms2", "full 1024x768x32@0 ms0", "full 1024x768x16@0 ms0",
                     "full 800x600x32@0 ms0", "full 800x600x16@0 ms0"}));
    EXPECT_TRUE(created);
}

TEST_F(UiDevice, EveryModeRefusedFailsAfterTheLastFallback) {
    g_fakeUiPrefs.flags[PREF_FLAG_WINDOWED] = 1;
    m_script.refuseAll = true;
    bool created = true;
    const Tries tried = Create(false, nullptr, &created);
    EXPECT_FALSE(created);
    // The stored window is tried once, then five full screen fallbacks follow, down to 640x480x16.
    ASSERT_EQ(tried.size(), 6u);
    EXPECT_EQ(tried.front(), "window 1024x768 border0 ms2");
    EXPECT_EQ(tried.back(), "full 640x480x16@0 ms0");
}

TEST(UiMockDevice, OnlyAKnownNameGivesAProfile) {
    EXPECT_EQ(UiFindMockDevice(nullptr), nullptr);
    EXPECT_EQ(UiFindMockDevice(u""), nullptr);
    EXPECT_EQ(UiFindMockDevice(u"SteamDock"), nullptr);
    // Letter case does not matter: the windowed test finds a profile of the same 1280x800 by the
    // lower-case name.
    const UiMockDevice* deck = UiFindMockDevice(u"STEAMDECK");
    ASSERT_NE(deck, nullptr);
    EXPECT_EQ(deck->width, 1280u);
    EXPECT_EQ(deck->height, 800u);
    EXPECT_EQ(deck->dpi, 96u);
    EXPECT_EQ(deck->uiSize, 2);
    // Looking a profile up does not by itself make the game report this device.
    EXPECT_FALSE(UiIsSteamDeck());
}

// The card tables against the last card seen: refused cards always, warned ones once.
TEST(UiVideoCard, TablesAndTheLastDeviceDecideWhetherToAsk) {
    struct Case {
        uint32_t vendor, device;
        UiVideoCardVerdict want;
        uint32_t lastAfter;
    };
    // The rows share one stored device id and must stay in this order: the fifth is OK only
    // because the fourth stored 0x7125. A card that passes is stored too, as 0x4c58 shows, while a
    // refused one leaves the old id in place.
    const Case cases[] = {
        {0, 0, UI_VIDEO_CARD_OK, 0},                          // a software renderer: no ids, no row
        {0x10de, 0x002c, UI_VIDEO_CARD_REFUSED, 0},           // refused, and not remembered
        {0x10de, 0x002c, UI_VIDEO_CARD_REFUSED, 0},           // asked again
        {0x8086, 0x7125, UI_VIDEO_CARD_WARNED, 0x7125},       // warned the first time
        {0x8086, 0x7125, UI_VIDEO_CARD_OK, 0x7125},           // not again for the same card
        {0x1002, 0x4c58, UI_VIDEO_CARD_OK, 0x4c58},           // between two warned rows
        {0x10de, 0x0155, UI_VIDEO_CARD_WARNED, 0x0155},       // another card: warned again
        {0x5333, 0x8d04, UI_VIDEO_CARD_REFUSED, 0x0155},
        {0x1002, 0x0155, UI_VIDEO_CARD_OK, 0x0155},           // the same device id of another vendor
    };
    // The first row needs a stored id of 0, whatever ran before.
    g_fakeUiPrefs = {};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.vendor << ":" << c.device);
        EXPECT_EQ(UiCheckVideoCard(c.vendor, c.device), c.want);
        EXPECT_EQ(g_fakeUiPrefs.values[UI_PREF_VALUE_LAST_DEVICE], c.lastAfter);
    }
    g_fakeUiPrefs = {};
}

}  // namespace
