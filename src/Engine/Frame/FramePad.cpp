// Gamepad navigation: settings, the binding table with its modifier pages, and the pad's
// buttons becoming actions, frame messages and key presses (tap and hold keys included).

#include "Engine/Frame/FramePad.h"

#include <algorithm>
#include <cmath>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Time.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameInput.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameMouseInternal.h"
#include "Engine/Frame/FramePadInternal.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTreePart.h"

// Turns pad events into navigation actions, frame messages, pointer clicks and key presses.
// FrGamepadOnEvent checks each record's size and hands it to ButtonDown, ButtonUp or Axis, all of
// which work on the shared s_pad. A press is remembered there, as a key in buttonKey or as a
// record in pending, so that the release undoes what the press did. FrGamepadTick has to run
// regularly: it sets the clock that clicks and idle checks compare against, and it turns pending
// records into hold keys. The top of the modifier stack selects the binding and axis page.
void FrGamepadInstallDefaults();
void FrGamepadTakeOver();

namespace {

using namespace IFrame;

FrameGamepadState& s_pad = FrGamepadState();

// Button -> navigation action: A accepts, B goes back, the pad's arrows move.
constexpr uint32_t ACTION_MAPPING[GAMEPAD_BUTTON_COUNT] = {0, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0,
                                                           0, 0, 6, 3, 5, 4, 0, 0, 0, 0};

// The stack must hold at least one entry, since back() on an empty vector is undefined. Resets in
// this file leave a single FRAME_GAMEPAD_MODIFIER_NONE, and ReleaseModifier does not erase index
// 0.
uint32_t TopModifier() { return s_pad.modifierStack.back(); }

void BroadcastModifier(uint32_t index, uint32_t on) {
    FrameGamepadModifierMsg msg = {index, on};
    FrameBroadcast(FRAME_MSG_GAMEPAD_MODIFIER, &msg, nullptr);
}

// With the latch on, a press toggles: while 1 is on, pressing 2 broadcasts 1 off and 2 on, and
// pressing 2 again broadcasts 2 off and leaves none. Without it, modifiers pile up while held, and
// the last one pressed counts.
void PressModifier(uint32_t index) {
    uint32_t top = TopModifier();
    if (s_pad.latch) {
        // The stack is changed before the broadcast, so a handler that asks for the active
        // modifier no longer finds the old one.
        s_pad.modifierStack.assign(1, FRAME_GAMEPAD_MODIFIER_NONE);
        if (top != FRAME_GAMEPAD_MODIFIER_NONE) BroadcastModifier(top, 0);
        if (top != index) {
            s_pad.modifierStack.push_back(index);
            BroadcastModifier(index, 1);
        }
        return;
    }
    // Only a repeat of the top modifier is dropped. A repeat of one further down is pushed a
    // second time, so the release has to remove every entry with that index.
    if (top == index) return;
    if (top != FRAME_GAMEPAD_MODIFIER_NONE) BroadcastModifier(top, 0);
    s_pad.modifierStack.push_back(index);
    BroadcastModifier(index, 1);
}

void ReleaseModifier(uint32_t index) {
    // Under the latch the press alone switches, so the release has nothing to undo.
    if (s_pad.latch) return;
    auto& stack = s_pad.modifierStack;
    bool wasTop = stack.back() == index;
    // Counting down keeps the indexes still to be visited valid after an erase, and stopping at 1
    // keeps the bottom entry.
    for (size_t i = stack.size(); i-- > 1;)
        if (stack[i] == index) stack.erase(stack.begin() + (long)i);
    // Only a change of the top is reported. From none, 1, 2, releasing 1 is silent because 2 stays
    // active; releasing 2 broadcasts 2 off and then 1 on again.
    if (!wasTop) return;
    BroadcastModifier(index, 0);
    if (stack.back() != FRAME_GAMEPAD_MODIFIER_NONE) BroadcastModifier(stack.back(), 1);
}

// Offers a message to the frames whose gamepad flags hold `flag` and that lie inside the
// top modal frame of this module, by depth layer from the highest down and in gamepad-list
// order within a layer, until one consumes it.
bool Offer(uint32_t msgId, uint32_t flag, void* p1) {
    struct Taker {
        int32_t layer;
        uint32_t order;
        uint32_t id;
    };
    // Ids are gathered before any message goes out, because a handler may destroy frames or change
    // their flags.
    std::vector<Taker> takers;
    Frame* modal = FrGamepadTopModal();
    uint32_t count = 0;
    // Tries ids upward from 1 and stops once as many frames were found as FrameLiveCount reports;
    // the fixed limit ends the walk in any case.
    for (uint32_t id = 1; count < FrameLiveCount() && id < 0x100000; ++id) {
        Frame* frame = FrameFromIdOrNull(id);
        if (!frame) continue;
        ++count;
        if (!(frame->gamepad.m_flags & flag)) continue;
        if (modal && !FrameIsAncestor(modal->msg.m_id, id)) continue;
        takers.push_back({FrameGetDepthLayer(frame), frame->gamepad.m_order, id});
    }
    std::sort(takers.begin(), takers.end(), [](const Taker& a, const Taker& b) {
        return a.layer != b.layer ? a.layer > b.layer : a.order < b.order;
    });
    for (const Taker& taker : takers) {
        Frame* frame = FrameFromIdOrNull(taker.id);
        // An earlier taker's handler may have destroyed this frame or cleared its flag since the
        // list was made.
        if (!frame || !(frame->gamepad.m_flags & flag)) continue;
        uint32_t consumed = 0;
        FrameSendRecord(frame, msgId, p1, &consumed);
        if (consumed) return true;
    }
    return false;
}

// The key a button presses: a modifier key as it is, else the active page's plain key;
// 0 for a tap/hold entry, whose choice waits for the release or the hold time.
uint32_t LookUp(uint32_t button, const FrameGamepadBinding** tapHold) {
    *tapHold = nullptr;
    // Modifier keys are read from page 0 whatever page is active, so a modifier button still gives
    // its modifier while another page is on. The test for a nonzero key keeps an unbound button
    // from matching a modifier slot that is 0.
    uint32_t key = s_pad.table[0][button].key;
    if (key && (key == s_pad.modifierKeys[1] || key == s_pad.modifierKeys[2])) return key;
    const FrameGamepadBinding& entry = s_pad.table[TopModifier()][button];
    // One of the two keys is enough to make this a tap/hold entry, and its plain key is then
    // ignored.
    if (entry.tapKey || entry.holdKey) {
        *tapHold = &entry;
        return 0;
    }
    return entry.key;
}

void PressKey(uint32_t key) { FrKeyPress(key, 0, FrKeyGetModifiers()); }

// What every pad input does first: the pad becomes the active one and, once the mouse has
// been idle long enough, takes the pointer.
void Input(uint32_t index) {
    FrameSetGamepadActive(true, (int32_t)index);
    s_pad.lastInputMs = s_pad.lastTickMs;
    s_pad.anyInput = true;
    // The signed difference survives a wrap of the millisecond counter. It also copes with mouse
    // activity later than the last tick: tick 1000 and activity 1010 give -10, which counts as not
    // idle.
    if ((int32_t)(s_pad.lastTickMs - FrameMouseGetState().lastActivityMs) > (int32_t)GAMEPAD_MOUSE_IDLE_MS)
        FrGamepadTakeOver();
}

MathVec2 CursorFraction() {
    MathVec2 fraction;
    FrameGetScreenFraction(&fraction, &s_pad.point);
    return fraction;
}

// Button A in cursor mode: a press of the pointer's left button at the cursor, a double
// click when it comes soon after the previous press.
void ClickDown() {
    if (s_pad.held) return;
    uint32_t now = s_pad.lastTickMs;
    // A press that completed a double click cannot start another one, so four quick presses give
    // single, double, single, double.
    bool doubleClick = s_pad.clickPaired && (int32_t)(now - s_pad.lastClickMs) < (int32_t)GAMEPAD_DOUBLE_CLICK_MS;
    s_pad.clickPaired = !doubleClick;
    s_pad.lastClickMs = now;
    s_pad.held = true;
    MathVec2 at = CursorFraction();
    // The mode is set before the press because FrMousePress searches by it: in gamepad mode it
    // takes the nearest frame within the cursor's radius, not only one exactly under the point.
    FrMouseSetInputMode(FRAME_INPUT_GAMEPAD);
    FrMousePress(&at, FRAME_BUTTON_LEFT, doubleClick);
}

// The default action walk: the gamepad focus and its descendants, depth first.
bool OfferActionToFocus(FrameGamepadActionMsg* msg) {
    Frame* focus = FrameFromIdOrNull(s_pad.focus);
    if (!focus) return false;
    std::vector<uint32_t> todo = {s_pad.focus};
    while (!todo.empty()) {
        uint32_t id = todo.back();
        todo.pop_back();
        Frame* frame = FrameFromIdOrNull(id);
        if (!frame) continue;
        if (frame->gamepad.m_flags & FRAME_GAMEPAD_ACTIONS) {
            uint32_t consumed = 0;
            FrameSendRecord(frame, FRAME_MSG_GAMEPAD_ACTION, msg, &consumed);
            if (consumed) return true;
            // The handler may have destroyed the frame without consuming the action, so it is
            // looked up again before its children are read.
            frame = FrameFromIdOrNull(id);
            if (!frame) continue;
        }
        std::vector<uint32_t> children;
        CFrameChildWalk walk(frame, false);
        while (Frame* child = walk.Next()) children.push_back(child->msg.m_id);
        // Pushed in reverse, so that the first child is popped first and its whole subtree is
        // served before the second child.
        todo.insert(todo.end(), children.rbegin(), children.rend());
    }
    return false;
}

// Tries the uses of a press in a fixed order: the cursor click, the navigation action, the button
// message, and last the bound key or tap/hold record. A click or a taken action ends the press
// there.
void ButtonDown(uint32_t index, uint32_t button) {
    Input(index);
    if (s_pad.cursorMode && button == 1) {
        ClickDown();
        return;
    }
    uint32_t action = ACTION_MAPPING[button];
    // Actions apply only without a modifier; with one active, the button goes straight to the
    // message and the modifier's binding page.
    if (action && TopModifier() == FRAME_GAMEPAD_MODIFIER_NONE) {
        bool taken = false;
        if (action == FRAME_GAMEPAD_ACTION_BACK) taken = FrMouseOnEscape();
        uint32_t focusId = FrameGetKeyFocus();
        // The key focus is asked before the gamepad focus and its descendants, and only if it has
        // the actions flag.
        if (!taken && focusId) {
            Frame* focus = FrameFromIdOrNull(focusId);
            if (focus && (focus->gamepad.m_flags & FRAME_GAMEPAD_ACTIONS)) {
                FrameGamepadActionMsg msg = {index, action, 0};
                uint32_t consumed = 0;
                FrameSendRecord(focus, FRAME_MSG_GAMEPAD_ACTION, &msg, &consumed);
                taken = consumed != 0;
            }
        }
        FrameGamepadActionMsg msg = {index, action, 0};
        if (!taken) taken = OfferActionToFocus(&msg);
        // Moving between frames is the last resort, used when no handler took the action. The
        // subtraction makes the direction count from 0.
        if (!taken && s_pad.cursorMode && !s_pad.users.empty() && action >= FRAME_GAMEPAD_ACTION_LEFT)
            taken = FrGamepadNavigate(action - FRAME_GAMEPAD_ACTION_LEFT);
        if (taken) {
            // The mark makes ButtonUp swallow the release, so no frame gets a button-up message
            // for a press it was not told about.
            s_pad.buttonKey[button] = GAMEPAD_KEY_CONSUMED;
            return;
        }
    }
    FrameGamepadButtonMsg msg = {index, button};
    // The result is ignored on purpose of order: a frame that consumes the message ends the offer
    // to other frames, but the bound key is still pressed.
    Offer(FRAME_MSG_GAMEPAD_BUTTON_DOWN, FRAME_GAMEPAD_BUTTONS, &msg);
    const FrameGamepadBinding* tapHold = nullptr;
    uint32_t key = LookUp(button, &tapHold);
    if (tapHold) {
        // Both keys are copied into the record, so a change of modifier page before the release
        // does not alter the choice.
        s_pad.pending.push_back({button, tapHold->holdKey, tapHold->tapKey, 0});
        return;
    }
    // Stored so that ButtonUp releases this very key.
    s_pad.buttonKey[button] = key;
    if (key) PressKey(key);
}

void ButtonUp(uint32_t index, uint32_t button) {
    Input(index);
    // A button that went down before cursor mode began has left held false, and its release takes
    // the ordinary path below.
    if (s_pad.cursorMode && button == 1 && s_pad.held) {
        s_pad.held = false;
        MathVec2 at = CursorFraction();
        FrMouseRelease(&at, FRAME_BUTTON_LEFT);
        return;
    }
    if (s_pad.buttonKey[button] == GAMEPAD_KEY_CONSUMED) {
        s_pad.buttonKey[button] = 0;
        return;
    }
    FrameGamepadButtonMsg msg = {index, button};
    Offer(FRAME_MSG_GAMEPAD_BUTTON_UP, FRAME_GAMEPAD_BUTTONS, &msg);
    for (size_t i = 0; i < s_pad.pending.size(); ++i) {
        // A copy, because the erase below would invalidate a reference.
        FrameGamepadPending record = s_pad.pending[i];
        if (record.button != button) continue;
        s_pad.pending.erase(s_pad.pending.begin() + (long)i);
        // A record still pending here has not reached the hold time, as FrGamepadTick removes
        // those that have. The tap key goes down and up at once, since the button is already
        // released; without a tap key nothing happens.
        if (record.elapsedMs <= GAMEPAD_TAP_MS) {
            if (record.tapKey) {
                PressKey(record.tapKey);
                FrKeyRelease(record.tapKey);
            }
            return;
        }
        break;
    }
    // The key comes from the press and not from a new lookup: with another page active by now, a
    // lookup could release a different key and leave the first one down.
    uint32_t key = s_pad.buttonKey[button];
    s_pad.buttonKey[button] = 0;
    if (key) FrKeyRelease(key);
}

// In cursor mode the two sticks are only stored and no axis message goes out. Otherwise the active
// page gives the axis its role, and role 0 means that the axis is not reported.
void Axis(uint32_t index, uint32_t axis, float x, float y) {
    Input(index);
    if (s_pad.cursorMode) {
        // A pad reports -1..1 on each axis; the cursor's motion relies on it.
        x = std::clamp(x, -1.0f, 1.0f);
        y = std::clamp(y, -1.0f, 1.0f);
        if (axis == 0) s_pad.left = {x, y};
        else if (axis == 1) s_pad.right = {x, y};
        return;
    }
    // Guards the index into axisRoles, as FrGamepadOnEvent does not check the axis number.
    if (axis >= GAMEPAD_AXIS_COUNT) return;
    uint32_t role = s_pad.axisRoles[TopModifier()][axis];
    if (!role) return;
    FrameGamepadAxisMsg msg = {index, role, x, y};
    Offer(FRAME_MSG_GAMEPAD_AXIS, FRAME_GAMEPAD_AXES, &msg);
}

}  // namespace

