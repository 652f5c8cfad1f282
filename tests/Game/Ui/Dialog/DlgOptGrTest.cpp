/*
 * Drives the graphics page through its lists, slider and message boxes, and checks what reached
 * the back end, the preference fakes and the open frames. A choice travels from the page to the
 * device and on to Answer, which is hooked into the fake back end and replies from the Script that
 * s_script points to. Modes and device metrics have to be set before Open, because the page builds
 * its lists from them. Open then empties the log of tried settings and the call log, so the
 * expectations cover later actions alone.
 */
#include "Game/Ui/Dialog/DlgOptGr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlSlider.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Dialog/DlgMsg.h"
#include "Engine/Frame/FrameDriver.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/Ddi/GrDdiRecords.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/UiDevice.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessText.h"
#include "support/fakes/FakeDdi.h"
#include "support/fakes/FakeOptNeighbours.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

// The graphics page under a recording parent on the recording device: the back end lists
// the display modes of the script and accepts or refuses each validation; the test reads
// what was validated ("window border2 ms0", "full 1280x1024@75 ms0").

namespace {

// One mode of the pretended display. The same size and rate may come at several bit depths, which
// the page has to merge or drop.
struct Offered {
    uint32_t width, height, bits, refresh;
};

// Both input and output: the test fills modes, refused and refuseAll, and Answer appends to tried.
// An entry of refused has to equal Describe's text letter for letter.
struct Script {
    std::vector<Offered> modes;
    std::vector<std::string> refused;  // validations the back end refuses
    bool refuseAll = false;
    std::vector<std::string> tried;
};
// The hook is a plain function with no fixture at hand, so it finds the script here. Not owned: it
// points into the running test, and TearDown unhooks Answer before that object goes away.
Script* s_script;

// Asks the back end and not the GrDevice layer, so Describe tells what was handed down; 0 when the
// query leaves the value alone.
uint32_t BackMetric(uint32_t device, uint32_t metric) {
    uint32_t value = 0;
    g_fakeDdiQuery->DdiDeviceGetMetric(device, metric, &value);
    return value;
}

// Builds the text by which tried and refused are compared. A window is told by border style and
// sample level, full screen by size, rate and level. Any mode but windowed is worded as full
// screen.
std::string Describe(uint32_t device) {
    uint32_t mode = GR_MODES;
    g_fakeDdiQuery->DdiDeviceGetMode(device, &mode);
    const std::string ms = " ms" + std::to_string(BackMetric(device, GR_METRIC_MULTISAMPLE));
    if (mode == GR_MODE_WINDOWED) return "window border" + std::to_string(BackMetric(device, GR_METRIC_BORDERLESS)) + ms;
    return "full " + std::to_string(BackMetric(device, GR_METRIC_WIDTH)) + "x" +
           std::to_string(BackMetric(device, GR_METRIC_HEIGHT)) + "@" +
           std::to_string(BackMetric(device, GR_METRIC_FULLSCREEN_REFRESH)) + ms;
}

// Walks a batch of packed records, each headed by a DdiCommand whose size is the distance to the
// next. The first mode query or apply command settles the answer for the whole batch; other
// commands are stepped over and count as accepted.
uint32_t Answer(uint32_t, uint32_t device, const uint8_t* records, uint32_t bytes) {
    for (uint32_t at = 0; at + sizeof(DdiCommand) <= bytes;) {
        const DdiCommand head = DdiRecordLoad<DdiCommand>(records + at);
        // A size of 0 would keep the loop on the same record for ever, so anything smaller than
        // the header ends the walk.
        if (head.size < sizeof(DdiCommand)) break;
        if (head.command == DDI_CMD_ENUM_MODES) {
            const DdiCmdEnumModes query = DdiRecordLoad<DdiCmdEnumModes>(records + at);
            // An index past the last mode ends the listing; with the seven of DISPLAY that is
            // index 7. The output pointers are left as they were.
            if (query.mode >= s_script->modes.size()) return DDI_RESULT_OUT_OF_RANGE;
            const Offered& m = s_script->modes[query.mode];
            *query.width = m.width;
            *query.height = m.height;
            *query.colorBits = m.bits;
            *query.refreshRate = m.refresh;
            return DDI_RESULT_OK;
        }
        if (head.command == DDI_CMD_APPLY_CHANGES) {
            // The device hands a refused change over again at each later query: one entry
            // per setting tried.
            const std::string tried = Describe(device);
            // Logged before the refusal is decided, so refused settings show up too. The
            // comparison is with the last entry alone: a setting tried again after a different one
            // gets a second entry.
            if (s_script->tried.empty() || s_script->tried.back() != tried) s_script->tried.push_back(tried);
            if (s_script->refuseAll) return DDI_RESULT_NO_DEVICE;
            // Refused by exact text, so a test can turn down one setting and still let the revert
            // through.
            for (const std::string& no : s_script->refused)
                if (no == tried) return DDI_RESULT_NO_DEVICE;
            return DDI_RESULT_OK;
        }
        at += head.size;
    }
    return DDI_RESULT_OK;
}

// Two sizes the page lists (1024 x 768 at 60, 1280 x 1024 at 60 and 75) and modes it leaves out.
const std::vector<Offered> DISPLAY = {
    {1280, 1024, 32, 75}, {1024, 768, 32, 60}, {1280, 1024, 32, 60}, {1280, 1024, 24, 75},
    {640, 480, 32, 60},   {1600, 1200, 16, 60}, {1024, 768, 24, 60},
};
// The sizes follow the windowed styles in ascending order, so 1024 x 768 comes first though
// DISPLAY gives 1280 x 1024 before it.
constexpr uint32_t ENTRY_1024 = DLG_OPT_GR_WINDOWED_ENTRIES, ENTRY_1280 = DLG_OPT_GR_WINDOWED_ENTRIES + 1;

class DlgOptGr : public testing::Test {
protected:
    void SetUp() override {
        FakeUiRegisterTextFilesOnce();
        g_fakeUiPrefs = {};
        g_fakeOpt = {};
        m_script.modes = DISPLAY;
        // The script has to be in place before the device calls below, whose commands reach Answer
        // through the hook.
        s_script = &m_script;
        g_fakeDdi.hook = Answer;
        CallLogTake();
        // The device starts windowed with a border, as a first run does.
        GrDeviceSetMode(nullptr, GR_MODE_WINDOWED);
        GrDeviceSetModeMetric(nullptr, GR_MODE_WINDOWED, GR_METRIC_BORDERLESS, 0);
        // Makes the bordered window the applied state, so a page opened later has a setting to go
        // back to.
        GrDeviceValidate(nullptr);
        m_parent = FrameCreate(0, FRAME_STYLE_FILL, 8, CFrameHarness::Proc(0), nullptr, nullptr);
    }
    void TearDown() override {
        if (FrameIsValid(m_parent)) FrameDestroy(m_parent);
        g_fakeDdi.hook = nullptr;
        g_fakeUiPrefs = {};
    }
    void Open() {
        m_page = FrameCreate(m_parent, 0, 1, DlgOptGrProc, nullptr, nullptr);
        FrameLayoutRun();
        // Opening may validate or log on its own; the tests compare whole lists, so both have to
        // start empty.
        m_script.tried.clear();
        CallLogTake();
    }
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_page, code); }
    // The player picks an item of a drop list.
    void Choose(uint32_t code, uint32_t index) {
        const uint32_t list = Child(code);
        // The index goes to the list first and to the page second, so a handler that reads the
        // list finds the new item there.
        CtlSendMsg96(list, index);
        FrameNotifyParent(list, CTL_DROP_LIST_NOTIFY_SELECTION, (void*)(uintptr_t)index, nullptr);
    }
    int32_t Selected(uint32_t code) const { return CtlDropListGetSelection(Child(code)); }
    // Item values in list order, so one comparison checks both content and sorting.
    std::vector<uint32_t> Values(uint32_t code) const {
        std::vector<uint32_t> values;
        const uint32_t list = Child(code);
        for (uint32_t i = 0; i < CtlDropListGetCount(list); ++i) values.push_back(CtlDropListGetItemValue(list, i));
        return values;
    }
    void Press(uint32_t box, uint32_t button) {
        FrameNotifyParent(FrameGetChild(box, button), CTL_BTN_NOTIFY_CLICK, nullptr, nullptr);
    }
    // Gives the coded form and not a translated sentence, so the number inside it can be checked;
    // empty when the box has no text.
    static std::string Message(uint32_t box) {
        Array<char16_t> coded;
        CtlTextMlGetCodedText(FrameGetChild(box, DLG_MSG_CODE_TEXT), &coded);
        return coded.Count() ? FrameTestReadableText(coded.Ptr()) : "";
    }
    // Goes in steps of one second, so the countdown passes through each value instead of jumping.
    void Advance(uint32_t seconds) {
        for (uint32_t i = 0; i < seconds; ++i) IFrame::FrameTimersAdvance(1.0f);
    }

    // Constructed before SetUp runs, which needs its device and frames, and destroyed after the
    // members below it.
    CFrameDriverHarness m_harness;
    Script m_script;
    uint32_t m_parent = 0, m_page = 0;
};

