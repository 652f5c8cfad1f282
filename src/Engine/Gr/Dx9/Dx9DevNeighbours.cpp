#include "Engine/Gr/Dx9/Dx9Internal.h"

// First bodies of the buffer and texture operations the device and the interpreter call:
// the least the device needs (no buffers, no texture objects). The buffer and texture
// modules replace them one by one.

using namespace IDx9;

void IDx9::IDxBufferDestroyAll(DxContext*) {}
void IDx9::IDxBufferEndFrame(DxContext*) {}
void IDx9::IDxBufferReleaseGeosetIndices(DxContext*, uint32_t) {}
void IDx9::IDxBufferReleaseGeosetVertices(DxContext*, uint32_t) {}

void IDx9::IDxTextureInit(DxContext*) {}
void IDx9::IDxTextureReleaseAll(DxContext*, uint32_t) {}
void IDx9::IDxTextureRecreateMissing(DxContext*) {}
void IDx9::IDxTextureSetLodBias(DxContext*, uint32_t) {}
void IDx9::IDxTextureBudgetUpdate(DxContext*, uint32_t) {}
bool IDx9::IDxTextureGetSize(DxContext*, uint32_t, uint32_t* width, uint32_t* height) {
    *width = *height = 0;
    return false;
}
uint32_t IDx9::IDxTextureGetSurface(DxContext*, uint32_t, bool, bool, uint32_t*, uint32_t* width, uint32_t* height,
                                    D9Surface** surface) {
    *width = *height = 0;
    *surface = nullptr;
    return DDI_RESULT_OUT_OF_MEMORY;
}
uint32_t IDx9::IDxSurfaceSize(const D9SurfaceDesc& desc) {
    uint32_t bytes = 2;
    switch (desc.format) {
        case D9_FMT_R8G8B8:
        case D9_FMT_A8R8G8B8:
        case D9_FMT_X8R8G8B8:
        case D9_FMT_D24S8:
        case D9_FMT_INTZ: bytes = 4; break;
        default: break;
    }
    return desc.width * desc.height * bytes;
}
void IDx9::IDxTextureRelease(DxContext*, uint32_t) {}
void IDx9::IDxTextureTouch(DxContext*, uint32_t, const uint32_t*) {}
uint32_t IDx9::IDxTextureOp(DxContext*, const DdiCmdTextureOp&) { return DDI_RESULT_OK; }
