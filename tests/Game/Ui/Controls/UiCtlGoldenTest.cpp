// The game's skinned controls drawn by the real OpenGL ES 3 device headless with their art
// from the test archive, against a checked-in image (goldens/ holds it and how it was made):
// art buttons normal, checked and disabled, a checked and a disabled check box, a tinted tip
// panel with its close square, a scroll bar and a slider; above them the default and the
// alternate buttons, drop lists, separators and the animated selection; and the game's edit
// fields, one focused with its text selected and the input-method indicator shown.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Base/Os/Win32/Ime/ImeInput.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlScroll.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlSlider.h"
#include "Engine/Event/EventInput.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Game/Ui/Controls/UiCtlAnimSelection.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlEdit.h"
#include "Game/Ui/Controls/UiCtlDropList.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Controls/UiCtlTip.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessGolden.h"
#include "support/InChild.h"
#include "support/TestArchive.h"

// The event recorder's switch around password entry: nothing records the scene.
void EvtRecSecretEntryBegin() {}
void EvtRecSecretEntryEnd() {}

namespace {

// At this size a frame unit is one pixel.
constexpr uint32_t SCREEN_W = 1024, SCREEN_H = 768;
constexpr uint32_t IMAGE_W = 256, IMAGE_H = 176;
constexpr uint32_t BACKDROP = 0xFF283040;

uint32_t Make(uint32_t parent, uint32_t style, FrameProc proc, const void* param, float x, float y, float w, float h) {
    uint32_t id = FrameCreate(parent, style, 0, proc, (void*)param, nullptr);
    MathVec2 off = {x, y}, size = {w, h};
    FrameSetRect(id, &off, &size);
    return id;
}

void BuildScene(uint32_t panel) {
    Make(panel, UI_CTL_BTN_STYLE_ART, UiCtlBtnProc, nullptr, 8, 56, 64, 32);
    uint32_t checked = Make(panel, UI_CTL_BTN_STYLE_ART | CTL_BTN_STYLE_TOGGLE | CTL_BTN_STYLE_NO_BOX, UiCtlBtnProc,
                            nullptr, 80, 56, 64, 32);
    CtlSendMsg86(checked, 1);
    uint32_t disabled = Make(panel, UI_CTL_BTN_STYLE_ART, UiCtlBtnProc, nullptr, 152, 56, 64, 32);
    FrameEnable(disabled, false);
    uint32_t box = Make(panel, CTL_BTN_STYLE_TOGGLE, UiCtlBtnProc, nullptr, 8, 24, 24, 24);
    CtlSendMsg86(box, 1);
    uint32_t boxOff = Make(panel, CTL_BTN_STYLE_TOGGLE, UiCtlBtnProc, nullptr, 40, 24, 24, 24);
    CtlSendMsg86(boxOff, 1);
    FrameEnable(boxOff, false);

    uint32_t tip = Make(panel, 0, CFrameHarness::Proc(1), nullptr, 72, 8, 96, 40);
    FramePushClass(tip, UiCtlTipProc, UI_CTL_TIP_CLOSE);
    const uint32_t tint = 0x60208040;
    FrameSendMsg(tip, UI_CTL_TIP_MSG_SET_TINT, (void*)&tint, nullptr);

    uint32_t bar = Make(panel, 0, UiCtlScrollProc, nullptr, 224, 8, 16, 80);
    CtlScrollSetRange(bar, 0, 10);
    CtlScrollSetSize(bar, 3);
    CtlScrollSetPos(bar, 2);
    uint32_t slider = Make(panel, 0, UiCtlSliderProc, nullptr, 176, 8, 40, 32);
    CtlSliderSetRange(slider, 0, 4);
    FrameSendMsg(slider, CTL_SLIDER_MSG_SET_VALUE, (void*)(uintptr_t)1, nullptr);

    Make(panel, UI_CTL_BTN_STYLE_ART | CTL_BTN_STYLE_DEFAULT, UiCtlBtnProc, nullptr, 8, 136, 64, 32);
    Make(panel, UI_CTL_BTN_STYLE_ART | UI_CTL_BTN_STYLE_ALT, UiCtlBtnProc, nullptr, 80, 136, 64, 32);
    Make(panel, 0, UiCtlDropListProc, nullptr, 152, 136, 96, 32);
    Make(panel, 0, UiCtlSeparatorProc, nullptr, 8, 120, 100, 8);
    Make(panel, UI_CTL_SEPARATOR_WIDE, UiCtlSeparatorProc, nullptr, 16, 100, 84, 12);
    Make(panel, UI_CTL_SEPARATOR_VERTICAL, UiCtlSeparatorProc, nullptr, 112, 100, 8, 32);
    Make(panel, UI_CTL_SEPARATOR_VERTICAL | UI_CTL_SEPARATOR_ALT, UiCtlSeparatorProc, nullptr, 124, 100, 8, 32);
    Make(panel, 0, UiCtlAnimSelectionProc, nullptr, 140, 100, 48, 32);
    uint32_t dropOff = Make(panel, 0, UiCtlDropListProc, nullptr, 196, 100, 56, 32);
    FrameEnable(dropOff, false);
}

// Two game edit fields: the upper one focused, its text selected (as a gained focus does)
// and the input method on in Korean; the lower one without the focus.
void BuildEditScene(uint32_t panel) {
    uint32_t focused = Make(panel, 0, UiCtlEditProc, nullptr, 8, 36, 176, 24);
    CtlEditSetText(focused, u"Torvane");
    uint32_t other = Make(panel, 0, UiCtlEditProc, nullptr, 8, 6, 176, 24);
    CtlEditSetText(other, u"Ostrelan");
    FrameSetKeyFocus(focused);
    EventSetInputPair(1, IME_LANG_KOREAN);
    FrameImeStateMsg state = {1, IME_LANG_KOREAN};
    IFrame::FrameSendRecord(IFrame::FrameFromId(focused), FRAME_MSG_IME_STATE, &state, nullptr);
}

// Renders the scene that build makes on a panel at the screen's corner; the corner's pixels.
template <typename Build>
std::vector<uint32_t> Render(uint32_t imageW, uint32_t imageH, Build build) {
    std::vector<uint32_t> image;
    CTestArchive archive{TV_CONTENT_ARCHIVE};
    CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
    HGrDevice device = h.Device();
    h.Frames().On(0, FRAME_MSG_PREPARE, [device](const FrameMsgHdr*, void*, void*) {
        GrDeviceClear(device, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &BACKDROP);
    });
    uint32_t panel = Make(0, 0, CFrameHarness::Proc(0), nullptr, 0, 0, (float)imageW, (float)imageH);
    FrameSubscribeMsg(panel, FRAME_MSG_PREPARE);
    build(panel);
    for (int i = 0; i < 4; ++i) {
        h.Run(16);
        GrTextureTestFinishFiles();
    }
    image = FrameGolden::ReadCorner(device, SCREEN_W, SCREEN_H, imageW, imageH);
    FrameDestroy(panel);
    return image;
}

}  // namespace

