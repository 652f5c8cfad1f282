/*
 * Keeps one byte per child code in the view's shared hideReasons, one bit per show type, and shows
 * a child's frame only while its byte is zero, so several causes can hide the same child without
 * undoing each other. Customisation picks the player or observer tables by the current situation,
 * places the child from its window preference and then sets its own bit by the same path.
 */
#include <cstdint>

#include "Base/Rtl/Err.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Game/GmViewInternal.h"

// Why each child is hidden, and the player's HUD customisation: the children a player or an
// observer may place and hide, each with its window preference.

namespace {

// clang-format off
constexpr uint32_t PLAYER_CODES[] = {11, 13, 14, 15, 16, 78, 79, 77, 85, 90, 91, 102, 103, 104, 105, 106, 107, 112, 113,
                                     114, 115, 121, 119, 120, 122, 124, 125, 123, 82};
// Parallel to the codes by index: entry 21 is child 121 with flag 1 and preference 28. Change the
// three arrays together; the size check below catches a missing entry but not a wrong order.
constexpr uint32_t PLAYER_FLAGS[] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 4, 2};
constexpr uint32_t PLAYER_PREFS[] = {3, 4, 7, 8, 6, 10, 11, 12, 31, 15, 16, 21, 0, 1, 2, 13, 18, 22, 23, 25, 26, 28, 30,
                                     32, 33, 36, 37, 35, 14};
constexpr uint32_t OBSERVER_CODES[] = {13, 15, 91, 96, 98, 113, 115, 121, 122};
constexpr uint32_t OBSERVER_FLAGS[] = {0, 0, 0, 0, 0, 0, 0, 1, 0};
// No number here is in the player's table, so a child both may place keeps two records: child 13
// uses 4 for a player and 5 for an observer.
constexpr uint32_t OBSERVER_PREFS[] = {5, 9, 17, 19, 20, 24, 27, 29, 34};
// clang-format on
static_assert(sizeof(PLAYER_CODES) == sizeof(PLAYER_FLAGS) && sizeof(PLAYER_CODES) == sizeof(PLAYER_PREFS));
static_assert(sizeof(OBSERVER_CODES) == sizeof(OBSERVER_FLAGS) && sizeof(OBSERVER_CODES) == sizeof(OBSERVER_PREFS));

constexpr uint32_t CUSTOMIZE_ALWAYS_SHOWN = 0x1 | 0x4;
constexpr uint32_t CUSTOMIZE_RECORD_TAIL = 147;

// The spans of children GmViewShowAllControls covers, by show type (none for the others).
struct Span {
    uint32_t first, last;
};
// A first above its last makes an empty span: {1, 0} fails the loop test at once.
constexpr Span SHOW_ALL_SPANS[GM_VIEW_SHOW_TYPES] = {{1, 0}, {10, 145}, {11, 143}, {1, 0}};

void Apply(uint32_t view, uint32_t code) {
    const uint32_t child = FrameGetChild(view, code);
    // Without a frame the reasons are still stored, so whatever creates the child later has to
    // consult them.
    if (child) FrameShow(child, IGmView::Get().hideReasons[code] == 0);
}

}  // namespace

uint8_t GmViewGetHideReasons(uint32_t code) {
    ASSERT(code < GM_VIEW_CONTROLS);
    return IGmView::Get().hideReasons[code];
}

void GmViewSetControlShown(uint32_t view, uint32_t code, bool show, uint32_t showType) {
    ASSERT(code < GM_VIEW_CONTROLS);
    ASSERT(showType < GM_VIEW_SHOW_TYPES);
    uint8_t& reasons = IGmView::Get().hideReasons[code];
    // Only this type's bit changes: clearing type 2 turns 0x05 into 0x01, and the child stays
    // hidden for type 0.
    if (show) reasons &= (uint8_t)~(1u << showType);
    else reasons |= (uint8_t)(1u << showType);
    Apply(view, code);
}

void GmViewShowAllControls(uint32_t view, uint32_t showType, bool show) {
    ASSERT(showType < GM_VIEW_SHOW_TYPES);
    const Span span = SHOW_ALL_SPANS[showType];
    for (uint32_t code = span.first; code <= span.last; ++code) GmViewSetControlShown(view, code, show, showType);
}

void GmViewGetCustomizeInfo(uint32_t view, GmViewCustomizeInfo* out) {
    const bool observer = IGmView::Get().situation.observer;
    out->view = view;
    out->count = observer ? (uint32_t)arrsize(OBSERVER_CODES) : (uint32_t)arrsize(PLAYER_CODES);
    out->codes = observer ? OBSERVER_CODES : PLAYER_CODES;
    out->flags = observer ? OBSERVER_FLAGS : PLAYER_FLAGS;
    out->windowPrefs = observer ? OBSERVER_PREFS : PLAYER_PREFS;
    out->tail = CUSTOMIZE_RECORD_TAIL;
}

void GmViewApplyCustomize(uint32_t view, uint32_t index) {
    GmViewCustomizeInfo info;
    GmViewGetCustomizeInfo(view, &info);
    ASSERT(index < info.count);
    const uint32_t code = info.codes[index];
    PrWindow window;
    PrGetWindow(info.windowPrefs[index], &window);
    // A record still at its default leaves the child where the view's form puts it.
    const uint32_t child = FrameGetChild(view, code);
    if (child && !(window.flags & PREF_WINDOW_DEFAULT)) {
        FramePosition position;
        PrWindowToFrame(&window, &position);
        FrameSetPosition(child, &position);
    }
    // The flags overrule only the preference: child 121 gets no customise reason even with its
    // visible bit clear, yet another show type can still hide it.
    const bool shown = (info.flags[index] & CUSTOMIZE_ALWAYS_SHOWN) || (window.flags & PREF_WINDOW_VISIBLE);
    GmViewSetControlShown(view, code, shown, GM_VIEW_SHOW_CUSTOMIZE);
}
