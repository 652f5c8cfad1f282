// The frame system's shared vocabulary: message and notification numbers, the state and
// style bits, the frame procedure and its header, and the payloads of the messages the
// frame core sends itself. Messages owned by later parts (pointer, keys, layout, ...) get
// their payload records beside those parts.
#pragma once

#include <cstdint>

// A frame procedure. Answers travel through p2 or through the records p1 points to; a
// procedure passes every message it does not consume to FrameDefProc.
struct FrameMsgHdr;
typedef void (*FrameProc)(const FrameMsgHdr* hdr, void* p1, void* p2);

// Built for every delivery.
struct FrameMsgHdr {
    uint32_t frameId;  // 0 for the class load, create and unload messages
    uint32_t msgId;
    uintptr_t* param;  // the receiving class's own word in the frame's class stack, or null
    uint32_t style;    // the frame's style word
    uint32_t classFlags;
    uint32_t reserved;  // the receiving class's index (0 = base): FrameDefProc continues below it
};

// Class entry flags: bits 0 to 30 belong to the class (FrameSubclass changes them).
constexpr uint32_t CLASS_FLAG_DISPATCHABLE = 0x80000000u;

// The frame system's own messages. Ids from FRAME_MSG_EX up are numbered per class by the
// controls and windows; UI notifications on the bus are UI_MSG_BASE + n. "Global" ones go
// over the bus to subscribers rather than to one frame.
enum FrameMsg : uint32_t {
    FRAME_MSG_CONTENT_REQUEST = 1,
    FRAME_MSG_ACTIVATE = 2,  // p1 1 activated, 0 deactivated
    FRAME_MSG_CHAR = 3,
    FRAME_MSG_CLASS_CREATE = 4,  // p1 FrameClassCreateMsg
    FRAME_MSG_CLASS_LOAD = 5,
    FRAME_MSG_CLASS_UNLOAD = 6,
    FRAME_MSG_CLOSE_QUERY = 7,  // p2 u32* veto
    FRAME_MSG_CONTENT_BUILD = 8,
    FRAME_MSG_CREATE = 9,  // p1 points at the class's create parameter
    FRAME_MSG_CREATED = 10,
    FRAME_MSG_DESTROY = 11,
    FRAME_MSG_ENABLE = 12,                // p1 enable
    FRAME_MSG_GAMEPAD_CONNECTED = 13,     // global
    FRAME_MSG_GAMEPAD_DISCONNECTED = 14,  // global
    FRAME_MSG_GAMEPAD_ACTION = 15,
    FRAME_MSG_GAMEPAD_AXIS = 16,
    FRAME_MSG_GAMEPAD_BUTTON_DOWN = 17,
    FRAME_MSG_GAMEPAD_BUTTON_UP = 18,
    FRAME_MSG_GAMEPAD_SNAP = 19,
    FRAME_MSG_GAMEPAD_FLICK = 20,
    FRAME_MSG_GET_INSETS = 21,
    FRAME_MSG_HIT_TEST_CLIENT = 22,
    FRAME_MSG_HIT_TEST = 23,
    FRAME_MSG_IME_CAND_CHANGE = 24,
    FRAME_MSG_IME_CAND_CLOSE = 25,
    FRAME_MSG_IME_CAND_OPEN = 26,
    FRAME_MSG_IME_STATE = 27,
    FRAME_MSG_IME_READING_CLOSE = 28,
    FRAME_MSG_IME_READING = 29,
    FRAME_MSG_IME_SELECTION = 30,
    FRAME_MSG_IME_COMPOSITION = 31,
    FRAME_MSG_KEY_DOWN = 32,
    FRAME_MSG_KEY_FOCUS = 33,
    FRAME_MSG_KEY_UP = 34,
    FRAME_MSG_OPACITY = 35,
    FRAME_MSG_MOUSE_DOWN = 36,
    FRAME_MSG_MOUSE_FOCUS = 37,
    FRAME_MSG_DRAG_END = 38,
    FRAME_MSG_DRAG_MOVE = 39,
    FRAME_MSG_DROP = 40,
    FRAME_MSG_DRAG_TARGET = 41,
    FRAME_MSG_DRAG_OVER = 42,
    FRAME_MSG_NONCLIENT_STATE = 43,
    FRAME_MSG_MOUSE_MOVE = 44,
    FRAME_MSG_MOUSE_LOOK = 45,
    FRAME_MSG_MOUSE_UP = 46,
    FRAME_MSG_MOUSE_WHEEL = 47,
    FRAME_MSG_MOUSE_HWHEEL = 48,
    FRAME_MSG_NOTIFY = 49,       // p1 FrameNotifyMsg: a child's notification
    FRAME_MSG_NOTIFY_SELF = 50,  // p1 FrameNotifyMsg, p2 u32* consumed
    FRAME_MSG_NONCLIENT_TOGGLE = 51,
    FRAME_MSG_PLACED = 52,
    FRAME_MSG_RENDER_3D = 53,
    FRAME_MSG_SHOW = 54,  // p1 show
    FRAME_MSG_SIZED = 55,
    FRAME_MSG_MEASURE = 56,
    FRAME_MSG_TEXT_STYLE = 57,
    FRAME_MSG_TEXT_RESOLVED = 58,
    FRAME_MSG_TIMER = 59,  // p1 FrameTimerMsg
    FRAME_MSG_TOUCH_CANCEL = 60,
    FRAME_MSG_TOUCH_DOWN = 61,
    FRAME_MSG_TOUCH_MOVE = 62,
    FRAME_MSG_TOUCH_UP = 63,
    FRAME_MSG_MOVE_BEGIN = 64,
    FRAME_MSG_MOVE_END = 65,
    FRAME_MSG_SIZE_BEGIN = 66,
    FRAME_MSG_SIZE_END = 67,
    FRAME_MSG_AFTER_TICK = 68,           // global, p1 FrameAfterTickMsg
    FRAME_MSG_TICK = 69,                 // global, p1 FrameTickMsg
    FRAME_MSG_GAMEPAD_STATE = 70,        // global
    FRAME_MSG_GAMEPAD_CURSOR = 71,       // global
    FRAME_MSG_GAMEPAD_MAPPING = 72,      // global
    FRAME_MSG_GAMEPAD_MODIFIER = 73,     // global
    FRAME_MSG_IME_LANGUAGE = 74,         // global
    FRAME_MSG_KEY_REMAP = 75,            // global: the key remap table changed; p1 and p2 null
    FRAME_MSG_UI_SCALE = 76,             // global
    FRAME_MSG_CURSOR_SHOWN = 77,         // global
    FRAME_MSG_MOUSE_FOCUS_CHANGED = 78,  // global
    FRAME_MSG_APP_EVENT = 79,            // global, p1 FrameAppEventMsg
    FRAME_MSG_TRANSACTION = 80,          // global
    FRAME_MSG_PREPARE = 81,              // global, p1 float* render elapsed seconds
    FRAME_MSG_DRAWN = 82,                // global
    FRAME_MSG_SCREEN_METRICS = 83,       // global
    FRAME_MSG_TIP_SHOW = 84,             // global
    FRAME_MSG_EX = 85                    // the first id of the controls and windows; the count of ours
};

