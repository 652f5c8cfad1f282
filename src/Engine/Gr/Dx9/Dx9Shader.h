// Shader objects of the Direct3D 9 back end and the device-state cache they apply through. A
// material is drawn by one shader object per shader id, made the first time the id is drawn
// or validated: a binary shader when the material carries programs of its own (its "DX9S"
// chunk) and a technique fits the device, else a stage shader built from its layers. A pass
// is a set of render, sampler and texture-stage states kept as compact state blocks (a mask
// of states, two masks for render states, then one value per set bit, lowest bit first). The
// context caches every state it has sent, so applying a block sends only what changes and
// puts the states the previous block set, but this one does not, back to their defaults.
// The back end's calling thread only.
#pragma once

#include <cstdint>

#include "Engine/Gr/Ddi/DdiTexture.h"

namespace IDx9 {

struct DxContext;

// What applying a pass tells the draw. The arrays belong to the shader object and stay valid
// until it is destroyed.
struct DxShaderPassInfo {
    uint32_t bindingCount;  // pairs {constant kind, register word} of the pixel program; 0 none
    const uint32_t* bindings;
    uint32_t stageCount;             // texture stages of the pass
    const uint32_t* layers;          // stageCount material layers (-1: no texture)
    uint32_t texcoordCount;          // texture-coordinate words (at most 7)
    const uint32_t* texcoordWords;   // texcoordCount words
    const uint32_t* transformWords;  // texcoordCount words: -1, or a transform index (0x100: bump matrix)
    uint32_t passFlags;              // DDI_PASS_* (DdiBatch.h)
};

// The common base of the two kinds of shader object. Each object stores itself in the
// context's shaderArray at its id and empties the slot when destroyed.
struct DxShader {
    DxContext* m_context;
    uint32_t m_shaderId;

