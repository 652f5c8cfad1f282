/*
 * Exercises the gamma conversion by itself and then the advanced panel through its controls. A
 * test fills the fake preferences and the device metrics before it calls Open, because the panel
 * takes its first display from them, and Open then empties the call log. A control is worked by a
 * notification to the panel, preceded by a message where the control's own state matters. The
 * results are read back from the fakes, from the device's mode metrics and from m_changed.
 */
#include "Game/Ui/Dialog/DlgOptGrAdvanced.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlSlider.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Net/Cli/Feature.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Dialog/DlgOptGr.h"
#include "Game/Ui/UiDevice.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/fakes/FakeOptNeighbours.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

// The advanced panel alone under a recording parent on the recording device, with every
// client feature it asks about on.

namespace {

class DlgOptGrAdvanced : public testing::Test {
protected:
    void SetUp() override {
        FakeUiRegisterTextFilesOnce();
        g_fakeUiPrefs = {};
        g_fakeOpt = {};
        g_fakeUi.serverFeatures = {FEATURE_ADVANCED_POST_PROCESSING, FEATURE_HD_UI};
        CallLogTake();
        m_parent = FrameCreate(0, FRAME_STYLE_FILL, 8, CFrameHarness::Proc(0), nullptr, nullptr);
        // The recording parent takes the place of the page that holds the panel and counts the
        // change notifications, so a test can tell one report from several.
        m_harness.Frames().On(0, FRAME_MSG_NOTIFY, [this](const FrameMsgHdr*, void* p1, void*) {
            if (((const FrameNotifyMsg*)p1)->notifyId == DLG_OPT_GR_NOTIFY_CHANGED) ++m_changed;
        });
    }
    void TearDown() override {
        FrameDestroy(m_parent);
        // SetUp replaces this list alone within g_fakeUi, so it is emptied here lest later tests
        // of the binary see the features on.
        g_fakeUi.serverFeatures = {};
        g_fakeUiPrefs = {};
    }
    void Open() {
        m_panel = FrameCreate(m_parent, 0, DLG_OPT_GR_ADVANCED, DlgOptGrAdvancedProc, nullptr, nullptr);
        FrameLayoutRun();
        // Creation and layout may log calls of their own; dropping them leaves the log with what
        // the test does next.
        CallLogTake();
    }
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_panel, code); }
    bool Checked(uint32_t code) const {
        // The button answers through the pointer, so the starting 0 makes a box that gives no
        // answer read as unchecked.
        uint32_t checked = 0;
        FrameSendMsg(Child(code), CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
        return checked != 0;
    }
    // The player flips a check box.
    void Toggle(uint32_t code) {
        // Worked out before the box changes, since Checked reads the box itself. The message then
        // sets the box and the notification tells the panel, with the same state in both.
        const bool now = !Checked(code);
        FrameSendMsg(Child(code), CTL_BTN_MSG_SET_CHECKED, (void*)(uintptr_t)now, nullptr);
        FrameNotifyParent(Child(code), now ? CTL_BTN_NOTIFY_CHECKED : CTL_BTN_NOTIFY_UNCHECKED, nullptr, nullptr);
    }
    uint32_t SelectedValue(uint32_t code) const {
        const int32_t i = CtlDropListGetSelection(Child(code));
        // ~0u means no selection. It is tested first because a negative index cast to unsigned
        // would ask for an item far past the end.
        return i < 0 ? ~0u : CtlDropListGetItemValue(Child(code), (uint32_t)i);
    }

    CFrameDriverHarness m_harness;
    uint32_t m_parent = 0, m_panel = 0;
    uint32_t m_changed = 0;
};

