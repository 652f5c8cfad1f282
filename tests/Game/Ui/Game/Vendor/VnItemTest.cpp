#include "Game/Ui/Game/Vendor/VnItem.h"

#include <gtest/gtest.h>

#include <vector>

#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameMouse.h"
#include "support/FrameHarness.h"
#include "VnTestKit.h"

// The vendor item entry over the item knobs, with a stand-in picture that keeps what it was
// told: the name and description, the picture's flags, the clicks and the item's changes.

namespace {

struct StandInImage {
    uint32_t item = 0, flags = 0;
};
StandInImage s_image;

// The two messages use p1 differently: the item comes as a pointer to a struct, the flags as the
// value itself. Both end here, so FrameDefProc does not see them.
void StandInImageProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == VN_ITEM_IMAGE_MSG_SET_ITEM) {
        s_image.item = ((const VnItemImageSet*)p1)->id;
        return;
    }
    if (hdr->msgId == VN_ITEM_IMAGE_MSG_SET_FLAGS) {
        s_image.flags = (uint32_t)(uintptr_t)p1;
        return;
    }
    FrameDefProc(hdr, p1, p2);
}

class VnItemTest : public testing::Test {
protected:
    void SetUp() override {
        const VnItemControls controls = {StandInImageProc, nullptr, nullptr, nullptr};
        VnSetItemControls(&controls);
        s_image = {};
        // Item 7 has a description and no mark; item 8 has no description but is flagged and worn,
        // so it is marked.
        g_fakeVn.items[7] = {.described = true};
        g_fakeVn.items[8] = {.flagged4 = true, .equipped = true};
        // Notices below VN_ITEM_NOTIFY_CLICK are dropped, so the exact comparison of m_notices is
        // not upset by other frame notices.
        m_k.h.Frames().On(1, FRAME_MSG_NOTIFY, [this](const FrameMsgHdr*, void* p1, void*) {
            const uint32_t id = ((const FrameNotifyMsg*)p1)->notifyId;
            if (id >= VN_ITEM_NOTIFY_CLICK) m_notices.push_back(id);
        });
        m_parent = FrameCreate(0, 0, 9, CFrameHarness::Proc(1), nullptr, nullptr);
    }
    void TearDown() override {
        FrameDestroy(m_parent);
        VnSetItemControls(nullptr);
    }
    // The entry gets the address of this function's own parameter, so it has to read the id while
    // it is being created.
    uint32_t Entry(uint32_t style, uint32_t item) {
        return FrameCreate(m_parent, style, 3, VnItemProc, &item, nullptr);
    }
    // Gives an empty string for a frame without text, and touches the buffer only when something
    // was read.
    static std::string Ml(uint32_t frame) {
        Array<char16_t> coded;
        CtlTextMlGetCodedText(frame, &coded);
        return coded.Count() ? FrameTestReadableText(coded.Ptr()) : std::string();
    }
    std::string Name(uint32_t entry) { return Ml(FrameGetChild(entry, VN_ITEM_CHILD_NAME)); }
    // The description is the page inside a view, one level deeper than the name.
    std::string Description(uint32_t entry) { return Ml(CtlViewGetPage(FrameGetChild(entry, VN_ITEM_CHILD_DESC))); }
    // Hands the mouse-down record straight to the entry, without a pointer position or hit test.
    // The source value is what tells a single click, 0, from a double click.
    void Press(uint32_t entry, uint32_t source) {
        FrameMouseMsg m = {};
        m.button = 0;
        m.source = source;
        m.buttonState = 1;
        IFrame::FrameSendRecord(IFrame::FrameFromId(entry), FRAME_MSG_MOUSE_DOWN, &m, nullptr);
    }

    VnTestKit m_k;
    uint32_t m_parent = 0;
    std::vector<uint32_t> m_notices;
};

}  // namespace

TEST_F(VnItemTest, TheNameTakesTheCountAndTheDetailShowsTheDescription) {
    const uint32_t row = Entry(0, 7);
    EXPECT_EQ(s_image.item, 7u);
    // Texts appear as codes: item 7 is named by 5007 and described by 6007.
    EXPECT_EQ(Name(row), "5007{}");
    EXPECT_EQ(g_fakeVn.lastNameFlags, VN_ITEM_NAME_FLAGS);
    EXPECT_EQ(FrameGetChild(row, VN_ITEM_CHILD_DESC), 0u);  // rows have no description
    // The count travels as the value in p1, whereas the set-item message further down takes a
    // pointer to the id.
    FrameSendMsg(row, VN_ITEM_MSG_SET_COUNT, (void*)3, nullptr);
    EXPECT_EQ(g_fakeVn.lastNameFlags, VN_ITEM_NAME_FLAGS_COUNTED);

    const uint32_t detail = Entry(VN_ITEM_STYLE_DETAIL, 7);
    EXPECT_EQ(Description(detail), "6007{}");
    const uint32_t plain = 8;
    FrameSendMsg(detail, VN_ITEM_MSG_SET_ITEM, (void*)&plain, nullptr);
    EXPECT_EQ(Description(detail), "1{}");  // no description
    EXPECT_EQ(VnItemGetItemId(detail), 8u);
}

