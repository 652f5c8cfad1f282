// The options window: the tabbed window of the client's settings, opened and closed by the
// root's options class as the root's child "Options". Each page reads its preferences when
// it is built and writes each change at once. The window keeps, for the process, the page
// last chosen. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The window's procedure. Frame styles below; no create parameter.
void DlgOptionsProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// Stores the window's place (its distances from the top-left corner of its parent) as the
// window preference, with the mark of a place the player set and the preference's own
// visible and pinned bits kept.
void DlgOptionsSavePlacement(uint32_t frameId, uint32_t windowPref);

// Frame styles of the window.
constexpr uint32_t DLG_OPTIONS_STYLE_REDUCED = 0x1000;    // before the game: no key or window pages
constexpr uint32_t DLG_OPTIONS_STYLE_CUSTOMIZE = 0x2000;  // opens on the customisation page

// Children and pages (page code = index).
constexpr uint32_t DLG_OPTIONS_CHILD_HEADER = 0, DLG_OPTIONS_CHILD_PAGES = 1;
enum : uint32_t {
    DLG_OPTIONS_PAGE_GENERAL = 0,
    DLG_OPTIONS_PAGE_GRAPHICS = 1,
    DLG_OPTIONS_PAGE_SOUND = 2,
    DLG_OPTIONS_PAGE_KEYS = 3,
    DLG_OPTIONS_PAGE_CUSTOMIZE = 4,
    DLG_OPTIONS_PAGE_GAMEPAD = 5,
    DLG_OPTIONS_PAGES
};
// Where the window's place is kept: the reduced window's apart from the game's.
constexpr uint32_t DLG_OPTIONS_PREF_WINDOW = 72, DLG_OPTIONS_PREF_WINDOW_REDUCED = 73;

// Broadcast when the window opens on a page and on every page change: p1 1 while the
// customisation page is the one shown, else 0.
constexpr uint32_t UI_MSG_OPTIONS_CUSTOMIZE = 0x1000017A;
