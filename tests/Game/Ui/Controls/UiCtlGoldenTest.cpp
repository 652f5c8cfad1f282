// The game's skinned controls drawn by the real OpenGL ES 3 device headless with their art
// from the test archive, against a checked-in image (goldens/ holds it and how it was made):
// art buttons normal, checked and disabled, a checked and a disabled check box, a tinted tip
// panel with its close square, a scroll bar and a slider; above them the default and the
// alternate buttons, drop lists, separators and the animated selection; and the game's edit
// fields, one focused with its text selected and the input-method indicator shown; the
// toolkit headers of the four styles and a frame with the panel art class.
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
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtlDropList.h"
#include "Game/Ui/Controls/UiCtlDropMenu.h"
#include "Game/Ui/Controls/UiCtlFlatBtn.h"
#include "Game/Ui/Controls/UiCtlGroupHeader.h"
#include "Game/Ui/Controls/UiCtlHeader.h"
#include "Game/Ui/Controls/UiCtlHint.h"
#include "Game/Ui/Controls/UiCtlPanelArt.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameTree.h"
#include "support/fakes/FakeTextDecode.h"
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

// A drop menu's button as an owner derives it: the game button's art for the back (active
// while open), the flat "on" art as its icon and the hover glow.
void MenuButtonProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_CREATE) {
        *((FrameClassCreateMsg*)p1)->baseProc = UiCtlDropMenuBtnProc;
        return;
    }
    if (hdr->msgId == FRAME_MSG_CONTENT_REQUEST) {
        const FrameContentRequestMsg* r = (const FrameContentRequestMsg*)p1;
        uint32_t art = 0;
        switch (r->kind) {
            case UI_CTL_DROP_MENU_ART_BACK_ACTIVE: art = 134704; break;
            case UI_CTL_DROP_MENU_ART_BACK: art = 134705; break;
            case UI_CTL_DROP_MENU_ART_GLOW: art = 134700; break;
            default: art = 157942; break;
        }
        UiArtPath path(art);
        const MathRect icon = {r->rect.x0 + 6, r->rect.y0 + 6, r->rect.x1 - 6, r->rect.y1 - 6};
        const bool isIcon = r->kind == UI_CTL_DROP_MENU_ART_ICON || r->kind == UI_CTL_DROP_MENU_ART_ICON_ACTIVE;
        FrameContentAddArtGrid(hdr->frameId, isIcon ? &icon : &r->rect, path.path, isIcon ? Coord2u{64, 64} : Coord2u{32, 32},
                               7, 0, r->layer, r->outModel);
        return;
    }
    FrameDefProc(hdr, p1, p2);
}

// The menu's owner fills the list when it opens: two entries and a disabled one after a
// separator.
void MenuOwnerProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_NOTIFY && ((const FrameNotifyMsg*)p1)->notifyId == UI_CTL_DROP_MENU_NOTIFY_FILL) {
        const uint32_t menu = ((const FrameNotifyMsg*)p1)->frameId;
        static const char16_t* const texts[] = {u"\x0115", u"\x0116", u"\x0117"};
        for (uint32_t i = 0; i < 3; ++i) {
            UiCtlDropMenuEntryRecord entry = {i, {nullptr, nullptr, nullptr, texts[i]}};
            if (i == 2) FrameSendMsg(menu, UI_CTL_DROP_MENU_MSG_ADD_SEPARATOR, nullptr, nullptr);
            FrameSendMsg(menu, i == 2 ? UI_CTL_DROP_MENU_MSG_ADD_DISABLED : UI_CTL_DROP_MENU_MSG_ADD, &entry, nullptr);
        }
        return;
    }
    FrameDefProc(hdr, p1, p2);
}

// A plain hint panel with a drop menu in its top-left corner, its list open over the panel.
void BuildMenuScene(uint32_t panel) {
    uint32_t hint = Make(panel, 0, CFrameHarness::Proc(1), nullptr, 8, 8, 176, 112);
    FramePushClass(hint, UiCtlHintProc, 0);
    uint32_t owner = Make(panel, 0, MenuOwnerProc, nullptr, 0, 0, 192, 128);
    static const UiCtlDropMenuCreate create = {MenuButtonProc, nullptr};
    uint32_t menu = Make(owner, 0, UiCtlDropMenuProc, &create, 20, 88, 24, 24);
    uint32_t button = 0;
    FrameSendMsg(menu, UI_CTL_DROP_MENU_MSG_GET_BUTTON, nullptr, &button);
    FrameLayoutRun();  // the menu is in place before the player presses its button
    // As the button's press does: its open bit, then its notification.
    FrameSendMsg(button, UI_CTL_DROP_MENU_BTN_MSG_OPEN, (void*)(uintptr_t)1, nullptr);
    FrameNotifyParent(button, UI_CTL_DROP_MENU_BTN_NOTIFY_OPENED, nullptr, nullptr);
    FakeTextDeliverAll();
}