void FrameGamepadEnableSupport() {
    if (s_pad.support) return;
    s_pad.support = true;
    FrGamepadInstallDefaults();
}

// Where a bit is in both masks, clear wins: flags 0 with set 3 and clear 1 become 2. Without
// gamepad support the call changes nothing.
void FrameSetGamepadFlags(uint32_t frameId, uint32_t set, uint32_t clear) {
    Frame* frame = FrameFromId(frameId);
    if (!s_pad.support) return;
    frame->gamepad.m_flags = (frame->gamepad.m_flags | set) & ~clear;
}

uint32_t FrameGetGamepadFlags(uint32_t frameId) { return FrameFromId(frameId)->gamepad.m_flags; }

uint32_t FrameIsGamepadActive() { return s_pad.active ? 1 : 0; }
int32_t FrameGetActiveGamepad() { return s_pad.active ? s_pad.activeIndex : -1; }

// Input calls this for every pad event, so a call that changes neither the state nor the index
// returns without a broadcast. A switch from pad 0 to pad 1 skips the cursor mode update but is
// still broadcast. When inactive, the index is forced to -1, whatever the caller passed.
void FrameSetGamepadActive(bool active, int32_t index) {
    if (!s_pad.support) return;
    if (!active) index = -1;
    if (active != s_pad.active) {
        s_pad.active = active;
        if (active) FrTipHover(nullptr);
        s_pad.padActive = s_pad.cursorWanted = active;
        FrGamepadUpdateCursorMode();
    } else if (index == s_pad.activeIndex) {
        return;
    }
    s_pad.activeIndex = index;
    FrameGamepadStateMsg msg = {index, active ? 1u : 0u};
    FrameBroadcast(FRAME_MSG_GAMEPAD_STATE, &msg, nullptr);
}

