// What the UI root's files share: the root frame's procedure and the parts of it that live
// beside the start (the game window, the interface size), the window buttons and the
// network graph. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The root frame "Root" (UiCreateRoot makes it once).
void UiRootProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The game window's part, kept by the start: its position is stored while windowed, and the
// minimise button minimises it.
void UiRootRegisterWindowMove();
void UiRootUnregisterWindowMove();
void UiRootMinimize();
// The interface size for the display: -1 at 800 x 600 or less in either direction, else the
// stored one; nothing changes with a mock device or when the size is the current one.
void UiRootApplyUiSize();

// The window buttons (an engine button with this class pushed): the style word picks the
// button's art.
void UiWindowButtonProc(const FrameMsgHdr* hdr, void* p1, void* p2);
constexpr uint32_t UI_WINDOW_BUTTON_EXIT = 0x40000;
constexpr uint32_t UI_WINDOW_BUTTON_RESTORE = 0x2040000;
constexpr uint32_t UI_WINDOW_BUTTON_MIN = 0x1040000;
constexpr uint32_t UI_WINDOW_BUTTON_ART = 143762;  // six 21 x 21 images on 128 x 32

// The network graph: shown (made the first time) with the device's debug overlay, sampled
// on the root's timer once a second while it exists, released with the root.
constexpr uint32_t UI_TIMER_NET_GRAPH = 2;
void UiRootShowNetGraph(uint32_t root);
void UiRootSampleNetGraph(uint32_t root);
void UiRootReleaseNetGraph();

// The rating notice "RatingKorea" (child 7): the root's timer 0 shows it once an hour for
// the account territory that requires it while its preference is on, and re-arms itself.
constexpr uint32_t UI_ROOT_TIMER_RATING = 0;
constexpr uint32_t UI_ROOT_CHILD_RATING = 7;
void UiRatingProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void UiRootShowRating(uint32_t root);

// The fonts of the font table (its rows without a height are unused) and the text styles,
// registered with the frame system as the start's last step before the forms; a second
// start registers them afresh. The font files are the archive's: one that is missing is
// logged once when first needed and its characters draw as spaces.
void UiRegisterFonts();
