// Model vertex format codes and the graphics vertex formats they stand for.

#include "Engine/Gr/GrFvf.h"
#include "Engine/Model/Intern/MdlLoad.h"

// Code bits: 0x1 position, 0x2 group, 0x4 normal, 0x8 diffuse, bits 4-11 one per texture
// set, 0x1000 tangent, 0x2000 binormal. The graphics format keeps bits 0-3, moves the
// tangent pair to bits 4-5 and the texture sets to bits 8-15, and drops the rest.
uint32_t ModelFvfFromMdl(uint32_t code) {
    return (code & 0xF) | ((code >> 12) & 0x3) << 4 | ((code >> 4) & 0xFF) << 8;
}
