// The item windows' controls on the frame harness and the recording device, the item client's
// reads as knobs (support/fakes/FakeGmItemReads.h, FakeUiNeighbours.h): the slot picture's
// rules, its messages, tooltip and download placeholder; the item tooltips' texts; the gold
// display and edit; the split dialogs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/TimeTestHooks.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstItem.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Ui/Game/GmCtlItemImage.h"
#include "Game/Ui/Game/GmGold.h"
#include "Game/Ui/Game/GmItemSplit.h"
#include "Game/Ui/Game/GmTipItem.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarness.h"
#include "support/FrameHarnessText.h"
#include "support/LogCapture.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeGmActionNeighbours.h"
#include "support/fakes/FakeGmItemReads.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

namespace {

// Drives the controls through frame messages under a recording parent, with the item client's
// answers set in global fakes, and checks what each one shows, returns and notifies. A Kit resets
// the fakes, so a test builds it first and sets its knobs afterwards. The test then creates the
// control as a child of the Kit's parent, sends messages or types, and reads the result from child
// frames, coded texts or the Kit's notices. Helpers that need no frame are called directly against
// tables of cases.
constexpr uint32_t ITEM = 30, OTHER = 31;
constexpr uint32_t ICON_FILE = 0x1101;     // in the test archive
constexpr uint32_t MISSING_FILE = 0x11F7;  // not yet

// p1 is kept as an integer because some notifications carry a plain value in it, such as the
// amount 3234 from the gold edit, and not an address to follow.
struct Notice {
    uint32_t child, id;
    uintptr_t p1;
};

// A recording parent under the root; its children's notifications are kept.
struct Kit {
    // Declared before the harness, so it is built first and destroyed last. The destructor's body
    // runs before either goes, so the parent frame is destroyed while both still live.
    CTestArchive archive{TV_CONTENT_ARCHIVE};
    CFrameDriverHarness h;
    uint32_t parent = 0;
    std::vector<Notice> notices;
    // The fakes are globals, so they are cleared here to keep one test's knobs out of the next.
    // Anything set before the Kit is built is lost.
    Kit() {
        g_fakeUi = {};
        g_fakeGmItemReads = {};
        g_fakeUiPrefs = {};
        FakeUiRegisterTextFilesOnce();
        // Slot 0 is the one the parent's Proc(0) dispatches to, and it is filled before the parent
        // exists. The handler holds this, so a Kit must stay where it was built.
        h.Frames().On(0, FRAME_MSG_NOTIFY, [this](const FrameMsgHdr*, void* p1, void*) {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            // The controls' own notifications; the frame system's layout and lifetime ones
            // (below 7) are not theirs.
            if (n->notifyId >= 7) notices.push_back({n->childCode, n->notifyId, (uintptr_t)n->p1});
        });
        parent = FrameCreate(0, 0, 9, CFrameHarness::Proc(0), nullptr, nullptr);
        const MathVec2 origin = {0.0f, 0.0f}, screen = {1024.0f, 768.0f};
        FrameSetRect(parent, &origin, &screen);
        CallLogTake();
    }
    ~Kit() { FrameDestroy(parent); }
    // Gives "child:id " for each notification in order of arrival, with a trailing space: id 7
    // from child 12 reads "12:7 ", and no notifications read "".
    std::string Notices() const {
        std::string out;
        for (const Notice& n : notices) out += std::to_string(n.child) + ":" + std::to_string(n.id) + " ";
        return out;
    }
    // Replaces any record under the same id and leaves the other fields zero. The quantity is a
    // separate knob in g_fakeGmItemReads.
    static void Item(uint32_t id, uint32_t flags = 0, uint32_t file = ICON_FILE) {
        ItemCliData data = {};
        data.fileId = file;
        data.flags = flags;
        g_fakeUi.items[id] = data;
    }
};

// The readable form is a text code with its arguments in braces, which may nest: "4{999}" is text
// 4 with 999. A control without text gives "", and the array's pointer is then not read.
std::string Coded(uint32_t frame) {
    Array<char16_t> coded;
    CtlTextGetCodedText(frame, &coded);
    return coded.Count() ? FrameTestReadableText(coded.Ptr()) : "";
}

// The tooltips' lines are multi-line text controls, which have their own getter; Coded serves the
// gold figures.
std::string CodedMl(uint32_t frame) {
    Array<char16_t> coded;
    CtlTextMlGetCodedText(frame, &coded);
    return coded.Count() ? FrameTestReadableText(coded.Ptr()) : "";
}

// The buffer starts zeroed, so the result is terminated even if nothing is written into it.
std::u16string EditText(uint32_t frame) {
    char16_t text[32] = {};
    CtlEditGetText(frame, 32, text);
    return text;
}

// Types into an edit as the player would: its text, then its change notification.
void Type(uint32_t edit, const char16_t* text) {
    // The owner handles the notification inside this call and may rewrite the box before Type
    // returns: 1234 typed into the gold box leaves 234.
    CtlEditSetText(edit, text);
    FrameNotifyParent(edit, CTL_EDIT_NOTIFY_CHANGED, nullptr, nullptr);
}

// No mouse input is involved, so whether the button is enabled has to be checked separately. The
// owner may destroy itself, and the button with it, before this returns.
void Click(uint32_t button) { FrameNotifyParent(button, CTL_BTN_NOTIFY_CLICK, nullptr, nullptr); }

}  // namespace

