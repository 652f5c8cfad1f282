/*
 * Translates Direct3D shader instructions into GLSL statements, one per call of
 * GlTranslateInstruction. A call reads the instruction token, finds its opcode row, reads the
 * operands in stream order, builds an expression from their text and passes it to Assign, which
 * adds mask, clamp and scale and appends the line through GlEmit. Instructions must be translated
 * in stream order, because nesting, the declared samplers and the texture aliases carry over from
 * one to the next. A broken stream sets t.failed and ends the translation, while an instruction
 * without a translation leaves an #error line for the GLSL compiler to stop at.
 */
#include <bit>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Engine/Gr/Gles3/GlTranslateInternal.h"

namespace IGles3 {

namespace {

// These are the low 16 bits of an instruction token. The five matrix opcodes from OP_M4X4 to
// OP_M3X2 have to stay consecutive, since their tables are indexed by the distance from OP_M4X4.
constexpr uint32_t OP_NOP = 0, OP_MOV = 1, OP_ADD = 2, OP_SUB = 3, OP_MAD = 4, OP_MUL = 5, OP_RCP = 6, OP_RSQ = 7,
                   OP_DP3 = 8, OP_DP4 = 9, OP_MIN = 10, OP_MAX = 11, OP_SLT = 12, OP_SGE = 13, OP_EXP = 14,
                   OP_LOG = 15, OP_LRP = 18, OP_FRC = 19, OP_M4X4 = 20, OP_M4X3 = 21, OP_M3X4 = 22, OP_M3X3 = 23,
                   OP_M3X2 = 24, OP_DCL = 31, OP_POW = 32, OP_CRS = 33, OP_SGN = 34, OP_ABS = 35, OP_NRM = 36,
                   OP_SINCOS = 37, OP_REP = 38, OP_ENDREP = 39, OP_IF = 40, OP_IFC = 41, OP_ELSE = 42,
                   OP_ENDIF = 43, OP_MOVA = 46, OP_DEFB = 47, OP_DEFI = 48, OP_TEXCRD = 64, OP_TEXKILL = 65,
                   OP_TEX = 66, OP_TEXBEM = 67, OP_EXPP = 78, OP_LOGP = 79, OP_CND = 80, OP_DEF = 81, OP_CMP = 88,
                   OP_DP2ADD = 90, OP_DSX = 91, OP_DSY = 92, OP_TEXLDL = 95, OP_PHASE = 0xFFFD,
                   OP_COMMENT = 0xFFFE, OP_END = 0xFFFF;


// The first letter is tested for zero because GlReadSource uses that to mark an operand without a
// swizzle.
bool Replicated(const GlSource& s) {
    return s.swizzle[0] && s.swizzle[0] == s.swizzle[1] && s.swizzle[1] == s.swizzle[2] &&
           s.swizzle[2] == s.swizzle[3];
}

// The destination's statement for expression e over the sources.
void Assign(GlTranslator& t, const GlDest& d, const std::string& e, const std::vector<GlSource>& sources) {
    // A full mask is left out, and otherwise the same letters go on both sides so the component
    // counts agree: add r0.xy, r1, r2 becomes r0.xy = ((r1.xyzw) + (r2.xyzw)).xy. Expressions are
    // therefore built as wide as the mask may ask for, with scalars such as dot products spread by
    // vec4().
    const std::string mask = d.mask == 0xF ? "" : GlMaskText(d.mask);
    if (d.type == GL_REG_COLOROUT) {
        GlEmit(t, GlFormat("fragColor%s = (%s)%s;", mask.c_str(), e.c_str(), mask.c_str()));
        return;
    }
    // Shader outputs, passed values and pixel-centre copies are declared elsewhere or built in.
    // Other names, such as r3, a0 or s1, become local vec4 variables at their first write.
    if (d.name != "fragColor" && d.name.rfind("v_", 0) != 0 && d.name.rfind("gl_", 0) != 0 &&
        d.name.rfind("gr_v_", 0) != 0)
        GlDeclareTemporary(t, d.name);
    std::string selector = mask;
    if (std::popcount(d.mask) == 1 && d.mask != 0x1) {
        bool replicated = true;
        for (const GlSource& s : sources)
            replicated = replicated && Replicated(s);
        if (replicated)
            selector = ".x";
    }
    GlEmit(t, GlFormat("%s%s = %s(%s)%s%s;", d.name.c_str(), mask.c_str(), t.saturate ? "clamp(" : "", e.c_str(),
                  selector.c_str(), t.saturate ? ", 0.0, 1.0)" : ""));
    if (t.shift) {
        // The shift is a signed 4-bit power of two: 1 doubles, 2 gives four times, 15 stands for
        // -1 and halves, 13 stands for -3 and gives an eighth. The fractions need no brackets, as
        // r0 * 1.0/2.0 is evaluated from the left.
        static const char* const scales[16] = {nullptr, "2.0", "4.0", "8.0", "16.0", "32.0", nullptr, nullptr,
            nullptr, nullptr, nullptr, "1.0/32.0", "1.0/16.0", "1.0/8.0", "1.0/4.0", "1.0/2.0"};
        const char* scale = scales[t.shift];
        // The #error line leaves the translation running and makes the GLSL compile fail instead.
        if (!scale)
            GlEmit(t, "#error wtf?");
        else
            GlEmit(t, GlFormat("%s%s = %s%s * %s;", d.name.c_str(), mask.c_str(), d.name.c_str(), mask.c_str(), scale));
    }
}

// GLSL's vector * matrix takes the dot product of the vector with each column, so the constant
// registers are listed as columns and result component i is the dot product with register i. GLSL
// names a matrix by columns, then rows: m4x3 has 3 registers of 4 components and becomes mat3x4,
// which yields a vec3.
std::string MatrixText(const GlSource& s0, const GlSource& s1, uint32_t rows, uint32_t length) {
    std::string text = GlFormat("(%s) * ", GlSourceText(s0, length).c_str());
    text += rows == length ? GlFormat("mat%u(\n    ", rows) : GlFormat("mat%ux%u(\n    ", rows, length);
    // A source without a name yields just the suffix and swizzle, ready to be put after every
    // register of the matrix.
    const std::string after = GlSourceText(GlSource{"", "", s1.suffix, {s1.swizzle[0], s1.swizzle[1], s1.swizzle[2],
        s1.swizzle[3]}, 0, 0, 0});
    // For a name that already ends in an index, the closing bracket is dropped and the row added
    // inside: bones[4] gives bones[4 + 0], bones[4 + 1] and so on. This also works for an index
    // that contains a0.x.
    const bool indexed = !s1.name.empty() && s1.name.back() == ']';
    for (uint32_t i = 0; i < rows; ++i) {
        if (i)
            text += ",\n    ";
        if (indexed)
            text += GlFormat("vec%u(%.*s + %u]%s)", length, static_cast<int>(s1.name.size() - 1), s1.name.c_str(), i,
                after.c_str());
        else
            text += GlFormat("vec%u(%s[%u]%s)", length, s1.name.c_str(), i, after.c_str());
    }
    return text + "\n)";
}

// The coordinate letters a sampler type reads.
uint32_t CoordComponents(uint32_t samplerType) { return samplerType >= 3 ? 3 : samplerType; }

// Shader model 1 has no dcl for samplers, so the first use declares one, as 2D. A sampler that is
// already known keeps its type.
std::string DeclareSampler2d(GlTranslator& t, uint32_t n) {
    const std::string name = GlFormat("s_tex%u", n);
    if (!t.samplers.count(name)) {
        t.samplers[name] = 2;
        t.samplerText += GlFormat("uniform sampler2D%s %s;\n", "", name.c_str());
    }
    return name;
}

// Projection and flipping of coordinate c for sampler n, then the texture call.
std::string SampleText(GlTranslator& t, const std::string& sampler, uint32_t n, std::string c,
    const std::string& coordName, bool projective, const std::string& offset) {
    // The division has to come before the flip: the flipped row is 1 - y/w, not (1 - y)/w. The
    // divisor uses the coordinate's name because the text in c is already cut to the letters the
    // sampler reads and has no w.
    if (projective)
        c = GlFormat("%s / %s.w", c.c_str(), coordName.c_str());
    // Render targets are stored bottom row first. (Pixel centres are handled at the inputs.)
    if (n < 32 && (t.params.flipMask >> n) & 1)
        c = GlFormat("vec2((%s).x, 1.0 - (%s).y)", c.c_str(), c.c_str());
    std::string bias;
    // Four biases are packed in a vector: sampler 6 reads samplerBiases[1].z.
    if (t.control & 0x2)
        bias = GlFormat(", gr_fragmentRenderState.samplerBiases[%u].%c", n / 4, "xyzw"[n % 4]);
    return GlFormat("texture(%s, %s%s%s)", sampler.c_str(), c.c_str(), offset.c_str(), bias.c_str());
}

// The operand count tells the three forms apart: 1 names just the stage, 2 has a destination and a
// coordinate, 3 adds a sampler operand.
void Sample(GlTranslator& t, const GlOpcode& row) {
    if (row.operands == 1) {
        // tex tn: the sample lands in sn, which later reads of tn use.
        const uint32_t token = GlNextToken(t);
        const uint32_t n = token & 0x7FF;
        // Stage n indexes the 32-bit alias, flip and projection masks, so a larger number is
        // refused before a shift by it.
        if (t.failed || n >= 32) {
            t.failed = 1;
            return;
        }
        const std::string sampler = DeclareSampler2d(t, n);
        // The coordinate is fetched by its varying name and not through RegisterName, so a stage
        // sampled before still reads its coordinate and not the earlier colour.
        const std::string coord = GlPixelInput(t, GlFormat("v_texcoord%u", n));
        const std::string dest = GlFormat("s%u", n);
        GlDeclareTemporary(t, dest);
        t.textureAliases |= 1u << n;
        const bool projective = (t.params.projectiveMask >> n) & 1;
        GlEmit(t, GlFormat("%s = (%s);", dest.c_str(),
                      SampleText(t, sampler, n, coord + ".xy", coord, projective, "").c_str()));
        return;
    }
    GlDest d = GlReadDest(t);
    GlSource c = GlReadSource(t);
    if (t.failed)
        return;
    if (row.operands == 2) {
        // In this form the destination's number picks the sampler: a write to r3 samples s_tex3.
        const std::string sampler = DeclareSampler2d(t, d.number);
        Assign(t, d, SampleText(t, sampler, d.number, GlSourceText(c, 2), c.name, false, ""), {});
        return;
    }
    GlSource s = GlReadSource(t);
    if (t.failed)
        return;
    auto it = t.samplers.find(s.name);
    if (it == t.samplers.end()) {
        t.failed = 1;  // sampling an undeclared sampler
        return;
    }
    const bool projective = t.Major() == 2 && (t.control & 0x1);
    // The coordinate is cut to the letters the declared type needs, such as .xy for 2D and .xyz
    // for cube, because texture() accepts no extra components.
    Assign(t, d,
        SampleText(t, s.name, s.number, GlSourceText(c, CoordComponents(it->second)), c.name, projective, ""), {});
}

// Samples stage n at its own coordinate moved by the source's first two components times the
// stage's 2x2 matrix. The matrix is packed in a vec4, with xz giving the u offset and yw the v
// offset: with (1, 0, 0, 1) a source of (0.1, 0.2) moves the coordinate by just that. The result
// goes to sn, and the alias bit makes later reads of tn use it.
void TexBem(GlTranslator& t) {
    GlDest d = GlReadDest(t);
    GlSource s = GlReadSource(t);
    const uint32_t n = d.number;
    if (t.failed || n >= 32) {
        t.failed = 1;
        return;
    }
    const std::string sampler = DeclareSampler2d(t, n);
    const std::string coord = GlPixelInput(t, GlFormat("v_texcoord%u", n));
    const std::string dest = GlFormat("s%u", n);
    GlDeclareTemporary(t, dest);
    t.textureAliases |= 1u << n;
    const std::string src = GlSourceText(s, 2);
    const std::string offset = GlFormat(
        " + vec2(dot(%s, gr_fragmentRenderState.bumpEnvMat[%u].xz), dot(%s, gr_fragmentRenderState.bumpEnvMat[%u].yw))",
        src.c_str(), n, src.c_str(), n);
    GlEmit(t, GlFormat("%s = (%s);", dest.c_str(), SampleText(t, sampler, n, coord + ".xy", coord, false, offset).c_str()));
}

// Reinterprets the bits without converting the number: 0x3F800000 is 1.0.
float FloatOf(uint32_t bits) { return std::bit_cast<float>(bits); }

}  // namespace

// Each line of the statement gets the indent, four spaces per level, and nesting starts at 1 for
// the body of main. A newline at the start or end of a statement gives a blank line there.
void GlEmit(GlTranslator& t, const std::string& statement) {
    const std::string indent(4 * t.nesting, ' ');
    size_t at = 0;
    while (true) {
        const size_t end = statement.find('\n', at);
        t.body += indent;
        t.body.append(statement, at, end == std::string::npos ? std::string::npos : end - at);
        t.body += '\n';
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
}

// A return of 0 covers both the end token and a broken stream, so the caller has to look at
// t.failed to tell them apart.
uint32_t GlTranslateInstruction(GlTranslator& t) {
    const uint32_t start = t.pos;
    const uint32_t token = GlNextToken(t);
    if (t.failed)
        return 0;
    const uint32_t opcode = token & 0xFFFF;
    t.control = (token >> 16) & 0xFF;
    if (opcode == OP_END)
        return 0;
    if (opcode == OP_COMMENT) {
        // A comment's length takes 15 bits from bit 16 up and counts tokens, not characters. It is
        // checked against the tokens left before any of them is read.
        const uint32_t length = (token >> 16) & 0x7FFF;
        if (length > t.count - t.pos) {
            t.failed = 1;
            return 0;
        }
        std::string text;
        for (uint32_t i = 0; i < length * 4; ++i) {
            // Four characters are packed in a token, the first in the lowest byte, and a zero byte
            // ends the text early.
            const char c = static_cast<char>((t.tokens[t.pos + i / 4] >> (8 * (i % 4))) & 0xFF);
            if (c == 0)
                break;
            // A line break would end the GLSL // comment and leave the rest of the text as code,
            // so it becomes a space.
            text += c == '\n' || c == '\r' ? ' ' : c;
        }
        GlEmit(t, GlFormat("\n// %s\n", text.c_str()));
        // The whole length is stepped over, even when the text ended at an earlier zero byte.
        t.pos += length;
        return 1;
    }
    // Shader model 2 and later give each instruction's length: unknown instructions are
    // skipped by it, and no instruction may read beyond it.
    const bool sized = t.Major() >= 2;
    // Bits 24-27 count the tokens after the instruction token: an instruction at 10 with length 3
    // occupies 10 to 13, and end is 14.
    const uint32_t end = start + 1 + ((token >> 24) & 0xF);
    if (sized && end > t.count) {
        t.failed = 1;
        return 0;
    }
    const GlOpcode* row = GlFindOpcode(opcode, t.version);
    if (!row) {
        GlEmit(t, GlFormat("#error unknown opcode 0x%08x", opcode));
        if (!sized) {
            t.failed = 1;  // the length of the unknown instruction is not known
            return 0;
        }
        t.pos = end;
        return 1;
    }

    std::vector<GlSource> s;
    // Stops at the first failure, so s may hold fewer sources than asked for; cases test t.failed
    // before they index it.
    auto readSources = [&](uint32_t n) {
        for (uint32_t i = 0; i < n && !t.failed; ++i)
            s.push_back(GlReadSource(t));
    };
    auto S = [&](uint32_t i, uint32_t components = 4) { return GlSourceText(s[i], components); };
    GlDest d{};
    // The destination comes before the sources in the stream, so it must be read first. A false
    // result tells the case to write nothing.
    auto arith = [&](uint32_t sources) {
        d = GlReadDest(t);
        readSources(sources);
        return !t.failed;
    };

    switch (opcode) {
        case OP_NOP: break;
        case OP_PHASE: GlEmit(t, GlFormat("\n// %s\n", "phase")); break;
        case OP_DCL: GlDeclareDcl(t); break;
        case OP_MOV:
        case OP_MOVA:
        case OP_TEXCRD:
            if (row->operands == 1) {
                // The one-operand form has no translation, but its token is still consumed to keep
                // the stream in step.
                GlNextToken(t);
                GlEmit(t, GlFormat("#error Not implemented GLSL function %s.", row->mnemonic));
            } else if (arith(1)) {
                Assign(t, d, S(0), s);
            }
            break;
        case OP_ADD: if (arith(2)) Assign(t, d, GlFormat("(%s) + (%s)", S(0).c_str(), S(1).c_str()), s); break;
        // Operands are bracketed because a modifier can put an operator into their text: without
        // brackets, subtracting 1.0 - r1 would become r0 - 1.0 - r1.
        case OP_SUB: if (arith(2)) Assign(t, d, GlFormat("(%s) - (%s)", S(0).c_str(), S(1).c_str()), s); break;
        case OP_MAD:
            if (arith(3))
                Assign(t, d, GlFormat("(%s) * (%s) + (%s)", S(0).c_str(), S(1).c_str(), S(2).c_str()), s);
            break;
        case OP_MUL: if (arith(2)) Assign(t, d, GlFormat("(%s) * (%s)", S(0).c_str(), S(1).c_str()), s); break;
        case OP_RCP: if (arith(1)) Assign(t, d, GlFormat("1.0/(%s)", S(0).c_str()), s); break;
        case OP_RSQ: if (arith(1)) Assign(t, d, GlFormat("inversesqrt(%s)", S(0).c_str()), s); break;
        // dot() gives a scalar; vec4() spreads it so that the destination's mask can select from
        // it.
        case OP_DP3: if (arith(2)) Assign(t, d, GlFormat("vec4(dot(%s, %s))", S(0, 3).c_str(), S(1, 3).c_str()), s); break;
        case OP_DP4: if (arith(2)) Assign(t, d, GlFormat("vec4(dot(%s, %s))", S(0).c_str(), S(1).c_str()), s); break;
        case OP_MIN: if (arith(2)) Assign(t, d, GlFormat("min(%s, %s)", S(0).c_str(), S(1).c_str()), s); break;
        case OP_MAX: if (arith(2)) Assign(t, d, GlFormat("max(%s, %s)", S(0).c_str(), S(1).c_str()), s); break;
        // vec4() of a bvec4 turns true into 1.0 and false into 0.0, the two results slt and sge
        // produce.
        case OP_SLT: if (arith(2)) Assign(t, d, GlFormat("vec4(lessThan(%s, %s))", S(0).c_str(), S(1).c_str()), s); break;
        case OP_SGE:
            if (arith(2))
                Assign(t, d, GlFormat("vec4(greaterThanEqual(%s, %s))", S(0).c_str(), S(1).c_str()), s);
            break;
        case OP_EXP:
        case OP_EXPP: if (arith(1)) Assign(t, d, GlFormat("exp2(%s)", S(0).c_str()), s); break;
        case OP_LOG:
        // Direct3D takes the logarithm of the magnitude, while GLSL's log2 is undefined for
        // negative values.
        case OP_LOGP: if (arith(1)) Assign(t, d, GlFormat("log2(abs(%s))", S(0).c_str()), s); break;
        case OP_LRP:
            if (arith(3))
                Assign(t, d, GlFormat("mix(%s, %s, %s)", S(2).c_str(), S(1).c_str(), S(0).c_str()), s);
            break;
        case OP_FRC: if (arith(1)) Assign(t, d, GlFormat("fract(%s)", S(0).c_str()), s); break;
        case OP_M4X4:
        case OP_M4X3:
        case OP_M3X4:
        case OP_M3X3:
        case OP_M3X2: {
            // Rows is the number of constant registers and lengths the components used of each:
            // m4x3, one past OP_M4X4, takes 3 registers of 4, and m3x2 takes 2 registers of 3.
            static const uint32_t rows[] = {4, 3, 4, 3, 2};
            static const uint32_t lengths[] = {4, 4, 3, 3, 3};
            if (arith(2))
                Assign(t, d, MatrixText(s[0], s[1], rows[opcode - OP_M4X4], lengths[opcode - OP_M4X4]), s);
            break;
        }
        case OP_POW: if (arith(2)) Assign(t, d, GlFormat("pow(abs(%s), %s)", S(0).c_str(), S(1).c_str()), s); break;
        case OP_CRS:
            if (arith(2))
                Assign(t, d, GlFormat("vec4(cross(%s.xyz, %s.xyz), 0.0)", S(0).c_str(), S(1).c_str()), s);
            break;
        case OP_SGN:
            if (arith(3))
                Assign(t, d, GlFormat("sign(%s /*??? %s, %s*/ )", S(0).c_str(), S(1).c_str(), S(2).c_str()), s);
            break;
        case OP_ABS: if (arith(1)) Assign(t, d, GlFormat("abs(%s)", S(0).c_str()), s); break;
        case OP_NRM: if (arith(1)) Assign(t, d, GlFormat("normalize(%s)", S(0, 3).c_str()), s); break;
        case OP_SINCOS:
            // The cosine goes to x and the sine to y. Operands after the angle, where an
            // instruction has them, are stepped over when pos is moved to end below.
            if (arith(1))
                Assign(t, d, GlFormat("vec4(cos((%s).x), sin((%s).x), 0.0, 0.0)", S(0).c_str(), S(0).c_str()), s);
            break;
        case OP_REP: {
            readSources(1);
            if (t.failed)
                break;
            // The letter follows the loop depth, so an outer loop counts in i and the one inside
            // it in j.
            const char counter = "ijklmnop"[t.loopDepth & 7];
            // The count is the register's x, kept as a float because defi writes integer constants
            // as vec4: with i0 = 3.0 the body runs for 3, 2 and 1, and with 0.0 it does not run.
            GlEmit(t, GlFormat("\nfor (float %c = %s.x; %c > 0.0; %c -= 1.0) {", counter, s[0].name.c_str(), counter,
                          counter));
            ++t.nesting;
            ++t.loopDepth;
            break;
        }
        case OP_ENDREP:
            if (t.loopDepth == 0 || t.nesting <= 1) {
                t.failed = 1;  // closes a loop that was never opened
                break;
            }
            --t.nesting;
            --t.loopDepth;
            GlEmit(t, "}\n");
            break;
        case OP_IF:
        case OP_IFC: {
            readSources(2);
            if (t.failed)
                break;
            // Indexed by the low three control bits, so the order is that of the token format: 1
            // is greater than, 6 is less than or equal. The values 0 and 7 stand for no
            // comparison.
            static const char* const compare[] = {nullptr, "greaterThan", "equal", "greaterThanEqual", "lessThan",
                "notEqual", "lessThanEqual", nullptr};
            const char* fn = compare[t.control & 7];
            if (!fn) {
                t.failed = 1;  // no such comparison
                break;
            }
            // These GLSL functions compare vectors and return a vector of bools, so three letters
            // are compared and all() reduces them to one condition.
            GlEmit(t, GlFormat("\nif (all(%s(%s, %s))) {", fn, S(0, 3).c_str(), S(1, 3).c_str()));
            ++t.nesting;
            break;
        }
        case OP_ELSE:
            if (t.nesting <= 1) {
                t.failed = 1;
                break;
            }
            // Nesting drops for this one line so that the brace aligns with its if, then rises
            // again for the else body.
            --t.nesting;
            GlEmit(t, "}\nelse {");
            ++t.nesting;
            break;
        case OP_ENDIF:
            // Level 1 is the body of main; closing it here would end the function early.
            if (t.nesting <= 1) {
                t.failed = 1;
                break;
            }
            --t.nesting;
            GlEmit(t, "}");
            break;
        case OP_DEFB:
            GlNextToken(t);
            GlNextToken(t);
            break;
        case OP_DEFI:
        case OP_DEF: {
            d = GlReadDest(t);
            uint32_t v[4];
            // The four values are raw words and not operand tokens, so they are taken straight
            // from the stream.
            for (uint32_t& w : v)
                w = GlNextToken(t);
            if (t.failed)
                break;
            t.uniforms.insert(d.name);
            // Integer constants are written as floats, -2 as -2.0, because the rep loop and other
            // reads treat the register as a vec4.
            if (opcode == OP_DEFI)
                t.definitions += GlFormat("    vec4 %s = vec4(%d.0, %d.0, %d.0, %d.0);\n", d.name.c_str(),
                    static_cast<int32_t>(v[0]), static_cast<int32_t>(v[1]), static_cast<int32_t>(v[2]),
                    static_cast<int32_t>(v[3]));
            else
                t.definitions += GlFormat("    vec4 %s = vec4(%f, %f, %f, %f);\n", d.name.c_str(), FloatOf(v[0]),
                    FloatOf(v[1]), FloatOf(v[2]), FloatOf(v[3]));
            break;
        }
        case OP_TEXKILL: {
            // The operand is coded like a destination, though it is read and not written. The
            // pixel is dropped when x, y or z is below zero; w is not tested.
            d = GlReadDest(t);
            if (!t.failed)
                GlEmit(t, GlFormat("\nif (any(lessThan(%s.xyz, vec3(0.0)))) {\n    discard;\n}\n", d.name.c_str()));
            break;
        }
        case OP_TEX: Sample(t, *row); break;
        case OP_TEXBEM: TexBem(t); break;
        case OP_CND:
            if (arith(3))
                Assign(t, d,
                    GlFormat(t.PixelBefore14() ? "mix((%s), (%s), bvec4((%s).w > 0.5))"
                                             : "mix((%s), (%s), greaterThan((%s), vec4(0.5)))",
                        S(2).c_str(), S(1).c_str(), S(0).c_str()),
                    s);
            break;
        case OP_CMP:
            if (arith(3))
                Assign(t, d,
                    GlFormat("mix(%s, %s, vec4(lessThan(%s, vec4(0.0))))", S(1).c_str(), S(2).c_str(), S(0).c_str()), s);
            break;
        case OP_DP2ADD:
            if (arith(3))
                Assign(t, d, GlFormat("vec4(dot(%s, %s)) + %s", S(0, 2).c_str(), S(1, 2).c_str(), S(2).c_str()), s);
            break;
        case OP_DSX: if (arith(1)) Assign(t, d, GlFormat("dFdx(%s)", S(0).c_str()), s); break;
        // Direct3D's window y grows downwards and GL's upwards, so the derivative changes sign.
        case OP_DSY: if (arith(1)) Assign(t, d, GlFormat("dFdy(-(%s))", S(0).c_str()), s); break;
        case OP_TEXLDL: {
            if (!arith(2))
                break;
            auto it = t.samplers.find(s[1].name);
            if (it == t.samplers.end()) {
                t.failed = 1;
                break;
            }
            std::string c = S(0, CoordComponents(it->second));
            if (s[1].number < 32 && (t.params.flipMask >> s[1].number) & 1)
                c = GlFormat("vec2((%s).x, 1.0 - (%s).y)", c.c_str(), c.c_str());  // as texld flips
            // The mip level is the w of the coordinate register, taken by name because the text in
            // c is cut to the letters the sampler reads.
            Assign(t, d, GlFormat("textureLod(%s, %s, %s.w)", s[1].name.c_str(), c.c_str(), s[0].name.c_str()), {});
            break;
        }
        default:
            // Instructions without a translation: read their operands, fail the compile.
            for (int32_t i = 0; i < row->operands; ++i)
                GlNextToken(t);
            GlEmit(t, GlFormat("#error Not implemented GLSL function %s.", row->mnemonic));
            break;
    }
    // Both belong to one instruction; clearing them keeps a clamp or scale from reaching a later
    // statement.
    t.saturate = 0;
    t.shift = 0;
    if (t.failed)
        return 0;
    if (sized) {
        if (t.pos > end) {
            t.failed = 1;  // the operands ran past the instruction's length
            return 0;
        }
        // Operands that the case did not read are passed over here, so the next call starts at an
        // instruction token.
        t.pos = end;
    }
    return 1;
}

}  // namespace IGles3
