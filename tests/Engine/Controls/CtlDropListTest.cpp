#include "Engine/Controls/CtlDropList.h"

#include <gtest/gtest.h>

#include <string>

#include "Base/Os/Win32/OsInputTypes.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlList.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "support/CallLog.h"
#include "support/fakes/FakeTextDecode.h"

using namespace FrameKit;

namespace {

constexpr int PARENT = 0;

std::u16string Coded(uint32_t id) { return {(char16_t)(WORD_VALUE_BASE + id), TERM_FINAL}; }

void Send(uint32_t frameId, uint32_t msgId, void* p1) {
    IFrame::FrameSendRecord(IFrame::FrameFromId(frameId), msgId, p1, nullptr);
}

// Display texts ascending ("10{}" before "30{}").
int Ascending(const char16_t* a, uint32_t, const char16_t* b, uint32_t) { return StrCmp(a, b) > 0; }

// A drop list under a recording parent that writes its notifications as "id:p1 ".
struct DropFixture {
    std::string heard;  // outlives the harness: the popup's end is notified as it goes
    CFrameDriverHarness h;
    uint32_t parent = 0;
    uint32_t drop = 0;

    DropFixture() {
        h.Frames().On(PARENT, FRAME_MSG_NOTIFY, [this](const FrameMsgHdr*, void* p1, void*) {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            if (n->frameId != drop || n->notifyId < FRAME_NOTIFY_EX) return;
            heard += std::to_string(n->notifyId) + ":" + std::to_string((int32_t)(intptr_t)n->p1) + " ";
        });
        parent = FrameCreate(0, 0, 0, CFrameHarness::Proc(PARENT), nullptr, nullptr);
        MathVec2 at = {0, 0}, size = Screen();
        FrameSetRect(parent, &at, &size);
    }
    // The box at y (from the screen's bottom), 150 wide and a line high.
    uint32_t Make(uint32_t style, float y, std::initializer_list<uint32_t> ids) {
        drop = FrameCreate(parent, style, 0, CtlDropListProc, nullptr, nullptr);
        MathVec2 at = {50, y}, size = {150, FrameGetFontHeight(drop)};
        FrameSetRect(drop, &at, &size);
        for (uint32_t id : ids) CtlDropListAddItem(drop, Coded(id).c_str(), id);
        Settle();
        return drop;
    }
    void Settle() {
        FakeTextDeliverAll();
        h.Run(16);
        h.Run(16);
    }
    void Key(uint32_t key) {
        FrameKeyMsg msg = {key, 0, 0};
        Send(drop, FRAME_MSG_KEY_DOWN, &msg);
    }
    std::string Selected() {
        int32_t index = CtlDropListGetSelection(drop);
        if (index < 0) return "none";
        char16_t text[32];
        CtlDropListGetItemText(drop, (uint32_t)index, 32, text);
        return CallLogUtf8(text);
    }
    std::string Take() {
        std::string out = heard;
        heard.clear();
        return out;
    }
};

}  // namespace

// Typing selects the first item that starts with what was typed within a second; after a
// second without a key the next one starts afresh.
TEST(CtlDropList, TypeAheadResetsAfterASecond) {
    DropFixture t;
    t.Make(CTL_STYLE_TAB_STOP, 400, {12, 13, 21, 23, 31});
    CtlDropListOpen(t.drop);
    t.Settle();
    t.Key('2');
    EXPECT_EQ(t.Selected(), "21{}");
    t.Key('3');
    EXPECT_EQ(t.Selected(), "23{}");
    EXPECT_EQ(t.Take(), "7:2 7:3 ");
    t.Key('9');  // "239" matches nothing: the selection stays, nothing is said
    EXPECT_EQ(t.Selected(), "23{}");
    EXPECT_EQ(t.Take(), "");

    t.h.Run(500);
    t.Key('1');  // still "2391": within the second of the last key
    EXPECT_EQ(t.Selected(), "23{}");
    t.h.Run(1100);
    t.Key('1');  // a new prefix
    EXPECT_EQ(t.Selected(), "12{}");
    t.Key('3');
    EXPECT_EQ(t.Selected(), "13{}");
    EXPECT_EQ(t.Take(), "7:0 7:1 ");
}

// Items added as ones that cannot be chosen are passed over by typing and by the arrows;
// with nothing choosable further on, the selection stays and nothing is said.
TEST(CtlDropList, ItemsThatCannotBeChosenAreSkipped) {
    DropFixture t;
    t.Make(CTL_STYLE_TAB_STOP, 400, {});
    CtlDropListAddDisabledItem(t.drop, Coded(14).c_str(), 14);
    CtlDropListAddItem(t.drop, Coded(12).c_str(), 12);
    CtlDropListAddDisabledItem(t.drop, Coded(20).c_str(), 20);
    CtlDropListAddItem(t.drop, Coded(31).c_str(), 31);
    CtlDropListAddDisabledItem(t.drop, Coded(32).c_str(), 32);
    t.Settle();
    CtlDropListOpen(t.drop);
    t.Settle();
    t.Key('1');
    EXPECT_EQ(t.Selected(), "12{}") << "14{} comes first but cannot be chosen";
    t.Key(OS_INPUT_KEY_DOWN);
    EXPECT_EQ(t.Selected(), "31{}");
    t.Key(OS_INPUT_KEY_DOWN);
    EXPECT_EQ(t.Selected(), "31{}");
    t.Key(OS_INPUT_KEY_UP);
    EXPECT_EQ(t.Selected(), "12{}");
    t.Key(OS_INPUT_KEY_UP);
    EXPECT_EQ(t.Selected(), "12{}");
    EXPECT_EQ(t.Take(), "7:1 7:3 7:1 ");
    EXPECT_EQ(CtlListGetSelection(FrameGetChild(t.drop, CTL_LIST)), 1u) << "the popup follows";
}