// --- Item image -----------------------------------------------------------------------------

TEST(GmCtlItemImage, FlagsChooseCellsMarksLabelsAndDigits) {
    // The rows pin which flag wins. 0x4 alone takes background 3, but 2 together with 0x1000; 0x1
    // or 0x2 removes the background; for the overlay 0x8 beats 0x800, giving 2 and not 1. The
    // marks 0x80 and 0x40 change neither cell.
    struct Case {
        uint32_t flags, background, overlay;
    } cells[] = {
        {0, 0, 0}, {0x4 | 0x1000, 2, 3}, {0x1, GM_CTL_ITEM_NO_CELL, 0}, {0x2 | 0x8, GM_CTL_ITEM_NO_CELL, 2},
        {0x800, 0, 1}, {0x8 | 0x800, 0, 2}, {0x4, 3, 3}, {0x80 | 0x40, 0, 0},
    };
    for (const Case& c : cells) {
        EXPECT_EQ(GmCtlItemImageBackgroundCell(c.flags), c.background) << std::hex << c.flags;
        EXPECT_EQ(GmCtlItemImageOverlayCell(c.flags), c.overlay) << std::hex << c.flags;
    }
    // The pairs are the ends of each run of key codes: 0x31 to 0x39 and 0x60 to 0x68 both give
    // cells 0 to 8, 0x30 and 0x5F share cell 9, and 0x20 to 0x2B give 10 to 21. 0x2C is one past
    // the last run and has no cell.
    const uint32_t hotkeys[][2] = {{0x31, 0}, {0x39, 8}, {0x60, 0}, {0x68, 8}, {0x30, 9}, {0x5F, 9},
                                   {0x20, 10}, {0x2B, 21}, {0x2C, GM_CTL_ITEM_NO_CELL}, {0x41, GM_CTL_ITEM_NO_CELL}};
    for (const auto& k : hotkeys) EXPECT_EQ(GmCtlItemImageHotkeyCell(k[0]), k[1]) << std::hex << k[0];
    // Order matters where flags combine: 0x10 is green by itself but red with 0x10000000, and
    // 0x400000 wins over 0x20000. With none of these flags the colour is white.
    const uint32_t colours[][2] = {{0x10 | 0x10000000, 0xFFED1C24}, {0x10, 0xFF00FF00}, {0x400000 | 0x20000, 0xFFAF78FF},
                                   {0x20000, 0xFFFFD232}, {0x1, 0xFFFFFFFF}};
    for (const auto& c : colours) EXPECT_EQ(GmCtlItemImageRarityColor(c[0]), c[1]) << std::hex << c[0];
    // Counts of 0 and 1 draw no digits, the highest digit comes first, and a count beyond four
    // digits is drawn as 9999.
    struct Count {
        uint32_t count;
        std::vector<uint32_t> digits;
    } counts[] = {{0, {}}, {1, {}}, {2, {2}}, {250, {2, 5, 0}}, {1000, {1, 0, 0, 0}}, {10000, {9, 9, 9, 9}}};
    for (const Count& c : counts) {
        uint32_t digits[4] = {};
        // The return value says how many of the four places were filled, so only that many are
        // compared.
        const uint32_t n = GmCtlItemImageDigits(c.count, digits);
        EXPECT_EQ(std::vector<uint32_t>(digits, digits + n), c.digits) << c.count;
    }
}

