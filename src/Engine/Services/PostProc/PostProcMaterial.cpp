#include <vector>

#include "Base/Rtl/Err.h"
#include "Engine/Services/PostProc/PostProcInternal.h"
#include "PostProcPrograms.h"

// The passes' built-in materials: material file images ("AMAT" version 4) holding a
// description chunk and a shader chunk with one technique "high" of one pass, whose pixel
// program is the pass's and whose vertex program is the shared full-target one. Laid out
// once, field by field; the images live as long as the process, so their addresses can key
// the pass cache.

using namespace IPostProc;

namespace {

// Sampler states: address U and V, magnification and minification filters.
constexpr uint32_t SAMPLER_MASK = 1u << 1 | 1u << 2 | 1u << 5 | 1u << 6;
constexpr uint32_t ADDRESS_CLAMP = 3, FILTER_POINT = 1, FILTER_LINEAR = 2;

struct Constant {
    const char* name;
    uint32_t reg;  // the one register it takes
};

// Blending of the passes laid over their target: source alpha over inverse source alpha
// (render states 19, 20 and 27 of the first mask word, values lowest state first).
const std::vector<uint32_t> BLEND_OVER = {1u << 19 | 1u << 20 | 1u << 27, 0, 5, 6, 1};

struct MaterialRecipe {
    const uint32_t* tokens;
    uint32_t tokenCount;
    uint32_t textures;
    std::vector<Constant> constants;
    const uint32_t* vertexTokens = PostProcPrograms::VS_PASS;
    uint32_t vertexCount = (uint32_t)std::size(PostProcPrograms::VS_PASS);
    std::vector<Constant> vertexConstants = {};
    std::vector<uint32_t> renderStates = {};
    uint16_t version = 0x0200;
    uint32_t filter = FILTER_LINEAR;
};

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

void Program(CImage& w, size_t entry, const uint32_t* tokens, uint32_t count, const std::vector<Constant>& constants) {
    w.Target(entry);
    const size_t start = w.Size();
    w.U32(0);
    w.U32(0);  // bytes after this field, patched below
    w.U32(count);
    size_t tokenRel = w.Rel();
    w.U32((uint32_t)constants.size());
    size_t regRel = w.Rel();
    size_t nameRel = w.Rel();
    w.Target(tokenRel);
    for (uint32_t i = 0; i < count; ++i) w.U32(tokens[i]);
    w.Target(regRel);
    for (const Constant& c : constants) w.U32(1u << 16 | c.reg);
    w.Target(nameRel);
    std::vector<size_t> names;
    for (size_t i = 0; i < constants.size(); ++i) names.push_back(w.Rel());
    for (size_t i = 0; i < constants.size(); ++i) {
        w.Target(names[i]);
        w.Text(constants[i].name);
    }
    w.Align();
    w.Patch(start + 4, (uint32_t)(w.Size() - start - 8));
}

// The pixel program's tokens as the material carries them. The assembler writes no usage into
// the dcl of a 3.0 pixel program's input registers; the pass programs keep texture coordinate
// n in vn, so that usage is written here, which is what pairs them with their vertex program.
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

void ShaderChunk(CImage& w, const MaterialRecipe& recipe) {
    w.U32(0x53395844);  // "DX9S"
    w.U32(0);           // size, patched at the end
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
        for (uint32_t v : {SAMPLER_MASK, ADDRESS_CLAMP, ADDRESS_CLAMP, recipe.filter, recipe.filter}) w.U32(v);
    }
    w.Target(programTable);
    size_t pixelEntry = w.Rel(), vertexEntry = w.Rel();
    const std::vector<uint32_t> pixel = PixelTokens(recipe.tokens, recipe.tokenCount);
    Program(w, pixelEntry, pixel.data(), (uint32_t)pixel.size(), recipe.constants);
    Program(w, vertexEntry, recipe.vertexTokens, recipe.vertexCount, recipe.vertexConstants);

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
    w.Text("high");
    w.Align();
    w.Target(passTable);
    size_t pass = w.Rel();
    w.Target(pass);
    w.U32(0x53534150);  // "PASS"
    w.U32(0);
    // Depth and fog stay out of the passes through the material flags.
    w.U32((uint32_t)recipe.renderStates.size());
    size_t renderStates = w.Rel();
    w.U32(recipe.textures);
    size_t stages = w.Rel();
    w.U32(0);  // pixel program
    w.U32(1);  // vertex program
    w.U32(0);  // texture coordinates: the vertex program writes its own
    size_t texcoords = w.Rel();
    size_t transforms = w.Rel();
    w.U32(0);  // vertex flags
    w.U32(0);  // pass flags
    w.Target(renderStates);
    for (uint32_t v : recipe.renderStates) w.U32(v);
    w.Target(stages);
    for (uint32_t i = 0; i < recipe.textures; ++i) w.U32(i);
    w.Target(texcoords);
    w.Target(transforms);
}

