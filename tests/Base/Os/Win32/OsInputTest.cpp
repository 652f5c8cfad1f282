/*
 * Checks how window messages become input events, and how the layer handles mouse capture, touch
 * slots, key states, its queue and its providers. A record gets in by one of two ways: Feed hands
 * it straight to OsInputHandleMessage, or SdlEvents posts an SDL event that OsPumpOneMessage
 * dispatches to a window whose procedure is GameProc. Both end in the same queue, which PopAll
 * empties. Since the helpers that return events take whatever is queued, a test first clears what
 * creating its window left behind.
 */
#include "Base/Os/Win32/OsInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Os/Win32/Ime/ImeInput.h"
#include "Platform/Window/Window.h"
#include "Platform/Window/WindowSdlEvents.h"
#include "Platform/Window/WindowTestHooks.h"
#include "support/InChild.h"

// The layer keeps its queue, buttons and capture for the process, so each test runs in a
// child of its own. Records are fed as the window procedure would; windows come from the
// window stand-in on SDL's dummy driver.

namespace {

// Passes the message on unchanged and returns the layer's result as the window procedure's own, so
// pumping a window made here fills the layer's queue.
intptr_t GameProc(void*, const WindowMsg* m) {
    return OsInputHandleMessage(m->window, m->message, m->wParam, m->lParam);
}

// The drivers have to be chosen before the window is created, because SDL settles on its video
// driver when it starts up. Tests follow this with PumpAndPop, so that events from the creation do
// not count in their later checks.
HWindow NewGameWindow() {
    SdlEvents::UseHeadlessDrivers();
    HWindow window = WindowCreate("Game", 640, 480, true, GameProc, nullptr);
    EXPECT_NE(window, nullptr);
    return window;
}

// What the event loop does each frame: pump the window messages, then pop the events.
std::vector<OsInputEvent> PopAll() {
    std::vector<OsInputEvent> out;
    OsInputEvent event;
    while (OsInputPopEvent(&event)) out.push_back(event);
    return out;
}

// Runs until no message is left, so one call covers whatever was posted before it. A quit counts
// as a failure here; the test that posts one pumps by hand.
std::vector<OsInputEvent> PumpAndPop() {
    bool quit = false;
    while (OsPumpOneMessage(&quit)) {
    }
    EXPECT_FALSE(quit);
    return PopAll();
}

// Skips the window system and calls the layer directly, which allows exact wParam and lParam
// values and, for many messages, a null window. It returns all that is queued, so the queue must
// be empty beforehand for the result to belong to this message alone.
std::vector<OsInputEvent> Feed(HWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    OsInputHandleMessage(window, message, wParam, lParam);
    return PopAll();
}

// Packs two signed 16-bit coordinates the way mouse messages carry them, x in the low half. The
// casts to uint16_t keep the sign bits of a negative x out of y's half: Point(-5, 7) is
// 0x0007FFFB. The further cast to uint32_t avoids shifting a large value into the sign bit of an
// int.
intptr_t Point(int32_t x, int32_t y) { return (intptr_t)((uint32_t)(uint16_t)y << 16 | (uint16_t)x); }

// The tables keep kinds as int so that -1 can mark a case without an event; the tests check for it
// before they cast the kind to uint32_t.
constexpr int NONE = -1;

struct KeyIdCase {
    const char* name;
    uint32_t message;
    uint32_t vk;  // the user's layout's virtual key, which does not name the position
    // The Win32 key layout: repeat count in bits 0 to 15, scan code in 16 to 23, the extended bit
    // at 24, Alt held at 29, the key's previous state at 30 and release at 31. 0x01470001 is
    // therefore extended scan code 0x47, the Home key, while 0x00470001 is pad 7 on the same code.
    uint32_t lParam;
    int kind;  // NONE: no event
    uint32_t key;
    // Follows bit 30, the key's previous state, so it is 1 for an auto-repeat and also for a
    // release: 0x40100001 and 0xC0100001 both give 1, while 0x00100001 gives 0.
    uint32_t flag;
};

// The id comes from the scan code and the extended bit, so AZERTY's A, on code 0x10, gives 'Q'.
// The virtual key still decides a few cases: VK_PROCESSKEY gives no event, as the input method has
// the key. Alt+F4 and Alt+Return are left to the system when pressed, but Alt with pad Enter is
// not, and the release of F4 is reported even with Alt held.
constexpr KeyIdCase KEY_ID_CASES[] = {
    {"US Q position, AZERTY's A", WM_KEYDOWN, 'A', 0x00100001, OS_INPUT_KIND_KEY_DOWN, 'Q', 0},
    {"its release", WM_KEYUP, 'A', 0xC0100001, OS_INPUT_KIND_KEY_UP, 'Q', 1},
    {"auto-repeat", WM_KEYDOWN, 'A', 0x40100001, OS_INPUT_KIND_KEY_DOWN, 'Q', 1},
    {"pad 7 with Num Lock", WM_KEYDOWN, VK_NUMPAD0 + 7, 0x00470001, OS_INPUT_KIND_KEY_DOWN, 102, 0},
    {"Home", WM_KEYDOWN, VK_HOME, 0x01470001, OS_INPUT_KIND_KEY_DOWN, OS_INPUT_KEY_HOME, 0},
    {"Return", WM_KEYDOWN, VK_RETURN, 0x001C0001, OS_INPUT_KIND_KEY_DOWN, OS_INPUT_KEY_RETURN, 0},
    {"pad Enter", WM_KEYDOWN, VK_RETURN, 0x011C0001, OS_INPUT_KIND_KEY_DOWN, OS_INPUT_KEY_PAD_ENTER, 0},
    {"pad divide", WM_KEYDOWN, VK_DIVIDE, 0x01350001, OS_INPUT_KIND_KEY_DOWN, OS_INPUT_KEY_PAD_DIVIDE, 0},
    {"right Alt", WM_SYSKEYDOWN, VK_MENU, 0x21380001, OS_INPUT_KIND_KEY_DOWN, OS_INPUT_KEY_RIGHT_ALT, 0},
    {"right Ctrl", WM_KEYDOWN, VK_CONTROL, 0x011D0001, OS_INPUT_KIND_KEY_DOWN, OS_INPUT_KEY_RIGHT_CTRL, 0},
    {"right Shift", WM_KEYDOWN, VK_SHIFT, 0x00360001, OS_INPUT_KIND_KEY_DOWN, OS_INPUT_KEY_SHIFT, 0},
    {"Num Lock", WM_KEYDOWN, VK_NUMLOCK, 0x01450001, OS_INPUT_KIND_KEY_DOWN, OS_INPUT_KEY_NUM_LOCK, 0},
    {"Pause, on Num Lock's code", WM_KEYDOWN, VK_PAUSE, 0x00450001, OS_INPUT_KIND_KEY_DOWN, OS_INPUT_KEY_UNKNOWN, 0},
    {"pad decimal", WM_KEYDOWN, VK_DELETE, 0x00530001, OS_INPUT_KIND_KEY_DOWN, OS_INPUT_KEY_PAD_DECIMAL, 0},
    {"Delete", WM_KEYDOWN, VK_DELETE, 0x01530001, OS_INPUT_KIND_KEY_DOWN, OS_INPUT_KEY_DELETE, 0},
    {"Print Screen", WM_KEYDOWN, VK_SNAPSHOT, 0x01370001, OS_INPUT_KIND_KEY_DOWN, OS_INPUT_KEY_PRINT_SCREEN, 0},
    {"pad multiply", WM_KEYDOWN, VK_MULTIPLY, 0x00370001, OS_INPUT_KIND_KEY_DOWN, OS_INPUT_KEY_PAD_MULTIPLY, 0},
    {"Kana", WM_KEYDOWN, VK_KANA, 0x00700001, OS_INPUT_KIND_KEY_DOWN, OS_INPUT_KEY_KANA, 0},
    {"Hanja", WM_KEYDOWN, VK_KANJI, 0x00710001, OS_INPUT_KIND_KEY_DOWN, OS_INPUT_KEY_KANJI, 0},
    {"ISO extra key", WM_KEYDOWN, VK_OEM_102, 0x00560001, OS_INPUT_KIND_KEY_DOWN, OS_INPUT_KEY_UNKNOWN, 0},
    {"left Windows key", WM_KEYDOWN, VK_LWIN, 0x015B0001, OS_INPUT_KIND_KEY_DOWN, OS_INPUT_KEY_UNKNOWN, 0},
    {"F4 alone", WM_KEYDOWN, VK_F4, 0x003E0001, OS_INPUT_KIND_KEY_DOWN, OS_INPUT_KEY_F4, 0},
    {"Alt+F4 stays with the system", WM_SYSKEYDOWN, VK_F4, 0x203E0001, NONE, 0, 0},
    {"Alt+Return stays with the system", WM_SYSKEYDOWN, VK_RETURN, 0x201C0001, NONE, 0, 0},
    {"Alt+pad Enter does not", WM_SYSKEYDOWN, VK_RETURN, 0x211C0001, OS_INPUT_KIND_KEY_DOWN, 105, 0},
    {"Alt+F4 released", WM_SYSKEYUP, VK_F4, 0xE03E0001, OS_INPUT_KIND_KEY_UP, OS_INPUT_KEY_F4, 1},
    {"taken by an input method", WM_KEYDOWN, VK_PROCESSKEY, 0x001E0001, NONE, 0, 0},
};

// The window is null throughout, as translating a key does not need one. Two cases write the id as
// a number, 102 for pad 7 and 105 for pad Enter, which pins the values themselves along with the
// names.
TEST(OsInput, KeyIdsNameTheUsKeyPosition) {
    EXPECT_IN_CHILD({
        for (const KeyIdCase& c : KEY_ID_CASES) {
            SCOPED_TRACE(c.name);
            std::vector<OsInputEvent> got = Feed(nullptr, c.message, c.vk, c.lParam);
            if (c.kind == NONE) {
                EXPECT_TRUE(got.empty());
                continue;
            }
            ASSERT_EQ(got.size(), 1u);
            EXPECT_EQ(got[0].kind, (uint32_t)c.kind);
            EXPECT_EQ(got[0].value, c.key);
            EXPECT_EQ(got[0].flag, c.flag);
        }
    });
}

// Follows one key both ways. SDL reports the position of US Q with the symbol a, and the event
// must name the position, 'Q'. Going back, OsInputKeyToChar asks the active layout: once scan code
// 0x10 is set to produce a, the id 'Q' gives a. Keys without a character, unused ids and the
// unknown key give 0.
TEST(OsInput, NonUsLayoutKeyFromTheWindowSystemToItsCharacter) {
    EXPECT_IN_CHILD({
        HWindow window = NewGameWindow();
        PumpAndPop();
        // A French keyboard: the key where US has Q is called A.
        SdlEvents::Key(window, SDL_SCANCODE_Q, SDLK_a, 0, true);
        SdlEvents::Key(window, SDL_SCANCODE_F4, SDLK_F4, KMOD_LALT, true);
        std::vector<OsInputEvent> got = PumpAndPop();
        ASSERT_EQ(got.size(), 1u);  // Alt+F4 gives nothing
        EXPECT_EQ(got[0].kind, (uint32_t)OS_INPUT_KIND_KEY_DOWN);
        EXPECT_EQ(got[0].value, (uint32_t)'Q');

        EXPECT_EQ(OsInputKeyToChar('Q'), u'Q');  // the driver's own keymap is the US one
        WindowTestSetLayoutChar(0x10, u'a');
        EXPECT_EQ(OsInputKeyToChar('Q'), u'a');
        EXPECT_EQ(OsInputKeyToChar(OS_INPUT_KEY_SPACE), u' ');
        EXPECT_EQ(OsInputKeyToChar(OS_INPUT_KEY_PAD_DIVIDE), u'/');
        EXPECT_EQ(OsInputKeyToChar(OS_INPUT_KEY_F1), 0);
        EXPECT_EQ(OsInputKeyToChar(44), 0);  // an unused id
        EXPECT_EQ(OsInputKeyToChar(OS_INPUT_KEY_UNKNOWN), 0);
    });
}

struct MsgCase {
    const char* name;
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
    int kind;
    int32_t x, y;
    uint32_t value, flag;
};

// Most of the work is in splitting words. The dpi case has 144 in the low half and 120 in the high
// half, which become x and y. An activation looks at the low half alone: 0x10000 has just the
// minimised flag set, so it counts as deactivated, and 2, a click, is reported as 1. Characters
// below the printable range and 127 give no event, and a character's flag is bit 30 of lParam, as
// for keys.
const MsgCase MSG_CASES[] = {
    {"character", WM_CHAR, u'é', 0x40000001, OS_INPUT_KIND_CHAR, 0, 0, u'é', 1},
    {"control character", WM_CHAR, 8, 1, NONE, 0, 0, 0, 0},
    {"delete character", WM_CHAR, 127, 1, NONE, 0, 0, 0, 0},
    {"input-method character", 0x8003, u'가', 1, OS_INPUT_KIND_IME_CHAR, 0, 0, u'가', 0},
    {"controller plugged in", WM_DEVICECHANGE, DBT_DEVICEARRIVAL, 0, OS_INPUT_KIND_DEVICE_CHANGE, 0, 0, 1, 0},
    {"controller unplugged", WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, 0, OS_INPUT_KIND_DEVICE_CHANGE, 0, 0, 0, 0},
    {"other device news", WM_DEVICECHANGE, 7, 0, NONE, 0, 0, 0, 0},
    {"reset requested", WM_APP, 0, 0, OS_INPUT_KIND_APP_MSG, 0, 0, 0, 0},
    {"reset done", 0x8001, 0, 0, OS_INPUT_KIND_APP_MSG2, 0, 0, 0, 0},
    {"dpi", WM_DPICHANGED, 120 << 16 | 144, 0, OS_INPUT_KIND_DPI_CHANGED, 144, 120, 0, 0},
    {"window moved", WM_MOVE, 0, Point(-5, 7), OS_INPUT_KIND_WINDOW_MOVE, -5, 7, 0, 0},
    {"client size", WM_SIZE, SIZE_RESTORED, Point(800, 600), OS_INPUT_KIND_SIZE, 800, 600, 0, 0},
    {"application activated", WM_ACTIVATEAPP, 1, 0, OS_INPUT_KIND_APP_ACTIVATE, 0, 0, 1, 0},
    {"window deactivated while minimised", WM_ACTIVATE, 0x10000, 0, OS_INPUT_KIND_WINDOW_ACTIVATE, 0, 0, 0, 0},
    {"window activated by a click", WM_ACTIVATE, 2, 0, OS_INPUT_KIND_WINDOW_ACTIVATE, 0, 0, 1, 0},
    {"focus gained", WM_SETFOCUS, 0, 0, OS_INPUT_KIND_FOCUS_GAINED, 0, 0, 0, 0},
    {"focus lost", WM_KILLFOCUS, 0, 0, OS_INPUT_KIND_FOCUS_LOST, 0, 0, 0, 0},
    {"timer", WM_TIMER, 1, 0, OS_INPUT_KIND_TIMER, 0, 0, 0, 0},
    {"mouse left", WM_MOUSELEAVE, 0, 0, OS_INPUT_KIND_MOUSE_LEAVE, 0, 0, 0, 0},
    {"mouse move", WM_MOUSEMOVE, 0, Point(3, -2), OS_INPUT_KIND_MOUSE_MOVE, 3, -2, 0, 0},
    {"layout change, no input method", WM_INPUTLANGCHANGE, 0, 0, NONE, 0, 0, 0, 0},
    {"screen size only", WM_DISPLAYCHANGE, 32, Point(1920, 1080), NONE, 0, 0, 0, 0},
    {"unknown", 0x1234, 0, 0, NONE, 0, 0, 0, 0},
};

TEST(OsInput, TranslatesWindowMessages) {
    EXPECT_IN_CHILD({
        for (const MsgCase& c : MSG_CASES) {
            SCOPED_TRACE(c.name);
            // Fed without a window, which these messages do not need; the wheel and the capture
            // messages have tests of their own because they do.
            std::vector<OsInputEvent> got = Feed(nullptr, c.message, c.wParam, c.lParam);
            if (c.kind == NONE) {
                EXPECT_TRUE(got.empty());
                continue;
            }
            ASSERT_EQ(got.size(), 1u);
            EXPECT_EQ(got[0].kind, (uint32_t)c.kind) << OsInputKindName(got[0].kind);
            EXPECT_EQ(got[0].x, c.x);
            EXPECT_EQ(got[0].y, c.y);
            EXPECT_EQ(got[0].value, c.value);
            EXPECT_EQ(got[0].flag, c.flag);
            EXPECT_EQ(got[0].reserved, nullptr);
        }
    });
}

// The wheel message carries screen coordinates. Converting (0, 0) gives the offset from screen to
// client: for a window at (100, 50) it is (-100, -50), so the point sent is (110, 70) and (10, 20)
// must come back. The delta sits in wParam's high half and has to be read as signed, or -240 would
// turn into 65296. Once the window is destroyed the point cannot be converted and the event is
// dropped.
TEST(OsInput, WheelPositionsAreTakenFromTheScreenToTheWindow) {
    EXPECT_IN_CHILD({
        HWindow window = NewGameWindow();
        PumpAndPop();
        int32_t originX = 0, originY = 0;
        ASSERT_TRUE(WindowScreenToClient(window, &originX, &originY));
        std::vector<OsInputEvent> got =
            Feed(window, WM_MOUSEWHEEL, (uintptr_t)(uint16_t)-240 << 16, Point(10 - originX, 20 - originY));
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].kind, (uint32_t)OS_INPUT_KIND_WHEEL);
        EXPECT_EQ(got[0].x, 10);
        EXPECT_EQ(got[0].y, 20);
        EXPECT_EQ((int32_t)got[0].value, -240);
        WindowDestroy(window);
        EXPECT_TRUE(Feed(window, WM_MOUSEWHEEL, 120 << 16, 0).empty());  // no window to be relative to
    });
}