TEST(GmCtlItemImage, CountsTipsAndAPvpRowWithoutIcon) {
    Kit kit;
    Kit::Item(ITEM);
    g_fakeGmItemReads.quantities[ITEM] = 7;
    const uint32_t empty = FrameCreate(kit.parent, 0, 1, GmCtlItemImageProc, nullptr, nullptr);
    // Starts at 99 so that the 0 below proves the empty slot answered the message.
    uint32_t count = 99;
    FrameSendMsg(empty, GM_CTL_ITEM_MSG_GET_COUNT, nullptr, &count);
    EXPECT_EQ(count, 0u);

    GmCtlItemImageParams params = {0, 0, ITEM, GM_CTL_ITEM_TYPE_ITEM};
    const uint32_t image = FrameCreate(kit.parent, 0, 2, GmCtlItemImageProc, &params, nullptr);
    const MathVec2 at = {10.0f, 10.0f}, side = {48.0f, 48.0f};
    FrameSetRect(image, &at, &side);
    EXPECT_EQ(GmCtlItemImageGetItem(image), ITEM);
    EXPECT_FALSE(FrameIsTipActive(image));  // an item given only at creation has no tooltip
    // A count of -1 makes the slot take the quantity from the item client, here 7, and also gives
    // it its tooltip.
    FrameSendMsg(image, GM_CTL_ITEM_MSG_SET_COUNT, (void*)(intptr_t)-1, nullptr);
    EXPECT_TRUE(FrameIsTipActive(image));
    FrameSendMsg(image, GM_CTL_ITEM_MSG_GET_COUNT, nullptr, &count);
    EXPECT_EQ(count, 7u);
    // A partner's row may count past a stack: no assertion, the count is kept and drawn.
    for (uint32_t big : {1000u, 10000u}) {
        // Only the drawn figure is capped at 9999; the stored count stays 10000.
        FrameSendMsg(image, GM_CTL_ITEM_MSG_SET_COUNT, (void*)(intptr_t)big, nullptr);
        FrameSendMsg(image, GM_CTL_ITEM_MSG_GET_COUNT, nullptr, &count);
        EXPECT_EQ(count, big);
    }
    // Turns on the count, both marks and a hotkey label while the count is still 10000, so the
    // frame run below paints them together.
    FrameSendMsg(image, GM_CTL_ITEM_MSG_SET_FLAGS, (void*)(uintptr_t)(GM_CTL_ITEM_FLAG_SHOW_COUNT | 0x80 | 0x40), nullptr);
    FrameSendMsg(image, GM_CTL_ITEM_MSG_SET_HOTKEY, (void*)(uintptr_t)0x31, nullptr);
    kit.h.Run(16);

    // A PvP row the tables lack (a server's index) has no icon: an empty slot, logged.
    CLogCapture log;
    // The index lies past the end of the PvP table. It goes to a slot that already shows an item,
    // so the old item and its tooltip must be cleared too.
    GmCtlItemSetMsg pvp = {0, ITEM_PVP_ITEM_COUNT + 60, GM_CTL_ITEM_TYPE_PVP_ITEM};
    FrameSendMsg(image, GM_CTL_ITEM_MSG_SET_ITEM, &pvp, nullptr);
    EXPECT_EQ(GmCtlItemImageGetItem(image), 0u);
    EXPECT_FALSE(FrameIsTipActive(image));
    EXPECT_TRUE(log.Contains("has no icon"));
    // An item the server names but the client does not hold shows an empty slot, logged.
    GmCtlItemSetMsg unknown = {0, 555, GM_CTL_ITEM_TYPE_ITEM};
    FrameSendMsg(image, GM_CTL_ITEM_MSG_SET_ITEM, &unknown, nullptr);
    kit.h.Run(16);
    EXPECT_TRUE(log.Contains("555 is unknown"));
    // An unknown item names no icon file, so there is nothing to wait for and no placeholder.
    EXPECT_FALSE(FrameGetChild(image, GM_CTL_ITEM_CHILD_PLACEHOLDER));
}