// Replaces a whole page, in the live table and the defaults alike. The counts must match exactly
// because the loops read that many entries from the caller's arrays.
void FrameGamepadSetBindingPage(uint32_t page, uint32_t bindingCount, const FrameGamepadBinding* bindings,
                                uint32_t axisCount, const uint32_t* axisRoles) {
    ASSERT_TEXT(bindings, "bindingDesc");
    ASSERT_TEXT(bindingCount == GAMEPAD_BUTTON_COUNT, "buttonsCount == GAMEPAD_BUTTON_COUNT");
    ASSERT_TEXT(axisCount == GAMEPAD_AXIS_COUNT, "axisCount == GAMEPAD_AXIS_COUNT");
    ASSERT_TEXT(page < GAMEPAD_PAGES, "modifierIndex >= 0 && modifierIndex < OS_GAMEPAD_MODIFIER_COUNT");
    for (uint32_t b = 0; b < GAMEPAD_BUTTON_COUNT; ++b) s_pad.defaults[page][b] = s_pad.table[page][b] = bindings[b];
    for (uint32_t a = 0; a < GAMEPAD_AXIS_COUNT; ++a) s_pad.axisRoles[page][a] = axisRoles[a];
}

// Searches by page, button and slot (plain, tap, hold), starting at pos itself. After a hit pos
// names that hit, so the caller must raise slot to go on: from button 4, slot 3 the search
// continues at button 5, slot 0. A miss clears only pos->key.
uint32_t FrameGamepadFindBinding(uint32_t key, FrameGamepadBindingPos* pos) {
    for (uint32_t page = pos->page; page < GAMEPAD_PAGES; ++page) {
        uint32_t firstButton = page == pos->page ? pos->button : 0;
        for (uint32_t button = firstButton; button < GAMEPAD_BUTTON_COUNT; ++button) {
            uint32_t firstSlot = page == pos->page && button == pos->button ? pos->slot : 0;
            const FrameGamepadBinding& b = s_pad.table[page][button];
            const uint32_t slots[3] = {b.key, b.tapKey, b.holdKey};
            for (uint32_t slot = firstSlot; slot < 3; ++slot) {
                if (slots[slot] != key) continue;
                *pos = {key, button, page, slot};
                return 1;
            }
        }
    }
    pos->key = 0;
    return 0;
}

