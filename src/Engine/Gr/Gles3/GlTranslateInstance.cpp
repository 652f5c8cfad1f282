// Vertex inputs of instanced draws. The instance's rows arrive as five attributes after the
// vertex's own (divisor 1): the world rows side, forward and up (axis and one position
// component each) and the texture rows u and v of set 0. The body of any shader, generated
// or a material's program, reads its inputs by their usual names; here those names become
// globals set at the start of main from the vertex's attribute and the rows, so the body
// sees each vertex already placed, as if the instances had been laid into one vertex buffer.
#include "Engine/Gr/Ddi/DdiFvf.h"
#include "Engine/Gr/Gles3/GlFvf.h"
#include "Engine/Gr/Gles3/GlTranslateInternal.h"

namespace IGles3 {

namespace {

void DeclareRows(GlTranslator& t) {
    if (!t.varyings.insert("gr_instanceSide").second)
        return;
    const uint32_t first = IGlFvfInstanceLocation(t.params.vertexFormat);
    t.inOutText += GlFormat("layout(location = %u) in vec4 gr_instanceSide;\n", first);
    t.inOutText += GlFormat("layout(location = %u) in vec4 gr_instanceForward;\n", first + 1);
    t.inOutText += GlFormat("layout(location = %u) in vec4 gr_instanceUp;\n", first + 2);
    t.inOutText += GlFormat("layout(location = %u) in vec3 gr_instanceU;\n", first + 3);
    t.inOutText += GlFormat("layout(location = %u) in vec3 gr_instanceV;\n", first + 4);
}

}  // namespace

void GlDeclareInstancedInput(GlTranslator& t, uint32_t kind, const std::string& name, uint32_t location,
    bool present) {
    DeclareRows(t);
    const bool position = kind == GL_INSTANCED_POSITION;
    const std::string raw = "gr_vertex" + name;
    if (present)
        t.inOutText += GlFormat("layout(location = %u) in %s %s;\n", location, position ? "vec3" : "vec4", raw.c_str());
    t.inOutText += GlFormat("%s %s;\n", position ? "vec3" : "vec4", name.c_str());
    // An input the vertex lacks reads as GL's default attribute value.
    const std::string value = present ? raw : position ? "vec3(0.0)" : "vec4(0.0, 0.0, 0.0, 1.0)";
    const char* v = value.c_str();
    const char* n = name.c_str();
    std::string& text = t.instanceText;
    const uint32_t codes = (t.params.vertexFormat & ~DDI_FVF_INSTANCED) >> 16;
    switch (kind) {
        case GL_INSTANCED_POSITION:
            text += GlFormat("    %s = vec3(dot(gr_instanceSide.xyz, %s), dot(gr_instanceForward.xyz, %s), "
                             "dot(gr_instanceUp.xyz, %s)) + vec3(gr_instanceSide.w, gr_instanceForward.w, "
                             "gr_instanceUp.w);\n",
                n, v, v, v);
            return;
        case GL_INSTANCED_DIRECTION:
            text += GlFormat("    %s = vec4(dot(gr_instanceSide.xyz, %s.xyz), dot(gr_instanceForward.xyz, %s.xyz), "
                             "dot(gr_instanceUp.xyz, %s.xyz), %s.w);\n",
                n, v, v, v, v);
            return;
        case GL_INSTANCED_OTHER: text += GlFormat("    %s = %s;\n", n, v); return;
        default: break;
    }
    const uint32_t set = kind - GL_INSTANCED_TEXCOORD0;
    const uint32_t code = set < DDI_INSTANCE_CODE_SETS ? (codes >> (4 * set)) & 0xF : 0;
    // Codes fill only the sets the vertices lack.
    if (!present && code == DDI_INSTANCE_CODE_TRANSLATION)
        text += GlFormat("    %s = vec4(gr_instanceSide.w, gr_instanceForward.w, 0.0, 1.0);\n", n);
    else if (!present && code == DDI_INSTANCE_CODE_ZERO)
        text += GlFormat("    %s = vec4(0.0, 0.0, 0.0, 1.0);\n", n);
    else if (set == 0)
        text += GlFormat("    %s = vec4(dot(gr_instanceU, vec3(%s.xy, 1.0)), dot(gr_instanceV, vec3(%s.xy, 1.0)), "
                         "%s.zw);\n",
            n, v, v, v);
    else
        text += GlFormat("    %s = %s;\n", n, v);
}

}  // namespace IGles3
