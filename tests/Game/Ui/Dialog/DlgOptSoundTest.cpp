/*
 * Checks the sound options page in both directions: values held by fake preferences and a fake
 * sound system must appear in its controls, and notifications sent in a control's name must reach
 * both fakes. A test seeds the fakes, calls Open to build and lay out the page, then reads or
 * notifies controls through their child codes. The fakes are globals, so the fixture resets them
 * before each test.
 */
#include "Game/Ui/Dialog/DlgOptSound.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlSlider.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Param/Param.h"
#include "Game/Pref/Pref.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessText.h"
#include "support/fakes/FakeOptNeighbours.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

// The sound page alone under a recording parent, over the sound system's knobs.

namespace {

class DlgOptSound : public testing::Test {
protected:
    void SetUp() override {
        FakeUiRegisterTextFilesOnce();
        g_fakeUiPrefs = {};
        g_fakeOptSound = {};
        CallLogTake();
        m_parent = FrameCreate(0, FRAME_STYLE_FILL, 8, CFrameHarness::Proc(0), nullptr, nullptr);
    }
    void TearDown() override {
        FrameDestroy(m_parent);
        // The switch is global and the defaults test ends with it on, so it is cleared here for
        // whatever runs next.
        ParamSetFlag(PARAM_FLAG_QMIX, 0);
        g_fakeUiPrefs = {};
    }
    void Open() {
        m_page = FrameCreate(m_parent, 0, 2, DlgOptSoundProc, nullptr, nullptr);
        FrameLayoutRun();
        // Drops the calls logged while the page was being built, so a test can compare the log
        // exactly with what one change caused.
        CallLogTake();
    }
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_page, code); }
    bool Checked(uint32_t code) const {
        uint32_t checked = 0;
        FrameSendMsg(Child(code), CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
        return checked != 0;
    }
    void Notify(uint32_t code, uint32_t notify, uint32_t value = 0) {
        // The value travels in the pointer argument itself, not as an address to read from.
        FrameNotifyParent(Child(code), notify, (void*)(uintptr_t)value, nullptr);
    }

    // As a member it is built before SetUp and destroyed after TearDown, so it outlives the frames
    // made in between.
    CFrameDriverHarness m_harness;
    uint32_t m_parent = 0, m_page = 0;
};

// The sound system's volumes and quality, clamped to the sliders' ranges.
TEST_F(DlgOptSound, ShowsTheSoundSystemsSettings) {
    g_fakeUiPrefs.values[PREF_VALUE_VOL_MASTER] = 250;  // past the range in a file
    // Type volumes are fractions while sliders show percent: 0.456 gives 45.6 and shows as 45, 1.5
    // gives 150 and is held at 100.
    g_fakeOptSound.typeVolume[3] = 0.456f;
    g_fakeOptSound.typeVolume[2] = 1.5f;
    g_fakeOptSound.quality = 9;
    g_fakeOptSound.background = 1;
    Open();
    EXPECT_EQ(CtlSliderGetValue(Child(DLG_OPT_SOUND_MASTER)), 100);
    EXPECT_EQ(CtlSliderGetValue(Child(DLG_OPT_SOUND_MUSIC)), 45);  // truncated
    EXPECT_EQ(CtlSliderGetValue(Child(DLG_OPT_SOUND_INTERFACE)), 100);
    EXPECT_EQ(CtlSliderGetValue(Child(DLG_OPT_SOUND_QUALITY)), 4);
    // The box is the inverse of the background setting: sound allowed in the background means
    // focus-only is unchecked.
    EXPECT_FALSE(Checked(DLG_OPT_SOUND_FOCUS_ONLY));
    EXPECT_EQ(FrameGetChild(Child(DLG_OPT_SOUND_ADDON), 0), 0u);  // no add-on: nothing shown
}

