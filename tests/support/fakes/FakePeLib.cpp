/*
 * Plays an outside path engine through a table of function pointers. The caller loads the library,
 * gets the entry by ordinal and calls it with an error handler, which gives back the table that
 * the remaining calls go through. Shape, mesh and module are single static objects, so releasing
 * them frees nothing and just leaves a log line; paths are real heap objects that the caller must
 * release.
 */
#include "support/fakes/FakePeLib.h"

#include <string>
#include <vector>

#include "Platform/PathEngine/PeLib.h"
#include "support/fakes/FakeCallArgs.h"

FakePeLibKnobs g_fakePeLib;

struct PeLibModule {};
struct PeLibShape {};
struct PeLibMesh {};
struct PeLibPath {
    std::vector<PeLibPosition> points;
};

namespace {

using namespace IFakeCall;

constexpr int32_t WALL_X = 100;
PeLibModule s_module;
PeLibShape s_shape;
PeLibMesh s_mesh;
PeLibErrorHandler* s_handler = nullptr;

std::string Pos(PeLibPosition p) { return Arg(p.x) + " " + Arg(p.y) + " " + Arg(p.cell); }

PeLibShape* NewShape(uint32_t count, const int32_t* coords) {
    std::string text;
    // The coordinates come in pairs, so count is the number of points and the array holds twice as
    // many values: the points (1,2) and (3,4) are logged as "1,2 3,4".
    for (uint32_t i = 0; i < count; ++i) text += (i ? " " : "") + Arg(coords[2 * i]) + "," + Arg(coords[2 * i + 1]);
    CallLogAdd("NewShape(" + text + ")");
    return &s_shape;
}
void ReleaseShape(PeLibShape*) { CallLogAdd("ReleaseShape"); }
PeLibMesh* LoadMesh(const char* format, const char* data, uint32_t bytes, const char* const* options) {
    // The data is taken by its length and needs no terminator, while the format must have one.
    CallLogAdd("LoadMesh(" + std::string(format) + "," + std::string(data, bytes) + "," + Arg((const void*)options) +
               ")");
    return g_fakePeLib.refuseMesh ? nullptr : &s_mesh;
}
void ReleaseMesh(PeLibMesh*) { CallLogAdd("ReleaseMesh"); }
void Collision(PeLibMesh*, PeLibShape*) { CallLogAdd("GenerateCollisionPreprocess"); }
void Pathfind(PeLibMesh*, PeLibShape*) { CallLogAdd("GeneratePathfindPreprocess"); }
PeLibPosition PositionFor3D(PeLibMesh*, int32_t x, int32_t y, int32_t z) {
    CallLogAdd("PositionFor3D(" + Arg(x) + "," + Arg(y) + "," + Arg(z) + ")");
    // Cell -1 marks a point off the mesh. The edge itself is still on it: x = -1000 gets cell 7
    // and x = -1001 gets -1.
    return {x, y, x < -1000 ? -1 : 7};
}
int32_t HeightAt(PeLibMesh*, PeLibPosition) { return 120; }
PeLibPath* FindShortestPath(PeLibMesh*, PeLibShape*, PeLibPosition from, PeLibPosition to) {
    CallLogAdd("FindShortestPath(" + Pos(from) + "," + Pos(to) + ")");
    // Three points, the middle one by integer halves: from (0,0) to (200,50) it is (100,25). The
    // path belongs to the caller until ReleasePath.
    return new PeLibPath{{from, {(from.x + to.x) / 2, (from.y + to.y) / 2, 7}, to}};
}
PeLibPath* GenerateCurvedPath(PeLibMesh*, PeLibShape*, PeLibPath* path, int32_t a, int32_t b, int32_t c, int32_t length,
                              float turn1, float turn2) {
    CallLogAdd("GenerateCurvedPath(" + Arg(a) + "," + Arg(b) + "," + Arg(c) + "," + Arg(length) + "," + Arg(turn1) +
               "," + Arg(turn2) + ")");
    if (!g_fakePeLib.curve) return nullptr;
    PeLibPath* curved = new PeLibPath{path->points};
    // Puts a point on each side of the middle one. The points A, M, B first become A, M-1, M, B,
    // and the insert at index 3 then gives A, M-1, M, M+1, B. The source path must have its three
    // points, or these positions would lie outside it. It is copied, not consumed, so both paths
    // need their own release.
    curved->points.insert(curved->points.begin() + 1, {path->points[1].x - 1, path->points[1].y, 7});
    curved->points.insert(curved->points.begin() + 3, {path->points[1].x + 1, path->points[1].y, 7});
    return curved;
}
uint32_t PathSize(PeLibPath* path) { return (uint32_t)path->points.size(); }
PeLibPosition PathPosition(PeLibPath* path, uint32_t i) { return path->points[i]; }
void ReleasePath(PeLibPath* path) {
    CallLogAdd("ReleasePath(" + Arg((uint32_t)path->points.size()) + ")");
    delete path;
}
int32_t FirstCollision(PeLibMesh*, PeLibShape*, PeLibPosition start, int32_t x, int32_t y, int32_t edge[4]) {
    CallLogAdd("FirstCollision(" + Pos(start) + "," + Arg(x) + "," + Arg(y) + ")");
    // A move meets the wall when its ends lie on different sides, and x = 100 itself counts as the
    // far side: 99 to 100 collides, 100 to 150 does not. Without a collision the edge is left
    // unwritten.
    if ((start.x < WALL_X) == (x < WALL_X)) return 0;
    edge[0] = WALL_X;
    edge[1] = -2000;
    edge[2] = WALL_X;
    edge[3] = 2000;
    return 1;
}

// Filled by position, so the order must follow the members of PeLibInterface; functions of the
// same type could be swapped without a compile error.
const PeLibInterface s_engine = {NewShape,      ReleaseShape,     LoadMesh,           ReleaseMesh,
                                 Collision,     Pathfind,         PositionFor3D,      HeightAt,
                                 FindShortestPath, GenerateCurvedPath, PathSize, PathPosition,
                                 ReleasePath,   FirstCollision};

const PeLibInterface* Entry(PeLibErrorHandler* handler) {
    CallLogAdd("Entry");
    // Kept for FakePeLibReportError, which passes errors on to the handler given last.
    s_handler = handler;
    return &s_engine;
}

}  // namespace

int32_t FakePeLibReportError(const char* type, const char* description) {
    // The entry must have been called with a handler before this, as the pointer is null until
    // then.
    return s_handler->Handle(s_handler, type, description);
}

PeLibModule* PeLibLoadLibrary(const char* name) {
    CallLogAdd("LoadLibrary(" + std::string(name) + ")");
    return g_fakePeLib.present ? &s_module : nullptr;
}
PeLibEntry PeLibGetEntry(PeLibModule*, uint32_t ordinal) {
    CallLogAdd("GetEntry(" + Arg(ordinal) + ")");
    // The same entry answers any ordinal; a test checks the number through the log.
    return Entry;
}
void PeLibFreeLibrary(PeLibModule*) { CallLogAdd("FreeLibrary"); }
