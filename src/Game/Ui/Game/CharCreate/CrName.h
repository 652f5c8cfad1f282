// The name page of character creation (the root's child 7, on the last page): a caption over
// the name creator, whose verdict on every change of the name tells the context whether Create
// may be used. Created with the creation context as its creation parameter. Interactive thread
// only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void CrNameProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The root's messages.
enum : uint32_t {
    CR_NAME_MSG_GET_TEXT = 85,    // p1 = capacity with the terminator, p2 -> char16_t[capacity]
    CR_NAME_MSG_DROP_FOCUS = 86,  // the name creator lets the keyboard go
};

enum : uint32_t {
    CR_NAME_CHILD_CAPTION = 0,
    CR_NAME_CHILD_CREATOR = 1,
};
constexpr float CR_NAME_GAP = 4.0f;  // between the caption and the name creator
