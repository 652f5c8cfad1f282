#include "Engine/Gr/Ddi/DdiStateDefaults.h"

uint32_t DdiRenderStateDefault(uint32_t state) {
    switch (state) {
    case 8: return 3;   // fill mode: solid
    case 15: return 0;  // alpha test off
    case 19: return 2;  // source blend: one
    case 20: return 1;  // destination blend: zero
    case 22: return 3;  // cull counter-clockwise
    case 24: return 0;  // alpha reference
    case 25: return 8;  // alpha function: always
    case 27: return 0;  // alpha blending off
    case 34: return 0;  // fog colour
    case 55: return 1;  // stencil pass: keep
    case 56: return 8;  // stencil function: always
    default: return DDI_STATE_NODEF;
    }
}

uint32_t DdiSamplerStateDefault(uint32_t state) {
    switch (state) {
    case 1:             // address u: wrap
    case 2: return 1;   // address v: wrap
    case 5:             // magnifying filter: point
    case 6: return 1;   // minifying filter: point
    case 7: return 0;   // mip filter: none
    case 8: return 0;   // level-of-detail bias 0.0
    case 10: return 1;  // maximum anisotropy
    default: return DDI_STATE_NODEF;
    }
}

uint32_t DdiStageStateDefault(uint32_t stage, uint32_t state) {
    switch (state) {
    case 1: return stage ? 1 : 4;  // colour op: disable, modulate at stage 0
    case 2: return 2;              // colour argument 1: texture
    case 3: return 1;              // colour argument 2: current
    case 4: return stage ? 1 : 2;  // alpha op: disable, select argument 1 at stage 0
    case 5: return 2;              // alpha argument 1: texture
    case 6: return 1;              // alpha argument 2: current
    case 7: case 8: case 9: case 10: return 0;  // bump matrix
    case 11: return stage;         // texture-coordinate index
    case 24: return 0;             // texture transform flags
    default: return DDI_STATE_NODEF;
    }
}
