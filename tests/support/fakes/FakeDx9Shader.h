// A link-time fake of the Direct3D 9 shader objects (Engine/Gr/Dx9/Dx9Shader.h) for the draw
// batches: each shader id has scripted passes, binding a vertex shader fills a scripted
// constant map, and every selection and binding is written to the call log as
// "select <shader> <pass>" and "bind <shader> pass <pass> fvf 0x<code> flags 0x<draw flags>
// lights <directional> <omni>". No device calls; every other operation does nothing.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "Engine/Gr/Ddi/DdiShaderGenConst.h"

struct FakeDx9ShaderPass {
    uint32_t passFlags = 0;
    std::vector<uint32_t> bindings;  // the pixel table: pairs {kind, register}
    std::vector<uint32_t> layers;    // one per stage
    std::vector<uint32_t> texcoordWords, transformWords;
};

struct FakeDx9ShaderKnobs {
    std::map<uint32_t, std::vector<FakeDx9ShaderPass>> passes;  // by shader id; none: no pass
    // The constant map a binding fills: count << 16 | first register, by kind; -1 unset.
    uint32_t constantMap[DDI_CONST_KIND_COUNT];
};
extern FakeDx9ShaderKnobs g_fakeDx9Shader;

// No passes, every kind unmapped.
void FakeDx9ShaderReset();
