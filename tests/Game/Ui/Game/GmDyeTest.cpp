#include "Game/Ui/Game/GmDye.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Base/Services/Color.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstColor.h"
#include "Game/Const/ConstItem.h"
#include "Game/Const/ConstItemColor.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Ui/Game/GmCtlItemImage.h"
#include "Game/Ui/Game/GmDoll.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessText.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeGmActionNeighbours.h"
#include "support/fakes/FakeGmItemReads.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

// The dye window over the item client's reads as knobs: the own inventory is 1 (its agent the
// controlled one), item data in g_fakeUi.items, dye colours and bag owners in g_fakeGmAction,
// stack sizes in g_fakeGmItemReads; the dye request and the sounds reach the call log.

namespace {

constexpr uint32_t SELF = 7, OWN = 1, HERO_INV = 2;
constexpr uint8_t TYPE_DYE = 10, TYPE_CHEST = 20, TYPE_HAT = 21;
constexpr uint32_t CHEST_SLOT = 2, HAT_SLOT = 4;
constexpr uint32_t ARMOR = 50, DYED_ARMOR = 51, HERO_ARMOR = 52, LOCKED_ARMOR = 53, HAT = 54, PAINTED = 55;
constexpr uint32_t BLUE = 60, RED = 61, BLUE_RED = 62, PLAIN_DYE = 63;  // colour ids 2, 5 and 2+5
constexpr uint32_t DYED = 0x20000000;

void Item(uint32_t id, uint8_t type, uint32_t flags = 0, uint16_t color = 0, uint32_t owner = OWN) {
    ItemCliData data = {};
    data.type = type;
    data.flags = flags;
    data.color = color;
    g_fakeUi.items[id] = data;
    g_fakeGmAction.items[id].bagOwner = owner;
}

void Dye(uint32_t id, uint32_t components, uint32_t quantity = 1) {
    Item(id, TYPE_DYE);
    g_fakeGmAction.items[id].components = components;
    g_fakeGmItemReads.quantities[id] = quantity;
}

std::string Coded(uint32_t frame) {
    Array<char16_t> coded;
    CtlTextGetCodedText(frame, &coded);
    return coded.Count() ? FrameTestReadableText(coded.Ptr()) : "";
}

// What the window asked of the server and played, in order.
std::vector<std::string> Requests() {
    std::vector<std::string> out;
    for (const std::string& call : CallLogTake())
        if (call.rfind("Dye(", 0) == 0 || call.rfind("Sound(", 0) == 0) out.push_back(call);
    return out;
}

struct Window {
    CFrameDriverHarness h;
    uint32_t frame = 0;
    explicit Window(uint32_t firstDye = 0, uint32_t itemId = 0) {
        g_fakeUi = {};
        g_fakeUiPrefs = {};
        g_fakeGmItemReads = {};
        FakeGmActionReset();
        FakeUiRegisterTextFilesOnce();
        g_fakeUi.controlled = SELF;
        g_fakeGmAction.typeSlots = {{TYPE_CHEST, CHEST_SLOT}, {TYPE_HAT, HAT_SLOT}};
        Item(ARMOR, TYPE_CHEST);
        Item(DYED_ARMOR, TYPE_CHEST, DYED, 0x52);
        Item(HERO_ARMOR, TYPE_CHEST, 0, 0, HERO_INV);
        Item(LOCKED_ARMOR, TYPE_CHEST, 0x200);
        Item(HAT, TYPE_HAT);
        Item(PAINTED, TYPE_CHEST, 0, 0x52);  // the colour word of an undyed item is no dye
        Dye(BLUE, 0x2);
        Dye(RED, 0x5);
        Dye(BLUE_RED, 0x52);
        Dye(PLAIN_DYE, 0);
        Open(firstDye, itemId);
    }
    ~Window() {
        if (frame) FrameDestroy(frame);
        CallLogTake();
    }
    void Open(uint32_t firstDye, uint32_t itemId) {
        GmDyeParams params = {firstDye, itemId};
        frame = FrameCreate(0, 0, 30, GmDyeProc, &params, u"Dye");
        CallLogTake();
    }
    uint32_t Child(uint32_t code) const { return FrameGetChild(frame, code); }
    uint32_t Slot(uint32_t i) const { return Child(GM_DYE_CHILD_DYE1 + i); }
    uint32_t Shown(uint32_t i) const { return GmCtlItemImageGetItem(Slot(i)); }
    static void Send(uint32_t target, uint32_t msg, void* p1) {
        IFrame::FrameSendRecord(IFrame::FrameFromId(target), msg, p1, nullptr);
    }
    // The drag-over answer of a child to an item of a drag kind.
    static int32_t Over(uint32_t target, uint32_t kind, uint32_t itemId) {
        int32_t answer = 0;
        FrameDragMsg m = {};
        m.value = kind;
        m.data = &itemId;
        m.resultOut = &answer;
        Send(target, FRAME_MSG_DRAG_OVER, &m);
        return answer;
    }
    static void Drop(uint32_t target, uint32_t kind, uint32_t itemId) {
        int32_t answer = 0;
        FrameDragMsg m = {};
        m.value = kind;
        m.data = &itemId;
        m.resultOut = &answer;
        Send(target, FRAME_MSG_DROP, &m);
    }
    void DropDye(uint32_t i, uint32_t dye) { Drop(Slot(i), 5, dye); }
    void DropItem(uint32_t item) { Drop(Child(GM_DYE_CHILD_PREVIEW), 5, item); }
    std::string Warning() const { return Coded(Child(GM_DYE_CHILD_WARNING)); }
    GmDollState Doll() const {
        GmDollState doll = {};
        EXPECT_TRUE(GmDollGetState(Child(GM_DYE_CHILD_PREVIEW), &doll));
        return doll;
    }
};

std::string Text(uint32_t id) { return FrameTestReadableText(TextCode(id)); }

uint32_t Expected(std::initializer_list<uint32_t> ids) {
    std::vector<ColorRgb8> colors;
    for (uint32_t id : ids) {
        uint8_t bgr[3];
        ConstColorTransformToRgb(*ConstItemGetColorMaterial(id, 0), bgr);
        colors.push_back({bgr[2], bgr[1], bgr[0]});
    }
    ColorRgb8 out = {};
    ColorAverageInverse((uint32_t)colors.size(), colors.data(), &out);
    return 0xFF000000u | ((uint32_t)out.r << 16) | ((uint32_t)out.g << 8) | out.b;
}

}  // namespace

