// The canvas's models: the ribbons of every stroke in one dynamic geoset, a dot and a widening
// wave per ping, and an icon per placed flag. They are set into the compass frame's content
// layers at each rebuild from what the canvas computed in its update. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/FrameImageList.h"
#include "Game/Ui/Game/Compass/CompassInt.h"

class CCompassCanvas;
class CCompassDraw;

constexpr uint32_t COMPASS_LAYER_STROKES = 4;  // content layer of the ribbons
constexpr uint32_t COMPASS_LAYER_MARKS = 8;    // pings and flag icons
constexpr uint32_t COMPASS_CANVAS_LAYERS = (1u << COMPASS_LAYER_STROKES) | (1u << COMPASS_LAYER_MARKS);

// flagIcons: the compass's 8 flag icons (the caller keeps it).
CCompassDraw* CompassDrawCreate(HFrameImageList flagIcons);
void CompassDrawFree(CCompassDraw* draw);
// Inside FRAME_MSG_CONTENT_BUILD: the models of the layers being rebuilt.
void CompassDrawCanvas(CCompassDraw* draw, uint32_t frameId, uint32_t layers, const CCompassCanvas* canvas,
                       const ICompass::Rect& rect);
// How many models the last build set into the marks layer, and the indices it gave the ribbon
// (a geoset takes 16-bit indices: strokes past 65536 vertices wait until older knots fade).
uint32_t CompassDrawMarkCount(const CCompassDraw* draw);
uint32_t CompassDrawRibbonIndexCount(const CCompassDraw* draw);
