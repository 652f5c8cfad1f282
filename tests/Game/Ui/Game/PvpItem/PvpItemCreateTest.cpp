/*
 * Drives the PvP item creation window from outside, by messages to its child frames and
 * notifications sent in their name, and checks what it shows and which creation requests it makes.
 * The Create struct resets the shared fakes, describes the character and only then opens the
 * window, so a test that needs another starting state must open the window again. Server data
 * comes in two steps, first the knob and then the message that announces it. Requests are read
 * back from the call log, which is emptied by reading.
 */
#include "Game/Ui/Game/PvpItem/PvpItemCreate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlPage.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Account/Cli/AcctCli.h"
#include "Game/Item/Cli/ItemCliPvp.h"
#include "Game/Ui/Game/GmCtlColorPick.h"
#include "Game/Ui/Game/GmPosseRoster.h"
#include "Game/Ui/Game/PvpItem/PvpItemList.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/fakes/FakeGmActionNeighbours.h"
#include "support/fakes/FakeGmSkNeighbours.h"
#include "support/fakes/FakePvpItemNeighbours.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

// The creation window of a PvP character of profession 5 (its own inventory is 1) over the
// PvP lists' knobs; the roster's agent is answered by the test through the roster's message.

namespace {

constexpr uint32_t SELF = 7, OWN_INVENTORY = 1;

struct Create {
    // Declared first, so the frame system exists before the window is created and is still there
    // when the destructor destroys it.
    CFrameDriverHarness h;
    uint32_t frame = 0;
    explicit Create(bool pvp = true) {
        g_fakeUi = {};
        g_fakeUiPrefs = {};
        g_fakeGmSk = {};
        g_fakePvpItem = {};
        FakeGmActionReset();
        FakeUiRegisterTextFilesOnce();
        g_fakeUi.controlled = SELF;
        g_fakeUi.pvpCharacter = pvp;
        g_fakeGmSk.primaryProfession = 5;
        for (uint32_t type : {5u, 15u, 26u, 32u, 35u}) g_fakeGmAction.typeSlots[type] = 0;
        g_fakePvpItem.unlocksReady = true;
        // The entry is present though its description is empty: the server has answered, and
        // nothing is equipped.
        g_fakePvpItem.specs[OWN_INVENTORY] = AccountTemplateDataEquip{};
        frame = FrameCreate(0, 0x159, 58, PvpItemCreate, nullptr, u"PvpItemCreate");
    }
    ~Create() {
        // A test may have destroyed or replaced the window, so the id is checked first. Emptying
        // the log afterwards keeps late calls out of the next test.
        if (FrameIsValid(frame)) FrameDestroy(frame);
        CallLogTake();
    }
    uint32_t Child(uint32_t code) const { return FrameGetChild(frame, code); }
    uint32_t Page(uint32_t page) const { return CtlPageGetPageFrame(Child(PVP_ITEM_CREATE_CHILD_PAGES), (int32_t)page); }
    // Takes the whole log and keeps the creation requests only, so other calls made before this
    // point are lost to the test.
    static std::vector<std::string> Requests() {
        std::vector<std::string> out;
        for (const std::string& call : CallLogTake())
            if (call.rfind("CreatePvp(", 0) == 0) out.push_back(call);
        return out;
    }
    // A list selected by message does not tell its page, unlike one that is pressed. The
    // notification is therefore sent by hand, as the page would, to make the window look at the
    // choice again.
    void SelectItem(uint32_t index) const {
        FrameSendMsg(FrameGetChild(Page(0), PVP_ITEM_PAGE_CHILD_ITEMS), PVP_ITEM_LIST_MSG_SELECT, (void*)(uintptr_t)index,
                     nullptr);
        FrameNotifyParent(Page(0), PVP_ITEM_PAGE_NOTIFY_LISTS, nullptr, nullptr);
    }
};

}  // namespace

TEST(PvpItemCreate, ANonPvpCharacterOpensAnEmptyWindow) {
    Create c(false);
    for (uint32_t code = 0; code <= PVP_ITEM_CREATE_CHILD_CONFIRM; ++code) EXPECT_EQ(c.Child(code), 0u) << code;
    // The window has no children to update, so these two messages only have to pass without
    // failing.
    FrameSendMsg(c.frame, UI_MSG_PVP_UNLOCKS_READY, nullptr, nullptr);
    FrameSendMsg(c.frame, UI_MSG_EQUIP_SPEC_READY, nullptr, nullptr);
}

