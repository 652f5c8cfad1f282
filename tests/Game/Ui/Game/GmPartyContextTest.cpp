#include "Game/Ui/Game/GmPartyContext.h"

#include <gtest/gtest.h>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/fakes/FakeUiNeighbours.h"

// The party context dialog under a recording parent: its size, where the question and the
// buttons go, and what accepting tells the parent.

namespace {

struct Dialog {
    CFrameDriverHarness h;
    uint32_t parent = 0, dialog = 0;
    Dialog() {
        FakeUiRegisterTextFilesOnce();
        parent = FrameCreate(0, 0, 9, CFrameHarness::Proc(0), nullptr, nullptr);
        const GmPartyContextOptions options = {TextCode(1343), TextCode(1344), TextCode(24), {1, 3, 77}};
        dialog = FrameCreate(parent, 0, 47, GmPartyContextProc, (void*)&options, nullptr);
        CallLogTake();
    }
    ~Dialog() { FrameDestroy(parent); }
    uint32_t Child(uint32_t code) const { return FrameGetChild(dialog, code); }
    static MathVec2 Size(uint32_t frame, float width) {
        MathVec2 size = {};
        const MathVec2 max = {width, 0.0f};
        FrameGetDesiredSize(&size, frame, &max);
        return size;
    }
    static MathVec2 At(uint32_t frame, MathVec2* size) {
        MathVec2 at = {};
        FrameGetPlacement(frame, &at, size, nullptr, nullptr);
        return at;
    }
};

}  // namespace

// 300 wide; the question, a font line and the accept button high. Laid out: the question
// across the top, the buttons on one row below it, "Cancel" at the right edge and "Accept"
// left of it, each at least 100 wide.
TEST(GmPartyContext, SizeAndPlaces) {
    Dialog d;
    const float line = FrameGetFontHeight(d.dialog);
    MathVec2 accept = {};
    FrameGetNaturalSize(&accept, d.Child(GM_PARTY_CONTEXT_CHILD_ACCEPT));
    const float header = Dialog::Size(d.Child(GM_PARTY_CONTEXT_CHILD_HEADER), GM_PARTY_CONTEXT_WIDTH).y;
    const MathVec2 size = Dialog::Size(d.dialog, 0.0f);
    EXPECT_FLOAT_EQ(size.x, GM_PARTY_CONTEXT_WIDTH);
    EXPECT_FLOAT_EQ(size.y, header + line + accept.y);

    const MathVec2 origin = {10.0f, 10.0f};
    FrameSetRect(d.dialog, &origin, &size);
    FrameLayoutRun();
    MathVec2 headerSize = {}, acceptSize = {}, cancelSize = {};
    const MathVec2 headerAt = Dialog::At(d.Child(GM_PARTY_CONTEXT_CHILD_HEADER), &headerSize);
    const MathVec2 acceptAt = Dialog::At(d.Child(GM_PARTY_CONTEXT_CHILD_ACCEPT), &acceptSize);
    const MathVec2 cancelAt = Dialog::At(d.Child(GM_PARTY_CONTEXT_CHILD_CANCEL), &cancelSize);
    EXPECT_FLOAT_EQ(headerAt.y + headerSize.y, size.y);
    EXPECT_FLOAT_EQ(headerSize.x, size.x);
    EXPECT_LE(acceptAt.y + acceptSize.y, headerAt.y - line + 0.5f);
    EXPECT_GE(acceptSize.x, 100.0f);
    EXPECT_GE(cancelSize.x, 100.0f);
    EXPECT_NEAR(cancelAt.x + cancelSize.x, size.x, 0.5f);
    EXPECT_LE(acceptAt.x + acceptSize.x, cancelAt.x + 0.5f);
}

// Accept tells the parent the three values and leaves closing to it.
TEST(GmPartyContext, AcceptTellsTheValues) {
    Dialog d;
    uint32_t heard[3] = {};
    d.h.Frames().On(0, FRAME_MSG_NOTIFY, [&heard](const FrameMsgHdr*, void* p1, void*) {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        if (n->notifyId == GM_PARTY_CONTEXT_NOTIFY_ACCEPT && n->p1)
            for (int i = 0; i < 3; ++i) heard[i] = ((const uint32_t*)n->p1)[i];
    });
    FrameSendMsg(d.Child(GM_PARTY_CONTEXT_CHILD_ACCEPT), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    EXPECT_EQ(heard[0], 1u);
    EXPECT_EQ(heard[1], 3u);
    EXPECT_EQ(heard[2], 77u);
    EXPECT_TRUE(FrameIsValid(d.dialog));
}
