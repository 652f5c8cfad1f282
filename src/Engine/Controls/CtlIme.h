// The candidate and reading windows an edit box shows while an input method composes: the
// current page of conversion candidates and the reading string, drawn by the game instead of
// the input method. The edit creates them as its children 1 and 2 from the first record,
// forwards each record to them as message 85 (p1 the frame message's record: FrameImeCandMsg
// or FrameImeReadingMsg), and destroys them when the input method closes the list or the
// reading. Game UI code changes their look by stacking a class on them (through the edit's
// CTL_EDIT_MSG_GET_CHILD_PROCS) and answering CTL_IME_CAND_MSG_GET_SETUP.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void CtlImeCandProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void CtlImeReadingProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The default children of the candidate window: page buttons labelled ">" and "<", and
// selectable entries whose numbers are laid out with layout flag bit 0.
void CtlImeCandNextBtnProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void CtlImeCandPrevBtnProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void CtlImeCandEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2);

enum : uint32_t {
    CTL_IME_MSG_UPDATE = 85,         // const FrameImeCandMsg* or const FrameImeReadingMsg*, -
    CTL_IME_CAND_MSG_GET_SETUP = 86,  // -, ImeCandSetup* (pre-filled with the defaults)
    CTL_IME_READING_MSG_DRAW_TEXT = 86,  // const FrameTextLayoutRecord*, - (the reading's text drawing)
};

// The candidate window's children.
enum : uint32_t {
    CTL_IME_CAND_CHILD_NEXT = 0,
    CTL_IME_CAND_CHILD_PREV = 1,
    CHILD_CANDIDATE_FIRST = 2,
    CHILD_CANDIDATE_TERM = 12,
    CTL_IME_CAND_CHILD_SCROLL = 13,
    CTL_IME_CAND_CHILD_PAGE_TEXT = 14,
};

// What the candidate window is made of; asked of its own class stack at creation.
struct ImeCandSetup {
    FrameProc nextBtnProc;
    FrameProc prevBtnProc;
    FrameProc entryProc;
    FrameProc scrollProc;
    FrameProc pageTextProc;
    float gapAfterPrev;        // 2
    float gapAfterScroll;      // 0
    float gapAfterPageText;    // 6
    float labelWidth;          // 16, horizontal lists
    float minWidthVertical;    // 60
    float labelWidthVertical;  // 24
};

constexpr uint32_t CTL_IME_READING_MAX = 20;  // strings a reading window keeps
