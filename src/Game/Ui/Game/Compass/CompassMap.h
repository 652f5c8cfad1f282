// The ground under the compass disc: a 128 x 128 DXT1 window, one texel per 96 world units,
// that always covers the 9000-unit circle around the centre and is refilled in 32-texel
// strips as the centre moves. Map texel (x, y) lands at (x mod 128, y mod 128), so scrolling
// never moves data. Game thread only.
#pragma once

#include <cstdint>

#include "Game/Ui/Game/Compass/CompassInt.h"

class CCompassMap;

constexpr uint32_t COMPASS_MAP_SIZE = 128;        // texels a side
constexpr uint32_t COMPASS_MAP_STRIP = 32;        // the window moves by this many texels
constexpr uint32_t COMPASS_MAP_CHUNK = 512;       // texels a side of a world-map chunk image
constexpr uint32_t COMPASS_MAP_CACHE = 4;         // chunk images kept
constexpr uint32_t COMPASS_MAP_BLOCK_BYTES = 8;   // one DXT1 block: 4 x 4 texels

CCompassMap* CompassMapCreate(const ICompass::Rect& rect);
void CompassMapSetRect(CCompassMap* map, const ICompass::Rect& rect);
void CompassMapFree(CCompassMap* map);
// Once a frame; true when the window moved, so the texture must be made again.
bool CompassMapUpdate(CCompassMap* map, ICompass::Vec2 centre, ICompass::Vec2 rotation);

struct CompassMapWindow {
    int32_t x0, y0, x1, y1;
};
CompassMapWindow CompassMapGetWindow(const CCompassMap* map);
// The DXT1 block holding map texel (x, y) (any integers: the window wraps).
const uint8_t* CompassMapBlockAt(const CCompassMap* map, int32_t x, int32_t y);
// The whole texture: n / 4 rows of n / 4 blocks; it changes with the window's count of moves.
const uint8_t* CompassMapTexels(const CCompassMap* map);
uint32_t CompassMapWindowMoves(const CCompassMap* map);
// A world point in map texels (x from the map's left, y down from its top).
ICompass::Vec2 CompassMapTexelOf(const CCompassMap* map, ICompass::Vec2 world);
// Blocks written by the last window change.
uint32_t CompassMapFilledBlocks(const CCompassMap* map);
