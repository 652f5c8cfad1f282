#include "Game/Ui/Game/GmWeaponBar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Frame/FrameTreePart.h"
#include "Game/Pref/Pref.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/fakes/FakeGmActionNeighbours.h"
#include "support/fakes/FakeGmViewKeys.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

// The weapon bar's switch between sets: one request at a time, the item client's answer
// ends it, and a weapon dropped on another set switches to it first.

namespace {

constexpr uint32_t SELF = 7, SWORD = 900;
constexpr uint32_t UI_MSG_ITEM_USE_ON_AGENT = 0x100001a2;

void UseListenerProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId != UI_MSG_ITEM_USE_ON_AGENT) {
        FrameDefProc(hdr, p1, p2);
        return;
    }
    const uint32_t* w = (const uint32_t*)p1;
    CallLogAdd("UseOn(" + std::to_string(w[0]) + "," + std::to_string(w[1]) + ")");
}

struct Bar {
    CFrameDriverHarness h;
    uint32_t bar = 0, listener = 0;
    Bar() {
        g_fakeUi = {};
        g_fakeUiPrefs = {};
        g_fakeGmKeys = {};
        FakeGmActionReset();
        g_fakeUi.controlled = SELF;
        for (uint32_t pref = 13; pref < 17; ++pref) g_fakeUiPrefs.flags[pref] = 1;
        listener = FrameCreate(0, 0, 1, UseListenerProc, nullptr, nullptr);
        FrameSubscribeMsg(listener, UI_MSG_ITEM_USE_ON_AGENT);
        bar = FrameCreate(0, 0, 125, GmWeaponBarProc, nullptr, u"WeaponBar");
        CallLogTake();
    }
    ~Bar() {
        FrameDestroy(bar);
        FrameDestroy(listener);
        CallLogTake();
    }
    uint32_t Slot(uint32_t set) const { return FrameGetChild(bar, GM_WEAPON_BAR_CHILD_FIRST + set); }
    void Click(uint32_t set) {
        FrameMouseMsg m = {};
        m.button = FRAME_BUTTON_LEFT;
        IFrame::FrameSendRecord(IFrame::FrameFromId(Slot(set)), FRAME_MSG_MOUSE_DOWN, &m, nullptr);
    }
    // The item client's answer.
    void Changed(uint32_t set) {
        uint32_t record[2] = {1, set};
        g_fakeGmAction.currentSet = set;
        FrameBroadcastMsg(GM_WEAPON_MSG_SET_CHANGED, record, nullptr);
    }
    bool Active(uint32_t set) const { return IFrame::FrameGetDepthLayer(IFrame::FrameFromId(Slot(set))) == 1; }
};

}  // namespace

TEST(GmWeaponBar, AClickWhilePendingDoesNothingUntilTheAnswer) {
    Bar b;
    b.Click(2);
    EXPECT_EQ(CallLogTake(), std::vector<std::string>({"WeaponSet(2)"}));
    b.Click(1);
    b.Click(2);
    EXPECT_TRUE(CallLogTake().empty());
    b.Changed(2);
    b.Click(1);
    EXPECT_EQ(CallLogTake(), std::vector<std::string>({"WeaponSet(1)"}));
    FrameBroadcastMsg(GM_WEAPON_MSG_SET_REFUSED, nullptr, nullptr);
    b.Click(3);
    EXPECT_EQ(CallLogTake(), std::vector<std::string>({"WeaponSet(3)"}));
}

// The clicked set looks active at once; a refusal gives the look back to the current set.
TEST(GmWeaponBar, ARefusalRestoresTheLook) {
    Bar b;
    EXPECT_TRUE(b.Active(0));
    b.Click(2);
    EXPECT_TRUE(b.Active(2));
    EXPECT_FALSE(b.Active(0));
    FrameBroadcastMsg(GM_WEAPON_MSG_SET_REFUSED, nullptr, nullptr);
    EXPECT_TRUE(b.Active(0));
    EXPECT_FALSE(b.Active(2));
}

// The current set clicked again drops a carried bundle instead of asking for a switch.
TEST(GmWeaponBar, TheCurrentSetDropsTheBundle) {
    Bar b;
    g_fakeGmKeys.bundle = 77;
    b.Click(0);
    EXPECT_EQ(CallLogTake(), std::vector<std::string>({"CharCliDropBundle"}));
}

