// The stage fragment-shader generator: the Direct3D 9 texture-stage cascade of one pass as
// GLSL. Each stage samples its texture into s<i>, then rewrites s<i>.rgb and s<i>.a by its
// colour and alpha operations; the last stage's value is the fragment's colour, followed by
// the alpha test, depth test and fog every fragment shader of the back end shares.
#include "Engine/Gr/Gles3/GlStage.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/Gles3/GlProgram.h"
#include "Engine/Gr/Gles3/GlTranslate.h"

namespace IGles3 {

namespace {

// Texture-stage states (the device's numbering).
constexpr uint32_t D3DTSS_COLOROP = 1, D3DTSS_COLORARG1 = 2, D3DTSS_COLORARG2 = 3;
constexpr uint32_t D3DTSS_ALPHAOP = 4, D3DTSS_ALPHAARG1 = 5, D3DTSS_ALPHAARG2 = 6;
constexpr uint32_t D3DTSS_TEXCOORDINDEX = 11;

// Texture operations.
constexpr uint32_t D3DTOP_DISABLE = 1, D3DTOP_SELECTARG1 = 2, D3DTOP_SELECTARG2 = 3, D3DTOP_MODULATE = 4;
constexpr uint32_t D3DTOP_MODULATE2X = 5, D3DTOP_MODULATE4X = 6, D3DTOP_ADD = 7, D3DTOP_ADDSIGNED = 8;
constexpr uint32_t D3DTOP_ADDSIGNED2X = 9, D3DTOP_SUBTRACT = 10, D3DTOP_ADDSMOOTH = 11;
constexpr uint32_t D3DTOP_BLENDDIFFUSEALPHA = 12, D3DTOP_BLENDTEXTUREALPHA = 13, D3DTOP_BLENDTEXTUREALPHAPM = 15;
constexpr uint32_t D3DTOP_BLENDCURRENTALPHA = 16, D3DTOP_MODULATEALPHA_ADDCOLOR = 18, D3DTOP_BUMPENVMAP = 22;

// Argument words: the kind in the low four bits, then two modifiers.
constexpr uint32_t D3DTA_SELECTMASK = 0xF, D3DTA_COMPLEMENT = 0x10, D3DTA_ALPHAREPLICATE = 0x20;
constexpr uint32_t D3DTA_DIFFUSE = 0, D3DTA_CURRENT = 1, D3DTA_TEXTURE = 2, D3DTA_TFACTOR = 3, D3DTA_CONSTANT = 6;

// Coordinate sets a vertex shader writes.
constexpr uint32_t GL_STAGE_TEXCOORDS = 8;

// The stages' texture-stage values, as the blocks give them; a state the block does not hold
// takes its default.
struct StageStates {
    uint32_t present[GL_STAGE_MAX_STAGES] = {};
    uint32_t value[GL_STAGE_MAX_STAGES][GL_STAGE_STATES] = {};

    uint32_t Get(uint32_t stage, uint32_t state) const {
        if (present[stage] & (1u << state))
            return value[stage][state];
        switch (state) {
        case D3DTSS_COLOROP: return stage ? D3DTOP_DISABLE : D3DTOP_MODULATE;
        case D3DTSS_ALPHAOP: return stage ? D3DTOP_DISABLE : D3DTOP_SELECTARG1;
        case D3DTSS_COLORARG1:
        case D3DTSS_ALPHAARG1: return D3DTA_TEXTURE;
        case D3DTSS_COLORARG2:
        case D3DTSS_ALPHAARG2: return D3DTA_CURRENT;
        case D3DTSS_TEXCOORDINDEX: return stage;
        default: return 0;
        }
    }
    bool Has(uint32_t stage, uint32_t state) const { return present[stage] & (1u << state); }
};

template <typename... Args>
std::string Format(const char* format, Args... args) {
    const int n = std::snprintf(nullptr, 0, format, args...);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    std::snprintf(out.data(), out.size() + 1, format, args...);
    return out;
}

struct Generator {
    GlStageKey key;
    StageStates states;
    uint32_t stageCount = 0;
    uint32_t usedCoords = 0;

    bool VertexDiffuse() const { return key.vertexFlags & GL_STAGE_VS_DIFFUSE; }
    uint32_t OpFor(uint32_t stage, const char* component) const {
        return states.Get(stage, component[1] == 'a' ? D3DTSS_ALPHAOP : D3DTSS_COLOROP);
    }

