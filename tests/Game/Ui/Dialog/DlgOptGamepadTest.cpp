#include "Game/Ui/Dialog/DlgOptGamepad.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlSlider.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTracker.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Ui/Controls/UiInput.h"
#include "support/CallLog.h"
#include "support/FrameHarnessText.h"
#include "support/TempDir.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

// The gamepad page with the cursor speeds of a settings file of the test's own: the stored
// code's first value, presets and the custom item, the slider's live text, and the input
// switch. Speeds are stored as round(speed x 100) + 1.

namespace {

constexpr uint32_t PREF_SPEED = 41, PREF_ENABLE = 93;

class DlgOptGamepad : public testing::Test {
protected:
    void SetUp() override {
        FakeUiRegisterTextFilesOnce();
        g_fakeUiPrefs = {};
        Speeds("0.5,1,2");
        FrameKit::PlaceRoot();
        parent = FrameCreate(0, FRAME_STYLE_FILL, 9, CFrameHarness::Proc(0), nullptr, nullptr);
    }
    void TearDown() override {
        FrameDestroy(parent);
        Speeds("1,1,1");  // the built-in speeds, which the other tests of the binary see
    }
    // A settings file with these cursor speeds (slow, normal, fast), loaded as the start does.
    void Speeds(const std::string& speeds) { Load("GamepadCursorSpeeds=" + speeds + "\n"); }
    // A settings file of these lines, loaded as the start does; keys left out hand on their
    // built-in values.
    void Load(const std::string& body) {
        const std::string path = dir.Path() + "/gamepad.txt";
        std::ofstream out(path, std::ios::binary);
        out.write("\xff\xfe", 2);
        for (char c : body) out.put(c).put('\0');
        out.close();
        UiGamepadLoadSettings(std::u16string(path.begin(), path.end()).c_str());
    }
    void Open() { page = FrameCreate(parent, 0, 5, DlgOptGamepadProc, nullptr, nullptr); }
    uint32_t Child(uint32_t code) const { return FrameGetChild(page, code); }
    std::string SpeedText() const {
        Array<char16_t> text;
        CtlTextGetText(Child(DLG_OPT_GAMEPAD_SPEED_TEXT), &text);
        return text.Count() ? CallLogUtf8(text.Ptr()) : "";
    }
    void Choose(uint32_t code, uint32_t index) {
        CtlSendMsg96(Child(code), index);
        FrameNotifyParent(Child(code), CTL_DROP_LIST_NOTIFY_SELECTION, (void*)(uintptr_t)index, nullptr);
    }

    CFrameDriverHarness h;
    CTempDir dir;
    uint32_t parent = 0, page = 0;
};

}  // namespace

// Never stored: the default (normal) speed's code is stored at the first opening.
TEST_F(DlgOptGamepad, FirstOpeningStoresTheDefault) {
    Open();
    EXPECT_EQ(g_fakeUiPrefs.values[PREF_SPEED], 101u);
    EXPECT_EQ(CtlSliderGetValue(Child(DLG_OPT_GAMEPAD_SPEED)), 101);
    EXPECT_EQ(CtlDropListGetSelection(Child(DLG_OPT_GAMEPAD_PRESET)), 1);
    EXPECT_EQ(SpeedText(), "1.00");
}

