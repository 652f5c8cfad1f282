// What a character view draws over the head: its health bar and the bobbing selection marker,
// as models of the graphics engine. The bar is the 16 vertices of AvCharBarBuild in one
// dynamic geoset of the view, drawn with the bar atlas (256 x 128, rows of 32 texels: frame,
// highlighted frame, fill, empty) in two blended layers: the fill from the first coordinate
// pair, the frame over it from the second. The marker is a quad of its own texture. Both turn
// to the camera. The views' animation pass hands over the models it drew; the frame's render
// list takes them from AvCharCollectOverheads. Game thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Engine/Gr/GrDynamic.h"
#include "Engine/Gr/GrModel.h"

struct AvCharBarVertex;

// The module's two textures (archive files) and their materials: made at the agent views'
// start, closed at their stop.
constexpr uint32_t AV_CHAR_BAR_TEXTURE_FILE = 0x2385;
constexpr uint32_t AV_CHAR_MARKER_TEXTURE_FILE = 0x2387;
void AvCharOverheadStart();
void AvCharOverheadStop();

// A view's two models; Release closes what Create made.
struct AvCharOverhead {
    HGrDynaset barGeometry = nullptr;
    HGrModel bar = nullptr;
    HGrModel marker = nullptr;
};
void AvCharOverheadCreate(AvCharOverhead* overhead);
void AvCharOverheadRelease(AvCharOverhead* overhead);
void AvCharOverheadSetBar(AvCharOverhead* overhead, const AvCharBarVertex* vertices);
// Both models take the colour (ARGB), which their materials multiply: the name's colour, so
// that a foe's bar is told from a friend's.
void AvCharOverheadSetColor(AvCharOverhead* overhead, uint32_t argb);

// Draws the model this frame at `point`, turned to the camera's forward direction (x, y) and
// scaled by `scale`.
void AvCharOverheadDraw(HGrModel model, const float point[3], const float forward[2], float scale);
// The models drawn since the last frame began, handed over (the caller closes them); a new
// frame drops those nobody took.
void AvCharCollectOverheads(Array<HGrModel>* models);
void AvCharOverheadNewFrame();
