// The event loop as the frame system sees it, scripted by the test (FrameDriverHarness.h):
// handlers by id and priority, the input state the test sets, and events delivered at
// once to the handlers in order.

#include <algorithm>
#include <vector>

#include "Engine/Event/Event.h"
#include "Engine/Event/EventInput.h"
#include "support/FrameDriverHarness.h"

namespace {

struct Handler {
    uint32_t id;
    EventHandler handler;
    int32_t priority;
};

std::vector<Handler> s_handlers;
uint32_t s_width, s_height;
uint32_t s_dpiX = 96, s_dpiY = 96;
bool s_playback;
uint32_t s_buttons, s_capsLock;
std::vector<uint32_t> s_keysDown;
uint32_t s_inputPair[2];

}  // namespace

void EventAddHandler(uint32_t id, EventHandler handler, int32_t priority) {
    // Descending priority, equal priorities in the order added.
    auto at = std::find_if(s_handlers.begin(), s_handlers.end(),
                           [&](const Handler& h) { return h.id == id && h.priority < priority; });
    s_handlers.insert(at, Handler{id, handler, priority});
}

void EventRemoveHandler(uint32_t id, EventHandler handler) {
    auto at = std::find_if(s_handlers.begin(), s_handlers.end(),
                           [&](const Handler& h) { return h.id == id && h.handler == handler; });
    if (at != s_handlers.end()) s_handlers.erase(at);
}

bool EventIsPlayback() { return s_playback; }

void EventGetDpi(uint32_t* x, uint32_t* y) {
    *x = s_dpiX;
    *y = s_dpiY;
}

void EventGetClientSize(uint32_t* width, uint32_t* height) {
    *width = s_width;
    *height = s_height;
}

bool EventIsButtonDown(uint32_t button) { return (s_buttons >> button) & 1; }
bool EventIsKeyDown(uint32_t key) { return std::count(s_keysDown.begin(), s_keysDown.end(), key) != 0; }
bool EventIsKeyToggled(uint32_t key) { return key == 5 && s_capsLock; }

void EventSetInputPair(uint32_t first, uint32_t second) {
    s_inputPair[0] = first;
    s_inputPair[1] = second;
}
uint32_t EventGetInputPairFirst() { return s_inputPair[0]; }
uint32_t EventGetInputPairSecond() { return s_inputPair[1]; }

void FrameEventReset() {
    s_handlers.clear();
    s_width = s_height = 0;
    s_dpiX = s_dpiY = 96;
    s_playback = false;
    s_buttons = s_capsLock = 0;
    s_keysDown.clear();
    s_inputPair[0] = s_inputPair[1] = 0;
}

void FrameEventSetWindow(uint32_t width, uint32_t height) {
    s_width = width;
    s_height = height;
}

void FrameEventSetDpi(uint32_t x, uint32_t y) {
    s_dpiX = x;
    s_dpiY = y;
}

void FrameEventSetPlayback(bool playback) { s_playback = playback; }
void FrameEventSetButtons(uint32_t mask) { s_buttons = mask; }
void FrameEventSetKeyDown(uint32_t key) { s_keysDown.push_back(key); }
void FrameEventSetCapsLock(bool on) { s_capsLock = on; }

uint32_t FrameEventHandlerCount(uint32_t id) {
    return (uint32_t)std::count_if(s_handlers.begin(), s_handlers.end(), [&](const Handler& h) { return h.id == id; });
}

void FrameEventPost(uint32_t id, const void* payload, uint32_t bytes, void* extra, uint32_t mode) {
    uint32_t stop = 0;
    EventRecord rec{mode, id, bytes, &stop, extra};
    std::vector<Handler> list = s_handlers;  // a handler may add or remove handlers
    for (const Handler& h : list) {
        if (h.id != id) continue;
        h.handler(&rec, payload);
        if (stop) break;
    }
}

// The capture is granted while the button is held, as the event loop grants it.
bool EventCaptureMouse(uint32_t button) { return (s_buttons >> button) & 1; }