// The first press takes the capture and the release that leaves no button held gives it back, so a
// drag that leaves the window still gets its release. Letting go of the left button while the
// right one is down must keep the capture. Afterwards a double click on a side button is a press
// with flag 1. Losing the capture then is reported once, because the loss also clears the held
// buttons, and a release that arrives later is still passed on.
TEST(OsInput, OneCapturePerButtonRun) {
    EXPECT_IN_CHILD({
        HWindow window = NewGameWindow();
        PumpAndPop();
        struct Step {
            uint32_t message;
            // The buttons held once this message has taken effect, as Win32 sends them: a release
            // no longer includes its own button, so 0 means that the last one went up.
            uintptr_t wParam;
            uint32_t kind, button;
            bool captured;
        };
        const Step steps[] = {
            {WM_LBUTTONDOWN, MK_LBUTTON, OS_INPUT_KIND_BUTTON_DOWN, OS_INPUT_BUTTON_LEFT, true},
            {WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, OS_INPUT_KIND_BUTTON_DOWN, OS_INPUT_BUTTON_RIGHT, true},
            {WM_LBUTTONUP, MK_RBUTTON, OS_INPUT_KIND_BUTTON_UP, OS_INPUT_BUTTON_LEFT, true},
            {WM_RBUTTONUP, 0, OS_INPUT_KIND_BUTTON_UP, OS_INPUT_BUTTON_RIGHT, false},
        };
        for (const Step& s : steps) {
            SCOPED_TRACE(s.message);
            std::vector<OsInputEvent> got = Feed(window, s.message, s.wParam, Point(10, 20));
            ASSERT_EQ(got.size(), 1u);
            EXPECT_EQ(got[0].kind, s.kind);
            EXPECT_EQ(got[0].value, s.button);
            EXPECT_EQ(got[0].x, 10);
            EXPECT_EQ(got[0].y, 20);
            EXPECT_EQ(WindowGetCapture(), s.captured ? window : nullptr);
        }
        // Losing the capture matters only while a button is held.
        EXPECT_TRUE(Feed(window, WM_CAPTURECHANGED, 0, 0).empty());
        std::vector<OsInputEvent> got = Feed(window, WM_XBUTTONDBLCLK, (uintptr_t)XBUTTON1 << 16 | MK_XBUTTON1, 0);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].value, (uint32_t)OS_INPUT_BUTTON_X1);
        EXPECT_EQ(got[0].flag, 1u);
        got = Feed(window, WM_CAPTURECHANGED, 0, 0);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].kind, (uint32_t)OS_INPUT_KIND_CAPTURE_LOST);
        EXPECT_TRUE(Feed(window, WM_CAPTURECHANGED, 0, 0).empty());
        got = Feed(window, WM_XBUTTONUP, (uintptr_t)XBUTTON2 << 16, 0);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].value, (uint32_t)OS_INPUT_BUTTON_X2);
    });
}

