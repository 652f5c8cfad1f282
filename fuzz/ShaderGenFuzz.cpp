// Generator keys from outside: texture-coordinate words come from material files, and the
// lighting flags and vertex formats from material and model data. Bytes: lighting key, GR_FVF
// vertex format, entry count, bone count, then the entries, each a little-endian word. Haze
// mode 3 is never built by the back ends and is skipped. A shader the generator accepts must
// translate without a fault, read only declared inputs, and keep its literals below c53.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Base/Rtl/Byte.h"
#include "Engine/Gr/Ddi/DdiShaderGen.h"
#include "Engine/Gr/Gles3/GlShaderGenVertex.h"
#include "Engine/Gr/Gles3/GlTranslate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 16) return 0;
    DdiShaderGenKey key{};
    key.lightingKey = ByteLoadLe32(data);
    key.vertexFormat = ByteLoadLe32(data + 4) | 0x1;  // every vertex has a position
    key.texGenCount = ByteLoadLe32(data + 8) % (DDI_SHADER_GEN_MAX_TEXGEN + 2);
    key.boneCount = ByteLoadLe32(data + 12) & 0xFF;
    if ((key.lightingKey & DDI_SHADER_GEN_HAZE_MASK) == DDI_SHADER_GEN_HAZE_MASK) return 0;
    for (uint32_t i = 0; i < key.texGenCount && i <= DDI_SHADER_GEN_MAX_TEXGEN; ++i)
        key.texGen[i] = 16 + 4 * i + 4 <= size ? ByteLoadLe32(data + 16 + 4 * i) : 0;

    std::vector<uint32_t> tokens, bindings;
    if (IGles3::IGlShaderGenVertex(key, &tokens, &bindings) != DDI_SHADER_GEN_OK) {
        if (!tokens.empty() || !bindings.empty()) abort();
        return 0;
    }
    std::vector<const char*> names;
    std::vector<uint32_t> registers;
    for (size_t i = 0; i < bindings.size(); i += 2) {
        names.push_back(DdiShaderConstKindName(bindings[i]));
        registers.push_back(bindings[i + 1]);
        uint32_t end = (bindings[i + 1] & 0xFFFF) + (bindings[i + 1] >> 16);
        if (bindings[i] != DDI_CONST_BONES && end > SHADER_MAX_VS_CONST) abort();
    }
    for (size_t i = 1; i + 5 < tokens.size() && tokens[i] == 0x51; i += 6)
        if ((tokens[i + 1] & 0x7FF) >= SHADER_MAX_VS_CONST) abort();
    IGles3::GlTranslateParams params;
    params.bindingCount = uint32_t(names.size());
    params.bindingNames = names.data();
    params.bindingRegisters = registers.data();
    params.vertexFormat = key.vertexFormat;
    std::string text;
    if (!IGles3::IGlShaderTranslateText(tokens.data(), uint32_t(tokens.size()), params, &text)) abort();
    if (text.find("#error") != std::string::npos) abort();
    return 0;
}
