// The geometry's material tables: the stored layered and binary material columns of chunk
// 4000 turned into runtime records with the graphics engine's texture flags, texture
// coordinate codes, operations, sort orders and blit slots. Data the graphics engine could
// not take (a layered material asking for a material file, texture coordinate codes below
// -3, more layers than a material draws, counts that do not add up) fails the geometry with
// code 11 instead of reaching an assertion.

#include <cstring>
#include <vector>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/GrMatConst.h"
#include "Engine/Model/Amet/Amet.h"
#include "Engine/Model/Intern/MdlLoad.h"

namespace {

// Translates stored material codes through small tables and lays the results out as arrays in one
// block per material kind. IMdlLoadMaterials takes the layered columns and then the binary ones
// from the shared cursor; each loader first finds its columns, sizes and allocates its block in
// two passes, then fills the records and checks that their counts agree with the columns. Along
// the way it sets the geometry flags that reserve the projection and identity texture matrices.
// IMdlLoadConvertEffects applies the same operation and flag tables to the layers of a material
// effect file, in place.
constexpr uint32_t MDLEXP_PIXELSHADER_AMAT = 8;  // a material file: only binary materials have one
constexpr uint32_t MDL_MAX_LAYERS = 15;           // the layers one material can draw
// Also what SLOTS gives for stored code 0, and what every texture gets when the geometry has no
// slot column.
constexpr uint32_t MDL_SLOT_NONE = 6;

// Indexed by the stored code, so the position of each entry matters: code 8 gives 11 and code 10
// gives 15. Codes past the end give 0 in IMdlSortOrder.
constexpr uint32_t SORT_ORDERS[] = {0, 1, 2, 3, 4, 5, 5, 5, 11, 11, 15};
constexpr uint32_t TEX_OPS[] = {0, 3, 4, 5, 7, 8, 13, 14, 1, 2, 9, 10, 6};
constexpr uint32_t SLOTS[] = {6, 0, 1, 2, 3, 4, 5};

// Stored texture flag bits and the graphics bits they become.
constexpr uint32_t TEX_FLAG_MAP[][2] = {
    {0x1, 0x1},        {0x2, 0x2},       {0x4, 0x8},       {0x8, 0x20},       {0x800, 0x10},     {0x1000, 0x40},
    {0x20, 0x40000},   {0x40, 0x800},    {0x80, 0x80},     {0x100, 0x100},    {0x200, 0x200},    {0x400, 0x400},
    {0x2000, 0x4000},  {0x4000, 0x8000}, {0x10, 0x200000}, {0x8000, 0x20000}, {0x10000, 0x80000},
};

// Acts only when both bits are set, and then removes both; a single bit stays.
void ClearPair(uint32_t* f, uint32_t pair) {
    if ((*f & pair) == pair) *f &= ~pair;
}

// Layer-array codes the material builders treat specially: -1, -2, -3 as they are.
constexpr int32_t MDL_TEX_ARRAY_LOWEST = -3;

}  // namespace

// Each sum adds a different bit, so adding works like OR. Bits 0x2 and 0x4 together bring a third
// one: 0x6 gives 0x20000 + 0x80000 + 0x40000 = 0xE0000.
uint32_t IMdlMaterialFlags(uint32_t b) {
    uint32_t flags = 0;
    if (b & 0x2) flags += 0x20000;
    if (b & 0x4) flags += 0x80000;
    if ((b & 0x2) && (b & 0x4)) flags += 0x40000;
    if (b & 0x1) flags += 0x80;
    if (b & 0x8) flags += 0x40;
    return flags;
}

// Moves bits 0x10 and 0x20 down to 0x4 and 0x8 and keeps 0x2 in place, so 0x32 gives 0xE. Bit 0x1
// is left clear for the callers: binary materials always set it, layered ones only for certain
// texture flags.
uint32_t IMdlStageFlags(uint32_t b) { return ((b >> 2) & 0xC) | (b & 0x2); }

uint32_t IMdlTextureFlags(uint32_t stored) {
    stored &= 0xFFFFFF;
    uint32_t f = 0;
    for (const auto& m : TEX_FLAG_MAP)
        if (stored & m[0]) f |= m[1];
    // Contradicting pairs go first, because removing one can leave the other group without a
    // partner for the two tests below. Stored 0xD maps to 0x1, 0x8 and 0x20; the pair 0x8 and 0x20
    // cancels, and the lone 0x1 is then dropped, giving 0.
    ClearPair(&f, 0x1 | 0x2);
    ClearPair(&f, 0x8 | 0x20);
    ClearPair(&f, 0x10 | 0x40);
    // Bits 0x1 and 0x2 survive only beside one of 0x8, 0x10, 0x20 or 0x40, and the reverse. Stored
    // 0x5 becomes 0x9 and stays; stored 0x4 alone becomes 0x8 and is cleared.
    if (!(f & (0x1 | 0x2))) f &= ~(0x8u | 0x10 | 0x20 | 0x40);
    if (!(f & (0x8 | 0x10 | 0x20 | 0x40))) f &= ~(0x1u | 0x2);
    return f;
}

