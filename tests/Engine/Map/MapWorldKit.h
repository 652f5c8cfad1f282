// A current map of a chosen size over an empty file (flat terrain at -100), whose terrain
// heights and tiles a test sets directly, for the front end, frame and visibility tests.
#pragma once

#include <cstdint>
#include <functional>

struct MapData;

namespace MapTest {

// Makes an empty map of side x side world units ((-side/2, -side/2) to (side/2, side/2))
// current; the previous one is destroyed. The visibility state is reset as a load does.
MapData* MakeCurrentMap(float side);
// Sets every terrain sample (x, y) (x east, y south from the north-west corner) to z(x, y).
void SetHeights(MapData* map, const std::function<float(uint32_t x, uint32_t y)>& z);
void SetHeight(MapData* map, uint32_t x, uint32_t y, float z);
// Destroys the current map.
void DropCurrentMap();

}  // namespace MapTest