// The name of a built-in message for logs and test transcripts ("FRAME_MSG_TIMER"); null
// for 0 and ids from FRAME_MSG_EX up.
const char* FrameMsgName(uint32_t msgId);

// Notification ids: ours are 1 to 6, the controls and windows number theirs from
// FRAME_NOTIFY_EX.
enum FrameNotify : uint32_t {
    FRAME_NOTIFY_CLOSE_QUERY = 1,  // p2 u32* veto
    FRAME_NOTIFY_CREATED = 2,
    FRAME_NOTIFY_DESTROYING = 3,
    FRAME_NOTIFY_LAYOUT_REQUEST = 4,
    FRAME_NOTIFY_MOUSE_DOWN = 5,
    FRAME_NOTIFY_TOUCH_DOWN = 6,
    FRAME_NOTIFY_EX = 7
};

// UI notifications broadcast by the client's modules, and those local to one module.
constexpr uint32_t UI_MSG_BASE = 0x10000000u;
constexpr uint32_t UI_MSG_LOCAL_BASE = 0x20000000u;

// State word bits.
constexpr uint32_t FRAME_STATE_CHILD_OFFSET = 0x1;
constexpr uint32_t FRAME_STATE_CLIPPED = 0x2;  // counts as invisible
constexpr uint32_t FRAME_STATE_CREATED = 0x4;  // never cleared
constexpr uint32_t FRAME_STATE_DESTROYING = 0x8;
constexpr uint32_t FRAME_STATE_DISABLED = 0x10;
constexpr uint32_t FRAME_STATE_KEY_FOCUS = 0x20;
constexpr uint32_t FRAME_STATE_MOUSE_FOCUS = 0x40;
constexpr uint32_t FRAME_STATE_DRAG_TARGET = 0x80;
constexpr uint32_t FRAME_STATE_RESERVED = 0x100;  // set at creation, means nothing
constexpr uint32_t FRAME_STATE_HIDDEN = 0x200;    // counts as invisible
constexpr uint32_t FRAME_STATE_OWN_OPACITY = 0x400;
constexpr uint32_t FRAME_STATE_LAID_OUT = 0x800;
constexpr uint32_t FRAME_STATE_NO_RENDER_3D = 0x1000;
constexpr uint32_t FRAME_STATE_SIZE_NOTIFY = 0x2000;
constexpr uint32_t FRAME_STATE_HIDEABLE = 0x4000;
constexpr uint32_t FRAME_STATE_TITLE_A = 0x8000;  // title-bar states
constexpr uint32_t FRAME_STATE_TITLE_B = 0x10000;
constexpr uint32_t FRAME_STATE_TRANSPARENT = 0x20000;  // counts as invisible
constexpr uint32_t FRAME_STATE_INVISIBLE_MASK = FRAME_STATE_CLIPPED | FRAME_STATE_HIDDEN | FRAME_STATE_TRANSPARENT;
constexpr uint32_t FRAME_STATE_INITIAL = FRAME_STATE_HIDEABLE | FRAME_STATE_RESERVED;

