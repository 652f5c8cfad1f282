#include "Engine/Controls/CtlTextMl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Engine/Controls/CtlImg.h"
#include "Engine/Controls/CtlImageList.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlTextBtn.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Text/Text.h"
#include "support/CallLog.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/fakes/FakeTextDecode.h"

// The marked-up text control on the UI harness: texts, the passes' child frames, anchors
// and their notifications, images from files, and outside text shown as written.

using namespace FrameKit;

namespace {

constexpr int PARENT = 0;

void Send(uint32_t frameId, uint32_t msgId, void* p1) {
    IFrame::FrameSendRecord(IFrame::FrameFromId(frameId), msgId, p1, nullptr);
}

std::string Str(const char16_t* text) { return CallLogUtf8(text); }

// The control under a parent that logs its notifications as "<id>:<p1>" (the anchor list
// as "7:<id>=<text>,..."), and can rewrite filtered texts.
struct MlFixture {
    // Before the harness: frames dying at its end still notify.
    std::string notes;
    std::u16string filterTo;  // non-empty: what a filtered display text becomes
    CFrameDriverHarness h;
    uint32_t parent = 0;

    uint32_t Make(uint32_t style, float w = 400, float hgt = 200) {
        PlaceRoot();
        h.Frames().On(PARENT, FRAME_MSG_NOTIFY, [this](const FrameMsgHdr*, void* p1, void*) {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            if (n->notifyId < CTL_TEXTML_NOTIFY_ANCHORS) return;  // the frame system's own
            notes += std::to_string(n->notifyId) + ":";
            if (n->notifyId == CTL_TEXTML_NOTIFY_ANCHORS) {
                const CtlTextMlAnchorList* list = (const CtlTextMlAnchorList*)n->p1;
                for (uint32_t i = 0; i < list->count; ++i)
                    notes += std::to_string(list->entries[i].anchorId) + "=" + Str(list->entries[i].text) + ",";
            } else if (n->notifyId == CTL_TEXTML_NOTIFY_FILTER) {
                Array<char16_t>* text = (Array<char16_t>*)n->p2;
                if (!filterTo.empty()) text->Copy(filterTo.c_str(), (uint32_t)filterTo.size() + 1);
            } else {
                notes += std::to_string((uintptr_t)n->p1);
            }
            notes += " ";
        });
        parent = FrameCreate(0, 0, 0, CFrameHarness::Proc(PARENT), nullptr, nullptr);
        Place(parent, {0, 0, 800, 600});
        uint32_t f = FrameCreate(parent, style, 0, CtlTextMlProc, nullptr, nullptr);
        Size(f, w, hgt);
        return f;
    }
    // The frame gets its rect and the size message of a layout pass (the child frames).
    static void Size(uint32_t f, float w, float hgt) {
        Place(f, {10, 10, 10 + w, 10 + hgt});
        FrameSizedMsg sized = {w, hgt, {0, 0, w, hgt}};
        Send(f, FRAME_MSG_SIZED, &sized);
    }
};

std::vector<uint32_t> Children(uint32_t frameId, FrameProc proc) {
    std::vector<uint32_t> out;
    for (uint32_t c = FrameGetRelated(frameId, FRAME_RELATION_CHILD_FIRST, 0); c;
         c = FrameGetRelated(frameId, FRAME_RELATION_CHILD_NEXT, c))
        if (FrameHasClass(c, proc)) out.push_back(c);
    return out;
}

uint32_t TextModels(uint32_t frameId) {
    if (IFrame::FrameContentLayerCount(IFrame::FrameFromId(frameId)) <= FRAME_LAYER_TEXT) return 0;
    return Layer(frameId, FRAME_LAYER_TEXT).Count();
}

float Width(uint32_t frameId, const char16_t* text) {
    MathVec2 size;
    MathRect rect = {0, 0, 10000, 1000};
    FrameMeasureText(&size, frameId, text, -1, &rect, 0, FRAME_TEXT_STYLE_DEFAULT, 0, nullptr);
    return size.x;
}

}  // namespace

// A coded text shows once resolved; the parent hears of it with the tag.
TEST(CtlTextMlControl, ShowsAResolvedCodedText) {
    MlFixture t;
    uint32_t f = t.Make(0);
    const char16_t coded[] = {(char16_t)(WORD_VALUE_BASE + 5), TERM_FINAL};
    CtlTextMlSetCodedText(f, coded);
    Array<char16_t> text;
    CtlTextMlGetText(f, &text);
    EXPECT_EQ(Str(text.Ptr()), "");
    FakeTextDeliverAll();
    CtlTextMlGetText(f, &text);
    EXPECT_EQ(Str(text.Ptr()), "5{}");
    CtlTextMlGetCodedText(f, &text);
    EXPECT_EQ(std::u16string(text.Ptr()), std::u16string(coded));
    EXPECT_EQ(t.notes, "10:0 ");

    MathVec2 max = {400, 400}, size;
    FrameGetDesiredSize(&size, f, &max);
    EXPECT_GT(size.x, 0.0f);
    EXPECT_EQ(size.y, FrameGetFontHeight(f));
    Draw(0.016f);
    EXPECT_EQ(TextModels(f), 1u);
}

