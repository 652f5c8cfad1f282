// Map overlays: textured decals laid on the ground (a circle or a rectangle of one or more
// texture layers, each optionally pulsing in alpha or size and spinning), drawn on the
// terrain's triangles under them or on those of the prop they stand on. Game code holds
// them through HMapOverlay handles (type "HMapOverlay", key 'ovrl'); the map keeps the list
// and draws it every frame. Closing the last handle destroys the overlay; every handle must
// be closed before its map goes. Game thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Math.h"
#include "Engine/Gr/GrModel.h"

struct MapData;
struct MapOverlay;

HANDLE_TYPE(HMapOverlay);
constexpr uint32_t MAP_OVERLAY_KEY = HandleKey('o', 'v', 'r', 'l');

// The map's overlays: new ones at the tail; the clock in seconds; set when the camera moved.
struct MapOverlayList {
    MapOverlay* head;
    MapOverlay* tail;
    double clock;
    uint32_t cameraChanged;
};

constexpr uint32_t MAP_OVERLAY_CIRCLE = 0x1;
constexpr uint32_t MAP_OVERLAY_DIRTY = 0x2;
constexpr uint32_t MAP_OVERLAY_HIDDEN = 0x4;

constexpr uint32_t MAP_OVERLAY_LAYER_PULSE_ALPHA = 0x1;
constexpr uint32_t MAP_OVERLAY_LAYER_ALT_OP = 0x2;
constexpr uint32_t MAP_OVERLAY_LAYER_PULSE_SCALE = 0x4;
constexpr uint32_t MAP_OVERLAY_LAYER_STAGE8 = 0x8;
constexpr uint32_t MAP_OVERLAY_LAYER_SPIN = 0x10;

// Animation parameters of a layer: alpha pulse depth, phase, frequency; size pulse depth,
// phase, frequency; spin speed.
constexpr uint32_t MAP_OVERLAY_PARAMS = 7;
struct MapOverlayParam {
    uint32_t layerIndex;
    uint32_t param;
    float value;
};

// Made in the current map's list. Rect: fatal when empty ("!MathRectIsEmpty(rect)"); its
// far sides are raised to at least one unit past the near ones. Circle: radii below 1
// become 1. layerFlags may be null (all 0).
HMapOverlay MapCreateOverlayRect(const MathRect& rect, uint32_t layerCount, const HGrTexture* textures,
                                 const uint32_t* layerFlags);
HMapOverlay MapCreateOverlayCircle(float radius, uint32_t layerCount, const HGrTexture* textures,
                                   const uint32_t* layerFlags);

// Colour bytes blue, green, red, alpha; alpha 0 is not drawn.
void MapOverlaySetColor(HMapOverlay overlay, const uint8_t color[4]);
void MapOverlaySetAlpha(HMapOverlay overlay, uint8_t alpha);
// Fatal: a layer or parameter out of range, or parameters that do not validate
// ("validated"): a pulsing layer's depth must lie in (0, 1] and its frequency be at least
// 0, and every alpha-pulsing layer must pulse like the first.
void MapOverlaySetParams(HMapOverlay overlay, uint32_t count, const MapOverlayParam* params);
// Position (plane 0 the terrain, else a prop's walkable plane) and rotation (sin, cos); the
// same again changes nothing.
void MapOverlaySetPosition(HMapOverlay overlay, float x, float y, uint32_t plane, uint32_t extra, float sinAngle,
                           float cosAngle);
void MapOverlaySetScale(HMapOverlay overlay, float scale);  // fatal above 1 ("scale <= 1.0f")
void MapOverlaySetRect(HMapOverlay overlay, const MathRect& rect);
void MapOverlaySetRadius(HMapOverlay overlay, float radius);
void MapOverlaySetLayerTexture(HMapOverlay overlay, uint32_t layerIndex, HGrTexture texture);
// A new handle to the layer's texture ("index < m_count").
HGrTexture MapOverlayGetLayerTexture(HMapOverlay overlay, uint32_t layerIndex);
void MapOverlayHide(HMapOverlay overlay);
void MapOverlayShow(HMapOverlay overlay);
// Closes the caller's handle (the last one destroys the overlay); null does nothing.
void MapOverlayClose(HMapOverlay overlay);

// The map's drawing: advances the clock, rebuilds the geometry of dirty overlays (all of
// them after the camera moved), animates the layers and appends the models drawn.
void MapOverlayListUpdate(MapOverlayList* list, MapData* map, float dt, Array<HGrModel>* models);

// What tests read of an overlay: flags, half size, radius or rectangle, scale, the model
// (null when none), and the texture rows of a layer at a clock time.
struct MapOverlayState {
    uint32_t flags;
    float halfSize;
    MathRect rect;
    float texScale[2];
    float scale;
    HGrModel model;
    uint32_t rebuilds;  // geometry builds so far
};
void MapOverlayGetState(HMapOverlay overlay, MapOverlayState* out);
void MapOverlayLayerRows(HMapOverlay overlay, uint32_t layerIndex, double clock, float row0[4], float row1[4],
                         uint32_t* alpha);
