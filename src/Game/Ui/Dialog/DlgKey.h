// The key-binding page of the options window: the bindable actions in a list, a field that
// captures a key, the keys bound to the chosen action, and buttons to assign, unbind, go
// back to the default table or to the table the page opened with. Every change is stored at
// once as the key preference, which hands it to the frame system's key remapping. One page at
// a time; interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The page (no create parameter). A second page while one exists is fatal ("!s_instance++").
void DlgKeyProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The capture field (base: the game edit field); it tells its parent DLG_KEY_NOTIFY_CAPTURED
// with p2 the key captured, or -1 when the capture was cleared.
void DlgKeyCaptureProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Child codes.
enum : uint32_t {
    DLG_KEY_HEADER = 0,
    DLG_KEY_ACTIONS = 2,      // the action list (a view whose page is a selectable frame list)
    DLG_KEY_DESCRIPTION = 3,  // the selected action's description
    DLG_KEY_BOUND = 5,        // the keys bound to the selected action, row user word = key
    DLG_KEY_BINDING = 7,      // what the captured key does now
    DLG_KEY_CAPTURE = 8,
    DLG_KEY_ASSIGN = 9,
    DLG_KEY_UNBIND = 10,
    DLG_KEY_DEFAULTS = 11,
    DLG_KEY_UNDO = 12,
};

constexpr uint32_t DLG_KEY_NOTIFY_CAPTURED = 13;
// The action list's selection change (p1 the action) and the bound list's (p1 the row or
// CTL_LIST_INDEX_NULL).
constexpr uint32_t DLG_KEY_NOTIFY_ACTION = 9;
constexpr uint32_t DLG_KEY_NOTIFY_ROW = 18;

// The binding table the page works on (KEYS entries), for tests.
const uint32_t* DlgKeyGetTable();