// Style word bits the frame core reads; the higher bits belong to the classes.
constexpr uint32_t FRAME_STYLE_HIDDEN = 0x1;
constexpr uint32_t FRAME_STYLE_DISABLED = 0x2;
constexpr uint32_t FRAME_STYLE_EPHEMERAL = 0x8;
constexpr uint32_t FRAME_STYLE_MODAL = 0x10;
constexpr uint32_t FRAME_STYLE_POPUP = 0x20;
constexpr uint32_t FRAME_STYLE_RENDER_3D = 0x40;
constexpr uint32_t FRAME_STYLE_FILL = 0x80;
constexpr uint32_t FRAME_STYLE_OVERLAY = 0x400;

// p1 of FRAME_MSG_CLASS_CREATE. The class answers with its base class; baseCreateParam is
// preset to createParam, the others to null and 0.
struct FrameClassCreateMsg {
    uint32_t parentFrameId;  // 0 when the new frame has no parent
    uint32_t* style;         // the new frame's style word, writable
    void* createParam;
    FrameProc* baseProc;
    uint32_t* baseFlags;  // never CLASS_FLAG_DISPATCHABLE
    void** baseCreateParam;
};

// p1 of FRAME_MSG_NOTIFY_SELF and FRAME_MSG_NOTIFY.
struct FrameNotifyMsg {
    uint32_t frameId;    // the notifying frame
    uint32_t childCode;  // its child code, so a parent tells its children apart
    uint32_t notifyId;
    void* p1;
    void* p2;
};

// p1 of FRAME_MSG_TIMER.
struct FrameTimerMsg {
    uint32_t timerId;
    float elapsed;  // the time counted, at least the timer's duration
};

// p1 of FRAME_MSG_TICK.
struct FrameTickMsg {
    float smoothed;  // seconds
    float raw;
};

// p1 of FRAME_MSG_AFTER_TICK.
struct FrameAfterTickMsg {
    float smoothed;
    float raw;
    const void* afterFrame;  // the event loop's after-frame record
};

// p1 of FRAME_MSG_APP_EVENT.
struct FrameAppEventMsg {
    uint32_t code;
    uint32_t target;
    uint32_t bytes;
    const void* payload;
};
