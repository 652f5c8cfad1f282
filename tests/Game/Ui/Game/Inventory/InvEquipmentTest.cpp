#include "Game/Ui/Game/Inventory/InvEquipment.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Engine/Frame/FrameTree.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Ui/Controls/UiCtlDropMenu.h"
#include "Game/Ui/Game/InvBag.h"
#include "Game/Ui/Game/InvSlot.h"
#include "Game/Ui/Game/Inventory/InvVisibilityStatus.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarness.h"
#include "support/fakes/FakeGmActionNeighbours.h"
#include "support/fakes/FakeGmSkNeighbours.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

// The equipment pane and its toggles over the clients as knobs (the own inventory is 1 and
// holds g_fakeGmAction.equipped in slot 0; heroes are g_fakeGmSk.heroes). What the pane tells
// its slots is seen by a recording class pushed on each slot; its requests are caught on the
// bus.

namespace {

constexpr uint32_t SELF = 7, HERO = 9, SWORD = 35, AXE = 36;
constexpr int SPY = 1;

struct Equip {
    CFrameDriverHarness h;
    uint32_t parent = 0, pane = 0, listener = 0;
    std::map<uint32_t, std::map<uint32_t, uintptr_t>> told;  // slot frame -> message -> last p1
    std::vector<std::string> posted, notices;
    Equip() {
        FakeUiRegisterTextFilesOnce();  // the window's title is read as it is set
        g_fakeUi = {};
        g_fakeUiPrefs = {};
        FakeGmActionReset();
        FakeGmSkReset();
        g_fakeUi.controlled = SELF;
        g_fakeGmSk.heroes = {HERO};
        g_fakeGmAction.equipped = SWORD;
        h.Frames().On(0, FRAME_MSG_NOTIFY, [this](const FrameMsgHdr*, void* p1, void*) {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            if (n->frameId == pane && n->notifyId >= 7) notices.push_back(std::to_string(n->notifyId));
        });
        h.Frames().On(0, UI_MSG_INV_USE_ITEM, [this](const FrameMsgHdr*, void* p1, void*) {
            const uint32_t* w = (const uint32_t*)p1;
            posted.push_back(std::to_string(w[0]) + "," + std::to_string(w[1]));
        });
        for (uint32_t msg : {INV_SLOT_MSG_SET_ART, INV_SLOT_MSG_SET_FLAGS, INV_SLOT_MSG_SET_ITEM})
            h.Frames().On(SPY, msg, [this, msg](const FrameMsgHdr* hdr, void* p1, void* p2) {
                told[hdr->frameId][msg] = (uintptr_t)p1;
                FrameDefProc(hdr, p1, p2);
            });
        listener = FrameCreate(0, 0, 2, CFrameHarness::Proc(0), nullptr, nullptr);
        FrameSubscribeMsg(listener, UI_MSG_INV_USE_ITEM);
        parent = FrameCreate(0, 0, 9, CFrameHarness::Proc(0), nullptr, nullptr);
        pane = FrameCreate(parent, 0, 7, InvEquipmentProc, nullptr, u"Equipment");
        for (uint32_t slot = 0; slot < INV_EQUIP_SLOTS; ++slot) FramePushClass(Slot(slot), CFrameHarness::Proc(SPY), 0);
        FramePushClass(Child(INV_EQUIP_CHILD_CAPE), CFrameHarness::Proc(SPY), 0);
        CallLogTake();
    }
    ~Equip() {
        FrameDestroy(parent);
        FrameDestroy(listener);
        CallLogTake();
    }
    uint32_t Child(uint32_t code) const { return FrameGetChild(pane, code); }
    uint32_t Slot(uint32_t equipSlot) const { return Child(INV_EQUIP_CHILD_FIRST_SLOT + equipSlot); }
    void Show(uint32_t agent) { FrameSendMsg(pane, INV_EQUIP_MSG_SHOW_AGENT, (void*)(uintptr_t)agent, nullptr); }
    uintptr_t Told(uint32_t frame, uint32_t msg) { return told[frame][msg]; }
    void Post(uint32_t msg, std::initializer_list<uint32_t> words) {
        std::vector<uint32_t> w(words);
        FrameBroadcastMsg(msg, w.data(), nullptr);
    }
};

}  // namespace