// The golden image and how it was made: tests/Game/Ui/Controls/goldens/README.md.
TEST(UiCtlGolden, EditFields) {
    constexpr uint32_t EDIT_W = 192, EDIT_H = 64;
    EXPECT_IN_CHILD({
        std::vector<uint32_t> image = Render(EDIT_W, EDIT_H, BuildEditScene);
        // Rounding in another Mesa or CPU path; texel edges rounded the other way.
        Golden::ExpectMatches(image, EDIT_W, EDIT_H, std::string(TV_GOLDEN_DIR) + "/UiCtlEdit.png", {3, 1, 64});
    });
}

// The golden image and how it was made: tests/Game/Ui/Controls/goldens/README.md.
TEST(UiCtlGolden, SkinnedControls) {
    EXPECT_IN_CHILD({
        std::vector<uint32_t> image = Render(IMAGE_W, IMAGE_H, BuildScene);
        // Rounding in another Mesa or CPU path; texel edges rounded the other way.
        Golden::ExpectMatches(image, IMAGE_W, IMAGE_H, std::string(TV_GOLDEN_DIR) + "/UiCtlSkins.png", {3, 1, 64});
    });
}

// Every art file the skins pick for any state is in the test archive: a missing one draws
// nothing at all (as the default button once did).
TEST(UiCtlGolden, EveryArtIsInTheTestArchive) {
    EXPECT_IN_CHILD({
        CTestArchive archive{TV_CONTENT_ARCHIVE};
        std::vector<uint32_t> ids = {134700, 134699, 134714, 143760, 329728, 294789, 164397};
        for (uint32_t style : {0u, CTL_BTN_STYLE_DEFAULT, CTL_BTN_STYLE_ACTIVATE_KEYS, UI_CTL_BTN_STYLE_ALT})
            for (bool active : {false, true})
                for (bool enabled : {false, true}) ids.push_back(UiCtlBtnGetArt(0, style, active, enabled));
        for (bool open : {false, true})
            for (bool enabled : {false, true}) ids.push_back(UiCtlDropListGetArt(open, enabled));
        for (uint32_t id : ids) EXPECT_TRUE(archive.Has(id, 0)) << id;
    });
}