TEST(GmCtlItemImage, APlaceholderPollsUntilTheIconArrivesThenFadesAndTheSlotRebuilds) {
    Kit kit;
    Kit::Item(ITEM, 0, MISSING_FILE);
    // The test means nothing if the archive already has the file, since the slot would then show
    // the icon at once.
    ASSERT_FALSE(kit.archive.Has(MISSING_FILE, 0));
    GmCtlItemImageParams params = {0, 0, ITEM, GM_CTL_ITEM_TYPE_ITEM};
    const uint32_t image = FrameCreate(kit.parent, 0, 2, GmCtlItemImageProc, &params, nullptr);
    const MathVec2 at = {10.0f, 10.0f}, side = {48.0f, 48.0f};
    FrameSetRect(image, &at, &side);
    kit.h.Run(16);
    kit.h.Run(16);
    const uint32_t placeholder = FrameGetChild(image, GM_CTL_ITEM_CHILD_PLACEHOLDER);
    ASSERT_TRUE(placeholder);
    // Half a second of polling without the file must leave the placeholder in place and fully
    // opaque.
    for (int i = 0; i < 5; ++i) kit.h.Run(100);
    EXPECT_TRUE(FrameIsValid(placeholder));
    EXPECT_EQ(FrameGetOpacity(placeholder), 1.0f);
    // Stands for the download's end: the bytes of an icon that exists are stored under the id the
    // slot waits for.
    kit.archive.Write(MISSING_FILE, 0, kit.archive.Read(ICON_FILE, 0));
    // The long step lets the poll find the file, and the short one lands within the fade, where
    // the opacity is below 1 but the placeholder is not yet gone.
    kit.h.Run(100);
    kit.h.Run(16);
    EXPECT_LT(FrameGetOpacity(placeholder), 1.0f);
    for (int i = 0; i < 10; ++i) kit.h.Run(100);
    EXPECT_FALSE(FrameIsValid(placeholder));
    EXPECT_FALSE(FrameGetChild(image, GM_CTL_ITEM_CHILD_PLACEHOLDER));  // the rebuild found the file
}

// --- Item tooltips ----------------------------------------------------------------------------

TEST(GmTipItem, StackLinesCountWholeStacks) {
    Kit kit;
    Kit::Item(ITEM);
    // With stacks of 250, 249 holds no whole stack and takes text 1061, which names only the stack
    // size. 250 and 500 take text 1060 with 1 and 2 stacks.
    struct Case {
        uint32_t quantity;
        std::string line;
    } cases[] = {{249, "1061{5030{},250}"}, {250, "1060{5030{},1,250}"}, {500, "1060{5030{},2,250}"}};
    for (const Case& c : cases) {
        g_fakeGmItemReads.quantities[ITEM] = c.quantity;
        GmTipItemStackParams params = {ITEM, 250, 255};
        const uint32_t tip = FrameCreate(kit.parent, 0, 3, GmTipItemStackProc, &params, nullptr);
        EXPECT_EQ(CodedMl(FrameGetChild(tip, GM_TIP_ITEM_CHILD_NAME)), "5030{}");
        EXPECT_EQ(CodedMl(FrameGetChild(tip, GM_TIP_ITEM_CHILD_DESCRIPTION_B)), c.line) << c.quantity;
        // The next round creates its tip under the same child code 3, so this one has to go first.
        FrameDestroy(tip);
    }
}

TEST(GmTipItem, KindsComposeTheirTextsAndAPairRebuildsOnlyTheChangedItem) {
    Kit kit;
    Kit::Item(ITEM);
    Kit::Item(OTHER);
    g_fakeGmItemReads.noDescription.insert(OTHER);
    // For a PvP item the first field is an index into the PvP table, not an item id. Index 4 shows
    // up in the texts as 7004 and 7504.
    GmTipItemParams pvp = {4, 255, GM_CTL_ITEM_TYPE_PVP_ITEM};
    const uint32_t pvpTip = FrameCreate(kit.parent, GM_TIP_ITEM_STYLE_SLOT, 3, GmTipItemProc, &pvp, nullptr);
    EXPECT_EQ(CodedMl(FrameGetChild(pvpTip, GM_TIP_ITEM_CHILD_NAME)), "7004{}");
    EXPECT_EQ(CodedMl(FrameGetChild(pvpTip, GM_TIP_ITEM_CHILD_DESCRIPTION)), "7504{}");
    GmTipItemCountParams counted = {OTHER, 1000, 255};
    const uint32_t countTip = FrameCreate(kit.parent, 0, 4, GmTipItemCountProc, &counted, nullptr);
    EXPECT_EQ(g_fakeGmItemReads.lastCount, 1000u);
    EXPECT_EQ(CodedMl(FrameGetChild(countTip, GM_TIP_ITEM_CHILD_DESCRIPTION)), "1{}");  // no description
    GmTipItemPairParams pair = {ITEM, OTHER, 255};
    const uint32_t pairTip = FrameCreate(kit.parent, 0, 5, GmTipItemPairProc, &pair, nullptr);
    // Taken after the pair is created, so its first two names are not counted. The message names
    // only OTHER, so exactly one more build may follow.
    const uint32_t builds = g_fakeGmItemReads.nameBuilds;
    uint32_t changed = OTHER;
    FrameSendMsg(pairTip, UI_MSG_ITEM_CHANGED, &changed, nullptr);
    EXPECT_EQ(g_fakeGmItemReads.nameBuilds, builds + 1);
    // The fake's name text follows the item id: 30 reads 5030 and 31 reads 5031, so this is the
    // second item's name.
    EXPECT_EQ(CodedMl(FrameGetChild(pairTip, GM_TIP_ITEM_CHILD_NAME_B)), "5031{}");
}

