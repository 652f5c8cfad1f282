// Diagnostic models: the extra graphics model an instance can carry to show its collision
// pieces, bounding cylinders, light range and sound event ranges (MdlDiag.cpp). The shapes
// are worked out apart from the graphics objects made of them.
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/Model/Intern/MdlData.h"

// A box (min, max) or a cylinder around (centre x, y) of a radius over a z range, in a colour
// (ARGB) with its material flags.
struct MdlDiagShape {
    enum : uint32_t { BOX, CYLINDER } kind;
    float a[3], b[3];  // box: min and max; cylinder: centre x, y and radius, then z from, to
    uint32_t color, materialFlags;
};

class CModel;

// Builds the diagnostic model of a type into the instance (which has none): 1 for types 1 to
// 10 (a type that shows nothing for this model leaves it null), 0 for any other.
uint32_t ModelEffectModelBuild(CModel* model, uint32_t type);
// The colour of a collision piece of these flags.
uint32_t IMdlDiagPieceColor(uint32_t flags);
// The shapes of types 7 to 10 (cylinders 0 and 1, the light range, the sound events).
void IMdlDiagShapes(const ModelGeom* geom, const ModelSkel* skel, uint32_t type, std::vector<MdlDiagShape>* out);
// One collision piece as triangles: each plane's polygon inside all the others.
void IMdlDiagPiece(const float* planes, uint32_t planeCount, std::vector<float>* positions,
                   std::vector<uint16_t>* indices);
