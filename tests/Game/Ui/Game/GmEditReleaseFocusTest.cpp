/*
 * Each table row creates an edit under one parent that records notification ids, gives it the key
 * focus and sends it a key-down record directly. The row then checks who holds the focus and which
 * ids arrived.
 */
#include "Game/Ui/Game/GmEditReleaseFocus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameTree.h"
#include "support/FrameDriverHarness.h"
#include "support/fakes/FakeUiNeighbours.h"

// The edit that gives the keyboard back: which of its keys drop the focus, under the class
// itself and under a class that keeps it on Escape, and that the parent still hears them.

namespace {

constexpr uint32_t KEY_ENTER = 20, KEY_ESCAPE = 9, KEY_TAB = 22;

// On class creation it chains to the base proc and ORs the flag in, so base flags already set
// survive.
void KeepOnEscapeProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_CREATE) {
        FrameClassCreateMsg* m = (FrameClassCreateMsg*)p1;
        *m->baseProc = GmEditReleaseFocusProc;
        *m->baseFlags |= GM_EDIT_KEEP_FOCUS_ON_ESCAPE;
        return;
    }
    FrameDefProc(hdr, p1, p2);
}

}  // namespace

TEST(GmEditReleaseFocus, KeysThatFinishTheEntryDropTheFocus) {
    CFrameDriverHarness h;
    FakeUiRegisterTextFilesOnce();
    std::vector<uint32_t> heard;
    const uint32_t parent = FrameCreate(0, 0, 9, CFrameHarness::Proc(0), nullptr, nullptr);
    h.Frames().On(0, FRAME_MSG_NOTIFY, [&](const FrameMsgHdr*, void* p1, void*) {
        heard.push_back(((const FrameNotifyMsg*)p1)->notifyId);
    });
    struct KeyCase {
        FrameProc proc;
        uint32_t key, notify;
        bool keeps;
    };
    const KeyCase CASES[] = {
        {GmEditReleaseFocusProc, KEY_ENTER, 10, false}, {GmEditReleaseFocusProc, KEY_ESCAPE, 11, false},
        {GmEditReleaseFocusProc, KEY_TAB, 12, false},   {KeepOnEscapeProc, KEY_ENTER, 10, false},
        {KeepOnEscapeProc, KEY_ESCAPE, 11, true},       {KeepOnEscapeProc, KEY_TAB, 12, false},
    };
    for (const KeyCase& c : CASES) {
        // Adding 100 tells the two classes apart in a failure trace: Escape shows as 9 for the
        // first and 109 for the second.
        SCOPED_TRACE(c.key + (c.proc == KeepOnEscapeProc ? 100 : 0));
        const uint32_t edit = FrameCreate(parent, 0, 0, c.proc, nullptr, nullptr);
        FrameSetKeyFocus(edit);
        ASSERT_EQ(FrameGetKeyFocus(), edit);
        // Cleared after focusing, so ids raised by creation or focusing cannot satisfy the search
        // below.
        heard.clear();
        FrameKeyMsg key = {c.key, 0, 0};
        IFrame::FrameSendRecord(IFrame::FrameFromId(edit), FRAME_MSG_KEY_DOWN, &key, nullptr);
        EXPECT_EQ(FrameGetKeyFocus(), c.keeps ? edit : 0u);
        // Searches the list instead of comparing it whole, so extra notifications from the same
        // key do not fail the row.
        EXPECT_NE(std::find(heard.begin(), heard.end(), c.notify), heard.end());
        FrameDestroy(edit);
    }
    // Other notifications (the focus ones among them) leave the focus where it is.
    const uint32_t edit = FrameCreate(parent, 0, 0, GmEditReleaseFocusProc, nullptr, nullptr);
    FrameSetKeyFocus(edit);
    // 7 and 9 lie outside the 10 to 12 that the table's keys raise.
    FrameNotifyParent(edit, 7, nullptr, nullptr);
    FrameNotifyParent(edit, 9, nullptr, nullptr);
    EXPECT_EQ(FrameGetKeyFocus(), edit);
    FrameDestroy(parent);
}
