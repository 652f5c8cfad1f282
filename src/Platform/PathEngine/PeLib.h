// The outside path engine library stand-in: the library is loaded by name, its one entry is
// taken by export ordinal, and the entry, given an error handler, answers the engine's
// interface. This system does not ship the library: the stand-in behaves as a system
// without it (the load fails), so no mesh is ever loaded. Tests link a recording engine
// in its place. Game thread.
#pragma once

#include <cstdint>

// Mesh positions: whole units; cell -1 is no position.
struct PeLibPosition {
    int32_t x, y;
    int32_t cell;
};
struct PeLibShape;
struct PeLibMesh;
struct PeLibPath;

// The handler the engine reports its errors to; its answer 0 asks the engine to go on.
struct PeLibErrorHandler {
    int32_t (*Handle)(PeLibErrorHandler* handler, const char* type, const char* description);
};

// The engine's interface, as far as this client calls it. Every object the engine hands
// out is released through it.
struct PeLibInterface {
    PeLibShape* (*NewShape)(uint32_t vertexCount, const int32_t* coords);  // x, y pairs
    void (*ReleaseShape)(PeLibShape* shape);
    PeLibMesh* (*LoadMesh)(const char* format, const char* data, uint32_t bytes, const char* const* options);
    void (*ReleaseMesh)(PeLibMesh* mesh);
    void (*GenerateCollisionPreprocess)(PeLibMesh* mesh, PeLibShape* shape);
    void (*GeneratePathfindPreprocess)(PeLibMesh* mesh, PeLibShape* shape);
    PeLibPosition (*PositionFor3D)(PeLibMesh* mesh, int32_t x, int32_t y, int32_t z);
    int32_t (*HeightAt)(PeLibMesh* mesh, PeLibPosition position);
    PeLibPath* (*FindShortestPath)(PeLibMesh* mesh, PeLibShape* shape, PeLibPosition from, PeLibPosition to);
    PeLibPath* (*GenerateCurvedPath)(PeLibMesh* mesh, PeLibShape* shape, PeLibPath* path, int32_t startVectorX,
                                     int32_t startVectorY, int32_t endVectorMode, int32_t sectionLength,
                                     float turnRatio1, float turnRatio2);
    uint32_t (*PathSize)(PeLibPath* path);
    PeLibPosition (*PathPosition)(PeLibPath* path, uint32_t index);
    void (*ReleasePath)(PeLibPath* path);
    // The first edge the shape meets moving in a line from start to (x, y): non-zero with
    // the edge's ends {x0, y0, x1, y1}, 0 when nothing is met.
    int32_t (*FirstCollision)(PeLibMesh* mesh, PeLibShape* shape, PeLibPosition start, int32_t x, int32_t y,
                              int32_t edge[4]);
};

struct PeLibModule;
typedef const PeLibInterface* (*PeLibEntry)(PeLibErrorHandler* handler);

constexpr const char* PE_LIB_NAME = "PathEngine.dll";
constexpr uint32_t PE_LIB_ENTRY_ORDINAL = 1;

PeLibModule* PeLibLoadLibrary(const char* name);             // null: not found
PeLibEntry PeLibGetEntry(PeLibModule* module, uint32_t ordinal);  // null: no such export
void PeLibFreeLibrary(PeLibModule* module);
