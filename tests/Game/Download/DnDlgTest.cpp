/*
 * Drives a dialog with made-up input events and checks the control flags, the commands posted and
 * the pixels painted. TestDlg stands in for the window: it records commands and answers whether
 * Shift is down. Events enter through DnDlgOnEvent, which changes the focus, press and hover flags
 * that the tests read back from the controls; DnDlgPaint draws the same controls into a Canvas in
 * memory. The remaining tests cover the built-in patterns, image decoding and the centring of a
 * rectangle.
 */
#include "Game/Download/DnDlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Compress/CmpApi.h"
#include "Game/Download/DnCtl.h"

namespace {

// A window's hooks, recorded.
class TestDlg : public CDnDlg {
public:
    std::vector<uint32_t> commands;
    bool shift = false;
    void OnCommand(uint32_t id) override { commands.push_back(id); }
    // Key events made here carry no modifier, so Shift reaches the dialog only through this hook
    // and stays down until a test clears it.
    bool IsShiftDown() override { return shift; }
};

OsInputEvent Key(uint32_t kind, uint32_t key) { return {kind, 0, 0, key, 0, nullptr}; }
OsInputEvent Mouse(uint32_t kind, int32_t x, int32_t y) { return {kind, x, y, 0, 0, nullptr}; }

// Gives 0 when nothing has the focus. A focused control with id 0, such as the text of AddButtons,
// would look the same.
uint32_t FocusedId(CDnDlg& dlg) {
    for (uint32_t i = 0; i < dlg.Count(); ++i)
        if (dlg.At(i)->m_flags & DN_CTL_FOCUSED) return dlg.At(i)->m_id;
    return 0;
}

// Three buttons side by side (ids 1 to 3) with a text between; button 2 is the default.
void AddButtons(TestDlg& dlg) {
    // The order of adding is the order Tab follows, with the text passed over.
    dlg.Add(DnCtlCreateButton(1, {0, 0, 50, 20}, 0, 0xFFC0C0C0, 0xFF000000, "One"));
    dlg.Add(DnCtlCreateText(0, {0, 30, 200, 50}, 0xFF000000, 0, "text"));
    // DN_CTL_DRAW_DEFAULT is the look only and moves with the focus, so it is set here for the
    // time before any button is focused.
    dlg.Add(
        DnCtlCreateButton(2, {60, 0, 110, 20}, DN_CTL_DEFAULT | DN_CTL_DRAW_DEFAULT, 0xFFC0C0C0, 0xFF000000, "Two"));
    dlg.Add(DnCtlCreateButton(3, {120, 0, 170, 20}, 0, 0xFFC0C0C0, 0xFF000000, "Three"));
}

// A zeroed window of 3 bytes a pixel with no row padding, so a pixel nobody painted reads as 0.
// The canvas points into bits: a copy of this struct would still draw into the original's buffer.
// Controls are placed in design units, which are scaled to the window.
struct Canvas {
    std::vector<uint8_t> bits;
    DnCanvas canvas{};
    Canvas(int32_t w, int32_t h, int32_t designW, int32_t designH) : bits((size_t)w * h * 3, 0) {
        canvas = {bits.data(), w, h, w * 3, designW, designH, nullptr, nullptr};
    }
};

}  // namespace

TEST(DnDlg, TabWrapsBothWays) {
    TestDlg dlg;
    AddButtons(dlg);
    // With no focus yet, the first Tab goes to button 1 and not to the default button 2.
    const uint32_t forwards[] = {1, 2, 3, 1};
    for (uint32_t want : forwards) {
        DnDlgOnEvent(&dlg, Key(OS_INPUT_KIND_KEY_DOWN, OS_INPUT_KEY_TAB));
        EXPECT_EQ(FocusedId(dlg), want);
    }
    dlg.shift = true;
    DnDlgOnEvent(&dlg, Key(OS_INPUT_KIND_KEY_DOWN, OS_INPUT_KEY_TAB));
    EXPECT_EQ(FocusedId(dlg), 3u);  // from the first back to the last
    // Shift is still down here, and Up steps back all the same.
    DnDlgOnEvent(&dlg, Key(OS_INPUT_KIND_KEY_DOWN, OS_INPUT_KEY_UP));
    EXPECT_EQ(FocusedId(dlg), 2u);
    // A focused button is drawn as the default and no other is.
    EXPECT_TRUE(dlg.Find(2)->m_flags & DN_CTL_DRAW_DEFAULT);
    EXPECT_FALSE(dlg.Find(3)->m_flags & DN_CTL_DRAW_DEFAULT);
}

