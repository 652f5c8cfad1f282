// The book window in the whole program against the scripted game server
// (tests/support/GameSession.h): a book item the server gave, double-clicked in the backpack,
// goes to the server as its use; the server's word shows the book in the program's own game
// view; a page turned by a mouse drag lies open and is heard turning (the page-turn sound
// through the sound system, on OpenAL's loopback device); the page's insert button and the
// book action reach the server with their operands; the server's answer (the page item gone,
// the page in) fills the page. An album shown next in the same window gives its removable page
// up by a drag to an empty backpack position, which reaches the server as the take-out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Sound/SndDecodeTestHooks.h"
#include "Game/Const/ConstMission.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Game/Book/BkAlbum.h"
#include "Game/Ui/Game/Book/BkMain.h"
#include "Game/Ui/Game/Book/BkPages.h"
#include "Game/Ui/Game/GmCtlItemImage.h"
#include "Game/Ui/Game/GmView.h"
#include "Game/Ui/Game/GmViewInternal.h"
#include "Game/Ui/Game/InvBag.h"
#include "Game/Ui/Game/Inventory/Inv.h"
#include "Platform/Window/WindowSdlEvents.h"
#include "Platform/Window/WindowTestHooks.h"
#include "TvContentIds.h"
#include "support/AudioMeasure.h"
#include "support/FakeGameServerBook.h"
#include "support/FakeGameServerVendor.h"
#include "support/GameSession.h"
#include "support/GameSessionScene.h"
#include "support/InChild.h"