intptr_t RawLParam(uint32_t flags, int32_t x, int32_t y, uintptr_t* wParam) {
    intptr_t lParam;
    WindowPackRawMouse({flags, x, y}, wParam, &lParam);
    return lParam;
}

// The packing is a statement of its own because it writes wParam through the pointer. Inside the
// call to Feed, the order of evaluating the arguments is unspecified, so wParam could be read
// before it is set.
std::vector<OsInputEvent> FeedRaw(HWindow window, uint32_t flags, int32_t x, int32_t y) {
    uintptr_t wParam;
    intptr_t lParam = RawLParam(flags, x, y, &wParam);
    return Feed(window, WM_INPUT, wParam, lParam);
}

// Capturing needs the focus and swaps one source for the other: raw motion gives events while
// captured, and plain mouse moves do so otherwise. An absolute device sends positions, so its
// first report just sets the starting point and later ones give differences, scaled by the
// 1920x1080 from WM_DISPLAYCHANGE. From (0, 65535) to (65535, 0) is (1920, -1080), and going back
// to x = 32767 is -32768 * 1920 / 65535, which is -960. Capturing twice succeeds both times.
TEST(OsInput, RawMotionOnlyWhileCaptured) {
    EXPECT_IN_CHILD({
        HWindow window = NewGameWindow();
        PumpAndPop();
        EXPECT_TRUE(Feed(window, WM_DISPLAYCHANGE, 32, Point(1920, 1080)).empty());
        EXPECT_TRUE(FeedRaw(window, 0, 3, -4).empty());
        EXPECT_EQ(Feed(window, WM_MOUSEMOVE, 0, Point(1, 2)).size(), 1u);
        EXPECT_FALSE(OsInputCaptureMouse(window));  // no window of ours has the focus

        SdlEvents::WindowEvent(window, SDL_WINDOWEVENT_FOCUS_GAINED);
        PumpAndPop();
        ASSERT_TRUE(OsInputCaptureMouse(window));
        EXPECT_TRUE(OsInputCaptureMouse(window));
        EXPECT_TRUE(Feed(window, WM_MOUSEMOVE, 0, Point(1, 2)).empty());
        std::vector<OsInputEvent> got = FeedRaw(window, 0, 3, -4);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].kind, (uint32_t)OS_INPUT_KIND_RAW_MOTION);
        EXPECT_EQ(got[0].x, 3);
        EXPECT_EQ(got[0].y, -4);

        // An absolute device reports positions across the screen in 0..65535.
        FeedRaw(window, MOUSE_MOVE_ABSOLUTE, 0, 65535);
        got = FeedRaw(window, MOUSE_MOVE_ABSOLUTE, 65535, 0);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].x, 1920);
        EXPECT_EQ(got[0].y, -1080);
        got = FeedRaw(window, MOUSE_MOVE_ABSOLUTE, 65535 / 2, 0);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].x, -960);

        OsInputReleaseMouse();
        EXPECT_TRUE(FeedRaw(window, 0, 3, -4).empty());
        EXPECT_EQ(Feed(window, WM_MOUSEMOVE, 0, Point(1, 2)).size(), 1u);
    });
}

