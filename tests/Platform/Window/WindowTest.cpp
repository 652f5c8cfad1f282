/*
 * Pushes SDL events at a window and checks the Windows-style messages, key states and controller
 * readings that come out. Most tests take the same path: NewWindow picks the headless drivers and
 * makes the window, a first TakeAll drops what showing it has queued, events are pushed, and
 * TakeAll or Take pumps them through and empties the queue. The order matters, as an exact count
 * of messages holds only on a queue that was emptied first. Each test body runs in a child, so
 * focus, key states and the list of destroyed windows start fresh.
 */
#include "Platform/Window/Window.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "Platform/Window/WindowPad.h"
#include "Platform/Window/WindowSdlEvents.h"
#include "Platform/Window/WindowTestHooks.h"
#include "support/InChild.h"
#include "support/ThreadNames.h"

// SDL's dummy video driver gives windows without a display; events are pushed as the
// window system would send them, and read back as message records.

namespace {

// Filled by RecordDestroy, and empty at the start of each test because the test runs in its own
// child.
std::vector<WindowMsg> s_destroyed;

// The window procedure of the test windows. WM_DESTROY arrives here during WindowDestroy itself
// and not through the queue, so TakeAll cannot be used to see it; the close test counts the
// records kept here instead.
intptr_t RecordDestroy(void*, const WindowMsg* msg) {
    if (msg->message == WM_DESTROY) s_destroyed.push_back(*msg);
    return 0;
}

// Must come before anything else starts SDL, since the driver names are read at that start. The
// check is EXPECT and not ASSERT because ASSERT needs a function that returns void; a null window
// is therefore still handed back to the caller.
HWindow NewWindow() {
    SdlEvents::UseHeadlessDrivers();
    HWindow window = WindowCreate("Test", 640, 480, true, RecordDestroy, nullptr);
    EXPECT_NE(window, nullptr);
    return window;
}

// Every message waiting, taken in order.
std::vector<WindowMsg> TakeAll() {
    // The peek pumps SDL's events into the queue but leaves the message there, so the get that
    // follows has one to take and does not wait. Taking a message also moves on what
    // WindowGetKeyState reports, which the key state test relies on.
    std::vector<WindowMsg> out;
    WindowMsg msg;
    while (WindowPeekMessage(&msg)) {
        EXPECT_NE(WindowGetMessage(&msg), -1);
        out.push_back(msg);
    }
    return out;
}

// Messages of the kinds a test looks at; the window system's own (showing the window) aside.
std::vector<WindowMsg> Take(std::initializer_list<uint32_t> kinds) {
    // The whole queue is emptied: messages of other kinds are dropped, not left for a later call.
    // Those kept stay in the order they came, whatever the order of the kinds given.
    std::vector<WindowMsg> out;
    for (const WindowMsg& m : TakeAll())
        for (uint32_t k : kinds)
            if (m.message == k) out.push_back(m);
    return out;
}

// One key event and the single message it must become. In lParam the low word is the repeat count,
// bits 16 to 23 are the scan code, bit 24 marks an extended key, bit 29 Alt held, bit 30 a key
// that was already down and bit 31 a release. Right Alt, 0x21380001, is thus count 1, scan code
// 0x38, extended, with Alt held.
struct KeyCase {
    const char* name;
    SDL_Scancode scancode;
    SDL_Keycode sym;  // what the user's layout calls the key; never used for the position
    uint16_t mod;
    bool down;
    bool repeat;
    uint32_t message;
    uint32_t vk;
    uint32_t lParam;
};

// Neighbouring rows differ in one thing that decides the result. Alt alone makes F4 a system key,
// while Alt with Ctrl is AltGr and stays an ordinary key without bit 29. F10 is a system key even
// without Alt, so its bit 29 is clear. Pad 7 keeps scan code 0x47 either way and only its virtual
// key follows Num Lock; Home has the same code with the extended bit. Num Lock and Pause share
// 0x45, and there the extended bit is on Num Lock: 0x01450001 against 0x00450001.
constexpr KeyCase KEY_CASES[] = {
    {"AZERTY A on the US Q position", SDL_SCANCODE_Q, SDLK_a, 0, true, false, WM_KEYDOWN, 'Q', 0x00100001},
    {"its release", SDL_SCANCODE_Q, SDLK_a, 0, false, false, WM_KEYUP, 'Q', 0xC0100001},
    {"auto-repeat", SDL_SCANCODE_Q, SDLK_a, 0, true, true, WM_KEYDOWN, 'Q', 0x40100001},
    {"Alt+F4", SDL_SCANCODE_F4, SDLK_F4, KMOD_LALT, true, false, WM_SYSKEYDOWN, VK_F4, 0x203E0001},
    {"AltGr types", SDL_SCANCODE_E, SDLK_e, KMOD_LALT | KMOD_LCTRL, true, false, WM_KEYDOWN, 'E', 0x00120001},
    {"F10 is a system key", SDL_SCANCODE_F10, SDLK_F10, 0, true, false, WM_SYSKEYDOWN, VK_F10, 0x00440001},
    {"right Alt", SDL_SCANCODE_RALT, SDLK_RALT, KMOD_RALT, true, false, WM_SYSKEYDOWN, VK_MENU, 0x21380001},
    {"pad 7, Num Lock off", SDL_SCANCODE_KP_7, SDLK_KP_7, 0, true, false, WM_KEYDOWN, VK_HOME, 0x00470001},
    {"pad 7, Num Lock on", SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NUM, true, false, WM_KEYDOWN, VK_NUMPAD0 + 7, 0x00470001},
    {"Home", SDL_SCANCODE_HOME, SDLK_HOME, 0, true, false, WM_KEYDOWN, VK_HOME, 0x01470001},
    {"pad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 0, true, false, WM_KEYDOWN, VK_RETURN, 0x011C0001},
    {"Print Screen", SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, 0, true, false, WM_KEYDOWN, VK_SNAPSHOT, 0x01370001},
    {"Num Lock", SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR, 0, true, false, WM_KEYDOWN, VK_NUMLOCK, 0x01450001},
    {"Pause", SDL_SCANCODE_PAUSE, SDLK_PAUSE, 0, true, false, WM_KEYDOWN, VK_PAUSE, 0x00450001},
};

// The cases run in order on one window. The auto-repeat row follows the release of the same key,
// so its bit 30 has to come from the repeat flag of the event and not from a remembered key state.
TEST(Window, KeysCarryTheirUsPositionAndScanCode) {
    EXPECT_IN_CHILD({
        HWindow window = NewWindow();
        TakeAll();
        for (const KeyCase& c : KEY_CASES) {
            SCOPED_TRACE(c.name);
            SdlEvents::Key(window, c.scancode, c.sym, c.mod, c.down, c.repeat);
            std::vector<WindowMsg> got = TakeAll();
            // Exactly one message: a key press makes no WM_CHAR of its own, since characters come
            // from SDL's separate text event.
            ASSERT_EQ(got.size(), 1u);
            EXPECT_EQ(got[0].window, window);
            EXPECT_EQ(got[0].message, c.message);
            EXPECT_EQ(got[0].wParam, c.vk);
            // Compared as 64 bits, so a release such as 0xC0100001, with its top bit set, must not
            // be sign-extended into the upper half.
            EXPECT_EQ((uint64_t)got[0].lParam, c.lParam);
        }
    });
}

// One text event of 11 bytes becomes six WM_CHAR messages, one for each UTF-16 unit. The four
// bytes F0 9F 98 80 arrive as two messages, 0xD83D and then 0xDE00, which the receiver has to
// join, and the stray byte FF becomes 0xFFFD instead of ending the text.
TEST(Window, TextArrivesAsUtf16CodeUnits) {
    EXPECT_IN_CHILD({
        HWindow window = NewWindow();
        TakeAll();
        SDL_Event e;
        memset(&e, 0, sizeof(e));
        e.type = SDL_TEXTINPUT;
        e.text.windowID = WindowTestSdlWindowId(window);
        strcpy(e.text.text, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xFF");  // a, é, €, U+1F600, a stray byte
        SDL_PushEvent(&e);
        std::vector<WindowMsg> got = Take({WM_CHAR});
        std::vector<uintptr_t> units;
        for (const WindowMsg& m : got) units.push_back(m.wParam);
        EXPECT_EQ(units, (std::vector<uintptr_t>{0x61, 0xE9, 0x20AC, 0xD83D, 0xDE00, 0xFFFD}));
    });
}

// A pushed event bypasses SDL's own click counting and button state. The caller therefore gives
// the click count, where 2 makes a press the second one of a double click, and the held buttons in
// a message can only be known from the events pushed before.
void PushButton(HWindow window, uint8_t button, bool down, uint8_t clicks, int32_t x, int32_t y) {
    SDL_Event e;
    memset(&e, 0, sizeof(e));
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = WindowTestSdlWindowId(window);
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = clicks;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

// The low word of wParam holds the buttons down after the event: the left press gives MK_LBUTTON
// and its release 0. The double click is never released, so the left button is still held when X2
// goes down and both bits are set, with XBUTTON2 in the high word. Positions are packed as y in
// the high word and x in the low one, each signed: x -3 is 0xFFFD and must not spill into y.
TEST(Window, MouseButtonsDoubleClicksAndXButtons) {
    EXPECT_IN_CHILD({
        HWindow window = NewWindow();
        TakeAll();
        PushButton(window, SDL_BUTTON_LEFT, true, 1, 10, 20);
        PushButton(window, SDL_BUTTON_LEFT, false, 1, 10, 20);
        PushButton(window, SDL_BUTTON_LEFT, true, 2, 10, 20);
        PushButton(window, SDL_BUTTON_X2, true, 1, -3, 4);
        std::vector<WindowMsg> got = TakeAll();
        ASSERT_EQ(got.size(), 4u);
        EXPECT_EQ(got[0].message, WM_LBUTTONDOWN);
        EXPECT_EQ(got[0].wParam, MK_LBUTTON);
        EXPECT_EQ(got[0].lParam, 20 << 16 | 10);
        EXPECT_EQ(got[1].message, WM_LBUTTONUP);
        EXPECT_EQ(got[1].wParam, 0u);
        EXPECT_EQ(got[2].message, WM_LBUTTONDBLCLK);
        EXPECT_EQ(got[3].message, WM_XBUTTONDOWN);
        EXPECT_EQ(got[3].wParam, (uintptr_t)XBUTTON2 << 16 | MK_LBUTTON | MK_XBUTTON2);
        EXPECT_EQ(got[3].lParam, 4 << 16 | 0xFFFD);  // x -3 in the low signed word
    });
}

// The same motion event is pushed before and after the registration. Before, it gives one
// WM_MOUSEMOVE with the position 30, 40; after, a WM_INPUT comes first, whose record holds the
// relative movement 3, -4. One wheel step down is -WHEEL_DELTA in the high word of wParam. Unlike
// the move, the wheel message carries a screen position, so the test converts it back to the
// window's pixels to find 5, 6 wherever the window lies.
TEST(Window, MotionGivesRawRecordsOnceRegisteredAndTheWheelScreenPosition) {
    EXPECT_IN_CHILD({
        HWindow window = NewWindow();
        TakeAll();
        SDL_Event e;
        memset(&e, 0, sizeof(e));
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = WindowTestSdlWindowId(window);
        e.motion.x = 30;
        e.motion.y = 40;
        e.motion.xrel = 3;
        e.motion.yrel = -4;
        SDL_PushEvent(&e);
        std::vector<WindowMsg> got = Take({WM_INPUT, WM_MOUSEMOVE});
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].message, WM_MOUSEMOVE);
        EXPECT_EQ(got[0].lParam, 40 << 16 | 30);

        WindowRegisterRawMouse();
        SDL_PushEvent(&e);
        got = Take({WM_INPUT, WM_MOUSEMOVE});
        ASSERT_EQ(got.size(), 2u);
        ASSERT_EQ(got[0].message, WM_INPUT);
        WindowRawMouse raw;
        ASSERT_TRUE(WindowGetRawMouse(got[0].wParam, got[0].lParam, &raw));
        EXPECT_EQ(raw.flags, 0u);
        EXPECT_EQ(raw.x, 3);
        EXPECT_EQ(raw.y, -4);
        EXPECT_EQ(got[1].message, WM_MOUSEMOVE);

        memset(&e, 0, sizeof(e));
        e.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = WindowTestSdlWindowId(window);
        e.wheel.y = -1;
        e.wheel.preciseY = -1.0f;
        e.wheel.mouseX = 5;
        e.wheel.mouseY = 6;
        SDL_PushEvent(&e);
        got = Take({WM_MOUSEWHEEL});
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ((int16_t)(got[0].wParam >> 16), -WHEEL_DELTA);
        int32_t x = (int16_t)(got[0].lParam & 0xFFFF), y = (int16_t)(got[0].lParam >> 16);
        ASSERT_TRUE(WindowScreenToClient(window, &x, &y));
        EXPECT_EQ(x, 5);
        EXPECT_EQ(y, 6);
    });
}

// Gaining the focus goes from the program to the window: WM_ACTIVATEAPP, WM_ACTIVATE, WM_SETFOCUS.
// Losing it starts with WM_CAPTURECHANGED, which is there because the window holds the capture at
// that moment, and then deactivates the window before the program, with WM_KILLFOCUS last. The
// counts of 3 and 4 are exact, so an extra message fails the test as well as a wrong order. Both
// the focus and the capture are gone once the loss has been handled.
TEST(Window, FocusChangesComeInTheOrderWindowsSendsThem) {
    EXPECT_IN_CHILD({
        HWindow window = NewWindow();
        TakeAll();
        EXPECT_EQ(WindowGetFocus(), nullptr);
        SdlEvents::WindowEvent(window, SDL_WINDOWEVENT_FOCUS_GAINED);
        std::vector<WindowMsg> got = TakeAll();
        ASSERT_EQ(got.size(), 3u);
        EXPECT_EQ(got[0].message, WM_ACTIVATEAPP);
        EXPECT_EQ(got[0].wParam, 1u);
        EXPECT_EQ(got[1].message, WM_ACTIVATE);
        EXPECT_EQ(got[1].wParam, WA_ACTIVE);
        EXPECT_EQ(got[2].message, WM_SETFOCUS);
        EXPECT_EQ(WindowGetFocus(), window);

        WindowSetCapture(window);
        EXPECT_EQ(WindowGetCapture(), window);
        SdlEvents::WindowEvent(window, SDL_WINDOWEVENT_FOCUS_LOST);
        got = TakeAll();
        ASSERT_EQ(got.size(), 4u);
        EXPECT_EQ(got[0].message, WM_CAPTURECHANGED);
        EXPECT_EQ(got[1].message, WM_ACTIVATE);
        EXPECT_EQ(got[1].wParam, WA_INACTIVE);
        EXPECT_EQ(got[2].message, WM_ACTIVATEAPP);
        EXPECT_EQ(got[2].wParam, 0u);
        EXPECT_EQ(got[3].message, WM_KILLFOCUS);
        EXPECT_EQ(WindowGetFocus(), nullptr);
        EXPECT_EQ(WindowGetCapture(), nullptr);
    });
}

// WM_CLOSE only asks: the window stays valid until WindowDestroy, which calls the window procedure
// once. From then on each call with the old handle fails, and dispatching the close message still
// in hand returns 0. The new handle for the reused slot matters here, because a late second close
// with the old handle would otherwise destroy the next window.
TEST(Window, CloseIsARequestAndADestroyedHandleStaysDead) {
    EXPECT_IN_CHILD({
        HWindow window = NewWindow();
        TakeAll();
        SdlEvents::WindowEvent(window, SDL_WINDOWEVENT_CLOSE);
        std::vector<WindowMsg> got = Take({WM_CLOSE});
        ASSERT_EQ(got.size(), 1u);
        EXPECT_TRUE(WindowIsValid(window));
        EXPECT_TRUE(WindowRaise(window));
        EXPECT_TRUE(WindowClear(window));  // the dummy driver keeps a pixel surface

        EXPECT_TRUE(WindowDestroy(window));
        ASSERT_EQ(s_destroyed.size(), 1u);
        EXPECT_EQ(s_destroyed[0].window, window);
        EXPECT_FALSE(WindowIsValid(window));
        EXPECT_FALSE(WindowRaise(window));
        EXPECT_FALSE(WindowClear(window));
        EXPECT_FALSE(WindowDestroy(window));  // a second close of the same request
        EXPECT_EQ(s_destroyed.size(), 1u);
        EXPECT_EQ(WindowDispatchMessage(&got[0]), 0);

        // The next window takes the same slot under a new handle.
        HWindow next = WindowCreate("Next", 100, 100, false, RecordDestroy, nullptr);
        ASSERT_NE(next, nullptr);
        EXPECT_NE(next, window);
        EXPECT_FALSE(WindowIsValid(window));
        EXPECT_FALSE(WindowDestroy(window));
        EXPECT_TRUE(WindowIsValid(next));
    });
}

// Two views of the keyboard are kept apart. The async state follows the events as they are pumped,
// so one peek is enough for it to show both keys; the other state changes only as each key's
// message is taken. Bit 0x8000 means down and bit 1 toggled, so Caps Lock reads 0x8001 once its
// message is taken. With right Shift pressed before left Shift is released, the generic Shift
// stays down until the second release.
TEST(Window, KeyStatesFollowTheEventsAndTheTakenMessages) {
    EXPECT_IN_CHILD({
        HWindow window = NewWindow();
        TakeAll();
        SdlEvents::Key(window, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, true);
        SdlEvents::Key(window, SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, KMOD_LSHIFT | KMOD_CAPS, true);
        WindowMsg msg;
        ASSERT_TRUE(WindowPeekMessage(&msg));
        // The pump has seen both keys; the window thread has taken neither message yet.
        EXPECT_TRUE(WindowGetAsyncKeyState(VK_SHIFT));
        EXPECT_TRUE(WindowGetAsyncKeyState(VK_LSHIFT));
        EXPECT_FALSE(WindowGetAsyncKeyState(VK_RSHIFT));
        EXPECT_EQ(WindowGetKeyState(VK_SHIFT), 0u);
        ASSERT_EQ(WindowGetMessage(&msg), 1);
        EXPECT_EQ(WindowGetKeyState(VK_SHIFT), 0x8000u);
        EXPECT_EQ(WindowGetKeyState(VK_CAPITAL), 0u);
        ASSERT_EQ(WindowGetMessage(&msg), 1);
        EXPECT_EQ(WindowGetKeyState(VK_CAPITAL), 0x8001u);

        // Either Shift holds the generic one.
        SdlEvents::Key(window, SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, KMOD_SHIFT, true);
        SdlEvents::Key(window, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_RSHIFT, false);
        TakeAll();
        EXPECT_TRUE(WindowGetAsyncKeyState(VK_SHIFT));
        EXPECT_EQ(WindowGetKeyState(VK_SHIFT), 0x8000u);
        SdlEvents::Key(window, SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, 0, false);
        TakeAll();
        EXPECT_FALSE(WindowGetAsyncKeyState(VK_SHIFT));
        EXPECT_EQ(WindowGetKeyState(VK_SHIFT), 0u);
    });
}

// The virtual key maps keep to US positions, while WindowMapScanToChar follows the user's layout,
// here changed for one key by the test hook. The maps carry no extended bit, so a code shared by
// two keys gives one of them: 0x47 gives Home, not the pad's digit. Scan codes and virtual keys
// without an entry give 0. The window is made only to start SDL, and its handle is not needed.
TEST(Window, UsLayoutMapsAndTheUsersLayout) {
    EXPECT_IN_CHILD({
        NewWindow();
        EXPECT_EQ(WindowMapScanToVirtualKey(0x10), (uint32_t)'Q');
        EXPECT_EQ(WindowMapScanToVirtualKey(0x45), VK_NUMLOCK);  // not Pause, which shares it
        EXPECT_EQ(WindowMapScanToVirtualKey(0x47), VK_HOME);
        EXPECT_EQ(WindowMapScanToVirtualKey(0x36), VK_SHIFT);
        EXPECT_EQ(WindowMapScanToVirtualKey(0x00), 0u);
        EXPECT_EQ(WindowMapScanToVirtualKey(0x80), 0u);
        EXPECT_EQ(WindowMapScanToVirtualKey(0xFF), 0u);
        EXPECT_EQ(WindowMapVirtualKeyToScan('Q'), 0x10u);
        EXPECT_EQ(WindowMapVirtualKeyToScan(VK_HOME), 0x47u);
        EXPECT_EQ(WindowMapVirtualKeyToScan(VK_DIVIDE), 0x35u);  // only an extended key has it
        EXPECT_EQ(WindowMapVirtualKeyToScan(VK_NUMLOCK), 0x45u);
        EXPECT_EQ(WindowMapVirtualKeyToScan(0x3A), 0u);
        // The dummy driver has the US keymap; a French one puts A where US has Q.
        EXPECT_EQ(WindowMapScanToChar(0x10), u'Q');
        EXPECT_EQ(WindowMapScanToChar(0x39), u' ');
        EXPECT_EQ(WindowMapScanToChar(0x3B), 0);  // F1 types nothing
        WindowTestSetLayoutChar(0x10, u'A');
        EXPECT_EQ(WindowMapScanToChar(0x10), u'A');
    });
}

// SDL gives a finger's place as a fraction of the window: 0.5 of 640 is 320 and 0.25 of 480 is
// 120. The message has it in screen coordinates times 100, so the test divides by 100 and takes
// off the window's place on the screen to get back to 320, 120.
TEST(Window, TouchPointsComeInHundredthsOfAScreenPixel) {
    EXPECT_IN_CHILD({
        HWindow window = NewWindow();
        TakeAll();
        SDL_Event e;
        memset(&e, 0, sizeof(e));
        e.type = SDL_FINGERDOWN;
        e.tfinger.windowID = WindowTestSdlWindowId(window);
        e.tfinger.fingerId = 7;
        e.tfinger.x = 0.5f;
        e.tfinger.y = 0.25f;
        SDL_PushEvent(&e);
        std::vector<WindowMsg> got = Take({WM_TOUCH});
        ASSERT_EQ(got.size(), 1u);
        WindowTouchPoint point;
        ASSERT_TRUE(WindowGetTouchPoint(got[0].wParam, got[0].lParam, &point));
        EXPECT_EQ(point.id, 7u);
        EXPECT_EQ(point.flags, TOUCHEVENTF_DOWN);
        int32_t x = point.x / 100, y = point.y / 100;
        ASSERT_TRUE(WindowScreenToClient(window, &x, &y));
        EXPECT_EQ(x, 320);
        EXPECT_EQ(y, 120);
    });
}

// SDL's stick axes grow downwards and this layout's grow upwards. The flip is -1 - y, so -32768
// becomes 32767 and 100 becomes -101; plain negation of -32768 would not fit in 16 bits. The
// horizontal value 8000 passes unchanged, and the triggers' full axis is scaled to 0 to 255. A
// failed read after the unplugging also clears the state, so old buttons do not stay pressed.
TEST(WindowPad, ReadsControllersInTheWindowsLayout) {
    // Attaching a pad and setting its buttons or axes shows only after SDL has pumped, so a Take
    // or TakeAll stands between each change and the read that checks it.
    EXPECT_IN_CHILD({
        HWindow window = NewWindow();
        ASSERT_TRUE(WindowPadInit());
        TakeAll();
        WindowPadState state;
        EXPECT_FALSE(WindowPadRead(0, &state));

        SdlEvents::VirtualPad pad = SdlEvents::AttachPad();
        ASSERT_NE(pad.joystick, nullptr);
        std::vector<WindowMsg> got = Take({WM_DEVICECHANGE});
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].window, window);
        EXPECT_EQ(got[0].wParam, DBT_DEVICEARRIVAL);

        SDL_JoystickSetVirtualButton(pad.joystick, SDL_CONTROLLER_BUTTON_A, 1);
        SDL_JoystickSetVirtualButton(pad.joystick, SDL_CONTROLLER_BUTTON_DPAD_UP, 1);
        SDL_JoystickSetVirtualButton(pad.joystick, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 1);
        SDL_JoystickSetVirtualAxis(pad.joystick, SDL_CONTROLLER_AXIS_LEFTX, 8000);
        SDL_JoystickSetVirtualAxis(pad.joystick, SDL_CONTROLLER_AXIS_LEFTY, -32768);  // SDL: up
        SDL_JoystickSetVirtualAxis(pad.joystick, SDL_CONTROLLER_AXIS_RIGHTY, 100);
        SDL_JoystickSetVirtualAxis(pad.joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
        TakeAll();
        ASSERT_TRUE(WindowPadRead(0, &state));
        EXPECT_EQ(state.buttons, WINDOW_PAD_A | WINDOW_PAD_DPAD_UP | WINDOW_PAD_LEFT_SHOULDER);
        EXPECT_EQ(state.thumbLX, 8000);
        EXPECT_EQ(state.thumbLY, 32767);
        EXPECT_EQ(state.thumbRX, 0);
        EXPECT_EQ(state.thumbRY, -101);
        EXPECT_EQ(state.leftTrigger, 0);
        EXPECT_EQ(state.rightTrigger, 255);
        EXPECT_FALSE(WindowPadRead(1, &state));
        EXPECT_FALSE(WindowPadRead(WINDOW_PADS, &state));

        SdlEvents::DetachPad(pad);
        got = Take({WM_DEVICECHANGE});
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].wParam, DBT_DEVICEREMOVECOMPLETE);
        EXPECT_FALSE(WindowPadRead(0, &state));
        EXPECT_EQ(state.buttons, 0);

        // Plugged in again, it is a new controller in the first free slot.
        pad = SdlEvents::AttachPad();
        TakeAll();
        ASSERT_TRUE(WindowPadRead(0, &state));
        EXPECT_EQ(state.buttons, 0);
    });
}

