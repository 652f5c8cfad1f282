#include "Game/Ui/Game/InvBag.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameCursorInternal.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrTexQuery.h"
#include "Engine/Gr/GrTexture.h"
#include "Game/Const/ConstItemColor.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Trade/Cli/TradeCli.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtlCaption.h"
#include "Game/Ui/Game/GmCtlItemImage.h"
#include "Game/Ui/Game/InvSlot.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarness.h"
#include "support/LogCapture.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeGmActionNeighbours.h"
#include "support/fakes/FakeGmItemReads.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

// The bag pane over the item client's reads as knobs (the own bags' contents in
// g_fakeGmAction.bags, item data in g_fakeUi.items); its requests to the game view are caught
// on the bus and the client calls it makes are logged.

namespace {

constexpr uint32_t SELF = 7, HERO = 9, OWN = 1;
constexpr uint32_t POTION = 30, STACK = 31, BAG_ITEM = 32, KIT = 33, SALVAGE_KIT = 34, SWORD = 35;

void Item(uint32_t id, uint8_t type, uint32_t flags = 0) {
    ItemCliData data = {};
    data.type = type;
    data.flags = flags;
    g_fakeUi.items[id] = data;
    g_fakeGmAction.items[id].bagOwner = OWN;
}

std::string Words(const uint32_t* w, uint32_t n) {
    std::string out;
    for (uint32_t i = 0; i < n; ++i) out += (i ? "," : "") + std::to_string(w[i]);
    return out;
}

struct Pane {
    CFrameDriverHarness h;
    uint32_t parent = 0, pane = 0, listener = 0;
    uint32_t shownAgent = 0;  // what the equipment pane would answer (0: none shown)
    std::vector<std::string> posted, notices;
    explicit Pane(uint32_t bagSlot = 1) {
        FakeUiRegisterTextFilesOnce();  // a carried bag's caption reads its name as it is set
        g_fakeUi = {};
        g_fakeUiPrefs = {};
        g_fakeGmItemReads = {};
        FakeGmActionReset();
        g_fakeUi.controlled = SELF;
        Item(POTION, 9);
        g_fakeGmAction.items[POTION].usable = true;
        Item(STACK, 11);
        g_fakeGmAction.items[STACK].usable = false;
        Item(BAG_ITEM, 3);
        g_fakeGmAction.items[BAG_ITEM].usable = false;
        Item(KIT, 29, 0x1000000);
        Item(SALVAGE_KIT, 29, 0x1000000);
        g_fakeGmAction.items[SALVAGE_KIT].kitModifier = 2;
        Item(SWORD, 2);
        g_fakeGmAction.items[SWORD].usable = true;
        g_fakeGmAction.bags[1] = {POTION, 0, STACK, BAG_ITEM, KIT, SALVAGE_KIT, SWORD};
        h.Frames().On(0, FRAME_MSG_NOTIFY, [this](const FrameMsgHdr*, void* p1, void*) {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            if (n->notifyId >= 7 && n->frameId == pane) notices.push_back(std::to_string(n->notifyId));
        });
        for (uint32_t msg : {UI_MSG_INV_MOVE_ITEM, UI_MSG_INV_USE_ITEM})
            h.Frames().On(0, msg, [this, msg](const FrameMsgHdr*, void* p1, void*) {
                posted.push_back(std::to_string(msg & 0xFFF) + ":" +
                                 Words((const uint32_t*)p1, msg == UI_MSG_INV_MOVE_ITEM ? 4 : 2));
            });
        h.Frames().On(0, UI_MSG_INV_GET_AGENT, [this](const FrameMsgHdr*, void*, void* p2) {
            if (shownAgent) *(uint32_t*)p2 = shownAgent;
        });
        listener = FrameCreate(0, 0, 2, CFrameHarness::Proc(0), nullptr, nullptr);
        for (uint32_t msg : {UI_MSG_INV_MOVE_ITEM, UI_MSG_INV_USE_ITEM, UI_MSG_INV_GET_AGENT}) FrameSubscribeMsg(listener, msg);
        parent = FrameCreate(0, 0, 9, CFrameHarness::Proc(0), nullptr, nullptr);
        pane = FrameCreate(parent, 0, 1, InvBagProc, (void*)(uintptr_t)bagSlot, u"Bag");
        CallLogTake();
    }
    ~Pane() {
        FrameCancelDrag();
        FrameDestroy(parent);
        FrameDestroy(listener);
        CallLogTake();
    }
    uint32_t Slot(uint32_t position) const { return FrameGetChild(pane, INV_BAG_CHILD_FIRST + position); }
    uint32_t Shown(uint32_t position) const { return GmCtlItemImageGetItem(Slot(position)); }
    void Notify(uint32_t position, uint32_t id, void* p1) { FrameNotifyParent(Slot(position), id, p1, nullptr); }
    void Post(uint32_t msg, std::initializer_list<uint32_t> words) {
        std::vector<uint32_t> w(words);
        FrameBroadcastMsg(msg, w.data(), nullptr);
    }
    std::vector<std::string> Calls() {
        std::vector<std::string> out;
        for (const std::string& c : CallLogTake())
            if (c.rfind("EquipBag", 0) == 0 || c.rfind("UseItem", 0) == 0 || c.rfind("MoveItem", 0) == 0) out.push_back(c);
        return out;
    }
};


// What a slot's cursor shows while its drag is over a frame that accepts it (the use mode's
// picture, when it has one): the cursor's own texture handle, or null.
HGrTexture UsePicture(const Pane& p, uint32_t position, uint32_t dragType) {
    uint32_t item = p.Shown(position);
    FrameDragMsg m = {};
    m.value = dragType;
    m.data = &item;
    m.result = 1;
    IFrame::FrameSendRecord(IFrame::FrameFromId(p.Slot(position)), FRAME_MSG_DRAG_MOVE, &m, nullptr);
    const IFrame::FrameCursorArt* art = IFrame::FrameFromId(p.Slot(position))->cursor.m_art;
    return art ? art->texture : nullptr;
}
uint32_t TextureId(HGrTexture texture) { return texture ? IGrTextureGetId(IGrTextureFromHandle(texture)) : 0; }
// The texture data of an art file as any plain reader of it shares it.
uint32_t FileTexture(uint32_t fileId) {
    HGrTexture texture = GrTextureCreateFromFile(UiArtPath(fileId).path, 0);
    const uint32_t id = TextureId(texture);
    HandleClose(HandleOf(texture));
    return id;
}
// The final pixels of a 32 x 32 picture, as the device reads them.
std::vector<uint32_t> Pixels(HGrTexture texture) {
    CIGrTexture* object = IGrTextureFromHandle(texture);
    IGrTextureResolve(object);
    std::vector<uint32_t> pixels(32 * 32);
    DdiTextureBlt(IGrTextureGetId(object), pixels.data(), GR_FORMAT_ARGB8888, 32 * 4, 0);
    return pixels;
}

}  // namespace