// The character shows everything and its armour drags; a hero shows its weapons and armour
// only, and its armour is locked.
TEST(InvEquipment, AHeroShowsOnlyItsWeaponsAndArmourLocked) {
    Equip e;
    const uint32_t ownOnly[] = {1, 13, 15, 17, 18, 19, 20, 10, 11};
    for (uint32_t agent : {SELF, HERO, SELF}) {
        SCOPED_TRACE(agent);
        e.Show(agent);
        const bool own = agent == SELF;
        for (uint32_t code : ownOnly) {
            if (code == INV_EQUIP_CHILD_FIRST_TOGGLE) continue;  // the cape toggle follows the rank
            EXPECT_EQ(FrameIsShown(e.Child(code)), own) << code;
        }
        for (uint32_t slot = 0; slot < INV_EQUIP_SLOTS; ++slot) {
            const uintptr_t flags = e.Told(e.Slot(slot), INV_SLOT_MSG_SET_FLAGS);
            EXPECT_EQ((flags & INV_SLOT_LOCKED) != 0, !own && slot >= 2) << slot;
            EXPECT_EQ((flags & INV_SLOT_TIP_BESIDE) != 0, slot <= 1) << slot;
        }
    }
    // The own sword fills slot 0 with the filled art (a state of 0 marks it unusable); the
    // other slots show their empty art.
    EXPECT_EQ(e.Told(e.Slot(0), INV_SLOT_MSG_SET_ITEM), SWORD);
    EXPECT_EQ(e.Told(e.Slot(0), INV_SLOT_MSG_SET_ART), INV_EQUIP_ART_FILLED);
    EXPECT_NE(e.Told(e.Slot(0), INV_SLOT_MSG_SET_FLAGS) & INV_SLOT_UNUSABLE, 0u);
    for (uint32_t slot = 1; slot < INV_EQUIP_SLOTS; ++slot)
        EXPECT_EQ(e.Told(e.Slot(slot), INV_SLOT_MSG_SET_ART), INV_EQUIP_EMPTY_ART[slot]) << slot;
}

// Agent 0 before any agent: nothing changes, the slots keep their empty art.
TEST(InvEquipment, AgentZeroWhileNoneIsShownChangesNothing) {
    Equip e;
    e.Show(0);
    EXPECT_EQ(e.told.count(e.Slot(0)), 0u);
    uint32_t agent = SELF;  // the bag pane's preset stands while nothing is shown
    FrameBroadcastMsg(UI_MSG_INV_GET_AGENT, nullptr, &agent);
    EXPECT_EQ(agent, SELF);
    e.Show(HERO);
    agent = SELF;
    FrameBroadcastMsg(UI_MSG_INV_GET_AGENT, nullptr, &agent);
    EXPECT_EQ(agent, HERO);
}

// A fitting item dropped on a slot is equipped on the shown agent, unless it is already there.
TEST(InvEquipment, ADropAsksToEquipUnlessTheItemIsAlreadyThere) {
    Equip e;
    e.Show(SELF);
    FrameNotifyParent(e.Slot(0), INV_SLOT_NOTIFY_EQUIP, (void*)(uintptr_t)SWORD, nullptr);
    FrameNotifyParent(e.Slot(0), INV_SLOT_NOTIFY_EQUIP, (void*)(uintptr_t)AXE, nullptr);
    e.Show(HERO);
    FrameNotifyParent(e.Slot(1), INV_SLOT_NOTIFY_EQUIP, (void*)(uintptr_t)SWORD, nullptr);
    EXPECT_EQ(e.posted, (std::vector<std::string>{"36,7", "35,9"}));
    // The slots change only when the item client says so.
    EXPECT_EQ(e.Told(e.Slot(1), INV_SLOT_MSG_SET_ITEM), 0u);
    e.Show(SELF);
    g_fakeGmAction.equipped = AXE;
    e.Post(UI_MSG_ITEM_EQUIPPED, {1, AXE, 0, 1});  // {inventory, item, slot, shown}
    EXPECT_EQ(e.Told(e.Slot(0), INV_SLOT_MSG_SET_ITEM), AXE);
    // The buttons tell the window.
    FrameNotifyParent(e.Child(INV_EQUIP_CHILD_EQUIP_SETS), 7, nullptr, nullptr);
    EXPECT_EQ(e.notices, std::vector<std::string>{"7"});
}

