// The holder of the outside path engine's mesh. The outside engine is a Windows library
// this client never loads, so a holder keeps no mesh and is never active. Game thread.
#pragma once

#include <cstdint>

struct PeHolder;

PeHolder* PeCreate();                                // never null
PeHolder* PeLoad(uint32_t bytes, const void* data);  // never null: the chunk is kept aside unread
void PeDestroy(PeHolder* holder);
int PeIsActive(const PeHolder* holder);  // 0: no mesh loaded

// A position on the engine's mesh: x, y, the walkable plane and a word kept for the engine.
struct PePosition {
    float x;
    float y;
    uint32_t plane;
    uint32_t reserved;
};
// The queries the map asks of an active engine. Without a mesh nothing is found: altitude
// 0 and result 0, no points.
int PeQueryAltitude(const PeHolder* holder, const PePosition& position, float* altitude);
void PeQueryPath(const PeHolder* holder, const PePosition& from, const PePosition& to, uint32_t flags,
                 float maxDistance, uint32_t maxCount, uint32_t* count, PePosition* points);
void PeQueryDirection(const PeHolder* holder, const PePosition& from, float vx, float vy, uint32_t flags,
                      uint32_t maxCount, uint32_t* count, PePosition* points);

struct PeHolder {
    uint32_t meshBytes;  // size of the chunk it was given
};
