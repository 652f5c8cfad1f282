// The controls a player looks at most, drawn by the real OpenGL ES 3 device headless with the
// built-in font, each scene against its checked-in image (goldens/ holds them and how they
// were made): edit boxes with a caret, a composition and a selection; a list with its
// header, highlight and scroll bar; marked-up text with a colour, a floating image, a bullet
// and an anchor; the button states; sliders and progress bars.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Base/Os/Win32/Ime/ImeInput.h"
#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlList.h"
#include "Engine/Controls/CtlProgress.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlSlider.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Event/EventInput.h"
#include "Engine/Event/EvtRec.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Text/Text.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessGolden.h"
#include "support/InChild.h"
#include "support/TempDir.h"

namespace {

// The device's window; a scene is drawn in its bottom-left corner, where frame units start.
// At this size a frame unit is one pixel.
constexpr uint32_t SCREEN_W = 1024, SCREEN_H = 768;
constexpr uint32_t BACKDROP = 0xFF283040;

// --- The text service of the scenes ------------------------------------------------------------
// A coded text of one id resolves to the scene's own string of that id, when the scene says:
// the scenes need their words, not the string files.

std::vector<std::u16string> s_strings;
struct PendingText {
    TextResultFunc func;
    void* param;
    std::u16string text;
};
std::vector<PendingText> s_pendingTexts;

std::u16string Coded(uint32_t id) { return {(char16_t)(WORD_VALUE_BASE + id), TERM_FINAL}; }

void DeliverTexts() {
    std::vector<PendingText> now;
    now.swap(s_pendingTexts);
    for (const PendingText& p : now) p.func(p.param, p.text.c_str());
}

}  // namespace

TextRequest* TextDecode(const char16_t* codedString, TextResultFunc resultFunc, void* param) {
    uint32_t id = (uint32_t)(codedString[0] - WORD_VALUE_BASE);
    s_pendingTexts.push_back({resultFunc, param, id < s_strings.size() ? s_strings[id] : u"?"});
    return nullptr;
}

void TextDecodeCancel(TextResultFunc resultFunc, void* param) {
    for (size_t i = 0; i < s_pendingTexts.size();)
        if (s_pendingTexts[i].func == resultFunc && s_pendingTexts[i].param == param)
            s_pendingTexts.erase(s_pendingTexts.begin() + (ptrdiff_t)i);
        else ++i;
}

// The event recorder's switch around password entry: nothing records the scenes.
void EvtRecSecretEntryBegin() {}
void EvtRecSecretEntryEnd() {}

namespace {

// --- Drawing a scene ------------------------------------------------------------------------

// A frame at offset {x, y} of its parent's client area, w x h, placed by the layout pass.
uint32_t Make(uint32_t parent, uint32_t style, FrameProc proc, const void* param, float x, float y, float w, float h) {
    uint32_t id = FrameCreate(parent, style, 0, proc, (void*)param, nullptr);
    MathVec2 off = {x, y}, size = {w, h};
    FrameSetRect(id, &off, &size);
    return id;
}

// What a scene builds on its panel; what it returns runs after the drawing, before the
// frame system stops (null: nothing).
using BuildScene = std::function<std::function<void()>(CFrameDriverHarness&, uint32_t panel)>;

// Builds the scene on a panel of width x height at the screen's corner, lets the texts
// resolve and the layout settle, draws one frame on the backdrop and compares the corner
// with goldens/<name>. The scene runs in a child with the device and the files it writes in
// a folder of its own.
void ExpectScene(const char* name, uint32_t width, uint32_t height, const BuildScene& build) {
    EXPECT_IN_CHILD({
        CTempDir temp;
        ASSERT_EQ(chdir(temp.Path().c_str()), 0);
        std::vector<uint32_t> image;
        {
            CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
            // The panel clears the window as the frames are prepared, as the game's root does.
            HGrDevice device = h.Device();
            h.Frames().On(0, FRAME_MSG_PREPARE, [device](const FrameMsgHdr*, void*, void*) {
                GrDeviceClear(device, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &BACKDROP);
            });
            uint32_t panel = Make(0, 0, CFrameHarness::Proc(0), nullptr, 0, 0, (float)width, (float)height);
            FrameSubscribeMsg(panel, FRAME_MSG_PREPARE);
            std::function<void()> after = build(h, panel);
            for (int i = 0; i < 4; ++i) {
                DeliverTexts();
                h.Run(16);
            }
            image = FrameGolden::ReadCorner(h.Device(), SCREEN_W, SCREEN_H, width, height);
            FrameDestroy(panel);
            if (after) after();
        }
        EXPECT_EQ(chdir("/"), 0);
        // Rounding in another Mesa or CPU path; glyph and edge pixels rounded the other way.
        Golden::ExpectMatches(image, width, height, std::string(TV_GOLDEN_DIR) + "/" + name, {3, 1, 64});
    });
}

// A built-in message straight to the frame's classes, as the frame system sends it.
void Send(uint32_t frameId, uint32_t msgId, void* p1) {
    IFrame::FrameSendRecord(IFrame::FrameFromId(frameId), msgId, p1, nullptr);
}

// The pointer moves to a point in frame units.
void MovePointer(float x, float y) {
    MathVec2 screen;
    FrameGetScreenSize(&screen);
    EventMouse m = {FRAME_BUTTON_NONE, 0, x / screen.x, y / screen.y, 0, 0};
    FrameEventPost(EVENT_MOUSE_MOVE, &m, sizeof(m));
}

}  // namespace

