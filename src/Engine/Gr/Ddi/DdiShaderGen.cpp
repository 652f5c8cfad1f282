/*
 * Refuses keys with too many texture-coordinate entries and names result codes for logs.
 */
#include "Engine/Gr/Ddi/DdiShaderGen.h"

uint32_t DdiShaderGenVertex(const DdiShaderGenKey& key, const DdiShaderGenFormat&, std::vector<uint32_t>* tokens,
    std::vector<uint32_t>*) {
    tokens->clear();
    if (key.texGenCount > DDI_SHADER_GEN_MAX_TEXGEN) return DDI_SHADER_GEN_TOO_MANY_TEXGEN;
    return DDI_SHADER_GEN_OK;
}

const char* DdiShaderGenResultName(uint32_t result) {
    // Indexed by result code, so the order must follow DdiShaderGenResult.
    static const char* const s_names[DDI_SHADER_GEN_RESULT_COUNT] = {
        "ok", "too many constants", "bad texture-coordinate word", "too many texture-coordinate entries"};
    // The test keeps unknown codes from reading past the table.
    return result < DDI_SHADER_GEN_RESULT_COUNT ? s_names[result] : "unknown";
}
