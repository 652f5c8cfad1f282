#include "Game/Ui/Game/GmStartMenu.h"

void GmStartMenuBarProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }

bool GmStartMenuItemIsShown(uint32_t) { return false; }

bool GmStartMenuItemHasButton(uint32_t) { return false; }

uint32_t GmStartMenuCreateButton(uint32_t, uint32_t parent, uint32_t code) {
    return FrameCreate(parent, 0, code, FrameDefProc, nullptr, nullptr);
}