// Top, the focused box with an input method's composition of three clauses (the middle one
// the clause being converted, where the caret is drawn) and the room of the input-method
// indicator; below, a box without the focus whose second word is selected.
TEST(CtlGolden, EditBoxes) {
    ExpectScene("CtlEdit.png", 256, 96, [](CFrameDriverHarness&, uint32_t panel) -> std::function<void()> {
        uint32_t composing = Make(panel, 0, CtlEditProc, nullptr, 8, 56, 240, 28);
        uint32_t selected = Make(panel, 0, CtlEditProc, nullptr, 8, 12, 240, 28);
        FrameSetKeyFocus(composing);
        FrameImeStateMsg state = {1, IME_LANG_JAPANESE};
        Send(composing, FRAME_MSG_IME_STATE, &state);
        static const char16_t text[] = u"Meet at the gate";
        uint8_t clauses[3 * IME_CLAUSE_BYTES];
        const uint32_t words[] = {0, 8, 0, 8, 11, 1, 11, 16, 2};  // {start, end, attribute} each
        for (int i = 0; i < 9; ++i) ByteStoreLe32(clauses + 4 * i, words[i]);
        FrameImeCompositionMsg comp = {{16, 16, 0, 1, 0}, text, 16, clauses, 3};
        Send(composing, FRAME_MSG_IME_COMPOSITION, &comp);

        CtlEditSetText(selected, u"Selected words here");
        CtlEditSetSelection(selected, 14, 9);
        return nullptr;
    });
}

// A list of two columns under its header row, more rows than fit (so its scroll bar shows),
// the third row selected.
TEST(CtlGolden, ListWithHeaderAndScrollBar) {
    ExpectScene("CtlList.png", 256, 128, [](CFrameDriverHarness&, uint32_t panel) -> std::function<void()> {
        s_strings = {
            u"",   u"Item",          u"Price", u"Iron sword",  u"120", u"Oak shield", u"85", u"Healing draught",
            u"12", u"Map of Ostrel", u"40",    u"Silver ring", u"300", u"Rope",       u"3",  u"Lantern",
            u"9"};
        static std::u16string codes[17];
        for (uint32_t id = 1; id < 17; ++id) codes[id] = Coded(id);
        CtlListItem header[2] = {};
        for (uint32_t c = 0; c < 2; ++c) {
            header[c].fieldMask = CtlListItem::FIELD_TEXT;
            header[c].text = codes[1 + c].c_str();
        }
        static const float widths[1] = {0.7f};
        CtlListCreate create = {2, widths, header};
        uint32_t list = Make(panel, CTL_LIST_STYLE_HEADER, CtlListProc, &create, 8, 16, 240, 96);
        for (uint32_t id = 3; id < 17; id += 2) {
            CtlListItem row[2] = {};
            for (uint32_t c = 0; c < 2; ++c) {
                row[c].fieldMask = CtlListItem::FIELD_TEXT;
                row[c].text = codes[id + c].c_str();
            }
            CtlListInsertRow(list, row);
        }
        CtlListSetSelection(list, 3);
        return nullptr;
    });
}

namespace {

// The floating picture: a gold disc with a dark rim on a transparent square; the bullet: a
// small green diamond.
uint32_t PictureTexel(uint32_t x, uint32_t y) {
    const int dx = (int)x * 2 - 31, dy = (int)y * 2 - 31;
    const int r2 = dx * dx + dy * dy;
    if (r2 > 30 * 30) return 0x00000000;
    if (r2 > 24 * 24) return 0xFF503010;
    return 0xFFE0B040;
}
uint32_t BulletTexel(uint32_t x, uint32_t y) {
    const int d = std::abs((int)x * 2 - 7) + std::abs((int)y * 2 - 7);
    return d <= 7 ? 0xFF40C060 : 0x00000000;
}

constexpr uint32_t ART_FLAGS = 0x30;  // the marked-up text's image loads

}  // namespace

