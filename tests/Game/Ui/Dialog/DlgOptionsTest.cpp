#include "Game/Ui/Dialog/DlgOptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlSlider.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Net/Cli/Feature.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Dialog/DlgOptGamepad.h"
#include "Game/Ui/Dialog/DlgOptGeneral.h"
#include "Game/Ui/Dialog/DlgOptPage.h"
#include "Game/Ui/Dialog/DlgOptSound.h"
#include "Game/Ui/UiLanguage.h"
#include "support/CallLog.h"
#include "support/FrameHarnessText.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiOptionNeighbours.h"
#include "support/fakes/FakeUiPrefWindows.h"
#include "support/fakes/FakeUiPrefs.h"

// The options window under a recording parent that hears the UI bus: its pages by window
// style, the page it remembers, its place in the window preferences, and the general page's
// controls writing their preferences as the player changes them.

namespace {

class DlgOptions : public testing::Test {
protected:
    void SetUp() override {
        FakeUiRegisterTextFilesOnce();
        g_fakeUiPrefs = {};
        g_fakeUiPrefWindows = {};
        g_fakeUiOptions = {};
        g_fakeUi = {};
        UiLanguageReset();
        FrameKit::PlaceRoot();
        parent = FrameCreate(0, FRAME_STYLE_FILL, 9, CFrameHarness::Proc(0), nullptr, nullptr);
        FrameSubscribeMsg(parent, UI_MSG_OPTIONS_CUSTOMIZE);
        FrameSubscribeMsg(parent, UI_MSG_CHAT_FILTER_CHANGED);
        h.Frames().On(0, UI_MSG_OPTIONS_CUSTOMIZE,
                      [this](const FrameMsgHdr*, void* p1, void*) { customize.push_back((uint32_t)(uintptr_t)p1); });
        h.Frames().On(0, UI_MSG_CHAT_FILTER_CHANGED,
                      [this](const FrameMsgHdr*, void* p1, void*) { filters.push_back(*(const uint32_t*)p1); });
    }
    void TearDown() override {
        if (parent) FrameDestroy(parent);
        CallLogTake();
        UiLanguageReset();
    }
    uint32_t Open(uint32_t style) {
        window = FrameCreate(parent, style, 0, DlgOptionsProc, nullptr, u"Options");
        const MathVec2 offset = {100.0f, 100.0f}, size = {400.0f, 500.0f};
        FrameSetRect(window, &offset, &size);
        FrameLayoutRun();
        return window;
    }
    void Close() {
        FrameDestroy(window);
        window = 0;
    }
    uint32_t Pages() const { return FrameGetChild(window, DLG_OPTIONS_CHILD_PAGES); }
    // A page's content: the one item of a scrolling page's frame list.
    uint32_t General() const {
        const uint32_t view = CtlPageGetPageFrame(Pages(), DLG_OPTIONS_PAGE_GENERAL);
        return CtlFrameListGetItemFrameId(CtlViewGetPage(view), 0);
    }
    uint32_t Control(uint32_t code) const { return FrameGetChild(General(), code); }
    // The player picks a tab: the page control selects it and tells the window.
    void PickTab(uint32_t code) {
        FrameSendMsg(Pages(), CTL_PAGE_MSG_SELECT, (void*)(uintptr_t)code, nullptr);
        FrameNotifyParent(Pages(), CTL_PAGE_NOTIFY_SELECTED, (void*)(uintptr_t)code, nullptr);
    }
    // The player chooses item index of a drop list.
    void Choose(uint32_t code, uint32_t index) {
        CtlSendMsg96(Control(code), index);
        FrameNotifyParent(Control(code), CTL_DROP_LIST_NOTIFY_SELECTION, (void*)(uintptr_t)index, nullptr);
    }
    void ResolveNames(uint32_t count) {
        for (uint32_t language = 0; language < count; ++language) {
            const std::u16string name = u"native" + std::u16string(1, (char16_t)(u'a' + language));
            FrameTextResolvedMsg msg = {language, name.c_str()};
            IFrame::FrameSendRecord(IFrame::FrameFromId(General()), FRAME_MSG_TEXT_RESOLVED, &msg, nullptr);
        }
    }
    std::vector<uint32_t> ListValues(uint32_t code) const {
        std::vector<uint32_t> values;
        for (uint32_t i = 0; i < CtlDropListGetCount(Control(code)); ++i)
            values.push_back(CtlDropListGetItemValue(Control(code), i));
        return values;
    }
    uint32_t SelectedValue(uint32_t code) const {
        const int32_t index = CtlDropListGetSelection(Control(code));
        return index < 0 ? 0xFFFFFFFF : CtlDropListGetItemValue(Control(code), (uint32_t)index);
    }

