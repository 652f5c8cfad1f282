// A link-time fake of the Direct3D 9 shader objects: see FakeDx9Shader.h.
#include "fakes/FakeDx9Shader.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "CallLog.h"
#include "Engine/Gr/Dx9/Dx9Internal.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"

FakeDx9ShaderKnobs g_fakeDx9Shader;

void FakeDx9ShaderReset() {
    g_fakeDx9Shader.passes.clear();
    // Filling with 0xFF bytes makes each word 0xFFFFFFFF, the unset mark; zeroed words would
    // instead read as mapped entries with count 0 and first register 0.
    memset(g_fakeDx9Shader.constantMap, 0xFF, sizeof(g_fakeDx9Shader.constantMap));
}

namespace IDx9 {

uint32_t IDxShaderSelectPass(DxContext*, uint32_t shaderId, uint32_t pass, DxShaderPassInfo* info, bool* last) {
    // Logged before the lookup, so a selection that fails shows up in the log too.
    CallLogAdd("select " + std::to_string(shaderId) + " " + std::to_string(pass));
    auto found = g_fakeDx9Shader.passes.find(shaderId);
    // An unknown shader or a pass past the scripted ones answers 0 and leaves info and last
    // unwritten.
    if (found == g_fakeDx9Shader.passes.end() || pass >= found->second.size()) return 0;
    const FakeDx9ShaderPass& p = found->second[pass];
    *info = {};
    // Bindings are stored flat as {kind, register} pairs, so six words count as three bindings.
    info->bindingCount = static_cast<uint32_t>(p.bindings.size() / 2);
    // This and the pointers below lead into the scripted pass itself, so the test must not change
    // or reset the passes while the caller still uses info.
    info->bindings = p.bindings.data();
    info->stageCount = static_cast<uint32_t>(p.layers.size());
    info->layers = p.layers.data();
    info->texcoordCount = static_cast<uint32_t>(p.texcoordWords.size());
    info->texcoordWords = p.texcoordWords.data();
    info->transformWords = p.transformWords.data();
    info->passFlags = p.passFlags;
    *last = pass + 1 == found->second.size();
    return 1;
}

void IDxShaderBindVertexShader(DxContext*, uint32_t shaderId, uint32_t drawFlags, uint32_t pass,
    uint32_t vertexFormat, uint32_t dirCount, uint32_t omniCount, const void*, uint32_t, uint32_t* constantMap) {
    char line[128];
    snprintf(line, sizeof(line), "bind %u pass %u fvf 0x%x flags 0x%x lights %u %u", shaderId, pass, vertexFormat,
        drawFlags, dirCount, omniCount);
    CallLogAdd(line);
    // Copies the whole map, so constantMap must have room for DDI_CONST_KIND_COUNT words.
    memcpy(constantMap, g_fakeDx9Shader.constantMap, sizeof(g_fakeDx9Shader.constantMap));
}

void IDxShaderDestroyAll(DxContext*) {}
void IDxShaderResetStates(DxContext*) {}
void IDxShaderSetOverlayStates(DxContext*) {}
void IDxShaderRelease(DxContext*, uint32_t) {}
uint32_t IDxShaderValidate(DxContext*, uint32_t) { return DDI_RESULT_UNSUPPORTED; }

}  // namespace IDx9
