// The map view: the renderer of the world map (not a frame). Its owner tells it which part of
// the world is visible, feeds it the player's position and the markers, calls it once a frame
// to update and once to draw into the current projection, and destroys it on close. It draws
// in map pixels: parchment, satellite (fogged by the explored grid), streamed detail chunks,
// the fog overlay, clouds, trail marks, the edge fade, the faction frontier and the position
// markers. Game thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"

constexpr uint32_t GM_MAP_VIEW_CLOUDS = 0x1;  // creation flag: the drifting cloud layers

struct CGmMapView;

// A view of world (< WORLDS); worlds without map files get black parchment and no chunks.
CGmMapView* GmMapViewCreate(uint32_t world, uint32_t flags);
void GmMapViewDestroy(CGmMapView* view);
void GmMapViewUpdate(CGmMapView* view, float seconds);
void GmMapViewDraw(CGmMapView* view);
void GmMapViewDrawMarker(CGmMapView* view);

// Rectangles in map pixels (x0, y0, x1, y1).
void GmMapViewSetVisibleRect(CGmMapView* view, const MathRect& rect);
void GmMapViewSetViewRect(CGmMapView* view, const MathRect& rect);
void GmMapViewSetContentRect(CGmMapView* view, const MathRect& rect);
void GmMapViewSetMapRect(CGmMapView* view, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1);
// 0..1; anything else is a programming error (fatal).
void GmMapViewSetTransparency(CGmMapView* view, float transparency);
void GmMapViewSetDetail(CGmMapView* view, float amount);
void GmMapViewSetMarkerScale(CGmMapView* view, float scale);
void GmMapViewSetPlayerPos(CGmMapView* view, const MathVec2& point);
// Unset markers have +infinity on both axes.
void GmMapViewSetMarkers(CGmMapView* view, uint32_t index, const MathVec2& a, const MathVec2& b);
void GmMapViewClearMarkers(CGmMapView* view);
void GmMapViewShowTrail(CGmMapView* view, uint32_t on);
// World 2's faction frontier after outpost holdings changed: the control points are read
// again and the sides whose points moved get new ribbon models.
void GmMapViewRebuildFrontier(CGmMapView* view);
// Rewrites the fog around newly explored cells (map pixels).
void GmMapViewRevealArea(CGmMapView* view, const MathRect& rect);