    CFrameDriverHarness h;
    uint32_t parent = 0, window = 0;
    std::vector<uint32_t> customize, filters;
};

struct TabCase {
    uint32_t style;
    bool gamepad;
    std::vector<bool> enabled;  // by page code; its size is the number of pages
};

}  // namespace

// The reduced window (before the game) keeps the key and window tabs but disables them; the
// gamepad page exists only with its feature.
TEST_F(DlgOptions, PagesAndTabsByStyleAndFeature) {
    const TabCase cases[] = {
        {0, false, {true, true, true, true, true}},
        {0, true, {true, true, true, true, true, true}},
        {DLG_OPTIONS_STYLE_REDUCED, true, {true, true, true, false, false, true}},
    };
    for (const TabCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.style << " gamepad " << c.gamepad);
        g_fakeUi.serverFeatures = c.gamepad ? std::vector<uint32_t>{FEATURE_GAMEPAD} : std::vector<uint32_t>{};
        Open(c.style);
        for (uint32_t code = 0; code < DLG_OPTIONS_PAGES; ++code) {
            const bool exists = code < c.enabled.size();
            EXPECT_EQ(CtlPageGetPageFrame(Pages(), (int32_t)code) != 0, exists) << code;
            if (exists) {
                EXPECT_EQ(CtlPageIsPageEnabled(Pages(), (int32_t)code), c.enabled[code]) << code;
            }
        }
        EXPECT_NE(General(), 0u);
        Close();
    }
}

// The page last picked opens next time; the customisation window opens on its page, says so
// on the bus, and leaves the remembered page alone.
TEST_F(DlgOptions, RemembersThePageButNotForCustomisation) {
    Open(0);
    PickTab(DLG_OPTIONS_PAGE_SOUND);
    Close();
    Open(DLG_OPTIONS_STYLE_CUSTOMIZE);
    EXPECT_EQ(CtlPageGetSelected(Pages()), (int32_t)DLG_OPTIONS_PAGE_CUSTOMIZE);
    PickTab(DLG_OPTIONS_PAGE_GENERAL);
    Close();
    Open(0);
    EXPECT_EQ(CtlPageGetSelected(Pages()), (int32_t)DLG_OPTIONS_PAGE_SOUND);
    EXPECT_EQ(customize, (std::vector<uint32_t>{0, 0, 1, 0, 0}));  // each opening and pick
    // A remembered page whose tab the reduced window disables is not restored.
    PickTab(DLG_OPTIONS_PAGE_KEYS);
    Close();
    Open(DLG_OPTIONS_STYLE_REDUCED);
    EXPECT_EQ(CtlPageGetSelected(Pages()), (int32_t)DLG_OPTIONS_PAGE_GENERAL);
    PickTab(DLG_OPTIONS_PAGE_GENERAL);
    Close();
}

