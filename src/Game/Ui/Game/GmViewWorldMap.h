// The world map over the game view (child 145) and the floating map window's row: the map
// module sits above the view, so it hands its procedures over at the program's start.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The floating-dialog row of the map window (GmViewDialogSetProc).
constexpr uint32_t GM_VIEW_DLG_MAP_WINDOW = 23;

// The world map's procedure (create parameter: a pointer to the world id).
void GmViewSetWorldMapProc(FrameProc proc);
bool GmViewWorldMapShown(uint32_t view);
// Creates it when missing and fades it in; once in, the HUD goes.
void GmViewWorldMapShow(uint32_t view);
// Gives the HUD back and fades it out (then it is destroyed); false when it was not shown.
bool GmViewWorldMapHide(uint32_t view);

namespace IGmView {
struct DispatchFamily;
// The view's timer and the map's close notification.
extern const DispatchFamily DISPATCH_WORLD_MAP;
}  // namespace IGmView