// Entry 0 is stored but not consulted by the lookups here, which start at index 1.
void FrameGamepadSetModifierKeys(uint32_t count, const uint32_t* keys) {
    ASSERT_TEXT(count == OS_GAMEPAD_MODIFIER_COUNT, "modifierKeyCount == OS_GAMEPAD_MODIFIER_COUNT");
    for (uint32_t i = 0; i < count; ++i) s_pad.modifierKeys[i] = keys[i];
}

uint32_t FrameGamepadGetModifierKey(uint32_t index) {
    ASSERT_TEXT(index > 0 && index < OS_GAMEPAD_MODIFIER_COUNT,
                "modifierIndex > 0 && modifierIndex < OS_GAMEPAD_MODIFIER_COUNT");
    return s_pad.modifierKeys[index];
}

// Index FRAME_GAMEPAD_MODIFIER_NONE reports active even while a modifier is on. A modifier held
// beneath the top one reports 0.
uint32_t FrameGamepadIsModifierActive(uint32_t index) {
    ASSERT_TEXT(index < OS_GAMEPAD_MODIFIER_COUNT, "modifierIndex >= 0 && modifierIndex < OS_GAMEPAD_MODIFIER_COUNT");
    if (index == FRAME_GAMEPAD_MODIFIER_NONE) return 1;
    return TopModifier() == index ? 1 : 0;
}

