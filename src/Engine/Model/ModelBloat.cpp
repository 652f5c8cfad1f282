#include "Engine/Model/Model.h"

// Until the model layer reads its files, they are stored as they arrive.
bool MdlBloat(uint32_t, uint32_t, const void*, uint32_t* state) {
    if (state) *state = 0;
    return true;
}
