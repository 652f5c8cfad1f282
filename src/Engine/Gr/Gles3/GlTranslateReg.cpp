/*
 * Turns the operand tokens of a Direct3D shader into GLSL names and collects the declarations
 * those names need. GlReadDest and GlReadSource take a token from the stream, split its bit fields
 * and hand the register type and number to RegisterName, which may add a uniform, an input or an
 * output to the translator's text on the way. GlDeclareDcl fills inputNames and outputNames, so in
 * shader model 3.0 a register's dcl has to come before its use. Errors set t.failed while some
 * value is still returned, so callers test that flag before they use a result.
 */
#include <cstdio>

#include "Engine/Gr/Gles3/GlFvf.h"
#include "Engine/Gr/Gles3/GlTranslateInternal.h"

namespace IGles3 {

namespace {

// Bit 13 of an operand token marks a register indexed through the address register.
constexpr uint32_t PARAM_RELATIVE = 1u << 13;
// Two bits a letter, the first letter lowest: 0xE4 holds 0, 1, 2, 3, which spells xyzw.
constexpr uint32_t SWIZZLE_IDENTITY = 0xE4;

// Usage codes of dcl.
enum : uint32_t {
    USAGE_POSITION = 0,
    USAGE_BLENDINDICES = 2,
    USAGE_NORMAL = 3,
    USAGE_TEXCOORD = 5,
    USAGE_TANGENT = 6,
    USAGE_BINORMAL = 7,
    USAGE_COLOR = 10,
};


struct Modifier {
    const char* prefix;
    const char* suffix;
};
// Indexed by bits 24-27 of a source token, so the order of the rows is fixed by the token format.
// The prefix goes before the register name and the suffix between name and swizzle: row 4 on r1
// with three letters gives ((r1 - 0.5) * 2.0).xyz. Values 14 and 15 have no row, and GlReadSource
// rejects them.
const Modifier s_modMap[] = {
    {"", ""},
    {"-", ""},
    {"(", " - 0.5)"},
    {"-(", " - 0.5)"},
    {"((", " - 0.5) * 2.0)"},
    {"-((", " - 0.5) * 2.0)"},
    {"1.0 - ", ""},
    {"2.0 * ", ""},
    {"-2.0 * ", ""},
    {"", ""},
    {"", ""},
    {"abs(", ")"},
    {"-abs(", ")"},
    {"!", ""},
};


// The suffix serves both stages: GlDeclareDcl puts "a" before it for a vertex attribute,
// SemanticName puts "v" before it for a passed value. A null makes the dcl fail the translation.
const char* UsageSuffix(uint32_t usage) {
    switch (usage) {
        case USAGE_POSITION: return "_position";
        case USAGE_BLENDINDICES: return "_blendindices";
        case USAGE_NORMAL: return "_normal";
        case USAGE_TEXCOORD: return "_texcoord";
        case USAGE_TANGENT: return "_tangent";
        case USAGE_BINORMAL: return "_binormal";
        case USAGE_COLOR: return "_color";
        default: return nullptr;
    }
}

// The name of a value passed from the vertex to the pixel stage by its usage, as shader model
// 3.0 pairs them: the same names the older models give by register (oTn and tn are texture
// coordinate n, oDn and vn colour n), so 3.0 programs also pair with older ones. Null for
// usages that cannot be passed.
std::string SemanticName(uint32_t usage, uint32_t index) {
    // These two are taken before the suffix table because their names must match the ones
    // RegisterName builds for older models. Other usages go through the table: normal with index 0
    // becomes v_normal0.
    if (usage == USAGE_TEXCOORD)
        return GlFormat("v_texcoord%u", index);
    if (usage == USAGE_COLOR)
        return GlFormat("v_output%u", index);
    const char* suffix = UsageSuffix(usage);
    return suffix ? GlFormat("v%s%u", suffix, index) : std::string();
}

// The relative-address token that shader model 2 and later put after an indexed operand.
void SkipRelativeToken(GlTranslator& t, uint32_t token) {
    // The token has to be consumed here, or the next operand would be read from it. Shader model 1
    // has no such token, and skipping one there would lose a real operand.
    if ((token & PARAM_RELATIVE) && t.Major() >= 2)
        GlNextToken(t);
}

// The name of a register a constant reads, declaring the binding's uniform on first use.
std::string ConstantName(GlTranslator& t, uint32_t n, bool relative) {
    const GlTranslateParams& p = t.params;
    for (uint32_t i = 0; i < p.bindingCount; ++i) {
        // The low half is the binding's first register and the high half its register count:
        // 0x00040008 covers c8 to c11, so c10 becomes name[2], or name[int(a0.x) + 2] when
        // indexed. The first binding that holds n wins.
        const uint32_t first = p.bindingRegisters[i] & 0xFFFF;
        const uint32_t count = p.bindingRegisters[i] >> 16;
        // Testing n < first before subtracting keeps the unsigned difference from wrapping.
        if (n < first || n - first >= count)
            continue;
        const std::string name = p.bindingNames[i];
        // The insert succeeds once per name, so later reads only build the reference. The declared
        // form has to agree with the text returned below: a plain vec4 for one register, an array
        // for more.
        if (t.uniforms.insert(name).second)
            t.uniformText += count == 1 ? GlFormat("uniform vec4 %s;\n", name.c_str())
                                        : GlFormat("uniform vec4 %s[%u];\n", name.c_str(), count);
        if (relative)
            return GlFormat("%s[int(a0.x) + %u]", name.c_str(), n - first);
        return count == 1 ? name : GlFormat("%s[%u]", name.c_str(), n - first);
    }
    if (relative)
        return GlFormat("c[int(a0.x) + %u]", n);
    // A register outside the bindings gets no declaration here. Its def goes through the same
    // function, so c10 is defined and read under the one name c_0010.
    return GlFormat("c_%04u", n);
}

}  // namespace

void GlDeclareVarying(GlTranslator& t, const std::string& name) {
    // A register can be reached from its dcl and again from reads or writes; the set lets just the
    // first one add a line, as GLSL rejects a repeated declaration.
    if (t.varyings.insert(name).second)
        t.inOutText += GlFormat("%s%s vec4 %s;\n", "", t.isPixel ? "in" : "out", name.c_str());
}

void GlDeclareTemporary(GlTranslator& t, const std::string& name) {
    // Starting at zero gives the components that a masked write leaves alone a defined value.
    if (t.temporaries.insert(name).second)
        t.temporaryText += GlFormat("    vec4 %s = vec4(0.0);\n", name.c_str());
}

std::string GlPixelInput(GlTranslator& t, const std::string& name) {
    GlDeclareVarying(t, name);
    if (!t.isPixel || t.params.flipMask == 0)
        return name;
    // Direct3D 9 places pixel centres on whole window coordinates, GL half a pixel right of
    // and below them (in image rows): every input is taken back by half a pixel of the target
    // along both axes. For the screen passes that is what puts a target pixel's taps on the
    // source texels it stands for, whatever the two sizes; coordinates a program clamps stay
    // where it clamped them. (GL's window y grows upwards, so the image-down step is -dFdy.)
    const std::string centred = "gr_" + name;
    // A coordinate that grows by 1/256 for each pixel to the right loses 1/512 along x. The copy
    // is made once per input. Its gr_ prefix matters elsewhere: Assign recognises gr_v_ and does
    // not declare such a name as a temporary.
    if (t.centred.insert(name).second)
        t.centreText += GlFormat("    vec4 %s = %s - 0.5 * dFdx(%s) + 0.5 * dFdy(%s);\n", centred.c_str(), name.c_str(),
            name.c_str(), name.c_str());
    return centred;
}

namespace {

// The register's name; `read` marks source use (vertex positions widen to vec4).
std::string RegisterName(GlTranslator& t, uint32_t type, uint32_t n, bool relative, bool read) {
    switch (type) {
        case GL_REG_TEMP:
            // Pixel shaders before 2.0 have no colour output register: the value left in r0 is the
            // colour, so r0 is fragColor in reads and writes alike.
            if (t.PixelBefore20() && n == 0)
                return "fragColor";
            return GlFormat("r%u", n);
        case GL_REG_INPUT:
            if (t.isPixel) {
                if (t.Major() >= 3) {
                    // 3.0 inputs are named by the usage their dcl gave.
                    auto it = t.inputNames.find(n);
                    if (it != t.inputNames.end())
                        return it->second;
                    t.failed = 1;  // an input read without its dcl
                    return "v";
                }
                return GlPixelInput(t, GlFormat("v_output%u", n));
            } else {
                auto it = t.inputNames.find(n);
                std::string name = it != t.inputNames.end() ? it->second : GlFormat("v%u", n);
                // Outside instanced draws the attribute is declared as a vec3, so a read supplies
                // w = 1.0 and a swizzle that names w stays valid.
                if (read && name == "a_position")
                    return "vec4(a_position, 1.0)";
                return name;
            }
        case GL_REG_CONST: return ConstantName(t, n, relative);
        case GL_REG_ADDR:
            if (!t.isPixel)
                return "a0";
            // Before tex or texbem has run for stage n, tn is the interpolated coordinate;
            // afterwards it is the sampled colour in sn. The answer therefore depends on how far
            // the stream has been translated. The & 31 keeps the shift defined, since n can be as
            // large as 2047.
            if (t.PixelBefore14() && (t.textureAliases >> (n & 31)) & 1)
                return GlFormat("s%u", n);
            return GlPixelInput(t, GlFormat("v_texcoord%u", n));
        case GL_REG_RASTOUT:
            if (n == 0)
                return "gl_Position";
            if (n == 1) {
                t.fogWritten = 1;
                GlDeclareVarying(t, "v_fog");
                return "v_fog";
            }
            return "gl_PointSize";
        case GL_REG_ATTROUT: {
            std::string name = GlFormat("v_output%u", n);
            GlDeclareVarying(t, name);
            return name;
        }
        case GL_REG_TEXCRDOUT: {
            if (t.Major() >= 3) {
                // Vertex 3.0 outputs share one register type, so it takes the dcl to tell whether
                // o0 is gl_Position or a value for the pixel stage.
                auto it = t.outputNames.find(n);
                if (it != t.outputNames.end())
                    return it->second;
                t.failed = 1;  // an output written without its dcl
                return "o";
            }
            std::string name = GlFormat("v_texcoord%u", n);
            GlDeclareVarying(t, name);
            return name;
        }
        case GL_REG_CONSTINT: return GlFormat("i%u", n);
        case GL_REG_COLOROUT: return "fragColor";
        case GL_REG_DEPTHOUT: return "oDepth0";
        case GL_REG_SAMPLER: return GlFormat("s_tex%u", n);
        case GL_REG_CONSTBOOL: return GlFormat("b%u", n);
        case GL_REG_LOOP: return "aL";
        case GL_REG_MISCTYPE: return n == 0 ? "gl_FragCoord" : "vFace";
        case GL_REG_PREDICATE: return "p";
        default: t.failed = 1; return "unknown";
    }
}

}  // namespace

// Bit i selects letter i, so mask 0x5 gives .xz.
std::string GlMaskText(uint32_t mask) {
    std::string text = ".";
    for (uint32_t i = 0; i < 4; ++i)
        if (mask & (1u << i))
            text += "xyzw"[i];
    return text;
}

// Bits 0-10 and the type bits name the register, bits 16-19 are the write mask, bit 20 is saturate
// and bits 24-27 the result shift. Saturate and shift are left in the translator for Assign, and
// the next GlReadDest overwrites them, so a result must be written out before another destination
// is read.
GlDest GlReadDest(GlTranslator& t) {
    const uint32_t token = GlNextToken(t);
    SkipRelativeToken(t, token);
    GlDest d;
    d.type = GlRegisterType(token);
    d.number = token & 0x7FF;
    d.mask = (token >> 16) & 0xF;
    t.shift = (token >> 24) & 0xF;
    t.saturate = t.shift == 0 && ((token >> 20) & 1);
    d.name = RegisterName(t, d.type, d.number, false, false);
    return d;
}

GlSource GlReadSource(GlTranslator& t) {
    const uint32_t token = GlNextToken(t);
    SkipRelativeToken(t, token);
    GlSource s;
    s.type = GlRegisterType(token);
    s.number = token & 0x7FF;
    s.relative = (token & PARAM_RELATIVE) != 0;
    const uint32_t mod = (token >> 24) & 0xF;
    // The swizzle is still unset on this path, so a caller must test t.failed before it asks for
    // the source's text.
    if (mod >= std::size(s_modMap)) {
        t.failed = 1;  // no such modifier: a broken stream
        return s;
    }
    s.prefix = s_modMap[mod].prefix;
    s.suffix = s_modMap[mod].suffix;
    const uint32_t swizzle = (token >> 16) & 0xFF;
    // Letter i comes from bits 2i and 2i + 1: 0x1B spells wzyx and 0x00 spells xxxx.
    for (uint32_t i = 0; i < 4; ++i)
        s.swizzle[i] = "xyzw"[(swizzle >> (2 * i)) & 3];
    // A zero first letter makes GlSourceText leave the swizzle out, because a GLSL sampler cannot
    // take one.
    if (s.type == GL_REG_SAMPLER && swizzle == SWIZZLE_IDENTITY)
        s.swizzle[0] = 0;
    s.name = RegisterName(t, s.type, s.number, s.relative, true);
    return s;
}

// The swizzle is cut from the right: wzyx with 3 components gives .wzy. It comes after the suffix,
// so it applies to a bracketed modifier as a whole, while after a bare minus it binds to the name,
// as in -r0.xyzw.
std::string GlSourceText(const GlSource& s, uint32_t components) {
    std::string text = s.prefix + s.name + s.suffix;
    if (s.swizzle[0]) {
        text += '.';
        text.append(s.swizzle, components);
    }
    return text;
}

// The first token holds the usage in bits 0-4, its index in bits 16-19 and, for samplers, the type
// in bits 27-30; the second token names the register. Pixel shaders are dealt with first, then
// vertex 3.0 outputs, and what remains is a vertex attribute whose location follows from the
// draw's vertex format.
void GlDeclareDcl(GlTranslator& t) {
    const uint32_t usageToken = GlNextToken(t);
    const uint32_t reg = GlNextToken(t);
    if (t.failed)
        return;
    if (t.Major() > 3) {
        t.failed = 1;
        return;
    }
    const uint32_t type = GlRegisterType(reg);
    const uint32_t n = reg & 0x7FF;
    const uint32_t usage = usageToken & 0x1F;
    const uint32_t index = (usageToken >> 16) & 0xF;
    if (t.isPixel) {
        if (type == GL_REG_SAMPLER) {
            const uint32_t samplerType = (usageToken >> 27) & 0xF;
            const std::string name = GlFormat("s_tex%u", n);
            switch (samplerType) {
                case 1: t.samplerText += GlFormat("uniform sampler1D %s;\n", name.c_str()); break;
                case 2: t.samplerText += GlFormat("uniform sampler2D%s %s;\n", "", name.c_str()); break;
                case 3: t.samplerText += GlFormat("uniform samplerCube %s;\n", name.c_str()); break;
                case 4: t.samplerText += GlFormat("uniform sampler3D %s;\n", name.c_str()); break;
                default: t.failed = 1; return;
            }
            // Sample and the texldl case look the sampler up here, and take as many coordinate
            // letters as its type needs.
            t.samplers[name] = samplerType;
            return;
        }
        if (type == GL_REG_MISCTYPE)
            return;  // gl_FragCoord and vFace need no declaration
        if (type == GL_REG_INPUT && t.Major() >= 3) {
            const std::string name = SemanticName(usage, index);
            if (name.empty()) {
                t.failed = 1;
                return;
            }
            // The stored name may be the pixel-centre copy, so later reads of the register get
            // that copy from the map.
            t.inputNames[n] = GlPixelInput(t, name);
            return;
        }
        // Before 3.0 an input is named by its register number, and its usage plays no part.
        if (type == GL_REG_INPUT || type == GL_REG_ADDR)
            GlPixelInput(t, GlFormat(type == GL_REG_INPUT ? "v_output%u" : "v_texcoord%u", n));
        else
            GlDeclareVarying(t, RegisterName(t, type, n, false, false));
        return;
    }
    const char* suffix = UsageSuffix(usage);
    if (!suffix) {
        t.failed = 1;
        return;
    }
    if (type != GL_REG_INPUT) {
        // An output of a 3.0 vertex shader.
        if (usage == USAGE_POSITION && index == 0) {
            // gl_Position is built into GLSL, so it is mapped without a declaration.
            t.outputNames[n] = "gl_Position";
            return;
        }
        std::string name = SemanticName(usage, index);
        t.outputNames[n] = name;
        GlDeclareVarying(t, name);
        return;
    }
    const uint32_t fvf = t.params.vertexFormat & ~DDI_FVF_INSTANCE_BITS;
    const bool frame = (fvf & GR_FVF_TANGENT_FRAME) != 0;
    // The packed frame's three words sit at its location + 0, 1, 2.
    auto frameOr = [&](uint32_t bit, uint32_t word) {
        // With a frame at location 3, the normal, tangent and binormal are at 3, 4 and 5. Without
        // one, each uses the location of its own format bit.
        return frame ? IGlFvfAttributeLocation(fvf, GR_FVF_TANGENT_FRAME) + word : IGlFvfAttributeLocation(fvf, bit);
    };
    uint32_t location = 0, bit = 0;
    // A Direct3D packed colour has blue in its lowest byte, so the register is read as .zyxw to
    // bring red back to x. Group indices and packed frame words are read through the same swap.
    bool colourOrder = false;
    switch (usage) {
        case USAGE_POSITION: bit = GR_FVF_POSITION; break;
        case USAGE_BLENDINDICES: bit = GR_FVF_GROUP, colourOrder = true; break;
        case USAGE_COLOR: bit = GR_FVF_DIFFUSE, colourOrder = true; break;
        case USAGE_TEXCOORD: bit = GR_FVF_TEXCOORD0 << (index & 7); break;
        case USAGE_NORMAL: bit = GR_FVF_NORMAL, location = frameOr(GR_FVF_NORMAL, 0); break;
        case USAGE_TANGENT: bit = GR_FVF_TANGENT, location = frameOr(GR_FVF_TANGENT, 1); break;
        case USAGE_BINORMAL: bit = GR_FVF_BITANGENT, location = frameOr(GR_FVF_BITANGENT, 2); break;
    }
    if (usage != USAGE_NORMAL && usage != USAGE_TANGENT && usage != USAGE_BINORMAL)
        location = IGlFvfAttributeLocation(fvf, bit);
    if (frame && (usage == USAGE_NORMAL || usage == USAGE_TANGENT || usage == USAGE_BINORMAL))
        colourOrder = true;
    std::string name = std::string("a") + suffix;
    if (usage == USAGE_TEXCOORD)
        name += GlFormat("%u", index);
    // A second dcl that gives the same attribute name maps its register to the attribute already
    // declared.
    if (!t.varyings.insert(name).second) {
        t.inputNames[n] = colourOrder ? name + ".zyxw" : name;
        return;
    }
    if (t.params.vertexFormat & DDI_FVF_INSTANCED) {
        // A packed frame supplies the three directions whatever their own format bits say. Texture
        // sets are told apart by adding to the kind: set 2 gives 3 + 2 = 5.
        const bool direction = usage == USAGE_NORMAL || usage == USAGE_TANGENT || usage == USAGE_BINORMAL;
        const bool present = (direction && frame) || (fvf & bit) != 0;
        // A packed frame's bytes are decoded by the body: they stay as the vertex has them.
        const uint32_t kind = usage == USAGE_POSITION   ? GL_INSTANCED_POSITION
                              : usage == USAGE_TEXCOORD ? GL_INSTANCED_TEXCOORD0 + (index & 7)
                              : direction && !frame     ? GL_INSTANCED_DIRECTION
                                                        : GL_INSTANCED_OTHER;
        GlDeclareInstancedInput(t, kind, name, location, present);
        t.inputNames[n] = colourOrder ? name + ".zyxw" : name;
        return;
    }
    const std::string layout = GlFormat("layout(location = %u) ", location);
    t.inOutText += usage == USAGE_POSITION ? GlFormat("%sin vec3 %s;\n", layout.c_str(), name.c_str())
                                           : GlFormat("%sin vec4 %s;\n", layout.c_str(), name.c_str());
    // The swap becomes part of the register's name, and an operand's swizzle is appended to it:
    // a_color.zyxw.xyz is valid GLSL and reads z, y, x.
    t.inputNames[n] = colourOrder ? name + ".zyxw" : name;
}

}  // namespace IGles3