TEST(DnDlg, ReturnPressesTheDefaultButtonAndPostsItOnRelease) {
    TestDlg dlg;
    AddButtons(dlg);
    // Nothing has the focus, so Return falls to the default button.
    DnDlgOnEvent(&dlg, Key(OS_INPUT_KIND_KEY_DOWN, OS_INPUT_KEY_RETURN));
    EXPECT_TRUE(dlg.Find(2)->m_flags & DN_CTL_PRESSED);
    EXPECT_TRUE(dlg.commands.empty());
    DnDlgOnEvent(&dlg, Key(OS_INPUT_KIND_KEY_UP, OS_INPUT_KEY_RETURN));
    EXPECT_EQ(dlg.commands, std::vector<uint32_t>{2});
    EXPECT_FALSE(dlg.Find(2)->m_flags & DN_CTL_PRESSED);

    // Space acts only on a focused button.
    DnDlgOnEvent(&dlg, Key(OS_INPUT_KIND_KEY_DOWN, OS_INPUT_KEY_SPACE));
    DnDlgOnEvent(&dlg, Key(OS_INPUT_KIND_KEY_UP, OS_INPUT_KEY_SPACE));
    EXPECT_EQ(dlg.commands.size(), 1u);
    // This Tab reaches button 1 because pressing the default through Return did not give button 2
    // the focus.
    DnDlgOnEvent(&dlg, Key(OS_INPUT_KIND_KEY_DOWN, OS_INPUT_KEY_TAB));  // focus on 1
    DnDlgOnEvent(&dlg, Key(OS_INPUT_KIND_KEY_DOWN, OS_INPUT_KEY_SPACE));
    DnDlgOnEvent(&dlg, Key(OS_INPUT_KIND_KEY_UP, OS_INPUT_KEY_SPACE));
    EXPECT_EQ(dlg.commands, (std::vector<uint32_t>{2, 1}));
}

TEST(DnDlg, ClickMapsToTheControlUnderThePoint) {
    struct Case {
        int32_t downX, downY, upX, upY;
        std::vector<uint32_t> want;
    };
    const Case cases[] = {
        {130, 10, 160, 15, {3}},  // inside the same button
        {130, 10, 60, 10, {}},    // released on another button
        {130, 10, 300, 300, {}},  // released outside every control
        {170, 10, 170, 10, {}},   // the right edge is outside
        {5, 35, 5, 35, {}},       // a control without an id posts nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.downX) + "," + std::to_string(c.downY) + " -> " + std::to_string(c.upX));
        TestDlg dlg;
        AddButtons(dlg);
        DnDlgOnEvent(&dlg, Mouse(OS_INPUT_KIND_BUTTON_DOWN, c.downX, c.downY));
        DnDlgOnEvent(&dlg, Mouse(OS_INPUT_KIND_BUTTON_UP, c.upX, c.upY));
        EXPECT_EQ(dlg.commands, c.want);
        // The press ends with the release wherever the pointer is, even when no command is posted.
        for (uint32_t i = 0; i < dlg.Count(); ++i) EXPECT_FALSE(dlg.At(i)->m_flags & DN_CTL_PRESSED);
    }
}

TEST(DnDlg, NoFocusMovesWhileAButtonIsPressed) {
    TestDlg dlg;
    AddButtons(dlg);
    DnDlgOnEvent(&dlg, Mouse(OS_INPUT_KIND_BUTTON_DOWN, 10, 10));
    DnDlgOnEvent(&dlg, Key(OS_INPUT_KIND_KEY_DOWN, OS_INPUT_KEY_TAB));
    // Still 0: Tab is ignored during the press, and the click itself does not focus button 1
    // either.
    EXPECT_EQ(FocusedId(dlg), 0u);
}

TEST(DnDlg, HoverFocusesALinkWhenTheTimerFires) {
    TestDlg dlg;
    dlg.Add(DnCtlCreateLink(7, {0, 0, 100, 20}, 0, 0xFF000000, 0xFF0000FF, 0, "> Run"));
    DnDlgOnEvent(&dlg, Mouse(OS_INPUT_KIND_MOUSE_MOVE, 10, 10));
    EXPECT_TRUE(dlg.Find(7)->m_flags & DN_CTL_HOVERED);
    // The timer event is handed over directly, so the test waits for no real time.
    DnDlgOnEvent(&dlg, {OS_INPUT_KIND_TIMER, 0, 0, 0, 0, nullptr});
    EXPECT_EQ(FocusedId(dlg), 7u);
    DnDlgOnEvent(&dlg, Mouse(OS_INPUT_KIND_MOUSE_MOVE, 300, 10));
    EXPECT_FALSE(dlg.Find(7)->m_flags & DN_CTL_HOVERED);
}

TEST(DnDlg, SetDataOfAnUnknownControlIsFatal) {
    TestDlg dlg;
    AddButtons(dlg);
    EXPECT_DEATH(DnDlgSetText(&dlg, 42, "x"), "control");
}

TEST(DnCtl, BarWithHalfValueFillsHalfItsWidth) {
    Canvas c(100, 10, 100, 10);
    TestDlg dlg;
    dlg.Add(DnCtlCreateBar(1, {0, 0, 100, 10}, 0xFFFFFFFF));
    // Full scale is 4096, so 2048 fills 100 x 2048 / 4096 = 50 columns, 0 to 49. The pixels read
    // below are the last filled and the first empty.
    DnDlgSetValue(&dlg, 1, 2048);
    DnDlgPaint(&dlg, c.canvas);
    EXPECT_EQ(DnCanvasGetPixel(c.canvas, 49, 5), 0xFFFFFFu);
    EXPECT_EQ(DnCanvasGetPixel(c.canvas, 50, 5), 0u);
}

