// The texts over agents (floating texts, speech bubbles, name tags, party and image markers):
// their module's start, end and per-frame placement, and the frame procedure every kind falls
// back to. Each text is an object owned by its frame; the placement groups keep intrusive
// links to them and allocate nothing per frame. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// When the game view builds the world view, before any text exists.
void AtInitialize();
// When the map or the game is left: destroys every text still in a placement group.
void AtShutdown();
// Once a frame from the game view, after the camera moved: projects every grouped text and
// stacks the overlapping ones, lowest first.
void AtUpdate();

// Draw content (the background), hit test, click and hover for every kind; every other
// message goes to FrameDefProc.
void AtBaseProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Flag bits of a text.
enum : uint32_t {
    AT_FLAG_BACKGROUND = 0x1,
    AT_FLAG_HIGHLIGHT = 0x2,  // the darker background
    AT_FLAG_HIDDEN = 0x4,     // off screen; the frame is hidden with it
    AT_FLAG_TRUNCATE = 0x8,   // speech bubble: shorten long text
    AT_FLAG_CLICKABLE = 0x10,
    AT_FLAG_ANCHOR_HEAD = 0x20,   // 12 units above the model's top
    AT_FLAG_ANCHOR_BODY = 0x40,   // three quarters of the model's height plus 12 units
    AT_FLAG_ANCHOR_ABOVE = 0x80,  // 28 units above the top, 50 over an NPC marker
    AT_FLAG_EDGE = 0x100,         // clamped to the screen edge instead of hidden
    AT_FLAG_KIND_A = 0x200,  // name tag: marker icon; bubble: own duration
    AT_FLAG_KIND_B = 0x400,  // name tag: no description line
};

// Broadcasts the texts send for their agent.
constexpr uint32_t AT_UI_MSG_GAME_SELECT = 0x100000b3;  // p1 -> {select flags, agent}
constexpr uint32_t AT_UI_MSG_HOVER_AGENT = 0x1000018a;  // p1 = agent entered, 0 left
constexpr uint32_t AT_SELECT_FLAG_DBL_CLICK = 0x1;
constexpr uint32_t AT_SELECT_FLAG_DUE_TO_CLICK = 0x2;
