// The options window's window customisation page: a check box per floating window of the
// game view to show or hide it, placement handles over the windows to move and size them,
// and buttons that restore every default place or undo what was done since the page
// opened. The game view tells which windows take part by answering the page's query.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void DlgCustomizeProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The list of check boxes (the page's scrolling view's header); its create parameter is the
// filled query (fatal without one).
void DlgCustomizeListProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The query the page broadcasts, zeroed, as p2 of UI_MSG_CUSTOMIZE_QUERY; the game view fills
// it with its windows. The arrays hold `count` entries and live as long as the game view.
struct DlgCustomizeQuery {
    uint32_t parent;            // the windows' parent frame
    uint32_t count;
    const uint32_t* childCodes;   // each window's child code under the parent
    const uint32_t* entryFlags;   // DLG_CUSTOMIZE_ENTRY_*
    const uint32_t* windowPrefs;  // each window's window preference
    uint32_t firstHandleCode;     // the placement handles' first child code under the parent
};
constexpr uint32_t DLG_CUSTOMIZE_ENTRY_NO_CHECK = 0x1;  // a handle but no check box
constexpr uint32_t DLG_CUSTOMIZE_ENTRY_FIXED = 0x2;     // neither
constexpr uint32_t UI_MSG_CUSTOMIZE_QUERY = 0x1000016E;

// Children of the page.
enum : uint32_t {
    DLG_CUSTOMIZE_DEFAULTS = 0,
    DLG_CUSTOMIZE_UNDO = 1,
    DLG_CUSTOMIZE_TEXT_A = 2,
    DLG_CUSTOMIZE_TEXT_B = 3,
    DLG_CUSTOMIZE_HEADER = 4,
    DLG_CUSTOMIZE_VIEW = 5,
};