// Anchor text split over two lines makes two buttons with the same record; the anchor's
// text is both pieces joined, its parameter text the tag's; a click reaches the parent.
TEST(CtlTextMlControl, SplitAnchorsMakeOneButtonPerLine) {
    MlFixture t;
    uint32_t f = t.Make(0);
    float narrow = Width(f, u"alpha be");
    ASSERT_LT(narrow, Width(f, u"alpha beta"));
    MlFixture::Size(f, narrow, 200);
    CtlTextMlSetText(f, u"<a=7 text=\"go now\">alpha beta</a>");
    MlFixture::Size(f, narrow, 200);

    std::vector<uint32_t> buttons = Children(f, CtlTextBtnProc);
    ASSERT_EQ(buttons.size(), 2u);
    char16_t buf[64];
    CtlTextBtnGetText(buttons[0], buf, 64);
    EXPECT_EQ(Str(buf), "alpha");
    CtlTextBtnGetText(buttons[1], buf, 64);
    EXPECT_EQ(Str(buf), "beta");
    CtlTextMlGetAnchorText(f, 7, buf, 64);
    EXPECT_EQ(Str(buf), "alphabeta");
    CtlTextMlGetAnchorText(f, 7, buf, 4);
    EXPECT_EQ(Str(buf), "alp") << "cut to the buffer";
    CtlTextMlGetAnchorParamText(f, 7, buf, 64);
    EXPECT_EQ(Str(buf), "go now");
    buf[0] = 'z';
    buf[1] = 0;
    CtlTextMlGetAnchorText(f, 8, buf, 64);
    EXPECT_EQ(Str(buf), "z") << "an unknown id leaves the buffer alone";

    uint32_t color = 0;
    FrameSendMsg(buttons[1], CTL_TEXT_BTN_MSG_GET_COLOR, &color, nullptr);
    EXPECT_EQ(color, CTL_TEXTML_ANCHOR_COLOR);
    t.notes.clear();
    FrameSendMsg(buttons[1], CTL_TEXT_BTN_MSG_CLICK, nullptr, nullptr);
    EXPECT_EQ(t.notes, "8:7 ");

    // The anchored text is drawn by its buttons, not by the control.
    Draw(0.016f);
    EXPECT_EQ(TextModels(f), 0u);
    // A new size rebuilds the buttons: two again, no more.
    MlFixture::Size(f, narrow, 200);
    EXPECT_EQ(Children(f, CtlTextBtnProc).size(), 2u);
}

// With the anchor list, anchors become no buttons and no drawn text; the parent gets them
// as a list after each new text.
TEST(CtlTextMlControl, TheAnchorListReplacesButtons) {
    MlFixture t;
    uint32_t f = t.Make(CTL_TEXTML_STYLE_ANCHOR_LIST);
    CtlTextMlSetText(f, u"<a=3>Go</a><a=4 text=x>Back</a>");
    EXPECT_EQ(t.notes, "7:3=Go,4=Back, ");
    MlFixture::Size(f, 400, 200);
    EXPECT_TRUE(Children(f, CtlTextBtnProc).empty());
    Draw(0.016f);
    EXPECT_EQ(TextModels(f), 0u);
    MathVec2 max = {400, 400}, size;
    FrameGetDesiredSize(&size, f, &max);
    EXPECT_EQ(size.x, 0.0f) << "anchors take no room";

    t.notes.clear();
    CtlTextMlSetText(f, u"plain");
    EXPECT_EQ(t.notes, "7: ");
}

// Outside text shown plainly, or quoted inside the program's own markup, shows every tag as
// the characters it is: no button, no image, no log.
TEST(CtlTextMlControl, OutsideTextCannotInjectMarkup) {
    MlFixture t;
    uint32_t f = t.Make(0);
    const char16_t* evil = u"<a=1>click me</a><img fileId=5 size=(8,8)><c=@Warning>";
    CLogCapture log;

    CtlTextMlSetPlainText(f, evil);
    MlFixture::Size(f, 800, 200);
    EXPECT_TRUE(Children(f, CtlTextBtnProc).empty());
    EXPECT_TRUE(Children(f, CtlImgProc).empty());
    Array<char16_t> text;
    CtlTextMlGetText(f, &text);
    EXPECT_EQ(std::u16string(text.Ptr()), std::u16string(evil));
    Draw(0.016f);
    EXPECT_EQ(TextModels(f), 1u) << "drawn as text";

    Array<char16_t> line;
    const char16_t* name = u"<b>Name</b>: ";
    line.AddN(name, 13);
    uint32_t n = (uint32_t)std::u16string(evil).size();
    std::string tag = "<quote=" + std::to_string(n) + ">";
    EXPECT_EQ(CtlTextMlAppendQuoted(&line, evil), 13u + tag.size() + n);
    line.Add(0);
    EXPECT_EQ(Str(line.Ptr()).substr(13, tag.size()), tag);
    CtlTextMlSetText(f, line.Ptr());
    MlFixture::Size(f, 800, 200);
    EXPECT_TRUE(Children(f, CtlTextBtnProc).empty());
    EXPECT_TRUE(Children(f, CtlImgProc).empty());
    EXPECT_EQ(CallLogText(log.Lines()), "");
}