// Slider s is gamma s / 1000 x 3 + 0.5, the device's metric gamma in 16.16.
TEST(DlgOptGrGamma, CodesBothWays) {
    struct Case {
        uint32_t metric, slider;
    };
    // Going back, s = (gamma - 0.5) / 3 x 1000, cut to a whole number: gamma 1.0 gives 166.67 and
    // so 166.
    const Case toSlider[] = {
        {0, 166},                // no metric: gamma 1.0
        {32768, 0},              // 0.5, the slider's low end
        {229376, 1000},          // 3.5, its high end
        {65536 * 2, 500},        // 2.0
        {1, 0},                  // below the range: the low end
        {0xFFFFFFFF, 1000},      // far above it: the high end
    };
    for (const Case& c : toSlider) {
        SCOPED_TRACE(c.metric);
        EXPECT_EQ(DlgOptGrGammaToSlider(c.metric), c.slider);
    }
    EXPECT_EQ(DlgOptGrGammaFromSlider(0), 32768u);
    EXPECT_EQ(DlgOptGrGammaFromSlider(1000), 229376u);
    // 0.998 is also what slider 166 stands for, 0.166 x 3 + 0.5; times 65536 it gives 65404.9, cut
    // to 65404.
    EXPECT_EQ(DlgOptGrGammaFromSlider(DLG_OPT_GR_GAMMA_AUTO), 65404u);  // 0.998
    // 500 is gamma 2.0, or 131072, which 16.16 holds exactly, so the trip there and back loses
    // nothing.
    EXPECT_EQ(DlgOptGrGammaToSlider(DlgOptGrGammaFromSlider(500)), 500u);
}

TEST_F(DlgOptGrAdvanced, ReadsTheSettingsAndKeepsASelectionNoItemCarries) {
    g_fakeOpt.mapPrefs[MAP_PREF_TEX_QUALITY] = 2;
    g_fakeOpt.mapPrefs[MAP_PREF_REFLECTIONS] = 3;
    g_fakeOpt.shadowQuality = 9;  // no item carries it: the list keeps having none
    g_fakeUiPrefs.enums[PREF_ENUM_FPS_LIMIT] = 7;  // shown as the last item
    // Gamma 2.0 in the full-screen mode has to open the slider at (2.0 - 0.5) / 3 x 1000 = 500.
    GrDeviceSetModeMetric(nullptr, GR_MODE_FULLSCREEN, GR_METRIC_GAMMA, 65536 * 2);
    Open();
    EXPECT_EQ(SelectedValue(DLG_OPT_GR_ADV_TERRAIN), 2u);
    EXPECT_EQ(SelectedValue(DLG_OPT_GR_ADV_REFLECT), 3u);
    EXPECT_EQ(SelectedValue(DLG_OPT_GR_ADV_SHADOW), ~0u);
    // A write from another control leaves that quality as it was.
    FrameNotifyParent(Child(DLG_OPT_GR_ADV_NO_LOD), CTL_BTN_NOTIFY_CHECKED, nullptr, nullptr);
    EXPECT_EQ(g_fakeOpt.shadowQuality, 9u);
    EXPECT_EQ(SelectedValue(DLG_OPT_GR_ADV_FPS), 3u);
    EXPECT_EQ(CtlSliderGetValue(Child(DLG_OPT_GR_ADV_GAMMA)), 500);
}

TEST_F(DlgOptGrAdvanced, GammaGoesToBothModesAndOnlyItsOwnMetric) {
    // A marker in another metric: if the gamma write touched the detail level, this 2 would be
    // gone at the end.
    GrDeviceSetModeMetric(nullptr, GR_MODE_WINDOWED, GR_METRIC_DETAIL, 2);
    Open();
    FrameSendMsg(Child(DLG_OPT_GR_ADV_GAMMA), CTL_SLIDER_MSG_SET_VALUE, (void*)(uintptr_t)500, nullptr);
    FrameNotifyParent(Child(DLG_OPT_GR_ADV_GAMMA), CTL_SLIDER_NOTIFY_CHANGE, (void*)(uintptr_t)500, nullptr);
    for (uint32_t mode : {GR_MODE_FULLSCREEN, GR_MODE_WINDOWED})
        EXPECT_EQ(GrDeviceGetModeMetric(nullptr, mode, GR_METRIC_GAMMA), 131072u) << mode;
    EXPECT_EQ(g_fakeUiPrefs.values[UI_PREF_VALUE_FULLSCREEN_GAMMA], 131072u);
    EXPECT_EQ(GrDeviceGetModeMetric(nullptr, GR_MODE_WINDOWED, GR_METRIC_DETAIL), 2u);  // the shader list did not change
    // Two modes and a preference are written, yet the parent hears of one change.
    EXPECT_EQ(m_changed, 1u);
}

