// The rising texts over agents and events: a floating text, a model number and a model text
// (the game view's children 0x1000000 + event id, created from the record the agent views
// post). Until the windows are built these are least bodies: frames with nothing of their
// own, which pass every message to their base class. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void AtFloatProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void AtModelNumberProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void AtModelTextProc(const FrameMsgHdr* hdr, void* p1, void* p2);
