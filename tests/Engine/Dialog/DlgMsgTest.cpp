#include "Engine/Dialog/DlgMsg.h"

#include <gtest/gtest.h>

#include <string>

#include "Base/Os/Win32/OsInputTypes.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Event/EvtRec.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameLayoutKit.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"

using namespace FrameKit;

// The event recorder's password switch, which the edit boxes compiled in here reach; no box
// holds an edit box, so nothing calls it.
void EvtRecSecretEntryBegin() {}
void EvtRecSecretEntryEnd() {}

// Message boxes under a recording parent "A" that writes down the box's notifications.

namespace {

constexpr int PARENT = 0;

struct Boxes {
    std::string heard;
    bool destroyOnAnswer = false;
    uint32_t parent = 0;
    // Last, so that it goes first: the frames it destroys still notify into the above.
    CFrameDriverHarness h;

    Boxes() {
        PlaceRoot();
        h.Frames().On(PARENT, FRAME_MSG_NOTIFY, [this](const FrameMsgHdr*, void* p1, void*) {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            if (n->notifyId < FRAME_NOTIFY_EX) return;
            heard += std::to_string(n->notifyId) + " ";
            if (destroyOnAnswer) FrameDestroy(n->frameId);
        });
        parent = FrameCreate(0, 0, 0, CFrameHarness::Proc(PARENT), nullptr, nullptr);
        Place(parent, {0, 0, 800, 600});
    }
    uint32_t Make(uint32_t style) { return FrameCreate(parent, style, 0, DlgMsgProc, nullptr, nullptr); }
    void Key(uint32_t key) {
        h.Post(EVENT_KEY_DOWN, {key, 0, 0});
        h.Post(EVENT_KEY_UP, {key, 0, 0});
    }
    std::string Take() {
        std::string s;
        s.swap(heard);
        return s;
    }
};

// The answer buttons in creation order, each with D (Enter clicks it) and C (Escape does).
std::string ButtonSet(uint32_t box) {
    std::string s;
    for (uint32_t c = FrameGetRelated(box, FRAME_RELATION_CHILD_FIRST, 0); c;
         c = FrameGetRelated(box, FRAME_RELATION_CHILD_NEXT, c)) {
        uint32_t code = FrameGetChildCode(c);
        if (code < DLG_MSG_CODE_BTN_CANCEL || code == DLG_MSG_CODE_BTN_CHECK) continue;
        s += std::to_string(code);
        if (FrameTestStyles(c, CTL_BTN_STYLE_DEFAULT)) s += "D";
        if (FrameTestStyles(c, CTL_BTN_STYLE_CANCEL)) s += "C";
        s += " ";
    }
    return s;
}

}  // namespace

// The first matching row of the button sets decides; every box has one default and one
// cancel button.
TEST(DlgMsg, ButtonSets) {
    struct Case {
        uint32_t style;
        const char* want;
    } cases[] = {
        {DLG_MSG_STYLE_BTN_OK | DLG_MSG_STYLE_BTN_CANCEL | DLG_MSG_STYLE_BTN_YES | DLG_MSG_STYLE_BTN_NO, "5D 2C "},
        {DLG_MSG_STYLE_BTN_YES | DLG_MSG_STYLE_BTN_NO | DLG_MSG_STYLE_BTN_CANCEL, "6D 4 2C "},
        {DLG_MSG_STYLE_BTN_YES | DLG_MSG_STYLE_BTN_NO, "6D 4C "},
        {DLG_MSG_STYLE_BTN_OK | DLG_MSG_STYLE_BTN_YES, "5DC "},
        {DLG_MSG_STYLE_BTN_CANCEL, "2DC "},
        {DLG_MSG_STYLE_BTN_YES, "2DC "},  // yes without no makes neither
        {0, "2DC "},
    };
    Boxes b;
    for (const Case& c : cases) {
        uint32_t box = b.Make(c.style);
        EXPECT_EQ(ButtonSet(box), c.want) << std::hex << c.style;
        EXPECT_TRUE(FrameTestStyles(box, FRAME_STYLE_MODAL | FRAME_STYLE_POPUP) == (FRAME_STYLE_MODAL | FRAME_STYLE_POPUP));
        FrameDestroy(box);
    }
}

