// The translator's state and the steps its files share: the token reader and opcode table
// (GlTranslateToken.cpp), register and constant naming (GlTranslateReg.cpp), the statements
// of each instruction (GlTranslateStmt.cpp) and the program text (GlTranslate.cpp).
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "Engine/Gr/Gles3/GlTranslate.h"

namespace IGles3 {

// Register types of the token format.
enum GlRegType : uint32_t {
    GL_REG_TEMP = 0,
    GL_REG_INPUT = 1,
    GL_REG_CONST = 2,
    GL_REG_ADDR = 3,  // a0 in vertex shaders, tn in pixel shaders
    GL_REG_RASTOUT = 4,
    GL_REG_ATTROUT = 5,
    GL_REG_TEXCRDOUT = 6,  // oTn; vertex 3.0: every output
    GL_REG_CONSTINT = 7,
    GL_REG_COLOROUT = 8,
    GL_REG_DEPTHOUT = 9,
    GL_REG_SAMPLER = 10,
    GL_REG_CONSTBOOL = 14,
    GL_REG_LOOP = 15,
    GL_REG_MISCTYPE = 17,
    GL_REG_PREDICATE = 19,
    GL_REG_TYPE_COUNT = 20,
};

// One row of the opcode table.
struct GlOpcode {
    uint32_t minVersion;
    uint32_t opcode;
    const char* mnemonic;
    int32_t operands;  // -1: the opcode reads its own
};

// A source operand in parts, so translations can cut its swizzle.
struct GlSource {
    std::string prefix, name, suffix;
    char swizzle[4];
    uint32_t type;
    uint32_t number;
    uint32_t relative;
};

struct GlDest {
    std::string name;
    uint32_t type;
    uint32_t number;
    uint32_t mask;  // bits 0-3: x y z w
};

struct GlTranslator {
    const uint32_t* tokens;
    uint32_t count;
    uint32_t pos;
    uint32_t failed;  // malformed stream: no text is used
    GlTranslateParams params;
    uint32_t version;
    uint32_t isPixel;
    uint32_t nesting = 1;
    uint32_t loopDepth;
    uint32_t saturate, shift;
    uint32_t textureAliases;
    uint32_t control;  // bits 16-23 of the current instruction
    std::map<uint32_t, std::string> inputNames, outputNames;
    std::map<std::string, uint32_t> samplers;  // name -> type 1-4
    std::set<std::string> varyings;             // declared inputs and outputs
    std::set<std::string> uniforms;             // declared uniforms and definitions
    std::set<std::string> temporaries;
    uint32_t fogWritten;
    std::set<std::string> centred;              // inputs read through their pixel-centre copy
    std::string definitions, samplerText, uniformText, inOutText, centreText, temporaryText, body;
    std::string instanceText;  // instanced draws: the inputs placed by the instance, first in main

    uint32_t Major() const { return (version >> 8) & 0xFF; }
    uint32_t Minor() const { return version & 0xFF; }
    // Pixel shaders before 1.4: tex tn samples into sn.
    bool PixelBefore14() const { return isPixel && Major() == 1 && Minor() < 4; }
    bool PixelBefore20() const { return isPixel && Major() < 2; }
};

// The inputs an instanced draw's rows place (GlTranslateInstance.cpp).
enum : uint32_t {
    GL_INSTANCED_POSITION = 0,   // through the world rows
    GL_INSTANCED_DIRECTION = 1,  // normal, tangent, binormal: through the rows' axes
    GL_INSTANCED_OTHER = 2,      // as the vertex has it
    GL_INSTANCED_TEXCOORD0 = 3,  // + set: set 0 through the texture rows, the coded sets filled
};

// printf-style text of any length.
template <typename... Args>
std::string GlFormat(const char* format, Args... args) {
    const int n = std::snprintf(nullptr, 0, format, args...);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    std::snprintf(out.data(), out.size() + 1, format, args...);
    return out;
}

// --- The token reader (GlTranslateToken.cpp) ---
// The next token, or 0 with the translation failed when the stream has ended.
uint32_t GlNextToken(GlTranslator& t);
// The opcode row for an instruction in a shader of `version`, or null.
const GlOpcode* GlFindOpcode(uint32_t opcode, uint32_t version);
uint32_t GlRegisterType(uint32_t token);

// --- Registers and constants (GlTranslateReg.cpp) ---
GlDest GlReadDest(GlTranslator& t);
GlSource GlReadSource(GlTranslator& t);
// The text of a source with its first `components` swizzle letters (1-4).
std::string GlSourceText(const GlSource& s, uint32_t components = 4);
std::string GlMaskText(uint32_t mask);
void GlDeclareDcl(GlTranslator& t);
void GlDeclareVarying(GlTranslator& t, const std::string& name);
void GlDeclareTemporary(GlTranslator& t, const std::string& name);
// --- Instanced draws (GlTranslateInstance.cpp) ---
// Declares vertex input `name` of an instanced draw's shader: the vertex's attribute (when
// `present`) under another name at `location`, the instance's rows after every attribute of
// the format, and the global the body reads, set first in main.
void GlDeclareInstancedInput(GlTranslator& t, uint32_t kind, const std::string& name, uint32_t location,
    bool present);
// Declares a pixel shader's input and returns the name its reads use: in programs that sample
// render targets (any flipped sampler), a copy moved to Direct3D 9's pixel centre.
std::string GlPixelInput(GlTranslator& t, const std::string& name);

// --- Statements (GlTranslateStmt.cpp) ---
// Translates one instruction; 0 at the end token or when the stream broke.
uint32_t GlTranslateInstruction(GlTranslator& t);
// A body line (or lines), indented by the nesting.
void GlEmit(GlTranslator& t, const std::string& statement);

}  // namespace IGles3
