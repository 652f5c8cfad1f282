// The inventory window in the whole program against the scripted game server
// (tests/support/GameSession.h): the inventory key opens it over the real item client, a
// mouse click on the bar opens the backpack the server gave, a mouse drag of an item to
// another position reaches the server as the move request, the item stays where it was until
// the server answers and then shows at its new position, the equipment pane's button opens
// and closes the equipment-set window, and the key closes the window; a
// dye double-clicked in the backpack takes up its use mode with the dye sound, heard.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Const/ConstMission.h"
#include "Game/Ui/Game/GmCtlItemImage.h"
#include "Game/Ui/Game/GmView.h"
#include "Game/Ui/Game/GmViewInternal.h"
#include "Game/Ui/Game/InvBag.h"
#include "Game/Ui/Game/Inventory/Inv.h"
#include "Game/Ui/Game/Inventory/InvEquipSet.h"
#include "Game/Ui/Game/Inventory/InvEquipment.h"
#include "Platform/Window/WindowSdlEvents.h"
#include "Platform/Window/WindowTestHooks.h"
#include "TvContentIds.h"
#include "support/AudioMeasure.h"
#include "support/FakeGameServerVendor.h"
#include "support/GameSession.h"
#include "support/GameSessionScene.h"
#include "support/InChild.h"