// A slot's tooltip names the item with the byte of the character whose inventory holds it,
// while the agent presentation knows that character; any other holder composes with 0, and
// so does a tooltip that is not a slot's.
TEST(GmTipItem, ASlotTipComposesWithItsHoldersByte) {
    Kit kit;
    Kit::Item(ITEM);
    constexpr uint32_t OWN = 1, FOREIGN = 7, PLAYER = 20;
    g_fakeUi.controlled = PLAYER;
    // The Kit does not reset this fake, so the test clears it before setting its own agent.
    g_fakeGmAction = {};
    g_fakeGmAction.agents[PLAYER].infoByte = 14;
    // Each later row differs from the first in one condition, so a wrong 14 points at the
    // condition that was ignored.
    struct Case {
        const char* what;
        uint32_t style, bagOwner;
        bool known;
        uint32_t holder;
    } cases[] = {
        {"own inventory, known", GM_TIP_ITEM_STYLE_SLOT, OWN, true, 14},
        {"own inventory, not known", GM_TIP_ITEM_STYLE_SLOT, OWN, false, 0},
        {"no inventory", GM_TIP_ITEM_STYLE_SLOT, 0, true, 0},
        {"someone else's inventory", GM_TIP_ITEM_STYLE_SLOT, FOREIGN, true, 0},
        {"not a slot's tip", 0, OWN, true, 0},
    };
    uint32_t code = 20;
    for (const Case& k : cases) {
        g_fakeGmAction.items[ITEM].bagOwner = k.bagOwner;
        g_fakeGmAction.agents[PLAYER].known = k.known;
        // Neither expected value is 99, so a tip that never composed its name fails even where 0
        // is expected.
        g_fakeGmItemReads.lastHolder = 99;
        GmTipItemParams params = {ITEM, 255, GM_CTL_ITEM_TYPE_ITEM};
        // The tips stay alive through the loop, so each one needs a child code of its own, counted
        // up from 20.
        FrameCreate(kit.parent, k.style, code++, GmTipItemProc, &params, nullptr);
        EXPECT_EQ(g_fakeGmItemReads.lastHolder, k.holder) << k.what;
    }
}

// --- Gold ---------------------------------------------------------------------------------------

