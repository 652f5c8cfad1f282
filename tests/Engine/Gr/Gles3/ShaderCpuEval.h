// A CPU evaluation of vertex token streams, written from the token format's published
// meaning and independent of the translator: the reference that translated programs must
// agree with. It knows the arithmetic instructions the fixtures use; anything else fails the
// evaluation (the test then says which opcode).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

namespace ShaderCpuEval {

// Interprets a vertex token stream directly on a small register file. Run takes the shader model
// from the version token and hands the rest to Block, which walks the instructions, repeats loop
// bodies by calling itself and passes the others to Step. Step fetches operands through Read,
// computes a full four-component result and stores it through Write. The caller fills the inputs
// and constants of a Machine first; results collect there by varying name. Errors are recorded in
// the Machine too, and Block stops when it sees one.
struct Vec4 {
    float v[4] = {0, 0, 0, 0};
    float& operator[](int i) { return v[i]; }
    float operator[](int i) const { return v[i]; }
};

// Register types of operand tokens (bits 28-30 and 11-12).
enum : uint32_t { REG_TEMP = 0, REG_INPUT = 1, REG_CONST = 2, REG_ADDR = 3, REG_RASTOUT = 4, REG_ATTROUT = 5,
    REG_TEXCRDOUT = 6, REG_CONSTINT = 7 };

// Registers start at zero, so use a fresh Machine for each vertex or temporaries carry over. A def
// in the stream overwrites the constant the caller stored.
struct Machine {
    Vec4 r[32], v[16], c[256], a0, i[16];
    // Outputs by name of the varying the translator gives them, with the components written.
    std::map<std::string, Vec4> out;
    // Bits 0 to 3 stand for x, y, z, w and add up over several writes.
    std::map<std::string, uint32_t> written;
    std::string error;
};

// Bits 28-30 are the low three bits of the type and bits 11-12 land on bits 3-4. 0xA0000000 gives
// 2, a constant, because the top bit is masked off.
inline uint32_t RegType(uint32_t token) { return ((token >> 28) & 7) | ((token >> 8) & 0x18); }

// Keeps the caller's token pointer without copying, so the tokens must outlive the evaluator.
class Evaluator {
public:
    Evaluator(const uint32_t* tokens, uint32_t count) : m_tokens(tokens), m_count(count) {}

    // Runs the stream once on the machine's inputs and constants. False with m.error set on
    // an instruction it does not know.
    bool Run(Machine& m) {
        // The major version is in bits 8-15 and must be known before Len, Read or Step run, as all
        // three depend on it.
        m_major = (m_tokens[0] >> 8) & 0xFF;
        return Block(m, 1, m_count, 0) && m.error.empty();
    }

private:
    struct Operand {
        uint32_t token = 0;
        uint32_t rel = 0;  // relative-address token (model 2 and later)
    };

    // Number of operand tokens after the instruction token, which is not counted itself. From
    // model 2 on the token carries it in bits 24-27; model 1 needs the table, where a plain
    // two-source instruction takes 3.
    uint32_t Len(uint32_t at) const {
        const uint32_t op = m_tokens[at] & 0xFFFF;
        if (m_major >= 2)
            return (m_tokens[at] >> 24) & 0xF;
        switch (op) {
            case 31: return 2;                      // dcl
            case 81: case 48: return 5;             // def, defi
            case 1: case 6: case 7: case 35: case 36: case 46: return 2;
            case 4: case 18: return 4;              // mad, lrp
            case 39: case 0: return 0;              // endrep, nop
            case 38: return 1;                      // rep
            default: return 3;
        }
    }

    // Works in a fixed order: register index, fetch, swizzle, then modifier, so a negation applies
    // to the components already picked.
    Vec4 Read(Machine& m, uint32_t token, uint32_t rel) {
        const uint32_t type = RegType(token);
        uint32_t n = token & 0x7FF;
        if ((token & (1u << 13)) && type == REG_CONST) {
            // From model 2 on a second token names the address component; model 1 has only a0.x.
            const uint32_t comp = m_major >= 2 ? (rel >> 16) & 3 : 0;
            // Rounds to the nearest integer, so c4 with an address of 2 reads c6. A negative
            // address wraps in unsigned arithmetic and still comes out right: 6 plus -1 gives 5.
            n += static_cast<uint32_t>(static_cast<int>(std::floor(m.a0[static_cast<int>(comp)] + 0.5f)));
        }
        Vec4 x;
        switch (type) {
            case REG_TEMP: x = m.r[n & 31]; break;
            case REG_INPUT: x = m.v[n & 15]; break;
            case REG_CONST: x = m.c[n & 255]; break;
            case REG_ADDR: x = m.a0; break;
            case REG_CONSTINT: x = m.i[n & 15]; break;
            default: m.error = "read of register type " + std::to_string(type); break;
        }
        // Two bits per component, starting at bit 16: 0xE4 there reads xyzw in order and 0xFF
        // replicates w.
        Vec4 s;
        for (int k = 0; k < 4; ++k)
            s[k] = x[static_cast<int>((token >> (16 + 2 * k)) & 3)];
        // Only negation (1) and absolute value (11) are known. Others set the error, and the value
        // returned then does not matter because Block stops.
        const uint32_t mod = (token >> 24) & 0xF;
        for (int k = 0; k < 4; ++k) {
            if (mod == 1) s[k] = -s[k];
            else if (mod == 11) s[k] = std::fabs(s[k]);
            else if (mod != 0) m.error = "source modifier " + std::to_string(mod);
        }
        return s;
    }

