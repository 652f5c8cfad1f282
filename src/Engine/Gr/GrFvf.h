// Vertex formats: one 32-bit word (the FVF) describes a vertex stream. Each bit adds one
// field, fields lie in bit order, and the size follows from the bits alone. Arrays convert
// from one format into another, optionally through per-group matrices; the common
// conversions run through fast converters registered on first use, every other pair
// through the generic path, with identical results. No state but the read-only converter
// registry: any thread.
#pragma once

#include <cstdint>

#include "Engine/Gr/Ddi/DdiFvf.h"

struct GrMatrix;
struct MathPlane;

// --- Sizes and formats ---------------------------------------------------------------------

// The bytes of one vertex: the sum of the sizes of the set bits.
uint32_t GrFvfGetVertexSize(uint32_t fvf);
// Position and texCoordCount sets, a normal when asked, a group when groupCount > 1.
void GrFvfForTexCoords(bool hasNormal, uint32_t texCoordCount, uint32_t groupCount, uint32_t* outFvf,
                       uint32_t* outSize);
// One packed frame word: x, y, z in [-1, 1] as bytes (-1 → 0, 0 → 128, 1 → 255) in
// x << 16 | y << 8 | z, as a colour with red = x.
uint32_t GrFvfPackVector(float x, float y, float z);

// --- Conversion ----------------------------------------------------------------------------

// Writes count vertices of destFvf from vertex destIndex of dest on, read from count
// vertices of sourceFvf. Equal formats without forceTransform are a plain copy. Otherwise
// the vertices go through transforms[low byte of the source group] (transforms[0] for a
// source without group) when the source has a group the destination lacks, or always with
// forceTransform (then a grouped destination is fatal). Fields the destination has and
// the source lacks are zero; a destination tangent frame is copied, or packed from the
// source's (transformed) normal, tangent and bitangent, or zero.
void ConvertFvf(void* dest, uint32_t destIndex, uint32_t destFvf, const void* source, uint32_t sourceFvf,
                uint32_t count, const GrMatrix* transforms, bool forceTransform);
// Rewrites texture set texCoord (below the set count of fvf, else fatal) of count vertices
// from startVertex on with the first two rows of matrix.
void GrFvfTransformTexCoords(void* vertices, uint32_t startVertex, uint32_t fvf, uint32_t texCoord, uint32_t count,
                             const GrMatrix* matrix);

// --- Device query slots 14 and 15 (GrDdi.h) ----------------------------------------------------

// One depth a vertex: position · plane.xyz + plane.w with planes[0], or planes[group word]
// for a grouped format.
void DdiFvfComputeDepths(float* outDepths, const void* vertices, uint32_t fvf, uint32_t count,
                         const MathPlane* planes);
// ConvertFvf at vertex 0 without forced transform.
void DdiFvfConvert(void* dest, uint32_t destFvf, const void* source, uint32_t sourceFvf, uint32_t count,
                   const GrMatrix* transforms);

// --- Fast converters ---------------------------------------------------------------------------

// A straight-line conversion of one (dest, source, transform) triple. Convert writes count
// vertices and must end exactly at destEnd ("dest == destTerm").
class CGrFvfConverter {
public:
    virtual ~CGrFvfConverter() = default;
    virtual void Convert(uint8_t* dest, const uint8_t* destEnd, const uint8_t* source, uint32_t count,
                         const GrMatrix* transforms) const = 0;

    uint32_t m_destFvf = 0;
    uint32_t m_sourceFvf = 0;
    uint32_t m_transform = 0;
    uint32_t m_hash = 0;
    const CGrFvfConverter* m_next = nullptr;  // registry chain
};
// Adds a converter to the registry. A converter that does not transform must not drop a
// group (fatal).
void GrFvfRegisterConverter(CGrFvfConverter* converter, uint32_t destFvf, uint32_t sourceFvf, uint32_t transform);