// Marked-up text: a coloured word, a picture floating left with the text flowing beside
// it, a list item with its bullet, and an anchor (a child button in the anchor colour).
TEST(CtlGolden, MarkedUpText) {
    ExpectScene("CtlTextMl.png", 256, 160, [](CFrameDriverHarness&, uint32_t panel) -> std::function<void()> {
        FrameGolden::WriteTga("Art/Golden/Picture.tga", 32, 32, PictureTexel);
        FrameGolden::WriteTga("Art/Golden/Bullet.tga", 8, 8, BulletTexel);
        // Held while the scene is drawn: the drawing finds the pictures loaded.
        HGrTexture picture = FrameGolden::Loaded(u"Art/Golden/Picture.tga", ART_FLAGS);
        HGrTexture bullet = FrameGolden::Loaded(u"Art/Golden/Bullet.tga", ART_FLAGS);
        CtlTextMlSetBullet(u"Art/Golden/Bullet.tga", {8, 8}, {0, 0}, {8, 8}, {0, 0});
        s_strings = {u"",
                     u"<img=0 size=(32,32)>The <c=@ItemRare>golden</c> key opens the vault below the old "
                     u"mill.<li>Bring a lantern</li><li>Mind the steps</li><br>Ask the <a=7>miller</a> first."};
        uint32_t text = Make(panel, 0, CtlTextMlProc, nullptr, 8, 8, 240, 144);
        static const char16_t* const files[] = {u"Art/Golden/Picture.tga"};
        CtlTextMlSetCodedTextImages(text, Coded(1).c_str(), 1, files);
        return [picture, bullet] {
            CtlTextMlSetBullet(nullptr, {8, 8}, {0, 0}, {8, 8}, {0, 0});
            HandleClose(HandleOf(picture));
            HandleClose(HandleOf(bullet));
        };
    });
}

// The push button's states side by side: at rest, under the pointer, pushed, checked (a
// toggle), and disabled.
TEST(CtlGolden, ButtonStates) {
    ExpectScene("CtlBtn.png", 256, 96, [](CFrameDriverHarness& h, uint32_t panel) -> std::function<void()> {
        const char16_t* const labels[] = {u"Rest", u"Hover", u"Pushed", u"Checked", u"Off"};
        uint32_t buttons[5];
        for (uint32_t i = 0; i < 5; ++i) {
            uint32_t style = i == 3 ? CTL_BTN_STYLE_TOGGLE | CTL_BTN_STYLE_NO_BOX : 0;
            float x = 8 + (float)(i % 3) * 82, y = i < 3 ? 52.0f : 12.0f;
            buttons[i] = Make(panel, style, CtlBtnProc, nullptr, x, y, 76, 32);
            CtlBtnSetLiteralText(buttons[i], labels[i]);
        }
        h.Run(16);  // laid out: the pointer finds the buttons where they are drawn
        MovePointer(8 + 82 + 38, 52 + 16);
        FrameMouseMsg press = {};
        press.button = FRAME_BUTTON_LEFT;
        press.over = 1;
        press.buttonState = 1;
        Send(buttons[2], FRAME_MSG_MOUSE_DOWN, &press);
        CtlSendMsg86(buttons[3], 1);
        FrameEnable(buttons[4], false);
        return nullptr;
    });
}

// A horizontal slider at 3 of 10 and a vertical one at 7 of 10; progress bars at 40 % (its
// percent text) and at 3 of 8 (its fraction text).
TEST(CtlGolden, SlidersAndProgressBars) {
    ExpectScene("CtlSlider.png", 256, 128, [](CFrameDriverHarness&, uint32_t panel) -> std::function<void()> {
        static const CtlSliderRange range = {0, 10};
        uint32_t across = Make(panel, 0, CtlSliderProc, &range, 8, 96, 200, 16);
        uint32_t upright = Make(panel, CTL_SLIDER_STYLE_VERTICAL, CtlSliderProc, &range, 224, 8, 16, 112);
        CtlSendMsg86(across, 3);
        CtlSendMsg86(upright, 7);
        uint32_t percent = Make(panel, CTL_PROGRESS_STYLE_PERCENT, CtlProgressProc, nullptr, 8, 56, 200, 24);
        FrameSendMsg(percent, CTL_PROGRESS_MSG_SET_MAX, (void*)100, nullptr);
        FrameSendMsg(percent, CTL_PROGRESS_MSG_SET_CURRENT, (void*)40, nullptr);
        uint32_t fraction = Make(panel, CTL_PROGRESS_STYLE_FRACTION, CtlProgressProc, nullptr, 8, 16, 200, 24);
        FrameSendMsg(fraction, CTL_PROGRESS_MSG_SET_MAX, (void*)8, nullptr);
        FrameSendMsg(fraction, CTL_PROGRESS_MSG_SET_CURRENT, (void*)3, nullptr);
        return nullptr;
    });
}