namespace {

constexpr uint32_t KEY_INVENTORY = 139;
constexpr uint32_t POTION = 60, TYPE_POTION = 9;
constexpr uint32_t FROM = 0, TO = 6;  // backpack positions
constexpr uint32_t MSG_MOVE_STACK = 0x72;  // {item, bag id, position}
constexpr uint32_t MSG_TAKE_OUT = 0x14d, MSG_PLACE = 0x13e;
constexpr uint32_t DYE = 61, TYPE_DYE = 10, ITEM_FLAG_TOOL = 0x1000000;
// The archive's inventory sounds are tones (tools/content): the dye's on line 14, the tool's on
// line 38.
constexpr double SOUND_RATE = 44100;
constexpr double DYE_HZ = 14.5 * SOUND_RATE / 1152, TOOL_HZ = 38.5 * SOUND_RATE / 1152;

uint32_t FindClass(uint32_t frame, FrameProc proc) {
    if (FrameHasClass(frame, proc)) return frame;
    for (uint32_t child = FrameGetRelated(frame, FRAME_RELATION_CHILD_FIRST, 0); child;
         child = FrameGetRelated(frame, FRAME_RELATION_CHILD_NEXT, child))
        if (uint32_t found = FindClass(child, proc)) return found;
    return 0;
}

uint32_t View() { return FindClass(IFrame::FrameGetRoot()->msg.m_id, GmViewProc); }

// Game thread: the equipment-set window (0: closed).
uint32_t EquipSets() {
    const uint32_t view = View();
    return view ? FrameGetChild(view, GM_VIEW_DIALOG_FIRST_CODE + GM_VIEW_DLG_INV_EQUIP_SET) : 0;
}

// Game thread: the inventory window (0: closed).
uint32_t Inventory() {
    const uint32_t view = View();
    return view ? FrameGetChild(view, GM_VIEW_DIALOG_FIRST_CODE + GM_VIEW_DLG_INVENTORY) : 0;
}

uint32_t Backpack() {
    const uint32_t window = Inventory();
    return window ? FrameGetChild(window, FAKE_VENDOR_BACKPACK_SLOT) : 0;
}

// Game thread: the item a backpack position shows (0 also when the pane is closed).
uint32_t Shown(uint32_t position) {
    const uint32_t pane = Backpack();
    const uint32_t slot = pane ? FrameGetChild(pane, INV_BAG_CHILD_FIRST + position) : 0;
    return slot ? GmCtlItemImageGetItem(slot) : 0;
}

void PressKey(CGameSession& session, uint32_t command) {
    ASSERT_TRUE(session.OnGame([&] {
        const FrameKeyMsg key = {command, 0, 0};
        GmViewKeyCommand(View(), &key);
    }));
    ASSERT_TRUE(session.WaitFrames(3));
}

struct Pixel {
    int32_t x, y;
};

// Game thread: the window pixel at the centre of a frame (frame units grow upwards).
Pixel CentreOf(uint32_t frame) {
    const MathRect r = IFrame::FrameFromId(frame)->rect.m_outer;
    MathVec2 screen = {};
    FrameGetScreenSize(&screen);
    const float unit = FrameGetPixelUnit();
    return {(int32_t)((r.x0 + r.x1) * 0.5f / unit), (int32_t)((screen.y - (r.y0 + r.y1) * 0.5f) / unit)};
}

void PushMotion(uint32_t window, Pixel at, uint32_t buttons) {
    SDL_Event e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = window;
    e.motion.state = buttons;
    e.motion.x = at.x;
    e.motion.y = at.y;
    SDL_PushEvent(&e);
}

void PushButton(uint32_t window, Pixel at, bool down, uint8_t clicks = 1) {
    SDL_Event e = {};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = window;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = clicks;
    e.button.x = at.x;
    e.button.y = at.y;
    SDL_PushEvent(&e);
}

// The pointer pressed on one pixel and released on another, moved there in steps with the
// button held, a frame apart, as a hand drags.
void Drag(CGameSession& session, Pixel from, Pixel to) {
    uint32_t window = 0;
    ASSERT_TRUE(session.OnGame([&] {
        window = WindowTestSdlWindowId(session.Window());
        PushMotion(window, from, 0);
        PushButton(window, from, true);
    }));
    ASSERT_TRUE(session.WaitFrames(2));
    constexpr int STEPS = 4;
    for (int i = 1; i <= STEPS; ++i) {
        const Pixel at = {from.x + (to.x - from.x) * i / STEPS, from.y + (to.y - from.y) * i / STEPS};
        ASSERT_TRUE(session.OnGame([&] { PushMotion(window, at, SDL_BUTTON_LMASK); }));
        ASSERT_TRUE(session.WaitFrames(2));
    }
    ASSERT_TRUE(session.OnGame([&] { PushButton(window, to, false); }));
    ASSERT_TRUE(session.WaitFrames(3));
}

void Click(CGameSession& session, Pixel at) { Drag(session, at, at); }

void DoubleClick(CGameSession& session, Pixel at) {
    ASSERT_TRUE(session.OnGame([&] {
        const uint32_t window = WindowTestSdlWindowId(session.Window());
        PushMotion(window, at, 0);
        for (uint8_t clicks : {1, 2}) {
            PushButton(window, at, true, clicks);
            PushButton(window, at, false, clicks);
        }
    }));
    ASSERT_TRUE(session.WaitFrames(3));
}

double Amplitude(const std::vector<int16_t>& stereo, double hz) {
    return AudioToneAmplitude(stereo.data(), stereo.size() / 2, 2, 0, hz, SOUND_RATE, 1.0 / 32768.0);
}

// The program's sound from the first block a tone of `hz` is heard in, eight blocks (0.19 s)
// long; empty when it was not heard.
std::vector<int16_t> Hear(CGameSession& session, double hz) {
    std::vector<int16_t> heard, block(1024 * 2);
    bool onset = false;
    for (int i = 0; i < 48 && heard.size() < 8 * block.size(); ++i) {
        if (!session.WaitFrames(1) || !session.RenderSound(1024, block.data())) break;
        onset = onset || Amplitude(block, hz) > 0.002;
        if (onset) heard.insert(heard.end(), block.begin(), block.end());
    }
    if (heard.size() < 8 * block.size()) heard.clear();
    return heard;
}

// The inventory key opens the window; a click on the bar's backpack position opens its pane.
void OpenTheBackpack(CGameSession& session) {
    PressKey(session, KEY_INVENTORY);
    bool opened = false;
    ASSERT_TRUE(session.OnGame([&] { opened = Inventory() && FrameHasClass(Inventory(), InvProc); }));
    ASSERT_TRUE(opened);
    Pixel bar = {};
    ASSERT_TRUE(session.OnGame([&] {
        bar = CentreOf(FrameGetChild(FrameGetChild(Inventory(), INV_CHILD_BAR), FAKE_VENDOR_BACKPACK_SLOT));
    }));
    Click(session, bar);
}

void RunInventory() {
    CGameSession session(TV_CONTENT_ARCHIVE);
    const uint32_t mission = GameSceneDestinationMission();
    ASSERT_LT(mission, MISSIONS);
    const int code = session.Run([&] {
        GameSceneEnterTestMap(session, mission, (uint32_t)TvContent::MAP_TEST_MAP);
        if (testing::Test::HasFatalFailure()) return;
        GameSceneCreateAgents(session);
        if (testing::Test::HasFatalFailure()) return;
        FakeGameSessionServer& server = session.Server();
        ASSERT_TRUE(server.Send(0x59, {GAME_SCENE_PLAYER_ID, GAME_SCENE_PLAYER_AGENT, 0u, 0u, 0u, 0u, u"Thorn"}));
        ASSERT_TRUE(server.Send(0x22, {GAME_SCENE_PLAYER_AGENT, 1u}));
        ASSERT_TRUE(FakeGameVendorPurse(server, 100));
        ASSERT_TRUE(FakeGameVendorItem(server, POTION, TYPE_POTION, 10));
        ASSERT_TRUE(FakeGameVendorCarry(server, POTION, FROM));
        ASSERT_TRUE(server.Sync());
        ASSERT_TRUE(session.WaitFrames(3));

        // The backpack's bar position, clicked: its pane opens with the potion where the
        // server put it.
        OpenTheBackpack(session);
        if (testing::Test::HasFatalFailure()) return;
        ASSERT_TRUE(session.WaitUntil([] { return Backpack() != 0 && Shown(FROM) == POTION; }));

        // The potion dragged to another position: the request goes out, nothing moves yet.
        Pixel from = {}, to = {};
        ASSERT_TRUE(session.OnGame([&] {
            const uint32_t pane = Backpack();
            from = CentreOf(FrameGetChild(pane, INV_BAG_CHILD_FIRST + FROM));
            to = CentreOf(FrameGetChild(pane, INV_BAG_CHILD_FIRST + TO));
        }));
        Drag(session, from, to);
        FakeGameMessage sent;
        ASSERT_TRUE(server.RecvId(MSG_MOVE_STACK, &sent));
        EXPECT_EQ(FakeGameDescribe(sent.fields), FakeGameDescribe({POTION, FAKE_VENDOR_BACKPACK, TO}));
        uint32_t before[2] = {};
        ASSERT_TRUE(session.OnGame([&] { before[0] = Shown(FROM), before[1] = Shown(TO); }));
        EXPECT_EQ(before[0], POTION);
        EXPECT_EQ(before[1], 0u);

        // The server's answer moves it.
        ASSERT_TRUE(server.Send(MSG_TAKE_OUT, {FAKE_VENDOR_INVENTORY, POTION}));
        ASSERT_TRUE(server.Send(MSG_PLACE, {FAKE_VENDOR_INVENTORY, POTION, FAKE_VENDOR_BACKPACK, TO}));
        ASSERT_TRUE(server.Sync());
        EXPECT_TRUE(session.WaitUntil([] { return Shown(TO) == POTION && Shown(FROM) == 0; }));

        // The equipment pane's equipment-set button, clicked: the view opens the equipment-set
        // window; clicked again, it closes.
        Pixel sets = {-1, -1};
        ASSERT_TRUE(session.OnGame([&] {
            const uint32_t pane = FrameGetChild(Inventory(), INV_CHILD_EQUIPMENT);
            const uint32_t button = pane ? FrameGetChild(pane, INV_EQUIP_CHILD_EQUIP_SETS) : 0;
            if (button && FrameIsVisible(button)) sets = CentreOf(button);
        }));
        ASSERT_GE(sets.x, 0) << "no equipment-set button shows";
        Click(session, sets);
        EXPECT_TRUE(session.WaitUntil([] { return FrameHasClass(EquipSets(), InvEquipSetProc); }));
        Click(session, sets);
        EXPECT_TRUE(session.WaitUntil([] { return EquipSets() == 0; }));

        PressKey(session, KEY_INVENTORY);
        bool closed = false;
        ASSERT_TRUE(session.OnGame([&] { closed = Inventory() == 0; }));
        EXPECT_TRUE(closed);
        ASSERT_TRUE(session.OnGame([&] { SdlEvents::WindowEvent(session.Window(), SDL_WINDOWEVENT_CLOSE); }));
        EXPECT_TRUE(server.WaitClosed());
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(session.ErrorLines(), std::vector<std::string>{});
}

void RunDye() {
    CGameSession session(TV_CONTENT_ARCHIVE);
    session.HearSound();
    const uint32_t mission = GameSceneDestinationMission();
    ASSERT_LT(mission, MISSIONS);
    const int code = session.Run([&] {
        GameSceneEnterTestMap(session, mission, (uint32_t)TvContent::MAP_TEST_MAP);
        if (testing::Test::HasFatalFailure()) return;
        GameSceneCreateAgents(session);
        if (testing::Test::HasFatalFailure()) return;
        FakeGameSessionServer& server = session.Server();
        ASSERT_TRUE(server.Send(0x59, {GAME_SCENE_PLAYER_ID, GAME_SCENE_PLAYER_AGENT, 0u, 0u, 0u, 0u, u"Thorn"}));
        ASSERT_TRUE(server.Send(0x22, {GAME_SCENE_PLAYER_AGENT, 1u}));
        ASSERT_TRUE(FakeGameVendorPurse(server, 100));
        ASSERT_TRUE(FakeGameVendorItem(server, DYE, TYPE_DYE, 10, ITEM_FLAG_TOOL));
        ASSERT_TRUE(FakeGameVendorCarry(server, DYE, FROM));
        ASSERT_TRUE(server.Sync());
        ASSERT_TRUE(session.WaitFrames(3));
        OpenTheBackpack(session);
        if (testing::Test::HasFatalFailure()) return;
        ASSERT_TRUE(session.WaitUntil([] { return Backpack() != 0 && Shown(FROM) == DYE; }));

        Pixel dye = {};
        ASSERT_TRUE(session.OnGame([&] { dye = CentreOf(FrameGetChild(Backpack(), INV_BAG_CHILD_FIRST + FROM)); }));
        DoubleClick(session, dye);
        uint32_t source = 0, slot = 0;
        ASSERT_TRUE(session.OnGame([&] {
            source = FrameGetDragSource();
            slot = FrameGetChild(Backpack(), INV_BAG_CHILD_FIRST + FROM);
        }));
        EXPECT_EQ(source, slot) << "no use mode";
        const std::vector<int16_t> heard = Hear(session, DYE_HZ);
        ASSERT_FALSE(heard.empty()) << "the dye sound was not heard";
        EXPECT_LT(Amplitude(heard, TOOL_HZ), Amplitude(heard, DYE_HZ) / 5);

        PressKey(session, KEY_INVENTORY);
        ASSERT_TRUE(session.OnGame([&] { source = FrameGetDragSource(); }));
        EXPECT_EQ(source, 0u);
        ASSERT_TRUE(session.OnGame([&] { SdlEvents::WindowEvent(session.Window(), SDL_WINDOWEVENT_CLOSE); }));
        EXPECT_TRUE(server.WaitClosed());
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(session.ErrorLines(), std::vector<std::string>{});
}

}  // namespace

TEST(InvSession, TheKeyOpensTheInventoryAndADraggedItemMovesOnTheServersAnswer) { EXPECT_IN_CHILD(RunInventory()); }
TEST(InvSession, ADoubleClickedDyeTakesUpItsUseModeWithItsSound) { EXPECT_IN_CHILD(RunDye()); }
