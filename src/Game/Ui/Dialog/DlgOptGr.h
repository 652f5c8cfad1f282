// The graphics page of the options window: display mode, refresh rate, multisampling, the
// interface size, DPI scaling and one quality slider over seven detail settings, with the
// advanced panel as its child 0. Display changes go to the device at once; a refused change
// is reverted with a message, and a full-screen change must be kept within 15 seconds in the
// countdown dialog (DlgTimeout.h) or it is reverted. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The page (a control-instance procedure; no create parameter).
void DlgOptGrProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Child codes.
enum : uint32_t {
    DLG_OPT_GR_ADVANCED = 0,
    DLG_OPT_GR_TXT_RESOLUTION = 1,
    DLG_OPT_GR_TXT_REFRESH = 2,
    DLG_OPT_GR_TXT_MULTISAMPLE = 3,
    DLG_OPT_GR_TXT_QUALITY = 4,
    DLG_OPT_GR_TXT_QUALITY_LOW = 5,
    DLG_OPT_GR_TXT_QUALITY_HIGH = 6,
    DLG_OPT_GR_TXT_SCALE = 7,
    DLG_OPT_GR_COUNTDOWN = 8,  // only while a full-screen change waits to be kept
    DLG_OPT_GR_REFUSAL = 9,    // only after a refused change
    DLG_OPT_GR_HEADER = 10,
    DLG_OPT_GR_RESOLUTION = 11,
    DLG_OPT_GR_REFRESH = 12,
    DLG_OPT_GR_MULTISAMPLE = 13,
    DLG_OPT_GR_QUALITY = 14,
    DLG_OPT_GR_SCALE = 15,
    DLG_OPT_GR_DPI = 16,
};

// The first three entries of the resolution list are the windowed styles 0 to 2; full-screen
// sizes follow, sorted by width, then height.
constexpr uint32_t DLG_OPT_GR_WINDOWED_ENTRIES = 3;

// Result bits of an apply.
constexpr uint32_t DLG_OPT_GR_REFUSED = 0x1;
constexpr uint32_t DLG_OPT_GR_CONFIRM = 0x2;

// The countdown dialog's notifications to the page.
constexpr uint32_t DLG_OPT_GR_NOTIFY_REVERT = 10;
constexpr uint32_t DLG_OPT_GR_NOTIFY_KEEP = 12;
constexpr uint32_t DLG_OPT_GR_CONFIRM_SECONDS = 15;

// The advanced panel's notification that it wrote a setting, and the page's message that
// has the panel read the settings again.
constexpr uint32_t DLG_OPT_GR_NOTIFY_CHANGED = 7;
constexpr uint32_t DLG_OPT_GR_MSG_REFRESH = 85;

// Terrain quality 1 to 3 gives quality slider positions 0 to 2 (before the post-processing
// and top-preset rules). Any other stored value counts as this one: a preference file may
// hold the enumeration's full range.
constexpr uint32_t DLG_OPT_GR_TERRAIN_DEFAULT = 2;
