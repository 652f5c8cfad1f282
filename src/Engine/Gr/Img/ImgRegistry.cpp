// The registries: direct tables indexed by the keys, which are small integers, so a
// lookup is one load and the result does not depend on the order of registration.
#include "Engine/Gr/Img/ImgRegistry.h"

#include "Base/Rtl/Err.h"
#include "Engine/Gr/Img/ImgTestHooks.h"

namespace {

// Every family of the library, in one list.
void (*const s_families[])(ImgRegistrar*) = {
    ImgDxtEncodeConvRegister,
    ImgDxtCopyRegister,
    ImgMipRegister,
    ImgMipDxtRegister,
    ImgConvUncompressedRegister,
    ImgConvPackedRegister,
    ImgDxtDecodeRegister,
    ImgDxtBlendRegister,
    ImgFlipRegister,
    ImgColorAdjustRegister,
    ImgAlphaUnpackRegister,
};

constexpr uint32_t MODES = 8;       // the three mode bits
// The two kinds of key can share one range of rows because no block class (0 to 3) equals a bit
// count (8 to 32).
constexpr uint32_t FLIP_KEYS = 8;   // block classes 0-3, then 8, 16, 24 and 32 bits
constexpr uint32_t UNPACK_KEYS = 2;

// The row of a flip key, or FLIP_KEYS for one that has none.
uint32_t RegistryFlipRow(uint32_t bitsOrClass) {
    // Closes the gaps between the bit counts so the table needs no empty rows: 24 bits give row 6,
    // while 12 gives FLIP_KEYS, which the callers test before they index.
    switch (bitsOrClass) {
    case 0: case 1: case 2: case 3: return bitsOrClass;
    case 8: return 4;
    case 16: return 5;
    case 24: return 6;
    case 32: return 7;
    default: return FLIP_KEYS;
    }
}

// Holds pointers into the families' own tables, not copies, so those tables must stay in place and
// unchanged for as long as the registry is used. A null slot means that nothing is registered for
// its key.
class CImgRegistry final : public ImgRegistrar {
public:
    // The arrays are cleared by their initialisers before this body runs, which the duplicate
    // checks in Add rely on. A family may use only the registrar it is given: a lookup from here
    // would re-enter the static in RegistryGet while it is still being initialised.
    CImgRegistry() {
        for (auto family : s_families) family(this);
    }

    void Add(const ImgBltConverter* entries, size_t count) override {
        for (size_t i = 0; i < count; ++i) {
            const ImgBltConverter& c = entries[i];
            // The range check has to come before the next line, which already indexes with these
            // keys.
            ASSERT(c.destFormat < GR_FORMATS && c.sourceFormat < GR_FORMATS && c.mode < MODES);
            ASSERT(!m_converters[c.destFormat][c.sourceFormat][c.mode]);
            m_converters[c.destFormat][c.sourceFormat][c.mode] = &c;
        }
    }
    void Add(const ImgAdjEntry* entries, size_t count) override {
        for (size_t i = 0; i < count; ++i) {
            ASSERT(entries[i].format < GR_FORMATS);
            ASSERT(!m_adj[entries[i].format]);
            m_adj[entries[i].format] = &entries[i];
        }
    }
    void Add(const ImgFlipEntry* entries, size_t count) override {
        for (size_t i = 0; i < count; ++i) {
            const ImgFlipEntry& f = entries[i];
            // Bit counts are not indices themselves, so the key is turned into a row first; 32
            // bits with flipX 1 and flipY 0 lands in m_flips[7][1][0].
            uint32_t row = RegistryFlipRow(f.bitsOrClass);
            ASSERT(row < FLIP_KEYS && f.flipX <= 1 && f.flipY <= 1);
            ASSERT(!m_flips[row][f.flipX][f.flipY]);
            m_flips[row][f.flipX][f.flipY] = &f;
        }
    }
    void Add(const ImgShrinkEntry* entries, size_t count) override {
        for (size_t i = 0; i < count; ++i) {
            ASSERT(entries[i].format < GR_FORMATS);
            ASSERT(!m_shrink[entries[i].format]);
            m_shrink[entries[i].format] = &entries[i];
        }
    }
    void Add(const ImgUnpackEntry* entries, size_t count) override {
        for (size_t i = 0; i < count; ++i) {
            ASSERT(entries[i].format < GR_FORMATS && entries[i].key < UNPACK_KEYS);
            ASSERT(!m_unpack[entries[i].format][entries[i].key]);
            m_unpack[entries[i].format][entries[i].key] = &entries[i];
        }
    }