// The popup hangs below the box, as wide as it; without room below it opens above.
TEST(CtlDropList, PopupOpensBelowOrAboveTheBox) {
    struct PlaceCase {
        float y;
        bool below;
    };
    const PlaceCase cases[] = {{500, true}, {5, false}};
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.y);
        DropFixture t;
        t.Make(0, c.y, {1, 2, 3});
        CtlDropListOpen(t.drop);
        EXPECT_TRUE(CtlDropListIsOpen(t.drop));
        t.Settle();
        uint32_t list = FrameGetChild(t.drop, CTL_LIST);
        MathVec2 offset, size;
        FrameGetPlacement(list, &offset, &size, nullptr, nullptr);
        float fh = FrameGetFontHeight(t.drop);
        EXPECT_NEAR(size.y, 3 * fh, 0.01f) << "three rows";
        EXPECT_NEAR(size.x, 150.0f, 0.01f);
        if (c.below) EXPECT_NEAR(offset.y + size.y, 0.0f, 0.01f);
        else EXPECT_NEAR(offset.y, fh, 0.01f);
    }
}

// Sorting keeps the selected item selected, also when a late text sorts the items again.
TEST(CtlDropList, SortingKeepsTheSelectedItem) {
    DropFixture t;
    t.Make(0, 400, {30, 10, 40, 20});
    CtlSendMsg96(t.drop, 0);
    EXPECT_EQ(t.Selected(), "30{}");
    CtlSendMsg97(t.drop, (uintptr_t)Ascending);
    EXPECT_EQ(CtlDropListGetSelection(t.drop), 2);
    EXPECT_EQ(t.Selected(), "30{}");
    EXPECT_EQ(CtlDropListGetItemValue(t.drop, 0), 10u);
    EXPECT_EQ(CtlDropListGetItemValue(t.drop, 3), 40u);

    CtlDropListAddItem(t.drop, Coded(25).c_str(), 25);
    EXPECT_EQ(CtlDropListGetItemValue(t.drop, 4), 25u) << "unsorted until its text arrives";
    t.Settle();
    EXPECT_EQ(CtlDropListGetItemValue(t.drop, 2), 25u);
    EXPECT_EQ(t.Selected(), "30{}");
    EXPECT_EQ(t.Take(), "") << "the user changed nothing";
}

// A press opens the popup and a second one closes it; a release over a row chooses it and
// closes the popup, one over a row that cannot be chosen leaves it open.
TEST(CtlDropList, PressThenReleaseOverARowChoosesIt) {
    DropFixture t;
    t.Make(0, 500, {1, 2});
    CtlDropListAddDisabledItem(t.drop, Coded(3).c_str(), 3);
    FrameMouseMsg press = {};
    press.button = FRAME_BUTTON_LEFT;
    press.x = 10;
    press.y = 5;
    press.over = 1;
    press.buttonState = 1;
    Send(t.drop, FRAME_MSG_MOUSE_DOWN, &press);
    EXPECT_TRUE(CtlDropListIsOpen(t.drop));
    t.Settle();
    float fh = FrameGetFontHeight(t.drop);
    FrameMouseMsg release = press;
    release.buttonState = 0;
    release.y = -fh * 2.5f;  // the third row cannot be chosen: as if outside any row
    Send(t.drop, FRAME_MSG_MOUSE_UP, &release);
    EXPECT_TRUE(CtlDropListIsOpen(t.drop));
    EXPECT_EQ(t.Selected(), "none");
    Send(t.drop, FRAME_MSG_MOUSE_DOWN, &press);  // a second press on the box closes it
    EXPECT_FALSE(CtlDropListIsOpen(t.drop));
    Send(t.drop, FRAME_MSG_MOUSE_DOWN, &press);
    t.Settle();
    release.y = -fh * 1.5f;  // the second row, under the box
    Send(t.drop, FRAME_MSG_MOUSE_UP, &release);
    EXPECT_FALSE(CtlDropListIsOpen(t.drop));
    EXPECT_EQ(t.Selected(), "2{}");
    EXPECT_EQ(t.Take(), "9:0 8:0 9:0 7:1 8:0 ");
}

// A click on a popup row, through the popup list itself, chooses the row; a row that cannot
// be chosen is not.
TEST(CtlDropList, ClickOnAPopupRowChoosesItUnlessItCannotBeChosen) {
    DropFixture t;
    t.Make(0, 500, {1});
    CtlDropListAddDisabledItem(t.drop, Coded(2).c_str(), 2);
    CtlDropListAddItem(t.drop, Coded(3).c_str(), 3);
    CtlDropListOpen(t.drop);
    t.Settle();
    uint32_t list = FrameGetChild(t.drop, CTL_LIST);
    MathVec2 offset, size;
    FrameGetPlacement(list, &offset, &size, nullptr, nullptr);
    float fh = FrameGetFontHeight(t.drop);
    FrameMouseMsg msg = {};
    msg.button = FRAME_BUTTON_LEFT;
    msg.x = 10;
    msg.over = 1;
    for (uint32_t row : {1u, 2u}) {
        msg.y = size.y - fh * ((float)row + 0.5f);
        msg.buttonState = 1;
        Send(list, FRAME_MSG_MOUSE_DOWN, &msg);
        msg.buttonState = 0;
        Send(list, FRAME_MSG_MOUSE_UP, &msg);
    }
    EXPECT_FALSE(CtlDropListIsOpen(t.drop));
    EXPECT_EQ(t.Selected(), "3{}");
    EXPECT_EQ(t.Take(), "7:2 8:0 ");
}