using Tries = std::vector<std::string>;

TEST_F(DlgOptGr, ListsTheWindowedStylesThenEachSizeWithItsRatesAscending) {
    Open();
    // Two sizes remain: 640 x 480 is too small, and 1600 x 1200 is there at 16 bits alone.
    EXPECT_EQ(CtlDropListGetCount(Child(DLG_OPT_GR_RESOLUTION)), DLG_OPT_GR_WINDOWED_ENTRIES + 2);
    EXPECT_EQ(Selected(DLG_OPT_GR_RESOLUTION), 0);
    EXPECT_EQ(Values(DLG_OPT_GR_REFRESH), std::vector<uint32_t>{0});
    EXPECT_FALSE(FrameIsEnabled(Child(DLG_OPT_GR_REFRESH)));  // a window has no rate of its own
    // DISPLAY gives 75 Hz before 60 for this size, so the ascending order below is the page's
    // doing.
    Choose(DLG_OPT_GR_RESOLUTION, ENTRY_1280);
    // Listed at two depths, 75 Hz comes once.
    EXPECT_EQ(Values(DLG_OPT_GR_REFRESH), (std::vector<uint32_t>{60, 75}));
    EXPECT_TRUE(FrameIsEnabled(Child(DLG_OPT_GR_REFRESH)));
}

