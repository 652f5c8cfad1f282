// Generator keys for tests: an enumerated set that visits every feature of the generator
// (lights and flags, haze modes, vertex fields in both codings, computed texture
// coordinates), and an outside check of a token stream through MojoShader's parser.
#pragma once

#include <mojoshader/mojoshader.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Gr/Ddi/DdiShaderGen.h"

namespace ShaderGenKeys {

// The same vertex fields in the engine's coding and in Direct3D FVF coding.
struct FormatPair {
    uint32_t gr, d3d;
};
constexpr FormatPair FORMATS[] = {
    {0x001, 0x00002},  // position
    {0x005, 0x00012},  // + normal
    {0x105, 0x00112},  // + one texture set
    {0x109, 0x00142},  // position, colour, one set
    {0x307, 0x00216},  // skinned, normal, two sets
    {0x003, 0x00006},  // skinned, no normal
    {0x141, 0x40102},  // packed tangent frame, one set
    {0x335, 0x30212},  // normal, tangent, bitangent, two sets
};

inline std::vector<std::vector<uint32_t>> TexGenLists() {
    auto computed = [](uint32_t index, uint32_t space, uint32_t bits = 0) { return index | space << 4 | bits; };
    return {
        {},
        {0},
        {0, 1, DDI_SHADER_GEN_NO_TEXGEN},
        {computed(8, 3), computed(9, 1), computed(10, 0), computed(11, 2, DDI_TEXGEN_REFLECT),
            computed(12, 3, DDI_TEXGEN_MATRIX_3D | DDI_TEXGEN_XYZW), DDI_TEXGEN_DEPTH, 1 | DDI_TEXGEN_MATRIX_2D},
        {0 | DDI_TEXGEN_COLOR, computed(9, 2, DDI_TEXGEN_COLOR | DDI_TEXGEN_COLOR_WYZX),
            computed(12, 2, DDI_TEXGEN_SCREEN), computed(8, 1, DDI_TEXGEN_MATRIX_2D | DDI_TEXGEN_XYZ),
            computed(10, 1, DDI_TEXGEN_REFLECT), computed(8, 2), computed(11, 1)},
    };
}

// Lighting keys: flag sets x light counts x haze modes.
inline std::vector<uint32_t> LightingKeys() {
    const uint32_t flags[] = {0, DDI_SHADER_GEN_DIFFUSE, DDI_SHADER_GEN_DUAL, DDI_SHADER_GEN_DIFFUSE | DDI_SHADER_GEN_DUAL,
        DDI_SHADER_GEN_DIFFUSE | DDI_SHADER_GEN_FACING,
        DDI_SHADER_GEN_DIFFUSE | DDI_SHADER_GEN_WRAPPED | DDI_SHADER_GEN_HALVED,
        DDI_SHADER_GEN_DIFFUSE | DDI_SHADER_GEN_DUAL | DDI_SHADER_GEN_FACING | DDI_SHADER_GEN_WRAPPED |
            DDI_SHADER_GEN_HALVED,
        DDI_SHADER_GEN_DUAL | DDI_SHADER_GEN_HALVED};
    const uint32_t lights[][2] = {{0, 0}, {1, 0}, {0, 1}, {2, 3}, {7, 0}, {0, 7}, {7, 7}};
    std::vector<uint32_t> keys;
    for (uint32_t f : flags)
        for (auto& l : lights)
            for (uint32_t haze = 0; haze < 3; ++haze)
                keys.push_back(f | haze << DDI_SHADER_GEN_HAZE_SHIFT | l[1] << DDI_SHADER_GEN_OMNI_SHIFT | l[0]);
    return keys;
}

inline DdiShaderGenKey Key(uint32_t lighting, uint32_t format, const std::vector<uint32_t>& texGen, uint32_t bones = 4) {
    DdiShaderGenKey key{};
    key.lightingKey = lighting;
    key.vertexFormat = format;
    key.texGenCount = uint32_t(texGen.size());
    for (size_t i = 0; i < texGen.size() && i <= DDI_SHADER_GEN_MAX_TEXGEN; ++i) key.texGen[i] = texGen[i];
    key.boneCount = bones;
    return key;
}

// Empty when MojoShader parses the stream without error, else its first error; *listing
// receives its disassembly when it parses.
inline std::string MojoParse(const std::vector<uint32_t>& tokens, std::string* listing = nullptr) {
    std::vector<unsigned char> bytes(tokens.size() * 4);
    for (size_t i = 0; i < tokens.size(); ++i)
        for (int b = 0; b < 4; ++b) bytes[4 * i + b] = (unsigned char)(tokens[i] >> (8 * b));
    const MOJOSHADER_parseData* data = MOJOSHADER_parse(MOJOSHADER_PROFILE_D3D, "main", bytes.data(),
        (unsigned)bytes.size(), nullptr, 0, nullptr, 0, nullptr, nullptr, nullptr);
    std::string error;
    if (!data) return "no parse data";
    if (data->error_count > 0)
        error = std::string(data->errors[0].error ? data->errors[0].error : "?") + " at byte " +
                std::to_string(data->errors[0].error_position);
    else if (listing && data->output)
        *listing = std::string(data->output, data->output_len);
    MOJOSHADER_freeParseData(data);
    return error;
}

}  // namespace ShaderGenKeys