TEST(GmGold, FiguresColoursAndTheLimitsOfTheTwoPurses) {
    Kit kit;
    // One platinum is 1000 gold: 1005 splits into 1 and 5. Below 1000 the platinum figure is
    // hidden unless the style forces it, and a hidden figure's text is not compared.
    struct Figure {
        uint32_t style, amount;
        bool platinum;
        std::string gold, plat;
    } figures[] = {{0, 999, false, "4{999}", "4{0}"},
                   {0, 1000, true, "4{0}", "4{1}"},
                   {0, 1005, true, "4{5}", "4{1}"},
                   {GOLD_STYLE_ALWAYS_PLATINUM, 5, true, "4{5}", "4{0}"}};
    for (const Figure& f : figures) {
        const uint32_t gold = FrameCreate(kit.parent, f.style, 1, GmGoldProc, nullptr, nullptr);
        FrameSendMsg(gold, GOLD_MSG_SET_AMOUNT, (void*)(uintptr_t)f.amount, nullptr);
        EXPECT_EQ(FrameIsShown(FrameGetChild(gold, GOLD_CHILD_FIGURE_PLATINUM)), f.platinum) << f.amount;
        EXPECT_EQ(Coded(FrameGetChild(gold, GOLD_CHILD_FIGURE_GOLD)), f.gold) << f.amount;
        if (f.platinum) {
            EXPECT_EQ(Coded(FrameGetChild(gold, GOLD_CHILD_FIGURE_PLATINUM)), f.plat) << f.amount;
        }
        FrameDestroy(gold);
    }
    // The price is 1500, so 1499 is one short and 1500 is just enough: an exact match is
    // affordable.
    for (uint32_t carried : {1499u, 1500u}) {
        g_fakeGmItemReads.gold = carried;
        const uint32_t price = FrameCreate(kit.parent, GOLD_STYLE_SHOW_AFFORDABILITY, 1, GmGoldProc, nullptr, nullptr);
        FrameSendMsg(price, GOLD_MSG_SET_AMOUNT, (void*)(uintptr_t)1500, nullptr);
        uint32_t color = 0;
        FrameSendMsg(FrameGetChild(price, GOLD_CHILD_FIGURE_PLATINUM), CTL_TEXT_MSG_GET_COLOR, nullptr, &color);
        EXPECT_EQ(color, carried < 1500 ? GOLD_COLOR_WARNING : GOLD_COLOR_DEFAULT) << carried;
        FrameDestroy(price);
    }
    // A deposit is limited by the gold carried and the room left under 1000000 in storage: 800
    // carried with 999500 stored allows 500. A withdrawal is limited by the gold stored and the
    // room left under 100000 carried: 99990 carried with 50 stored allows 10.
    struct Purse {
        uint32_t carried, stored, deposit, withdraw;
    } purses[] = {{800, 1000000, 0, 99200}, {800, 999500, 500, 99200}, {100000, 50, 100000, 0}, {99990, 50, 99990, 10},
                  {0, 0, 0, 0}};
    for (const Purse& p : purses) {
        g_fakeGmItemReads.gold = p.carried;
        g_fakeGmItemReads.storageGold = p.stored;
        EXPECT_EQ(GmGoldGetMaxDeposit(), p.deposit) << p.carried << "/" << p.stored;
        EXPECT_EQ(GmGoldGetMaxWithdraw(), p.withdraw) << p.carried << "/" << p.stored;
    }
}

// A coin of a draggable purse starts a drag only from a full purse; the drag carries the
// coin's picture, and its end reaches the display's parent. Each drag has a picture of its
// own: a second drag after the first ended starts cleanly.
TEST(GmGold, ACoinDragsOnlyFromAFullPurseAndItsEndReachesTheParent) {
    Kit kit;
    g_fakeGmItemReads.gold = 1500;
    const uint32_t purse = FrameCreate(kit.parent, GOLD_STYLE_CARRIED | GOLD_STYLE_ALIGN_LEFT, 12, GmGoldProc, nullptr, nullptr);
    const uint32_t coin = FrameGetChild(purse, GOLD_CHILD_ICON_GOLD);
    FrameMouseMsg down = {};
    down.button = FRAME_BUTTON_LEFT;
    down.x = 10.0f;
    down.y = 12.0f;
    down.over = 1;
    for (int round = 0; round < 2; ++round) {
        kit.notices.clear();
        // The press is sent straight to the coin, so no hit test or layout is needed; the purse is
        // never given a rectangle.
        IFrame::FrameSendRecord(IFrame::FrameFromId(coin), FRAME_MSG_MOUSE_DOWN, &down, nullptr);
        EXPECT_EQ(FrameGetDragSource(), coin) << round;
        FrameCancelDrag();
        EXPECT_EQ(FrameGetDragSource(), 0u);
        // The list was cleared at the start of the round, so this means exactly one notification,
        // from the purse as child 12.
        EXPECT_EQ(kit.Notices(), "12:7 ") << round;
    }
    // No message tells the purse about the change, so the refusal below shows that the gold is
    // read when the coin is pressed.
    g_fakeGmItemReads.gold = 0;
    IFrame::FrameSendRecord(IFrame::FrameFromId(coin), FRAME_MSG_MOUSE_DOWN, &down, nullptr);
    EXPECT_EQ(FrameGetDragSource(), 0u);
}

