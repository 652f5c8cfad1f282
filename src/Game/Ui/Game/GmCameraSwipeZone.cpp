#include "Game/Ui/Game/GmCameraSwipeZone.h"

void GmCameraSwipeZoneProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }

void GmCameraSwipeZoneConfigure(uint32_t, float, const float*) {}
