/*
 * Feeds OS input records to the event pump and checks the events that come out, then what the
 * input state reports as events are delivered. Records queued in the feed provider are converted
 * by EvtOsPump into an event queue, and Drain turns the payloads into short strings to compare.
 * The later tests go through the event loop: Feed runs one turn and returns what the handlers
 * logged. AddFeed must come before Feed because it creates the provider, and CreateAndStart
 * because it creates the context.
 */
#include "Engine/Event/EventInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Base/Os/Win32/OsGamepad.h"
#include "Base/Os/Win32/OsInput.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Event/Event.h"
#include "Engine/Event/EventTestHooks.h"
#include "Engine/Event/EvtInternal.h"
#include "Platform/Window/WindowSdlEvents.h"
#include "support/CallLog.h"
#include "support/InChild.h"
#include "support/fakes/Fakes.h"

// The OS input into events. Records of every kind are handed in through an input provider,
// which the pump converts the same way as the OS layer's own records; real window messages
// and controllers come from the window stand-in on SDL's dummy drivers. The conversion and
// the input state are per process, so each test runs in a child.

namespace {

// An input provider that hands the pump whatever the test queued since the last pump.
class FeedProvider : public COsInputProvider {
public:
    std::vector<OsInputEvent> pending;
    void Broadcast(OsInputSink sink, void* param) override {
        std::vector<OsInputEvent> events;
        // Taking the list first hands each record over once, and a record queued while the sink
        // runs waits for the next pump instead of changing the vector being walked.
        events.swap(pending);
        for (const OsInputEvent& e : events) sink(param, &e);
    }
    bool SupportsOsk() override { return false; }
    uint32_t OskShow(const OsInputRect*) override { return 0; }
    void OskHide() override {}
};

FeedProvider* s_feed;

void AddFeed() {
    SdlEvents::UseHeadlessDrivers();
    s_feed = new FeedProvider;
    OsInputAddProvider(s_feed, 0);
}

OsInputEvent In(uint32_t kind, int32_t x = 0, int32_t y = 0, uint32_t value = 0, uint32_t flag = 0) {
    return OsInputEvent{kind, x, y, value, flag, nullptr};
}

// Payload words carry no type, so this table says which hold floats. A float missed here would
// print as its raw bits, 0.5 as 1056964608.
bool IsFloatWord(uint32_t id, size_t word) {
    switch (id) {
        case EVENT_PAD_AXIS: return word >= 2;
        case EVENT_MOUSE_RELATIVE:
        case EVENT_BUTTON_DOWN:
        case EVENT_MOUSE_MOVE:
        case EVENT_BUTTON_UP: return word == 2 || word == 3;
        case EVENT_WHEEL: return word == 0 || word == 2 || word == 3;
        case EVENT_TOUCH_DOWN:
        case EVENT_TOUCH_MOVE:
        case EVENT_TOUCH_UP: return word == 1 || word == 2;
        default: return false;
    }
}

// "id {words}", floats to four places.
std::string Text(uint32_t id, const void* payload, uint32_t bytes) {
    std::string text = std::to_string(id) + " {";
    for (uint32_t i = 0; i + 4 <= bytes; i += 4) {
        uint32_t word;
        memcpy(&word, (const uint8_t*)payload + i, 4);
        if (i) text += " ";
        if (IsFloatWord(id, i / 4)) {
            float f;
            memcpy(&f, &word, 4);
            // Rounding hides small float errors, and adding 0.0f turns a negative zero into plain
            // 0, which %g would print as -0. Infinity skips this and prints as inf, which some
            // events carry in place of a position.
            if (std::isfinite(f)) f = roundf(f * 10000) / 10000 + 0.0f;
            char buffer[32];
            snprintf(buffer, sizeof(buffer), "%g", f);
            text += buffer;
        } else {
            text += std::to_string(word);
        }
    }
    return text + "}";
}

// EvtQueueNext signals the end with null, so an event without payload, such as 28 {}, must still
// come back with a pointer or the loop would stop at it. The text is built before the read ends,
// while the payload can still be read.
std::vector<std::string> Drain(EvtQueue* queue) {
    std::vector<std::string> out;
    EvtQueueReader reader;
    EvtQueueBeginRead(queue, &reader);
    uint32_t id, bytes;
    bool source;
    while (const void* payload = EvtQueueNext(&reader, &id, &bytes, &source)) out.push_back(Text(id, payload, bytes));
    EvtQueueEndRead(&reader);
    return out;
}

std::vector<std::string> Pump(EvtQueue* queue) {
    EvtOsPump(queue);
    return Drain(queue);
}

using Events = std::vector<std::string>;

// Positions in the wanted text are fractions of the client area, with y counted from the bottom.
// At 200 x 100 a move to (50, 49) gives 50 / 200 = 0.25 and (99 - 49) / 100 = 0.5. Relative motion
// has no such offset, so (20, -10) gives 0.1 and 0.1.
struct ConvertCase {
    const char* name;
    // Held buttons, modifier keys and contacts appear as bit masks. Left counts 1 and right 4,
    // together 5; Shift counts 4 and Ctrl adds 2 for 6; contacts 3 and 0 give 8 + 1 = 9. A release
    // carries the mask that remains after it.
    OsInputEvent in;
    // Empty when the record must produce nothing, as for a second press of a held button, a
    // release of something already up or a number past the table. Print Screen goes the other way:
    // its lone release yields a press and a release.
    Events want;
};

// One session, in order: each case starts from the state the ones before it left.
const ConvertCase CONVERT_CASES[] = {
    {"client area 200 x 100", In(OS_INPUT_KIND_SIZE, 200, 100), {"39 {200 100}"}},
    {"mouse move", In(OS_INPUT_KIND_MOUSE_MOVE, 50, 49), {"32 {5 0 0.25 0.5 0 0}"}},
    {"a move to the same place", In(OS_INPUT_KIND_MOUSE_MOVE, 50, 49), {}},
    {"left button down", In(OS_INPUT_KIND_BUTTON_DOWN, 100, 74, OS_INPUT_BUTTON_LEFT), {"30 {0 0 0.5 0.25 1 0}"}},
    {"left pressed again", In(OS_INPUT_KIND_BUTTON_DOWN, 10, 10, OS_INPUT_BUTTON_LEFT), {}},
    {"right double click", In(OS_INPUT_KIND_BUTTON_DOWN, 100, 74, OS_INPUT_BUTTON_RIGHT, 1), {"30 {2 1 0.5 0.25 5 0}"}},
    {"wheel a notch back", In(OS_INPUT_KIND_WHEEL, 0, 99, (uint32_t)-120), {"34 {-120 0 0 0 5 0}"}},
    {"right up", In(OS_INPUT_KIND_BUTTON_UP, 100, 74, OS_INPUT_BUTTON_RIGHT), {"33 {2 0 0.5 0.25 1 0}"}},
    {"right up again", In(OS_INPUT_KIND_BUTTON_UP, 100, 74, OS_INPUT_BUTTON_RIGHT), {}},
    {"a sixth button", In(OS_INPUT_KIND_BUTTON_DOWN, 0, 0, OS_INPUT_BUTTONS), {}},
    {"capture lost with left held", In(OS_INPUT_KIND_CAPTURE_LOST), {"33 {0 0 0.5 0.25 0 0}"}},
    {"relative motion", In(OS_INPUT_KIND_RAW_MOTION, 20, -10), {"29 {5 0 0.1 0.1 0 0}"}},
    {"Shift down", In(OS_INPUT_KIND_KEY_DOWN, 0, 0, OS_INPUT_KEY_SHIFT), {"26 {2 0 4}"}},
    {"A down", In(OS_INPUT_KIND_KEY_DOWN, 0, 0, 'A'), {"26 {65 0 4}"}},
    {"A repeats", In(OS_INPUT_KIND_KEY_DOWN, 0, 0, 'A', 1), {"26 {65 16384 4}"}},
    {"the character it types", In(OS_INPUT_KIND_CHAR, 0, 0, 0x10041, 1), {"3 {65 16384 4}"}},
    {"A up", In(OS_INPUT_KIND_KEY_UP, 0, 0, 'A', 1), {"27 {65 16384 4}"}},
    {"A up again", In(OS_INPUT_KIND_KEY_UP, 0, 0, 'A', 1), {}},
    {"Print Screen, whose press is never reported",
     In(OS_INPUT_KIND_KEY_UP, 0, 0, OS_INPUT_KEY_PRINT_SCREEN, 1),
     {"26 {16 0 4}", "27 {16 16384 4}"}},
    {"Ctrl down", In(OS_INPUT_KIND_KEY_DOWN, 0, 0, OS_INPUT_KEY_CTRL), {"26 {1 0 6}"}},
    {"window deactivated with Ctrl and Shift held",
     In(OS_INPUT_KIND_WINDOW_ACTIVATE, 0, 0, 0),
     {"27 {1 0 0}", "27 {2 0 0}"}},
    {"Shift released after that", In(OS_INPUT_KIND_KEY_UP, 0, 0, OS_INPUT_KEY_SHIFT, 1), {}},
    {"window activated", In(OS_INPUT_KIND_WINDOW_ACTIVATE, 0, 0, 1), {}},
    {"a key beyond the table", In(OS_INPUT_KIND_KEY_DOWN, 0, 0, OS_INPUT_KEYS), {}},
    {"focus lost", In(OS_INPUT_KIND_FOCUS_LOST), {"28 {}"}},
    {"focus gained", In(OS_INPUT_KIND_FOCUS_GAINED), {"38 {}"}},
    {"application deactivated", In(OS_INPUT_KIND_APP_ACTIVATE, 0, 0, 0), {"0 {0}"}},
    {"application activated", In(OS_INPUT_KIND_APP_ACTIVATE, 0, 0, 7), {"0 {1}"}},
    {"DPI changed", In(OS_INPUT_KIND_DPI_CHANGED, 120, 144), {"10 {120 144}"}},
    {"window moved", In(OS_INPUT_KIND_WINDOW_MOVE, -5, 10), {"35 {4294967291 10}"}},
    {"touch down", In(OS_INPUT_KIND_TOUCH_DOWN, 100, 49, 3), {"43 {3 0.5 0.5 0 8}"}},
    {"the same contact down again", In(OS_INPUT_KIND_TOUCH_DOWN, 100, 49, 3), {}},
    {"touch move", In(OS_INPUT_KIND_TOUCH_MOVE, 50, 74, 3), {"44 {3 0.25 0.25 0 8}"}},
    {"second contact down", In(OS_INPUT_KIND_TOUCH_DOWN, 0, 99, 0), {"43 {0 0 0 0 9}"}},
    {"up of a contact never down", In(OS_INPUT_KIND_TOUCH_UP, 0, 0, 5), {}},
    {"a 33rd contact", In(OS_INPUT_KIND_TOUCH_DOWN, 0, 0, 32), {}},
    {"second contact up", In(OS_INPUT_KIND_TOUCH_UP, 0, 99, 0), {"45 {0 0 0 0 8}"}},
    {"touch cancelled", In(OS_INPUT_KIND_TOUCH_CANCEL), {"45 {3 inf inf 0 0}"}},
    {"up after the cancel", In(OS_INPUT_KIND_TOUCH_UP, 0, 0, 3), {}},
    {"mouse left the window", In(OS_INPUT_KIND_MOUSE_LEAVE), {"31 {}"}},
    {"application message", In(OS_INPUT_KIND_APP_MSG), {"8 {}"}},
    {"application message 2", In(OS_INPUT_KIND_APP_MSG2), {"9 {}"}},
    {"candidates closed", In(OS_INPUT_KIND_IME_CAND_CLOSE), {"17 {}"}},
    {"reading closed", In(OS_INPUT_KIND_IME_READING_CLOSE), {"22 {}"}},
    {"on-screen keyboard closed", In(OS_INPUT_KIND_TEXT_INPUT_CLOSED), {"37 {}"}},
    {"input-method character", In(OS_INPUT_KIND_IME_CHAR, 0, 0, 0x3042), {"19 {12354 0 0}"}},
    {"input-method state", In(OS_INPUT_KIND_IME_STATE, 1, 2, 3), {"20 {1 2 3}"}},
    {"input-method selection", In(OS_INPUT_KIND_IME_SELECTION, 1, 0, 4, 9), {"23 {1 4 9}"}},
    {"device change", In(OS_INPUT_KIND_DEVICE_CHANGE, 0, 0, 1), {}},
    {"window timer", In(OS_INPUT_KIND_TIMER), {}},
    {"a kind past the last", In(OS_INPUT_KINDS), {}},
    {"client area of no width", In(OS_INPUT_KIND_SIZE, 0, 0), {"39 {0 0}"}},
    {"a move then lands at 0", In(OS_INPUT_KIND_MOUSE_MOVE, 30, 30), {"32 {5 0 0 0 0 0}"}},
};

// The cases share one queue and one conversion state, so moving or removing one can change what
// later ones give. Losing capture, for example, releases the left button at (0.5, 0.25), the place
// of the last accepted button event. The final move expects 0 because the client size became 0 x 0
// just before. The pair read at the end matches the last two words of the input-method state case.
TEST(EvtOs, InputRecordsBecomeEvents) {
    EXPECT_IN_CHILD({
        AddFeed();
        EvtQueue queue;
        for (const ConvertCase& c : CONVERT_CASES) {
            SCOPED_TRACE(c.name);
            s_feed->pending = {c.in};
            // Some values change on the way: the character 0x10041 keeps its low 16 bits and reads
            // 65, an activation value of 7 becomes 1, and a window x of -5 prints as the unsigned
            // word 4294967291.
            EXPECT_EQ(Pump(&queue), c.want);
        }
        EXPECT_EQ(EventGetInputPairFirst(), 2u);
        EXPECT_EQ(EventGetInputPairSecond(), 3u);
    });
}

// An input method's block: the header words, then data bytes 'a', 'b', ...
OsInputEvent Block(uint32_t kind, uint32_t allocated, std::vector<uint32_t> header, uint32_t dataBytes) {
    // The allocated size is given apart from the header and is not written into the record, so a
    // case can claim more data than its block holds.
    uint8_t* block = (uint8_t*)MEM_ALLOC(allocated);
    memcpy(block, header.data(), header.size() * 4);
    for (uint32_t i = 0; i < dataBytes; ++i) block[header.size() * 4 + i] = (uint8_t)('a' + i);
    OsInputEvent event = In(kind);
    event.reserved = block;
    return event;
}

// The last header word counts the data bytes. A composition has two counts, 4 and 8, and their sum
// 12 is added to the payload as a word of its own. Spare bytes at the end of a block are not sent.
// In the refused composition both counts are 0xFFFFFFFF; added in 32 bits to the 32 header bytes
// they would wrap to 30, which seems to fit in 40, so the bounds check must not wrap.
TEST(EvtOs, InputMethodBlocksBecomePayloads) {
    EXPECT_IN_CHILD({
        AddFeed();
        EvtQueue queue;
        s_feed->pending = {
            Block(OS_INPUT_KIND_IME_CAND_OPEN, 40, {1, 2, 3, 4, 5, 6, 7, 4}, 4),
            Block(OS_INPUT_KIND_IME_READING, 24, {1, 2, 3, 8}, 8),
            Block(OS_INPUT_KIND_IME_COMPOSITION, 48, {1, 2, 3, 4, 5, 6, 4, 8}, 12),
            // Headers that name more than the block holds give nothing.
            Block(OS_INPUT_KIND_IME_CAND_CHANGE, 40, {1, 2, 3, 4, 5, 6, 7, 100000}, 8),
            Block(OS_INPUT_KIND_IME_COMPOSITION, 40, {1, 2, 3, 4, 5, 6, 0xFFFFFFFF, 0xFFFFFFFF}, 8),
            In(OS_INPUT_KIND_IME_CAND_CHANGE),  // no block attached
        };
        EvtOsPump(&queue);
        EvtQueueReader reader;
        EvtQueueBeginRead(&queue, &reader);
        uint32_t id, bytes;
        bool source;
        std::vector<std::pair<uint32_t, std::string>> got;
        while (const void* payload = EvtQueueNext(&reader, &id, &bytes, &source))
            got.emplace_back(id, std::string((const char*)payload, bytes));
        EvtQueueEndRead(&reader);
        auto words = [](std::vector<uint32_t> w, const char* data) {
            // The header goes in by length because its words contain zero bytes, while the data is
            // text that ends at its terminator.
            return std::string((const char*)w.data(), w.size() * 4) + data;
        };
        std::vector<std::pair<uint32_t, std::string>> want = {
            {EVENT_IME_CAND_OPEN, words({1, 2, 3, 4, 5, 6, 7, 4}, "abcd")},
            {EVENT_IME_READING, words({1, 2, 3, 8}, "abcdefgh")},
            {EVENT_IME_COMPOSITION, words({1, 2, 3, 4, 5, 6, 4, 8, 12}, "abcdefghijkl")},
        };
        EXPECT_EQ(got, want);
    });
}

// A pump reports what differs from the last one, so an unchanged pad gives nothing. Axes are
// scaled so that -32768 gives -1 and 32767 gives 1, and the button numbers are not SDL's own. On
// unplugging, axes return to 0 and held buttons go up before event 12, so a handler that tracks
// buttons is not left with one stuck.
TEST(EvtOs, GamepadsReportChangesAndReleaseEverythingBeforeTheUnplug) {
    EXPECT_IN_CHILD({
        SdlEvents::UseHeadlessDrivers();
        EvtQueue queue;
        EXPECT_EQ(Pump(&queue), Events{});
        ASSERT_EQ(OsInputGamepadState(0), 2u);
        SdlEvents::VirtualPad pad = SdlEvents::AttachPad();
        ASSERT_NE(pad.joystick, nullptr);
        EXPECT_EQ(Pump(&queue), Events{"11 {0}"});

        SDL_JoystickSetVirtualButton(pad.joystick, SDL_CONTROLLER_BUTTON_A, 1);
        SDL_JoystickSetVirtualButton(pad.joystick, SDL_CONTROLLER_BUTTON_DPAD_UP, 1);
        SDL_JoystickSetVirtualAxis(pad.joystick, SDL_CONTROLLER_AXIS_RIGHTX, -32768);
        SDL_JoystickSetVirtualAxis(pad.joystick, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
        EXPECT_EQ(Pump(&queue), (Events{"13 {0 1 -1 0}", "13 {0 2 1 0}", "14 {0 1}", "14 {0 9}", "14 {0 15}"}));
        EXPECT_EQ(Pump(&queue), Events{});  // nothing changed

        SDL_JoystickSetVirtualButton(pad.joystick, SDL_CONTROLLER_BUTTON_DPAD_UP, 0);
        EXPECT_EQ(Pump(&queue), Events{"15 {0 15}"});

        // Unplugged with A held, the stick pushed and the trigger pulled.
        SdlEvents::DetachPad(pad);
        EXPECT_EQ(Pump(&queue), (Events{"13 {0 1 0 0}", "13 {0 2 0 0}", "15 {0 1}", "15 {0 9}", "12 {0}"}));
        EXPECT_EQ(Pump(&queue), Events{});
    });
}

HWindow s_window;

intptr_t GameWindowProc(void*, const WindowMsg* m) {
    if (m->message == WM_DESTROY) WindowPostQuitMessage(0);  // as the UI root's window does
    return OsInputHandleMessage(m->window, m->message, m->wParam, m->lParam);
}

// The key number follows the scancode, so the key that types A at the US Q position reports 81,
// 'Q'. Closing takes two pumps: the first handles the close request and destroys the window, which
// posts the quit message; the second turns that message into event 6 and closes the queue.
TEST(EvtOs, WindowMessagesArriveAndTheWindowsEndIsTheQuitEvent) {
    EXPECT_IN_CHILD({
        SdlEvents::UseHeadlessDrivers();
        s_window = WindowCreate("Game", 200, 100, true, GameWindowProc, nullptr);
        ASSERT_NE(s_window, nullptr);
        EvtQueue queue;
        Pump(&queue);
        SdlEvents::WindowEvent(s_window, SDL_WINDOWEVENT_FOCUS_GAINED);
        SdlEvents::Key(s_window, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, true);
        SdlEvents::Key(s_window, SDL_SCANCODE_Q, SDLK_a, KMOD_LSHIFT, true);  // AZERTY's A on the US Q key
        SdlEvents::Key(s_window, SDL_SCANCODE_Q, SDLK_a, KMOD_LSHIFT, false);
        EXPECT_EQ(Pump(&queue), (Events{"0 {1}", "38 {}", "26 {2 0 4}", "26 {81 0 4}", "27 {81 16384 4}"}));

        SdlEvents::WindowEvent(s_window, SDL_WINDOWEVENT_CLOSE);
        EXPECT_EQ(Pump(&queue), Events{});  // the close request is read: the window goes
        EXPECT_FALSE(WindowIsValid(s_window));
        EXPECT_EQ(Pump(&queue), Events{"6 {}"});
        EXPECT_TRUE(queue.m_flags & EVT_QUEUE_CLOSED);
    });
}

// --- The input state, as the event loop delivers -------------------------------------------

uint64_t s_us = 1000000;
uint64_t FakeUs() { return ++s_us; }
uint32_t FakeMs() { return (uint32_t)(s_us / 1000); }
uint32_t Turn() { return FakeExeIdleTurn(FakeMs(), 1); }

EventContext* s_context;
EventHandler s_onStart;

void LogEvent(const EventRecord* event, const void* payload) { CallLogAdd(Text(event->id, payload, event->bytes)); }

void LogKeyState(const EventRecord* event, const void* payload) {
    uint32_t key;
    memcpy(&key, payload, 4);
    // The range test comes first because EventIsKeyDown asserts on a key past the table, and key
    // 5000 is posted while this handler is registered. Such a key is logged as up.
    CallLogAdd(Text(event->id, payload, event->bytes) + (key < OS_INPUT_KEYS && EventIsKeyDown(key) ? " down" : " up"));
}

void LogButtonState(const EventRecord* event, const void* payload) {
    uint32_t button;
    memcpy(&button, payload, 4);
    bool down = button < OS_INPUT_BUTTONS && EventIsButtonDown(button);
    CallLogAdd(Text(event->id, payload, event->bytes) + (down ? " down" : " up"));
}

// Runs as the context's start handler, where the context is active, and keeps the pointer so that
// a test can post straight to its queue.
void Start(const EventRecord*, const void*) {
    s_context = EventContextGetActive();
    EventSetFrameRate(0);
    // The test's own handler gets null for both arguments, so it must not read them.
    if (s_onStart) s_onStart(nullptr, nullptr);
}

void CreateAndStart(EventHandler onStart) {
    EventTestSetClock(FakeMs, FakeUs);
    s_onStart = onStart;
    EventCreate(Start, 0, nullptr, nullptr);
    Turn();
    // Drops what starting up logged, so the first Feed returns just its own events.
    CallLogTake();
}

// One turn both pumps the records and delivers their events, so the handlers have logged before
// the log is taken. An event raised by a handler can come out in the next Feed, as the start of a
// capture does.
std::vector<std::string> Feed(std::vector<OsInputEvent> events) {
    s_feed->pending = events;
    Turn();
    return CallLogTake();
}

// Events posted straight to the queue skip the conversion, so the input state has to check them
// itself. Releases and a DPI event cut to 4 bytes, and a press of key 5000, must change nothing:
// the Right key and middle button stay down and the DPI stays 120.
TEST(EvtOs, TheInputStateFollowsTheDeliveredEvents) {
    EXPECT_IN_CHILD({
        AddFeed();
        CreateAndStart([](const EventRecord*, const void*) {
            EventAddHandler(EVENT_KEY_DOWN, LogKeyState, 0);
            EventAddHandler(EVENT_KEY_UP, LogKeyState, 0);
            EventAddHandler(EVENT_BUTTON_DOWN, LogButtonState, 0);
            EventAddHandler(EVENT_BUTTON_UP, LogButtonState, 0);
        });
        uint32_t x, y;
        EventGetDpi(&x, &y);
        EXPECT_EQ(x, 96u);
        EXPECT_EQ(y, 96u);
        EventGetClientSize(&x, &y);
        EXPECT_EQ(x, 0u);
        EXPECT_EQ(y, 0u);

        // Handlers see the state their own event leaves.
        EXPECT_EQ(Feed({In(OS_INPUT_KIND_SIZE, 200, 100), In(OS_INPUT_KIND_DPI_CHANGED, 120, 144),
                        In(OS_INPUT_KIND_KEY_DOWN, 0, 0, OS_INPUT_KEY_RIGHT),
                        In(OS_INPUT_KIND_BUTTON_DOWN, 100, 74, OS_INPUT_BUTTON_MIDDLE)}),
                  (Events{"26 {30 0 0} down", "30 {1 0 0.5 0.25 2 0} down"}));
        EventGetDpi(&x, &y);
        EXPECT_EQ(x, 120u);
        EXPECT_EQ(y, 144u);
        EventGetClientSize(&x, &y);
        EXPECT_EQ(x, 200u);
        EXPECT_EQ(y, 100u);
        EXPECT_TRUE(EventIsKeyDown(OS_INPUT_KEY_RIGHT));
        EXPECT_TRUE(EventIsButtonDown(OS_INPUT_BUTTON_MIDDLE));

        // Events as a recording could hold them: short, or naming keys past the table.
        uint32_t word = OS_INPUT_KEY_RIGHT;
        uint32_t farKey[3] = {5000, 0, 0};
        EvtQueuePost(&s_context->m_queue, EVENT_KEY_UP, sizeof(word), &word);
        EvtQueuePost(&s_context->m_queue, EVENT_KEY_DOWN, sizeof(farKey), farKey);
        EvtQueuePost(&s_context->m_queue, EVENT_DPI, sizeof(word), &word);
        EvtQueuePost(&s_context->m_queue, EVENT_BUTTON_UP, sizeof(word), &word);
        Turn();
        CallLogTake();
        EXPECT_TRUE(EventIsKeyDown(OS_INPUT_KEY_RIGHT));
        EXPECT_TRUE(EventIsButtonDown(OS_INPUT_BUTTON_MIDDLE));
        EventGetDpi(&x, &y);
        EXPECT_EQ(x, 120u);

        EXPECT_EQ(Feed({In(OS_INPUT_KIND_KEY_UP, 0, 0, OS_INPUT_KEY_RIGHT, 1),
                        In(OS_INPUT_KIND_BUTTON_UP, 100, 74, OS_INPUT_BUTTON_MIDDLE)}),
                  (Events{"27 {30 16384 0} up", "33 {1 0 0.5 0.25 0 0} up"}));
        EXPECT_FALSE(EventIsKeyDown(OS_INPUT_KEY_RIGHT));
        EXPECT_FALSE(EventIsButtonDown(OS_INPUT_BUTTON_MIDDLE));
    });
}

// A capture is granted for a button that is held at that moment. Other buttons return early
// because the right one is pressed later in the test, while the left is captured.
void CaptureOnLeftDown(const EventRecord* event, const void* payload) {
    LogEvent(event, payload);
    uint32_t button;
    memcpy(&button, payload, 4);
    if (button != OS_INPUT_BUTTON_LEFT) return;
    EXPECT_FALSE(EventCaptureMouse(OS_INPUT_BUTTON_RIGHT));  // not held
    EXPECT_TRUE(EventCaptureMouse(OS_INPUT_BUTTON_LEFT));
}

// The press at (100, 74) sets the start of the capture to (0.5, 0.25), and the release at (150,
// 10) still reports that place. In between, a move record holds a distance, so -40 becomes -40 /
// 200 = -0.2, and the right press has inf for x. Event 5 carries 0 when the capture starts and 1
// just before the release that ends it. Right is still held then, which leaves the mask at 4.
TEST(EvtOs, ACapturedButtonMovesRelativelyUntilItGoesUp) {
    EXPECT_IN_CHILD({
        AddFeed();
        HWindow window = WindowCreate("Game", 200, 100, true, GameWindowProc, nullptr);
        ASSERT_NE(window, nullptr);
        SdlEvents::WindowEvent(window, SDL_WINDOWEVENT_FOCUS_GAINED);  // capture needs the focus
        CreateAndStart([](const EventRecord*, const void*) {
            EventAddHandler(EVENT_CAPTURE, LogEvent, 0);
            EventAddHandler(EVENT_MOUSE_RELATIVE, LogEvent, 0);
            EventAddHandler(EVENT_MOUSE_MOVE, LogEvent, 0);
            EventAddHandler(EVENT_BUTTON_DOWN, CaptureOnLeftDown, 0);
            EventAddHandler(EVENT_BUTTON_UP, LogEvent, 0);
            EventAddHandler(EVENT_WHEEL, LogEvent, 0);
        });
        EXPECT_EQ(Feed({In(OS_INPUT_KIND_SIZE, 200, 100), In(OS_INPUT_KIND_BUTTON_DOWN, 100, 74)}),
                  Events{"30 {0 0 0.5 0.25 1 0}"});
        // While captured, moves are relative, a press has no position and the wheel is
        // ignored; the captured button's release ends the capture where it began.
        EXPECT_EQ(Feed({In(OS_INPUT_KIND_RAW_MOTION, 20, 10), In(OS_INPUT_KIND_MOUSE_MOVE, -40, 0),
                        In(OS_INPUT_KIND_BUTTON_DOWN, 0, 0, OS_INPUT_BUTTON_RIGHT), In(OS_INPUT_KIND_WHEEL, 0, 0, 120),
                        In(OS_INPUT_KIND_BUTTON_UP, 150, 10)}),
                  (Events{"5 {0}", "29 {5 0 0.1 -0.1 1 0}", "29 {5 0 -0.2 0 1 0}", "30 {2 0 inf 0.25 5 0}", "5 {1}",
                          "33 {0 0 0.5 0.25 4 0}"}));
        EXPECT_EQ(Feed({In(OS_INPUT_KIND_MOUSE_MOVE, 50, 49), In(OS_INPUT_KIND_BUTTON_UP, 50, 49, 2)}),
                  (Events{"32 {5 0 0.25 0.5 4 0}", "33 {2 0 0.25 0.5 0 0}"}));
    });
}

TEST(EvtOs, QueriesOutOfRangeAreFatal) {
    EXPECT_DEATH(EventIsKeyDown(OS_INPUT_KEYS), "Assertion: key < KEYS\n");
    EXPECT_DEATH(EventIsKeyToggled(OS_INPUT_KEYS), "Assertion: key < KEYS\n");
    EXPECT_DEATH(EventIsButtonDown(OS_INPUT_BUTTONS), "Assertion: button < BUTTONS\n");
}

// With another button held, asking for one that is up returns false. With no button delivered at
// all, as in this start handler, the assertion on the empty mask stops the process instead.
TEST(EvtOs, CapturingWithNoButtonDeliveredIsFatal) {
    EXPECT_DEATH(CreateAndStart([](const EventRecord*, const void*) { EventCaptureMouse(OS_INPUT_BUTTON_LEFT); }),
                 "Assertion: s_asyncState.buttonState\n");
}

}  // namespace