// Bags of 7, 10 and 15 positions in one continuous grid of 5 columns.
TEST(InvBag, AContinuousGridGoesOnWhereTheBagsBelowLeftOff) {
    FakeGmActionReset();
    g_fakeGmAction.bags = {{0, std::vector<uint32_t>(7)}, {1, std::vector<uint32_t>(10)}, {2, std::vector<uint32_t>(15)}};
    const uint32_t offsets[3] = {0, 2, 2};
    for (uint32_t bag = 0; bag < 3; ++bag) {
        SCOPED_TRACE(bag);
        EXPECT_EQ(InvBagGetGrid(bag, INV_BAG_STYLE_CONTINUOUS, 205.0f, 1.0f).offset, offsets[bag]);
        EXPECT_EQ(InvBagGetGrid(bag, 0, 205.0f, 1.0f).offset, 0u);
    }
    // The second bag's first row holds 3 positions above its own area, to the right of the
    // first bag's last two.
    const InvBagGrid grid = InvBagGetGrid(1, INV_BAG_STYLE_CONTINUOUS, 205.0f, 1.0f);
    float x = 0.0f, y = 0.0f;
    InvBagPlace(grid, INV_BAG_STYLE_CONTINUOUS, 100.0f, 1.0f, 0, &x, &y);
    EXPECT_EQ(x, 4.0f + 41.0f * 2);
    EXPECT_EQ(y, 100.0f);
    InvBagPlace(grid, INV_BAG_STYLE_CONTINUOUS, 100.0f, 1.0f, 3, &x, &y);
    EXPECT_EQ(x, 4.0f);
    EXPECT_EQ(y, 50.0f);
    // A plain pane starts below its top margin.
    InvBagPlace(InvBagGetGrid(1, 0, 205.0f, 1.0f), 0, 100.0f, 1.0f, 0, &x, &y);
    EXPECT_EQ(x, 4.0f);
    EXPECT_EQ(y, 100.0f - 4.0f - 48.0f);
    g_fakeGmAction.bags = {};
}

