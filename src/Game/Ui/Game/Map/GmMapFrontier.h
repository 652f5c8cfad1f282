// The faction frontier of world 2's map: the held outposts as control points of two sides,
// and per side a ribbon model along the zero contour of its influence field, rebuilt only
// when a point, the falloff, the cell size or the alpha band changes. Other worlds get an
// object that builds no models. Interactive thread (it makes materials and models).
#pragma once

#include <cstdint>
#include <vector>

#include "Base/Rtl/Math.h"
#include "Engine/Gr/GrModel.h"

struct CGmMapFrontier;

CGmMapFrontier* GmMapFrontierCreate(uint32_t world);
void GmMapFrontierDestroy(CGmMapFrontier* frontier);
// The world's placed missions as control points by their controlling faction (none removes).
void GmMapFrontierRefreshPoints(CGmMapFrontier* frontier);
// Appends a second handle to each side's model that has a contour; `models` must be empty.
void GmMapFrontierBuildModels(CGmMapFrontier* frontier, std::vector<HGrModel>* models);
// Fatal unless s < e; nearly equal values change nothing.
void GmMapFrontierSetFalloff(CGmMapFrontier* frontier, float a, float s, float e, float b);
// Creates or moves a control point; false when it was there already within 0.001.
bool GmMapFrontierSetPoint(CGmMapFrontier* frontier, uint32_t mission, uint32_t side, const MathVec2& position);
// Whether the side's model is to be rebuilt at the next build.
bool GmMapFrontierIsDirty(const CGmMapFrontier* frontier, uint32_t side);