// A place the player set is kept per window kind, measured from the top-left corner, and
// comes back on the next opening; the stored visible and pinned bits stay.
TEST_F(DlgOptions, PlacementRoundTripsThroughItsPreference) {
    g_fakeUiPrefWindows.windows[DLG_OPTIONS_PREF_WINDOW_REDUCED] = {PREF_WINDOW_VISIBLE | PREF_WINDOW_PINNED, 0, 0, 0, 0};
    Open(DLG_OPTIONS_STYLE_REDUCED);
    MathVec2 screen = {};
    FrameGetPlacement(window, nullptr, nullptr, &screen, nullptr);
    IFrame::FrameSendRecord(IFrame::FrameFromId(window), FRAME_MSG_MOVE_END, nullptr, nullptr);
    const PrWindow stored = g_fakeUiPrefWindows.windows[DLG_OPTIONS_PREF_WINDOW_REDUCED];
    EXPECT_EQ(stored.flags, 12u | PREF_WINDOW_VISIBLE | PREF_WINDOW_PINNED);
    EXPECT_FLOAT_EQ(stored.a, 100.0f);
    EXPECT_FLOAT_EQ(stored.b, screen.y - 600.0f);  // the window's top, from the screen's top
    EXPECT_FLOAT_EQ(stored.c, 500.0f);
    EXPECT_FLOAT_EQ(stored.d, screen.y - 100.0f);
    EXPECT_EQ(g_fakeUiPrefWindows.windows.count(DLG_OPTIONS_PREF_WINDOW), 0u);
    Close();

    // Opened again without a place of its own: the stored one (a place the player set is
    // exactly flags 12 beside the visible bit).
    g_fakeUiPrefWindows.windows[DLG_OPTIONS_PREF_WINDOW_REDUCED].flags = 12u | PREF_WINDOW_VISIBLE;
    window = FrameCreate(parent, DLG_OPTIONS_STYLE_REDUCED, 0, DlgOptionsProc, nullptr, u"Options");
    FrameLayoutRun();
    MathVec2 offset = {}, size = {};
    FrameGetPlacement(window, &offset, &size, nullptr, nullptr);
    EXPECT_FLOAT_EQ(offset.x, 100.0f);
    EXPECT_FLOAT_EQ(offset.y, 100.0f);
    EXPECT_FLOAT_EQ(size.x, 400.0f);
    EXPECT_FLOAT_EQ(size.y, 500.0f);
    Close();
}

// Each box shows its flag (inverted ones the opposite) and writes it when clicked.
TEST_F(DlgOptions, CheckBoxesShowAndWriteTheirFlags) {
    struct CheckCase {
        uint32_t code, flag;
        bool inverted;
    };
    const CheckCase cases[] = {{10, 23, true}, {9, 21, true}, {25, 60, true}, {7, 107, false}, {29, 103, false}};
    g_fakeUiPrefs.flags[107] = 1;
    g_fakeUiPrefs.flags[23] = 1;
    Open(0);
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.code);
        const uint32_t box = Control(c.code);
        ASSERT_NE(box, 0u);
        uint32_t checked = 0;
        FrameSendMsg(box, CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
        const uint32_t flag = g_fakeUiPrefs.flags[c.flag];
        EXPECT_EQ(checked != 0, (flag != 0) != c.inverted);
        FrameSendMsg(box, CTL_BTN_MSG_CLICK, nullptr, nullptr);
        EXPECT_EQ(g_fakeUiPrefs.flags[c.flag], flag ? 0u : 1u);
    }
    // Unchecking "disable walking" stores 1.
    EXPECT_EQ(g_fakeUiPrefs.flags[23], 0u);
    FrameSendMsg(Control(10), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    EXPECT_EQ(g_fakeUiPrefs.flags[23], 1u);
    EXPECT_EQ(Control(DLG_OPT_GENERAL_CHECK_KOREAN_RATINGS), 0u);  // only for account territory 1
}

// Stored values past a list's items or a slider's range come from files and servers: they
// are shown at the nearest end instead of failing the controls' checks.
TEST_F(DlgOptions, OutOfRangeStoredValuesShowAtTheEnds) {
    g_fakeUiOptions.chatFilterLevel = 3;  // enforced by some territories
    g_fakeUiPrefs.values[PREF_VALUE_CLOCK_MODE] = 9;
    g_fakeUiPrefs.values[43] = 0xFFFFFFFF;
    g_fakeUiPrefs.values[7] = 250;                    // FloaterScale 0..100
    g_fakeUiPrefs.values[PREF_VALUE_CAMERA_FOV] = 10;  // 50..100
    g_fakeUiPrefs.values[36] = 0x80000000;            // CameraRotationSpeed 25..175
    Open(0);
    EXPECT_EQ(CtlDropListGetSelection(Control(DLG_OPT_GENERAL_FILTER)), 2);
    EXPECT_EQ(CtlDropListGetSelection(Control(DLG_OPT_GENERAL_CLOCK)), 2);
    EXPECT_EQ(CtlDropListGetSelection(Control(DLG_OPT_GENERAL_PREGAME_SCENE)), 3);
    EXPECT_EQ(CtlSliderGetValue(Control(DLG_OPT_GENERAL_FLOATER_SCALE)), 100);
    EXPECT_EQ(CtlSliderGetValue(Control(DLG_OPT_GENERAL_CAMERA_FOV)), 50);
    EXPECT_EQ(CtlSliderGetValue(Control(DLG_OPT_GENERAL_CAMERA_ROTATE)), 175);
}