// Threads SDL or its drivers start (the GL driver behind an offscreen surface starts
// several) do not take the name of the thread that asked for the window.
TEST(Window, LibraryThreadsDoNotTakeTheCallersName) {
    EXPECT_IN_CHILD({
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::thread caller([] {
            // On Linux a new thread starts with the name of the thread that created it, so the
            // name is set before the window call can start any.
            pthread_setname_np(pthread_self(), "Caller");
            HWindow window = WindowCreate("Test", 64, 64, false, nullptr, nullptr);
            ASSERT_NE(window, nullptr);
            WindowClear(window);
            // Counted while the window still exists and after it has been drawn to, so the
            // library's threads are running; the one match is this thread itself.
            EXPECT_EQ(ThreadsNamed("Caller"), 1u);
            WindowDestroy(window);
        });
        caller.join();
    });
}

// Before a crash box, the focus window leaves the top band and is hidden when it stays
// above the others; a plain window is left as it is.
TEST(Window, TopMostFocusWindowIsHiddenForABox) {
    // The result tells whether a window was hidden. It is false without a focus window and false
    // for a plain one, which stays shown; full screen gives true, with both the full-screen and
    // the shown flag gone. The focus event has to be taken first, as the focus window is known
    // only from then on.
    EXPECT_IN_CHILD({
        HWindow window = NewWindow();
        EXPECT_FALSE(WindowHideTopMost());  // no focus window
        SdlEvents::WindowEvent(window, SDL_WINDOWEVENT_FOCUS_GAINED);
        TakeAll();
        SDL_Window* sdl = SDL_GetWindowFromID(WindowTestSdlWindowId(window));
        ASSERT_NE(sdl, nullptr);
        EXPECT_FALSE(WindowHideTopMost());
        EXPECT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_SHOWN);
        // The dummy driver keeps a full-screen flag (it has no always-on-top of its own).
        ASSERT_EQ(SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN_DESKTOP), 0);
        ASSERT_TRUE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN);
        EXPECT_TRUE(WindowHideTopMost());
        uint32_t flags = SDL_GetWindowFlags(sdl);
        EXPECT_FALSE(flags & SDL_WINDOW_FULLSCREEN);
        EXPECT_FALSE(flags & SDL_WINDOW_SHOWN);
    });
}

// The title takes 2 + 2 + 3 = 7 bytes and a terminator. A buffer of 6 leaves 5 for text: "Ab" and
// the accented letter use 4, and the euro sign's three bytes do not fit in the last one, so it is
// dropped whole. For a destroyed window the call fails but still writes an empty string, so the
// caller never reads the old title.
TEST(Window, TitleIsCutWholeCharacters) {
    EXPECT_IN_CHILD({
        HWindow window = NewWindow();
        ASSERT_TRUE(WindowSetTitle(window, "Ab\xC3\xA9\xE2\x82\xAC"));
        char title[16];
        ASSERT_TRUE(WindowGetTitle(window, title, sizeof(title)));
        EXPECT_STREQ(title, "Ab\xC3\xA9\xE2\x82\xAC");
        ASSERT_TRUE(WindowGetTitle(window, title, 6));  // the euro sign would be cut
        EXPECT_STREQ(title, "Ab\xC3\xA9");
        WindowDestroy(window);
        EXPECT_FALSE(WindowGetTitle(window, title, sizeof(title)));
        EXPECT_STREQ(title, "");
        EXPECT_FALSE(WindowSetTitle(window, "gone"));
    });
}

}  // namespace