TEST(GmWeaponBar, AWeaponDroppedOnAnotherSetSwitchesFirst) {
    Bar b;
    g_fakeGmAction.items[SWORD].equipMask = 1;
    FrameDragMsg drop = {};
    drop.value = 5;
    drop.data = &SWORD;
    IFrame::FrameSendRecord(IFrame::FrameFromId(b.Slot(3)), FRAME_MSG_DROP, &drop, nullptr);
    EXPECT_EQ(CallLogTake(), std::vector<std::string>({"WeaponSet(3)", "UseOn(900,7)"}));
    // Armour is not for a weapon slot.
    g_fakeGmAction.items[SWORD].equipMask = 4;
    IFrame::FrameSendRecord(IFrame::FrameFromId(b.Slot(3)), FRAME_MSG_DROP, &drop, nullptr);
    EXPECT_TRUE(CallLogTake().empty());
}

TEST(GmWeaponBar, HidingASetRemovesItsSlotAndKeysAreGlyphCells) {
    Bar b;
    g_fakeUiPrefs.flags[15] = 0;
    PrNotify note = {15, 0};
    FrameBroadcastMsg(UI_MSG_PREF_FLAG_CHANGED, &note, nullptr);
    EXPECT_EQ(b.Slot(2), 0u);
    EXPECT_NE(b.Slot(3), 0u);
    b.Click(3);
    EXPECT_EQ(CallLogTake(), std::vector<std::string>({"WeaponSet(3)"}));
    struct Glyph {
        uint32_t key, cell;
    };
    for (const Glyph& g : {Glyph{49, 0}, Glyph{57, 8}, Glyph{96, 0}, Glyph{48, 9}, Glyph{95, 9}, Glyph{32, 10},
                           Glyph{43, 21}, Glyph{44, 24}, Glyph{117, 24}})
        EXPECT_EQ(GmWeaponBarGlyphCell(g.key), g.cell) << g.key;
}

// A set with items carries their tooltip, an empty set none; a set emptied by the item client
// loses it.
TEST(GmWeaponBar, SetsWithItemsCarryATooltip) {
    Bar b;
    g_fakeGmAction.setItems[1][0] = SWORD;
    g_fakeGmAction.setItems[2][0] = SWORD;
    g_fakeGmAction.setItems[2][1] = SWORD + 1;
    g_fakeGmAction.setItems[3][1] = SWORD + 1;
    for (uint32_t set = 0; set < 4; ++set) {
        uint32_t record[2] = {0, set};
        FrameBroadcastMsg(GM_WEAPON_MSG_SET_ITEMS, record, nullptr);
        EXPECT_EQ(FrameIsTipActive(b.Slot(set)), set != 0) << set;
    }
    g_fakeGmAction.setItems[2][0] = g_fakeGmAction.setItems[2][1] = 0;
    uint32_t record[2] = {0, 2};
    FrameBroadcastMsg(GM_WEAPON_MSG_SET_ITEMS, record, nullptr);
    EXPECT_FALSE(FrameIsTipActive(b.Slot(2)));
}

// Only the picture takes the mouse: the whole square of the current set, the smaller square
// of another set about the slot's centre (the slots overlap by a quarter).
TEST(GmWeaponBar, OnlyThePictureIsHit) {
    Bar b;
    struct Hit {
        uint32_t set;
        float x, y;
        int32_t hit;
    };
    const Hit HITS[] = {
        {0, 2.0f, 2.0f, 1},  {0, 50.0f, 50.0f, 1}, {1, 26.0f, 26.0f, 1},
        {1, 2.0f, 2.0f, 0},  {1, 47.0f, 26.0f, 0}, {1, 8.0f, 44.0f, 1},
    };
    for (const Hit& c : HITS) {
        SCOPED_TRACE(testing::Message() << "set " << c.set << " at " << c.x << "," << c.y);
        int32_t result = 1 - c.hit;
        FrameHitTestMsg m = {c.x, c.y, 52.0f, 52.0f, &result};
        IFrame::FrameSendRecord(IFrame::FrameFromId(b.Slot(c.set)), FRAME_MSG_HIT_TEST_CLIENT, &m, nullptr);
        EXPECT_EQ(result, c.hit);
    }
}