namespace {

constexpr uint32_t KEY_INVENTORY = 139;
// The book table's row 1: a page-turning book with the book action whose first page has page
// kind 2 and may not be taken out again.
constexpr uint32_t BOOK = 70, BOOK_ROW = 1, PAGE = 71, PAGE_KIND = 2;
// Row 3: an album of five pages whose second page may be taken out again.
constexpr uint32_t ALBUM = 72, ALBUM_ROW = 3;
constexpr uint32_t BOOK_AT = 0, PAGE_AT = 1, ALBUM_AT = 2, TAKEN_TO = 5;  // backpack positions
// The archive's book sounds are tones at (line + 0.5) x 44100 / 1152 Hz: the page turn on
// line 22, the fast turn on line 34.
constexpr double SOUND_RATE = 44100;
constexpr double PAGE_TURN_HZ = 22.5 * SOUND_RATE / 1152, FAST_TURN_HZ = 34.5 * SOUND_RATE / 1152;
constexpr uint32_t MSG_USE_ITEM = 0x70, MSG_BOOK_ACTION = 0x65, MSG_BOOK_INSERT = 0x66, MSG_BOOK_TAKE_OUT = 0x67;

uint32_t FindClass(uint32_t frame, FrameProc proc) {
    if (FrameHasClass(frame, proc)) return frame;
    for (uint32_t child = FrameGetRelated(frame, FRAME_RELATION_CHILD_FIRST, 0); child;
         child = FrameGetRelated(frame, FRAME_RELATION_CHILD_NEXT, child))
        if (uint32_t found = FindClass(child, proc)) return found;
    return 0;
}

// Game thread, all of them: 0 where the frame is not there (yet).
uint32_t View() { return FindClass(IFrame::FrameGetRoot()->msg.m_id, GmViewProc); }
uint32_t Inventory() {
    const uint32_t view = View();
    return view ? FrameGetChild(view, GM_VIEW_DIALOG_FIRST_CODE + GM_VIEW_DLG_INVENTORY) : 0;
}
uint32_t BackpackSlot(uint32_t position) {
    const uint32_t window = Inventory();
    const uint32_t pane = window ? FrameGetChild(window, FAKE_VENDOR_BACKPACK_SLOT) : 0;
    return pane ? FrameGetChild(pane, INV_BAG_CHILD_FIRST + position) : 0;
}
uint32_t BookWindow() {
    const uint32_t view = View();
    return view ? FrameGetChild(view, BK_VIEW_CHILD_BOOK) : 0;
}
uint32_t Body() {
    const uint32_t window = BookWindow();
    return window ? FrameGetChild(window, BK_CHILD_BODY) : 0;
}
// The half page a holder of the page-turning book shows (holders 0 left, 1 right, 4 and 5 the
// contents), on whichever of the two sheets has it.
uint32_t Half(uint32_t holder) {
    const uint32_t body = Body();
    for (uint32_t sheet = 0; body && sheet < 2; ++sheet) {
        const uint32_t spread = FrameGetChild(body, sheet);
        const uint32_t holding = spread ? FrameGetChild(spread, holder) : 0;
        if (const uint32_t page = holding ? FrameGetChild(holding, 0) : 0) return page;
    }
    return 0;
}
bool Shown(uint32_t parent, uint32_t code) {
    const uint32_t child = parent ? FrameGetChild(parent, code) : 0;
    return child && FrameIsShown(child);
}

struct Pixel {
    int32_t x, y;
};

// Game thread: the window pixel of a point in a frame's rectangle (frame units grow upwards).
Pixel PixelOf(uint32_t frame, float x, float y) {
    const MathRect r = IFrame::FrameFromId(frame)->rect.m_outer;
    MathVec2 screen = {};
    FrameGetScreenSize(&screen);
    const float unit = FrameGetPixelUnit();
    return {(int32_t)((r.x0 + x) / unit), (int32_t)((screen.y - (r.y0 + y)) / unit)};
}
Pixel CentreOf(uint32_t frame) {
    const MathRect r = IFrame::FrameFromId(frame)->rect.m_outer;
    return PixelOf(frame, (r.x1 - r.x0) * 0.5f, (r.y1 - r.y0) * 0.5f);
}

void PressKey(CGameSession& session, uint32_t command) {
    ASSERT_TRUE(session.OnGame([&] {
        const FrameKeyMsg key = {command, 0, 0};
        GmViewKeyCommand(View(), &key);
    }));
    ASSERT_TRUE(session.WaitFrames(3));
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

void PushButton(uint32_t window, Pixel at, bool down, uint8_t clicks) {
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
// button held, a frame apart, as a hand drags; `clicks` counts the press as SDL does.
void Drag(CGameSession& session, Pixel from, Pixel to, uint8_t clicks = 1) {
    uint32_t window = 0;
    ASSERT_TRUE(session.OnGame([&] {
        window = WindowTestSdlWindowId(session.Window());
        PushMotion(window, from, 0);
        PushButton(window, from, true, clicks);
    }));
    ASSERT_TRUE(session.WaitFrames(2));
    constexpr int STEPS = 4;
    for (int i = 1; i <= STEPS && (from.x != to.x || from.y != to.y); ++i) {
        const Pixel at = {from.x + (to.x - from.x) * i / STEPS, from.y + (to.y - from.y) * i / STEPS};
        ASSERT_TRUE(session.OnGame([&] { PushMotion(window, at, SDL_BUTTON_LMASK); }));
        ASSERT_TRUE(session.WaitFrames(2));
    }
    ASSERT_TRUE(session.OnGame([&] { PushButton(window, to, false, clicks); }));
    ASSERT_TRUE(session.WaitFrames(3));
}

void Click(CGameSession& session, Pixel at) { Drag(session, at, at); }

void DoubleClick(CGameSession& session, Pixel at) {
    Drag(session, at, at);
    Drag(session, at, at, 2);
}

// Game thread: the centre of a half page's child, once it is shown.
bool ShownCentre(uint32_t holder, uint32_t code, Pixel* at) {
    const uint32_t half = Half(holder);
    if (!Shown(half, code)) return false;
    *at = CentreOf(FrameGetChild(half, code));
    return true;
}

// The inventory key, and the backpack's bar position clicked unless its pane is open still.
void OpenBackpack(CGameSession& session) {
    PressKey(session, KEY_INVENTORY);
    bool open = false;
    ASSERT_TRUE(session.OnGame([&] { open = BackpackSlot(0) != 0; }));
    if (open) return;
    Pixel bar = {};
    ASSERT_TRUE(session.OnGame([&] {
        bar = CentreOf(FrameGetChild(FrameGetChild(Inventory(), INV_CHILD_BAR), FAKE_VENDOR_BACKPACK_SLOT));
    }));
    Click(session, bar);
    ASSERT_TRUE(session.WaitUntil([] { return BackpackSlot(0) != 0; }));
}

// The amplitude of one frequency in the left channel.
double Amplitude(const std::vector<int16_t>& stereo, double hz) {
    return AudioToneAmplitude(stereo.data(), stereo.size() / 2, 2, 0, hz, SOUND_RATE, 1.0 / 32768.0);
}

// The program's sound from the first block the page turn is heard in, eight blocks (0.19 s)
// long; empty when it was not heard.
std::vector<int16_t> HearThePageTurn(CGameSession& session) {
    std::vector<int16_t> heard, block(1024 * 2);
    bool onset = false;
    for (int i = 0; i < 48 && heard.size() < 8 * block.size(); ++i) {
        if (!session.WaitFrames(1) || !session.RenderSound(1024, block.data())) break;
        onset = onset || Amplitude(block, PAGE_TURN_HZ) > 0.002;
        if (onset) heard.insert(heard.end(), block.begin(), block.end());
    }
    if (heard.size() < 8 * block.size()) heard.clear();
    return heard;
}

void RunBook() {
    CGameSession session(TV_CONTENT_ARCHIVE);
    session.HearSound();
    const uint32_t mission = GameSceneDestinationMission();
    ASSERT_LT(mission, MISSIONS);
    const int code = session.Run([&] {
        // An outpost: the book action is offered only there.
        GameSceneEnterTestMap(session, mission, (uint32_t)TvContent::MAP_TEST_MAP, 0, 0, MISSION_MAP_OUTPOST);
        if (testing::Test::HasFatalFailure()) return;
        GameSceneCreateAgents(session);
        if (testing::Test::HasFatalFailure()) return;
        FakeGameSessionServer& server = session.Server();
        ASSERT_TRUE(server.Send(0x59, {GAME_SCENE_PLAYER_ID, GAME_SCENE_PLAYER_AGENT, 0u, 0u, 0u, 0u, u"Thorn"}));
        ASSERT_TRUE(server.Send(0x22, {GAME_SCENE_PLAYER_AGENT, 1u}));
        ASSERT_TRUE(FakeGameVendorPurse(server, 100));
        ASSERT_TRUE(FakeGameBookItem(server, BOOK, BOOK_ROW, 0));
        ASSERT_TRUE(FakeGameVendorCarry(server, BOOK, BOOK_AT));
        ASSERT_TRUE(FakeGameBookPageItem(server, PAGE, PAGE_KIND));
        ASSERT_TRUE(FakeGameVendorCarry(server, PAGE, PAGE_AT));
        ASSERT_TRUE(server.Sync());
        ASSERT_TRUE(session.WaitFrames(3));

        // The book used from the backpack: the client asks the server, which shows it.
        OpenBackpack(session);
        if (testing::Test::HasFatalFailure()) return;
        ASSERT_TRUE(session.WaitUntil([] { return GmCtlItemImageGetItem(BackpackSlot(BOOK_AT)) == BOOK; }));
        Pixel book = {};
        ASSERT_TRUE(session.OnGame([&] { book = CentreOf(BackpackSlot(BOOK_AT)); }));
        DoubleClick(session, book);
        FakeGameMessage sent;
        ASSERT_TRUE(server.RecvId(MSG_USE_ITEM, &sent));
        EXPECT_EQ(FakeGameDescribe(sent.fields), FakeGameDescribe({BOOK}));
        PressKey(session, KEY_INVENTORY);  // out of the book's way

        ASSERT_TRUE(FakeGameBookShow(server, BOOK, 0));
        ASSERT_TRUE(server.Sync());
        ASSERT_TRUE(session.WaitUntil([] { return Body() && FrameHasClass(Body(), BkBookProc) && Half(4); }));

        // The right page dragged by its lower corner over to the left: the contents turn
        // away and page 1 lies open, missing, with the insert button for the page item in the
        // backpack.
        Pixel from = {}, to = {};
        ASSERT_TRUE(session.OnGame([&] {
            from = PixelOf(Body(), 480, 20);
            to = PixelOf(Body(), 100, 20);
        }));
        const uint32_t decoded = SndDecodeTestResultCount();
        Drag(session, from, to);
        // The turn's sound decodes on the sound system's thread; a later frame hands it to the
        // device. One page turned: the page-turn sound, not the fast one.
        ASSERT_TRUE(SndDecodeTestWaitResults(decoded + 1, 60000));
        ASSERT_TRUE(session.WaitFrames(5));
        const std::vector<int16_t> heard = HearThePageTurn(session);
        ASSERT_FALSE(heard.empty()) << "the page turn was not heard";
        EXPECT_LT(Amplitude(heard, FAST_TURN_HZ), Amplitude(heard, PAGE_TURN_HZ) / 5);
        Pixel insert = {};
        ASSERT_TRUE(session.WaitUntil([&] { return !Half(4) && ShownCentre(1, BK_RIGHT_INSERT, &insert); }));
        Click(session, insert);
        ASSERT_TRUE(server.RecvId(MSG_BOOK_INSERT, &sent));
        EXPECT_EQ(FakeGameDescribe(sent.fields), FakeGameDescribe({BOOK, PAGE, 0u}));

        // The server takes the page item and puts the page in: the page shows no mark and no
        // insert button any more, and the window stays.
        ASSERT_TRUE(FakeGameVendorRemove(server, PAGE));
        ASSERT_TRUE(FakeGameBookItem(server, BOOK, BOOK_ROW, 0x1));
        ASSERT_TRUE(server.Sync());
        EXPECT_TRUE(session.WaitUntil([] {
            const uint32_t right = Half(1);
            return right && !Shown(right, BK_RIGHT_MARK) && !Shown(right, BK_RIGHT_INSERT);
        }));

        // The book action from the left page.
        Pixel action = {};
        ASSERT_TRUE(session.WaitUntil([&] { return ShownCentre(0, BK_LEFT_ACTION, &action); }));
        Click(session, action);
        ASSERT_TRUE(server.RecvId(MSG_BOOK_ACTION, &sent));
        EXPECT_EQ(FakeGameDescribe(sent.fields), FakeGameDescribe({BOOK}));

        // The server closes the book. With the inventory open, it shows an album whose second
        // page is in, and that page dragged to an empty backpack position is asked out.
        ASSERT_TRUE(server.Send(0x136, {0u}));
        ASSERT_TRUE(server.Sync());
        EXPECT_TRUE(session.WaitUntil([] { return BookWindow() == 0; }));
        OpenBackpack(session);
        if (testing::Test::HasFatalFailure()) return;
        ASSERT_TRUE(FakeGameBookItem(server, ALBUM, ALBUM_ROW, 0x2));
        ASSERT_TRUE(FakeGameVendorCarry(server, ALBUM, ALBUM_AT));
        ASSERT_TRUE(FakeGameBookShow(server, ALBUM, 0));
        ASSERT_TRUE(server.Sync());
        auto albumSlot = [] {
            const uint32_t body = Body();
            const uint32_t grid = body && FrameHasClass(body, BkAlbumProc) ? FrameGetChild(body, BK_ALBUM_CHILD_SLOTS) : 0;
            return grid ? FrameGetChild(grid, 2) : 0u;
        };
        ASSERT_TRUE(session.WaitUntil([&] { return albumSlot() != 0; }));
        // The test's form places neither window, so both stand in the screen's lower left
        // corner: the album is set aside to the right, as a player moves a window.
        ASSERT_TRUE(session.OnGame([&] {
            const MathRect r = IFrame::FrameFromId(BookWindow())->rect.m_outer;
            const MathVec2 at = {400, r.y0}, size = {r.x1 - r.x0, r.y1 - r.y0};
            FrameSetRect(BookWindow(), &at, &size);
        }));
        ASSERT_TRUE(session.WaitFrames(3));
        Pixel page = {}, taken = {};
        ASSERT_TRUE(session.OnGame([&] {
            page = CentreOf(albumSlot());
            taken = CentreOf(BackpackSlot(TAKEN_TO));
        }));
        Drag(session, page, taken);
        ASSERT_TRUE(server.RecvId(MSG_BOOK_TAKE_OUT, &sent));
        EXPECT_EQ(FakeGameDescribe(sent.fields), FakeGameDescribe({ALBUM, 1u, FAKE_VENDOR_BACKPACK, TAKEN_TO}));

        ASSERT_TRUE(session.OnGame([&] { SdlEvents::WindowEvent(session.Window(), SDL_WINDOWEVENT_CLOSE); }));
        EXPECT_TRUE(server.WaitClosed());
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(session.ErrorLines(), std::vector<std::string>{});
}

}  // namespace

TEST(BkSession, ABookUsedFromTheBackpackOpensTurnsAndAsksTheServer) { EXPECT_IN_CHILD(RunBook()); }