uint32_t IMdlSortOrder(uint32_t b) {
    // The top bit is not part of the code: 0x88 is looked up as 8.
    b &= 0x7F;
    return b < arrsize(SORT_ORDERS) ? SORT_ORDERS[b] : 0;
}

// Not repeatable: 1 becomes 3, and converting that 3 again would give 5. Callers must pass the
// stored code, not a converted one.
uint32_t IMdlTexOp(uint32_t b) { return b < arrsize(TEX_OPS) ? TEX_OPS[b] : 0; }

uint32_t IMdlSlot(uint32_t stored, uint32_t pathWord) {
    const uint32_t code = stored & 0x1F;
    // Code 5 counts only when the path word has bit 0x80; without it the result is plain 6,
    // dropping bit 0x20 too. In other cases that bit is carried over, so stored 0x22 gives 1 +
    // 0x20 = 0x21.
    if (code == 5 && !(pathWord & 0x80)) return MDL_SLOT_NONE;
    return (code < arrsize(SLOTS) ? SLOTS[code] : MDL_SLOT_NONE) + (stored & 0x20);
}

static bool LoadLayered(ModelGeom* geom, const MdlGeomHeader& h, MdlCursor* cursor) {
    const uint32_t m = h.layeredCount, t = h.layeredTexCount;
    // A material record takes 8 bytes and a layer 9 spread over five columns, plus one slot byte
    // when optionWord is set. Two materials and three layers without slots take 16 + 27 = 43
    // bytes.
    const uint64_t bytes = 8ull * m + 9ull * t + (h.optionWord ? t : 0);
    const uint8_t* p = cursor->Take(bytes);
    if (!p) return false;
    const uint8_t* records = p;
    const uint8_t* cFlags = records + 8 * m;
    const uint8_t* cArray = cFlags + 2 * t;
    const uint8_t* cHash = cArray + t;
    const uint8_t* cOp = cHash + 4 * t;
    const uint8_t* cPath = cOp + t;
    // Points just past the data when there is no slot column, so it may be read only if optionWord
    // is nonzero.
    const uint8_t* cSlot = cPath + t;

    CMdlPack pack;
    MdlLayeredMtls& l = geom->m_layeredMtls;
    // The first pass leaves these pointers null and only adds up sizes; the second sets them. The
    // order of the Take calls must be the same in both.
    for (int pass = 0; pass < 2; ++pass) {
        l.mtls = (MdlLayeredMtl*)pack.Take(sizeof(MdlLayeredMtl) * m);
        l.texSlot = (uint32_t*)pack.Take(4ull * t);
        l.texFlags = (uint32_t*)pack.Take(4ull * t);
        l.texArray = (int32_t*)pack.Take(4ull * t);
        l.texTransformHash = (uint32_t*)pack.Take(4ull * t);
        l.texParam = (uint32_t*)pack.Take(4ull * t);
        l.texOp = (uint32_t*)pack.Take(4ull * t);
        l.texPath = (uint32_t*)pack.Take(4ull * t);
        if (pass == 0 && !pack.Allocate()) return false;
    }
    // Recorded in the geometry before the contents are checked, so a later failure still leaves
    // the block reachable from it.
    geom->m_blocks[ModelGeom::BLOCK_LAYERED] = pack.Block();
    l.mtlCount = m;
    l.texCount = t;
    l.optionWord = h.optionWord;

    uint32_t layers = 0;
    for (uint32_t i = 0; i < m; ++i) {
        const uint8_t* r = records + 8 * i;
        MdlLayeredMtl& mtl = l.mtls[i];
        mtl.flags = IMdlMaterialFlags(r[0]);
        mtl.stageFlags = IMdlStageFlags(r[0]);
        mtl.sortOrder = IMdlSortOrder(r[1]);
        mtl.animHash = ByteLoadLe32(r + 2);
        mtl.pixelShaderId = r[6];
        mtl.shaderCount = r[7];
        // Layers are dealt out in turn: counts 2 and 1 give first layers 0 and 2. The total must
        // equal the column length exactly, which also keeps the per-material loop at the end
        // inside the flags.
        mtl.firstLayer = layers;
        if (mtl.pixelShaderId == MDLEXP_PIXELSHADER_AMAT || mtl.shaderCount > MDL_MAX_LAYERS) return false;
        layers += mtl.shaderCount;
    }
    if (layers != t) return false;

    for (uint32_t k = 0; k < t; ++k) {
        const uint32_t path = cPath[k];
        // Only 16 bits are stored per layer, so the table's 0x10000 entry can match only in the
        // 32-bit words of an effect file.
        l.texFlags[k] = IMdlTextureFlags(ByteLoadLe16(cFlags + 2 * k));
        // Read as a signed byte: 0xFF is -1, while 0xFC is -4 and is refused.
        const int32_t array = (int8_t)cArray[k];
        if (array < MDL_TEX_ARRAY_LOWEST) return false;
        l.texArray[k] = array;
        l.texTransformHash[k] = ByteLoadLe32(cHash + 4 * k);
        l.texParam[k] = 0;
        l.texOp[k] = IMdlTexOp(cOp[k]);
        l.texPath[k] = path;
        l.texSlot[k] = h.optionWord ? IMdlSlot(cSlot[k], path) : MDL_SLOT_NONE;
        // The low seven bits index the geometry's texture paths, so m_texPathCount must be set
        // before the materials load. Layers with flag 0x200000 are exempt from the range check.
        if ((path & 0x7F) >= geom->m_texPathCount && !(l.texFlags[k] & 0x200000)) return false;
        if (array < 0 && !(l.texFlags[k] & 0x800)) {
            // A projected texture transform is the geometry's reserved matrix, not an animation.
            if (l.texTransformHash[k]) return false;
            geom->m_geometryFlags |= MODEL_GEOMETRY_FLAG_RESERVE_TEX_PROJECTION_TRANSFORM;
        }
    }
    for (uint32_t i = 0; i < m; ++i) {
        MdlLayeredMtl& mtl = l.mtls[i];
        uint32_t all = 0;
        // One layer with 0x20 or 0x40 is enough to set the stage bit for its whole material, so
        // this has to wait until all layer flags are converted.
        for (uint32_t k = 0; k < mtl.shaderCount; ++k) all |= l.texFlags[mtl.firstLayer + k];
        if (all & (0x20 | 0x40)) mtl.stageFlags |= 0x1;
    }
    return true;
}

