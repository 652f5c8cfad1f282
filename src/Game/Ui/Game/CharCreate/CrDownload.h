// The character-creation screens' download indicator: a caption and, to its right, a row of
// icons, one per kind of content still downloading; icons fade in and out and the row closes
// up smoothly. The same file gives the creation panels their bordered panel and banner strip
// content classes. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void CrDownloadProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void CrPanelBorderProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void CrBannerProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The indicator's messages (p1 = kind 0..8; a kind of 9 or more is logged and shows nothing).
enum : uint32_t {
    CR_DOWNLOAD_MSG_SHOW = 85,
    CR_DOWNLOAD_MSG_HIDE = 86,
};

constexpr uint32_t CR_DOWNLOAD_KINDS = 9;
constexpr uint32_t CR_DOWNLOAD_CHILD_CAPTION = 0;  // kind k's icon is child k + 1
constexpr float CR_DOWNLOAD_ICON_STEP = 28.0f;     // from one icon's place to the next's
