// Vertex formats on OpenGL ES 3: the engine's vertex-format word becomes a run of vertex
// attribute arrays, and the attribute location of each field is the one the translated
// programs declare. Fields, offsets, attribute indices and locations all follow the bit
// order of the word, which is the order the engine lays vertices out in. The back end's
// calling thread only (the set-up talks to GL).
#pragma once

#include <cstdint>

#include "Engine/Gr/Ddi/DdiFvf.h"

namespace IGles3 {

struct GlContext;

// One attribute array of a vertex format.
struct GlFvfAttribute {
    uint32_t index;       // attribute index, the same as the field's location
    uint32_t components;  // 2, 3 or 4
    uint32_t type;        // GL_FLOAT or GL_UNSIGNED_BYTE
    uint32_t normalized;
    uint32_t offset;  // bytes into the vertex
};
constexpr uint32_t GL_FVF_MAX_ATTRIBUTES = 1 + 1 + 1 + 1 + 3 + GR_FVF_TEXCOORD_SETS;  // frame: 3

// The attribute arrays of fvf in index order; answers their count and sets *stride. A
// tangent frame beside a normal, tangent or bitangent is fatal.
uint32_t IGlFvfGetAttributes(uint32_t fvf, GlFvfAttribute* out, uint32_t* stride);
// Enables and points the attribute arrays of fvf at vertices from baseOffset of the buffer
// bound to GL_ARRAY_BUFFER; disables none. Answers glGetError after the last call.
uint32_t IGlFvfSetAttributes(GlContext* context, uint32_t fvf, uint32_t baseOffset);
// The location of the field of `bit` (a GR_FVF_* bit; GR_FVF_TEXCOORD0 << k for set k) in
// a vertex of fvf: the bits set below it, plus 2 above a packed frame, which takes three.
// The frame's normal, tangent and bitangent are at its location + 0, 1, 2.
uint32_t IGlFvfAttributeLocation(uint32_t fvf, uint32_t bit);

// Instanced draws: the instance's five row attributes (side, forward, up, u, v; divisor 1)
// take the locations after every attribute of fvf, from this one on.
constexpr uint32_t GL_FVF_INSTANCE_ATTRIBUTES = 5;
constexpr uint32_t GL_MIN_VERTEX_ATTRIBUTES = 16;  // what every GL ES 3 device has
uint32_t IGlFvfInstanceLocation(uint32_t fvf);
// Points the row attributes at count instances from baseOffset of the buffer bound to
// GL_ARRAY_BUFFER, one set of rows per instance. Answers glGetError after the last call.
uint32_t IGlFvfSetInstanceAttributes(uint32_t fvf, uint32_t baseOffset);

}  // namespace IGles3
