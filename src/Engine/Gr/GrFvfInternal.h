// The vertex-format module's shared pieces: the one vertex body both the fast converters
// and the generic path run (the fast ones with constant formats, so the compiler folds
// every field test away), and the registry lookup.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrMatrix.h"

namespace IGrFvf {

// The fast converters: registered on first lookup; null when a triple has none.
const CGrFvfConverter* FindConverter(uint32_t destFvf, uint32_t sourceFvf, uint32_t transform);
// The generic path alone (the tests compare it with every fast converter).
void ConvertGeneric(uint8_t* dest, uint32_t destFvf, const uint8_t* source, uint32_t sourceFvf, uint32_t count,
                    const GrMatrix* transforms, bool transform);
// The 44 converters' triples, in registration order.
struct Triple {
    uint32_t dest, source, transform;
};
extern const Triple CONVERTER_TRIPLES[44];

inline float LoadF(const uint8_t* p) {
    float v;
    memcpy(&v, p, 4);
    return v;
}
inline uint32_t LoadU(const uint8_t* p) {
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}
inline void StoreF(uint8_t* p, float v) { memcpy(p, &v, 4); }
inline void StoreU(uint8_t* p, uint32_t v) { memcpy(p, &v, 4); }

struct Vertex {
    float pos[3];
    uint32_t group;
    float normal[3];
    uint32_t diffuse;
    float tangent[3];
    float bitangent[3];
    uint32_t frame[3];
    float tc[GR_FVF_TEXCOORD_SETS][2];
};

template <typename F>
inline uint32_t Bits(F fvf) {
    return (uint32_t)fvf;
}

inline void Load3(float* v, const uint8_t*& s) {
    v[0] = LoadF(s);
    v[1] = LoadF(s + 4);
    v[2] = LoadF(s + 8);
    s += 12;
}

inline void Store3(uint8_t*& d, const float* v, bool have) {
    StoreF(d, have ? v[0] : 0.0f);
    StoreF(d + 4, have ? v[1] : 0.0f);
    StoreF(d + 8, have ? v[2] : 0.0f);
    d += 12;
}

inline void Point(const GrMatrix* t, float* v) {
    const float(*m)[4] = t->m;
    float x = v[0], y = v[1], z = v[2];
    v[0] = m[0][0] * x + m[0][1] * y + m[0][2] * z + m[0][3];
    v[1] = m[1][0] * x + m[1][1] * y + m[1][2] * z + m[1][3];
    v[2] = m[2][0] * x + m[2][1] * y + m[2][2] * z + m[2][3];
}

inline void Direction(const GrMatrix* t, float* v) {
    const float(*m)[4] = t->m;
    float x = v[0], y = v[1], z = v[2];
    v[0] = m[0][0] * x + m[0][1] * y + m[0][2] * z;
    v[1] = m[1][0] * x + m[1][1] * y + m[1][2] * z;
    v[2] = m[2][0] * x + m[2][1] * y + m[2][2] * z;
}

// One vertex from s (format S) to d (format D); T: through a matrix. S, D and T are either
// runtime values or std::integral_constant (the fast converters). v is scratch: only fields
// the source has are read back.
template <typename D, typename S, typename T>
inline void ConvertVertex(uint8_t* d, const uint8_t* s, D destFvf, S sourceFvf, T transform,
                          const GrMatrix* transforms, Vertex& v) {
    const uint32_t sf = Bits(sourceFvf), df = Bits(destFvf);
    if (sf & GR_FVF_POSITION) Load3(v.pos, s);
    if (sf & GR_FVF_GROUP) {
        v.group = LoadU(s);
        s += 4;
    }
    if (sf & GR_FVF_NORMAL) Load3(v.normal, s);
    if (sf & GR_FVF_DIFFUSE) {
        v.diffuse = LoadU(s);
        s += 4;
    }
    if (sf & GR_FVF_TANGENT) Load3(v.tangent, s);
    if (sf & GR_FVF_BITANGENT) Load3(v.bitangent, s);
    if (sf & GR_FVF_TANGENT_FRAME) {
        v.frame[0] = LoadU(s);
        v.frame[1] = LoadU(s + 4);
        v.frame[2] = LoadU(s + 8);
        s += 12;
    }
    for (uint32_t k = 0; k < GR_FVF_TEXCOORD_SETS; ++k) {
        if (!(sf & GR_FVF_TEXCOORD0 << k)) continue;
        v.tc[k][0] = LoadF(s);
        v.tc[k][1] = LoadF(s + 4);
        s += 8;
    }
    if ((bool)transform) {
        const GrMatrix* m = &transforms[(sf & GR_FVF_GROUP) ? (v.group & 0xFF) : 0];
        if (sf & GR_FVF_POSITION) Point(m, v.pos);
        if (sf & GR_FVF_NORMAL) Direction(m, v.normal);
        if (sf & GR_FVF_TANGENT) Direction(m, v.tangent);
        if (sf & GR_FVF_BITANGENT) Direction(m, v.bitangent);
    }
    if (df & GR_FVF_POSITION) Store3(d, v.pos, sf & GR_FVF_POSITION);
    if (df & GR_FVF_GROUP) {
        StoreU(d, (sf & GR_FVF_GROUP) ? v.group : 0);
        d += 4;
    }
    if (df & GR_FVF_NORMAL) Store3(d, v.normal, sf & GR_FVF_NORMAL);
    if (df & GR_FVF_DIFFUSE) {
        StoreU(d, (sf & GR_FVF_DIFFUSE) ? v.diffuse : 0);
        d += 4;
    }
    if (df & GR_FVF_TANGENT) Store3(d, v.tangent, sf & GR_FVF_TANGENT);
    if (df & GR_FVF_BITANGENT) Store3(d, v.bitangent, sf & GR_FVF_BITANGENT);
    if (df & GR_FVF_TANGENT_FRAME) {
        constexpr uint32_t SEPARATE = GR_FVF_NORMAL | GR_FVF_TANGENT | GR_FVF_BITANGENT;
        if (sf & GR_FVF_TANGENT_FRAME) {
            // A frame is copied as it is, even through a matrix.
        } else if ((sf & SEPARATE) == SEPARATE) {
            v.frame[0] = GrFvfPackVector(v.normal[0], v.normal[1], v.normal[2]);
            v.frame[1] = GrFvfPackVector(v.tangent[0], v.tangent[1], v.tangent[2]);
            v.frame[2] = GrFvfPackVector(v.bitangent[0], v.bitangent[1], v.bitangent[2]);
        } else {
            v.frame[0] = v.frame[1] = v.frame[2] = 0;
        }
        StoreU(d, v.frame[0]);
        StoreU(d + 4, v.frame[1]);
        StoreU(d + 8, v.frame[2]);
        d += 12;
    }
    for (uint32_t k = 0; k < GR_FVF_TEXCOORD_SETS; ++k) {
        if (!(df & GR_FVF_TEXCOORD0 << k)) continue;
        bool have = sf & GR_FVF_TEXCOORD0 << k;
        StoreF(d, have ? v.tc[k][0] : 0.0f);
        StoreF(d + 4, have ? v.tc[k][1] : 0.0f);
        d += 8;
    }
}

}  // namespace IGrFvf