TEST_F(DlgOptSound, ChangesGoToTheSoundSystemAndThePreferences) {
    Open();
    Notify(DLG_OPT_SOUND_MASTER, CTL_SLIDER_NOTIFY_CHANGE, 40);
    EXPECT_EQ(CallLogTake(), std::vector<std::string>{"SndSetMasterVolume(40)"});
    EXPECT_EQ(g_fakeUiPrefs.values[PREF_VALUE_VOL_MASTER], 40u);
    // Unlike the master volume, a category is scaled for the sound system: 30 becomes 0.3 there,
    // while the preference keeps 30.
    Notify(DLG_OPT_SOUND_DIALOG, CTL_SLIDER_NOTIFY_CHANGE, 30);
    EXPECT_FLOAT_EQ(g_fakeOptSound.typeVolume[4], 0.3f);
    EXPECT_EQ(g_fakeUiPrefs.values[PREF_VALUE_VOL_DIALOG], 30u);
    // Set first so that the 0 expected after checking the box proves a write.
    g_fakeUiPrefs.flags[PREF_FLAG_SOUND_GLOBAL_FOCUS] = 1;
    Notify(DLG_OPT_SOUND_FOCUS_ONLY, CTL_BTN_NOTIFY_CHECKED);
    EXPECT_EQ(g_fakeUiPrefs.flags[PREF_FLAG_SOUND_GLOBAL_FOCUS], 0u);
    EXPECT_EQ(g_fakeOptSound.background, 0);
    Notify(DLG_OPT_SOUND_STEREO, CTL_BTN_NOTIFY_CHECKED);
    EXPECT_EQ(g_fakeOptSound.forceStereo, 1);
    EXPECT_EQ(g_fakeUiPrefs.flags[PREF_FLAG_SOUND_OPTIMIZE_STEREO], 1u);
    Notify(DLG_OPT_SOUND_QUALITY, CTL_SLIDER_NOTIFY_CHANGE, 3);
    EXPECT_EQ(g_fakeOptSound.quality, 3);
    EXPECT_EQ(g_fakeUiPrefs.values[PREF_VALUE_SOUND_QUALITY], 3u);
}

// The defaults: the master preference 100, the categories whatever the sound system's
// defaults are, software 3-D on unless the "qmix" switch is given.
TEST_F(DlgOptSound, DefaultsStoreWhatTheSoundSystemHolds) {
    // SetUp runs once for both passes. The first leaves the software 3-D flag at 1, so the 0
    // expected in the second shows that it was cleared.
    for (bool qmix : {false, true}) {
        SCOPED_TRACE(qmix);
        ParamSetFlag(PARAM_FLAG_QMIX, qmix);
        // Both settings start away from their defaults, so the button has something to change.
        g_fakeUiPrefs.values[PREF_VALUE_VOL_MASTER] = 20;
        g_fakeOptSound.forceStereo = 1;
        Open();
        EXPECT_EQ(FrameIsEnabled(Child(DLG_OPT_SOUND_SOFTWARE_3D)), !qmix);
        Notify(DLG_OPT_SOUND_DEFAULTS, CTL_BTN_NOTIFY_CLICK);
        EXPECT_EQ(g_fakeUiPrefs.values[PREF_VALUE_VOL_MASTER], 100u);
        for (uint32_t pref : {PREF_VALUE_VOL_BACKGROUND, PREF_VALUE_VOL_DIALOG, PREF_VALUE_VOL_EFFECT, PREF_VALUE_VOL_MUSIC,
                              PREF_VALUE_VOL_UI})
            EXPECT_EQ(g_fakeUiPrefs.values[pref], 80u) << pref;
        EXPECT_EQ(g_fakeUiPrefs.values[PREF_VALUE_SOUND_QUALITY], 2u);
        EXPECT_EQ(g_fakeUiPrefs.flags[PREF_FLAG_SOUND_SOFTWARE_3D], qmix ? 0u : 1u);
        EXPECT_EQ(g_fakeUiPrefs.flags[PREF_FLAG_SOUND_OPTIMIZE_STEREO], 0u);
        // The page is still open here, so its controls must follow the stored defaults without
        // being rebuilt.
        EXPECT_EQ(CtlSliderGetValue(Child(DLG_OPT_SOUND_MASTER)), 100);
        EXPECT_EQ(CtlSliderGetValue(Child(DLG_OPT_SOUND_EFFECTS)), 80);
        EXPECT_FALSE(Checked(DLG_OPT_SOUND_STEREO));
        // The next pass opens a new page under the same parent with the same child code, so the
        // old one has to go first.
        FrameDestroy(m_page);
    }
}

TEST_F(DlgOptSound, SpeakerLayoutText) {
    struct Case {
        int layout;
        const char* text;
    };
    // The outer code is the same throughout and only the nested one varies; layouts 0 and 7 share
    // the fallback 83471.
    const Case cases[] = {{1, "83470{83472{}}"}, {4, "83470{83475{}}"}, {0, "83470{83471{}}"}, {7, "83470{83471{}}"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        g_fakeOptSound.speakerLayout = c.layout;
        Open();
        Array<char16_t> coded;
        CtlTextGetCodedText(Child(DLG_OPT_SOUND_SPEAKERS), &coded);
        EXPECT_EQ(FrameTestReadableText(coded.Ptr()), c.text);
        FrameDestroy(m_page);
    }
}

}  // namespace
