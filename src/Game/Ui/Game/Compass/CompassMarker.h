// The map markers on the compass: each shows as an icon from its own file, fading near the
// centre and kept on the rim when out of range; markers in unexplored land stay hidden. It
// also answers which marker lies under a pointer or near a world position. Game thread only.
#pragma once

#include <cstdint>

#include "Game/Ui/Game/Compass/CompassInt.h"

class CCompassMarker;

constexpr uint32_t COMPASS_MARKER_ALWAYS = 0x1;    // flags bit 0: visible without exploration
constexpr uint32_t COMPASS_MARKER_ON_COMPASS = 0x2;  // flags bit 1: shown on the compass
constexpr uint32_t COMPASS_MARKER_SLOTS_PER_SHEET = 16;

CCompassMarker* CompassMarkerCreate(const ICompass::Rect& rect);  // adds every marker there is
void CompassMarkerSetRect(CCompassMarker* markers, const ICompass::Rect& rect);
void CompassMarkerFree(CCompassMarker* markers);

void CompassMarkerAdd(CCompassMarker* markers, const ICompass::MarkerInfo& marker);
// UI_MSG_MAP_MARKER_CHANGED: the marker is added again, or stops being drawn when it is gone.
void CompassMarkerChanged(CCompassMarker* markers, uint32_t markerId);
// UI_MSG_MAP_EXPLORED: every entry's visibility again.
void CompassMarkerRecheck(CCompassMarker* markers);
void CompassMarkerUpdate(CCompassMarker* markers, ICompass::Vec2 centre, ICompass::Vec2 rotation);

// The nearest visible marker whose icon lies within 3/64 of the compass width of the point
// (0: none); *out its compass position. Ties keep the lower id.
uint32_t CompassMarkerAtPoint(const CCompassMarker* markers, ICompass::Vec2 point, ICompass::Vec2* out);
// The visible marker nearest a world position within about 519 units (0: none).
uint32_t CompassMarkerNearWorld(const CCompassMarker* markers, ICompass::Vec2 world);
void CompassMarkerSetHighlight(CCompassMarker* markers, uint32_t markerId);
bool CompassMarkerIsVisible(const ICompass::MarkerInfo& marker);

struct CompassMarkerView {
    bool known;
    bool visible;
    bool drawn;  // drawn in the last update
    uint32_t slot;  // COMPASS_MARKER_NO_SLOT: none
    uint32_t alpha;
    ICompass::Vec2 frame;
};
constexpr uint32_t COMPASS_MARKER_NO_SLOT = 0xFFFFFFFF;
CompassMarkerView CompassMarkerGetView(const CCompassMarker* markers, uint32_t markerId);
uint32_t CompassMarkerSheetCount(const CCompassMarker* markers);
// The next marker after `after` that the last update drew, in id order (0: no more).
uint32_t CompassMarkerNextDrawn(const CCompassMarker* markers, uint32_t after);