// Lists and sliders write their preferences; the filter also goes out on the bus. In
// territories 5 and 6 the filter list is disabled.
TEST_F(DlgOptions, ListsAndSlidersWriteTheirPreferences) {
    Open(0);
    EXPECT_TRUE(FrameIsEnabled(Control(DLG_OPT_GENERAL_FILTER)));
    Choose(DLG_OPT_GENERAL_FILTER, 2);
    EXPECT_EQ(g_fakeUiOptions.chatFilterLevel, 2u);
    EXPECT_EQ(filters, std::vector<uint32_t>{2});
    Choose(DLG_OPT_GENERAL_CLOCK, 1);
    EXPECT_EQ(g_fakeUiPrefs.values[PREF_VALUE_CLOCK_MODE], 1u);
    Choose(DLG_OPT_GENERAL_PREGAME_SCENE, 3);
    EXPECT_EQ(g_fakeUiPrefs.values[43], 3u);
    FrameNotifyParent(Control(DLG_OPT_GENERAL_CAMERA_ROTATE), CTL_SLIDER_NOTIFY_RELEASE, (void*)(uintptr_t)150, nullptr);
    EXPECT_EQ(g_fakeUiPrefs.values[36], 150u);
    FrameNotifyParent(Control(DLG_OPT_GENERAL_FLOATER_SCALE), CTL_SLIDER_NOTIFY_CHANGE, (void*)(uintptr_t)30, nullptr);
    EXPECT_EQ(g_fakeUiPrefs.values.count(7), 0u);  // only the final value is stored
    Close();
    g_fakeUi.accountTerritory = 5;
    Open(0);
    EXPECT_FALSE(FrameIsEnabled(Control(DLG_OPT_GENERAL_FILTER)));
    g_fakeUi.accountTerritory = 1;
    Close();
    Open(0);
    EXPECT_NE(Control(DLG_OPT_GENERAL_CHECK_KOREAN_RATINGS), 0u);
}

// The language lists wait for every native name; a name then shows beside each language
// but the current one.
TEST_F(DlgOptions, LanguageListsWaitForAllNativeNames) {
    UiLanguageSet(0, LANGUAGE_USE_TEXT);
    UiLanguageSet(0, LANGUAGE_USE_AUDIO);
    Open(0);
    ResolveNames(10);
    EXPECT_FALSE(FrameIsEnabled(Control(DLG_OPT_GENERAL_LANGUAGES)));
    EXPECT_FALSE(FrameIsEnabled(Control(DLG_OPT_GENERAL_LANGUAGES_AUDIO)));
    ResolveNames(11);
    EXPECT_TRUE(FrameIsEnabled(Control(DLG_OPT_GENERAL_LANGUAGES)));
    EXPECT_TRUE(FrameIsEnabled(Control(DLG_OPT_GENERAL_LANGUAGES_AUDIO)));
    const std::vector<uint32_t> text = ListValues(DLG_OPT_GENERAL_LANGUAGES);
    EXPECT_EQ(std::count(text.begin(), text.end(), 7u), 0);  // the chat refuses it
    EXPECT_EQ(SelectedValue(DLG_OPT_GENERAL_LANGUAGES), 0u);
    const std::vector<uint32_t> audio = ListValues(DLG_OPT_GENERAL_LANGUAGES_AUDIO);
    ASSERT_FALSE(audio.empty());
    EXPECT_EQ(audio[0], DLG_OPT_GENERAL_AUDIO_MATCH_TEXT);
    for (uint32_t language : audio) {
        if (language != DLG_OPT_GENERAL_AUDIO_MATCH_TEXT) {
            EXPECT_TRUE(language < 6) << language;
        }
    }
    EXPECT_EQ(SelectedValue(DLG_OPT_GENERAL_LANGUAGES_AUDIO), 0u);
}