    // The text of an argument word at `stage` for `component` (".rgb" or ".a").
    std::string Argument(uint32_t stage, uint32_t arg, const char* component) const {
        const char* prefix = (arg & D3DTA_COMPLEMENT) ? "1.0 - " : "";
        // Alpha replicate: one letter a per letter of the component.
        char replicated[8] = ".";
        const size_t letters = std::min<size_t>(strlen(component) - 1, sizeof(replicated) - 2);
        memset(replicated + 1, 'a', letters);
        replicated[1 + letters] = '\0';
        const char* suffix = (arg & D3DTA_ALPHAREPLICATE) ? replicated : component;
        const uint32_t kind = arg & D3DTA_SELECTMASK;
        if (kind == D3DTA_DIFFUSE || (kind == D3DTA_CURRENT && stage == 0))
            return Format(VertexDiffuse() ? "%sv_output0%s" : "%svec4(1.0)%s", prefix, suffix);
        switch (kind) {
        case D3DTA_CURRENT: {
            // A bump-mapping stage only perturbs the next stage's lookup; the colour flows past it.
            uint32_t previous = stage - 1;
            if (previous >= 1 && OpFor(previous, component) == D3DTOP_BUMPENVMAP)
                --previous;
            return Format("%ss%u%s", prefix, previous, suffix);
        }
        case D3DTA_TEXTURE: return Format("%ss%u%s", prefix, stage, suffix);
        case D3DTA_TFACTOR: return Format("%sgr_fragmentRenderState.textureFactor%s", prefix, suffix);
        case D3DTA_CONSTANT:
            // Blocks cannot carry the constant colour (state 32): it stays opaque white.
            return Format("%svec4(%f, %f, %f, %f)%s", prefix, 1.0, 1.0, 1.0, 1.0, suffix);
        default:
            LogMsgA(LOG_DEBUG, "TSS texture argument type 0x%x not implemented", kind);
            return Format("%svec4(1.0)%s", prefix, suffix);
        }
    }

    // "    s<stage><component> = <expression>;\n" for one operation.
    std::string OperationLine(uint32_t stage, const char* component, uint32_t op, uint32_t arg1, uint32_t arg2) const {
        std::string e;
        if (op == D3DTOP_SELECTARG1) {
            e = Format("(%s)", Argument(stage, arg1, component).c_str());
        } else if (op == D3DTOP_SELECTARG2) {
            e = Format("(%s)", Argument(stage, arg2, component).c_str());
        } else {
            ASSERT(op != D3DTOP_DISABLE);
            const std::string a = Argument(stage, arg1, component);
            const std::string b = Argument(stage, arg2, component);
            const char* A = a.c_str();
            const char* B = b.c_str();
            switch (op) {
            case D3DTOP_MODULATE: e = Format("(%s) * (%s)", A, B); break;
            case D3DTOP_MODULATE2X: e = Format("2.0 * (%s) * (%s)", A, B); break;
            case D3DTOP_MODULATE4X: e = Format("4.0 * (%s) * (%s)", A, B); break;
            case D3DTOP_ADD: e = Format("(%s) + (%s)", A, B); break;
            case D3DTOP_ADDSIGNED: e = Format("(%s) + (%s) - 0.5", A, B); break;
            case D3DTOP_ADDSIGNED2X: e = Format("2.0 * ((%s) + (%s) - 0.5)", A, B); break;
            case D3DTOP_SUBTRACT: e = Format("(%s) - (%s)", A, B); break;
            case D3DTOP_ADDSMOOTH:
                // A complemented argument is itself "1.0 - x": bracket it, or the sign flips.
                e = Format("(%s) + (%s) * (1.0 - (%s))", A, B, A);
                break;
            case D3DTOP_BLENDDIFFUSEALPHA:
                e = Format("mix((%s), (%s), %s)", B, A, VertexDiffuse() ? "v_output0.a" : "1.0");
                break;
            case D3DTOP_BLENDTEXTUREALPHA: e = Format("mix((%s), (%s), s%u.a)", B, A, stage); break;
            case D3DTOP_BLENDTEXTUREALPHAPM: e = Format("(%s) + (%s) * (1.0 - s%u.a)", A, B, stage); break;
            case D3DTOP_BLENDCURRENTALPHA: e = Format("mix((%s), (%s), s%u.a)", B, A, stage ? stage - 1 : 0); break;
            case D3DTOP_MODULATEALPHA_ADDCOLOR: {
                const std::string alpha = Argument(stage, arg1, ".a");
                e = Format("(%s) + (%s) * (%s)", A, alpha.c_str(), B);
                break;
            }
            default:
                LogMsgA(LOG_DEBUG, "TSS texture operation 0x%x not implemented", op);
                e = Format("(s%u%s)", stage, component);
                break;
            }
        }
        return Format("    s%u%s = %s;\n", stage, component, e.c_str());
    }

