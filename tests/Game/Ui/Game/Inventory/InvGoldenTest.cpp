// The inventory window drawn by the real OpenGL ES 3 device headless: the backpack's pane open
// with two items, the bag bar and trash, the equipment pane of the controlled character, and
// the potion dragged by the pointer over the pane's empty slot, which the drag lights; art and
// forms from the test archive, the item client's reads as knobs (goldens/README.md says what it
// shows).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Event/Event.h"
#include "Engine/Event/EventInput.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Engine/Text/Text.h"
#include "Game/Const/Const.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Game/InvBag.h"
#include "Game/Ui/Game/Inventory/Inv.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessGolden.h"
#include "support/InChild.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeGmActionNeighbours.h"
#include "support/fakes/FakeGmItemReads.h"
#include "support/fakes/FakeGmSkNeighbours.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

namespace {

constexpr uint32_t SCREEN_W = 1024, SCREEN_H = 768;
constexpr uint32_t PICTURE_W = 320, PICTURE_H = 512;
constexpr uint32_t BACKDROP = 0xFF283040;
constexpr uint32_t FORM_FILE = 96337;
constexpr uint32_t GOLDEN_LANGUAGE = 16;
constexpr uint32_t SELF = 7, OWN = 1;
constexpr uint32_t BACKPACK = 50, POTION = 30, STACK = 31;
constexpr uint8_t ITEM_TYPE_BAG = 3;

void Item(uint32_t id, uint8_t type, uint32_t file) {
    ItemCliData data = {};
    data.type = type;
    data.fileId = file;
    g_fakeUi.items[id] = data;
    g_fakeGmAction.items[id].bagOwner = OWN;
}

// The middle of a frame, in the root's units.
MathVec2 Middle(uint32_t frameId) {
    const MathVec2 centre = {0.0f, 0.0f};
    MathVec2 client = {}, onRoot = {};
    FrameNdcToClient(&client, frameId, &centre);
    FrameMapPoint(&onRoot, frameId, &client, 0);
    return onRoot;
}

void PointerTo(MathVec2 onRoot) {
    MathVec2 screen = {};
    FrameGetScreenSize(&screen);
    EventMouse move = {FRAME_BUTTON_NONE, 0, onRoot.x / screen.x, onRoot.y / screen.y, 0, 0};
    FrameEventPost(EVENT_MOUSE_MOVE, &move, sizeof(move));
}

void SendMouse(uint32_t frameId, uint32_t msg, float x, float y) {
    FrameMouseMsg m = {};
    m.button = msg == FRAME_MSG_MOUSE_MOVE ? (uint32_t)FRAME_BUTTON_NONE : (uint32_t)FRAME_BUTTON_LEFT;
    m.x = x;
    m.y = y;
    m.over = 1;
    IFrame::FrameSendRecord(IFrame::FrameFromId(frameId), msg, &m, nullptr);
}

}  // namespace

TEST(InvGolden, ABagOpenTheEquipmentAndADraggedItem) {
    EXPECT_IN_CHILD({
        std::vector<uint32_t> image;
        {
            CTestArchive archive{TV_CONTENT_ARCHIVE};
            CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
            g_fakeUi = {};
            g_fakeUiPrefs = {};
            g_fakeGmItemReads = {};
            FakeGmActionReset();
            FakeGmSkReset();
            FakeUiRegisterTextFilesOnce();
            // The picture's English texts (the bag's caption, the gold's figures) are the test
            // archive's string files of language 16, which nothing else registers.
            TextSetDownloadFunc([](uint32_t) {}, 1024);
            TextSetLanguageFiles(GOLDEN_LANGUAGE, CONST_TEXT_FILES, ConstTextGetFileIds(GOLDEN_LANGUAGE));
            TextSetLanguage(GOLDEN_LANGUAGE);
            FrameLoadFormFile(UiArtPath(FORM_FILE).path);
            g_fakeUi.controlled = SELF;
            g_fakeUiPrefs.values[INV_PREF_OPEN_BAG] = 1;  // the backpack, remembered open
            Item(BACKPACK, ITEM_TYPE_BAG, 0x1102);
            Item(POTION, 9, 0x1101);  // archive textures: no placeholder
            Item(STACK, 11, 0x1104);
            g_fakeGmItemReads.quantities[STACK] = 25;
            g_fakeGmItemReads.gold = 1500;
            g_fakeGmAction.bagItems = {{0, BACKPACK}};
            // One row of five: the pane with its caption fits the picture whole.
            g_fakeGmAction.bags = {{0, {POTION, STACK, 0, 0, 0}}};
            const uint32_t parent = FrameGolden::ScreenParent(h, BACKDROP);
            const uint32_t window = FrameCreate(parent, 0x300, 36, InvProc, nullptr, u"Inventory");
            const MathVec2 off = {0.0f, 0.0f}, size = {(float)PICTURE_W, (float)PICTURE_H};
            FrameSetRect(window, &off, &size);
            for (int i = 0; i < 5; ++i) {
                h.Run(16);
                GrTextureTestFinishFiles();
            }
            // The pointer stands over the pane's third position; the potion's slot is pressed
            // and pulled past the drag threshold, so the drag starts with the pointer there.
            const uint32_t pane = FrameGetChild(window, 0);
            const uint32_t from = FrameGetChild(pane, INV_BAG_CHILD_FIRST);
            const uint32_t to = FrameGetChild(pane, INV_BAG_CHILD_FIRST + 2);
            ASSERT_NE(from, 0u);
            ASSERT_NE(to, 0u);
            PointerTo(Middle(to));
            h.Run(16);
            SendMouse(from, FRAME_MSG_MOUSE_DOWN, 5, 5);
            SendMouse(from, FRAME_MSG_MOUSE_MOVE, 15, 5);
            EXPECT_EQ(FrameGetDragSource(), from);
            EXPECT_EQ(FrameGetDragTarget(), to);
            for (int i = 0; i < 5; ++i) {
                h.Run(16);
                GrTextureTestFinishFiles();
            }
            image = FrameGolden::ReadCorner(h.Device(), SCREEN_W, SCREEN_H, PICTURE_W, PICTURE_H);
            FrameCancelDrag();
            FrameDestroy(parent);
        }
        Golden::ExpectMatches(image, PICTURE_W, PICTURE_H, std::string(TV_GOLDEN_DIR) + "/Inventory.png", {3, 1, 64});
    });
}
