// The rising texts over agents and events: a floating text, a model number and a model text
// (the game view's children 0x1000000 + event id, created from the record the agent views
// post). Each rises and fades on the per-frame message and destroys its own frame when its
// motion ends; new ones are spread sideways from the ones still rising. Interactive thread
// only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void AtFloatProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void AtModelNumberProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void AtModelTextProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The creation records, pointer-sized words as the agent views post them (their create
// parameter). Words marked unused are the poster's own.
struct AtFloatRecord {
    uintptr_t agent;
    uintptr_t kind;
    uintptr_t text;  // const char16_t*, coded
    uintptr_t colour;  // ARGB
    uintptr_t style;   // text style
    uintptr_t motion;  // 0: the slow motion row
};
struct AtModelNumberRecord {
    uintptr_t agent;
    uintptr_t kind;
    uintptr_t label;  // const char16_t*, coded (icon mode 2)
    uintptr_t unused3;
    uintptr_t labelStyle;
    uintptr_t unused5;
    uintptr_t skill;     // of the icon or label
    uintptr_t iconMode;  // 0 none, 1 skill icon beside, 2 label above
    uintptr_t source;    // the agent it came from
    uintptr_t value;     // signed 32-bit in the low word
};
struct AtModelTextRecord {
    uintptr_t agent;
    uintptr_t kind;
    uintptr_t text;  // const char16_t*, plain
    uintptr_t colour;
    uintptr_t style;
    uintptr_t unused[3];
    uintptr_t source;
};