// A record survives two flips and goes at the third. WM_APP is queued before the first flip, so
// the third one drops it, while 0x8001 has seen just two by then and can still be read. Reading
// shortens this: in the second half the popped record is finished with, and one flip leaves the
// unread record in place.
TEST(OsInput, UnreadRecordsLiveThroughAtMostTwoFlips) {
    EXPECT_IN_CHILD({
        HWindow window = NewGameWindow();
        PumpAndPop();
        OsInputHandleMessage(window, WM_APP, 0, 0);
        OsInputFlipQueue(window);
        OsInputHandleMessage(window, 0x8001, 0, 0);
        OsInputFlipQueue(window);
        OsInputFlipQueue(window);
        std::vector<OsInputEvent> got = PopAll();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].kind, (uint32_t)OS_INPUT_KIND_APP_MSG2);

        // Records already read go at the next flip; the rest stay.
        OsInputHandleMessage(window, WM_APP, 0, 0);
        OsInputHandleMessage(window, 0x8001, 0, 0);
        OsInputEvent event;
        ASSERT_TRUE(OsInputPopEvent(&event));
        EXPECT_EQ(event.kind, (uint32_t)OS_INPUT_KIND_APP_MSG);
        OsInputFlipQueue(window);
        got = PopAll();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].kind, (uint32_t)OS_INPUT_KIND_APP_MSG2);
    });
}