// The first rule that applies names the warning, and Apply is enabled only without one.
TEST(GmDye, WarningsComeInTheirOrder) {
    Window w;
    struct Case {
        const char* name;
        uint32_t item;
        uint32_t dyes[4];
        uint32_t text;
    } cases[] = {
        {"no item beats no colour", 0, {0, 0, 0, 0}, GM_DYE_TEXT_NO_ITEM},
        {"no colour", ARMOR, {0, 0, 0, 0}, GM_DYE_TEXT_NO_COLOR},
        {"a dye without colours", ARMOR, {PLAIN_DYE, 0, 0, 0}, GM_DYE_TEXT_NO_COLOR},
        {"single and multi-colour", ARMOR, {BLUE, 0, BLUE_RED, 0}, GM_DYE_TEXT_MIXED_KINDS},
        {"mixed kinds beat one colour", ARMOR, {BLUE, BLUE, BLUE_RED, 0}, GM_DYE_TEXT_MIXED_KINDS},
        {"four of one colour", ARMOR, {BLUE, BLUE, BLUE, BLUE}, GM_DYE_TEXT_ONE_COLOR},
        {"one colour once is fine", ARMOR, {BLUE, 0, 0, 0}, GM_DYE_TEXT_NO_WARNING},
        {"dyed with these colours", DYED_ARMOR, {RED, BLUE, 0, 0}, GM_DYE_TEXT_SAME_COLORS},
        {"in another order", DYED_ARMOR, {0, BLUE, 0, RED}, GM_DYE_TEXT_SAME_COLORS},
        {"one of them only", DYED_ARMOR, {RED, 0, 0, 0}, GM_DYE_TEXT_NO_WARNING},
        {"an undyed item's colour word", PAINTED, {RED, BLUE, 0, 0}, GM_DYE_TEXT_NO_WARNING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GmDyeWarningText(c.item, c.dyes, GmDyeMix(c.dyes)), c.text);
    }
    // On the window: the line and the button follow the same rules.
    EXPECT_EQ(w.Warning(), Text(GM_DYE_TEXT_NO_ITEM));
    EXPECT_FALSE(FrameIsEnabled(w.Child(GM_DYE_CHILD_APPLY)));
    w.DropItem(DYED_ARMOR);
    w.DropDye(0, BLUE);
    EXPECT_EQ(w.Warning(), Text(GM_DYE_TEXT_NO_WARNING));
    EXPECT_TRUE(FrameIsEnabled(w.Child(GM_DYE_CHILD_APPLY)));
    w.DropDye(3, RED);
    EXPECT_EQ(w.Warning(), Text(GM_DYE_TEXT_SAME_COLORS));
    EXPECT_FALSE(FrameIsEnabled(w.Child(GM_DYE_CHILD_APPLY)));
}

