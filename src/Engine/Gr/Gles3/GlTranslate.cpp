/*
 * Checks the version token, walks the instructions through a GlTranslator that gathers GLSL in
 * separate strings, then joins those strings in the order GLSL needs. Vertex and pixel streams
 * share this path; fragment output also gets a fixed uniform block ahead of the samplers and a
 * fixed epilogue after the body. Compiling is a thin second step that runs only when the text was
 * produced. A rejected stream leaves the output string empty.
 */
#include "Engine/Gr/Gles3/GlTranslate.h"

#include "Engine/Gr/Gles3/GlProgram.h"
#include "Engine/Gr/Gles3/GlTranslateInternal.h"

namespace IGles3 {

namespace {

constexpr uint32_t PIXEL_VERSION = 0xFFFF0000u;
constexpr uint32_t VERTEX_VERSION = 0xFFFE0000u;

// Under std140 the members start at bytes 0, 16, 32, 64 and 192, 208 bytes in all, so a buffer
// bound here must match that layout.
const char s_blockText[] =
    "layout (std140) uniform GlFragmentRenderState {\n"
    "    vec4  textureFactor;\n"
    "    vec4  fogColor;\n"
    "    vec4  samplerBiases[2];\n"
    "    vec4  bumpEnvMat[8];\n"
    "    vec4  discardSettings;\n"
    "} gr_fragmentRenderState;\n"
    "uniform highp sampler2DShadow s_fragmentDepth;\n";

// Runs after the translated body and needs fragColor and v_fog declared. With alpha and reference
// both 0.5, each rounds to 128, so function 4 passes and function 5 discards. The depth test
// discards only on a comparison of exactly 0, and a negative fog red turns fog off.
const char s_epilogueText[] =
    // The alpha test compares in the 8-bit steps of the reference; x is the comparison
    // function in the device's numbering (0 off), so every function keeps its own sense.
    "    // Handle alpha testing\n"
    "    if (gr_fragmentRenderState.discardSettings.x != 0.0) {\n"
    "       float gr_alpha = floor(clamp(fragColor.a, 0.0, 1.0) * 255.0 + 0.5);\n"
    "       float gr_alphaRef = floor(gr_fragmentRenderState.discardSettings.y * 255.0 + 0.5);\n"
    "       int gr_alphaFunc = int(gr_fragmentRenderState.discardSettings.x);\n"
    "       bool gr_alphaPass = gr_alphaFunc == 2 ? gr_alpha < gr_alphaRef :\n"
    "                           gr_alphaFunc == 3 ? gr_alpha == gr_alphaRef :\n"
    "                           gr_alphaFunc == 4 ? gr_alpha <= gr_alphaRef :\n"
    "                           gr_alphaFunc == 5 ? gr_alpha > gr_alphaRef :\n"
    "                           gr_alphaFunc == 6 ? gr_alpha != gr_alphaRef :\n"
    "                           gr_alphaFunc == 7 ? gr_alpha >= gr_alphaRef : false;\n"
    "       if (!gr_alphaPass) {\n"
    "            discard;\n"
    "       }\n"
    "    }\n"
    "    // Handle fragment depth testing\n"
    "    if (gr_fragmentRenderState.discardSettings.z != 0.0) {\n"
    "        vec2 depthUV = gl_FragCoord.xy / vec2(textureSize(s_fragmentDepth, 0));"
    "        float fragmentCompare = texture(s_fragmentDepth, vec3(depthUV, gl_FragCoord.z));\n"
    "        if (fragmentCompare == 0.0) {\n"
    "            discard;\n"
    "        }\n"
    "    }\n"
    "    // Handle fog shading\n"
    "    if (gr_fragmentRenderState.fogColor.r >= 0.0) {\n"
    "       fragColor.rgb = mix(gr_fragmentRenderState.fogColor.rgb, fragColor.rgb, clamp(v_fog.x, 0.0, 1.0));\n"
    "    }\n";

void AppendGroup(std::string* out, const std::string& group) {
    if (group.empty())
        return;
    *out += group;
    *out += '\n';
}

}  // namespace

const char* IGlShaderFragmentBlockText() { return s_blockText; }
const char* IGlShaderFragmentEpilogueText() { return s_epilogueText; }

uint32_t IGlShaderTranslateText(const uint32_t* tokens, uint32_t tokenCount, const GlTranslateParams& params,
    std::string* text) {
    text->clear();
    if (!tokens || tokenCount == 0)
        return 0;
    GlTranslator t{};
    t.tokens = tokens;
    t.count = tokenCount;
    t.params = params;
    t.version = GlNextToken(t);
    // Only vertex and pixel shader version tokens, models 1 to 3.
    const uint32_t kind = t.version & 0xFFFF0000u;
    if ((kind != PIXEL_VERSION && kind != VERTEX_VERSION) || t.Major() < 1 || t.Major() > 3)
        return 0;
    t.isPixel = t.version >= PIXEL_VERSION;
    // Depth 1 is main's own block; a stream that ends at another depth has unbalanced flow control
    // and is rejected below.
    t.nesting = 1;
    if (t.isPixel)
        t.varyings.insert("v_fog");
    // Every instruction consumes at least its own token, so the walk ends within tokenCount.
    while (GlTranslateInstruction(t)) {
    }
    if (t.failed || t.nesting != 1)
        return 0;

    // The fragment epilogue reads v_fog, so a vertex shader that never wrote it must still output
    // it, or the program would not link.
    if (!t.isPixel && !t.fogWritten) {
        t.body += "    v_fog = vec4(0.0);\n";
        GlDeclareVarying(t, "v_fog");
    }
    if (t.isPixel)
        t.inOutText = "in vec4 v_fog;\n" + t.inOutText;

    std::string& out = *text;
    // The version directive has to be the first line of a GLSL ES 3.00 source.
    out = "#version 300 es // ";
    out += t.isPixel ? "fragment" : "vertex";
    out += " shader\nprecision highp float;\n";
    if (t.isPixel)
        out += s_blockText;
    AppendGroup(&out, t.samplerText);
    AppendGroup(&out, t.uniformText);
    AppendGroup(&out, t.inOutText);
    if (t.isPixel)
        out += "out vec4 fragColor;\n";
    out += "void main () {\n\n";
    // Instance text comes first inside main because it sets the input globals that the body reads.
    AppendGroup(&out, t.instanceText);
    AppendGroup(&out, t.centreText);
    AppendGroup(&out, t.definitions);
    AppendGroup(&out, t.temporaryText);
    out += t.body;
    if (t.isPixel)
        out += s_epilogueText;
    out += "}\n";
    return 1;
}

GLuint IGlShaderTranslate(GlContext*, const uint32_t* tokens, uint32_t tokenCount, const GlTranslateParams& params) {
    std::string text;
    if (!IGlShaderTranslateText(tokens, tokenCount, params, &text))
        return 0;
    // A successful translation has already limited the token to the two kinds, so one comparison
    // tells them apart.
    const GLenum type = tokens[0] >= PIXEL_VERSION ? GL_FRAGMENT_SHADER : GL_VERTEX_SHADER;
    return IGlShaderCompile(type, static_cast<uint32_t>(text.size()), text.c_str());
}

}  // namespace IGles3
