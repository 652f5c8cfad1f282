// The auto-complete edit: an edit box that keeps a set of candidate words and, while it has
// the focus and the user types, shows the words that start with the typed text in a
// drop-down list below the field (above it when there is no room below). The first
// matching word completes the field with the completed tail selected, so typing on
// replaces it; Up and Down walk the list and put the chosen word in the field (past the
// end the typed text comes back); clicking a word takes it and closes the list. The
// owner supplies the words with CTL_EDIT_MSG_SET_WORDS, usually again after each change;
// a subclass may change the list's classes and geometry by answering
// CTL_EDIT_MSG_GET_LIST_SETUP. Its base is CtlEditProc, so everything of the edit box
// holds. Interactive thread only.
//
// The words are coded texts: each list row resolves its word for display, and matching
// compares the typed text with the display texts, ignoring the case of A-Z. Putting a
// word in the field never notifies CTL_EDIT_NOTIFY_CHANGED, as setting an edit's text
// never does.
#pragma once

#include <cstdint>

#include "Engine/Controls/CtlEdit.h"
#include "Engine/Frame/Frame.h"

// The class procedure. Its create parameter is unused.
void CtlEditAutoCompleteProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The list opens when the field gains the focus and stays while the text is empty.
constexpr uint32_t CTL_EDIT_STYLE_SHOW_LIST_WHEN_EMPTY = 0x4000000;

// The candidate list: a scrolling view (by default) whose page is a selectable frame list
// of one row per word, the word id as item code.
constexpr uint32_t CTL_EDIT_CHILD_CANDIDATE_LIST = 0;

enum : uint32_t {
    // p1 Array<char16_t>*: words, each ended by its terminator; the count covers them all
    // with their terminators. Replaces the candidate set: a word seen before (whatever
    // its case) keeps its row and id, a word not in the block goes. Sent by CtlSendMsg97.
    CTL_EDIT_MSG_SET_WORDS = 97,
    // p2 AutoCompleteListSetup*, filled with the defaults: asked of the edit's own class
    // stack before the list is made or placed.
    CTL_EDIT_MSG_GET_LIST_SETUP = 98,
};

// The list's classes and where it goes. x and width: offsetX from the field's left edge,
// width = field width - offsetX + widthAdjust; below the field: offsetY from its bottom
// edge; above it (when below would leave the screen): gapBelow over its top edge.
struct AutoCompleteListSetup {
    FrameProc itemProc;  // the rows (default CtlTextSelectableProc)
    FrameProc listProc;  // the list (default CtlViewProc)
    float offsetX;
    float widthAdjust;
    float gapBelow;
    float offsetY;
    float maxHeight;  // default 100
};
