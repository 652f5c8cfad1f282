// The credits of a chapter in one frame class with two faces, chosen by the frame's style:
// the roll moves the chapter's blocks up through the frame at 16 units a second and destroys
// the frame once they have passed; the window (CREDITS_STYLE_CHAPTER_CHOICE) shows a drop
// list of the chapters over a scrolling view of the chosen chapter's blocks. Interactive
// thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void CreditsProc(const FrameMsgHdr* hdr, void* p1, void* p2);

constexpr uint32_t CREDITS_STYLE_CHAPTER_CHOICE = 0x1000;
// Shows a chapter (1 to 5): its blocks replace the old ones; the window's drop list follows.
constexpr uint32_t CREDITS_MSG_SHOW_CHAPTER = 85;  // chapter, -

// Children: the window's view (the roll's list) and the window's drop list.
constexpr uint32_t CREDITS_CHILD_LIST = 0, CREDITS_CHILD_CHAPTERS = 1;
constexpr uint32_t CREDITS_CHAPTERS = 5;
constexpr float CREDITS_ROLL_UNITS_PER_SECOND = 16.0f;

// The frame list that holds the blocks: the roll's child, the window view's page.
uint32_t CreditsGetList(uint32_t frameId);
