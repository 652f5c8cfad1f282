// The creation preview's slot-download indicator ("Download", a child of the preview
// dressing): a caption and, to its right, a row of waiting icons, one per item equipment
// slot whose item is still downloading; icons fade in and out and the row closes up
// smoothly. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void CrSlotDownloadProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The indicator's messages (p1 = item equipment slot 0..8; 9 or more is logged and shows
// nothing). The hand slots have no icon.
enum : uint32_t {
    CR_SLOT_DOWNLOAD_MSG_SHOW = 85,
    CR_SLOT_DOWNLOAD_MSG_HIDE = 86,
};

constexpr uint32_t CR_SLOT_DOWNLOAD_KINDS = 9;
constexpr uint32_t CR_SLOT_DOWNLOAD_CHILD_CAPTION = 0;  // slot k's icon is child k + 1
constexpr float CR_SLOT_DOWNLOAD_ICON_STEP = 28.0f;     // from one icon's place to the next's
