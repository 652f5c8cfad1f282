// The panel art class pushed on the inventory windows' gold displays: it paints panel borders
// and backgrounds chosen by the frame's style bits. This is its least body: a class that
// passes everything on and paints nothing, so a frame can carry it now; the panel art with
// its style table replaces it in place. Interactive thread only.
#pragma once

#include "Engine/Frame/Frame.h"

// Pushed with FramePushClass (frame, UiCtlPanelArtProc, 0).
void UiCtlPanelArtProc(const FrameMsgHdr* hdr, void* p1, void* p2);
