// The game masters' tool windows on the UI harness with the real text encoder: the sound
// tuner's texts and what it hands the sound system (on the mute device, whose log says it),
// opened and closed by the game view's developer commands; the style sheet's descriptions.
#include "Game/Ui/Dialog/DlgDev.h"
#include "Game/Ui/UiScreens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessSound.h"
#include "support/FrameHarnessText.h"

// The event recorder's switch around password entry: nothing records these tests.
void EvtRecSecretEntryBegin() {}
void EvtRecSecretEntryEnd() {}

namespace {

void NoDownload(uint32_t) {}

// One string file that nothing loads: coded texts stay as set. The text context is set
// once a process.
void WaitingTexts() {
    static bool s_done = false;
    if (s_done) return;
    s_done = true;
    static const char16_t PATH[] = {1, 1, 0};
    static const char16_t* const PATHS[] = {PATH};
    TextSetDownloadFunc(NoDownload, 0x10000);
    TextSetLanguageFiles(TextGetLanguage(), 1, PATHS);
}

std::string Shown(uint32_t parent, uint32_t code) {
    const uint32_t text = FrameGetChild(parent, code);
    if (!text) return "<none>";
    Array<char16_t> coded;
    FrameSendMsg(text, CTL_TEXT_MSG_GET_CODED_TEXT, nullptr, &coded);
    return FrameTestReadableText(coded.Ptr());
}

void Slide(uint32_t tuner, uint32_t code, int32_t value) {
    FrameNotifyParent(FrameGetChild(tuner, code), 8, (void*)(intptr_t)value, nullptr);
}

bool Sent(const std::vector<std::string>& log, const std::string& line) {
    for (const std::string& l : log)
        if (l.find(line) != std::string::npos) return true;
    return false;
}

}  // namespace

TEST(DlgDevSound, SlidersShowTheirValuesAndSetTheDistanceModel) {
    CFrameDriverHarness h;
    WaitingTexts();
    CFrameSound sound;
    const uint32_t view = FrameCreate(0, 0, 0, CFrameHarness::Proc(0), nullptr, nullptr);
    DlgDevRunCommand(view, DLG_DEV_COMMAND_SOUND);
    const uint32_t tuner = FrameGetChild(view, DLG_DEV_CHILD_SOUND);
    ASSERT_TRUE(tuner);
    EXPECT_TRUE(FrameHasClass(tuner, UiCtlDlgProc));
    struct Text {
        uint32_t code;
        const char* shown;
    } opened[] = {{0, "8{\"FallOff\"}"},         {2, "8{\"1.50\"}"},   {5, "8{\"30%\"}"},
                  {8, "8{\"400%\"}"},            {11, "8{\"40'\"}"},   {12, "8{\"DefMinDist: 12.00'\"}"},
                  {13, "8{\"DefMaxDist: 160.00'\"}"}, {14, "8{\"default\"}"}, {16, "8{\"0\"}"},
                  {80, "8{\"speech\"}"},         {82, "8{\"0\"}"}};
    for (const Text& t : opened) EXPECT_EQ(Shown(tuner, t.code), t.shown) << t.code;
    EXPECT_FALSE(Sent(sound.Take(), "Set3dSettings"));  // nothing is sent at opening

    // The default distance to 50 feet with 30 % and 400 %: 15 and 200 feet.
    Slide(tuner, 10, 50);
    EXPECT_EQ(Shown(tuner, 11), "8{\"50'\"}");
    EXPECT_EQ(Shown(tuner, 12), "8{\"DefMinDist: 15.00'\"}");
    EXPECT_EQ(Shown(tuner, 13), "8{\"DefMaxDist: 200.00'\"}");
    EXPECT_TRUE(Sent(sound.Take(), "Set3dSettings 1.50 0.30 4.0 600.0"));
    Slide(tuner, 1, 75);
    EXPECT_EQ(Shown(tuner, 2), "8{\"0.75\"}");
    EXPECT_TRUE(Sent(sound.Take(), "Set3dSettings 0.75 0.30 4.0 600.0"));
    // A group's level is shown and kept, and changes nothing of the sound.
    Slide(tuner, 15 + 3 * 4, -1200);
    EXPECT_EQ(Shown(tuner, 16 + 3 * 4), "8{\"-1200\"}");
    EXPECT_FALSE(Sent(sound.Take(), "Set3dSettings"));
    // Other notifications of the sliders do nothing.
    FrameNotifyParent(FrameGetChild(tuner, 10), 9, (void*)(intptr_t)7, nullptr);
    EXPECT_EQ(Shown(tuner, 11), "8{\"50'\"}");

    // The command toggles: closed, then opened again with the settings kept and the groups at 0.
    DlgDevRunCommand(view, DLG_DEV_COMMAND_SOUND);
    EXPECT_FALSE(FrameGetChild(view, DLG_DEV_CHILD_SOUND));
    DlgDevRunCommand(view, DLG_DEV_COMMAND_SOUND);
    const uint32_t again = FrameGetChild(view, DLG_DEV_CHILD_SOUND);
    EXPECT_EQ(Shown(again, 11), "8{\"50'\"}");
    EXPECT_EQ(Shown(again, 2), "8{\"0.75\"}");
    EXPECT_EQ(Shown(again, 16 + 3 * 4), "8{\"0\"}");
    const DlgDevFalloff f = DlgDevSoundGetFalloff();
    EXPECT_EQ(f.defaultDist, 50u);
    // Back to the start values for the other tests of this process.
    Slide(again, 10, 40);
    Slide(again, 1, 150);
    FrameDestroy(view);
}

