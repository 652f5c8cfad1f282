/*
 * Turns a plain chunk description into bytes in either of two layouts and can load zones from the
 * result. Both writers send their fields through one little-endian byte buffer and share the code
 * for definition bodies and cover textures. The stripped form leaves out the sizes of its
 * definition and zone sections, which the bloated form writes. Loading goes from stripped bytes
 * through ZnBloat to ZnLoad, together with the list of model names.
 */
#include "ZnTestKit.h"

#include <cstring>

#include "Engine/Map/Services/MsMap.h"

namespace {

struct Out {
    std::vector<uint8_t> b;
    void U8(uint8_t v) { b.push_back(v); }
    void U16(uint16_t v) { U8((uint8_t)v), U8((uint8_t)(v >> 8)); }
    void U32(uint32_t v) { U16((uint16_t)v), U16((uint16_t)(v >> 16)); }
    void F32(float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        U32(v);
    }
    // Writes the tag and a size of 0 to be filled in by Close, and returns the offset of the body.
    // An offset stays valid when the vector grows, where a pointer would not.
    size_t Open(uint8_t tag) {
        U8(tag);
        U32(0);
        return b.size();
    }
    // The size covers the body alone and goes into the four bytes before it. Opened on an empty
    // buffer, a body of 3 bytes starts at 5 and ends at 8, so 3 is written at bytes 1 to 4.
    void Close(size_t at) {
        const uint32_t n = (uint32_t)(b.size() - at);
        for (int k = 0; k < 4; ++k) b[at - 4 + k] = (uint8_t)(n >> (8 * k));
    }
};

// Fields are stored column by column, all layers of one field before the next. Layers of 2 and 1
// models give a total of 3, then the counts 2 and 1 that divide the flat lists of weights and
// flags.
void DefBody(Out& o, const TkDef& d) {
    uint32_t m = 0;
    for (const TkLayer& l : d.layers) m += (uint32_t)l.models.size();
    o.U32((uint32_t)d.layers.size());
    o.U32(m);
    for (const TkLayer& l : d.layers) o.U32(l.fade);
    for (const TkLayer& l : d.layers) o.F32(l.radius);
    for (const TkLayer& l : d.layers) o.F32(l.keepOut);
    for (const TkLayer& l : d.layers) o.F32(l.density);
    for (const TkLayer& l : d.layers) o.F32(l.scale);
    for (const TkLayer& l : d.layers) o.U8(l.pattern);
    for (const TkLayer& l : d.layers) o.U32((uint32_t)l.models.size());
    for (const TkLayer& l : d.layers)
        for (const TkModel& mo : l.models) o.F32(mo.weight);
    for (const TkLayer& l : d.layers)
        for (const TkModel& mo : l.models) o.U32(mo.flags);
}

void Covers(Out& o, const TkChunk& c) {
    const size_t at = o.Open(2);
    o.U8((uint8_t)c.coverIndices.size());
    for (uint32_t i : c.coverIndices) o.U32(i);
    // Two codes share a byte, the first in the low half: 3, 5, 7 become 0x53, 0x07. A code must
    // stay below 16 or it spills into its neighbour.
    for (size_t i = 0; i < c.coverCodes.size(); i += 2)
        o.U8((uint8_t)(c.coverCodes[i] | (i + 1 < c.coverCodes.size() ? c.coverCodes[i + 1] << 4 : 0)));
    o.Close(at);
}

}  // namespace

std::vector<uint8_t> TkStripped(const TkChunk& c) {
    Out o;
    o.U32(0x59220320);
    o.U8(10);
    o.U8(1);
    o.U32((uint32_t)c.defs.size());
    for (const TkDef& d : c.defs) {
        o.U32(d.id);
        // Only this layout carries a name in each definition, ended by a 16-bit zero.
        for (char16_t ch : std::u16string(u"def")) o.U16(ch);
        o.U16(0);
        DefBody(o, d);
    }
    Covers(o, c);
    o.U8(3);
    o.U32((uint32_t)c.zones.size());
    for (const TkZone& z : c.zones) {
        o.U32(z.defId);
        o.U8(z.value);
        o.U16(z.code);
        o.U32((uint32_t)z.vertices.size());
        for (const MathVec2& v : z.vertices) o.F32(v.x), o.F32(v.y);
    }
    o.Close(o.Open(255));
    return o.b;
}

std::vector<uint8_t> TkBloated(const TkChunk& c) {
    Out o;
    o.U32(0x59220320);
    o.U32(10);
    size_t at = o.Open(1);
    o.U32((uint32_t)c.defs.size());
    for (const TkDef& d : c.defs) {
        o.U32(d.id);
        DefBody(o, d);
    }
    o.Close(at);
    Covers(o, c);
    at = o.Open(3);
    o.U32((uint32_t)c.zones.size());
    for (const TkZone& z : c.zones) {
        o.U32(z.defId);
        o.U8(z.value);
        o.F32(z.altitude);
        o.U32((uint32_t)z.vertices.size());
        for (const MathVec2& v : z.vertices) o.F32(v.x), o.F32(v.y);
        o.U32(z.coverageOffset);
        for (int32_t r : z.rect) o.U32((uint32_t)r);
    }
    o.Close(at);
    at = o.Open(4);
    o.b.insert(o.b.end(), c.coverage.begin(), c.coverage.end());
    o.Close(at);
    o.Close(o.Open(255));
    return o.b;
}

// The nesting matches the order of weights and flags in DefBody, so names and models pair up by
// position. An empty model name would end the list early.
std::u16string TkNames(const TkChunk& c) {
    std::u16string names;
    for (const TkDef& d : c.defs)
        for (const TkLayer& l : d.layers)
            for (const TkModel& m : l.models) names += m.name + u'\0';
    names += u'\0';
    return names;
}

std::vector<MathVec2> TkSquare(float x0, float y0, float x1, float y1) {
    return {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
}

// Altitude, coverage and rect in the description have no effect here, since the stripped form does
// not hold them.
ZnZones* TkLoad(const MathRect& rect, const TkChunk& c) {
    MapBloatState state{};
    state.params.rect = rect;
    const std::vector<uint8_t> stripped = TkStripped(c);
    Array<uint8_t> bloated;
    if (!ZnBloat(&state, 0, (uint32_t)stripped.size(), stripped.data(), &bloated)) return nullptr;
    MapParams params{};
    params.rect = rect;
    const std::u16string names = TkNames(c);
    return ZnLoad(&params, 0, bloated.Count(), bloated.Ptr(), names.c_str());
}