// Turning the latch on keeps the current stack, while turning it off drops every modifier, held
// ones included. The later release of such a key finds no entry and stays silent.
void FrameGamepadSetModifierLatch(bool on) {
    s_pad.latch = on;
    if (on) return;
    uint32_t top = TopModifier();
    s_pad.modifierStack.assign(1, FRAME_GAMEPAD_MODIFIER_NONE);
    if (top != FRAME_GAMEPAD_MODIFIER_NONE) BroadcastModifier(top, 0);
}

// Only the pointer is kept, so the caller's array must outlive its use by the frame. A count of 0
// removes the overrides.
void FrameSetGamepadBindings(uint32_t frameId, uint32_t count, const FrameGamepadOverride* overrides) {
    Frame* frame = FrameFromId(frameId);
    frame->gamepad.m_overrideCount = count;
    frame->gamepad.m_overrides = count ? overrides : nullptr;
}

void FrameSetGamepadMargin(uint32_t frameId, float margin) { FrameFromId(frameId)->gamepad.m_margin = margin; }

void FrameGamepadBringToFront(uint32_t frameId) { FrameFromId(frameId)->gamepad.m_order = ++s_pad.nextOrder; }

void FrameGamepadSetFlickParams(float threshold, float maxSeconds, float snapArea) {
    s_pad.flickThreshold = std::max(threshold, 0.0f);
    s_pad.flickMaxSeconds = std::max(maxSeconds, 0.0f);
    s_pad.autoSnapArea = snapArea;
}

