// The holder of the outside path engine and its mesh. A map that carries a mesh for the
// engine answers its path, movement and altitude queries through it. The engine is an
// outside library loaded by name; where it is missing (as on every system this client
// runs on) the holder has no engine, loads no mesh and is never loaded, and the map keeps
// to its own path finder. Game thread.
#pragma once

#include <cstdint>

struct PeLibModule;
struct PeLibInterface;
struct PeLibErrorHandler;
struct PeLibShape;
struct PeLibMesh;

// A point as the map's path queries pass it: x, y, the path map (always 0 from the
// engine) and a word the path finder keeps (0 from the engine).
struct PePosition {
    float x;
    float y;
    uint32_t plane;
    uint32_t reserved;
};

// Every mesh position is asked for at this height: above anything a mesh holds.
constexpr int32_t PE_PROBE_HEIGHT = 50000;
// The curved form of a path, when asked for.
constexpr int32_t PE_CURVE_SECTION_LENGTH = 20;
constexpr float PE_CURVE_TURN_RATIO_1 = 0.3f;
constexpr float PE_CURVE_TURN_RATIO_2 = 0.4f;
constexpr uint32_t PE_MOVE_LEGS = 2;

struct PeHolder {
    PeLibModule* module;
    const PeLibInterface* engine;  // null without the library
    PeLibErrorHandler* handler;
    PeLibShape* shape;
    PeLibMesh* mesh;
};

PeHolder* PeCreate();  // never null; without the library it has no engine
// PeCreate, then the mesh; null (the holder destroyed) when a mesh was given and could
// not be loaded. No bytes, or no engine, give a holder without mesh.
PeHolder* PeCreateFromMesh(uint32_t bytes, const void* data);
bool PeLoadMesh(PeHolder* holder, uint32_t bytes, const void* data);
void PeDestroy(PeHolder* holder);
int PeIsLoaded(const PeHolder* holder);  // 1 when a mesh exists

// 0 (altitude 0) when the point has no mesh position; else 1 and minus the mesh height.
int PeQueryAltitude(const PeHolder* holder, const PePosition& position, float* altitude);
// The shape's shortest path, curved when smooth is set and the engine curves it; up to
// maxCount points. Count 0 when either end has no mesh position.
void PeFindPath(const PeHolder* holder, const PePosition& from, const PePosition& to, uint32_t smooth,
                uint32_t maxCount, uint32_t* count, PePosition* points);
// At most two legs of movement from start: a leg that meets nothing ends at its end; one
// that meets an edge ends at the contact, and (unless stopAtContact) the next leg slides
// along the edge.
void PeMoveAlong(const PeHolder* holder, const PePosition& start, float vx, float vy, uint32_t stopAtContact,
                 uint32_t maxCount, uint32_t* count, PePosition* points);
