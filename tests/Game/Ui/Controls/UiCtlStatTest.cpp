/*
 * Drives the small text and image controls through their messages and reads back texts,
 * placements, image indexes and insets. The tests that set texts call WaitingTexts once the
 * harness exists; it registers a string file that never loads, so a value can be compared in its
 * coded form, such as 4{12}. That setup happens once per process and is shared with the web link
 * tests. The image fitting is plain arithmetic and is checked without frames.
 */
#include "Game/Ui/Controls/UiCtlStat.h"

#include <gtest/gtest.h>

#include "Base/Rtl/Array.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlImageList.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "support/FrameHarnessText.h"

using namespace FrameKit;

// The event recorder's switch around password entry: nothing records these tests.
void EvtRecSecretEntryBegin() {}
void EvtRecSecretEntryEnd() {}

// The stat line, bullets, fitted images, text presets, the titled section and the tab skins
// on the recording device.

namespace {

// One string file the harness's texts wait on: nothing loads it, so coded texts stay as set.
void NoDownload(uint32_t) {}

}  // namespace

// Stands outside the unnamed namespaces because UiCtlWebLinkTest.cpp declares and calls it too,
// which needs external linkage.
void WaitingTextsForLinks() {
    static bool s_done = false;  // the text context outlives the harnesses
    if (s_done) return;
    s_done = true;
    // Static storage keeps these paths valid after the function returns.
    static const char16_t PATH[] = {1, 1, 0};
    static const char16_t* const PATHS[] = {PATH};
    TextSetDownloadFunc(NoDownload, 4096);
    TextSetLanguageFiles(TextGetLanguage(), 1, PATHS);
}

namespace {

void WaitingTexts() { WaitingTextsForLinks(); }

// Gives the value child's coded text in readable form, the text's id followed by its parameter in
// braces. An empty array gives an empty string, so its pointer is never read.
std::string ValueText(uint32_t stat) {
    Array<char16_t> coded;
    CtlTextGetCodedText(FrameGetChild(stat, UI_CTL_STAT_CHILD_VALUE), &coded);
    return coded.Count() ? FrameTestReadableText(coded.Ptr()) : "";
}

MathRect Insets(uint32_t frameId) {
    MathRect r;
    FrameGetInsets(&r, frameId);
    return r;
}

}  // namespace

TEST(UiCtlStat, NumbersPickTheirTextBySign) {
    CFrameDriverHarness h;
    WaitingTexts();
    PlaceRoot();
    uint32_t stat = FrameCreate(0, 0, 0, UiCtlStatProc, nullptr, nullptr);
    // Negative numbers use text 5 with the magnitude, zero and above use text 4. INT32_MIN is the
    // edge case: its magnitude 2147483648 does not fit an int32_t, so negating it as a signed
    // number would overflow.
    struct Case {
        int32_t number;
        const char* text;
    } cases[] = {{-7, "5{7}"}, {0, "4{0}"}, {12, "4{12}"}, {INT32_MIN, "5{2147483648}"}};
    for (const Case& c : cases) {
        // The number travels inside the pointer argument; going through intptr_t keeps its sign on
        // 64-bit builds.
        FrameSendMsg(stat, UI_CTL_STAT_MSG_SET_NUMBER, (void*)(intptr_t)c.number, nullptr);
        EXPECT_EQ(ValueText(stat), c.text) << c.number;
    }
    EXPECT_NE(FrameGetChild(stat, UI_CTL_STAT_CHILD_NAME), 0u);
    const MathRect insets = Insets(stat);
    EXPECT_EQ(insets.y0, 2.0f);
    EXPECT_EQ(insets.y1, 2.0f);
    FrameDestroy(stat);
}

TEST(UiCtlStat, ValueSitsAtTheRightEdgeAndNameAtTheLeft) {
    CFrameDriverHarness h;
    WaitingTexts();
    uint32_t stat = FrameCreate(0, 0, 0, UiCtlStatProc, nullptr, nullptr);
    MathVec2 off = {20, 20}, size = {300, 30};
    FrameSetRect(stat, &off, &size);
    FrameSendMsg(stat, UI_CTL_STAT_MSG_SET_NAME, (void*)u"\x0108\x0101", nullptr);
    FrameSendMsg(stat, UI_CTL_STAT_MSG_SET_NUMBER, (void*)(intptr_t)42, nullptr);
    h.Run(16);
    h.Run(16);
    // Placed from the line's client corner: the line has no side insets.
    MathVec2 nameOff, nameSize, valueOff, valueSize, parent;
    uint32_t anchors = 0;
    FrameGetPlacement(FrameGetChild(stat, UI_CTL_STAT_CHILD_NAME), &nameOff, &nameSize, &parent, &anchors);
    FrameGetPlacement(FrameGetChild(stat, UI_CTL_STAT_CHILD_VALUE), &valueOff, &valueSize, &parent, &anchors);
    EXPECT_FLOAT_EQ(valueOff.x + valueSize.x, 300.0f);
    EXPECT_GE(valueSize.x, 23.0f);  // the value's least width
    EXPECT_EQ(nameOff.x, 0.0f);
    // The name starts at 0, so its width is also its right edge, and this check keeps it from
    // running under the value.
    EXPECT_LE(nameSize.x, valueOff.x);
    EXPECT_FLOAT_EQ(valueOff.y + valueSize.y * 0.5f, 13.0f);  // centred in 30 less 2 above and below
    FrameDestroy(stat);
}