TEST(GmGoldEdit, TypingSpinningAndTheOwnersMessages) {
    Kit kit;
    const uint32_t edit = FrameCreate(kit.parent, 0, 1, GmGoldEditProc, nullptr, nullptr);
    const uint32_t goldBox = FrameGetChild(edit, GOLD_EDIT_CHILD_EDIT_GOLD);
    const uint32_t platBox = FrameGetChild(edit, GOLD_EDIT_CHILD_EDIT_PLAT);
    // Asks the control for its value instead of adding up the boxes, so the value and the shown
    // text are checked independently.
    auto value = [edit] {
        uint32_t v = 0;
        FrameSendMsg(edit, GOLD_EDIT_MSG_GET_VALUE, nullptr, &v);
        return v;
    };
    EXPECT_EQ(EditText(goldBox), u"0");
    // The owner's messages never notify it.
    FrameSendMsg(edit, GOLD_EDIT_MSG_SET_MAX, (void*)(uintptr_t)5000, nullptr);
    FrameSendMsg(edit, GOLD_EDIT_MSG_SET_VALUE, (void*)(uintptr_t)2000, nullptr);
    FrameSendMsg(edit, GOLD_EDIT_MSG_SET_MIN, (void*)(uintptr_t)10, nullptr);
    FrameSendMsg(edit, GOLD_EDIT_MSG_SET_TO_MAX, nullptr, nullptr);
    // The step before raised the value to the maximum of 5000; this puts it back to 2000, the
    // starting point of the typing below.
    FrameSendMsg(edit, GOLD_EDIT_MSG_SET_VALUE, (void*)(uintptr_t)2000, nullptr);
    EXPECT_TRUE(kit.notices.empty()) << kit.Notices();
    EXPECT_EQ(EditText(platBox), u"2");
    // Typed: a platinum figure past the maximum is refused, gold past 999 carries over.
    Type(platBox, u"7");
    EXPECT_EQ(value(), 2000u);
    EXPECT_EQ(EditText(platBox), u"2");
    // The 2 platinum stay and 1234 is added: 2000 + 1234 = 3234, shown again as 3 and 234.
    Type(goldBox, u"1234");
    EXPECT_EQ(value(), 3234u);
    EXPECT_EQ(EditText(platBox), u"3");
    EXPECT_EQ(EditText(goldBox), u"234");
    // Just one: the refused 7 did not notify the owner, and neither did rewriting the two boxes
    // after the carry.
    ASSERT_EQ(kit.notices.size(), 1u);
    EXPECT_EQ(kit.notices[0].id, GOLD_EDIT_NOTIFY_VALUE);
    EXPECT_EQ(kit.notices[0].p1, 3234u);
    // Spinner steps: down past zero changes nothing, up past the maximum stops at it.
    struct Step {
        uint32_t value;
        int32_t step;
        uint32_t min, max, result;
    } steps[] = {{500, -1000, 0, 100000, 500}, {99500, 1000, 0, 100000, 100000}, {5, -1, 0, 10, 4},
                 {0xFFFFFFF0u, 1000, 0, 0xFFFFFFFFu, 0xFFFFFFFFu}, {20, -1, 20, 100, 20}, {3, 0, 0, 2, 2}};
    for (const Step& s : steps) EXPECT_EQ(GmGoldEditStep(s.value, s.step, s.min, s.max), s.result) << s.value << s.step;
}

TEST(GmGoldEdit, ARecomputedMaximumBelowTheMinimumSaysSo) {
    Kit kit;
    g_fakeGmItemReads.gold = 5000;
    const uint32_t edit = FrameCreate(kit.parent, GOLD_EDIT_STYLE_CARRIED, 1, GmGoldEditProc, nullptr, nullptr);
    // Drops whatever creation sent, so the count of three below covers only the change of gold.
    kit.notices.clear();
    FrameSendMsg(edit, GOLD_EDIT_MSG_SET_VALUE, (void*)(uintptr_t)3000, nullptr);
    FrameSendMsg(edit, GOLD_EDIT_MSG_SET_MIN, (void*)(uintptr_t)2500, nullptr);
    // The fake's gold and the amount in the message are kept equal, as the control's new maximum
    // has to be 2000.
    g_fakeGmItemReads.gold = 2000;
    uint32_t purse[2] = {1, 2000};
    FrameSendMsg(edit, UI_MSG_GOLD_CARRIED, purse, nullptr);
    // The order is part of the check. 3000 no longer fits under the new maximum of 2000, but the
    // minimum holds the value at 2500; the owner hears that value first, then the maximum, then
    // that it lies below the minimum.
    ASSERT_EQ(kit.notices.size(), 3u);
    EXPECT_EQ(kit.notices[0].id, GOLD_EDIT_NOTIFY_VALUE);
    EXPECT_EQ(kit.notices[0].p1, 2500u);
    EXPECT_EQ(kit.notices[1].id, GOLD_EDIT_NOTIFY_MAX);
    EXPECT_EQ(kit.notices[1].p1, 2000u);
    EXPECT_EQ(kit.notices[2].id, GOLD_EDIT_NOTIFY_BELOW_MIN);
}

// --- Split dialogs -----------------------------------------------------------------------------