    // The coordinates stage `stage` samples with, from coordinate set t.
    std::string Lookup(uint32_t stage, uint32_t t) const {
        const bool flip = key.flipMask & (1u << t);
        const bool projected = key.projectionMask & (1u << t);
        std::string line = Format("    vec4 s%u = texture(s_tex%u, ", stage, stage);
        if (flip && projected) {
            // Divide before flipping: 1 - y/w, not (1 - y)/w.
            line += Format("vec2(v_texcoord%u.x, v_texcoord%u.w - v_texcoord%u.y) / v_texcoord%u.w", t, t, t, t);
        } else {
            line += flip ? Format("vec2(v_texcoord%u.x, 1.0 - v_texcoord%u.y)", t, t) : Format("v_texcoord%u.xy", t);
            if (projected)
                line += Format(" / v_texcoord%u.w", t);
        }
        if (key.passFlags & GL_STAGE_PASS_HALF_TEXEL)
            line += Format(" - vec2(0.5, 0.5) / vec2(textureSize(s_tex%u, 0))", stage);
        return line + ");\n";
    }

    // Reads the blocks; false when a block runs past the words or names a coordinate set a
    // vertex shader cannot write.
    bool Read(uint32_t wordCount, const uint32_t* words) {
        uint32_t at = 0;
        for (uint32_t s = 0; s < GL_STAGE_MAX_STAGES && at < wordCount; ++s) {
            const uint32_t mask = words[at++];
            const uint32_t n = static_cast<uint32_t>(std::popcount(mask));
            if (n > wordCount - at)
                return false;
            states.present[s] = mask;
            for (uint32_t state = 0, i = 0; state < GL_STAGE_STATES; ++state) {
                if (mask & (1u << state))
                    states.value[s][state] = words[at + i++];
            }
            at += n;
            if (s >= 1 && (!states.Has(s, D3DTSS_COLOROP) || states.Get(s, D3DTSS_COLOROP) == D3DTOP_DISABLE))
                break;
            const uint32_t t = states.Get(s, D3DTSS_TEXCOORDINDEX);
            if (t >= GL_STAGE_TEXCOORDS)
                return false;
            usedCoords |= 1u << t;
            // The sampler block is the state mapping's, not the shader's.
            if (at >= wordCount)
                return false;
            const uint32_t samplerWords = 1 + static_cast<uint32_t>(std::popcount(words[at]));
            if (samplerWords > wordCount - at)
                return false;
            at += samplerWords;
            stageCount = s + 1;
        }
        return stageCount > 0;
    }

    std::string Text() const {
        std::string text = Format("#version 300 es\nprecision highp float;\n%s", IGlShaderFragmentBlockText());
        for (uint32_t u = 0; u < stageCount; ++u)
            text += Format("uniform sampler2D s_tex%u;\n", u);
        text += "in vec4 v_fog;\n";
        if (VertexDiffuse())
            text += "in vec4 v_output0;\n";
        for (uint32_t t = 0; t < GL_STAGE_TEXCOORDS; ++t) {
            if (usedCoords & (1u << t))
                text += Format("in vec4 v_texcoord%u;\n", t);
        }
        text += "out vec4 fragColor;\nvoid main() {\n";
        for (uint32_t i = 0; i < stageCount; ++i) {
            text += Lookup(i, states.Get(i, D3DTSS_TEXCOORDINDEX));
            text += OperationLine(i, ".rgb", states.Get(i, D3DTSS_COLOROP), states.Get(i, D3DTSS_COLORARG1),
                states.Get(i, D3DTSS_COLORARG2));
            text += OperationLine(i, ".a", states.Get(i, D3DTSS_ALPHAOP), states.Get(i, D3DTSS_ALPHAARG1),
                states.Get(i, D3DTSS_ALPHAARG2));
            // Every stage of the cascade saturates its result, as the fixed-function stages do:
            // a sum above one or a difference below zero must not reach the next stage.
            text += Format("    s%u = clamp(s%u, 0.0, 1.0);\n", i, i);
        }
        text += Format("    fragColor = s%u;\n%s}\n", stageCount - 1, IGlShaderFragmentEpilogueText());
        return text;
    }
};

}  // namespace

uint32_t IGlGenTssFragmentText(const GlStageKey& key, uint32_t wordCount, const uint32_t* words, std::string* text) {
    text->clear();
    Generator g;
    g.key = key;
    if (!words || !g.Read(wordCount, words))
        return 0;
    *text = g.Text();
    return 1;
}

GLuint IGlGenTssFragmentShader(uint32_t flipMask, uint32_t projectionMask, uint32_t vertexFlags, uint32_t passFlags,
    uint32_t wordCount, const uint32_t* words) {
    std::string text;
    if (!IGlGenTssFragmentText({flipMask, projectionMask, vertexFlags, passFlags}, wordCount, words, &text))
        return 0;
    return IGlShaderCompile(GL_FRAGMENT_SHADER, static_cast<uint32_t>(text.size()), text.c_str());
}

}  // namespace IGles3