// A close request is queued like other records, so the window is destroyed when the record is
// popped or when it ages out, not when the message arrives. The second window shows the ageing: it
// is still valid after two flips and gone after the third. In neither case does the program see an
// event.
TEST(OsInput, ACloseRequestDestroysTheWindowReadOrDropped) {
    EXPECT_IN_CHILD({
        HWindow window = NewGameWindow();
        PumpAndPop();
        SdlEvents::WindowEvent(window, SDL_WINDOWEVENT_CLOSE);
        EXPECT_TRUE(PumpAndPop().empty());  // read: no event, and the window goes
        EXPECT_FALSE(WindowIsValid(window));
        OsInputFlipQueue(window);
        OsInputFlipQueue(window);

        window = NewGameWindow();
        OsInputHandleMessage(window, WM_CLOSE, 0, 0);
        OsInputFlipQueue(window);
        OsInputFlipQueue(window);
        EXPECT_TRUE(WindowIsValid(window));
        OsInputFlipQueue(window);
        EXPECT_FALSE(WindowIsValid(window));
        EXPECT_TRUE(PopAll().empty());
    });
}

// Touch points come in hundredths of a pixel in screen coordinates, so the client point is first
// moved by the window's offset. The extra 99 on x checks that the fraction is cut off and not
// rounded: with an offset of -100, x = 10 is sent as 11099, which is screen pixel 110 and client
// 10 again. The layer must return 1 to say that it took the message.
std::vector<OsInputEvent> Touch(HWindow window, uint32_t id, uint32_t flags, int32_t x, int32_t y) {
    int32_t originX = 0, originY = 0;
    EXPECT_TRUE(WindowScreenToClient(window, &originX, &originY));
    uintptr_t wParam;
    intptr_t lParam;
    WindowPackTouchPoint({(x - originX) * 100 + 99, (y - originY) * 100, id, flags}, &wParam, &lParam);
    EXPECT_EQ(OsInputHandleMessage(window, WM_TOUCH, wParam, lParam), 1u);
    return PopAll();
}