TEST_F(DlgOptGr, ADisplayOfSmallModesListsOnlyTheWindowedStyles) {
    // The last two are one pixel short of 800 x 600 on one side each, so width and height are both
    // put to the test.
    m_script.modes = {{640, 480, 32, 60}, {799, 600, 32, 60}, {800, 599, 32, 60}};
    Open();
    EXPECT_EQ(CtlDropListGetCount(Child(DLG_OPT_GR_RESOLUTION)), DLG_OPT_GR_WINDOWED_ENTRIES);
}

// Apply as the back end answers: a window style is kept at once; a full-screen change waits
// for the player; a refused change goes back and says so.
TEST_F(DlgOptGr, AppliesWindowStylesAtOnceAndAsksForFullScreen) {
    Open();
    // The entry number of a windowed style doubles as the border metric: entry 2 is validated as
    // border2.
    Choose(DLG_OPT_GR_RESOLUTION, 2);
    EXPECT_EQ(m_script.tried, Tries{"window border2 ms0"});
    EXPECT_EQ(g_fakeUiPrefs.values[UI_PREF_VALUE_SCREEN_BORDERLESS], 2u);
    EXPECT_EQ(Child(DLG_OPT_GR_COUNTDOWN), 0u);
    // The list's user data holds the entry last kept, apart from the selection shown; a revert
    // goes back to it.
    EXPECT_EQ(FrameGetUserData(Child(DLG_OPT_GR_RESOLUTION)), 2u);  // committed

    m_script.tried.clear();
    // No rate is picked here: the page fills in 60 Hz, the one rate listed for this size.
    Choose(DLG_OPT_GR_RESOLUTION, ENTRY_1024);
    EXPECT_EQ(m_script.tried, Tries{"full 1024x768@60 ms0"});
    EXPECT_NE(Child(DLG_OPT_GR_COUNTDOWN), 0u);
    EXPECT_EQ(FrameGetUserData(Child(DLG_OPT_GR_RESOLUTION)), 2u);  // not yet
}