TEST(UiCtlFitImage, RectByMode) {
    const MathRect client = {0, 0, 100, 50};
    // Each result is centred on (50, 25) and may overhang the client, since nothing is clipped.
    // Growing a 20x20 image compares 100/20 = 5 with 50/20 = 2.5, takes 5 and gets 100x100, so y
    // runs from -25 to 75. Growing never reduces an image and shrinking never enlarges one.
    struct Case {
        uint32_t mode;
        MathVec2 image;
        MathRect want;
    } cases[] = {
        {UI_CTL_FIT_NATURAL, {20, 10}, {40, 20, 60, 30}},
        {UI_CTL_FIT_GROW, {20, 20}, {0, -25, 100, 75}},    // the larger ratio: 5
        {UI_CTL_FIT_GROW, {200, 20}, {-200, 0, 300, 50}},   // the larger ratio: 2.5
        {UI_CTL_FIT_GROW, {200, 100}, {-50, -25, 150, 75}},  // larger than the frame: its own size
        {UI_CTL_FIT_SHRINK, {200, 20}, {0, 20, 100, 30}},  // the smaller ratio: 0.5
        {UI_CTL_FIT_SHRINK, {20, 10}, {40, 20, 60, 30}},   // smaller than the frame: its own size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.image.x << "x" << c.image.y);
        const MathRect got = UiCtlFitImageRect(c.mode, c.image, &client);
        EXPECT_FLOAT_EQ(got.x0, c.want.x0);
        EXPECT_FLOAT_EQ(got.y0, c.want.y0);
        EXPECT_FLOAT_EQ(got.x1, c.want.x1);
        EXPECT_FLOAT_EQ(got.y1, c.want.y1);
    }
}

TEST(UiCtlBullet, StateChoosesTheImage) {
    CFrameDriverHarness h;
    PlaceRoot();
    uint32_t bullet = FrameCreate(0, 0, 0, UiCtlBulletProc, nullptr, nullptr);
    EXPECT_EQ(CtlImageListGetIndex(bullet), 0u);
    // The state is not an image index: state 0 shows image 1, and the non-zero state 3 shows image
    // 0.
    FrameSendMsg(bullet, UI_CTL_BULLET_MSG_SET_STATE, nullptr, nullptr);
    EXPECT_EQ(CtlImageListGetIndex(bullet), 1u);
    FrameSendMsg(bullet, UI_CTL_BULLET_MSG_SET_STATE, (void*)(uintptr_t)3, nullptr);
    EXPECT_EQ(CtlImageListGetIndex(bullet), 0u);
    MathVec2 max = {100, 100}, size;
    FrameGetDesiredSize(&size, bullet, &max);
    EXPECT_EQ(size.x, 12.0f);  // 10 and the right inset
    EXPECT_EQ(size.y, 10.0f);
    FrameDestroy(bullet);
}

TEST(UiCtlSmall, PresetsSectionAndTabsAnswerTheirInsets) {
    CFrameDriverHarness h;
    PlaceRoot();
    uint32_t padded = FrameCreate(0, UI_CTL_TEXT_STYLE8_PAD, 0, UiCtlTextStyle8Proc, nullptr, nullptr);
    EXPECT_EQ(FrameGetTextStyle(padded), 8u);
    EXPECT_EQ(Insets(padded).y1, FrameGetFontHeight(padded) * 0.5f);
    uint32_t plain = FrameCreate(0, 0, 0, UiCtlTextStyle3Proc, nullptr, nullptr);
    EXPECT_EQ(FrameGetTextStyle(plain), 3u);
    uint32_t section = FrameCreate(0, 0, 0, UiCtlTitledPanelProc, nullptr, nullptr);
    EXPECT_EQ(Insets(section).y0, 20.0f);

    uint32_t tab = FrameCreate(0, CTL_BTN_STYLE_TOGGLE, 0, CtlBtnProc, nullptr, nullptr);
    // The tab class is stacked on a toggle button, whose checked state it reads for its insets.
    FramePushClass(tab, UiCtlTabProc, 0);
    EXPECT_EQ(Insets(tab).y1, 2.0f);
    EXPECT_EQ(Insets(tab).y0, 14.0f);
    FrameSendMsg(tab, CTL_BTN_MSG_SET_CHECKED, (void*)(uintptr_t)1, nullptr);
    // Checking moves 2 units from the bottom inset to the top one. The sum stays 16 (2 + 14, then
    // 4 + 12), so the label shifts while the tab keeps its height.
    EXPECT_EQ(Insets(tab).y1, 4.0f);
    EXPECT_EQ(Insets(tab).y0, 12.0f);

    uint32_t pages = FrameCreate(0, 0, 0, CtlPageProc, nullptr, nullptr);
    FramePushClass(pages, UiCtlPagesProc, 0);
    CtlPageMetrics metrics = {};
    FrameSendMsg(pages, CTL_PAGE_MSG_METRICS, nullptr, &metrics);
    EXPECT_EQ(metrics.pageClass, UiCtlPageProc);
    EXPECT_EQ(metrics.tabClass, UiCtlTabProc);
    EXPECT_EQ(metrics.rowHeight, 26.0f);
    EXPECT_EQ(metrics.pageGap, -2.0f);
    // Cleared so that the page class from the first answer cannot linger; the skin has to leave it
    // null when the argument is 1.
    metrics = {};
    FrameSendMsg(pages, CTL_PAGE_MSG_METRICS, (void*)(uintptr_t)1, &metrics);
    EXPECT_EQ(metrics.pageClass, nullptr);  // the engine's own for a single page
    for (uint32_t id : {padded, plain, section, tab, pages}) FrameDestroy(id);
}