// The system's contact ids are arbitrary, so the layer gives each contact the lowest free slot and
// reports that as value. Contact 5 holds slot 0 until it goes up, then 7 takes the slot over while
// 6 stays in 1. Those two and the thirty contacts added in the loop fill the 32 slots, so contact
// 200 gets no event. Moves and releases of contacts that are not down are ignored.
TEST(OsInput, TouchesKeepTheirSlotFromDownToUp) {
    EXPECT_IN_CHILD({
        HWindow window = NewGameWindow();
        PumpAndPop();
        EXPECT_TRUE(Touch(window, 9, TOUCHEVENTF_UP, 1, 1).empty());  // never went down
        struct Step {
            uint32_t id, flags;
            int32_t x, y;
            uint32_t kind, slot;
        };
        const Step steps[] = {
            {5, TOUCHEVENTF_DOWN, 10, 20, OS_INPUT_KIND_TOUCH_DOWN, 0},
            {6, TOUCHEVENTF_DOWN, 30, 40, OS_INPUT_KIND_TOUCH_DOWN, 1},
            {5, TOUCHEVENTF_MOVE, 11, 21, OS_INPUT_KIND_TOUCH_MOVE, 0},
            {5, TOUCHEVENTF_UP, 12, 22, OS_INPUT_KIND_TOUCH_UP, 0},
            {7, TOUCHEVENTF_DOWN, 13, 23, OS_INPUT_KIND_TOUCH_DOWN, 0},
        };
        for (const Step& s : steps) {
            std::vector<OsInputEvent> got = Touch(window, s.id, s.flags, s.x, s.y);
            ASSERT_EQ(got.size(), 1u);
            EXPECT_EQ(got[0].kind, s.kind);
            EXPECT_EQ(got[0].value, s.slot);
            EXPECT_EQ(got[0].x, s.x);
            EXPECT_EQ(got[0].y, s.y);
        }
        EXPECT_TRUE(Touch(window, 5, TOUCHEVENTF_MOVE, 1, 1).empty());  // went up already
        // The event loop keeps contacts as bits of one word: 32 at once, no more.
        for (uint32_t id = 100; id < 130; ++id) EXPECT_EQ(Touch(window, id, TOUCHEVENTF_DOWN, 1, 1).size(), 1u);
        EXPECT_TRUE(Touch(window, 200, TOUCHEVENTF_DOWN, 1, 1).empty());
        std::vector<OsInputEvent> got = Touch(window, 6, TOUCHEVENTF_UP, 1, 1);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].value, 1u);
    });
}