    DxShader(DxContext* context, uint32_t shaderId);  // stores itself in shaderArray[shaderId]
    virtual ~DxShader();                               // empties the slot (it must hold this)
    // Applies pass `pass` and fills *info: 1, or 0 when the index is not below the pass count.
    virtual uint32_t ApplyPass(uint32_t pass, DxShaderPassInfo* info) = 0;
    virtual uint32_t GetPassCount() const = 0;  // 0: the shader cannot draw
    // What the vertex-shader cache needs: the registered vertex program (-1: generate one), the
    // vertex-shader flags and the texture-coordinate words.
    virtual void GetVertexShaderKey(uint32_t pass, uint32_t* vertexProgram, uint32_t* vertexFlags,
        uint32_t* texcoordCount, const uint32_t** texcoordWords) const = 0;
    virtual uint32_t IsValid() const = 0;
};

// --- Objects ---------------------------------------------------------------------------------

// The object of a shader id, made when missing. Never null.
DxShader* IDxShaderGet(DxContext* context, uint32_t shaderId);
// Applies pass `pass` of the id's shader (made when missing) and fills *info: 1, or 0 when the
// shader has no such pass (the draw skips it). *last tells whether it is the shader's last pass.
uint32_t IDxShaderSelectPass(DxContext* context, uint32_t shaderId, uint32_t pass, DxShaderPassInfo* info,
    bool* last);
// Unbinds a bound pixel shader (stage shaders and overlays draw without one).
void IDxShaderUnbindPixelShader(DxContext* context);
// IDxShaderValidate, IDxShaderRelease, IDxShaderDestroyAll, IDxShaderResetStates and
// IDxShaderSetOverlayStates are declared with the device's calls in Dx9Internal.h.

// --- Draws -----------------------------------------------------------------------------------

// Binds a draw's vertex shader: from the shader cache by the pass's key, the draw flags
// (0x800 adds vertex-shader flag 0x8; DDI_DRAW_NO_FOG 0x100 turns fog off), the context's
// fog and haze and the two light counts; sets the vertex declaration of `vertexFormat` (a
// Direct3D FVF code) when it changes. Fills `constantMap` (54 entries: register | count << 16
// per constant kind, or -1) and sends the program's material constants from the draw's records
// ({u32 index, f32 x, y, z, w}, sorted by index) or the device's values, each only when it
// differs from the cached vertex constant. The shader object must exist (fatal otherwise).
void IDxShaderBindVertexShader(DxContext* context, uint32_t shaderId, uint32_t drawFlags, uint32_t pass,
    uint32_t vertexFormat, uint32_t dirCount, uint32_t omniCount, const void* constants, uint32_t constantCount,
    uint32_t* constantMap);

// --- State blocks ----------------------------------------------------------------------------

// A render-state block (two masks, then values), one sampler's block or one texture stage's
// block (a mask, then values). A block whose length does not match its masks is fatal: blocks
// are built by the back end or checked when their chunk is validated.
void IDxShaderApplyRenderStates(DxContext* context, uint32_t count, const uint32_t* block);
void IDxShaderApplySamplerStates(DxContext* context, uint32_t sampler, uint32_t count, const uint32_t* block);
void IDxShaderApplyStageStates(DxContext* context, uint32_t stage, uint32_t count, const uint32_t* block);
// One render state (state < 64), sent only when it changes.
void IDxShaderSetRenderState(DxContext* context, uint32_t state, uint32_t value);
// The value the device has for a render state: the cached one, or its default.
uint32_t IDxShaderGetRenderState(const DxContext* context, uint32_t state);

// Default values; SHADER_NODEF for a state without one (a block may set it but never drop it).
// The texture-coordinate index of stage s defaults to s.
uint32_t IDxShaderRenderStateDefault(uint32_t state);
uint32_t IDxShaderSamplerStateDefault(uint32_t state);
uint32_t IDxShaderStageStateDefault(uint32_t stage, uint32_t state);

// The kind of a constant name: 0 - 53, or 54 for a material constant.
uint32_t IDxShaderConstKind(const char* name);

// --- Constants -------------------------------------------------------------------------------

constexpr uint32_t SHADER_RS_COUNT = 64;             // render states 0 - 63
constexpr uint32_t SHADER_SAMPLER_STATE_COUNT = 32;  // sampler states 0 - 31
constexpr uint32_t SHADER_TSS_COUNT = 32;            // texture-stage states 0 - 31
constexpr uint32_t SHADER_MAX_PASSES = 8;
// SHADER_MAX_STAGES (7, DdiTexture.h): texture stages and samplers the cache covers.
constexpr uint32_t SHADER_NODEF = 0xFFFFFFFFu;

// Render states (the device's numbering) the shader objects name.
constexpr uint32_t DX_RS_FILLMODE = 8, DX_RS_ALPHATESTENABLE = 15, DX_RS_SRCBLEND = 19, DX_RS_DESTBLEND = 20;
constexpr uint32_t DX_RS_CULLMODE = 22, DX_RS_ALPHAREF = 24, DX_RS_ALPHAFUNC = 25, DX_RS_ALPHABLENDENABLE = 27;
constexpr uint32_t DX_RS_FOGENABLE = 28, DX_RS_FOGCOLOR = 34, DX_RS_STENCILPASS = 55, DX_RS_STENCILFUNC = 56;
constexpr uint32_t DX_RS_TEXTUREFACTOR = 60;
// Sampler states.
constexpr uint32_t DX_SAMP_ADDRESSU = 1, DX_SAMP_ADDRESSV = 2, DX_SAMP_MAGFILTER = 5, DX_SAMP_MINFILTER = 6;
constexpr uint32_t DX_SAMP_MIPFILTER = 7, DX_SAMP_MIPMAPLODBIAS = 8, DX_SAMP_MAXANISOTROPY = 10;
// Texture-stage states.
constexpr uint32_t DX_TSS_COLOROP = 1, DX_TSS_COLORARG1 = 2, DX_TSS_COLORARG2 = 3, DX_TSS_ALPHAOP = 4;
constexpr uint32_t DX_TSS_ALPHAARG1 = 5, DX_TSS_ALPHAARG2 = 6, DX_TSS_TEXCOORDINDEX = 11;
constexpr uint32_t DX_TSS_TEXTURETRANSFORMFLAGS = 24;

// Vertex-shader constant registers the draw caches (c0 - c52) and pixel-shader ones (c0 - c7).
constexpr uint32_t DX_VS_CONST_CACHE = 53;
constexpr uint32_t DX_PS_CONST_CACHE = 8;

}  // namespace IDx9