TEST(DlgDevSoundDeath, ASecondTunerIsFatal) {
    EXPECT_DEATH(
        {
            CFrameDriverHarness h;
            WaitingTexts();
            FrameCreate(0, 0, 1, DlgDevSoundProc, nullptr, nullptr);
            FrameCreate(0, 0, 2, DlgDevSoundProc, nullptr, nullptr);
        },
        "!s_instance\\+\\+");
}

TEST(DlgDevText, EffectsAreNamedInOrderWithAQuestionMarkForTheRest) {
    struct Case {
        uint32_t bits;
        const char16_t* text;
    } cases[] = {
        {0, u"    * Effects: 0"},
        {0x11, u"    * Effects: 0x11 (Bold, Shadow)"},
        {0x200, u"    * Effects: 0x200 (?)"},
        {0x201, u"    * Effects: 0x201 (Bold, ?)"},
        {0x180, u"    * Effects: 0x180 (Strikeout, Underline)"},
    };
    for (const Case& c : cases) EXPECT_TRUE(DlgDevTextEffects(c.bits) == c.text) << c.bits;
}

TEST(DlgDevText, TheSheetListsEveryStyleAndColourOnce) {
    CFrameDriverHarness h;
    WaitingTexts();
    const uint32_t view = FrameCreate(0, 0, 0, CFrameHarness::Proc(0), nullptr, nullptr);
    DlgDevRunCommand(view, DLG_DEV_COMMAND_TEXT);
    const uint32_t sheet = FrameGetChild(view, DLG_DEV_CHILD_TEXT);
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(FrameHasClass(sheet, UiCtlDlgProc));
    DlgDevRunCommand(view, DLG_DEV_COMMAND_TEXT);  // open already: nothing more
    EXPECT_EQ(FrameGetRelated(view, FRAME_RELATION_CHILD_NEXT, sheet), 0u);
    const uint32_t list = CtlViewGetPage(FrameGetChild(sheet, 0));
    uint32_t items = 0;
    while (CtlFrameListGetItemFrameId(list, items)) ++items;
    EXPECT_EQ(items, 15u * 2 + 15);
    // Styles 12 to 14 have no name.
    const std::u16string last = DlgDevTextDescribe(14);
    EXPECT_EQ(last.rfind(u"    * Style: ? (14)\n    * Font: ", 0), 0u);
    EXPECT_NE(last.find(u"    * Height: "), std::u16string::npos);
    EXPECT_EQ(DlgDevTextDescribe(0).rfind(u"    * Style: BODY (0)\n", 0), 0u);
    FrameDestroy(view);
}
