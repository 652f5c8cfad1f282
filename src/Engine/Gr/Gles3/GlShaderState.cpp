// The render-state mapping of the OpenGL ES 3 back end.
#include "Engine/Gr/Gles3/GlShaderState.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/Ddi/DdiStateDefaults.h"
#include "Engine/Gr/Gles3/GlInternal.h"

namespace IGles3 {

namespace {

constexpr uint32_t NODEF = DDI_STATE_NODEF;  // a state without a default: set by blocks, never reset
// This token belongs to the anisotropic filtering extension and not to core OpenGL ES 3.0, so it
// is defined here.
constexpr GLenum GL_TEXTURE_MAX_ANISOTROPY = 0x84FE;
constexpr uint32_t GL_SAMPLER_UNITS = 8;
// The first unit above the GL_SAMPLER_UNITS material units 0-7, so binding the depth sampler
// replaces none of theirs.
constexpr GLuint GL_DEPTH_UNIT = 8;

// Comparison functions (the device's numbering).
constexpr uint32_t CMP_GREATEREQUAL = 7, CMP_ALWAYS = 8;

uint32_t RenderStateDefault(uint32_t state) { return DdiRenderStateDefault(state); }
uint32_t SamplerStateDefault(uint32_t state) { return DdiSamplerStateDefault(state); }

// One bit per state, 32 to a word: state 37 is bit 5 of word 1. An owned state belongs to the draw
// code, and a block that leaves it out does not reset it.
bool Owned(const GlContext* context, uint32_t state) { return context->rsOwnedMask[state >> 5] & (1u << (state & 31)); }
// Set for a state that a block or IGlShaderSetRenderState gave a value and that has not gone back
// to its default since.
bool InMask(const GlContext* context, uint32_t state) { return context->rsMask[state >> 5] & (1u << (state & 31)); }

// GL answers an unknown enum with an error and keeps the old setting, so each of these three
// mappings falls back to a fixed value. What is drawn then depends on the state word and not on
// what was set before it.
GLenum BlendFactor(uint32_t value) {
    switch (value) {
    case 1: return GL_ZERO;
    case 2: return GL_ONE;
    case 3: return GL_SRC_COLOR;
    case 4: return GL_ONE_MINUS_SRC_COLOR;
    case 5: return GL_SRC_ALPHA;
    case 6: return GL_ONE_MINUS_SRC_ALPHA;
    case 7: return GL_DST_ALPHA;
    case 8: return GL_ONE_MINUS_DST_ALPHA;
    case 9: return GL_DST_COLOR;
    case 10: return GL_ONE_MINUS_DST_COLOR;
    case 11: return GL_SRC_ALPHA_SATURATE;
    }
    LogMsgA(LOG_DEBUG, "unsupported DX blend mode 0x%x, using GL_ONE", value);
    return GL_ONE;
}

GLenum StencilOperation(uint32_t value) {
    switch (value) {
    case 1: return GL_KEEP;
    case 2: return GL_ZERO;
    case 3: return GL_REPLACE;
    case 4: return GL_INCR;
    case 5: return GL_DECR;
    case 6: return GL_INVERT;
    case 7: return GL_INCR_WRAP;
    case 8: return GL_DECR_WRAP;
    }
    LogMsgA(LOG_DEBUG, "unsupported DX stencil operation 0x%x, using GL_KEEP", value);
    return GL_KEEP;
}

GLenum Comparison(uint32_t value) {
    switch (value) {
    case 1: return GL_NEVER;
    case 2: return GL_LESS;
    case 3: return GL_EQUAL;
    case 4: return GL_LEQUAL;
    case 5: return GL_GREATER;
    case 6: return GL_NOTEQUAL;
    case 7: return GL_GEQUAL;
    case 8: return GL_ALWAYS;
    }
    LogMsgA(LOG_DEBUG, "unsupported DX comparison function 0x%x, using GL_ALWAYS", value);
    return GL_ALWAYS;
}

// `at` is an index in floats, not bytes. *dirty is set but never cleared here, so a caller can run
// many mappings with one flag and upload the block once at the end.
void SetFragment(GlContext* context, uint32_t at, const float* values, uint32_t count, bool* dirty) {
    if (memcmp(context->fragmentState + at, values, count * sizeof(float))) {
        memcpy(context->fragmentState + at, values, count * sizeof(float));
        *dirty = true;
    }
}

// (red, green, blue, alpha) / 255 of an ARGB value.
void ArgbToFloats(uint32_t argb, float out[4]) {
    // 0x80FF4000 gives red 1.0, green 64/255 = 0.251, blue 0.0 and alpha 128/255 = 0.502.
    out[0] = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
    out[1] = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<float>(argb & 0xFF) / 255.0f;
    out[3] = static_cast<float>(argb >> 24) / 255.0f;
}

// The alpha test from the three states, the one being set taking its new value. discardSettings
// x holds the comparison function (0: no test) and y the reference in 0-1.
void MapAlphaTest(GlContext* context, uint32_t state, uint32_t value, bool* dirty) {
    auto current = [&](uint32_t s) { return s == state ? value : IGlShaderGetRenderState(context, s); };
    const uint32_t enabled = current(GL_RS_ALPHATESTENABLE);
    const uint32_t reference = current(GL_RS_ALPHAREF);
    uint32_t function = current(GL_RS_ALPHAFUNC);
    // These are the values for no test. IGlShaderResetStates writes the same pair, so mapping a
    // disabled test straight after it changes nothing.
    float settings[2] = {0.0f, -1.0f};
    // A test that passes everything is stored as no test at all.
    if (enabled && function != CMP_ALWAYS) {
        // 0 must not get through as a function, since the shader state uses it for no test; it
        // becomes greater-or-equal, as does a word above 8.
        if (function < 1 || function > CMP_GREATEREQUAL) {
            LogMsgA(LOG_DEBUG, "Alpha function 0x%x not implemented", function);
            function = CMP_GREATEREQUAL;
        }
        settings[0] = static_cast<float>(function);
        // A reference of 128 becomes 0.502; one of 300 is held to 255 and becomes 1.0.
        settings[1] = static_cast<float>(std::min<uint32_t>(reference, 255)) / 255.0f;
    }
    SetFragment(context, GL_FRAG_DISCARD, settings, 2, dirty);
}

void MapFog(GlContext* context, uint32_t state, uint32_t value, bool* dirty) {
    const uint32_t enabled = state == GL_RS_FOGENABLE ? value : IGlShaderGetRenderState(context, GL_RS_FOGENABLE);
    const uint32_t color = state == GL_RS_FOGCOLOR ? value : IGlShaderGetRenderState(context, GL_RS_FOGCOLOR);
    // Negative components mean no fog. A real colour comes from ArgbToFloats and lies in 0-1, so
    // the two cannot be confused.
    float fog[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    // A state without a default reads as NODEF, which is not zero and would otherwise count as
    // enabled.
    if (enabled && enabled != NODEF)
        ArgbToFloats(color, fog);
    SetFragment(context, GL_FRAG_FOG_COLOR, fog, 4, dirty);
}

// GL has one minifying setting where the device has two states: minFilter 2 with mipFilter 1 gives
// GL_LINEAR_MIPMAP_NEAREST. A mipFilter other than 1 or 2 means no mip levels are used, and
// minFilter 3 is treated as linear.
GLint MinFilter(uint32_t minFilter, uint32_t mipFilter) {
    if (minFilter == 1)
        return mipFilter == 1 ? GL_NEAREST_MIPMAP_NEAREST : mipFilter == 2 ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST;
    if (minFilter == 2 || minFilter == 3)
        return mipFilter == 1 ? GL_LINEAR_MIPMAP_NEAREST : mipFilter == 2 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
    LogMsgA(LOG_DEBUG, "unsupported DX texture filter type 0x%x, using GL_NEAREST", minFilter);
    return GL_NEAREST;
}

// The number of values a block's masks ask for; false (logged) when the block is shorter.
bool BlockFits(uint32_t count, uint32_t maskWords, const uint32_t* block) {
    // Checked before the block is read, because the masks themselves must be there before their
    // bits can be counted.
    if (count < maskWords) {
        LogMsgA(LOG_ERROR, "State block of %u words has no mask", count);
        return false;
    }
    // One value follows for each set bit. Two masks with 3 and 1 bits ask for 4 values, so the
    // block needs at least 6 words; a longer one is accepted and the rest is ignored.
    uint32_t values = 0;
    for (uint32_t i = 0; i < maskWords; ++i) values += static_cast<uint32_t>(std::popcount(block[i]));
    if (count < maskWords + values) {
        LogMsgA(LOG_ERROR, "State block of %u words holds fewer than its %u values", count, values);
        return false;
    }
    return true;
}

}  // namespace

GLint IGlShaderAddressMode(uint32_t mode) {
    switch (mode) {
    case 1: return GL_REPEAT;
    case 2: return GL_MIRRORED_REPEAT;
    case 3: return GL_CLAMP_TO_EDGE;
    }
    // Any value GL does not know would be refused and leave the sampler's previous mode.
    LogMsgA(LOG_DEBUG, "unsupported DX texture address mode 0x%x, using GL_REPEAT", mode);
    return GL_REPEAT;
}

// The cached word counts only while one of the masks holds the state. For others it can be stale,
// as when a block drops a state without a default, and the answer is then the default, possibly
// NODEF.
uint32_t IGlShaderGetRenderState(const GlContext* context, uint32_t state) {
    ASSERT(state < GL_RS_COUNT);
    if (InMask(context, state) || Owned(context, state))
        return context->rsValue[state];
    return RenderStateDefault(state);
}

// Sends one state to GL or to the fragment state but records nothing: the caller updates rsValue
// and the mask, and uploads when *dirty is set. Mappings that need a partner state take `value`
// for the state being set and read the partner through IGlShaderGetRenderState.
void IGlShaderMapRenderState(GlContext* context, uint32_t state, uint32_t value, bool* dirty) {
    switch (state) {
    case GL_RS_FILLMODE:
        // Wireframe is honoured when drawing (GlLines.h): GL ES has no polygon mode to set.
        if (value != GL_FILL_SOLID && value != GL_FILL_WIREFRAME)
            LogMsgA(LOG_DEBUG, "DRS_FILLMODE 0x%x not supported", value);
        break;
    case GL_RS_ALPHATESTENABLE:
    case GL_RS_ALPHAREF:
    case GL_RS_ALPHAFUNC: MapAlphaTest(context, state, value, dirty); break;
    case GL_RS_SRCBLEND:
        // GL sets both factors in one call, so the other one is read back and sent again
        // unchanged.
        glBlendFunc(BlendFactor(value), BlendFactor(IGlShaderGetRenderState(context, GL_RS_DESTBLEND)));
        break;
    case GL_RS_DESTBLEND:
        glBlendFunc(BlendFactor(IGlShaderGetRenderState(context, GL_RS_SRCBLEND)), BlendFactor(value));
        break;
    case GL_RS_CULLMODE:
        if (value == 1) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            // Front faces are counter-clockwise, as IGlShaderResetStates sets them, so 2 removes
            // the clockwise ones; any word other than 1 or 2 removes the counter-clockwise ones.
            glCullFace(value == 2 ? GL_BACK : GL_FRONT);
        }
        break;
    case GL_RS_ALPHABLENDENABLE: value ? glEnable(GL_BLEND) : glDisable(GL_BLEND); break;
    case GL_RS_FOGENABLE:
    case GL_RS_FOGCOLOR: MapFog(context, state, value, dirty); break;
    case GL_RS_STENCILPASS: glStencilOp(GL_KEEP, GL_KEEP, StencilOperation(value)); break;
    // The reference is fixed at 0 with all bits compared. GL puts the reference on the left, so
    // GL_LESS passes where the stored value is above 0.
    case GL_RS_STENCILFUNC: glStencilFunc(Comparison(value), 0, 0xFFFFFFFFu); break;
    case GL_RS_TEXTUREFACTOR: {
        float factor[4];
        ArgbToFloats(value, factor);
        // Copied without a comparison, so mapping this state asks for an upload even when the
        // colour is the same.
        memcpy(context->fragmentState + GL_FRAG_TEXTURE_FACTOR, factor, sizeof(factor));
        *dirty = true;
        break;
    }
    default:
        // Material files may carry any state; those without a GL form are left out.
        LogMsgA(LOG_DEBUG, "DX render state %u not supported", state);
        break;
    }
}

// `values` is the unit's whole table indexed by state, not a single value, because the minifying
// filter is made from two of its entries. Both must be up to date before either is mapped.
void IGlShaderMapSamplerState(GlContext* context, uint32_t sampler, uint32_t state, const uint32_t* values,
    bool* dirty) {
    ASSERT(sampler < GL_SAMPLER_UNITS);
    const GLuint object = context->samplers[sampler];
    const uint32_t value = values[state];
    switch (state) {
    case GL_SAMP_ADDRESSU: glSamplerParameteri(object, GL_TEXTURE_WRAP_S, IGlShaderAddressMode(value)); break;
    case GL_SAMP_ADDRESSV: glSamplerParameteri(object, GL_TEXTURE_WRAP_T, IGlShaderAddressMode(value)); break;
    case GL_SAMP_ADDRESSW: glSamplerParameteri(object, GL_TEXTURE_WRAP_R, IGlShaderAddressMode(value)); break;
    case GL_SAMP_MAGFILTER: {
        GLint filter = GL_NEAREST;
        if (value == 2 || value == 3)
            filter = GL_LINEAR;
        else if (value != 1)
            LogMsgA(LOG_DEBUG, "unsupported DX texture filter type 0x%x, using GL_NEAREST", value);
        glSamplerParameteri(object, GL_TEXTURE_MAG_FILTER, filter);
        break;
    }
    case GL_SAMP_MINFILTER:
    case GL_SAMP_MIPFILTER:
        glSamplerParameteri(object, GL_TEXTURE_MIN_FILTER, MinFilter(values[GL_SAMP_MINFILTER], values[GL_SAMP_MIPFILTER]));
        break;
    case GL_SAMP_MIPMAPLODBIAS: {
        // The word holds the bits of a float: 0xBF000000 is -0.5. OpenGL ES 3.0 samplers have no
        // bias setting, so it goes into the fragment state, one float per unit, for the shader to
        // apply.
        float bias;
        memcpy(&bias, &value, sizeof(bias));
        SetFragment(context, GL_FRAG_SAMPLER_BIASES + sampler, &bias, 1, dirty);
        break;
    }
    case GL_SAMP_MAXANISOTROPY:
        // Without the extension the parameter would be an error, so nothing is sent unless the
        // context reports more than 1.
        if (context->maxAnisotropy > 1.0f) {
            // GL refuses levels below 1. With a device limit of 16, a value of 0 becomes 1 and a
            // value of 32 becomes 16.
            const float level = std::max(std::min(context->maxAnisotropy, static_cast<float>(value)), 1.0f);
            glSamplerParameterf(object, GL_TEXTURE_MAX_ANISOTROPY, level);
        }
        break;
    default: LogMsgA(LOG_DEBUG, "DX sampler state %u not supported", state); break;
    }
}

void IGlShaderUploadFragmentState(GlContext* context) {
    // boundUniformBuffer mirrors GL's generic uniform-buffer binding. Code that binds another
    // buffer there must update it, or the upload below would write into that buffer.
    if (context->boundUniformBuffer != context->fragmentStateBuffer) {
        glBindBuffer(GL_UNIFORM_BUFFER, context->fragmentStateBuffer);
        context->boundUniformBuffer = context->fragmentStateBuffer;
    }
    // The whole block is specified anew, so draws already issued keep the contents they were
    // issued with. The buffer's name stays the same, so its binding to index 0 holds.
    glBufferData(GL_UNIFORM_BUFFER, sizeof(context->fragmentState), context->fragmentState, GL_DYNAMIC_DRAW);
}

// A block is two mask words and then one value per set bit, in ascending state order: with bit 7
// of word 0 and bit 0 of word 1 set, block[2] is for state 7 and block[3] for state 32. A block
// that is too short changes nothing.
void IGlShaderApplyRenderStates(GlContext* context, uint32_t count, const uint32_t* block) {
    if (!BlockFits(count, 2, block))
        return;
    bool dirty = false;
    // States the previous block set and this one does not go back to their defaults; the
    // states the draw code owns, and states without a default, stay.
    for (uint32_t word = 0; word < 2; ++word) {
        uint32_t dropped = context->rsMask[word] & ~block[word];
        // Clears the lowest set bit on each turn, so the states come in ascending order.
        for (; dropped; dropped &= dropped - 1) {
            const uint32_t bit = static_cast<uint32_t>(std::countr_zero(dropped));
            const uint32_t state = word * 32 + bit;
            if (Owned(context, state))
                continue;
            // Cleared before the mapping, so that from here on a partner state's mapping reads
            // this state as its default. An owned state is skipped above and keeps its bit.
            context->rsMask[word] &= ~(1u << bit);
            const uint32_t value = RenderStateDefault(state);
            // When the cached word already equals the default, GL holds it too and no call is
            // needed.
            if (value != NODEF && value != context->rsValue[state]) {
                IGlShaderMapRenderState(context, state, value, &dirty);
                context->rsValue[state] = value;
            }
        }
    }
    const uint32_t* values = block + 2;
    for (uint32_t word = 0; word < 2; ++word) {
        for (uint32_t mask = block[word]; mask; mask &= mask - 1) {
            const uint32_t bit = static_cast<uint32_t>(std::countr_zero(mask));
            const uint32_t state = word * 32 + bit;
            // Taken for every set bit, even if the state turns out to be unchanged; skipping one
            // would shift all later values to the wrong states.
            const uint32_t value = *values++;
            // A state in neither mask is mapped even if the cached word matches. For a state
            // without a default that word may be just the 0 left by the reset, which was never
            // sent to GL.
            if (!(InMask(context, state) || Owned(context, state)) || context->rsValue[state] != value)
                IGlShaderMapRenderState(context, state, value, &dirty);
            // At once: the alpha test and fog read their partner states as they now stand.
            context->rsValue[state] = value;
            context->rsMask[word] |= 1u << bit;
        }
    }
    if (dirty)
        IGlShaderUploadFragmentState(context);
}

void IGlShaderApplySamplerStates(GlContext* context, uint32_t sampler, uint32_t count, const uint32_t* block) {
    // Units beyond the cached ones are skipped without a message; they keep what
    // IGlShaderResetStates gave them.
    if (sampler >= GL_SAMPLER_CACHE || !BlockFits(count, 1, block))
        return;
    bool dirty = false;
    uint32_t* values = context->samplerValue[sampler];
    const uint32_t* in = block + 1;
    // The new values first, so the minifying filter sees both of its states.
    uint32_t changed = 0;
    for (uint32_t mask = block[0]; mask; mask &= mask - 1) {
        const uint32_t state = static_cast<uint32_t>(std::countr_zero(mask));
        const uint32_t value = *in++;
        // As with render states, a matching word counts only if the mask shows that the previous
        // block set it.
        if (!(context->samplerMask[sampler] & (1u << state)) || values[state] != value) {
            values[state] = value;
            changed |= 1u << state;
        }
    }
    for (uint32_t dropped = context->samplerMask[sampler] & ~block[0]; dropped; dropped &= dropped - 1) {
        const uint32_t state = static_cast<uint32_t>(std::countr_zero(dropped));
        const uint32_t value = SamplerStateDefault(state);
        if (value != NODEF && values[state] != value) {
            values[state] = value;
            changed |= 1u << state;
        }
    }
    // Runs after both loops, so a new minifying filter and a mip filter going back to its default
    // in the same block are combined correctly. If both changed, the second call repeats the
    // first.
    for (; changed; changed &= changed - 1)
        IGlShaderMapSamplerState(context, sampler, static_cast<uint32_t>(std::countr_zero(changed)), values, &dirty);
    context->samplerMask[sampler] = block[0];
    if (dirty)
        IGlShaderUploadFragmentState(context);
}

// Sets a single state outside a block. The value lasts until a block sets the state or leaves it
// out, when IGlShaderApplyRenderStates restores the default; only an owned state survives being
// left out.
void IGlShaderSetRenderState(GlContext* context, uint32_t state, uint32_t value) {
    ASSERT(state < GL_RS_COUNT);
    // Compares with the effective value, so setting a state to the default it already has costs no
    // GL call.
    if (IGlShaderGetRenderState(context, state) == value)
        return;
    bool dirty = false;
    IGlShaderMapRenderState(context, state, value, &dirty);
    const uint32_t bit = 1u << (state & 31);
    if (value == RenderStateDefault(state))
        context->rsMask[state >> 5] &= ~bit;
    else
        context->rsMask[state >> 5] |= bit;
    context->rsValue[state] = value;
    if (dirty)
        IGlShaderUploadFragmentState(context);
}

// Brings GL and the cached copies to the same known state, creating the buffer and samplers on
// first use. The other functions skip GL calls on the strength of these copies, so this must run
// before them.
void IGlShaderResetStates(GlContext* context) {
    memset(context->rsMask, 0, sizeof(context->rsMask));
    memset(context->samplerMask, 0, sizeof(context->samplerMask));
    memset(context->rsValue, 0, sizeof(context->rsValue));
    glFrontFace(GL_CCW);

    // The texture factor and fog belong to the draw code; fog starts off.
    memset(context->rsOwnedMask, 0, sizeof(context->rsOwnedMask));
    for (uint32_t state : {GL_RS_TEXTUREFACTOR, GL_RS_FOGENABLE, GL_RS_FOGCOLOR})
        context->rsOwnedMask[state >> 5] |= 1u << (state & 31);
    memset(context->fragmentState, 0, sizeof(context->fragmentState));
    // White in both forms: the packed word read back by IGlShaderGetRenderState and the four
    // floats the shader sees. The loop over the defaults skips this state, so both are set here.
    context->rsValue[GL_RS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    std::fill_n(context->fragmentState + GL_FRAG_TEXTURE_FACTOR, 4, 1.0f);
    std::fill_n(context->fragmentState + GL_FRAG_FOG_COLOR, 4, -1.0f);
    context->fragmentState[GL_FRAG_DISCARD + 1] = -1.0f;

    if (!context->fragmentStateBuffer)
        glGenBuffers(1, &context->fragmentStateBuffer);
    // Forces the upload to bind the buffer, whatever the field held before.
    context->boundUniformBuffer = 0;
    IGlShaderUploadFragmentState(context);
    // This also sets the generic binding, but to the same buffer, so boundUniformBuffer stays
    // correct.
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, context->fragmentStateBuffer);

    bool dirty = false;
    for (uint32_t state = 0; state < GL_RS_COUNT; ++state) {
        const uint32_t value = RenderStateDefault(state);
        // Owned states are left out so that their defaults do not replace the white factor and
        // disabled fog set above. The masks are clear, so a state mapped before its partner
        // already sees the partner's default.
        if (value != NODEF && !(context->rsOwnedMask[state >> 5] & (1u << (state & 31)))) {
            context->rsValue[state] = value;
            IGlShaderMapRenderState(context, state, value, &dirty);
        }
    }

    // The samplers are made and deleted together, so the first name stands for the whole array.
    if (!context->samplers[0])
        glGenSamplers(GL_SAMPLER_UNITS, context->samplers);
    for (uint32_t unit = 0; unit < GL_SAMPLER_UNITS; ++unit) {
        glBindSampler(unit, context->samplers[unit]);
        // Filled completely before the mapping loop, since the minifying filter reads two entries.
        // States without a default hold 0 and are not sent.
        uint32_t values[GL_SAMP_COUNT] = {};
        for (uint32_t state = 0; state < GL_SAMP_COUNT; ++state) {
            const uint32_t value = SamplerStateDefault(state);
            values[state] = value == NODEF ? 0 : value;
        }
        // Only cached units have a table to fill; the others still get their GL settings below.
        if (unit < GL_SAMPLER_CACHE)
            memcpy(context->samplerValue[unit], values, sizeof(values));
        for (uint32_t state = 0; state < GL_SAMP_COUNT; ++state) {
            if (SamplerStateDefault(state) != NODEF)
                IGlShaderMapSamplerState(context, unit, state, values, &dirty);
        }
    }
    if (!context->depthSampler)
        glGenSamplers(1, &context->depthSampler);
    // Makes a shadow lookup return a comparison and not the depth itself: it passes where the
    // reference is less than or equal to the stored depth. While bound, the sampler's settings
    // override the texture's own.
    glSamplerParameteri(context->depthSampler, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glSamplerParameteri(context->depthSampler, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindSampler(GL_DEPTH_UNIT, context->depthSampler);
    if (dirty)
        IGlShaderUploadFragmentState(context);
}

void IGlShaderDestroyStates(GlContext* context) {
    if (context->samplers[0])
        glDeleteSamplers(GL_SAMPLER_UNITS, context->samplers);
    if (context->depthSampler)
        glDeleteSamplers(1, &context->depthSampler);
    if (context->fragmentStateBuffer)
        glDeleteBuffers(1, &context->fragmentStateBuffer);
    // Zeroed names make a second call delete nothing and let IGlShaderResetStates create new
    // objects. The masks and cached values are left as they are, so that reset must come before
    // further use.
    memset(context->samplers, 0, sizeof(context->samplers));
    context->depthSampler = 0;
    context->fragmentStateBuffer = 0;
    context->boundUniformBuffer = 0;
}

}  // namespace IGles3
