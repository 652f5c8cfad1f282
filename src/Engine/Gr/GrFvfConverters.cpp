/*
 * Builds straight-line converters for a fixed list of format triples and finds them again by hash.
 * The list macro is expanded twice, into CONVERTER_TRIPLES and into static converter objects, so
 * the two agree in order. The first FindConverter call registers the objects, each at the front of
 * a bucket chain linked through its own m_next. ConvertFvf calls Convert on a match; a null result
 * sends it down the generic path.
 */
#include <type_traits>

#include "Base/Rtl/Err.h"
#include "Engine/Gr/GrFvfInternal.h"

// The fast converters: one instantiation of the shared vertex body per triple, with the
// formats as constants, so each is a straight line of loads and stores. The registry is a
// small chained hash keyed by the triple, filled on first lookup from the list below.

namespace {

// CFastConverter<0x341, 0x337, 1> reads 68 bytes a vertex, puts position, normal, tangent and
// bitangent through the group's matrix, packs the last three into a frame and writes 40 bytes.
template <uint32_t D, uint32_t S, uint32_t T>
class CFastConverter final : public CGrFvfConverter {
public:
    void Convert(uint8_t* dest, const uint8_t* destEnd, const uint8_t* source, uint32_t count,
                 const GrMatrix* transforms) const override {
        constexpr uint32_t DEST_STRIDE = SizeOf(D), SOURCE_STRIDE = SizeOf(S);
        for (uint32_t i = 0; i < count; ++i, dest += DEST_STRIDE, source += SOURCE_STRIDE) {
            IGrFvf::Vertex v;  // per vertex, so the compiler keeps it in registers
            IGrFvf::ConvertVertex(dest, source, std::integral_constant<uint32_t, D>{},
                                  std::integral_constant<uint32_t, S>{}, std::integral_constant<bool, T != 0>{},
                                  transforms, v);
        }
        const uint8_t* destTerm = destEnd;
        // The caller worked out destEnd with GrFvfGetVertexSize, so this catches a SizeOf that no
        // longer agrees with it.
        ASSERT(dest == destTerm);
    }

private:
    // A compile-time twin of GrFvfGetVertexSize, needed for the constant strides. A new format bit
    // must get the same size in both and in ConvertVertex.
    static constexpr uint32_t SizeOf(uint32_t fvf) {
        uint32_t size = 0;
        if (fvf & GR_FVF_POSITION) size += 12;
        if (fvf & GR_FVF_GROUP) size += 4;
        if (fvf & GR_FVF_NORMAL) size += 12;
        if (fvf & GR_FVF_DIFFUSE) size += 4;
        if (fvf & GR_FVF_TANGENT) size += 12;
        if (fvf & GR_FVF_BITANGENT) size += 12;
        if (fvf & GR_FVF_TANGENT_FRAME) size += 12;
        for (uint32_t k = 0; k < GR_FVF_TEXCOORD_SETS; ++k)
            if (fvf & GR_FVF_TEXCOORD0 << k) size += 8;
        return size;
    }
};

// Each entry is destination, source, transform. Sets the source lacks come out as zeros: 0x705
// from 0x105 fills sets 1 and 2 that way. Adding an entry means raising the array bound of 44 here
// and in the header.
#define TV_FVF_CONVERTERS(X)                                                                                    \
    X(0x001, 0x005, 0) X(0x005, 0x001, 0) X(0x005, 0x007, 1) X(0x101, 0x105, 0) X(0x105, 0x101, 0)               \
    X(0x105, 0x105, 1) X(0x101, 0x103, 1) X(0x105, 0x107, 1) X(0x301, 0x305, 0) X(0x305, 0x301, 0)               \
    X(0x305, 0x305, 1) X(0x305, 0x307, 1) X(0x701, 0x705, 0) X(0x705, 0x701, 0) X(0x705, 0x705, 1)               \
    X(0x705, 0x707, 1) X(0xF01, 0xF05, 0) X(0xF05, 0xF01, 0) X(0xF05, 0xF05, 1) X(0xF05, 0xF07, 1)               \
    X(0x005, 0x105, 0) X(0x005, 0x305, 0) X(0x005, 0x705, 0) X(0x005, 0xF05, 0) X(0x005, 0x107, 1)               \
    X(0x005, 0x307, 1) X(0x005, 0x707, 1) X(0x005, 0xF07, 1) X(0x705, 0x105, 0) X(0x705, 0x305, 0)               \
    X(0x105, 0x305, 0) X(0x705, 0x105, 1) X(0x705, 0x305, 1) X(0x105, 0x305, 1) X(0x141, 0x135, 0)               \
    X(0x341, 0x335, 0) X(0x341, 0x337, 1) X(0x343, 0x337, 0) X(0x741, 0x735, 0) X(0x741, 0x737, 1)               \
    X(0x743, 0x737, 0) X(0xF41, 0xF37, 1) X(0xF43, 0xF37, 0) X(0xF41, 0xF35, 0)

#define TV_FVF_TRIPLE(d, s, t) {d, s, t},

constexpr uint32_t BUCKETS = 64;

struct Registry {
    const CGrFvfConverter* buckets[BUCKETS] = {};
};

uint32_t HashOf(uint32_t destFvf, uint32_t sourceFvf, uint32_t transform) {
    // The low six bits of each product depend only on the low six bits of the format, so 0x105 and
    // 0x705 would share a bucket; folding the high bits down lets the texture bits count.
    uint32_t h = destFvf * 0x9E3779B1u ^ sourceFvf * 0x85EBCA77u ^ transform * 0xC2B2AE3Du;
    return h ^ (h >> 15);
}

Registry& Reg();

}  // namespace