TEST(GmDye, TheMixKeepsTheLastFourColoursAndCountsSaturate) {
    Window w;  // sets up the dyes' colour ids
    const uint32_t five[4] = {BLUE_RED, BLUE_RED, RED, 0};  // 2,5,2,5,5: the first 2 drops out
    EXPECT_EQ(GmDyeMix(five), 0x5255u);
    EXPECT_EQ(GmDyeCountColors(0x2525), GmDyeCountColors(0x5522));
    EXPECT_NE(GmDyeCountColors(0x0025), GmDyeCountColors(0x0225));
    EXPECT_EQ(GmDyeCountColors(0x2222), GmDyeCountColors(0x0222));  // a count stays at 3
    EXPECT_EQ(GmDyeCountColors(0x2222) & ~(3u << 4), 0u);           // never into the next id
}

// A stack never fills more slots than it has dyes: counted in slot order, the copies from
// the stack's size on give way to the new one.
TEST(GmDye, OneDyeStackFillsNoMoreSlotsThanItHolds) {
    for (uint32_t quantity : {1u, 2u}) {
        SCOPED_TRACE(quantity);
        Window w(0, ARMOR);
        g_fakeGmItemReads.quantities[BLUE] = quantity;
        w.DropDye(0, BLUE);
        w.DropDye(1, BLUE);
        EXPECT_EQ(w.Shown(0), quantity == 1 ? 0u : BLUE);
        EXPECT_EQ(w.Shown(1), BLUE);
        w.DropDye(2, BLUE);
        EXPECT_EQ(w.Shown(0), quantity == 1 ? 0u : BLUE);
        EXPECT_EQ(w.Shown(1), 0u);
        EXPECT_EQ(w.Shown(2), BLUE);
    }
}

TEST(GmDye, SlotsTakeOnlyDyesWithColours) {
    Window w;
    EXPECT_EQ(Window::Over(w.Slot(0), 5, BLUE), 3);
    EXPECT_EQ(Window::Over(w.Slot(1), GM_DYE_DRAG_KIND, RED), 3);
    EXPECT_EQ(Window::Over(w.Slot(0), 6, BLUE), 0);        // a bag drag
    EXPECT_EQ(Window::Over(w.Slot(0), 5, PLAIN_DYE), 0);   // no colour
    EXPECT_EQ(Window::Over(w.Slot(0), 5, ARMOR), 0);       // not a dye
    EXPECT_EQ(Window::Over(w.Slot(0), 5, 999), 0);         // unknown
    EXPECT_EQ(Window::Over(w.Child(GM_DYE_CHILD_PREVIEW), 5, BLUE), 0);
}

// Dragging a dye out empties its slot at once, before any drop, and the mix follows.
TEST(GmDye, ADyeDraggedOutLeavesItsSlotAtOnce) {
    Window w(BLUE, ARMOR);
    EXPECT_EQ(w.Shown(0), BLUE);
    EXPECT_EQ(w.Warning(), Text(GM_DYE_TEXT_NO_WARNING));
    FrameMouseMsg down = {};
    down.button = FRAME_BUTTON_LEFT;
    Window::Send(w.Slot(0), FRAME_MSG_MOUSE_DOWN, &down);
    EXPECT_EQ(w.Shown(0), 0u);
    EXPECT_EQ(w.Warning(), Text(GM_DYE_TEXT_NO_COLOR));
    EXPECT_EQ(FrameGetDragSource(), w.Slot(0));
    FrameCancelDrag();
}