std::vector<uint8_t> Build(const MaterialRecipe& recipe) {
    CImage file;
    file.U8('A');
    file.U8('M');
    file.U8('A');
    file.U8('T');
    file.U32(4);
    // The description: texture array range 1, the texture count, no transforms, sort code
    // 1, no flags or cube textures, four zero values.
    file.U32(0x544D5247);  // "GRMT"
    file.U32(24);
    file.U8(1);
    file.U8((uint8_t)recipe.textures);
    file.U8(0);
    file.U8(1);
    file.U16(0);
    file.U16(0);
    for (int i = 0; i < 4; ++i) file.U32(0);
    const size_t chunkStart = file.Size();
    ShaderChunk(file, recipe);
    file.Patch(chunkStart + 4, (uint32_t)(file.Size() - chunkStart - 8));
    return file.Finish();
}

#define POST_PROGRAM(name) PostProcPrograms::name, (uint32_t)std::size(PostProcPrograms::name)
#define VS POST_PROGRAM(VS_PASS)
#define VS_REGION POST_PROGRAM(VS_REGION)
#define REGION {{"ScreenViewport", 0}, {"ScreenDimsInv", 1}}

const MaterialRecipe& RecipeOf(uint32_t material) {
    static const MaterialRecipe RECIPES[POST_MATS] = {
        {POST_PROGRAM(PS_COPY), 1, {{"ScreenDimsInv", 0}}},
        {POST_PROGRAM(PS_BLUR_H), 1, {{"BlurParams", 0}}},
        {POST_PROGRAM(PS_BLUR_V), 1, {{"BlurParams", 0}}},
        {POST_PROGRAM(PS_BLOOM_EXTRACT), 1, {{"ScreenDimsInv", 0}}},
        {POST_PROGRAM(PS_COMPOSITE_ADD), 2, {{"ScreenDimsInv", 0}, {"BloomDimsInv", 1}, {"BloomAmount", 2}}},
        {POST_PROGRAM(PS_COMPOSITE_SCREEN), 2, {{"ScreenDimsInv", 0}, {"BloomDimsInv", 1}, {"BloomAmount", 2}}},
        {POST_PROGRAM(PS_COMPOSITE_SATURATION), 2,
         {{"ScreenDimsInv", 0}, {"BloomDimsInv", 1}, {"BloomAmount", 2}, {"PostProcSaturation", 3}}},
        {POST_PROGRAM(PS_COMPOSITE_TINT), 2,
         {{"ScreenDimsInv", 0}, {"BloomDimsInv", 1}, {"BloomAmount", 2}, {"PostProcSaturation", 3},
          {"PostProcTintColor", 4}, {"PostProcTintColorComp", 5}}},
        {POST_PROGRAM(PS_MOTION_BLUR), 1, {{"MotionBlur", 0}, {"ScreenDimsInv", 1}}, VS, {}, BLEND_OVER},
        {POST_PROGRAM(PS_TRANSFER), 1, {{"ScreenDimsInv", 0}, {"TransferAmount", 1}}, VS, {}, BLEND_OVER},
        {POST_PROGRAM(PS_DOWNSAMPLE), 1, REGION, VS_REGION, {{"ScreenViewport", 0}}},
        {POST_PROGRAM(PS_DOWNSAMPLE_FIRST), 1, REGION, VS_REGION, {{"ScreenViewport", 0}}},
        {POST_PROGRAM(PS_UPSAMPLE), 1, REGION, VS_REGION, {{"ScreenViewport", 0}}},
        {POST_PROGRAM(PS_UPSAMPLE_LUMA), 1, REGION, VS_REGION, {{"ScreenViewport", 0}}},
        {POST_PROGRAM(PS_ANTIALIAS), 1, {{"ScreenDimsInv", 0}}, POST_PROGRAM(VS_PASS_3), {}, {}, 0x0300},
        {POST_PROGRAM(PS_COMPOSITE_DISTORT), 2,
         {{"ScreenDimsInv", 0}, {"BloomAmount", 2}, {"PostProcSaturation", 3}, {"PostProcTintColor", 4},
          {"PostProcTintColorComp", 5}},
         POST_PROGRAM(VS_DISTORT), {{"DistortAFT", 0}}},
        // Depth is read texel by texel: the pass snaps its reads to texels itself.
        {POST_PROGRAM(PS_AMBIENT_OCCLUSION), 1,
         {{"ScreenDimsInv", 0}, {"ProjInv0", 1}, {"ProjInv1", 2}, {"ProjInv2", 3}, {"ProjInv3", 4}, {"ProjScale", 5},
          {"SsaoParams", 6}},
         POST_PROGRAM(VS_PASS_3), {}, {}, 0x0300, FILTER_POINT},
    };
    return RECIPES[material];
}

}  // namespace

const uint8_t* IPostProc::MaterialData(uint32_t material, uint32_t* bytes) {
    ASSERT(material < POST_MATS);
    static std::vector<uint8_t> s_images[POST_MATS];
    std::vector<uint8_t>& image = s_images[material];
    if (image.empty()) image = Build(RecipeOf(material));
    *bytes = (uint32_t)image.size();
    return image.data();
}