// Images come from the files given with the text. A file that is no image is logged and
// the tags naming it are dropped; an anchored image's press reaches the parent with its id.
TEST(CtlTextMlControl, ImagesFromFiles) {
    CTempDir dir;
    MlFixture t;
    uint32_t f = t.Make(0);
    // A 4 x 4 BMP of 24-bit pixels.
    std::vector<uint8_t> bmp;
    auto le = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) bmp.push_back((uint8_t)(v >> (8 * i)));
    };
    bmp = {'B', 'M'};
    le(102, 4), le(0, 4), le(54, 4);
    le(40, 4), le(4, 4), le(4, 4), le(1, 2), le(24, 2), le(0, 4), le(48, 4), le(2835, 4), le(2835, 4), le(0, 4), le(0, 4);
    bmp.resize(102, 0x80);
    std::u16string picture = dir.Path16("pic.bmp"), notImage = dir.Path16("notes.bmp");
    auto save = [&](const char* name, const void* data, size_t size) {
        FILE* file = fopen(dir.Path(name).c_str(), "wb");
        ASSERT_TRUE(file);
        fwrite(data, 1, size, file);
        fclose(file);
    };
    save("pic.bmp", bmp.data(), bmp.size());
    save("notes.bmp", "not a picture", 13);

    CLogCapture log;
    CtlSendMsg94(f, 1);  // the parent rewrites the resolved text
    t.filterTo = u"<a=9><img=0 size=(8,8)></a><img=1 size=(8,8)>x";
    const char16_t* files[] = {picture.c_str(), notImage.c_str()};
    const char16_t coded[] = {(char16_t)(WORD_VALUE_BASE + 5), TERM_FINAL};
    CtlTextMlSetCodedTextImages(f, coded, 2, files);
    EXPECT_TRUE(log.Contains("CtlTextMl::MaterialFromFile() ERROR: The file \"" + dir.Path("notes.bmp") +
                             "\" is missing or is not an image."));
    FakeTextDeliverAll();
    Array<char16_t> text;
    CtlTextMlGetText(f, &text);
    EXPECT_EQ(std::u16string(text.Ptr()), t.filterTo);
    MlFixture::Size(f, 400, 200);

    std::vector<uint32_t> images = Children(f, CtlImgProc);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(FrameGetChild(f, 1), images[0]) << "anchored images have child code 1";
    EXPECT_EQ(FrameGetUserData(images[0]), 9u);
    EXPECT_TRUE(log.Contains("The image file of index 1 could not be loaded as an image."));
    t.notes.clear();
    FrameMouseMsg press = {};
    press.button = FRAME_BUTTON_LEFT;
    press.over = 1;
    Send(images[0], FRAME_MSG_MOUSE_DOWN, &press);
    EXPECT_EQ(t.notes, "8:9 ");
}

// Base colours and flags lay the text out again only when they change.
TEST(CtlTextMlControl, UnchangedColoursLayOutNothing) {
    MlFixture t;
    uint32_t f = t.Make(0);
    FramePushClass(f, CFrameHarness::Proc(1), 0);
    CtlTextMlSetText(f, u"<a=1>x</a>");
    FrameLayoutRun();
    t.h.Frames().LogOnly({FRAME_MSG_SIZED});
    auto sizedCount = [&] {
        FrameLayoutRun();
        std::string log = t.h.Frames().Take();
        return std::count(log.begin(), log.end(), '\n');
    };
    uint32_t red = 0xFFFF0000;
    CtlSendMsg90(f, (uintptr_t)&red);
    EXPECT_EQ(sizedCount(), 1);
    CtlSendMsg90(f, (uintptr_t)&red);
    EXPECT_EQ(sizedCount(), 0) << "the same colour again";
    CtlTextMlSetFlags(f, 1);
    EXPECT_EQ(sizedCount(), 1);
    CtlTextMlSetFlags(f, 1);
    EXPECT_EQ(sizedCount(), 0);
}