TEST(InvBag, MeasureAndColumns) {
    FakeGmActionReset();
    g_fakeGmAction.bags = {{0, std::vector<uint32_t>(7)}, {1, std::vector<uint32_t>(3)}};
    // A pane narrower than 5 columns still has 5; a wide one fits its width.
    EXPECT_EQ(InvBagGetGrid(0, INV_BAG_STYLE_FIT_WIDTH, 100.0f, 1.0f).columns, 5u);
    EXPECT_EQ(InvBagGetGrid(0, INV_BAG_STYLE_FIT_WIDTH, 41.0f * 7 + 3, 1.0f).columns, 7u);
    EXPECT_EQ(InvBagGetGrid(0, 0, 1000.0f, 1.0f).columns, 5u);
    struct Case {
        uint32_t bag, style, count;
        float width, height;
    } cases[] = {
        {0, 0, 7, 211.0f, 106.0f},
        {0, 0, 0, 211.0f, 1.0f},
        {0, INV_BAG_STYLE_CONTINUOUS, 7, 211.0f, 100.0f},
        {1, INV_BAG_STYLE_CONTINUOUS, 3, 211.0f, 1.0f},  // all in the continuation row
        {1, INV_BAG_STYLE_CONTINUOUS, 4, 211.0f, 50.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        float w = 0.0f, h = 0.0f;
        InvBagMeasureSize(InvBagGetGrid(c.bag, c.style, 205.0f, 1.0f), c.style, c.count, 1.0f, &w, &h);
        EXPECT_EQ(w, c.width);
        EXPECT_EQ(h, c.height);
    }
    g_fakeGmAction.bags = {};
}

// The slots show only what the item client reports, and follow each change of the bag.
TEST(InvBag, SlotsFollowTheItemClient) {
    Pane p;
    EXPECT_EQ(p.Shown(0), POTION);
    EXPECT_EQ(p.Shown(1), 0u);
    EXPECT_EQ(p.Slot(7), 0u);
    p.Post(UI_MSG_ITEM_ADDED, {OWN, SWORD, 1, 1});
    p.Post(UI_MSG_ITEM_ADDED, {OWN, SWORD, 2, 0});  // another bag
    p.Post(UI_MSG_ITEM_REMOVED, {OWN, POTION, 1, 0});
    EXPECT_EQ(p.Shown(1), SWORD);
    EXPECT_EQ(p.Shown(0), 0u);
    // A position past the bag is logged and ignored.
    CLogCapture log;
    p.Post(UI_MSG_ITEM_ADDED, {OWN, SWORD, 1, 7});
    p.Post(UI_MSG_ITEM_REMOVED, {OWN, SWORD, 1, 200});
    uint32_t logged = 0;
    for (const std::string& line : log.Take()) logged += line.find("names position") != std::string::npos;
    EXPECT_EQ(logged, 2u);
    // A new size rebuilds the slots and tells the parent.
    g_fakeGmAction.bags[1] = {STACK, 0, 0, 0, 0, 0, 0, 0, POTION};
    p.Post(UI_MSG_BAG_RESIZED, {OWN, 1});
    EXPECT_EQ(p.Shown(8), POTION);
    EXPECT_EQ(p.Shown(0), STACK);
    EXPECT_EQ(p.notices, std::vector<std::string>{"8"});
}

// An item held in an equipment set gets the slot's mark, wherever it arrives; the others not.
TEST(InvBag, ItemsInAnEquipmentSetAreMarked) {
    Pane p;
    g_fakeGmAction.items[SWORD].equipSets = 0x4;
    std::map<uint32_t, uint32_t> flags;  // by position
    for (uint32_t position : {0u, 1u, 6u}) {
        FramePushClass(p.Slot(position), CFrameHarness::Proc(3 + (int)position), 0);
        p.h.Frames().On(3 + (int)position, INV_SLOT_MSG_SET_FLAGS, [&flags, position](const FrameMsgHdr* hdr, void* p1, void* p2) {
            flags[position] = (uint32_t)(uintptr_t)p1;
            FrameDefProc(hdr, p1, p2);
        });
    }
    p.Post(UI_MSG_BAG_REFRESHED, {OWN, 1});
    EXPECT_EQ(flags[0], INV_BAG_SLOT_FLAGS);
    EXPECT_EQ(flags[6], INV_BAG_SLOT_FLAGS | INV_SLOT_MARK);
    p.Post(UI_MSG_ITEM_ADDED, {OWN, SWORD, 1, 1});
    EXPECT_EQ(flags[1], INV_BAG_SLOT_FLAGS | INV_SLOT_MARK);
    p.Post(UI_MSG_ITEM_REMOVED, {OWN, SWORD, 1, 1});
    EXPECT_EQ(flags[1], INV_BAG_SLOT_FLAGS);
    // The mark follows the item out of its last set and into one, with no other bag change.
    g_fakeGmAction.items[SWORD].equipSets = 0;
    p.Post(UI_MSG_ITEM_EQUIP_SET_CHANGED, {OWN, SWORD, 0});
    EXPECT_EQ(flags[6], INV_BAG_SLOT_FLAGS);
    g_fakeGmAction.items[POTION].equipSets = 0x1;
    p.Post(UI_MSG_ITEM_EQUIP_SET_CHANGED, {OWN, POTION, 1});
    EXPECT_EQ(flags[0], INV_BAG_SLOT_FLAGS | INV_SLOT_MARK);
}

// Items entering the player's trade offer carry the in-trade mark, and lose it as they leave.
TEST(InvBag, OfferedItemsAreMarked) {
    std::map<uint32_t, uint32_t> marks;  // by item, the last mark its slot was sent
    Pane p;
    for (uint32_t position = 0; position < 7; ++position) FramePushClass(p.Slot(position), CFrameHarness::Proc(3), 0);
    p.h.Frames().On(3, INV_SLOT_MSG_SET_TRADE, [&marks](const FrameMsgHdr* hdr, void* p1, void* p2) {
        marks[GmCtlItemImageGetItem(hdr->frameId)] = (uint32_t)(uintptr_t)p1;
        FrameDefProc(hdr, p1, p2);
    });
    p.Post(UI_MSG_TRADE_ITEM_ADDED, {POTION});
    p.Post(UI_MSG_TRADE_ITEM_ADDED, {SWORD});
    p.Post(UI_MSG_TRADE_ITEM_REMOVED, {SWORD});
    EXPECT_EQ(marks, (std::map<uint32_t, uint32_t>{{POTION, 1}, {SWORD, 0}}));
    // The gamepad's first focus is the first position.
    const MathVec2 point = {0.0f, 0.0f};
    FrameGamepadSnapMsg answer = {};
    IFrame::FrameSendRecord(IFrame::FrameFromId(p.pane), FRAME_MSG_GAMEPAD_SNAP, (void*)&point, &answer);
    EXPECT_EQ(answer.delegate, p.Slot(0));
}

TEST(InvBag, ASwapOrRemovalOfItsBagClosesThePane) {
    struct Case {
        uint32_t msg;
        std::initializer_list<uint32_t> words;
        bool closes;
    } cases[] = {
        {UI_MSG_BAGS_SWAPPED, {OWN, 0, 2}, false}, {UI_MSG_BAGS_SWAPPED, {OWN, 2, 1}, true},
        {UI_MSG_BAG_REMOVED, {OWN, 3}, false},     {UI_MSG_BAG_REMOVED, {OWN, 1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.msg);
        Pane p;
        p.Post(c.msg, c.words);
        EXPECT_EQ(FrameGetChild(p.parent, 1) == 0, c.closes);
    }
}

// A drop asks the game view for the move; a split is asked for only for stacks of 2 or more.
TEST(InvBag, DropsAskForTheMove) {
    Pane p;
    g_fakeGmItemReads.quantities[STACK] = 2;
    InvSlotStore split = {STACK, 1}, single = {POTION, 1}, whole = {STACK, 0};
    p.Notify(1, INV_SLOT_NOTIFY_STORE, &split);
    p.Notify(1, INV_SLOT_NOTIFY_STORE, &single);
    p.Notify(4, INV_SLOT_NOTIFY_STORE, &whole);
    FrameSendMsg(p.pane, INV_BAG_MSG_MOVE_HERE, &split, nullptr);
    EXPECT_EQ(p.posted, (std::vector<std::string>{"419:31,1,1,1", "419:30,1,1,0", "419:31,1,4,0", "419:31,1,255,1"}));
    uint32_t book[2] = {5, 6};
    p.Notify(2, INV_SLOT_NOTIFY_BOOK, book);
    EXPECT_EQ(p.Calls(), std::vector<std::string>{"MoveItem(5,6,1,2)"});
    p.Notify(2, INV_SLOT_NOTIFY_DRAG_ENDED, nullptr);
    EXPECT_EQ(p.notices, std::vector<std::string>{"7"});
}

// A double click uses or equips on the agent the equipment pane shows, equips a bag, uses a
// tool of kind 7 at once and puts other tools into their use mode.
TEST(InvBag, DoubleClickActivates) {
    Pane p;
    p.Notify(0, INV_SLOT_NOTIFY_DOUBLE_CLICK, nullptr);
    p.shownAgent = HERO;
    p.Notify(6, INV_SLOT_NOTIFY_DOUBLE_CLICK, nullptr);
    EXPECT_EQ(p.posted, (std::vector<std::string>{"418:30,7", "418:35,9"}));
    p.Notify(3, INV_SLOT_NOTIFY_DOUBLE_CLICK, nullptr);
    p.Notify(1, INV_SLOT_NOTIFY_DOUBLE_CLICK, nullptr);  // empty: nothing
    g_fakeGmAction.items[KIT].kitModifier = 7;
    p.Notify(4, INV_SLOT_NOTIFY_DOUBLE_CLICK, nullptr);
    EXPECT_EQ(p.Calls(), (std::vector<std::string>{"EquipBag(32,4294967295)", "UseItem(33)"}));
    p.Notify(5, INV_SLOT_NOTIFY_DOUBLE_CLICK, nullptr);
    EXPECT_EQ(FrameGetDragSource(), p.Slot(5));
    FrameCancelDrag();
    // A tool whose server item has no modifier 606 (the item client reads ITEM_TOOLS then) or
    // one past the kinds: logged, not used, and the pane goes on.
    p.Calls();
    for (const uint32_t kind : {ITEM_TOOLS, ITEM_TOOLS + 5}) {
        CLogCapture log;
        g_fakeGmAction.items[KIT].kitModifier = kind;
        p.Notify(4, INV_SLOT_NOTIFY_DOUBLE_CLICK, nullptr);
        EXPECT_TRUE(log.Contains("InvBag: tool item 33 has tool kind " + std::to_string(kind))) << kind;
        EXPECT_TRUE(p.Calls().empty());
        EXPECT_EQ(FrameGetDragSource(), 0u);
    }
    g_fakeGmAction.items[KIT].kitModifier = 7;
    p.Notify(4, INV_SLOT_NOTIFY_DOUBLE_CLICK, nullptr);
    EXPECT_EQ(p.Calls(), (std::vector<std::string>{"UseItem(33)"}));
    FrameNotifyMsg past = {0, INV_BAG_CHILD_FIRST + 7, INV_SLOT_NOTIFY_DOUBLE_CLICK, nullptr, nullptr};
    EXPECT_DEATH(IFrame::FrameSendRecord(IFrame::FrameFromId(p.pane), FRAME_MSG_NOTIFY, &past, nullptr),
                 "slot < m_slotItem.Count\\(\\)");
}

// A pane carries the caption unless made without one, and then has no room for it. The
// highlight lies over a plain pane, never over one of a continuous grid.
TEST(InvBag, TheCaptionAndTheHighlight) {
    Pane p;
    const uint32_t plain = FrameCreate(p.parent, INV_BAG_STYLE_NO_CAPTION, 2, InvBagProc, (void*)(uintptr_t)1, nullptr);
    const uint32_t continuous = FrameCreate(p.parent, INV_BAG_STYLE_NO_CAPTION | INV_BAG_STYLE_CONTINUOUS, 3,
                                            InvBagProc, (void*)(uintptr_t)1, nullptr);
    EXPECT_TRUE(FrameHasClass(p.pane, UiCtlCaptionProc));
    EXPECT_FALSE(FrameHasClass(plain, UiCtlCaptionProc));
    const MathVec2 unbounded = {0.0f, 0.0f};
    MathVec2 captioned = {}, bare = {};
    FrameGetDesiredSize(&captioned, p.pane, &unbounded);
    FrameGetDesiredSize(&bare, plain, &unbounded);
    EXPECT_EQ(bare.y, 106.0f);  // 7 positions: two rows
    EXPECT_EQ(captioned.y, bare.y + UI_CTL_CAPTION_HEIGHT);

    const MathVec2 at = {0.0f, 0.0f}, size = {220.0f, 130.0f}, screen = {1024.0f, 768.0f};
    FrameSetRect(p.parent, &at, &screen);
    for (uint32_t pane : {p.pane, plain, continuous}) FrameSetRect(pane, &at, &size);
    p.h.Run(16);
    p.h.Run(16);
    const auto highlights = [](uint32_t pane) {
        const Frame* frame = IFrame::FrameFromId(pane);
        return IFrame::FrameContentLayerCount(frame) > 5 ? FrameKit::Layer(pane, 5).Count() : 0u;
    };
    EXPECT_EQ(highlights(p.pane), 1u);
    EXPECT_EQ(highlights(plain), 1u);
    EXPECT_EQ(highlights(continuous), 0u);
}

// Using a tool, dye or upgrade enters its use mode on the item's slot with the use texture the
// item's type (and a tool's kind) calls for; salvage kits have none. A tool's mode sounds.
TEST(InvBag, AUseModeShowsTheUseTextureOfItsKind) {
    CTestArchive archive{TV_CONTENT_ARCHIVE};
    struct Case {
        uint8_t type;
        uint32_t toolKind, picture;
        bool toolSound;
    } cases[] = {
        {8, 0, INV_USE_TEXTURE_APPLY, false}, {21, 0, INV_USE_TEXTURE_DYE, false},
        {29, 1, INV_USE_TEXTURE_TOOL, true},  {29, 4, INV_USE_TEXTURE_APPLY, true},
        {29, 2, 0, true},                     {29, 6, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << (int)c.type << ", kind " << c.toolKind);
        Pane p;
        Item(KIT, c.type, 0x1000000);
        g_fakeGmAction.items[KIT].kitModifier = c.toolKind;
        CallLogTake();
        p.Notify(4, INV_SLOT_NOTIFY_DOUBLE_CLICK, nullptr);
        ASSERT_EQ(FrameGetDragSource(), p.Slot(4));
        std::vector<std::string> sounds;
        for (const std::string& call : CallLogTake())
            if (call.rfind("Sound(", 0) == 0) sounds.push_back(call.substr(6, call.find_first_of(",)") - 6));
        EXPECT_EQ(sounds, c.toolSound ? std::vector<std::string>{std::to_string(INV_SOUND_TOOL)} : std::vector<std::string>{});
        // Over a frame that accepts it, the slot's cursor shows the mode's picture, or the
        // use-mode cursor's own when the mode holds none.
        const uint32_t expected =
            c.picture ? FileTexture(c.picture) : TextureId(IFrame::FrCursorLoad(UiArtPath(INV_CURSOR_USE).path));
        EXPECT_EQ(TextureId(UsePicture(p, 4, DRAG_TYPE_USE_TOOL)), expected);
    }
}

// A dye's use mode shows use texture B in the dye's colour, in either colour form; a dye of
// its form's default colour leaves the picture as it is.
TEST(InvBag, ADyesUsePictureTakesItsColour) {
    CTestArchive archive{TV_CONTENT_ARCHIVE};
    constexpr uint32_t DYE = 36;
    struct Case {
        uint16_t color;
        uint32_t colorFlags;
        bool tinted;
    } cases[] = {
        {ITEM_COLOR_DEFAULT, 0, false},
        {1234, 0, true},
        {ITEM_COLOR_IDENTITY, ITEM_COLOR_FLAG_DYED, false},
        {0x3, ITEM_COLOR_FLAG_DYED, true},
    };
    HGrTexture plain = GrTextureCreateFromFile(UiArtPath(INV_USE_TEXTURE_DYE).path, 0);
    const std::vector<uint32_t> untinted = Pixels(plain);
    HandleClose(HandleOf(plain));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "colour " << c.color << ", flags " << std::hex << c.colorFlags);
        Pane p;
        Item(DYE, 10, 0x1000000 | c.colorFlags);
        g_fakeUi.items[DYE].color = c.color;
        p.Post(UI_MSG_ITEM_ADDED, {OWN, DYE, 1, 1});
        CallLogTake();
        p.Notify(1, INV_SLOT_NOTIFY_DOUBLE_CLICK, nullptr);
        ASSERT_EQ(FrameGetDragSource(), p.Slot(1));
        uint32_t dyeSounds = 0;
        for (const std::string& call : CallLogTake()) dyeSounds += call.rfind("Sound(" + std::to_string(INV_SOUND_DYE), 0) == 0;
        EXPECT_EQ(dyeSounds, 1u);
        HGrTexture picture = UsePicture(p, 1, DRAG_TYPE_USE_DYE);
        ASSERT_NE(picture, nullptr);
        const std::vector<uint32_t> shown = Pixels(picture);
        EXPECT_EQ(shown != untinted, c.tinted);
        EXPECT_NE(untinted, std::vector<uint32_t>(32 * 32, 0));  // the file's picture, not a placeholder
    }
}