static bool LoadBinary(ModelGeom* geom, const MdlGeomHeader& h, MdlCursor* cursor) {
    const uint32_t n = h.binaryCount, x = h.binaryTexCount, c = h.binaryConstCount, u = h.binaryTransformCount;
    const uint8_t* records = cursor->Take(9ull * n);
    // Columns again: two flag bytes per reference, then a path byte each, then the optional slot
    // bytes.
    const uint8_t* refs = records ? cursor->Take(3ull * x + (h.optionWord ? x : 0)) : nullptr;
    if (!refs) return false;
    const uint8_t* refFlags = refs;
    const uint8_t* refPath = refFlags + 2 * x;
    const uint8_t* refSlot = refPath + x;
    const uint8_t* constFlags = cursor->Take(4ull * c);
    const uint8_t* constHash = constFlags ? cursor->Take(4ull * c) : nullptr;
    if (!constHash) return false;
    // The names: c terminated 8-bit strings.
    const uint8_t* names = cursor->at;
    // The length of the names is stored nowhere, so the terminators are counted. Each search is
    // bounded by the bytes left, and a missing terminator fails. Two names of 1 and 2 characters
    // make 2 + 3 = 5 bytes.
    uint64_t nameBytes = 0;
    for (uint32_t i = 0; i < c; ++i) {
        const void* zero = memchr(names + nameBytes, 0, cursor->Left() - nameBytes);
        if (!zero) return false;
        nameBytes = (uint64_t)((const uint8_t*)zero - names) + 1;
    }
    cursor->Take(nameBytes);
    const uint8_t* xfFlags = cursor->Take(4ull * u);
    const uint8_t* xfHash = xfFlags ? cursor->Take(4ull * u) : nullptr;
    if (!xfHash) return false;

    CMdlPack pack;
    MdlBinaryMtls& b = geom->m_binaryMtls;
    char* nameCopy = nullptr;
    for (int pass = 0; pass < 2; ++pass) {
        b.mtls = (MdlBinaryMtl*)pack.Take(sizeof(MdlBinaryMtl) * n);
        b.texRefs = (MdlTexRef*)pack.Take(sizeof(MdlTexRef) * x);
        b.consts = (MdlMtlConst*)pack.Take(sizeof(MdlMtlConst) * c);
        b.transforms = (MdlTexTransform*)pack.Take(sizeof(MdlTexTransform) * u);
        nameCopy = (char*)pack.Take(nameBytes);
        if (pass == 0 && !pack.Allocate()) return false;
    }
    geom->m_blocks[ModelGeom::BLOCK_BINARY] = pack.Block();
    b.mtlCount = n;
    b.texCount = x;
    b.constCount = c;
    b.transformCount = u;
    b.optionWord = h.optionWord;
    // The copy includes the terminators, which the strlen walk below relies on. Constants point
    // into it, so the names live as long as the block.
    if (nameBytes) memcpy(nameCopy, names, nameBytes);

    uint32_t constSum = 0, refSum = 0, xfSum = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t* r = records + 9 * i;
        MdlBinaryMtl& mtl = b.mtls[i];
        mtl.flags = IMdlMaterialFlags(r[0]);
        mtl.stageFlags = IMdlStageFlags(r[0]) | 0x1;
        mtl.amatIndex = r[1];
        mtl.animHash = ByteLoadLe32(r + 2);
        mtl.texRefCount = r[6];
        mtl.texRefFirst = refSum;
        mtl.constFirst = constSum;
        // constEnd is exclusive: constant counts 2 and 3 give the ranges 0 to 2 and 2 to 5.
        mtl.constEnd = constSum + r[7];
        mtl.transformCount = r[8];
        mtl.transformFirst = xfSum;
        constSum += r[7];
        refSum += r[6];
        xfSum += r[8];
    }
    // Each material takes its references, constants and transforms in turn from the columns.
    if (constSum != c || refSum > x || xfSum > u) return false;
    for (uint32_t k = 0; k < x; ++k) {
        b.texRefs[k].flags = IMdlTextureFlags(ByteLoadLe16(refFlags + 2 * k));
        b.texRefs[k].pathWord = refPath[k];
        b.texRefs[k].slotWord = h.optionWord ? IMdlSlot(refSlot[k], refPath[k]) : MDL_SLOT_NONE;
    }
    const char* name = nameCopy;
    for (uint32_t k = 0; k < c; ++k) {
        MdlMtlConst& k1 = b.consts[k];
        k1.flags = ByteLoadLe32(constFlags + 4 * k);
        k1.hash = ByteLoadLe32(constHash + 4 * k);
        k1.name = name;
        k1.regIndex = GrMatConstRegister(name);
        name += strlen(name) + 1;
    }
    for (uint32_t k = 0; k < u; ++k) {
        b.transforms[k].flags = ByteLoadLe32(xfFlags + 4 * k);
        b.transforms[k].hash = ByteLoadLe32(xfHash + 4 * k);
        // Set for every transform without a hash, whether or not it has flag 0x1; the projection
        // case is checked separately once the whole geometry is loaded.
        if (!b.transforms[k].hash) geom->m_geometryFlags |= MODEL_GEOMETRY_FLAG_RESERVE_TEX_IDENTITY_TRANSFORM;
    }
    return true;
}