void FrameGamepadSetCursorSpeed(float speed, float acceleration) {
    s_pad.speed = std::max(speed, 0.0f);
    s_pad.acceleration = std::max(acceleration, 0.0f);
}

void FrameGamepadSetDeadzones(const MathVec2* deadzones) {
    s_pad.deadzoneX = deadzones->x;
    s_pad.deadzoneY = deadzones->y;
}

void FrGamepadOnEvent(const EventRecord* event, const void* payload) {
    if (!s_pad.support) return;
    // Pad events can come from a recording: short records and buttons or axes past the
    // table have no receiver.
    const uint32_t* words = (const uint32_t*)payload;
    switch (event->id) {
        case EVENT_PAD_CONNECTED:
        case EVENT_PAD_DISCONNECTED: {
            // The size is checked before any word is read. Word 0 is the pad's index; for buttons
            // and axes word 1 is the number, and an axis record has two floats after it, 16 bytes
            // in all.
            if (event->bytes < 4) return;
            uint32_t index = words[0];
            bool connected = event->id == EVENT_PAD_CONNECTED;
            // The message points at a local variable, so a receiver must copy the index if it
            // needs it after the broadcast.
            FrameBroadcast(connected ? FRAME_MSG_GAMEPAD_CONNECTED : FRAME_MSG_GAMEPAD_DISCONNECTED, &index, nullptr);
            if (!connected && s_pad.active && s_pad.activeIndex == (int32_t)index) FrameSetGamepadActive(false, 0);
            return;
        }
        case EVENT_PAD_AXIS: {
            if (event->bytes < 16) return;
            float xy[2];
            memcpy(xy, words + 2, sizeof(xy));
            // Sticks that are not numbers (a damaged recording) have no receiver.
            if (!std::isfinite(xy[0]) || !std::isfinite(xy[1])) return;
            Axis(words[0], words[1], xy[0], xy[1]);
            return;
        }
        case EVENT_PAD_BUTTON_DOWN:
        case EVENT_PAD_BUTTON_UP:
            if (event->bytes < 8 || words[1] >= GAMEPAD_BUTTON_COUNT) return;
            if (event->id == EVENT_PAD_BUTTON_DOWN) ButtonDown(words[0], words[1]);
            else ButtonUp(words[0], words[1]);
            return;
        default: return;
    }
}

