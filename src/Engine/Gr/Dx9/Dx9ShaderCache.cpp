#include "Engine/Gr/Dx9/Dx9ShaderCache.h"

#include "Engine/Gr/Ddi/DdiShaderChunk.h"

namespace IDx9 {

// Not built yet: nothing is registered and no vertex shader is made.
struct IDxShaderCache {
    D9Device* device;
};

IDxShaderCache* IDxShaderCacheCreate(D9Device* device) { return new IDxShaderCache{device}; }
void IDxShaderCacheDestroy(IDxShaderCache* cache) { delete cache; }
uint32_t IDxShaderCacheRegister(IDxShaderCache*, const DdiShaderProgram&) { return 0; }
void IDxShaderCacheRelease(IDxShaderCache*, uint32_t) {}
D9PixelShader* IDxShaderCacheGetPixelShader(IDxShaderCache*, uint32_t, DxShaderBindings* bindings) {
    *bindings = {};
    return nullptr;
}
D9VertexShader* IDxShaderCacheGetVertexShader(IDxShaderCache*, DxShaderBindings* bindings, uint32_t, uint32_t,
    uint32_t, uint32_t, const uint32_t*, uint32_t) {
    *bindings = {};
    return nullptr;
}
uint32_t IDxShaderCacheProgramCount(const IDxShaderCache*) { return 0; }
uint32_t IDxShaderCacheEntryCount(const IDxShaderCache*) { return 0; }

}  // namespace IDx9