TEST(GmDye, OnlyOwnDyeableItemsGoOnTheFigure) {
    Window w;
    struct Case {
        uint32_t item;
        bool dyeable;
    } cases[] = {{ARMOR, true}, {DYED_ARMOR, true}, {0, false}, {BLUE, false},
                 {LOCKED_ARMOR, false}, {HERO_ARMOR, false}, {999, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(GmDyeIsDyeable(c.item), c.dyeable);
        EXPECT_EQ(Window::Over(w.Child(GM_DYE_CHILD_PREVIEW), 5, c.item), c.dyeable ? 3 : 0);
    }
}

// The figure wears the own equipment but the item to dye's slot, the costume only when shown,
// and the item in the mix, posed on its body part, tinted with the inverse average.
TEST(GmDye, TheFigureWearsTheItemInTheMix) {
    Window w;
    g_fakeGmAction.equipped = 70;  // the own slot 0
    g_fakeGmAction.visibility = 0x20;
    w.DropItem(HAT);
    GmDollState doll = w.Doll();
    EXPECT_EQ(doll.items[0].itemId, 70u);
    EXPECT_EQ(doll.items[HAT_SLOT].itemId, HAT);
    EXPECT_EQ(doll.items[7].slot, 7u);  // the costume body was dressed (bit 0x20)
    EXPECT_EQ(doll.items[8].slot, 0u);  // the costume head was not (no bit 0x80)
    EXPECT_EQ(doll.pose.kind, 11u);
    EXPECT_EQ(doll.camera.mode, 11u);
    EXPECT_EQ(doll.tint.argb, 0xFF808080u);
    w.DropDye(0, BLUE);
    w.DropDye(1, RED);
    doll = w.Doll();
    EXPECT_EQ(doll.items[HAT_SLOT].colors, 0x25u);
    EXPECT_EQ(doll.tint.argb, Expected({2, 5}));
    EXPECT_EQ(GmDyeTint(0x2), Expected({2}));
    EXPECT_DEATH(GmDyeTint(0x12345), "rgbCount < arrsize\\(rgbColor\\)");
}

// A window the server opens before the own inventory came (or after it went) dresses the
// figure with nothing of the own equipment.
TEST(GmDye, AFigureWithoutAnOwnInventoryWearsNothingElse) {
    Window w(0, 0);
    FrameDestroy(w.frame);
    g_fakeGmAction.equipped = 70;
    g_fakeGmAction.noOwnInventory = true;
    w.Open(0, HAT);
    EXPECT_EQ(w.Doll().items[0].itemId, 0u);
}

// An own dyeable item whose type (the server's) has no equipment slot: the figure refuses it
// as a drop, and as the item the window opens with it is logged and not put on; the figure
// still takes a wearable item afterwards.
TEST(GmDye, AnItemTheFigureCannotWearIsRefusedAndLogged) {
    constexpr uint8_t TYPE_UNWORN = 33;
    constexpr uint32_t BANNER = 56;
    {
        Window w;
        Item(BANNER, TYPE_UNWORN);
        ASSERT_TRUE(GmDyeIsDyeable(BANNER));
        EXPECT_EQ(Window::Over(w.Child(GM_DYE_CHILD_PREVIEW), 5, BANNER), 0);
        w.DropItem(BANNER);
        EXPECT_EQ(w.Doll().items[HAT_SLOT].itemId, 0u);
    }
    CLogCapture log;
    Window w(0, 0);
    Item(BANNER, TYPE_UNWORN);
    FrameDestroy(w.frame);
    w.Open(0, BANNER);
    EXPECT_TRUE(log.Contains("Dye preview: item 56 has equip slot"));
    w.DropItem(HAT);
    EXPECT_EQ(w.Doll().items[HAT_SLOT].itemId, HAT);
}

TEST(GmDye, ApplySendsTheDyesInSlotOrderAndCloses) {
    Window w(0, ARMOR);
    w.DropDye(3, RED);
    w.DropDye(1, BLUE);
    FrameNotifyParent(w.Child(GM_DYE_CHILD_APPLY), 7, nullptr, nullptr);
    const std::vector<std::string> sent = Requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], "Dye(50,60,61)");
    EXPECT_EQ(sent[1].rfind("Sound(91632,", 0), 0u);
    EXPECT_EQ(FrameGetChild(0, 30), 0u);
    w.frame = 0;
}

TEST(GmDye, ApplyWithoutAnItemIsFatal) {
    Window w(BLUE, 0);
    EXPECT_DEATH(FrameNotifyParent(w.Child(GM_DYE_CHILD_APPLY), 7, nullptr, nullptr), "m_itemId");
}

// What leaves the inventory leaves the window; other items change nothing.
TEST(GmDye, RemovedItemsLeaveTheWindow) {
    Window w(BLUE, ARMOR);
    uint32_t other[4] = {OWN, RED, 0, 0};
    FrameBroadcastMsg(UI_MSG_ITEM_REMOVED, other, nullptr);
    EXPECT_EQ(w.Shown(0), BLUE);
    uint32_t dye[4] = {OWN, BLUE, 0, 0};
    FrameBroadcastMsg(UI_MSG_ITEM_REMOVED, dye, nullptr);
    EXPECT_EQ(w.Shown(0), 0u);
    EXPECT_EQ(w.Warning(), Text(GM_DYE_TEXT_NO_COLOR));
    uint32_t item[4] = {OWN, ARMOR, 0, 0};
    FrameBroadcastMsg(UI_MSG_ITEM_REMOVED, item, nullptr);
    EXPECT_EQ(w.Warning(), Text(GM_DYE_TEXT_NO_ITEM));
    EXPECT_EQ(w.Doll().items[CHEST_SLOT].itemId, 0u);
}

TEST(GmDye, CancelCloses) {
    Window w;
    FrameNotifyParent(w.Child(GM_DYE_CHILD_CANCEL), 7, nullptr, nullptr);
    EXPECT_EQ(FrameGetChild(0, 30), 0u);
    EXPECT_TRUE(Requests().empty());
    w.frame = 0;
}