TEST(GmItemSplit, CountsAreDecimalAndFollowTheStack) {
    Kit kit;
    Kit::Item(ITEM);
    g_fakeGmItemReads.quantities[ITEM] = 10;
    GmItemSplitParams params = {ITEM, TextCode(5), TextCode(6)};
    const uint32_t dialog = FrameCreate(kit.parent, 0, 4, GmItemSplitProc, &params, nullptr);
    const uint32_t edit = FrameGetChild(dialog, GM_ITEM_SPLIT_CHILD_EDIT);
    const uint32_t ok = FrameGetChild(dialog, GM_ITEM_SPLIT_CHILD_OK);
    EXPECT_EQ(EditText(edit), u"1");
    EXPECT_TRUE(FrameIsEnabled(ok));
    // Zero is no valid count: the box is emptied and OK is disabled until a usable number is
    // typed.
    Type(edit, u"0");
    EXPECT_EQ(EditText(edit), u"");
    EXPECT_FALSE(FrameIsEnabled(ok));
    Type(edit, u"010");
    EXPECT_EQ(EditText(edit), u"10");  // base 10, not octal
    Type(edit, u"11");
    EXPECT_EQ(EditText(edit), u"10");  // above the stack: refused
    FrameNotifyParent(FrameGetChild(dialog, GM_ITEM_SPLIT_CHILD_SPINNER), 8, nullptr, nullptr);
    EXPECT_EQ(EditText(edit), u"10");  // the spinner stops at the stack
    // The Max button's label as the dialog sets it.
    std::string label;
    // The text is copied during the message because the pointer belongs to the sender. Passing the
    // message on lets the button still take its label.
    kit.h.Frames().On(1, CTL_BTN_MSG_SET_CODED_TEXT, [&label](const FrameMsgHdr* hdr, void* p1, void* p2) {
        label = FrameTestReadableText((const char16_t*)p1);
        FrameDefProc(hdr, p1, p2);
    });
    // Pushed onto the finished button, so the label captured is the one set by the item change
    // below and not the one from creation.
    FramePushClass(FrameGetChild(dialog, GM_ITEM_SPLIT_CHILD_MAX), CFrameHarness::Proc(1), 0);
    // The stack shrinks below the 10 in the box, so the change message must lower the count to 6
    // and renew the Max label.
    g_fakeGmItemReads.quantities[ITEM] = 6;
    uint32_t changed = ITEM;
    FrameSendMsg(dialog, UI_MSG_ITEM_CHANGED, &changed, nullptr);
    EXPECT_EQ(EditText(edit), u"6");
    EXPECT_EQ(label, "962{6}");
    Click(ok);
    // None of the typing or spinning above reached the dialog's parent; only OK does, and the
    // dialog then destroys itself.
    ASSERT_EQ(kit.notices.size(), 1u) << kit.Notices();
    EXPECT_EQ(kit.notices[0].id, GM_ITEM_SPLIT_NOTIFY_OK);
    EXPECT_FALSE(FrameIsValid(dialog));
    // Parsing stops at the first character that is not a digit, so "007x" gives 7, and a text
    // without digits gives 0.
    EXPECT_EQ(GmItemSplitParseCount(u"007x"), 7u);
    EXPECT_EQ(GmItemSplitParseCount(u""), 0u);
}

TEST(GmGoldSplit, OkWaitsForAnAmount) {
    Kit kit;
    g_fakeGmItemReads.gold = 4000;
    GmGoldSplitParams params = {TextCode(6), TextCode(5)};
    const uint32_t dialog = FrameCreate(kit.parent, 0, 4, GmGoldSplitProc, &params, nullptr);
    const uint32_t ok = FrameGetChild(dialog, GM_GOLD_SPLIT_CHILD_OK);
    EXPECT_FALSE(FrameIsEnabled(ok));
    const uint32_t edit = FrameGetChild(dialog, GM_GOLD_SPLIT_CHILD_EDIT);
    // The box is two levels down, inside the gold edit inside the dialog. The edit takes the typed
    // text and tells the dialog, which then enables OK.
    Type(FrameGetChild(edit, GOLD_EDIT_CHILD_EDIT_GOLD), u"250");
    EXPECT_TRUE(FrameIsEnabled(ok));
    Click(ok);
    // The edit's own value notification ends at the dialog, so the parent sees only the one from
    // OK, with the amount itself in p1.
    ASSERT_EQ(kit.notices.size(), 1u) << kit.Notices();
    EXPECT_EQ(kit.notices[0].p1, 250u);
    EXPECT_FALSE(FrameIsValid(dialog));
}
