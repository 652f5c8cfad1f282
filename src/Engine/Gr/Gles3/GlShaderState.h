// Render and sampler states in the Direct3D 9 numbering, mapped onto GL: GL calls, the 8 GL
// sampler objects of units 0-7, and the GlFragmentRenderState uniform block every generated
// fragment shader reads (texture factor, fog colour, level-of-detail biases, alpha test). A
// state block is a mask of states (two masks for render states) and one value per set bit,
// lowest first. The context caches what GL was last told, so a block sends only what changes
// and puts the states the previous block set, but this one does not, back to their defaults.
// Blocks may come from material files: states without a GL form are logged and skipped. The
// back end's calling thread only, with the GL context current.
#pragma once

#include <GLES3/gl3.h>

#include <cstdint>

namespace IGles3 {

struct GlContext;

// Every state to its default, the uniform block created and bound to binding point 0, the
// samplers created and bound to units 0-7 and the depth sampler to unit 8. At device creation
// and reset.
void IGlShaderResetStates(GlContext* context);
// Deletes the uniform buffer and the samplers.
void IGlShaderDestroyStates(GlContext* context);

// Applies a render-state block (two masks, then values) or one sampler's block (one mask,
// then values). A block shorter than its masks ask for is logged and left out.
void IGlShaderApplyRenderStates(GlContext* context, uint32_t count, const uint32_t* block);
void IGlShaderApplySamplerStates(GlContext* context, uint32_t sampler, uint32_t count, const uint32_t* block);
// One render state (state < 64), sent only when it changes.
void IGlShaderSetRenderState(GlContext* context, uint32_t state, uint32_t value);
// The value GL has for a render state: the cached one, or its default.
uint32_t IGlShaderGetRenderState(const GlContext* context, uint32_t state);

// The GL form of one state. *dirty is set when the uniform block's image changed and must be
// uploaded (IGlShaderUploadFragmentState). `values` are the sampler's current 32 values.
void IGlShaderMapRenderState(GlContext* context, uint32_t state, uint32_t value, bool* dirty);
void IGlShaderMapSamplerState(GlContext* context, uint32_t sampler, uint32_t state, const uint32_t* values,
    bool* dirty);
void IGlShaderUploadFragmentState(GlContext* context);

// The GL wrap mode of a texture address mode; modes GL has no form for wrap (the default).
GLint IGlShaderAddressMode(uint32_t mode);

// Render states (the device's numbering) the mapping knows.
constexpr uint32_t GL_RS_FILLMODE = 8, GL_RS_ALPHATESTENABLE = 15, GL_RS_SRCBLEND = 19, GL_RS_DESTBLEND = 20;
constexpr uint32_t GL_RS_CULLMODE = 22, GL_RS_ALPHAREF = 24, GL_RS_ALPHAFUNC = 25, GL_RS_ALPHABLENDENABLE = 27;
constexpr uint32_t GL_RS_FOGENABLE = 28, GL_RS_FOGCOLOR = 34, GL_RS_STENCILPASS = 55, GL_RS_STENCILFUNC = 56;
constexpr uint32_t GL_RS_TEXTUREFACTOR = 60, GL_RS_COUNT = 64;
// Values of the fill mode: wireframe draws the triangles' edges as lines.
constexpr uint32_t GL_FILL_WIREFRAME = 2, GL_FILL_SOLID = 3;
// Sampler states.
constexpr uint32_t GL_SAMP_ADDRESSU = 1, GL_SAMP_ADDRESSV = 2, GL_SAMP_ADDRESSW = 3, GL_SAMP_MAGFILTER = 5;
constexpr uint32_t GL_SAMP_MINFILTER = 6, GL_SAMP_MIPFILTER = 7, GL_SAMP_MIPMAPLODBIAS = 8, GL_SAMP_MAXANISOTROPY = 10;
constexpr uint32_t GL_SAMP_COUNT = 32, GL_SAMPLER_CACHE = 7;
// Where the uniform block's fields sit in the context's image (floats).
constexpr uint32_t GL_FRAG_TEXTURE_FACTOR = 0, GL_FRAG_FOG_COLOR = 4, GL_FRAG_SAMPLER_BIASES = 8;
constexpr uint32_t GL_FRAG_BUMP_ENV_MAT = 16, GL_FRAG_DISCARD = 48, GL_FRAG_FLOATS = 52;

}  // namespace IGles3
