/*
 * Translates between shader constant names, kind numbers and register counts. One table indexed by
 * kind holds the facts, and an index sorted by name, built on first use and only read afterwards,
 * serves the lookups. DdiShaderConstKindOfRegister builds on the plain name lookup, adding an
 * alias and names that pick one row of a matrix. DDI_CONST_KIND_COUNT doubles as the answer for
 * "not found", so callers must test for it before using a kind as an index.
 */
#include "Engine/Gr/Ddi/DdiShaderGenConst.h"

#include <cstring>

namespace {

struct ConstKindRow {
    const char* name;
    // A kind with 0 here can still be found by name, but accepts no row suffix.
    uint32_t registers;
};

// By kind. The register counts are what generated code reads: whole matrices as rows.
constexpr ConstKindRow CONST_KINDS[DDI_CONST_KIND_COUNT] = {
    {"grProjection", 0}, {"grView", 3}, {"grViewProj", 4}, {"grWorld", 3}, {"grWorldView", 3},
    {"grWorldViewProj", 4}, {"grLightAmbient", 1},
    {"grLightDirDiffuse0", 1}, {"grLightDirDiffuse1", 1}, {"grLightDirDiffuse2", 1}, {"grLightDirDiffuse3", 1},
    {"grLightDirDiffuse4", 1}, {"grLightDirDiffuse5", 1}, {"grLightDirDiffuse6", 1}, {"grLightDirDiffuse7", 1},
    {"grLightDirDir0", 1}, {"grLightDirDir1", 1}, {"grLightDirDir2", 1}, {"grLightDirDir3", 1},
    {"grLightDirDir4", 1}, {"grLightDirDir5", 1}, {"grLightDirDir6", 1}, {"grLightDirDir7", 1},
    {"grLightPtDiffuse0", 1}, {"grLightPtDiffuse1", 1}, {"grLightPtDiffuse2", 1}, {"grLightPtDiffuse3", 1},
    {"grLightPtDiffuse4", 1}, {"grLightPtDiffuse5", 1}, {"grLightPtDiffuse6", 1}, {"grLightPtDiffuse7", 1},
    {"grLightPtPos0", 1}, {"grLightPtPos1", 1}, {"grLightPtPos2", 1}, {"grLightPtPos3", 1},
    {"grLightPtPos4", 1}, {"grLightPtPos5", 1}, {"grLightPtPos6", 1}, {"grLightPtPos7", 1},
    {"grTexTrans0", 3}, {"grTexTrans1", 3}, {"grTexTrans2", 3}, {"grTexTrans3", 3},
    {"grTexTrans4", 3}, {"grTexTrans5", 3}, {"grTexTrans6", 3}, {"grTexTrans7", 3},
    {"grCameraPosition", 1}, {"grModelColor", 0}, {"grTime", 0}, {"grHazeColor", 0},
    {"grHazeHeight", 1}, {"grHazeParams", 1}, {"grBones", 3},
};

// Kinds in byte order of their names, made once from the table above.
struct SortedKinds {
    uint32_t kinds[DDI_CONST_KIND_COUNT];
    SortedKinds() {
        for (uint32_t i = 0; i < DDI_CONST_KIND_COUNT; ++i) {
            // Insertion sort: the entries before i are already in order, and larger names move up
            // one place to make room. Only filled entries are read.
            uint32_t j = i;
            for (; j > 0 && std::strcmp(CONST_KINDS[kinds[j - 1]].name, CONST_KINDS[i].name) > 0; --j)
                kinds[j] = kinds[j - 1];
            kinds[j] = i;
        }
    }
};

}  // namespace

const char* DdiShaderConstKindName(uint32_t kind) {
    return kind < DDI_CONST_KIND_COUNT ? CONST_KINDS[kind].name : nullptr;
}

uint32_t DdiShaderConstKindRegisters(uint32_t kind) {
    return kind < DDI_CONST_KIND_COUNT ? CONST_KINDS[kind].registers : 0;
}

uint32_t DdiShaderConstKindFromName(const char* name) {
    // Every name in the table starts with "gr", so others are turned away before the search. An
    // empty name stops at its first character.
    if (!name || name[0] != 'g' || name[1] != 'r') return DDI_CONST_KIND_COUNT;
    static const SortedKinds s_sorted;
    // Halves the range [low, high). The comparison must be the one SortedKinds sorted with, or
    // names would be missed.
    uint32_t low = 0, high = DDI_CONST_KIND_COUNT;
    while (low < high) {
        uint32_t mid = (low + high) / 2;
        int order = std::strcmp(name, CONST_KINDS[s_sorted.kinds[mid]].name);
        if (order == 0) return s_sorted.kinds[mid];
        if (order < 0)
            high = mid;
        else
            low = mid + 1;
    }
    return DDI_CONST_KIND_COUNT;
}

// `row` must not be null; it stays 0 for a whole name and on failure.
uint32_t DdiShaderConstKindOfRegister(const char* name, uint32_t* row) {
    *row = 0;
    if (name && !std::strcmp(name, "grConstColor")) return DDI_CONST_MODEL_COLOR;
    uint32_t kind = DdiShaderConstKindFromName(name);
    if (kind != DDI_CONST_KIND_COUNT) return kind;
    // "<kind>T<row>": a single digit row below the kind's register count.
    const size_t length = name ? std::strlen(name) : 0;
    // The length test comes first, as the others index back from the end.
    if (length < 3 || name[length - 2] != 'T' || name[length - 1] < '0' || name[length - 1] > '9')
        return DDI_CONST_KIND_COUNT;
    char base[32];
    // No name in the table is this long, so giving up loses no match.
    if (length - 2 >= sizeof base) return DDI_CONST_KIND_COUNT;
    std::memcpy(base, name, length - 2);
    base[length - 2] = 0;
    kind = DdiShaderConstKindFromName(base);
    const uint32_t r = static_cast<uint32_t>(name[length - 1] - '0');
    // "grViewT2" gives grView with row 2, while "grViewT3" is refused because grView has three
    // registers.
    if (kind == DDI_CONST_KIND_COUNT || r >= CONST_KINDS[kind].registers) return DDI_CONST_KIND_COUNT;
    *row = r;
    return kind;
}