// Layered materials are stored first, and a count of zero means that block takes no bytes from the
// cursor.
bool IMdlLoadMaterials(ModelGeom* geom, const MdlGeomHeader& h, MdlCursor* cursor) {
    if (h.layeredCount && !LoadLayered(geom, h, cursor)) return false;
    if (h.binaryCount && !LoadBinary(geom, h, cursor)) return false;
    return true;
}

// Follows counts and offsets without bounds checks of its own, so data must have passed
// AmetValidate beforehand. Call it once per loaded file, since the operation codes cannot be
// converted twice.
bool IMdlLoadConvertEffects(uint8_t* data, uint32_t size) {
    // Every array is found before any is written: a file may lay one entry's layer array
    // over another's count or offsets, which a write would change under the walk.
    struct Run {
        uint8_t* ops;
        uint8_t* flags;
        uint32_t count;
    };
    std::vector<Run> runs;
    const uint32_t effects = AmetU32(data + AMET_EFFECT_COUNT);
    for (uint32_t e = 0; e < effects; ++e) {
        const uint8_t* entry = AmetLayeredEntry(data, e);
        const uint32_t n = AmetU32(entry + AMET_LAYER_COUNT);
        // The accessors return const pointers, so each array's distance from data is added to the
        // writable base. Entries without layers have nothing to convert.
        if (n)
            runs.push_back({data + (AmetRel(entry + AMET_LAYER_OPS) - data),
                            data + (AmetRel(entry + AMET_LAYER_TEXFLAGS) - data), n});
    }
    for (const Run& r : runs) {
        for (uint32_t k = 0; k < r.count; ++k) {
            ByteStoreLe32(r.ops + 4 * k, IMdlTexOp(AmetU32(r.ops + 4 * k)));
            ByteStoreLe32(r.flags + 4 * k, IMdlTextureFlags(AmetU32(r.flags + 4 * k)));
        }
    }
    // Texture coordinate codes -1 to -3 keep their values; the reader refused lower ones. What
    // the writes changed is checked again, so an overlaid table cannot lead a reader astray.
    return AmetValidate(data, size);
}