// Enter reaches the default button and Escape the cancel one; the box is gone after its
// answer unless it is kept open, and a parent that destroys it itself causes no second end.
TEST(DlgMsg, EnterAndEscapeAnswerAndClose) {
    struct Case {
        uint32_t style;
        uint32_t key;
        const char* want;
        bool alive;
    } cases[] = {
        {DLG_MSG_STYLE_BTN_YES | DLG_MSG_STYLE_BTN_NO, OS_INPUT_KEY_ESCAPE, "10 ", false},
        {DLG_MSG_STYLE_BTN_YES | DLG_MSG_STYLE_BTN_NO, OS_INPUT_KEY_RETURN, "12 ", false},
        {0, OS_INPUT_KEY_ESCAPE, "8 ", false},
        {0, OS_INPUT_KEY_RETURN, "8 ", false},
        {DLG_MSG_STYLE_BTN_OK | DLG_MSG_STYLE_KEEP_OPEN, OS_INPUT_KEY_RETURN, "11 ", true},
    };
    Boxes b;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.style << std::dec << " key " << c.key);
        uint32_t box = b.Make(c.style);
        b.Key(c.key);
        EXPECT_EQ(b.Take(), c.want);
        EXPECT_EQ(FrameIsValid(box) != 0, c.alive);
        FrameDestroy(box);
    }
    b.destroyOnAnswer = true;
    uint32_t box = b.Make(DLG_MSG_STYLE_BTN_OK);
    b.Key(OS_INPUT_KEY_RETURN);
    EXPECT_EQ(b.Take(), "11 ");
    EXPECT_FALSE(FrameIsValid(box));
}

// A check box reports its state and leaves the box open.
TEST(DlgMsg, CheckBoxReportsWithoutClosing) {
    Boxes b;
    uint32_t box = b.Make(DLG_MSG_STYLE_BTN_OK | DLG_MSG_STYLE_BTN_CHECK);
    FrameSendMsg(FrameGetChild(box, DLG_MSG_CODE_BTN_CHECK), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    EXPECT_EQ(b.Take(), "9 ");
    uint32_t checked = 0;
    FrameSendMsg(box, DLG_MSG_GET_CHECKED, nullptr, &checked);
    EXPECT_EQ(checked, 1u);
    EXPECT_TRUE(FrameIsValid(box));
}

// Yes and no stand at the bottom right as [6][4], each at least 120 wide; however little
// the box holds, it wants at least 330 x 130.
TEST(DlgMsg, LayoutAndMinimumSize) {
    Boxes b;
    uint32_t box = b.Make(DLG_MSG_STYLE_BTN_YES | DLG_MSG_STYLE_BTN_NO);
    MathVec2 size;
    FrameMeasureMsg measure = {1000.0f, 1000.0f, &size};
    IFrame::FrameSendRecord(IFrame::FrameFromId(box), FRAME_MSG_MEASURE, &measure, nullptr);
    EXPECT_FLOAT_EQ(size.x, 330.0f);  // two buttons of 120 and an empty text want less
    EXPECT_FLOAT_EQ(size.y, 130.0f);

    MathVec2 off = {0, 0}, rect = {400, 200};
    FrameSetRect(box, &off, &rect);
    FrameLayoutRun();
    FrameLayoutRun();
    MathRect no = LayoutKit::InParent(FrameGetChild(box, DLG_MSG_CODE_BTN_NO));
    MathRect yes = LayoutKit::InParent(FrameGetChild(box, DLG_MSG_CODE_BTN_YES));
    EXPECT_FLOAT_EQ(no.x1, 400);
    EXPECT_FLOAT_EQ(no.y0, 0);
    EXPECT_GE(no.x1 - no.x0, 120);
    EXPECT_FLOAT_EQ(yes.x1, no.x0);
    EXPECT_GE(yes.x1 - yes.x0, 120);
}