// The decorative headers of the four styles stacked at the top (plain, 0x1000, 0x2000, 0x4000)
// and a plain frame with the panel art class pushed below them.
void BuildHeaderScene(uint32_t panel) {
    const uint32_t styles[] = {0, UI_CTL_HEADER_ART_B, UI_CTL_HEADER_ART_C, UI_CTL_HEADER_ART_D};
    for (uint32_t i = 0; i < 4; ++i) Make(panel, styles[i], UiCtlHeaderProc, nullptr, 8, 124 - 28.0f * i, 176, 24);
    const uint32_t framed = Make(panel, 0, CFrameHarness::Proc(1), nullptr, 8, 8, 176, 40);
    FramePushClass(framed, UiCtlPanelArtProc, 0);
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
        FakeTextDeliverAll();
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
        for (uint32_t style : {0u, UI_CTL_HEADER_ART_B, UI_CTL_HEADER_ART_C, UI_CTL_HEADER_ART_D, 0x7300u})
            ids.push_back(UiCtlHeaderGetArt(style));
        ids.push_back(UI_CTL_PANEL_ART_BACKGROUND);
        ids.push_back(UI_CTL_PANEL_ART_BORDER);
        for (uint32_t id : ids) EXPECT_TRUE(archive.Has(id, 0)) << id;
    });
}

// The golden image and how it was made: tests/Game/Ui/Controls/goldens/README.md.
TEST(UiCtlGolden, DropMenuOverHint) {
    constexpr uint32_t MENU_W = 192, MENU_H = 128;
    EXPECT_IN_CHILD({
        std::vector<uint32_t> image = Render(MENU_W, MENU_H, BuildMenuScene);
        // Rounding in another Mesa or CPU path; texel edges rounded the other way.
        Golden::ExpectMatches(image, MENU_W, MENU_H, std::string(TV_GOLDEN_DIR) + "/UiCtlDropMenu.png", {3, 1, 64});
    });
}

// The golden image and how it was made: tests/Game/Ui/Controls/goldens/README.md.
TEST(UiCtlGolden, HeadersAndPanelArt) {
    constexpr uint32_t HEADER_W = 192, HEADER_H = 160;
    EXPECT_IN_CHILD({
        std::vector<uint32_t> image = Render(HEADER_W, HEADER_H, BuildHeaderScene);
        // Rounding in another Mesa or CPU path; texel edges rounded the other way.
        Golden::ExpectMatches(image, HEADER_W, HEADER_H, std::string(TV_GOLDEN_DIR) + "/UiCtlHeader.png", {3, 1, 64});
    });
}

// The group heading's form from the test archive places its expand button and its name.
TEST(UiCtlGroupHeader, TheFormPlacesItsChildren) {
    EXPECT_IN_CHILD({
        CTestArchive archive{TV_CONTENT_ARCHIVE};
        CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
        FrameLoadFormFile(CTestArchive::Path(96337).c_str());
        const char16_t* name = u"\x0108\x0101";
        uint32_t header = Make(0, 0, UiCtlGroupHeaderProc, &name, 100, 100, 200, 20);
        h.Run(16);
        // The button's art loads on the file threads: done before the child ends and is
        // scanned for leaks, so no load is still under way.
        GrTextureTestFinishFiles();
        MathVec2 offset, size;
        FrameGetPlacement(FrameGetChild(header, UI_CTL_GROUP_HEADER_CHILD_CHECK), &offset, &size, nullptr, nullptr);
        EXPECT_EQ(size.x, 16.0f);
        EXPECT_EQ(size.y, 16.0f);
        FrameGetPlacement(FrameGetChild(header, UI_CTL_GROUP_HEADER_CHILD_NAME), &offset, &size, nullptr, nullptr);
        EXPECT_EQ(offset.x, 20.0f);
        EXPECT_EQ(size.x, 180.0f);
        FrameDestroy(header);
    });
}
