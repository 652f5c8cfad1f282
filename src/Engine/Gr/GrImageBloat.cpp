#include "Engine/Gr/Gr.h"

// Until the engine reads its own textures, they are stored as they arrive.
bool GrImageBloat(uint32_t, const void*, Array<uint8_t>*, uint32_t* state) {
    if (state) *state = 0;
    return true;
}