// With both pieces of server data Create works; unchecking the box creates without equipping.
TEST(PvpItemCreate, UncheckedCreatesWithoutEquipping) {
    Create c;
    EXPECT_TRUE(FrameIsEnabled(c.Child(PVP_ITEM_CREATE_CHILD_CREATE)));
    EXPECT_EQ(CtlPageGetSelected(c.Child(PVP_ITEM_CREATE_CHILD_PAGES)), 3);  // nothing in the hands
    // The null parameter is page index 0, the page on which SelectItem works.
    FrameSendMsg(c.Child(PVP_ITEM_CREATE_CHILD_PAGES), CTL_PAGE_MSG_SELECT, nullptr, nullptr);
    c.SelectItem(71);
    EXPECT_TRUE(FrameIsShown(c.Child(PVP_ITEM_CREATE_CHILD_EQUIP)));
    EXPECT_FALSE(FrameIsShown(c.Child(PVP_ITEM_CREATE_CHILD_HERO_TEXT)));
    FrameSendMsg(c.Child(PVP_ITEM_CREATE_CHILD_CREATE), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    // The first two arguments are the inventory and the chosen item. The last two depend on the
    // box: 0,0 as it stands when the window opens, 9,255 after one click on it.
    EXPECT_EQ(Create::Requests(), (std::vector<std::string>{"CreatePvp(1,71,0,9,0,0)"}));
    EXPECT_FALSE(FrameIsEnabled(c.Child(PVP_ITEM_CREATE_CHILD_CREATE)));
    // The request has disabled the button, so it must be enabled by hand before a second click can
    // count.
    FrameEnable(c.Child(PVP_ITEM_CREATE_CHILD_CREATE), true);
    FrameSendMsg(c.Child(PVP_ITEM_CREATE_CHILD_EQUIP), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    FrameSendMsg(c.Child(PVP_ITEM_CREATE_CHILD_CREATE), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    EXPECT_EQ(Create::Requests(), (std::vector<std::string>{"CreatePvp(1,71,0,9,9,255)"}));
}

// Without the unlocks Create stays disabled until they arrive.
TEST(PvpItemCreate, CreateWaitsForTheUnlocks) {
    Create c;
    // The constructor opened the window with the unlocks already there. It is opened again with
    // the knob off, and the new id goes into c.frame so that the destructor finds it.
    FrameDestroy(c.frame);
    g_fakePvpItem.unlocksReady = false;
    c.frame = FrameCreate(0, 0x159, 58, PvpItemCreate, nullptr, u"PvpItemCreate");
    EXPECT_FALSE(FrameIsEnabled(c.Child(PVP_ITEM_CREATE_CHILD_CREATE)));
    g_fakePvpItem.unlocksReady = true;
    FrameSendMsg(c.frame, UI_MSG_PVP_UNLOCKS_READY, nullptr, nullptr);
    EXPECT_TRUE(FrameIsEnabled(c.Child(PVP_ITEM_CREATE_CHILD_CREATE)));
}

// A colour picked on one page is picked on all.
TEST(PvpItemCreate, OneColourForAllPages) {
    Create c;
    FrameNotifyParent(c.Page(1), PVP_ITEM_PAGE_NOTIFY_COLOR, (void*)(uintptr_t)4, nullptr);
    for (uint32_t page = 0; page < 8; ++page) {
        // The notification was only sent in page 1's name; its own colour control was never
        // touched and so proves nothing.
        if (page == 1) continue;
        EXPECT_EQ(GmCtlColorPickGetSelected(FrameGetChild(c.Page(page), PVP_ITEM_PAGE_CHILD_COLOR)), 4) << page;
    }
}

// A server description naming rows past the tables is left out.
TEST(PvpItemCreate, ADescriptionPastTheTablesIsIgnored) {
    Create c;
    AccountTemplateDataEquip described = {};
    described.itemCount = 2;
    described.items[0] = {0, 400, 0, {}, 0};
    // Row 9 exists, but the 999 among its upgrades is enough to drop the whole entry.
    described.items[1] = {0, 9, 3, {1, 2, 999}, 0};
    g_fakePvpItem.specs[OWN_INVENTORY] = described;
    FrameSendMsg(c.frame, UI_MSG_EQUIP_SPEC_READY, nullptr, nullptr);
    // Starts at -2 because -1 already means no selection, so an unanswered message cannot pass for
    // a result.
    int32_t selected = -2;
    FrameSendMsg(FrameGetChild(c.Page(0), PVP_ITEM_PAGE_CHILD_ITEMS), PVP_ITEM_LIST_MSG_GET_SELECTED, nullptr, &selected);
    EXPECT_EQ(selected, 0);
}

// A hero: the equip box gives way to text 70165, armour pages hide the colour pick, and the
// item is still equipped.
TEST(PvpItemCreate, AHeroHasNoEquipBox) {
    Create c;
    constexpr uint32_t HERO = 30;
    g_fakeGmSk.heroes.insert(HERO);
    FrameNotifyParent(c.Child(PVP_ITEM_CREATE_CHILD_ROSTER), GM_POSSE_ROSTER_NOTIFY_CHOSEN, (void*)(uintptr_t)HERO, nullptr);
    EXPECT_FALSE(FrameIsShown(c.Child(PVP_ITEM_CREATE_CHILD_EQUIP)));
    EXPECT_TRUE(FrameIsShown(c.Child(PVP_ITEM_CREATE_CHILD_HERO_TEXT)));
    // Page 4 is an armour page and loses its colour pick for the hero, while page 0 keeps it.
    EXPECT_FALSE(FrameIsShown(FrameGetChild(c.Page(4), PVP_ITEM_PAGE_CHILD_COLOR)));
    EXPECT_TRUE(FrameIsShown(FrameGetChild(c.Page(0), PVP_ITEM_PAGE_CHILD_COLOR)));
    // Back to the own character: the box returns once an item is chosen.
    FrameNotifyParent(c.Child(PVP_ITEM_CREATE_CHILD_ROSTER), GM_POSSE_ROSTER_NOTIFY_CHOSEN, (void*)(uintptr_t)SELF, nullptr);
    FrameSendMsg(c.Child(PVP_ITEM_CREATE_CHILD_PAGES), CTL_PAGE_MSG_SELECT, nullptr, nullptr);
    c.SelectItem(71);
    EXPECT_TRUE(FrameIsShown(c.Child(PVP_ITEM_CREATE_CHILD_EQUIP)));
    EXPECT_TRUE(FrameIsShown(FrameGetChild(c.Page(4), PVP_ITEM_PAGE_CHILD_COLOR)));
}
