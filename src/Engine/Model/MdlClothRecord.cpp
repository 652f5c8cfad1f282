// The expanded cloth record: its counts and where its lists lie. The second level, its
// constraints and its transitions are present unless flag 0x2 says the cloth has none; the
// transition lists then hold nothing.

#include "Base/Rtl/Byte.h"
#include "Engine/Model/Intern/MdlRecords.h"

// Decodes a packed cloth record in two steps: the fixed head gives the counts, then IMdlClothParts
// uses them to place the lists behind it. No offsets are stored, so the sizes summed here and
// those stepped over there must stay equal. On a refusal nothing is written to the output, so the
// counts may be used only after a true result.
bool IMdlClothCounts(const uint8_t* c, MdlClothCounts* out) {
    MdlClothCounts n = {};
    n.a = ByteLoadLe32(c + MDL_CLOTH_LIST_A);
    n.b = ByteLoadLe32(c + MDL_CLOTH_LIST_B);
    n.flags = c[MDL_CLOTH_FLAGS];
    n.texSets = c[MDL_CLOTH_TEX_SETS];
    n.vertices = ByteLoadLe16(c + MDL_CLOTH_VERTICES);
    n.indices0 = ByteLoadLe32(c + MDL_CLOTH_INDICES);
    n.locked = ByteLoadLe32(c + MDL_CLOTH_LOCKED);
    n.colliders = ByteLoadLe32(c + MDL_CLOTH_COLLIDERS);
    n.softLocks = ByteLoadLe16(c + MDL_CLOTH_SOFT_LOCKS);
    n.constraints0 = ByteLoadLe16(c + MDL_CLOTH_CONSTRAINTS0);
    n.constraints1 = ByteLoadLe16(c + MDL_CLOTH_CONSTRAINTS1);
    n.vertices1 = ByteLoadLe16(c + MDL_CLOTH_VERTICES1);
    n.indices1 = ByteLoadLe32(c + MDL_CLOTH_INDICES1);
    n.level1 = !(n.flags & MDL_CLOTH_NO_LEVEL1);
    // With 100 vertices and 10 locked, a soft lock cloth stores 100 entries and any other cloth
    // 10.
    n.lockWeights = (n.flags & MDL_CLOTH_SOFT_LOCK) ? n.vertices : n.locked;
    if (n.texSets < 1 || n.texSets > 4 || !n.vertices || n.indices0 < 3 || n.locked > n.vertices) return false;
    if (n.level1 && n.vertices1 > n.vertices) return false;
    // The test above keeps this subtraction from going below zero.
    n.transitions = n.level1 ? n.vertices - n.vertices1 : 0;
    // A constraint takes 8 bytes, 4 for its index pair and 4 for its rest value; a transition
    // takes 18, 12 of weights and 6 of indices. The sum is 64-bit so that large counts do not
    // wrap.
    n.variableBytes = 4ull * n.a + 4ull * n.b + 4ull * n.lockWeights + (12ull + 8 * n.texSets) * n.vertices +
                      2ull * n.indices0 + 36ull * n.colliders + 4ull * n.softLocks + 8ull * n.constraints0 +
                      8ull * n.constraints1 + 2ull * n.indices1 + 18ull * n.transitions;
    *out = n;
    return true;
}

void IMdlClothParts(const uint8_t* c, const MdlClothCounts& n, MdlClothParts* out) {
    const uint8_t* at = c + MDL_CLOTH_FIXED_BYTES;
    // Returns the current position and then steps past the list, so the order of the calls below
    // is the layout of the record.
    auto next = [&at](uint64_t bytes) {
        const uint8_t* p = at;
        at += bytes;
        return p;
    };
    out->listA = next(4ull * n.a);
    out->listB = next(4ull * n.b);
    out->lockWeights = next(4ull * n.lockWeights);
    out->vertices = next((12ull + 8 * n.texSets) * n.vertices);
    out->indices0 = next(2ull * n.indices0);
    out->colliders = next(36ull * n.colliders);
    out->softLockWeights = next(4ull * n.softLocks);
    out->constraints0 = next(4ull * n.constraints0);
    out->rest0 = next(4ull * n.constraints0);
    out->constraints1 = next(4ull * n.constraints1);
    out->rest1 = next(4ull * n.constraints1);
    out->indices1 = next(2ull * n.indices1);
    out->bary = next(12ull * n.transitions);
    out->baryIndices = next(6ull * n.transitions);
}