// The keys go through SDL so that the window system's key state changes along with the queue.
// Either Alt or Shift counts for the general id, as pressing right Shift shows. Caps Lock is never
// pressed: its toggle follows the modifier bits sent with the latest event, so it reads on after
// the event with KMOD_CAPS and off after the releases without it.
TEST(OsInput, KeyStatesFollowTheKeyboard) {
    EXPECT_IN_CHILD({
        HWindow window = NewGameWindow();
        PumpAndPop();
        EXPECT_FALSE(OsInputIsKeyDownAsync(OS_INPUT_KEY_ALT));
        SdlEvents::Key(window, SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT, true);
        SdlEvents::Key(window, SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, KMOD_LALT | KMOD_RSHIFT, true);
        SdlEvents::Key(window, SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_LALT | KMOD_RSHIFT, true);
        SdlEvents::Key(window, SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_LALT | KMOD_RSHIFT | KMOD_CAPS, true);
        EXPECT_EQ(PumpAndPop().size(), 4u);
        EXPECT_TRUE(OsInputIsKeyDownAsync(OS_INPUT_KEY_ALT));
        EXPECT_FALSE(OsInputIsKeyDownAsync(OS_INPUT_KEY_CTRL));
        EXPECT_TRUE(OsInputIsKeyDownAsync(OS_INPUT_KEY_SHIFT));
        EXPECT_TRUE(OsInputIsKeyDownAsync(OS_INPUT_KEY_SPACE));
        EXPECT_TRUE(OsInputIsKeyDownAsync(OS_INPUT_KEY_RIGHT));
        EXPECT_TRUE(OsInputIsModifierDown(OS_INPUT_KEY_SHIFT));
        EXPECT_TRUE(OsInputIsToggled(OS_INPUT_KEY_CAPS_LOCK));

        SdlEvents::Key(window, SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, KMOD_LALT, false);
        SdlEvents::Key(window, SDL_SCANCODE_LALT, SDLK_LALT, 0, false);
        PumpAndPop();
        EXPECT_FALSE(OsInputIsKeyDownAsync(OS_INPUT_KEY_ALT));
        EXPECT_FALSE(OsInputIsKeyDownAsync(OS_INPUT_KEY_SHIFT));
        EXPECT_FALSE(OsInputIsModifierDown(OS_INPUT_KEY_SHIFT));
        EXPECT_FALSE(OsInputIsToggled(OS_INPUT_KEY_CAPS_LOCK));
    });
}

