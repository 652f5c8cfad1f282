// The holder of the outside path engine's mesh. The outside engine is a Windows library
// this client never loads, so a holder keeps no mesh and is never active. Game thread.
#pragma once

#include <cstdint>

struct PeHolder;

PeHolder* PeCreate();                                // never null
PeHolder* PeLoad(uint32_t bytes, const void* data);  // never null: the chunk is kept aside unread
void PeDestroy(PeHolder* holder);
int PeIsActive(const PeHolder* holder);  // 0: no mesh loaded

struct PeHolder {
    uint32_t meshBytes;  // size of the chunk it was given
};
