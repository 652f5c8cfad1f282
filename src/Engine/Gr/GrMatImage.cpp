#include "Engine/Gr/GrMatImage.h"

#include <cstddef>

#include "Base/Rtl/Err.h"

// The image: the description chunk, then the shader chunk whose tables are reached through
// self-relative offsets. Laid out once per recipe, field by field; the offsets are patched
// when their targets are laid out.

namespace {

// Sampler states: address U and V, magnification and minification filters.
constexpr uint32_t SAMPLER_MASK = 1u << 1 | 1u << 2 | 1u << 5 | 1u << 6;

// A growing image whose self-relative offsets are patched once their targets are laid out.
class CImage {
public:
    size_t Size() const { return m_bytes.size(); }
    void U8(uint8_t v) { m_bytes.push_back(v); }
    void U16(uint16_t v) {
        U8((uint8_t)v);
        U8((uint8_t)(v >> 8));
    }
    void U32(uint32_t v) {
        for (int shift = 0; shift < 32; shift += 8) U8((uint8_t)(v >> shift));
    }
    void Text(const char* s) {
        for (; *s; ++s) U8((uint8_t)*s);
        U8(0);
    }
    void Align() {
        while (m_bytes.size() % 4) U8(0);
    }
    void Patch(size_t at, uint32_t v) {
        ASSERT(at + 4 <= m_bytes.size());
        for (int i = 0; i < 4; ++i) m_bytes[at + i] = (uint8_t)(v >> (8 * i));
    }
    // A rel field here, pointing at what is laid out when Target is called with its number.
    size_t Rel() {
        m_rels.push_back({m_bytes.size(), 0});
        U32(0);
        return m_rels.size() - 1;
    }
    void Target(size_t rel) { m_rels[rel].target = m_bytes.size(); }
    std::vector<uint8_t> Finish() {
        for (const RelField& r : m_rels) Patch(r.field, (uint32_t)(int32_t)(r.target - r.field));
        return std::move(m_bytes);
    }

private:
    struct RelField {
        size_t field, target;
    };
    std::vector<uint8_t> m_bytes;
    std::vector<RelField> m_rels;
};

void Program(CImage& w, size_t entry, const uint32_t* tokens, uint32_t count, const GrMatImageConst* constants,
             uint32_t constantCount) {
    w.Target(entry);
    const size_t start = w.Size();
    w.U32(0);
    w.U32(0);  // bytes after this field, patched below
    w.U32(count);
    size_t tokenRel = w.Rel();
    w.U32(constantCount);
    size_t regRel = w.Rel();
    size_t nameRel = w.Rel();
    w.Target(tokenRel);
    for (uint32_t i = 0; i < count; ++i) w.U32(tokens[i]);
    w.Target(regRel);
    for (uint32_t i = 0; i < constantCount; ++i) w.U32(constants[i].registers << 16 | constants[i].reg);
    w.Target(nameRel);
    std::vector<size_t> names;
    for (uint32_t i = 0; i < constantCount; ++i) names.push_back(w.Rel());
    for (uint32_t i = 0; i < constantCount; ++i) {
        w.Target(names[i]);
        w.Text(constants[i].name);
    }
    w.Align();
    w.Patch(start + 4, (uint32_t)(w.Size() - start - 8));
}

// The pixel program's tokens as the material carries them. The assembler writes no usage into
// the dcl of a 3.0 pixel program's input registers; the programs keep texture coordinate n in
// vn, so that usage is written here, which is what pairs them with their vertex program.
std::vector<uint32_t> PixelTokens(const uint32_t* tokens, uint32_t count) {
    constexpr uint32_t PS_30 = 0xFFFF0300, OP_DCL = 31, OP_COMMENT = 0xFFFE, END = 0xFFFF;
    constexpr uint32_t REG_INPUT = 1, USAGE_TEXCOORD = 5;
    std::vector<uint32_t> out(tokens, tokens + count);
    if (count == 0 || out[0] != PS_30) return out;
    for (uint32_t at = 1; at < count && out[at] != END;) {
        const uint32_t token = out[at];
        if ((token & 0xFFFF) == OP_COMMENT) {
            at += 1 + ((token >> 16) & 0x7FFF);
            continue;
        }
        const uint32_t length = (token >> 24) & 0xF;
        if ((token & 0xFFFF) == OP_DCL && length == 2 && at + 2 < count) {
            const uint32_t reg = out[at + 2];
            const uint32_t type = ((reg >> 28) & 7) | ((reg >> 8) & 0x18);
            if (type == REG_INPUT) out[at + 1] = 0x80000000u | USAGE_TEXCOORD | (reg & 0xF) << 16;
        }
        at += 1 + length;
    }
    return out;
}

void ShaderChunk(CImage& w, const GrMatImageRecipe& recipe) {
    w.U32(0x53395844);  // "DX9S"
    w.U32(0);           // size, patched by the caller
    w.U32(recipe.textures);
    size_t samplerTable = w.Rel();
    w.U32(2);
    size_t programTable = w.Rel();
    w.U32(1);
    size_t techniqueTable = w.Rel();

    w.Target(samplerTable);
    std::vector<size_t> samplers;
    for (uint32_t i = 0; i < recipe.textures; ++i) samplers.push_back(w.Rel());
    for (uint32_t i = 0; i < recipe.textures; ++i) {
        w.Target(samplers[i]);
        w.U32(i);  // the material layer it samples
        w.U32(5);
        size_t states = w.Rel();
        w.Target(states);
        for (uint32_t v : {SAMPLER_MASK, recipe.address, recipe.address, recipe.filter, recipe.filter}) w.U32(v);
    }
    w.Target(programTable);
    size_t pixelEntry = w.Rel(), vertexEntry = w.Rel();
    const std::vector<uint32_t> pixel = PixelTokens(recipe.pixel.tokens, recipe.pixel.tokenCount);
    Program(w, pixelEntry, pixel.data(), (uint32_t)pixel.size(), recipe.pixel.constants, recipe.pixel.constantCount);
    Program(w, vertexEntry, recipe.vertex.tokens, recipe.vertex.tokenCount, recipe.vertex.constants,
            recipe.vertex.constantCount);

    w.Target(techniqueTable);
    size_t technique = w.Rel();
    w.Target(technique);
    w.U32(0x48434554);  // "TECH"
    w.U32(0);
    size_t name = w.Rel();
    w.U32(0);
    w.U32(1);
    size_t passTable = w.Rel();
    w.U16(recipe.version);
    w.U16(recipe.version);
    w.Target(name);
    w.Text(recipe.technique);
    w.Align();
    w.Target(passTable);
    size_t pass = w.Rel();
    w.Target(pass);
    w.U32(0x53534150);  // "PASS"
    w.U32(0);
    w.U32(recipe.renderStateCount);
    size_t renderStates = w.Rel();
    w.U32(recipe.textures);
    size_t stages = w.Rel();
    w.U32(0);  // pixel program
    w.U32(1);  // vertex program
    w.U32(recipe.texcoordCount);  // the vertex program writes the coordinates themselves
    size_t texcoords = w.Rel();
    size_t transforms = w.Rel();
    w.U32(0);  // vertex flags
    w.U32(recipe.passFlags);
    w.Target(renderStates);
    for (uint32_t i = 0; i < recipe.renderStateCount; ++i) w.U32(recipe.renderStates[i]);
    w.Target(stages);
    for (uint32_t i = 0; i < recipe.textures; ++i) w.U32(i);
    w.Target(texcoords);
    for (uint32_t i = 0; i < recipe.texcoordCount; ++i) w.U32(recipe.texcoordWords[i]);
    w.Target(transforms);
    for (uint32_t i = 0; i < recipe.texcoordCount; ++i) w.U32(recipe.transformWords[i]);
}

}  // namespace

std::vector<uint8_t> GrMatImageBuild(const GrMatImageRecipe& recipe) {
    ASSERT(recipe.pixel.tokens && recipe.pixel.tokenCount && recipe.vertex.tokens && recipe.vertex.tokenCount);
    CImage file;
    file.U8('A');
    file.U8('M');
    file.U8('A');
    file.U8('T');
    file.U32(4);
    file.U32(0x544D5247);  // "GRMT"
    file.U32(24);
    file.U8(recipe.texArrayRange);
    file.U8((uint8_t)recipe.textures);
    file.U8(recipe.texTransformRange);
    file.U8(recipe.sortCode);
    file.U16(recipe.flags);
    file.U16(recipe.textureTypes);
    for (int i = 0; i < 4; ++i) file.U32(0);  // no textures are prefetched by detail level
    const size_t chunkStart = file.Size();
    ShaderChunk(file, recipe);
    file.Patch(chunkStart + 4, (uint32_t)(file.Size() - chunkStart - 8));
    return file.Finish();
}
