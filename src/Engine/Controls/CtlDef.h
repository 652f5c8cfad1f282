// The control framework: what every standard control shares. A control is an ordinary
// frame whose class stack holds the control's procedure, usually above CtlDefProc (key
// focus on a primary click, Tab inside dialogs); dialog-like containers put CtlDefDlgProc
// in their stack (their first tab stop takes the focus, their contents are enabled and
// disabled as a whole). Interactive thread only; nothing here is locked.
#pragma once

#include <cstdint>

#include "Base/Rtl/Err.h"
#include "Engine/Frame/Frame.h"

// The base procedure of the engine controls. It names FrameLayerColorProc as its base and
// swallows content requests of kind 0, so a control shows no default coloured quad.
void CtlDefProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The base procedure of dialogs; it names no base.
void CtlDefDlgProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// A message's output parameter as a T; a message sent without one is fatal, with `what`
// (the parameter's name) as the assertion text.
template <typename T>
T* CtlDefOut(void* p2, const char* what) {
    ASSERT_TEXT(p2, what);
    return (T*)p2;
}

// --- Tab order -----------------------------------------------------------------------------
// A frame is offered to a walk's callback only when its class stack holds CtlDefProc and it
// is enabled in its tree and visible. Children are offered before their parent, so a
// control that holds controls comes after its contents.

// Returns non-zero to end the walk with that result.
typedef uint32_t (*CtlDefWalkProc)(uint32_t frameId, void* userData);

constexpr uint32_t CTL_WALK_BACKWARD = 0x1;
constexpr uint32_t CTL_WALK_SKIP_START = 0x2;  // the start frame's own subtree is not searched first

// Walks from start (not 0: fatal "frameId") through its siblings and, past the last one, up
// out of containers; a container with CtlDefDlgProc wraps round to its first child instead,
// and coming back to start ends the walk. Returns the callback's non-zero result, or 0.
uint32_t CtlDefWalkTabOrder(uint32_t start, uint32_t flags, CtlDefWalkProc callback, void* userData);
// Walks frame's subtree (children through firstRelation and nextRelation of FrameGetRelated,
// then frame itself). Returns 1 when the walk must end: stop was reached or the callback
// answered non-zero (its answer in *result when result is not null).
uint32_t CtlDefWalkSubtree(uint32_t frameId, uint32_t stop, uint32_t firstRelation, uint32_t nextRelation,
                           CtlDefWalkProc callback, void* userData, uint32_t* result = nullptr);
// The walk callback that gives the focus to the first control with CTL_STYLE_TAB_STOP.
uint32_t CtlDefFocusIfTabStop(uint32_t frameId, void* userData);
// Enables or disables every descendant except children with FRAME_STYLE_POPUP (0x20), whose
// subtrees keep their own states.
void CtlDefEnableTree(uint32_t frameId, bool enable);

// --- Styles and numbers -----------------------------------------------------------------------

// A primary click gives the control the key focus, and the Tab walk stops at it.
constexpr uint32_t CTL_STYLE_TAB_STOP = 0x1000;
