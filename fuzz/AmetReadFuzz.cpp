// The model effects file from outside: the reader's checks, then everything the engine
// reads of an accepted file (the code conversion in place, every effect's layered entry
// and binary entries, the names and values its static parameters name, the texture
// references and colours), so a check that misses a reference shows as a read out of bounds.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Engine/Model/Amet/Amet.h"
#include "Engine/Model/Intern/MdlLoad.h"

namespace {

volatile uint32_t s_sink;

void Touch(const uint8_t* p, uint32_t bytes) {
    for (uint32_t i = 0; i < bytes; ++i) s_sink = s_sink + p[i];
}

void Walk(const uint8_t* d) {
    const bool ids = AmetU32(d + AMET_FLAGS) & AMET_FLAG_FILE_IDS;
    const uint32_t effects = AmetU32(d + AMET_EFFECT_COUNT), keys = AmetU32(d + AMET_KEY_COUNT);
    for (uint32_t e = 0; e < effects; ++e) {
        AmetFindEffect(d, AmetAt(d + AMET_EFFECT_IDS, e));
        const uint8_t* entry = AmetLayeredEntry(d, e);
        const uint32_t n = AmetU32(entry + AMET_LAYER_COUNT);
        for (uint32_t k = 0; k < n; ++k)
            for (uint32_t f = AMET_LAYER_OPS; f <= AMET_LAYER_ARRAYS; f += 4) s_sink = s_sink + AmetAt(entry + f, k);
        for (uint32_t key = 0; key < keys; ++key) {
            const uint8_t* b = AmetBinaryEntry(d, e, key);
            if (!ids && AmetU32(b + AMET_BIN_FILE)) {
                char16_t path[64];
                AmetCopyString(AmetRel(b + AMET_BIN_FILE), path, 64);
            }
            for (uint32_t t = 0; t < AmetU32(b + AMET_BIN_TEX_COUNT); ++t)
                s_sink = s_sink + AmetAt(b + AMET_BIN_TEX_TYPES, t) + AmetAt(b + AMET_BIN_TEX_INDICES, t);
            for (uint32_t p = 0; p < AmetU32(b + AMET_BIN_PARAM_COUNT); ++p) {
                if (AmetAt(b + AMET_BIN_PARAM_TYPES, p) != 3) continue;
                const uint8_t* name = AmetRel(AmetRel(d + AMET_NAMES) + 4ull * AmetAt(b + AMET_BIN_PARAM_NAMES, p));
                while (*name) ++name;
                Touch(AmetRel(d + AMET_VALUES) + 16ull * AmetAt(b + AMET_BIN_PARAM_VALUES, p), 16);
            }
        }
    }
    for (uint32_t k = 0; k < keys; ++k) {
        char16_t key[64];
        if (ids) s_sink = s_sink + AmetAt(d + AMET_KEYS, k);
        else AmetCopyString(AmetRel(AmetRel(d + AMET_KEYS) + 4ull * k), key, 64);
    }
    for (uint32_t t = 0; t < AmetU32(d + AMET_TEX_COUNT); ++t) {
        char16_t path[64];
        if (ids) s_sink = s_sink + AmetAt(d + AMET_TEXTURES, t);
        else AmetCopyString(AmetRel(AmetRel(d + AMET_TEXTURES) + 4ull * t), path, 64);
    }
    for (uint32_t c = 0; c < AmetU32(d + AMET_COLOR_COUNT); ++c) s_sink = s_sink + AmetAt(d + AMET_COLORS, c);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    std::vector<uint8_t> copy(data, data + size);
    if (!AmetValidate(copy.data(), (uint32_t)size)) return 0;
    if (!IMdlLoadConvertEffects(copy.data(), (uint32_t)size)) return 0;
    Walk(copy.data());
    return 0;
}
