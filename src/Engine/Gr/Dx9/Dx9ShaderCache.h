// The Direct3D 9 shader cache, one per device context: material programs registered by
// content (equal programs share one id, reference counted; each program's device shader and
// binding list made on first use), and vertex shaders handed out by key (a generated
// fixed-function shader for a lighting / vertex-format / texture-coordinate key, or a
// registered program's). Shader objects survive device resets. The back end's calling thread.
#pragma once

#include <cstdint>

#include "Engine/Gr/Ddi/DdiShaderRegistry.h"
#include "Platform/D3d9/D3d9.h"

namespace IDx9 {

struct IDxShaderCache;

// A binding list: `count` pairs {constant kind, register word}, owned by the cache.
using DxShaderBindings = DdiShaderBindings;

constexpr uint32_t DX_SHADER_GENERATED = DDI_SHADER_GENERATED;  // vertexShaderId of a generated shader

IDxShaderCache* IDxShaderCacheCreate(D9Device* device);
// Releases every shader and frees every entry and program. Null accepted.
void IDxShaderCacheDestroy(IDxShaderCache* cache);

// Registers a program of a validated chunk (DdiShaderChunkProgram); the cache keeps its own
// copy. An equal program (tokens, register words and constant names) already registered gains
// a reference and keeps its id; otherwise the id given back last is reused, or the next new one.
uint32_t IDxShaderCacheRegister(IDxShaderCache* cache, const DdiShaderProgram& program);
// Drops one registration; the id is free once its last one goes, and a vertex program's key
// entries go with it. A wrong id is fatal.
void IDxShaderCacheRelease(IDxShaderCache* cache, uint32_t shaderId);

// The device shader of registered pixel program `shaderId`, made on first use, and its binding
// list. Null when the device refused it (tried again on the next call). A wrong id or a vertex
// program's id is fatal.
D9PixelShader* IDxShaderCacheGetPixelShader(IDxShaderCache* cache, uint32_t shaderId, DxShaderBindings* bindings);

// The vertex shader for a key. With DX_SHADER_GENERATED the generator writes it for (lighting
// key, Direct3D FVF code, texGen entries, bone count); while the device or the generator
// refuses it the lighting key is reduced (an omni light, else a directional light, else fog
// off) and tried again; after the last reduction the answer is null. Otherwise the registered
// vertex program's shader (the key words do not count), null when the device refused it.
// texGenCount above 7 is fatal. The entry stays filed under the key first asked for.
D9VertexShader* IDxShaderCacheGetVertexShader(IDxShaderCache* cache, DxShaderBindings* bindings,
    uint32_t vertexShaderId, uint32_t lightingKey, uint32_t vertexFormat, uint32_t texGenCount,
    const uint32_t* texGen, uint32_t boneCount);

// Registered programs alive and key entries kept (tests and the device report).
uint32_t IDxShaderCacheProgramCount(const IDxShaderCache* cache);
uint32_t IDxShaderCacheEntryCount(const IDxShaderCache* cache);

}  // namespace IDx9
