#include "Game/Ui/Game/QuestTaskTracker.h"

void QuestTaskTrackerProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
