// A link-time fake of the outside path engine library stand-in (Platform/PathEngine): the
// library is found, and its engine writes every call to the call log. Its mesh is the plane
// with one wall, the line x = 100, which the shape meets when a move crosses it; x below
// -1000 has no mesh position; the height everywhere is 120; a shortest path runs through
// its midpoint, and a curved one (when allowed) adds a point on each side.
#pragma once

#include <cstdint>

struct FakePeLibKnobs {
    bool present = true;      // the library is found
    bool refuseMesh = false;  // LoadMesh answers null
    bool curve = true;        // GenerateCurvedPath answers a path
};
extern FakePeLibKnobs g_fakePeLib;
// The error handler the entry was given, called as the engine would: its answer.
int32_t FakePeLibReportError(const char* type, const char* description);