// Ages the tap/hold records by ms and presses the hold key of those that reach the limit.
void FrGamepadTick(uint32_t ms) {
    s_pad.lastTickMs = TimeGetMs();
    for (size_t i = 0; i < s_pad.pending.size();) {
        FrameGamepadPending& record = s_pad.pending[i];
        record.elapsedMs += ms;
        if (record.elapsedMs < GAMEPAD_TAP_MS) {
            ++i;
            continue;
        }
        // Read out before the erase, which invalidates the reference.
        uint32_t button = record.button, key = record.holdKey;
        s_pad.pending.erase(s_pad.pending.begin() + (long)i);
        // From here on the button counts as an ordinary press, and ButtonUp releases the hold key.
        // With no hold key this stores 0, and the release then does nothing, not even the tap.
        s_pad.buttonKey[button] = key;
        if (key) PressKey(key);
    }
    // The mode is brought up to date first, so the cursor moves only if cursor mode still applies
    // in this tick.
    if (s_pad.support) FrGamepadUpdateCursorMode();
    if (s_pad.cursorMode) FrGamepadCursorTick(ms);
}

// Returns true for any modifier key, even when the press or release changed nothing. Key 0 is
// refused because it could match an unset modifier slot.
bool FrGamepadOnModifierKey(uint32_t key, bool down) {
    if (!s_pad.support || !key) return false;
    for (uint32_t i = 1; i < OS_GAMEPAD_MODIFIER_COUNT; ++i) {
        if (s_pad.modifierKeys[i] != key) continue;
        if (down) PressModifier(i);
        else ReleaseModifier(i);
        return true;
    }
    return false;
}

// Keyboard use once the gamepad has been idle long enough: no gamepad is active any more.
void FrGamepadOnKeyboard() {
    if (!s_pad.support || !s_pad.active) return;
    // Both times come from the tick clock, so the idle time is only as fine as the ticks.
    if ((int32_t)(s_pad.lastTickMs - s_pad.lastInputMs) >= (int32_t)GAMEPAD_MOUSE_IDLE_MS)
        FrameSetGamepadActive(false, 0);
}

// Reads the current time and not the tick clock, so the answer also holds between ticks. Until the
// first input lastInputMs means nothing, which is why anyInput is tested.
bool FrGamepadIsRecent() {
    return s_pad.support && s_pad.anyInput && FrameMouseGetState().inputMode == FRAME_INPUT_GAMEPAD &&
           (int32_t)(TimeGetMs() - s_pad.lastInputMs) < (int32_t)GAMEPAD_RECENT_MS;
}