TEST_F(VnItemTest, AnEquippedItemWithFlagBitTwoIsMarked) {
    Entry(0, 8);
    EXPECT_EQ(s_image.flags, VN_ITEM_IMAGE_FLAG_NO_BACKGROUND | VN_ITEM_IMAGE_FLAG_MARK);
    g_fakeVn.items[8].equipped = false;
    // The icon notice carries the id itself. The entry must then read the item again, find it no
    // longer worn and drop the mark.
    FrameBroadcastMsg(UI_MSG_VENDOR_ITEM_ICON, (void*)8, nullptr);
    EXPECT_EQ(s_image.flags, VN_ITEM_IMAGE_FLAG_NO_BACKGROUND);
}

// Only an item with flag bit 2 is marked, and only while it is in use: worn, or one of an
// equip set's two items while it sits in a bag.
TEST_F(VnItemTest, AFlagBitTwoItemIsMarkedWhileWornOrInAnEquipSet) {
    struct Case {
        bool flagged4, equipped;
        uint32_t sets;
        bool marked;
    };
    // The first row is in a set without being worn and is marked; the third is in a set but lacks
    // the flag, so it is not.
    const Case cases[] = {
        {true, false, 0x2, true}, {true, false, 0, false}, {false, false, 0x1, false},
        {false, true, 0, false},  {true, true, 0x8, true},
    };
    for (const Case& c : cases) {
        g_fakeVn.items[8] = {.flagged4 = c.flagged4, .equipped = c.equipped, .equipSets = c.sets};
        const uint32_t row = Entry(0, 8);
        EXPECT_EQ(s_image.flags, VN_ITEM_IMAGE_FLAG_NO_BACKGROUND | (c.marked ? VN_ITEM_IMAGE_FLAG_MARK : 0u))
            << c.flagged4 << c.equipped << c.sets;
        FrameDestroy(row);
    }
    // Leaving the set unmarks it on the icon notice.
    g_fakeVn.items[8] = {.flagged4 = true, .equipSets = 0x1};
    Entry(0, 8);
    // The entry was created while the item was still in a set, so only the notice can bring about
    // the change.
    g_fakeVn.items[8].equipSets = 0;
    FrameBroadcastMsg(UI_MSG_VENDOR_ITEM_ICON, (void*)8, nullptr);
    EXPECT_EQ(s_image.flags, VN_ITEM_IMAGE_FLAG_NO_BACKGROUND);
}

TEST_F(VnItemTest, ClicksAskTheParentAndAChangedItemKeepsItsSelection) {
    const uint32_t row = Entry(0, 7);
    Press(row, 0);
    Press(row, FRAME_POINTER_DOUBLE_CLICK);
    EXPECT_EQ(m_notices, (std::vector<uint32_t>{VN_ITEM_NOTIFY_CLICK, VN_ITEM_NOTIFY_DOUBLE_CLICK}));

    FrameSendMsg(row, VN_ITEM_MSG_SELECT, nullptr, nullptr);
    const uint32_t selection = FrameGetChild(row, VN_ITEM_CHILD_SELECTION);
    EXPECT_TRUE(FrameIsShown(selection));
    // Zeroed so that the flags seen after the notice prove the name was asked for again, not left
    // over from creation.
    g_fakeVn.lastNameFlags = 0;
    const uint32_t changed = 7;
    // Unlike the icon notice, this one carries a pointer to the id.
    FrameBroadcastMsg(UI_MSG_VENDOR_ITEM_CHANGED, (void*)&changed, nullptr);
    EXPECT_EQ(g_fakeVn.lastNameFlags, VN_ITEM_NAME_FLAGS);  // refreshed
    EXPECT_TRUE(FrameIsShown(selection));
    FrameSendMsg(row, VN_ITEM_MSG_DESELECT, nullptr, nullptr);
    EXPECT_FALSE(FrameIsShown(selection));
    FrameSendMsg(row, VN_ITEM_MSG_CLEAR, nullptr, nullptr);
    // A cleared entry reports item 0.
    EXPECT_EQ(VnItemGetItemId(row), 0u);
}