const IGrFvf::Triple IGrFvf::CONVERTER_TRIPLES[44] = {TV_FVF_CONVERTERS(TV_FVF_TRIPLE)};

void GrFvfRegisterConverter(CGrFvfConverter* converter, uint32_t destFvf, uint32_t sourceFvf, uint32_t transform) {
    ASSERT_TEXT(transform || (destFvf & GR_FVF_GROUP) || !(sourceFvf & GR_FVF_GROUP),
                "transform || (destFvf & GR_FVF_GROUP) || !(sourceFvf & GR_FVF_GROUP)");
    converter->m_destFvf = destFvf;
    converter->m_sourceFvf = sourceFvf;
    converter->m_transform = transform;
    converter->m_hash = HashOf(destFvf, sourceFvf, transform);
    const CGrFvfConverter*& head = Reg().buckets[converter->m_hash % BUCKETS];
    // The chain links the caller's object itself, so it must outlive the lookups and be registered
    // only once, as m_next holds one place. Of two converters for the same triple in a chain, the
    // later one is found.
    converter->m_next = head;
    head = converter;
}

namespace {

Registry& Reg() {
    // Built on first use, so registration does not depend on the order in which files initialise
    // their statics.
    static Registry s_registry;
    return s_registry;
}

// The converters live for the process; registered once, in list order.
void RegisterAll() {
// The braces give every triple an s_converter of its own.
#define TV_FVF_REGISTER(d, s, t)                             \
    {                                                        \
        static CFastConverter<d, s, t> s_converter;          \
        GrFvfRegisterConverter(&s_converter, d, s, t);       \
    }
    TV_FVF_CONVERTERS(TV_FVF_REGISTER)
#undef TV_FVF_REGISTER
}

}  // namespace

const CGrFvfConverter* IGrFvf::FindConverter(uint32_t destFvf, uint32_t sourceFvf, uint32_t transform) {
    // A local static is initialised once, and threads arriving meanwhile wait until the registry
    // is full. RegisterAll must therefore not call FindConverter itself.
    static const bool s_registered = (RegisterAll(), true);
    (void)s_registered;
    uint32_t hash = HashOf(destFvf, sourceFvf, transform);
    // Different triples may share a bucket or even a hash, so the three fields decide; the hash
    // only rules out most mismatches early.
    for (const CGrFvfConverter* c = Reg().buckets[hash % BUCKETS]; c; c = c->m_next)
        if (c->m_hash == hash && c->m_destFvf == destFvf && c->m_sourceFvf == sourceFvf &&
            c->m_transform == transform)
            return c;
    return nullptr;
}