    // Destination first, then source, then mode, the same order as the arguments of
    // ImgBltFindConverter.
    const ImgBltConverter* m_converters[GR_FORMATS][GR_FORMATS][MODES] = {};
    const ImgAdjEntry* m_adj[GR_FORMATS] = {};
    const ImgFlipEntry* m_flips[FLIP_KEYS][2][2] = {};
    const ImgShrinkEntry* m_shrink[GR_FORMATS] = {};
    const ImgUnpackEntry* m_unpack[GR_FORMATS][UNPACK_KEYS] = {};
};

// Built by the first caller; later callers wait for it (a function-local static).
CImgRegistry& RegistryGet() {
    static CImgRegistry s_registry;
    return s_registry;
}

}  // namespace

void ImgStartup() { RegistryGet(); }

const ImgBltConverter* ImgBltFindConverter(uint32_t destFormat, uint32_t sourceFormat, uint32_t mode) {
    // Keys out of range get the same null as an empty slot, so callers have one failure to test
    // for.
    if (destFormat >= GR_FORMATS || sourceFormat >= GR_FORMATS || mode >= MODES) return nullptr;
    return RegistryGet().m_converters[destFormat][sourceFormat][mode];
}

const ImgFlipEntry* ImgFlipFind(uint32_t bitsOrClass, uint32_t flipX, uint32_t flipY) {
    uint32_t row = RegistryFlipRow(bitsOrClass);
    if (row >= FLIP_KEYS || flipX > 1 || flipY > 1) return nullptr;
    return RegistryGet().m_flips[row][flipX][flipY];
}

const ImgShrinkEntry* ImgShrinkFind(uint32_t format) {
    return format < GR_FORMATS ? RegistryGet().m_shrink[format] : nullptr;
}

const ImgAdjEntry* ImgAdjFind(uint32_t format) {
    return format < GR_FORMATS ? RegistryGet().m_adj[format] : nullptr;
}

const ImgUnpackEntry* ImgUnpackFind(uint32_t format, uint32_t key) {
    return format < GR_FORMATS && key < UNPACK_KEYS ? RegistryGet().m_unpack[format][key] : nullptr;
}

// The matrix is converted once and shared by all levels; the adjuster itself sees one level at a
// time.
void ImgAdjApply(uint8_t* const* bits, uint32_t format, Coord2u dims, uint32_t levels,
                 const ImgAdjMatrix* matrix) {
    ASSERT(ImgFmtClassify(format) & (IMG_FMT_COLOR | IMG_FMT_LUMINANCE));
    ASSERT(!(ImgFmtClassify(format) & IMG_FMT_PALETTED));
    ASSERT(levels);
    ASSERT(matrix);
    const ImgAdjEntry* adj = ImgAdjFind(format);
    ASSERT(adj);
    ImgAdjFixedMatrix fixed;
    for (int k = 0; k < 3; ++k) {
        for (int j = 0; j < 4; ++j) {
            // Truncated toward zero; a value beyond the 16.16 range saturates.
            double v = matrix->m[k][j] * 65536.0;
            // The limits are tested before the cast because converting a double that does not fit
            // an int32_t is undefined. 1.5 becomes 98304, while 40000.0 gives 2621440000 and is
            // held at INT32_MAX.
            fixed.m[k][j] = v >= 2147483647.0 ? INT32_MAX : v <= -2147483648.0 ? INT32_MIN : (int32_t)v;
        }
    }
    Coord2u d = dims;
    for (uint32_t l = 0; l < levels; ++l) {
        adj->Adjust(bits[l], &d, &fixed);
        // Each side halves, rounding down, and stops at 1: 5 x 2 is followed by 2 x 1 and then 1 x
        // 1.
        d = {d.x >> 1 ? d.x >> 1 : 1, d.y >> 1 ? d.y >> 1 : 1};
    }
}

void ImgUnpackApply(uint8_t* const* bits, uint32_t format, Coord2u dims, uint32_t levels, uint32_t key) {
    // The lookup would also answer null for a bad format; the separate check tells that error
    // apart from a pair without an unpacker.
    ASSERT(format < GR_FORMATS);
    const ImgUnpackEntry* unpack = ImgUnpackFind(format, key);
    ASSERT(unpack);
    Coord2u d = dims;
    for (uint32_t l = 0; l < levels; ++l) {
        unpack->Unpack(bits[l], &d);
        d = {d.x >> 1 ? d.x >> 1 : 1, d.y >> 1 ? d.y >> 1 : 1};
    }
}

const ImgBltConverter* ImgBltTestSetConverter(uint32_t destFormat, uint32_t sourceFormat, uint32_t mode,
                                              const ImgBltConverter* converter) {
    ASSERT(destFormat < GR_FORMATS && sourceFormat < GR_FORMATS && mode < MODES);
    // A reference to the table's own pointer, so the assignment below changes what the next
    // ImgBltFindConverter returns for this key.
    const ImgBltConverter*& slot = RegistryGet().m_converters[destFormat][sourceFormat][mode];
    const ImgBltConverter* previous = slot;
    slot = converter;
    return previous;
}