    // Stores only the masked components. The value arrives fully computed, so an instruction may
    // write a register that it also reads.
    void Write(Machine& m, uint32_t token, const Vec4& value) {
        const uint32_t type = RegType(token);
        const uint32_t n = token & 0x7FF;
        const uint32_t mask = (token >> 16) & 0xF;
        Vec4* target = nullptr;
        std::string name;
        switch (type) {
            case REG_TEMP: target = &m.r[n & 31]; break;
            case REG_ADDR: target = &m.a0; break;
            case REG_RASTOUT: name = n == 0 ? "gl_Position" : n == 1 ? "v_fog" : "gl_PointSize"; break;
            case REG_ATTROUT: name = "v_output" + std::to_string(n); break;
            case REG_TEXCRDOUT: name = "v_texcoord" + std::to_string(n); break;
            default: m.error = "write of register type " + std::to_string(type); return;
        }
        if (!target) {
            // The first write to an output creates it with zeros. Writing xy and later zw leaves
            // the mask at 0x3 | 0xC = 0xF.
            target = &m.out[name];
            m.written[name] |= mask;
        }
        const bool saturate = ((token >> 20) & 1) != 0;
        for (int k = 0; k < 4; ++k)
            if (mask & (1u << k))
                (*target)[k] = saturate ? std::fmin(std::fmax(value[k], 0.0f), 1.0f) : value[k];
    }

    static float Dot(const Vec4& a, const Vec4& b, int n) {
        float s = 0;
        for (int k = 0; k < n; ++k)
            s += a[k] * b[k];
        return s;
    }
    static Vec4 Splat(float f) { return Vec4{{f, f, f, f}}; }

    // Runs instructions [from, to); `to` of a loop body is its endrep.
    bool Block(Machine& m, uint32_t from, uint32_t to, int depth) {
        uint32_t at = from;
        while (at < to && m.error.empty()) {
            const uint32_t token = m_tokens[at];
            const uint32_t op = token & 0xFFFF;
            if (op == 0xFFFF)
                return true;
            if (op == 0xFFFE) {
                // Bits 16-30 hold the comment's length in tokens; a length of 9 moves on by 10,
                // counting the comment token itself.
                at += 1 + ((token >> 16) & 0x7FFF);
                continue;
            }
            const uint32_t len = Len(at);
            if (op == 38) {  // rep: find the matching endrep, run the body i.x times
                // The count is read once, before the body runs. It comes from a defi register,
                // held as a float, so the defi must stand earlier in the stream.
                const uint32_t count = static_cast<uint32_t>(Read(m, m_tokens[at + 1], 0)[0]);
                // Starts one level deep. A nested rep adds a level and an endrep removes one, and
                // end stops moving once the level reaches 0, so it rests on the matching endrep.
                uint32_t end = at + 1 + len, level = 1;
                while (end < m_count && level) {
                    const uint32_t o = m_tokens[end] & 0xFFFF;
                    level += o == 38 ? 1 : o == 39 ? -1 : 0;
                    if (level)
                        end += 1 + Len(end);
                }
                // A count of 0 skips the body. Inner loops are found and repeated by the nested
                // call.
                for (uint32_t k = 0; k < count; ++k)
                    if (!Block(m, at + 1 + len, end, depth + 1))
                        return false;
                // The endrep has no operands, so the next instruction is one token further.
                at = end + 1;
                continue;
            }
            Step(m, at + 1, op);
            at += 1 + len;
        }
        return m.error.empty();
    }

