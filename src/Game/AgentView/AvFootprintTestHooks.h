// What tests read of the footprint cells.
#pragma once

#include <cstdint>

#include "Engine/Gr/GrDynamic.h"
#include "Engine/Gr/GrModel.h"

// A plain struct with no destructor: the geometry and model handles in it are not closed when it
// goes out of scope.
struct AvFootprintCellInfo {
    uint32_t vertexCount;
    uint32_t indexCount;
    uint32_t ring;
    uint32_t freeSlots;
    uint32_t footprints;
    HGrDynaset geometry;
    HGrModel model;
    float lowZ, highZ;
};

uint32_t AvFootprintTestCellCount();
bool AvFootprintTestCell(int32_t x, int32_t y, AvFootprintCellInfo* out);
bool AvFootprintTestNormalMapped();
