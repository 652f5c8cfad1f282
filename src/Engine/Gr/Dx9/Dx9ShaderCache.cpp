#include "Engine/Gr/Dx9/Dx9ShaderCache.h"

#include <vector>

#include "Base/Rtl/Byte.h"
#include "Engine/Gr/Ddi/DdiShaderChunk.h"
#include "Engine/Gr/Ddi/DdiShaderGen.h"
#include "Engine/Gr/Dx9/Dx9Internal.h"
#include "Engine/Gr/Dx9/Dx9ShaderGen.h"

// The registry (DdiShaderRegistry.h) keeps the programs and key entries; this file makes
// and releases the device shaders it keeps.

namespace IDx9 {

struct IDxShaderCache {
    std::vector<uint32_t> tokens;  // the generator's scratch
    D9Device* device;
    DdiShaderRegistry* registry;
};

namespace {

DdiShaderHandle HandleOf(D9Unknown* shader) { return reinterpret_cast<DdiShaderHandle>(shader); }
D9Unknown* ObjectOf(DdiShaderHandle shader) { return reinterpret_cast<D9Unknown*>(shader); }

// The tokens as the device reads them: aligned, and ended by the end token even when the
// material file's stream lacks one, so the device never reads past the program.
std::vector<uint32_t> TokensOf(const DdiShaderProgram& p) {
    std::vector<uint32_t> tokens(p.tokenCount);
    for (uint32_t i = 0; i < p.tokenCount; ++i)
        tokens[i] = ByteLoadLe32(p.tokens + size_t{i} * 4);
    if (tokens.empty() || tokens.back() != D9_SHADER_END)
        tokens.push_back(D9_SHADER_END);
    return tokens;
}

void ReleaseShader(void*, DdiShaderHandle shader, bool) { ObjectOf(shader)->Release(); }

DdiShaderHandle MakeGenerated(void* user, const DdiShaderGenKey& key, std::vector<uint32_t>* bindings) {
    auto* cache = static_cast<IDxShaderCache*>(user);
    cache->tokens.clear();
    D9VertexShader* shader = nullptr;
    if (IDxShaderGenVertex(key, &cache->tokens, bindings) != DDI_SHADER_GEN_OK || cache->tokens.empty() ||
        D9Failed(cache->device->CreateVertexShader(cache->tokens.data(), &shader)))
        return 0;
    return HandleOf(shader);
}

DdiShaderHandle MakeFromProgram(void* user, const DdiShaderProgram& program, uint32_t, uint32_t) {
    auto* cache = static_cast<IDxShaderCache*>(user);
    // A program from a material file that the device refuses leaves no shader; the binary
    // shader asks for it when it chooses its technique and passes such a technique over.
    const std::vector<uint32_t> tokens = TokensOf(program);
    D9VertexShader* shader = nullptr;
    if (D9Failed(cache->device->CreateVertexShader(tokens.data(), &shader)))
        return 0;
    return HandleOf(shader);
}

}  // namespace

IDxShaderCache* IDxShaderCacheCreate(D9Device* device) {
    auto* cache = new IDxShaderCache;
    cache->device = device;
    cache->tokens.reserve(512);
    cache->registry = DdiShaderRegistryCreate(&g_query, {cache, ReleaseShader, MakeGenerated, MakeFromProgram});
    return cache;
}

void IDxShaderCacheDestroy(IDxShaderCache* cache) {
    if (!cache)
        return;
    DdiShaderRegistryDestroy(cache->registry);
    delete cache;
}

uint32_t IDxShaderCacheRegister(IDxShaderCache* cache, const DdiShaderProgram& program) {
    return DdiShaderRegistryRegister(cache->registry, program);
}

void IDxShaderCacheRelease(IDxShaderCache* cache, uint32_t shaderId) {
    DdiShaderRegistryRelease(cache->registry, shaderId);
}

D9PixelShader* IDxShaderCacheGetPixelShader(IDxShaderCache* cache, uint32_t shaderId, DxShaderBindings* bindings) {
    DdiShaderRegistryProgram* data = DdiShaderRegistryPixelProgram(cache->registry, shaderId);
    if (!data->shader) {
        // A refusal leaves no shader; the next use asks the device again.
        const std::vector<uint32_t> tokens = TokensOf(data->program);
        D9PixelShader* shader = nullptr;
        if (!D9Failed(cache->device->CreatePixelShader(tokens.data(), &shader)))
            data->shader = HandleOf(shader);
        DdiShaderRegistryBuildBindings(cache->registry, data->program, &data->bindings);
    }
    *bindings = DdiShaderRegistryBindingsOf(data->bindings);
    return static_cast<D9PixelShader*>(ObjectOf(data->shader));
}

D9VertexShader* IDxShaderCacheGetVertexShader(IDxShaderCache* cache, DxShaderBindings* bindings,
    uint32_t vertexShaderId, uint32_t lightingKey, uint32_t vertexFormat, uint32_t texGenCount,
    const uint32_t* texGen, uint32_t boneCount) {
    DdiShaderHandle shader = DdiShaderRegistryGetVertexShader(cache->registry, bindings, vertexShaderId, lightingKey,
        vertexFormat, texGenCount, texGen, boneCount);
    return static_cast<D9VertexShader*>(ObjectOf(shader));
}

uint32_t IDxShaderCacheProgramCount(const IDxShaderCache* cache) {
    return DdiShaderRegistryProgramCount(cache->registry);
}

uint32_t IDxShaderCacheEntryCount(const IDxShaderCache* cache) { return DdiShaderRegistryEntryCount(cache->registry); }

}  // namespace IDx9