TEST(DnCtl, PercentBarClampsTo100) {
    std::vector<std::string> texts;
    Canvas c(104, 20, 104, 20);
    c.canvas.textParam = &texts;
    // The lambda captures nothing; the list reaches it through textParam.
    c.canvas.text = [](void* param, uint32_t, const DnRect&, uint32_t format, const char* text) {
        EXPECT_EQ(format, 37u);
        ((std::vector<std::string>*)param)->push_back(text);
    };
    TestDlg dlg;
    dlg.Add(DnCtlCreatePercentBar(1, {0, 0, 104, 20}, 0xFF00FF00, 0xFF000000, 250));
    DnDlgPaint(&dlg, c.canvas);
    EXPECT_EQ(texts, std::vector<std::string>{"100%"});
    EXPECT_EQ(DnCanvasGetPixel(c.canvas, 101, 10), 0x00FF00u);  // the bar reaches right - 2
    EXPECT_EQ(DnCanvasGetPixel(c.canvas, 2, 10), 0x00FF00u);
}

TEST(DnCtl, PatternTexelsAreWholeSquaresOfTheScale) {
    // One 4 x 4 block: colour 0 red and colour 1 blue alternating by column.
    uint8_t block[8] = {0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0};
    uint32_t indices = 0;
    // With four texels a row, t % 2 is the parity of the column. Each index takes 2 bits, so
    // texels 1 and 3 set bits 2 and 6 and every row becomes the byte 0x44.
    for (uint32_t t = 0; t < 16; ++t) indices |= (t % 2) << (2 * t);
    for (int i = 0; i < 4; ++i) block[4 + i] = (uint8_t)(indices >> (8 * i));
    DnPackedPattern pattern{4, 4, 8, block, 8};  // raw: compressed bytes equal the expanded ones
    // A 10 x 10 window over a 4 x 4 design: scale 2.5 draws 2 x 2 texels.
    Canvas c(10, 10, 4, 4);
    TestDlg dlg;
    dlg.Add(DnCtlCreatePattern(1, {0, 0, 4, 4}, pattern));
    DnDlgPaint(&dlg, c.canvas);
    // Drawn area 8 x 8 centred at 1, moved left and up to a multiple of 8: at 0.
    EXPECT_EQ(DnCanvasGetPixel(c.canvas, 0, 0), 0xFF0000u);
    EXPECT_EQ(DnCanvasGetPixel(c.canvas, 1, 1), 0xFF0000u);
    // At 2 pixels a texel, x = 2 is already column 1, blue; an unrounded 2.5 would leave it in
    // column 0, red.
    EXPECT_EQ(DnCanvasGetPixel(c.canvas, 2, 0), 0x0000FFu);
    EXPECT_EQ(DnCanvasGetPixel(c.canvas, 3, 7), 0x0000FFu);
    EXPECT_EQ(DnCanvasGetPixel(c.canvas, 8, 0), 0u);  // outside the drawn area
}

TEST(DnCtl, BuiltInPatternsExpand) {
    const DnPackedPattern* patterns[] = {&DnCtlGetTilePattern(), &DnCtlGetLogoPattern(), &DnCtlGetPicturePattern()};
    for (const DnPackedPattern* p : patterns) {
        SCOPED_TRACE(p->width);
        std::vector<uint8_t> out(p->expandedBytes);
        // Each 4 x 4 block expands to 8 bytes, so an 8 x 4 pattern would need 2 x 1 x 8 = 16.
        EXPECT_EQ(p->expandedBytes, p->width / 4 * (p->height / 4) * 8);
        EXPECT_TRUE(CmpDecompress(out.data(), p->expandedBytes, p->compressed, p->compressedBytes, nullptr, 0));
    }
}

TEST(DnCtl, ImageThatDoesNotDecodeIsFatal) {
    const char bytes[] = "not an image";
    // The image is decoded on creation, so the failure comes before the control is added or
    // painted.
    EXPECT_DEATH(DnCtlCreateImage(1, {0, 0, 4, 4}, bytes, sizeof(bytes)), "m_image");
}

TEST(DnDlg, CentreRectStaysInside) {
    DnRect out;
    DnDlgCentreRect(&out, {0, 0, 100, 100}, 40, 20, 100, 100);
    EXPECT_EQ(out.left, 30);
    EXPECT_EQ(out.top, 40);
    // Centred on 100, the 40 wide box would span 80 to 120; it is moved back to end at the bound
    // of 100, which puts left at 60.
    DnDlgCentreRect(&out, {80, 80, 120, 120}, 40, 40, 100, 100);
    EXPECT_EQ(out.left, 60);
    EXPECT_EQ(out.bottom, 100);
}