TEST_F(DlgOptGrAdvanced, PostProcessingOffDisablesItsEffectsButKeepsTheirFlags) {
    // The running state and the preference are both on, so the effect boxes open enabled and
    // switching off has something to stop.
    g_fakeOpt.postProcRunning = true;
    g_fakeUiPrefs.flags[PREF_FLAG_POST_PROCESS] = 1;
    g_fakeUiPrefs.flags[PREF_FLAG_POST_PROC_BLOOM_HD] = 1;
    Open();
    ASSERT_TRUE(FrameIsEnabled(Child(DLG_OPT_GR_ADV_BLOOM_HD)));
    Toggle(DLG_OPT_GR_ADV_POST_PROCESS);
    EXPECT_FALSE(FrameIsEnabled(Child(DLG_OPT_GR_ADV_BLOOM_HD)));
    EXPECT_FALSE(FrameIsEnabled(Child(DLG_OPT_GR_ADV_SSAO)));
    EXPECT_EQ(g_fakeUiPrefs.flags[PREF_FLAG_POST_PROC_BLOOM_HD], 1u);
    EXPECT_EQ(g_fakeUiPrefs.flags[PREF_FLAG_POST_PROCESS], 0u);
    EXPECT_FALSE(g_fakeOpt.postProcRunning);
    // On again with the second effect: the mask that starts it carries both.
    Toggle(DLG_OPT_GR_ADV_POST_PROCESS);
    Toggle(DLG_OPT_GR_ADV_SSAO);
    // The log holds the calls of all three toggles since Open, so the wanted one is searched for
    // rather than expected at a fixed place.
    const std::vector<std::string> calls = CallLogTake();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "PostProcSetQuality(95)"), calls.end());
}

TEST_F(DlgOptGrAdvanced, AutoDetectTakesTheRecommendationAndTurnsVsyncOn) {
    g_fakeOpt.graphicsDefaults = {1, 1, 1, 2, 3, 3, 1};  // filter, post, advanced, refl., shadow, terrain, texture
    // This flag and the next start at 1, so the zeros checked below come from the detection and
    // are not left over from SetUp.
    g_fakeUiPrefs.flags[PREF_FLAG_NO_LOD] = 1;
    g_fakeUiPrefs.flags[82] = 1;  // PlayerResolution
    Open();
    FrameNotifyParent(Child(DLG_OPT_GR_ADV_AUTO_DETECT), CTL_BTN_NOTIFY_CLICK, nullptr, nullptr);
    EXPECT_EQ(g_fakeUiPrefs.enums[PREF_ENUM_REFLECTIONS], 2u);
    EXPECT_EQ(g_fakeUiPrefs.enums[PREF_ENUM_SHADOW_QUALITY], 3u);
    EXPECT_EQ(g_fakeUiPrefs.enums[PREF_ENUM_TERRAIN_QUALITY], 3u);
    EXPECT_EQ(g_fakeUiPrefs.values[PREF_VALUE_TEXTURE_LOD], 1u);
    EXPECT_EQ(g_fakeUiPrefs.values[UI_PREF_VALUE_TEX_FILTER_MODE], 1u);
    // Vertical sync is no part of the recommendation above; it is turned on besides, in the
    // preference and in the full-screen metric.
    EXPECT_EQ(g_fakeUiPrefs.flags[PREF_FLAG_VERTICAL_SYNC], 1u);
    EXPECT_EQ(GrDeviceGetModeMetric(nullptr, GR_MODE_FULLSCREEN, GR_METRIC_VSYNC), 1u);
    EXPECT_EQ(g_fakeUiPrefs.flags[PREF_FLAG_NO_LOD], 0u);
    EXPECT_EQ(g_fakeUiPrefs.flags[82], 0u);
    EXPECT_EQ(g_fakeUiPrefs.flags[PREF_FLAG_POST_PROC_SSAO], 1u);
    // The automatic gamma, the same 65404 that DLG_OPT_GR_GAMMA_AUTO converts to.
    EXPECT_EQ(g_fakeUiPrefs.values[UI_PREF_VALUE_FULLSCREEN_GAMMA], 65404u);
    // All of these writes reach the parent as a single notification.
    EXPECT_EQ(m_changed, 1u);
}

}  // namespace