// A stored code past the slider's range shows at the range's end; one between presets shows
// as custom, and choosing custom changes nothing.
TEST_F(DlgOptGamepad, StoredCodesAndTheCustomItem) {
    struct Case {
        uint32_t stored;
        int32_t slider, item;
    };
    const Case cases[] = {{500, 201, 2}, {2, 51, 0}, {151, 151, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        g_fakeUiPrefs.values[PREF_SPEED] = c.stored;
        Open();
        EXPECT_EQ(CtlSliderGetValue(Child(DLG_OPT_GAMEPAD_SPEED)), c.slider);
        EXPECT_EQ(CtlDropListGetSelection(Child(DLG_OPT_GAMEPAD_PRESET)), c.item);
        FrameDestroy(page);
    }
    g_fakeUiPrefs.values[PREF_SPEED] = 151;
    Open();
    Choose(DLG_OPT_GAMEPAD_PRESET, DLG_OPT_GAMEPAD_CUSTOM);
    EXPECT_EQ(g_fakeUiPrefs.values[PREF_SPEED], 151u);
    Choose(DLG_OPT_GAMEPAD_PRESET, 2);
    EXPECT_EQ(g_fakeUiPrefs.values[PREF_SPEED], 201u);
    EXPECT_EQ(CtlSliderGetValue(Child(DLG_OPT_GAMEPAD_SPEED)), 201);
}

// Presets given backwards by the settings file still make a range.
TEST_F(DlgOptGamepad, BackwardPresetsStillMakeARange) {
    Speeds("2,1,0.5");
    g_fakeUiPrefs.values[PREF_SPEED] = 500;
    Open();
    EXPECT_EQ(CtlSliderGetValue(Child(DLG_OPT_GAMEPAD_SPEED)), 201);
}

// Dragging shows the speed as it moves and stores only on release.
TEST_F(DlgOptGamepad, SliderStoresOnRelease) {
    Open();
    FrameNotifyParent(Child(DLG_OPT_GAMEPAD_SPEED), CTL_SLIDER_NOTIFY_CHANGE, (void*)(uintptr_t)76, nullptr);
    EXPECT_EQ(SpeedText(), "0.75");
    EXPECT_EQ(g_fakeUiPrefs.values[PREF_SPEED], 101u);
    EXPECT_EQ(CtlDropListGetSelection(Child(DLG_OPT_GAMEPAD_PRESET)), 3);
    FrameNotifyParent(Child(DLG_OPT_GAMEPAD_SPEED), CTL_SLIDER_NOTIFY_RELEASE, (void*)(uintptr_t)51, nullptr);
    EXPECT_EQ(g_fakeUiPrefs.values[PREF_SPEED], 51u);
    EXPECT_EQ(CtlDropListGetSelection(Child(DLG_OPT_GAMEPAD_PRESET)), 0);
}

// Gamepad input goes off at once, and the flag with it.
TEST_F(DlgOptGamepad, InputSwitch) {
    g_fakeUiPrefs.flags[PREF_ENABLE] = 1;
    Open();
    EXPECT_EQ(CtlDropListGetSelection(Child(DLG_OPT_GAMEPAD_INPUT)), 1);
    Choose(DLG_OPT_GAMEPAD_INPUT, 0);
    EXPECT_EQ(g_fakeUiPrefs.flags[PREF_ENABLE], 0u);
    EXPECT_FALSE(FrameIsGamepadActive());
}

// The file's tap hold time and drag distance reach the controls' tap tracker; the next file
// without them hands the built-in 0.2 s and 3 back.
TEST_F(DlgOptGamepad, TheTapGestureOfTheFileReachesTheControls) {
    Load("GameViewTapHoldTime=1\nGameViewTapDragDistance=10\n");
    CtlTapTracker t;
    const MathVec2 origin = {0.0f, 0.0f}, near = {6.0f, 6.0f}, far = {6.0f, 8.0f};
    CtlTapTrackerBegin(&t, 0, &origin);
    EXPECT_EQ(CtlTapTrackerMove(&t, &near), 0u);  // 72 is short of 10 squared
    EXPECT_EQ(CtlTapTrackerTick(&t, 0.5f), 0u);
    EXPECT_EQ(CtlTapTrackerMove(&t, &far), 1u);
    CtlTapTrackerBegin(&t, 0, &origin);
    EXPECT_EQ(CtlTapTrackerTick(&t, 0.9f), 0u);
    EXPECT_EQ(CtlTapTrackerTick(&t, 0.1f), 1u);

    Speeds("1,1,1");
    CtlTapTrackerBegin(&t, 0, &origin);
    EXPECT_EQ(CtlTapTrackerMove(&t, &near), 1u);
}
