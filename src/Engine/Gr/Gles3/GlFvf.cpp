/*
 * Turns a vertex-format word into GL vertex attribute state, with the location rule in one
 * function that everything else calls. IGlFvfGetAttributes makes a plain table without calling GL,
 * and IGlFvfSetAttributes feeds that table to GL. Instance rows start where the vertex fields end.
 * Both setters write into the vertex array object bound at the time and read the current
 * GL_ARRAY_BUFFER binding, so bind both first.
 */
#include "Engine/Gr/Gles3/GlFvf.h"

#include <bit>

#include "Base/Rtl/Err.h"
#include "Engine/Gr/Gles3/GlInternal.h"

namespace IGles3 {

uint32_t IGlFvfAttributeLocation(uint32_t fvf, uint32_t bit) {
    // `bit` must be a single bit: bit - 1 then masks exactly the fields below it.
    uint32_t location = (uint32_t)std::popcount(fvf & (bit - 1));
    // With position, frame and one texcoord set, the texcoord counts two bits below it and lands
    // at 4, after the frame's 1 to 3.
    if ((fvf & GR_FVF_TANGENT_FRAME) && bit > GR_FVF_TANGENT_FRAME) location += 2;
    return location;
}

uint32_t IGlFvfGetAttributes(uint32_t fvf, GlFvfAttribute* out, uint32_t* stride) {
    ASSERT_TEXT(DdiFvfIsValid(fvf),
                "!(fvf & GR_FVF_TANGENT_FRAME) || !(fvf & (GR_FVF_NORMAL | GR_FVF_TANGENT | GR_FVF_BITANGENT))");
    uint32_t count = 0;
    // `extra` steps through the frame's three packed vectors, one location and four bytes each.
    auto add = [&](uint32_t bit, uint32_t components, uint32_t type, uint32_t normalized, uint32_t extra) {
        out[count++] = {IGlFvfAttributeLocation(fvf, bit) + extra, components, type, normalized,
                        DdiFvfFieldOffset(fvf, bit) + 4 * extra};
    };
    // Fields follow the vertex's memory order, so every field sits where the engine wrote
    // it and its index is the location the programs declare.
    if (fvf & GR_FVF_POSITION) add(GR_FVF_POSITION, 3, GL_FLOAT, GL_FALSE, 0);
    if (fvf & GR_FVF_GROUP) add(GR_FVF_GROUP, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0);
    if (fvf & GR_FVF_NORMAL) add(GR_FVF_NORMAL, 3, GL_FLOAT, GL_FALSE, 0);
    if (fvf & GR_FVF_DIFFUSE) add(GR_FVF_DIFFUSE, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0);
    if (fvf & GR_FVF_TANGENT) add(GR_FVF_TANGENT, 3, GL_FLOAT, GL_FALSE, 0);
    if (fvf & GR_FVF_BITANGENT) add(GR_FVF_BITANGENT, 3, GL_FLOAT, GL_FALSE, 0);
    if (fvf & GR_FVF_TANGENT_FRAME)
        for (uint32_t k = 0; k < 3; ++k) add(GR_FVF_TANGENT_FRAME, 4, GL_UNSIGNED_BYTE, GL_TRUE, k);
    for (uint32_t k = 0; k < GR_FVF_TEXCOORD_SETS; ++k)
        if (fvf & (GR_FVF_TEXCOORD0 << k)) add(GR_FVF_TEXCOORD0 << k, 2, GL_FLOAT, GL_FALSE, 0);
    *stride = DdiFvfStride(fvf);
    return count;
}

uint32_t IGlFvfSetAttributes(GlContext*, uint32_t fvf, uint32_t baseOffset) {
    GlFvfAttribute attributes[GL_FVF_MAX_ATTRIBUTES];
    uint32_t stride = 0;
    uint32_t count = IGlFvfGetAttributes(fvf, attributes, &stride);
    for (uint32_t i = 0; i < count; ++i) {
        const GlFvfAttribute& a = attributes[i];
        glEnableVertexAttribArray(a.index);
        glVertexAttribPointer(a.index, (GLint)a.components, a.type, (GLboolean)a.normalized, (GLsizei)stride,
                              (const void*)(uintptr_t)(baseOffset + a.offset));
    }
    return glGetError();
}

uint32_t IGlFvfInstanceLocation(uint32_t fvf) {
    // One bit above the 16-bit word, so every field counts as below it and a frame's extra 2 is
    // included.
    constexpr uint32_t PAST_EVERY_FIELD = 0x10000;
    return IGlFvfAttributeLocation(fvf & 0xFFFF, PAST_EVERY_FIELD);
}

uint32_t IGlFvfSetInstanceAttributes(uint32_t fvf, uint32_t baseOffset) {
    const uint32_t first = IGlFvfInstanceLocation(fvf);
    // Tightly packed, these rows start at bytes 0, 16, 32, 48 and 60.
    static const uint32_t s_components[GL_FVF_INSTANCE_ATTRIBUTES] = {4, 4, 4, 3, 3};
    uint32_t offset = baseOffset;
    for (uint32_t k = 0; k < GL_FVF_INSTANCE_ATTRIBUTES; ++k) {
        glEnableVertexAttribArray(first + k);
        glVertexAttribPointer(first + k, (GLint)s_components[k], GL_FLOAT, GL_FALSE,
                              (GLsizei)(DDI_INSTANCE_FLOATS * sizeof(float)), (const void*)(uintptr_t)offset);
        // The divisor stays with the vertex array object; IGlFvfSetAttributes does not reset it.
        glVertexAttribDivisor(first + k, 1);
        offset += s_components[k] * (uint32_t)sizeof(float);
    }
    return glGetError();
}

}  // namespace IGles3