// The cape toggle shows from guild rank 20 on; the cape slot's art and tooltip follow.
TEST(InvEquipment, TheCapeFollowsTheGuildRank) {
    for (uint32_t rank : {19u, 20u}) {
        SCOPED_TRACE(rank);
        g_fakeUi.guildRank = rank;
        Equip e;
        g_fakeUi.guildRank = rank;
        e.Show(SELF);
        const bool cape = rank >= INV_EQUIP_CAPE_RANK;
        EXPECT_EQ(FrameIsShown(e.Child(INV_EQUIP_CHILD_FIRST_TOGGLE)), cape);
        EXPECT_EQ(e.Told(e.Child(INV_EQUIP_CHILD_CAPE), INV_SLOT_MSG_SET_ART),
                  cape ? INV_EQUIP_ART_CAPE : INV_EQUIP_ART_NO_CAPE);
        // A rank change of another guild is not the player's.
        g_fakeUi.guildRank = cape ? 0 : INV_EQUIP_CAPE_RANK;
        e.Post(0x100000D7, {5, 0});
        EXPECT_EQ(FrameIsShown(e.Child(INV_EQUIP_CHILD_FIRST_TOGGLE)), cape);
        e.Post(0x100000D7, {0, 0});
        EXPECT_EQ(FrameIsShown(e.Child(INV_EQUIP_CHILD_FIRST_TOGGLE)), !cape);
    }
}

TEST(InvVisibilityStatus, TheStateIsTheFirstThatMatchesTheWord) {
    struct Case {
        uint32_t toggle, word, state;
    } cases[] = {
        {0, 0x03, 0}, {0, 0x01, 2}, {0, 0x02, 5}, {0, 0x00, 6}, {0, 0xFC, 6},
        {1, 0x0C, 0}, {1, 0x04, 2}, {1, 0x08, 4}, {1, 0x03, 3},
        {2, 0x30, 1}, {2, 0x20, 4}, {3, 0x40, 2}, {3, 0x00, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toggle * 1000 + c.word);
        EXPECT_EQ(InvVisibilityStatusGetState(c.toggle, c.word), c.state);
    }
}

// Choosing a state sends its bits under the toggle's mask; the state it already has sends
// nothing. The toggle shows a new state only when the character client reports it.
TEST(InvVisibilityStatus, ChoosingANewStateSendsItsBits) {
    CFrameDriverHarness h;
    FakeGmActionReset();
    g_fakeGmAction.visibility = 0x0C;  // helm: all bits, state 0
    const uint32_t toggle = FrameCreate(0, 0, 3, InvVisibilityStatusProc, (void*)(uintptr_t)1, nullptr);
    const uint32_t menu = FrameGetChild(toggle, INV_VISIBILITY_CHILD_MENU);
    ASSERT_NE(menu, 0u);
    CallLogTake();
    for (uint32_t state : {0u, 4u, 3u})
        FrameNotifyParent(menu, UI_CTL_DROP_MENU_NOTIFY_CHOSEN, (void*)(uintptr_t)state, nullptr);
    EXPECT_EQ(CallLogTake(), (std::vector<std::string>{"SetVisibility(8,12)", "SetVisibility(0,12)"}));
    g_fakeGmAction.visibility = 0x08;
    uint32_t words[2] = {0x0C, 0x08};
    FrameBroadcastMsg(UI_MSG_VISIBILITY_CHANGED, words, nullptr);
    FrameNotifyParent(menu, UI_CTL_DROP_MENU_NOTIFY_CHOSEN, (void*)(uintptr_t)4, nullptr);
    EXPECT_TRUE(CallLogTake().empty());
    FrameDestroy(toggle);
}