    // p is the position of the first operand token: the register being defined, or the
    // destination, with the sources after it.
    void Step(Machine& m, uint32_t p, uint32_t op) {
        auto def = [&](Vec4* bank) {
            const uint32_t n = m_tokens[p] & 0x7FF;
            for (int k = 0; k < 4; ++k) {
                uint32_t bits = m_tokens[p + 1 + k];
                float f;
                // defi values are integers and are converted, while def values are float bit
                // patterns and are copied as they are: 0x3F800000 becomes 1.0.
                if (bank == m.i)
                    f = static_cast<float>(static_cast<int32_t>(bits));
                else
                    std::memcpy(&f, &bits, 4);
                bank[n & (bank == m.i ? 15 : 255)][k] = f;
            }
        };
        if (op == 31)
            return;  // dcl: the test feeds the inputs
        if (op == 81) return def(m.c);
        if (op == 48) return def(m.i);
        const uint32_t dst = m_tokens[p];
        uint32_t q = p + 1;
        // Each call moves q past one operand, so sources must be fetched in token order. That is
        // why the cases assign a, b and c in separate statements.
        auto src = [&]() {
            const uint32_t t = m_tokens[q++];
            uint32_t rel = 0;
            // The extra address token exists from model 2 on; skipping it is what keeps the next
            // source aligned.
            if ((t & (1u << 13)) && m_major >= 2)
                rel = m_tokens[q++];
            return Read(m, t, rel);
        };
        // All start at zero, so components an instruction does not compute, such as w after a
        // cross product, are 0 if the mask writes them.
        Vec4 a, b, c, d;
        switch (op) {
            case 1: case 46: d = src(); break;  // mov, mova
            case 2: a = src(); b = src(); for (int k = 0; k < 4; ++k) d[k] = a[k] + b[k]; break;
            case 3: a = src(); b = src(); for (int k = 0; k < 4; ++k) d[k] = a[k] - b[k]; break;
            case 4: a = src(); b = src(); c = src(); for (int k = 0; k < 4; ++k) d[k] = a[k] * b[k] + c[k]; break;
            case 5: a = src(); b = src(); for (int k = 0; k < 4; ++k) d[k] = a[k] * b[k]; break;
            // Scalar instructions read the replicated component (w when the swizzle replicates none).
            case 6: a = src(); d = Splat(1.0f / a[3]); break;
            case 7: a = src(); d = Splat(1.0f / std::sqrt(a[3])); break;
            case 8: a = src(); b = src(); d = Splat(Dot(a, b, 3)); break;
            case 9: a = src(); b = src(); d = Splat(Dot(a, b, 4)); break;
            case 10: a = src(); b = src(); for (int k = 0; k < 4; ++k) d[k] = std::fmin(a[k], b[k]); break;
            case 11: a = src(); b = src(); for (int k = 0; k < 4; ++k) d[k] = std::fmax(a[k], b[k]); break;
            case 12: a = src(); b = src(); for (int k = 0; k < 4; ++k) d[k] = a[k] < b[k] ? 1.0f : 0.0f; break;
            case 13: a = src(); b = src(); for (int k = 0; k < 4; ++k) d[k] = a[k] >= b[k] ? 1.0f : 0.0f; break;
            case 18:  // lrp: s0 * s1 + (1 - s0) * s2
                a = src(); b = src(); c = src();
                for (int k = 0; k < 4; ++k) d[k] = a[k] * b[k] + (1.0f - a[k]) * c[k];
                break;
            case 20: case 21: case 22: case 23: case 24: {  // m4x4 m4x3 m3x4 m3x3 m3x2
                // Indexed by op - 20: opcode 22 takes four rows of three components, opcode 24 two
                // rows of three.
                static const int rows[] = {4, 3, 4, 3, 2}, len[] = {4, 4, 3, 3, 3};
                a = src();
                // The token names the first row. Adding k raises its register number, so c0 stands
                // for c0 to c3 in a 4x4 product, with the same swizzle and modifier on every row.
                const uint32_t base = m_tokens[q];
                for (int k = 0; k < rows[op - 20]; ++k)
                    d[k] = Dot(a, Read(m, base + static_cast<uint32_t>(k), 0), len[op - 20]);
                break;
            }
            // The base loses its sign, so -2 to the power 3 gives 8.
            case 32: a = src(); b = src(); d = Splat(std::pow(std::fabs(a[3]), b[3])); break;
            case 33: a = src(); b = src();  // crs
                d[0] = a[1] * b[2] - a[2] * b[1];
                d[1] = a[2] * b[0] - a[0] * b[2];
                d[2] = a[0] * b[1] - a[1] * b[0];
                break;
            case 35: a = src(); for (int k = 0; k < 4; ++k) d[k] = std::fabs(a[k]); break;
            case 36: {  // nrm
                a = src();
                // The length comes from xyz only but scales w as well: (3, 0, 4, 10) becomes (0.6,
                // 0, 0.8, 2).
                const float inv = 1.0f / std::sqrt(Dot(a, a, 3));
                for (int k = 0; k < 4; ++k) d[k] = a[k] * inv;
                break;
            }
            default: m.error = "opcode " + std::to_string(op); return;
        }
        Write(m, dst, d);
    }

    const uint32_t* m_tokens;
    uint32_t m_count;
    uint32_t m_major = 1;
};

}  // namespace ShaderCpuEval
