/*
 * Keeps window records in one map that the reads, the setters and the reset share. PrGetWindow is
 * the base of the visible and default tests and of PrWindowFromFrame, which only builds a record;
 * the caller has to pass it to PrSetWindow to store it. PrResetWindow also goes through
 * PrSetWindow, so a reset is counted and broadcast like any other store.
 */
#include "support/fakes/FakeUiPrefWindows.h"

#include "Engine/Frame/Frame.h"

FakeUiPrefWindowKnobs g_fakeUiPrefWindows;

namespace {

// Frame anchors 0x2..0x20 are window bits 0x4..0x40.
constexpr uint32_t FAKE_FRAME_BITS = 0x3E;

}  // namespace

void PrGetWindow(uint32_t pref, PrWindow* window) {
    auto found = g_fakeUiPrefWindows.windows.find(pref);
    *window = found == g_fakeUiPrefWindows.windows.end() ? PrWindow{} : found->second;
}

bool PrIsWindowVisible(uint32_t pref) {
    PrWindow window;
    PrGetWindow(pref, &window);
    return (window.flags & PREF_WINDOW_VISIBLE) != 0;
}

void PrSetWindow(uint32_t pref, const PrWindow* window) {
    ++g_fakeUiPrefWindows.stores;
    PrWindow& stored = g_fakeUiPrefWindows.windows[pref];
    stored = *window;
    // The notification carries the address of the map's own record, not the caller's, and goes out
    // after the copy, so a listener that reads back sees the new record.
    PrNotify notify = {pref, (uintptr_t)&stored};
    FrameBroadcastMsg(UI_MSG_PREF_WINDOW_CHANGED, &notify, nullptr);
}

// Changes the bit in place, neither counted in `stores` nor broadcast; an unset pref gains a zero
// record first.
void PrSetWindowVisible(uint32_t pref, bool visible) {
    PrWindow& stored = g_fakeUiPrefWindows.windows[pref];
    stored.flags = visible ? stored.flags | PREF_WINDOW_VISIBLE : stored.flags & ~PREF_WINDOW_VISIBLE;
}

void PrWindowFromFrame(uint32_t pref, const FramePosition* position, PrWindow* window) {
    PrWindow out;
    // Starting from the stored record keeps its other bits, such as the visible one; anchors 0x6
    // become window bits 0xC.
    PrGetWindow(pref, &out);
    // A record from a frame is the player's own, never the default one.
    out.flags = (out.flags & ~(FAKE_FRAME_BITS << 1) & ~PREF_WINDOW_DEFAULT) | ((position->flags & FAKE_FRAME_BITS) << 1);
    out.a = position->left;
    out.b = position->top;
    out.c = position->right;
    out.d = position->bottom;
    *window = out;
}

void PrWindowToFrame(const PrWindow* window, FramePosition* position) {
    position->flags = (window->flags >> 1) & FAKE_FRAME_BITS;
    position->left = window->a;
    position->bottom = window->d;
    position->right = window->c;
    position->top = window->b;
}

// The default records: a reset stores the test's default (marked default) and posts it.
bool PrIsWindowDefault(uint32_t pref) {
    PrWindow window;
    PrGetWindow(pref, &window);
    return (window.flags & PREF_WINDOW_DEFAULT) != 0;
}

void PrResetWindow(uint32_t pref) {
    PrWindow window = g_fakeUiPrefWindows.defaults[pref];
    window.flags |= PREF_WINDOW_DEFAULT;
    PrSetWindow(pref, &window);
}