TEST_F(DlgOptGr, ACountdownThatRunsOutRevertsToTheCommittedEntryAndRate) {
    Open();
    Choose(DLG_OPT_GR_RESOLUTION, ENTRY_1280);
    const uint32_t box = Child(DLG_OPT_GR_COUNTDOWN);
    ASSERT_NE(box, 0u);
    IFrame::FrameTimersAdvance(0.02f);  // the next frame shows 15
    // The last number in the text is the seconds left.
    EXPECT_EQ(Message(box), "1416{1373{},15}");
    // Fourteen seconds take the count from 15 to 1 with the box still open; the next one closes it
    // and starts the revert.
    Advance(14);
    EXPECT_TRUE(FrameIsValid(box));
    EXPECT_EQ(Message(box), "1416{1373{},1}");
    m_script.tried.clear();
    Advance(1);
    EXPECT_FALSE(FrameIsValid(box));
    // The way back is a validation of its own, and the lone 0 in the rate list shows that the list
    // was refilled for a window.
    EXPECT_EQ(m_script.tried, Tries{"window border0 ms0"});
    EXPECT_EQ(Selected(DLG_OPT_GR_RESOLUTION), 0);
    EXPECT_EQ(Values(DLG_OPT_GR_REFRESH), std::vector<uint32_t>{0});
}

TEST_F(DlgOptGr, KeepCommitsAndRevertNowGoesBack) {
    Open();
    Choose(DLG_OPT_GR_RESOLUTION, ENTRY_1280);
    Choose(DLG_OPT_GR_REFRESH, 1);  // 75 Hz, still waiting
    // One Yes keeps both changes, the size and the rate chosen while the box was up. The lists
    // keep positions but the preference keeps the rate itself: position 1 of 60 and 75 is 75.
    Press(Child(DLG_OPT_GR_COUNTDOWN), DLG_MSG_CODE_BTN_YES);
    EXPECT_EQ(FrameGetUserData(Child(DLG_OPT_GR_RESOLUTION)), ENTRY_1280);
    EXPECT_EQ(FrameGetUserData(Child(DLG_OPT_GR_REFRESH)), 1u);
    EXPECT_EQ(g_fakeUiPrefs.values[UI_PREF_VALUE_REFRESH], 75u);

    Choose(DLG_OPT_GR_RESOLUTION, ENTRY_1024);
    ASSERT_NE(Child(DLG_OPT_GR_COUNTDOWN), 0u);
    m_script.tried.clear();
    Press(Child(DLG_OPT_GR_COUNTDOWN), DLG_MSG_CODE_BTN_NO);
    // The goal is the mode kept last and not the window the page opened with, so 75 Hz has to come
    // back along with the size.
    EXPECT_EQ(m_script.tried, Tries{"full 1280x1024@75 ms0"});
    EXPECT_EQ(Selected(DLG_OPT_GR_RESOLUTION), (int32_t)ENTRY_1280);
    EXPECT_EQ(Selected(DLG_OPT_GR_REFRESH), 1);
}

TEST_F(DlgOptGr, ARefusedChangeRevertsAndShowsTheRefusal) {
    m_script.refused = {"full 1024x768@60 ms0"};
    Open();
    Choose(DLG_OPT_GR_RESOLUTION, ENTRY_1024);
    // The refused try and the revert follow within the one choice, with no countdown between them.
    EXPECT_EQ(m_script.tried, (Tries{"full 1024x768@60 ms0", "window border0 ms0"}));
    EXPECT_EQ(Selected(DLG_OPT_GR_RESOLUTION), 0);
    EXPECT_EQ(Child(DLG_OPT_GR_COUNTDOWN), 0u);
    EXPECT_NE(Child(DLG_OPT_GR_REFUSAL), 0u);
    // No alert and no quit: those come when the revert is refused as well.
    EXPECT_EQ(CallLogTake(), std::vector<std::string>{});
}