// The "same as text" entry: chosen while in force nothing changes; chosen while the audio
// language differs, audio follows the text language.
TEST_F(DlgOptions, AudioFollowsTextWhenAsked) {
    UiLanguageSet(0, LANGUAGE_USE_TEXT);
    UiLanguageSet(2, LANGUAGE_USE_AUDIO);
    g_fakeUiPrefs.flags[PREF_FLAG_LANGUAGE_AUDIO_MATCH_TEXT] = 1;
    Open(0);
    ResolveNames(11);
    Choose(DLG_OPT_GENERAL_LANGUAGES_AUDIO, 0);
    EXPECT_EQ(UiLanguageGetCurrent(LANGUAGE_USE_AUDIO), 2u);  // in force already: nothing
    g_fakeUiPrefs.flags[PREF_FLAG_LANGUAGE_AUDIO_MATCH_TEXT] = 0;
    Choose(DLG_OPT_GENERAL_LANGUAGES_AUDIO, 0);
    EXPECT_EQ(g_fakeUiPrefs.flags[PREF_FLAG_LANGUAGE_AUDIO_MATCH_TEXT], 1u);
    EXPECT_EQ(UiLanguageGetCurrent(LANGUAGE_USE_AUDIO), 0u);
}

// With the mobile HUD the general, sound and gamepad pages keep their margin from both
// sides and split a label row by shares of what is left, however long the label; without
// it the labels start at the page's edge.
TEST_F(DlgOptions, MobileHudPagesSplitTheirLabelRowsByShares) {
    struct PageCase {
        const char* name;
        FrameProc proc;
        uint32_t label, control;
    };
    const PageCase pages[] = {
        {"general", DlgOptGeneralProc, 0, DLG_OPT_GENERAL_LANGUAGES},
        {"sound", DlgOptSoundProc, 1, DLG_OPT_SOUND_MASTER},
        {"gamepad", DlgOptGamepadProc, 1, DLG_OPT_GAMEPAD_INPUT},
    };
    constexpr float WIDTH = 600.0f;
    const float inner = WIDTH - 2 * DLG_OPT_MOBILE_MARGIN;
    for (bool mobile : {false, true}) {
        g_fakeUi.serverFeatures = mobile ? std::vector<uint32_t>{FEATURE_MOBILE_HUD} : std::vector<uint32_t>{};
        for (const PageCase& p : pages) {
            SCOPED_TRACE(testing::Message() << p.name << " mobile " << mobile);
            const uint32_t page = FrameCreate(parent, 0, 20, p.proc, nullptr, nullptr);
            const MathVec2 offset = {0.0f, 0.0f}, size = {WIDTH, 700.0f};
            FrameSetRect(page, &offset, &size);
            FrameLayoutRun();
            MathVec2 labelAt, labelSize, controlAt, controlSize;
            FrameGetPlacement(FrameGetChild(page, p.label), &labelAt, &labelSize, nullptr, nullptr);
            FrameGetPlacement(FrameGetChild(page, p.control), &controlAt, &controlSize, nullptr, nullptr);
            if (mobile) {
                EXPECT_NEAR(labelAt.x, DLG_OPT_MOBILE_MARGIN, 0.5f);
                EXPECT_NEAR(labelSize.x, inner * DLG_OPT_MOBILE_LABEL_SHARE, 0.5f);
                EXPECT_NEAR(controlSize.x, inner * DLG_OPT_MOBILE_CONTROL_SHARE, 0.5f);
                EXPECT_NEAR(controlAt.x + controlSize.x, WIDTH - DLG_OPT_MOBILE_MARGIN, 0.5f);
            } else {
                EXPECT_NEAR(labelAt.x, 0.0f, 0.5f);
                EXPECT_LT(labelSize.x, WIDTH * DLG_OPT_MOBILE_LABEL_SHARE);
                EXPECT_NEAR(controlAt.x + controlSize.x, WIDTH, 0.5f);
            }
            FrameDestroy(page);
        }
    }
}