// One call handles one message, so the key is dispatched first with quit still false, the second
// call reports the quit, and the third finds nothing left. The key's event is still in the queue
// after the quit and can be popped.
TEST(OsInput, PumpDispatchesToTheWindowAndReportsTheQuit) {
    EXPECT_IN_CHILD({
        HWindow window = NewGameWindow();
        PumpAndPop();
        SdlEvents::Key(window, SDL_SCANCODE_A, SDLK_a, 0, true);
        WindowPostQuitMessage(0);
        bool quit = false;
        ASSERT_TRUE(OsPumpOneMessage(&quit));
        EXPECT_FALSE(quit);
        ASSERT_TRUE(OsPumpOneMessage(&quit));
        EXPECT_TRUE(quit);
        EXPECT_FALSE(OsPumpOneMessage(&quit));
        std::vector<OsInputEvent> got = PopAll();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].value, (uint32_t)'A');
    });
}

// Records its calls in a string shared with the other providers, so the order of the letters is
// the order in which they ran.
struct FakeProvider : COsInputProvider {
    const char* name;
    bool osk;
    std::string* log;
    FakeProvider(const char* n, bool o, std::string* l) : name(n), osk(o), log(l) {}
    void Broadcast(OsInputSink sink, void* param) override {
        *log += name;
        // One event for each provider, which lets the test count how many of them reached the
        // sink.
        OsInputEvent event = {OS_INPUT_KIND_TEXT_INPUT_CLOSED, 0, 0, 0, 0, nullptr};
        sink(param, &event);
    }
    bool SupportsOsk() override { return osk; }
    uint32_t OskShow(const OsInputRect*) override {
        *log += std::string("show ") + name;
        return 7;
    }
    void OskHide() override { *log += std::string("hide ") + name; }
};

// The sink for the broadcast; param has to point to a std::vector<uint32_t>, since the cast cannot
// check it.
void CountKinds(void* param, const OsInputEvent* event) { ((std::vector<uint32_t>*)param)->push_back(event->kind); }

// A higher priority runs first and equal ones keep the order in which they were added: b has 5, a
// and c have 1, and d has 0, which gives "bacd". Both c and d have an on-screen keyboard; c comes
// first, so it alone is shown, its result of 7 is returned, and the hide goes to it as well. With
// c and d removed no provider has a keyboard, so showing returns 0 and logs nothing, and the
// broadcast still reaches b and a.
TEST(OsInput, ProvidersRunByPriorityAndTheFirstKeyboardShows) {
    EXPECT_IN_CHILD({
        std::string log;
        FakeProvider a("a", false, &log), b("b", false, &log), c("c", true, &log), d("d", true, &log);
        OsInputAddProvider(&a, 1);
        OsInputAddProvider(&b, 5);
        OsInputAddProvider(&c, 1);
        OsInputAddProvider(&d, 0);
        std::vector<uint32_t> kinds;
        OsInputBroadcast(CountKinds, &kinds);
        EXPECT_EQ(log, "bacd");
        EXPECT_EQ(kinds.size(), 4u);
        log.clear();
        OsInputRect rect = {1, 2, 3, 4};
        EXPECT_EQ(OsInputOskShow(&rect), 7u);
        OsInputOskHide();
        EXPECT_EQ(log, "show chide c");
        OsInputRemoveProvider(&c);
        OsInputRemoveProvider(&d);
        log.clear();
        EXPECT_EQ(OsInputOskShow(&rect), 0u);
        OsInputBroadcast(CountKinds, &kinds);
        EXPECT_EQ(log, "ba");
    });
}

// EXPECT_DEATH runs its statement in a child process of its own, so no further wrapper is needed
// here. The three key queries accept different sets of keys: Alt can be asked for with
// OsInputIsKeyDownAsync but is fatal for OsInputIsModifierDown. A null output pointer is fatal for
// the pop and for both input-method translators.
TEST(OsInput, FatalMisuse) {
    EXPECT_DEATH(OsInputIsKeyDownAsync(OS_INPUT_KEY_QUOTE), "Assertion: No valid case for switch variable 'key'\n");
    EXPECT_DEATH(OsInputIsModifierDown(OS_INPUT_KEY_ALT), "Assertion: No valid case for switch variable 'key'\n");
    EXPECT_DEATH(OsInputIsToggled(OS_INPUT_KEY_NUM_LOCK), "Assertion: No valid case for switch variable 'key'\n");
    EXPECT_DEATH(OsInputPopEvent(nullptr), "Assertion: osMsg\n");
    EXPECT_DEATH(ImeInputTranslate(nullptr, WM_IME_COMPOSITION, 0, 0, nullptr), "Assertion: osMsg\n");
    EXPECT_DEATH(ImeInputTranslateInternal(0x8005, 0, 0, nullptr), "Assertion: osMsg\n");
}

}  // namespace