TEST_F(DlgOptGr, ARefusedRevertAlertsAndQuits) {
    Open();
    // Set after Open, so the page opens on an accepted device and then both the change and its
    // revert are turned down.
    m_script.refuseAll = true;
    Choose(DLG_OPT_GR_RESOLUTION, 1);
    EXPECT_EQ(m_script.tried, (Tries{"window border1 ms0", "window border0 ms0"}));
    EXPECT_EQ(CallLogTake(), (std::vector<std::string>{"Alert(1)", "EventQuit"}));
}

// Rows by the device's capabilities, the post-processing flag and the full-screen metric.
TEST_F(DlgOptGr, MultisampleRowsFollowTheDevice) {
    struct Case {
        const char* what;
        uint32_t caps;
        bool postProcess, fullScreenFlag;
        std::vector<uint32_t> rows;
    };
    // In these cases 0x400 brings row 2 and 0x800 row 3, and 0x40000 with post-processing on
    // brings row 1. The full-screen flag takes row 2 away although 0x400 is still set.
    const Case cases[] = {
        {"no capabilities", 0, false, false, {0}},
        {"two levels", 0x400 | 0x800, false, false, {0, 2, 3}},
        {"post-processing offers the filter", 0x40000 | 0x400, true, false, {0, 1, 2}},
        {"the full-screen flag in full screen", 0x40000 | 0x400 | 0x2000, true, true, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_fakeUiPrefs.flags[PREF_FLAG_POST_PROCESS] = c.postProcess;
        for (uint32_t mode : {GR_MODE_FULLSCREEN, GR_MODE_WINDOWED}) GrDeviceSetModeMetric(nullptr, mode, GR_METRIC_CAPS, c.caps);
        // Written in the false cases too, so no case sees a value left by the one before.
        GrDeviceSetModeMetric(nullptr, GR_MODE_FULLSCREEN, 2, c.fullScreenFlag);
        if (c.fullScreenFlag) {
            GrDeviceSetModeMetric(nullptr, GR_MODE_FULLSCREEN, GR_METRIC_WIDTH, 1024);
            GrDeviceSetModeMetric(nullptr, GR_MODE_FULLSCREEN, GR_METRIC_HEIGHT, 768);
            GrDeviceSetMode(nullptr, GR_MODE_FULLSCREEN);
        }
        Open();
        EXPECT_EQ(Values(DLG_OPT_GR_MULTISAMPLE), c.rows);
        FrameDestroy(m_page);
        // The device outlives the page, so the next case has to find it windowed again.
        GrDeviceSetMode(nullptr, GR_MODE_WINDOWED);
    }
}

// An input method of kind 3 in full screen takes multisampling away (the frame driver sets
// the metric and tells every frame): an open page's list then offers what is left; other
// kinds leave the list as it is.
TEST_F(DlgOptGr, AnInputMethodThatTakesMultisamplingNarrowsTheOpenList) {
    g_fakeUiPrefs.flags[PREF_FLAG_POST_PROCESS] = true;
    for (uint32_t mode : {GR_MODE_FULLSCREEN, GR_MODE_WINDOWED})
        GrDeviceSetModeMetric(nullptr, mode, GR_METRIC_CAPS, 0x40000 | 0x400 | 0x800);
    GrDeviceSetModeMetric(nullptr, GR_MODE_FULLSCREEN, GR_METRIC_WIDTH, 1024);
    GrDeviceSetModeMetric(nullptr, GR_MODE_FULLSCREEN, GR_METRIC_HEIGHT, 768);
    GrDeviceSetMode(nullptr, GR_MODE_FULLSCREEN);
    Open();
    ASSERT_EQ(Values(DLG_OPT_GR_MULTISAMPLE), (std::vector<uint32_t>{0, 1, 2, 3}));
    // Set before either message goes out, because the page reads the metric when it refills the
    // list.
    GrDeviceSetModeMetric(nullptr, GR_MODE_FULLSCREEN, 2, 1);
    // Kind 2 arrives when the metric is already 1, so the unchanged list shows that the page goes
    // by the kind and does not refill at any message.
    FrameImeLanguageMsg other = {0, 2};
    IFrame::FrameBroadcast(FRAME_MSG_IME_LANGUAGE, &other, nullptr);
    EXPECT_EQ(Values(DLG_OPT_GR_MULTISAMPLE), (std::vector<uint32_t>{0, 1, 2, 3}));
    FrameImeLanguageMsg korean = {2, 3};
    IFrame::FrameBroadcast(FRAME_MSG_IME_LANGUAGE, &korean, nullptr);
    EXPECT_EQ(Values(DLG_OPT_GR_MULTISAMPLE), (std::vector<uint32_t>{0, 1}));
    GrDeviceSetMode(nullptr, GR_MODE_WINDOWED);
}

// A level the device holds that the list does not offer (past the table, or a row its
// capabilities leave out) selects the first row rather than failing.
TEST_F(DlgOptGr, AnUnlistedSampleCountSelectsTheFirstRow) {
    for (uint32_t level : {9u, 4u}) {
        SCOPED_TRACE(level);
        // With 0x400 alone the list is rows 0 and 2, and neither level has a place in it, so
        // position 0 comes from the fallback.
        GrDeviceSetModeMetric(nullptr, GR_MODE_WINDOWED, GR_METRIC_CAPS, 0x400);
        GrDeviceSetModeMetric(nullptr, GR_MODE_WINDOWED, GR_METRIC_MULTISAMPLE, level);
        Open();
        EXPECT_EQ(Selected(DLG_OPT_GR_MULTISAMPLE), 0);
        FrameDestroy(m_page);
    }
}

// The committed multisample row comes back with a revert, as the other two lists' do.
TEST_F(DlgOptGr, ARevertRestoresTheCommittedMultisampleRow) {
    GrDeviceSetModeMetric(nullptr, GR_MODE_WINDOWED, GR_METRIC_CAPS, 0x400 | 0x800);
    // The rows here are 0, 2 and 3, so position 1 holds item value 2 and goes with device level 1,
    // and position 2 holds 3 and goes with level 2. An item's value is therefore not the level the
    // device gets.
    GrDeviceSetModeMetric(nullptr, GR_MODE_WINDOWED, GR_METRIC_MULTISAMPLE, 1);
    Open();
    ASSERT_EQ(Selected(DLG_OPT_GR_MULTISAMPLE), 1);
    m_script.refused = {"window border0 ms2"};
    Choose(DLG_OPT_GR_MULTISAMPLE, 2);
    EXPECT_EQ(m_script.tried, (Tries{"window border0 ms2", "window border0 ms1"}));
    EXPECT_EQ(Selected(DLG_OPT_GR_MULTISAMPLE), 1);
    // SetUp zeroed the preferences, so this 1 was written by the page; the refused level 2 did not
    // stay.
    EXPECT_EQ(g_fakeUiPrefs.enums[PREF_ENUM_MULTI_SAMPLE], 1u);
}

TEST_F(DlgOptGr, QualityPresetsSetEveryDetailSetting) {
    struct Case {
        uint32_t position;
        uint32_t terrain, reflections, texFilter, shadow, textureLod, postProcess;
    };
    // Positions 2 and 3 share the top terrain level and post-processing, and differ in
    // reflections, texture filter and shadow. Position 0 is the one that drops texture detail.
    const Case cases[] = {
        {0, 1, 0, 0, 1, 1, 0},
        {1, 2, 1, 0, 2, 0, 0},
        {2, 3, 2, 0, 3, 0, 1},
        {3, 3, 3, 1, 4, 0, 1},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        FrameNotifyParent(Child(DLG_OPT_GR_QUALITY), CTL_SLIDER_NOTIFY_CHANGE, (void*)(uintptr_t)c.position, nullptr);
        EXPECT_EQ(g_fakeUiPrefs.enums[PREF_ENUM_TERRAIN_QUALITY], c.terrain);
        // One level drives three settings: terrain, shader quality and the device's detail metric
        // are all held to the terrain column.
        EXPECT_EQ(g_fakeUiPrefs.enums[PREF_ENUM_SHADER_QUALITY], c.terrain);
        EXPECT_EQ(GrDeviceGetModeMetric(nullptr, GR_MODE_FULLSCREEN, GR_METRIC_DETAIL), c.terrain);
        EXPECT_EQ(g_fakeUiPrefs.enums[PREF_ENUM_REFLECTIONS], c.reflections);
        EXPECT_EQ(g_fakeUiPrefs.values[UI_PREF_VALUE_TEX_FILTER_MODE], c.texFilter);
        EXPECT_EQ(g_fakeUiPrefs.flags[82], c.texFilter);  // PlayerResolution
        EXPECT_EQ(g_fakeUiPrefs.enums[PREF_ENUM_SHADOW_QUALITY], c.shadow);
        EXPECT_EQ(GrDeviceGetModeMetric(nullptr, GR_MODE_WINDOWED, GR_METRIC_TEXTURE_DROP), c.textureLod);
        EXPECT_EQ(g_fakeUiPrefs.values[PREF_VALUE_TEXTURE_LOD], c.textureLod);
        EXPECT_EQ(g_fakeUiPrefs.flags[PREF_FLAG_POST_PROCESS], c.postProcess);
        const std::vector<std::string> calls = CallLogTake();
        // The order counts: post-processing is started or released first, and applying the terrain
        // preferences is the last call.
        EXPECT_EQ(calls.back(), "MapApplyTerrainPrefs");
        EXPECT_EQ(calls[calls.size() - 2], c.postProcess ? "PostProcSetQuality(29)" : "PostProcRelease");
    }
}

// The slider reads the stored settings; a terrain quality the file holds outside 1..3 counts
// as the default.
TEST_F(DlgOptGr, TheSliderShowsTheStoredQuality) {
    struct Case {
        uint32_t terrain, reflections, shadow;
        bool postProcess;
        int32_t position;
    };
    // The third case has the settings of the first, but running post-processing alone lifts it
    // from 0 to 2. The fourth reaches 3 without it. In the last two, terrain 0 and 4 lie just
    // outside the range on either side.
    const Case cases[] = {
        {1, 0, 1, false, 0}, {2, 1, 2, false, 1}, {1, 0, 1, true, 2}, {3, 3, 4, false, 3},
        {0, 0, 1, false, (int32_t)DLG_OPT_GR_TERRAIN_DEFAULT - 1}, {4, 0, 1, false, (int32_t)DLG_OPT_GR_TERRAIN_DEFAULT - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.terrain);
        g_fakeUiPrefs.enums[PREF_ENUM_TERRAIN_QUALITY] = c.terrain;
        g_fakeUiPrefs.enums[PREF_ENUM_REFLECTIONS] = c.reflections;
        g_fakeUiPrefs.enums[PREF_ENUM_SHADOW_QUALITY] = c.shadow;
        // The running state is what is set here; the preference flag stays 0, so the slider cannot
        // be going by the flag.
        g_fakeOpt.postProcRunning = c.postProcess;
        Open();
        EXPECT_EQ(CtlSliderGetValue(Child(DLG_OPT_GR_QUALITY)), c.position);
        FrameDestroy(m_page);
    }
}

TEST_F(DlgOptGr, InterfaceSizeAndDpiGoToTheFrameSystemAndThePreferences) {
    Open();
    // The values start at -1, stored unsigned, so position and size differ by one: choosing
    // position 3 below sets size 2.
    const std::vector<uint32_t> sizes = Values(DLG_OPT_GR_SCALE);
    ASSERT_GE(sizes.size(), 4u);
    EXPECT_EQ(sizes[0], (uint32_t)-1);
    Choose(DLG_OPT_GR_SCALE, 3);
    EXPECT_EQ(FrameGetUiSize(), 2);
    EXPECT_EQ(g_fakeUiPrefs.enums[PREF_ENUM_UI_SCALE], 2u);
    FrameNotifyParent(Child(DLG_OPT_GR_DPI), CTL_BTN_NOTIFY_CHECKED, nullptr, nullptr);
    EXPECT_EQ(g_fakeUiPrefs.flags[UI_PREF_FLAG_DPI_SCALING], 1u);
    // The size belongs to the frame system and not to the page, so it is put back for the tests
    // that follow.
    FrameSetUiSize(0);
}

}  // namespace
