#include "Game/Ui/Game/InvSlot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameCursorInternal.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTexQuery.h"
#include "Engine/Gr/GrTexture.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Game/GmCtlItemImage.h"
#include "Game/Ui/Game/GmTipItem.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarness.h"
#include "support/fakes/FakeGmActionNeighbours.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

// The inventory's item slot over the item client's reads as knobs (item data in
// g_fakeUi.items, usability, equip masks, bags and modifiers in g_fakeGmAction); the requests
// it posts and the client calls it makes are logged.

namespace {

constexpr uint32_t SELF = 7, OWN = 1;
constexpr uint32_t SWORD = 40, HELM = 41, BAG = 42, FULL_BAG = 43, POTION = 44, RUNE = 45, KIT = 46, DYE = 47,
                   TOOL = 48, TARGET = 49, SALVAGE = 50, CLOTH = 51, RESTRICTED = 52;

void Item(uint32_t id, uint8_t type, uint32_t flags = 0) {
    ItemCliData data = {};
    data.type = type;
    data.flags = flags;
    g_fakeUi.items[id] = data;
    g_fakeGmAction.items[id].bagOwner = OWN;
}

struct Notice {
    uint32_t id;
    uintptr_t p1;
    InvSlotStore store;
};

struct Kit {
    CFrameDriverHarness h;
    uint32_t parent = 0, slot = 0;
    std::vector<Notice> notices;
    Kit() {
        g_fakeUi = {};
        g_fakeUiPrefs = {};
        FakeGmActionReset();
        g_fakeUi.controlled = SELF;
        Item(SWORD, 2);
        g_fakeGmAction.items[SWORD].equipMask = 0x1;
        Item(HELM, 2);
        g_fakeGmAction.items[HELM].equipMask = 0x8;
        g_fakeGmAction.items[HELM].equipSlot = 3;  // worn
        Item(BAG, 3);
        Item(FULL_BAG, 3);
        g_fakeGmAction.items[FULL_BAG].bagCount = 2;
        Item(POTION, 9);
        Item(RUNE, 8);
        g_fakeGmAction.items[RUNE].upgrades = true;
        Item(KIT, 8, 0x4000000);  // needs a target that takes restricted upgrades
        g_fakeGmAction.items[KIT].upgrades = true;
        Item(DYE, 10);
        Item(TOOL, 11);
        Item(TARGET, 2, 0x10000);
        g_fakeGmAction.items[TARGET].formula = 5;
        Item(SALVAGE, 11);
        Item(CLOTH, 2, 0x10000);
        g_fakeGmAction.items[CLOTH].formula = ITEM_FORMULAS_NONE;
        Item(RESTRICTED, 2, 0x8000000);
        h.Frames().On(0, FRAME_MSG_NOTIFY, [this](const FrameMsgHdr*, void* p1, void*) {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            if (n->notifyId < 7) return;
            Notice notice = {n->notifyId, (uintptr_t)n->p1, {}};
            if (n->notifyId == INV_SLOT_NOTIFY_STORE) notice.store = *(const InvSlotStore*)n->p1;
            notices.push_back(notice);
        });
        parent = FrameCreate(0, 0, 9, CFrameHarness::Proc(0), nullptr, nullptr);
        slot = FrameCreate(parent, 0, 1, InvSlotProc, nullptr, u"Slot");
        const MathVec2 origin = {10.0f, 10.0f}, size = {52.0f, 64.0f};
        FrameSetRect(slot, &origin, &size);
        CallLogTake();
    }
    ~Kit() {
        FrameCancelDrag();
        FrameDestroy(parent);
        CallLogTake();
    }
    void Set(uint32_t msg, uintptr_t value) { FrameSendMsg(slot, msg, (void*)value, nullptr); }
    void Send(uint32_t msg, void* p1) { IFrame::FrameSendRecord(IFrame::FrameFromId(slot), msg, p1, nullptr); }
    void Mouse(uint32_t msg, float x, float y, uint32_t source = 0) {
        FrameMouseMsg m = {};
        m.button = msg == FRAME_MSG_MOUSE_MOVE ? (uint32_t)FRAME_BUTTON_NONE : (uint32_t)FRAME_BUTTON_LEFT;
        m.x = x;
        m.y = y;
        m.over = 1;
        m.source = source;
        Send(msg, &m);
    }
    int32_t Drag(uint32_t msg, uint32_t type, uint32_t item, uint32_t modifiers = 0) {
        int32_t answer = 0;
        FrameDragMsg m = {};
        m.value = type;
        m.data = &item;
        m.resultOut = &answer;
        m.modifiers = modifiers;
        Send(msg, &m);
        return answer;
    }
    std::string Ids() const {
        std::string out;
        for (const Notice& n : notices) out += std::to_string(n.id) + " ";
        return out;
    }
};

constexpr uint32_t WHITE = 0xFFFFFFFF;

// What a frame's cursor shows: the texture data the device is given and the hot spot.
struct Picture {
    uint32_t texture;
    uint32_t hotX, hotY;
    bool operator==(const Picture&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Picture& p) {
    return out << "{texture " << p.texture << ", hot spot " << p.hotX << "," << p.hotY << "}";
}
uint32_t TextureId(HGrTexture texture) { return IGrTextureGetId(IGrTextureFromHandle(texture)); }
Picture CursorOf(uint32_t frameId) {
    const IFrame::FrameCursorArt* art = IFrame::FrameFromId(frameId)->cursor.m_art;
    if (!art || !art->texture) return {};
    return {TextureId(art->texture), art->hotspotX, art->hotspotY};
}
// The picture of a cursor file as the frame system loads it.
uint32_t FileTexture(uint32_t fileId) { return TextureId(IFrame::FrCursorLoad(UiArtPath(fileId).path)); }

// A use mode entered as the bag pane enters it (its handle closed once sent); the picture's
// texture data (0: none).
uint32_t StartUseMode(Kit& k, uint32_t type, uint32_t color) {
    HGrTexture picture = color ? GrTextureCreateColor(&color) : nullptr;
    const uint32_t texture = picture ? TextureId(picture) : 0;
    InvSlotUseMode mode = {type, picture};
    k.Set(INV_SLOT_MSG_USE_MODE, (uintptr_t)&mode);
    if (picture) HandleClose(HandleOf(picture));
    return texture;
}

// Message 39: the slot's drag is over a frame that answers `answer`.
void DragMove(Kit& k, uint32_t type, int32_t answer) {
    uint32_t item = GmCtlItemImageGetItem(k.slot);
    FrameDragMsg m = {};
    m.value = type;
    m.data = &item;
    m.result = answer;
    k.Send(FRAME_MSG_DRAG_MOVE, &m);
}

}  // namespace

// What a slot answers to a drag: drag type x slot flags x the slot's item x the dragged item.
TEST(InvSlot, DragOverAnswers) {
    Kit k;
    g_fakeGmAction.items[BAG].bagKind = 4;  // BAG is in use as bag 4: usable items only
    g_fakeGmAction.items[POTION].usable = true;
    g_fakeGmAction.items[CLOTH].usable = false;
    struct Case {
        const char* name;
        uint32_t slotItem, flags, mask, type, item, answer;
    } cases[] = {
        {"own item on itself", SWORD, INV_SLOT_ACCEPT_ITEM, 0, 5, SWORD, 0},
        {"another item stores", SWORD, INV_SLOT_ACCEPT_ITEM, 0, 5, POTION, 3},
        {"no item flag", 0, 0, 0, 5, POTION, 0},
        {"fits the mask", 0, 0, 0x1, 5, SWORD, 6},
        {"locked never equips", 0, INV_SLOT_LOCKED, 0x1, 5, SWORD, 0},
        {"equipped on a filled reject slot", POTION, INV_SLOT_ACCEPT_ITEM | INV_SLOT_REJECT_EQUIPPED, 0, 5, HELM, 0},
        {"equipped on an empty reject slot", 0, INV_SLOT_ACCEPT_ITEM | INV_SLOT_REJECT_EQUIPPED, 0, 5, HELM, 3},
        {"bag kind 4, usable item", BAG, INV_SLOT_ACCEPT_ITEM, 0, 5, POTION, 3},
        {"bag kind 4, unusable item", BAG, INV_SLOT_ACCEPT_ITEM, 0, 5, CLOTH, 0},
        {"bag kind 4 without item flag opens", BAG, 0, 0, 5, CLOTH, 8},
        {"empty bag where empty bags go", 0, INV_SLOT_ACCEPT_EMPTY_BAG, 0, 6, BAG, 3},
        {"full bag where only empty go", 0, INV_SLOT_ACCEPT_EMPTY_BAG, 0, 6, FULL_BAG, 0},
        {"full bag where full go", 0, INV_SLOT_ACCEPT_FULL_BAG, 0, 6, FULL_BAG, 3},
        {"book on an empty slot", 0, 0, 0, 1, 0, 3},
        {"apply an upgrade", SWORD, 0, 0, 11, RUNE, 2},
        {"apply on an empty slot", 0, 0, 0, 11, RUNE, 0},
        {"restricted upgrade, plain target", SWORD, 0, 0, 11, KIT, 0},
        {"restricted upgrade, taking target", RESTRICTED, 0, 0, 11, KIT, 2},
        {"dye a dyeable item", SWORD, 0, 0, 12, DYE, 7},
        {"dye a dye", DYE, 0, 0, 12, DYE, 0},
        {"tool on another item", SWORD, 0, 0, 13, TOOL, 13},
        {"tool on itself", TOOL, 0, 0, 13, TOOL, 0},
        {"salvage with a formula", TARGET, 0, 0, 14, SALVAGE, 11},
        {"salvage without a formula", CLOTH, 0, 0, 14, SALVAGE, 11},
        {"salvage a potion", POTION, 0, 0, 14, SALVAGE, 0},
        {"targeted use is nobody's", SWORD, INV_SLOT_ACCEPT_ITEM, 0, 15, POTION, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(InvSlotDragAnswer({c.slotItem, c.flags, c.mask}, c.type, c.item), c.answer);
    }
    // The second salvage answer: a salvageable item of none of the salvage kinds, or any
    // salvageable item under the plain tool (kind 3).
    g_fakeUi.items[TARGET].flags = 0x800000;
    EXPECT_EQ(InvSlotDragAnswer({TARGET, 0, 0}, 14, SALVAGE), 12u);
    g_fakeUi.items[TARGET].flags = 0x10000;
    g_fakeGmAction.items[SALVAGE].kitModifier = 3;
    EXPECT_EQ(InvSlotDragAnswer({TARGET, 0, 0}, 14, SALVAGE), 12u);
    g_fakeGmAction.items[SALVAGE].kitModifier = 6;  // this tool needs no formula: not salvageable
    g_fakeUi.items[TARGET].flags = 0x800000;
    EXPECT_EQ(InvSlotDragAnswer({TARGET, 0, 0}, 14, SALVAGE), 0u);
    // On the frame: the answer reaches the record and lights the slot.
    k.Set(INV_SLOT_MSG_SET_FLAGS, INV_SLOT_ACCEPT_ITEM);
    EXPECT_EQ(k.Drag(FRAME_MSG_DRAG_OVER, 5, POTION), 3);
}

TEST(InvSlot, ImageFlagsFollowTheSlot) {
    struct Case {
        uint32_t flags, art, item;
        bool highlight;
        uint32_t trade, image;
    } cases[] = {
        {0, 15, 0, false, 0, 0},
        {0, 0, 0, false, 0, 0x1},            // an empty slot with art: no frame
        {0, 0, SWORD, false, 0, 0},          // a filled slot of another kind
        {0, 13, SWORD, false, 0, 0x3},
        {INV_SLOT_UNUSABLE, 13, SWORD, false, 0, 0x6},
        {INV_SLOT_UNUSABLE, 0, SWORD, false, 1, 0x1000},  // in trade: nothing else
        {INV_SLOT_DRAGGING | INV_SLOT_TIP_BESIDE, 0, 0, false, 0, 0x1100},
        {INV_SLOT_SHOW_COUNT | INV_SLOT_MARK | INV_SLOT_MARK_B, 15, SWORD, true, 0, 0x8E0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(InvSlotImageFlags(c.flags, c.art, c.item, c.highlight, c.trade), c.image);
    }
}

// A press and a release within 3 units is a click; a locked slot clicks but never drags.
TEST(InvSlot, ClicksAndDrags) {
    for (bool locked : {false, true}) {
        SCOPED_TRACE(locked);
        Kit k;
        k.Set(INV_SLOT_MSG_SET_ITEM, SWORD);
        k.Set(INV_SLOT_MSG_SET_FLAGS, locked ? (uintptr_t)INV_SLOT_LOCKED : 0u);
        CallLogTake();
        k.Mouse(FRAME_MSG_MOUSE_DOWN, 5, 5);
        k.Mouse(FRAME_MSG_MOUSE_MOVE, 7, 7);  // 2.8 units
        EXPECT_EQ(FrameGetDragSource(), 0u);
        k.Mouse(FRAME_MSG_MOUSE_UP, 7, 7);
        EXPECT_EQ(k.Ids(), "8 ");
        k.Mouse(FRAME_MSG_MOUSE_DOWN, 5, 5, FRAME_POINTER_DOUBLE_CLICK);
        EXPECT_EQ(k.Ids(), "8 9 ");
        k.Mouse(FRAME_MSG_MOUSE_DOWN, 5, 5);
        k.Mouse(FRAME_MSG_MOUSE_MOVE, 8, 5);
        EXPECT_EQ(FrameGetDragSource(), locked ? 0u : k.slot);
        FrameCancelDrag();
        EXPECT_EQ(k.Ids(), locked ? "8 9 " : "8 9 13 ");
    }
}

TEST(InvSlot, AnEmptySlotClickIsNoItemClick) {
    Kit k;
    std::vector<uint32_t> shown;
    k.h.Frames().On(0, UI_MSG_ITEM_TIP_SHOWN, [&](const FrameMsgHdr*, void* p1, void*) {
        shown.push_back(((const uint32_t*)p1)[1]);
    });
    const uint32_t listener = FrameCreate(0, 0, 2, CFrameHarness::Proc(0), nullptr, nullptr);
    FrameSubscribeMsg(listener, UI_MSG_ITEM_TIP_SHOWN);
    k.Mouse(FRAME_MSG_MOUSE_DOWN, 5, 5);
    k.Mouse(FRAME_MSG_MOUSE_UP, 5, 5);
    k.Set(INV_SLOT_MSG_SET_ITEM, POTION);
    k.Mouse(FRAME_MSG_MOUSE_DOWN, 5, 5);
    k.Mouse(FRAME_MSG_MOUSE_UP, 5, 5);
    EXPECT_EQ(k.Ids(), "8 8 ");
    EXPECT_EQ(shown, std::vector<uint32_t>{POTION});
    FrameDestroy(listener);
}

// Drops become notifications to the parent or requests for the game view and the item client.
TEST(InvSlot, DropsBecomeRequests) {
    Kit k;
    std::vector<std::string> posted;
    const uint32_t listener = FrameCreate(0, 0, 2, CFrameHarness::Proc(0), nullptr, nullptr);
    for (uint32_t msg : {UI_MSG_INV_APPLY_ITEM, UI_MSG_INV_DYE_ITEM, UI_MSG_INV_SALVAGE}) {
        k.h.Frames().On(0, msg, [&posted, msg](const FrameMsgHdr*, void* p1, void*) {
            const uint32_t* w = (const uint32_t*)p1;
            std::string line = std::to_string(msg & 0xFFF) + ":" + std::to_string(w[0]) + "," + std::to_string(w[1]);
            if (msg == UI_MSG_INV_APPLY_ITEM) line += "," + std::to_string(w[2]) + "," + std::to_string(w[3]);
            posted.push_back(line);
        });
        FrameSubscribeMsg(listener, msg);
    }
    k.Set(INV_SLOT_MSG_SET_MASK, 0x1);
    k.Drag(FRAME_MSG_DROP, 5, SWORD);
    k.Set(INV_SLOT_MSG_SET_FLAGS, INV_SLOT_ACCEPT_ITEM);
    k.Drag(FRAME_MSG_DROP, 5, POTION, 0x4);
    k.Drag(FRAME_MSG_DROP, 6, BAG);
    ASSERT_EQ(k.Ids(), "12 11 11 ");
    EXPECT_EQ(k.notices[0].p1, SWORD);
    EXPECT_EQ(k.notices[1].store.itemId, POTION);
    EXPECT_EQ(k.notices[1].store.split, 1u);
    EXPECT_EQ(k.notices[2].store.split, 0u);
    // A bag in use is opened by hovering; a drop on it does nothing.
    int32_t open = 8;
    FrameDragMsg m = {};
    uint32_t item = POTION;
    m.value = 5;
    m.data = &item;
    m.resultOut = &open;
    k.Send(FRAME_MSG_DROP, &m);
    EXPECT_EQ(k.notices.size(), 3u);

    g_fakeGmAction.typeSlots[2] = 3;  // the target is worn: its dye goes through the dye window
    k.Set(INV_SLOT_MSG_SET_ITEM, TARGET);
    CallLogTake();
    k.Drag(FRAME_MSG_DROP, 11, KIT);
    k.Drag(FRAME_MSG_DROP, 12, DYE);
    k.Drag(FRAME_MSG_DROP, 13, TOOL);
    k.Drag(FRAME_MSG_DROP, 14, SALVAGE);
    EXPECT_EQ(posted, (std::vector<std::string>{"423:0,2,49,46", "405:47,49", "258:49,50"}));
    std::vector<std::string> calls;
    for (const std::string& c : CallLogTake())
        if (c.rfind("ApplyItem", 0) == 0 || c.rfind("SalvageStart", 0) == 0) calls.push_back(c);
    EXPECT_EQ(calls, (std::vector<std::string>{"ApplyItem(48,49)", "SalvageStart(50,1,49)"}));
    // An item whose type is worn nowhere takes its one dye at once.
    k.Set(INV_SLOT_MSG_SET_ITEM, POTION);
    CallLogTake();
    k.Drag(FRAME_MSG_DROP, 12, DYE);
    calls.clear();
    for (const std::string& c : CallLogTake())
        if (c.rfind("Dye(", 0) == 0) calls.push_back(c);
    EXPECT_EQ(calls, std::vector<std::string>{"Dye(44,47)"});
    FrameDestroy(listener);
}

// Applying an upgrade sounds by the item type it upgrades and its level (data flag 0x10000:
// level 0, else 0x100000: level 1); other pairs, and items that upgrade nothing, take the
// plain apply sound.
TEST(InvSlot, ApplySoundByUpgradeAndLevel) {
    Kit k;
    k.Set(INV_SLOT_MSG_SET_ITEM, TARGET);
    constexpr uint32_t L0 = 0x10000, L1 = 0x100000, L2 = 0x4000000, PLAIN = 91630;
    struct Case {
        uint32_t upgrades, flags, sound;
    } cases[] = {
        {2, L0, 91640},      {2, L1, 91641},       {5, L0, 91642},  {5, L1, 91643},  {15, L0, 91644},
        {15, L1, 91645},     {27, L0, 91646},      {27, L1, 91647}, {32, L0, 91648}, {32, L1, 91649},
        {26, L0, 91650},     {26, L1, PLAIN},      {35, L0, 91651}, {35, L1, 91651}, {36, L0, 91652},
        {36, L1, 91652},     {2, L2, PLAIN},       {2, 0, PLAIN},   {46, L0, PLAIN}, {7, L1, PLAIN},
        {5, L0 | L1, 91642},  // level 0 wins over level 1
        {35, L2, PLAIN},
    };
    for (const Case& c : cases) {
        Item(RUNE, 8, c.flags);
        g_fakeGmAction.items[RUNE].modifier603 = c.upgrades;
        CallLogTake();
        k.Drag(FRAME_MSG_DROP, 11, RUNE);
        std::vector<std::string> sounds;
        for (const std::string& call : CallLogTake())
            if (call.rfind("Sound(", 0) == 0) sounds.push_back(call.substr(6, call.find_first_of(",)") - 6));
        EXPECT_EQ(sounds, std::vector<std::string>{std::to_string(c.sound)})
            << "upgrades " << c.upgrades << ", flags " << std::hex << c.flags;
    }
}

// Half a second over the slot asks the parent to open it, unless a bag for usable items
// holds it and the item is not usable.
TEST(InvSlot, HoverOpensAfterHalfASecond) {
    for (bool usable : {true, false}) {
        SCOPED_TRACE(usable);
        Kit k;
        g_fakeGmAction.items[BAG].bagKind = 4;
        g_fakeGmAction.items[POTION].usable = usable;
        k.Set(INV_SLOT_MSG_SET_FLAGS, INV_SLOT_ACCEPT_ITEM);
        k.Set(INV_SLOT_MSG_SET_ITEM, BAG);
        FrameDragMsg enter = {};
        k.Send(FRAME_MSG_DRAG_TARGET, &enter);
        k.Drag(FRAME_MSG_DRAG_OVER, 5, POTION);
        k.h.Run(400);
        EXPECT_EQ(k.Ids(), "");
        k.h.Run(150);
        EXPECT_EQ(k.Ids(), usable ? "10 " : "");
    }
    // Leaving in time stops it.
    Kit k;
    k.Set(INV_SLOT_MSG_SET_ITEM, SWORD);
    FrameDragMsg enter = {};
    k.Send(FRAME_MSG_DRAG_TARGET, &enter);
    k.h.Run(300);
    k.Send(FRAME_MSG_DRAG_TARGET, nullptr);
    k.h.Run(400);
    EXPECT_EQ(k.Ids(), "");
}

// A use mode holds an alias of its picture of its own while it runs (the pane closes its
// handle at once); its end, by the drag's end or by its item leaving the bag, lets go of it
// so the device knows the texture no more, and the slot's hand cursor is back.
TEST(InvSlot, AUseModeHoldsItsPictureUntilItEnds) {
    for (bool itemLeaves : {false, true}) {
        SCOPED_TRACE(itemLeaves);
        Kit k;
        k.Set(INV_SLOT_MSG_SET_ITEM, DYE);
        const uint32_t texture = StartUseMode(k, DRAG_TYPE_USE_DYE, WHITE);
        EXPECT_EQ(FrameGetDragSource(), k.slot);
        EXPECT_TRUE(DdiTextureExists(texture));
        DragMove(k, DRAG_TYPE_USE_DYE, INV_SLOT_ANSWER_DYE);  // the cursor shows the picture too
        EXPECT_EQ(CursorOf(k.slot).texture, texture);
        if (itemLeaves) {
            uint32_t other[4] = {OWN, SWORD, 0, 0};
            FrameBroadcastMsg(UI_MSG_ITEM_REMOVED, other, nullptr);
            EXPECT_EQ(FrameGetDragSource(), k.slot);
            EXPECT_TRUE(DdiTextureExists(texture));
            uint32_t gone[4] = {OWN, DYE, 0, 0};
            FrameBroadcastMsg(UI_MSG_ITEM_REMOVED, gone, nullptr);
        } else {
            FrameCancelDrag();  // the drag's end (message 38), as a press ends it
        }
        EXPECT_EQ(FrameGetDragSource(), 0u);
        EXPECT_FALSE(DdiTextureExists(texture));
        EXPECT_EQ(CursorOf(k.slot), (Picture{FileTexture(INV_CURSOR_SLOT), 7, 14}));
        EXPECT_EQ(k.Ids(), "13 ");
    }
    // A slot closed while its use mode runs lets go of the picture too.
    Kit k;
    k.Set(INV_SLOT_MSG_SET_ITEM, DYE);
    const uint32_t texture = StartUseMode(k, DRAG_TYPE_USE_DYE, WHITE);
    FrameDestroy(k.slot);
    EXPECT_FALSE(DdiTextureExists(texture));
    // A second use mode while one runs is a broken invariant.
    k.slot = FrameCreate(k.parent, 0, 1, InvSlotProc, nullptr, u"Slot");
    k.Set(INV_SLOT_MSG_SET_ITEM, DYE);
    StartUseMode(k, DRAG_TYPE_USE_DYE, WHITE);
    InvSlotUseMode again = {DRAG_TYPE_USE_DYE, nullptr};
    EXPECT_DEATH(k.Set(INV_SLOT_MSG_USE_MODE, (uintptr_t)&again), "!m_dragOverlayTexture");
}

// The cursor while the slot's drag is over a frame, by drag type and that frame's answer:
// accept or refuse for items and bags, the use mode's picture (refused: the refuse art over
// it), the salvage cursors by answer. A refusal shows the refuse art in every case.
TEST(InvSlot, TheDragCursorByTypeAndAnswer) {
    Kit k;
    k.Set(INV_SLOT_MSG_SET_ITEM, DYE);
    const uint32_t overlay = StartUseMode(k, DRAG_TYPE_USE_DYE, WHITE);
    const uint32_t accept = FileTexture(INV_CURSOR_ACCEPT), refuse = FileTexture(INV_CURSOR_REFUSE_ART);
    const uint32_t first = FileTexture(INV_CURSOR_SALVAGE_FIRST), second = FileTexture(INV_CURSOR_SALVAGE_SECOND);
    struct Case {
        uint32_t type;
        int32_t answer;
        uint32_t picture;
    } cases[] = {
        {5, 3, accept},    {5, 6, accept},      {5, 0, refuse},     {6, 3, accept},      {6, 0, refuse},
        {11, 2, overlay},  {11, 0, refuse},     {12, 7, overlay},   {12, 0, refuse},     {13, 13, overlay},
        {13, 0, refuse},   {15, 1, overlay},    {15, 0, refuse},    {14, 11, second},    {14, 12, first},
        {14, 8, first},    {14, 0, refuse},     {14, 2, refuse},
    };
    for (const Case& c : cases) {
        DragMove(k, c.type, c.answer);
        EXPECT_EQ(CursorOf(k.slot), (Picture{c.picture, 0, 0})) << "type " << c.type << ", answer " << c.answer;
    }
    FrameCancelDrag();
    // Without a picture the use mode shows its cursor file's own.
    StartUseMode(k, DRAG_TYPE_USE_TOOL, 0);
    DragMove(k, DRAG_TYPE_USE_TOOL, INV_SLOT_ANSWER_TOOL);
    EXPECT_EQ(CursorOf(k.slot), (Picture{FileTexture(INV_CURSOR_USE), 0, 0}));
    FrameCancelDrag();
    // At rest: the hand over an item, the slot's own image gone when it is empty.
    EXPECT_EQ(CursorOf(k.slot), (Picture{FileTexture(INV_CURSOR_SLOT), 7, 14}));
    k.Set(INV_SLOT_MSG_SET_ITEM, 0);
    EXPECT_EQ(CursorOf(k.slot), Picture{});
    for (uint32_t type : {(uint32_t)DRAG_TYPE_BOOK, 7u, 16u})
        EXPECT_DEATH(DragMove(k, type, 1), "No valid case for switch variable 'msg.code'") << type;
}

namespace {

// The texture ids the device is given for a material key.
std::vector<uint32_t> TexturesOf(uint32_t collageId) {
    uint32_t count = 0;
    const uint32_t* ids = nullptr;
    DdiMaterialGetTextures(collageId, &count, &ids);
    return std::vector<uint32_t>(ids, ids + count);
}

// What the slot draws under its item on content layer 0: its texture ids and the corner of
// the art it samples.
struct Backdrop {
    std::vector<uint32_t> textures;
    float u0 = 0.0f, v0 = 0.0f;
};
std::vector<Backdrop> BackdropsOf(Kit& k) {
    const MathVec2 origin = {0.0f, 0.0f}, size = {200.0f, 200.0f};
    FrameSetRect(k.parent, &origin, &size);
    k.h.Run(16);
    Frame* frame = IFrame::FrameFromId(k.slot);
    std::vector<Backdrop> out;
    if (!IFrame::FrameContentLayerCount(frame)) return out;
    const Array<HGrModel>& layer = IFrame::FrameContentLayer(frame, 0);
    for (uint32_t i = 0; i < layer.Count(); ++i) {
        const HGrModel model = layer[i];
        Backdrop b = {TexturesOf(FrameKit::Submodel(model)->collageId), 1e9f, 1e9f};
        for (const FrameKit::Vertex& v : FrameKit::Vertices(model)) b.u0 = std::min(b.u0, v.u), b.v0 = std::min(b.v0, v.v);
        out.push_back(b);
    }
    return out;
}
// The image of an art kind as a list of that art file shows it.
Backdrop Expected(uint32_t artFile, uint32_t artKind) {
    HFrameImageList list = FrameImageListCreate(0, 7, 18, {52, 64}, {260, 256}, UiArtPath(artFile).path, 20);
    MathVec2 size, at;
    HGrMaterial material = FrameImageListGetImage(list, artKind, &size, &at);
    uint32_t shader, traits, collage, flags, sort;
    GrMaterialGetDrawInfo(IGrMaterialFromHandle(material), &shader, &traits, &collage, &flags, &sort);
    Backdrop b = {TexturesOf(collage), at.x, at.y};
    HandleClose(HandleOf(material));
    HandleClose(HandleOf(list));
    return b;
}
void ExpectBackdrop(Kit& k, uint32_t artFile, uint32_t artKind) {
    const std::vector<Backdrop> drawn = BackdropsOf(k);
    ASSERT_EQ(drawn.size(), 1u);
    const Backdrop want = Expected(artFile, artKind);
    EXPECT_EQ(drawn[0].textures, want.textures);
    EXPECT_FLOAT_EQ(drawn[0].u0, want.u0);
    EXPECT_FLOAT_EQ(drawn[0].v0, want.v0);
}

}  // namespace

// Under an empty slot its art kind's background, under a filled one only the kinds meant to
// lie beneath an item (13, 16); nothing for kind 15, an unusable item, an item in trade or away
// in a use mode.
TEST(InvSlot, TheBackgroundByState) {
    Kit k;
    struct Case {
        const char* name;
        uint32_t item, flags, art, trade;
        bool drawn;
    } cases[] = {
        {"empty, no art", 0, 0, 15, 0, false},
        {"empty with art", 0, 0, 6, 0, true},
        {"filled, art for empty only", SWORD, 0, 6, 0, false},
        {"filled, open bag art", SWORD, 0, 13, 0, true},
        {"filled, equipped art", SWORD, 0, 16, 0, true},
        {"empty, unusable", 0, INV_SLOT_UNUSABLE, 6, 0, false},
        {"filled, unusable", SWORD, INV_SLOT_UNUSABLE, 16, 0, false},
        {"in trade", SWORD, 0, 16, 1, false},
        {"last cell", 0, 0, 19, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        k.Set(INV_SLOT_MSG_SET_ITEM, c.item);
        k.Set(INV_SLOT_MSG_SET_FLAGS, c.flags);
        k.Set(INV_SLOT_MSG_SET_ART, c.art);
        k.Set(INV_SLOT_MSG_SET_TRADE, c.trade);
        if (c.drawn)
            ExpectBackdrop(k, INV_SLOT_BACKGROUND_ART, c.art);
        else
            EXPECT_EQ(BackdropsOf(k).size(), 0u);
    }
    // A use mode takes the item away for its time.
    k.Set(INV_SLOT_MSG_SET_ITEM, SWORD);
    k.Set(INV_SLOT_MSG_SET_ART, 16);
    StartUseMode(k, DRAG_TYPE_USE_TOOL, 0);
    EXPECT_EQ(BackdropsOf(k).size(), 0u);
    FrameCancelDrag();
    ExpectBackdrop(k, INV_SLOT_BACKGROUND_ART, 16);
}

// The slots share one background list: it outlives any one slot but the last, and the list
// made next reads the art of the player's appearance (field 6 set: the second art).
TEST(InvSlot, BackgroundsLiveWithTheSlots) {
    Kit k;
    const uint32_t second = FrameCreate(k.parent, 0, 2, InvSlotProc, nullptr, nullptr);
    FrameDestroy(k.slot);
    k.slot = second;
    const MathVec2 origin = {10.0f, 10.0f}, size = {52.0f, 64.0f};
    FrameSetRect(k.slot, &origin, &size);
    k.Set(INV_SLOT_MSG_SET_ART, 3);
    ExpectBackdrop(k, INV_SLOT_BACKGROUND_ART, 3);
    FrameDestroy(k.slot);
    g_fakeUi.playerSummary.appearance = 1u << 24;  // field 6
    k.slot = FrameCreate(k.parent, 0, 1, InvSlotProc, nullptr, nullptr);
    FrameSetRect(k.slot, &origin, &size);
    k.Set(INV_SLOT_MSG_SET_ART, 3);
    ExpectBackdrop(k, INV_SLOT_BACKGROUND_ART_SECOND, 3);
    EXPECT_NE(Expected(INV_SLOT_BACKGROUND_ART, 3).textures, Expected(INV_SLOT_BACKGROUND_ART_SECOND, 3).textures);
}
