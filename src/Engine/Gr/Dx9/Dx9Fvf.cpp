/*
 * Turns engine vertex-format words into Direct3D FVF codes and makes such codes current on a
 * device. Plain codes go straight to SetFVF; codes with tangent bits, and all instanced draws, go
 * through a vertex declaration laid out by IDxFvfDeclaration. The declarations are created on
 * first use and kept in context->fvfCache until IDxFvfDestroyCache releases them, after which the
 * next set call starts a new cache.
 */
#include "Engine/Gr/Dx9/Dx9Fvf.h"

#include <unordered_map>

#include "Base/Rtl/Err.h"
#include "Engine/Gr/Ddi/DdiFvf.h"
#include "Engine/Gr/Dx9/Dx9Internal.h"

namespace IDx9 {

namespace {

struct FvfBits {
    uint32_t engine;
    uint32_t direct3d;
};
// In this order: position with group before position alone.
constexpr FvfBits FVF_TABLE[] = {
    {GR_FVF_POSITION | GR_FVF_GROUP, DX_FVF_XYZB1 | DX_FVF_LASTBETA_D3DCOLOR},
    {GR_FVF_POSITION, DX_FVF_XYZ},
    {GR_FVF_NORMAL, DX_FVF_NORMAL},
    {GR_FVF_TANGENT, DX_FVF_TANGENT},
    {GR_FVF_BITANGENT, DX_FVF_BITANGENT},
    {GR_FVF_DIFFUSE, DX_FVF_DIFFUSE},
    {GR_FVF_TANGENT_FRAME, DX_FVF_TANGENT_FRAME},
};

}  // namespace

uint32_t IDxFvfFromGrFvf(uint32_t grFvf) {
    if (grFvf & GR_FVF_TANGENT_FRAME)
        ASSERT_TEXT(!(grFvf & (GR_FVF_NORMAL | GR_FVF_TANGENT | GR_FVF_BITANGENT)),
                    "!(grfvf & (GR_FVF_NORMAL | GR_FVF_TANGENT | GR_FVF_BITANGENT))");
    // The texture-set count is a number, not a flag, so it is taken out here and moved to its own
    // field of the code; left in, it would trip the final assertion.
    uint32_t currFlag = grFvf & ~GR_FVF_TEXCOORDS(GR_FVF_TEXCOORD_SETS);
    uint32_t code = GR_FVF_TEXCOORD_COUNT(grFvf) << DX_FVF_TEXCOUNT_SHIFT;
    for (const FvfBits& entry : FVF_TABLE) {
        // An entry matches only with all its bits present and then consumes them. Were position
        // alone tried first, it would take the position bit and leave the group bit unmatched.
        if ((currFlag & entry.engine) != entry.engine) continue;
        code |= entry.direct3d;
        currFlag &= ~entry.engine;
    }
    ASSERT(!currFlag);
    return code;
}

// Each element starts where the previous one ended. Position, diffuse and one texture set give
// offsets 0, 12 and 16, and the answer is 4 with the end mark. out needs room for
// DX_DECL_MAX_ELEMENTS.
uint32_t IDxFvfDeclaration(uint32_t dxFvf, uint32_t caps, DxDeclElement* out) {
    uint32_t count = 0;
    uint16_t offset = 0;
    auto add = [&](uint8_t type, uint8_t usage, uint8_t usageIndex, uint16_t bytes) {
        out[count++] = {0, offset, type, 0, usage, usageIndex};
        offset = (uint16_t)(offset + bytes);
    };
    add(DX_DECLTYPE_FLOAT3, DX_DECLUSAGE_POSITION, 0, 12);
    // Both types take 4 bytes, so the capability changes how the indices are read but not the
    // offsets after them.
    if ((dxFvf & DX_FVF_POSITION_MASK) == DX_FVF_XYZB1)
        add((caps & DX_CAPS_UBYTE4) ? DX_DECLTYPE_UBYTE4 : DX_DECLTYPE_D3DCOLOR, DX_DECLUSAGE_BLENDINDICES, 0, 4);
    if (dxFvf & DX_FVF_NORMAL) add(DX_DECLTYPE_FLOAT3, DX_DECLUSAGE_NORMAL, 0, 12);
    if (dxFvf & DX_FVF_DIFFUSE) add(DX_DECLTYPE_D3DCOLOR, DX_DECLUSAGE_COLOR, 0, 4);
    if (dxFvf & DX_FVF_TANGENT) add(DX_DECLTYPE_FLOAT3, DX_DECLUSAGE_TANGENT, 0, 12);
    if (dxFvf & DX_FVF_BITANGENT) add(DX_DECLTYPE_FLOAT3, DX_DECLUSAGE_BINORMAL, 0, 12);
    if (dxFvf & DX_FVF_TANGENT_FRAME) {
        add(DX_DECLTYPE_D3DCOLOR, DX_DECLUSAGE_NORMAL, 0, 4);
        add(DX_DECLTYPE_D3DCOLOR, DX_DECLUSAGE_TANGENT, 0, 4);
        add(DX_DECLTYPE_D3DCOLOR, DX_DECLUSAGE_BINORMAL, 0, 4);
    }
    uint32_t sets = (dxFvf >> DX_FVF_TEXCOUNT_SHIFT) & 0xF;
    // The 4-bit field can say up to 15; the second bound keeps the elements within the caller's
    // array.
    for (uint32_t i = 0; i < sets && i < GR_FVF_TEXCOORD_SETS; ++i)
        add(DX_DECLTYPE_FLOAT2, DX_DECLUSAGE_TEXCOORD, (uint8_t)i, 8);
    out[count++] = {0xFF, 0, DX_DECLTYPE_UNUSED, 0, 0, 0};
    return count;
}

}  // namespace IDx9

// The vertex-declaration cache: one declaration per code with the back end's tangent bits,
// made on first use and dropped with the default-pool resources (before every reset and at
// destruction).
struct IDx9::IDxFvfCache {
    std::unordered_map<uint32_t, D9VertexDeclaration*> declarations;
    // Kept apart because one code needs two different declarations, with and without the stream-1
    // rows.
    std::unordered_map<uint32_t, D9VertexDeclaration*> instanced;  // by the stream-0 code
};

void IDx9::IDxFvfSet(DxContext* context, uint32_t dxFvf) {
    if (!(dxFvf & DX_FVF_DECLARATION_BITS)) {
        DX_CHECK(context->device->SetFVF(dxFvf));
        return;
    }
    ASSERT_TEXT(!(dxFvf & DX_FVF_TANGENT_FRAME) || !(dxFvf & (DX_FVF_NORMAL | DX_FVF_TANGENT | DX_FVF_BITANGENT)),
        "!(fvf & D3DFVF_TANGENT_FRAME) || !(fvf & (D3DFVF_NORMAL | D3DFVF_TANGENT | D3DFVF_BITANGENT))");
    if (!context->fvfCache)
        context->fvfCache = new IDxFvfCache;
    // The lookup inserts a null entry for a new code, and the reference lets
    // CreateVertexDeclaration fill that entry in place.
    D9VertexDeclaration*& declaration = context->fvfCache->declarations[dxFvf];
    if (!declaration) {
        DxDeclElement elements[DX_DECL_MAX_ELEMENTS];
        const uint32_t count = IDxFvfDeclaration(dxFvf, context->adapter.caps, elements);
        D9VertexElement device[DX_DECL_MAX_ELEMENTS];
        for (uint32_t i = 0; i < count; ++i)
            device[i] = {elements[i].stream, elements[i].offset, elements[i].type, elements[i].method,
                elements[i].usage, elements[i].usageIndex};
        D9_RESULT result = context->device->CreateVertexDeclaration(device, &declaration);
        if (D9Failed(result)) {
            // The null entry must go, since IDxFvfDestroyCache calls Release on each one untested.
            // The reference is dead after this line.
            context->fvfCache->declarations.erase(dxFvf);
            DX_CHECK(result);
            return;
        }
    }
    DX_CHECK(context->device->SetVertexDeclaration(declaration));
}

// Takes the declaration path even for codes without tangent bits, because an FVF code describes a
// single stream only.
void IDx9::IDxFvfSetInstanced(DxContext* context, uint32_t dxFvf) {
    if (!context->fvfCache)
        context->fvfCache = new IDxFvfCache;
    D9VertexDeclaration*& declaration = context->fvfCache->instanced[dxFvf];
    if (!declaration) {
        DxDeclElement elements[DX_DECL_MAX_INSTANCED_ELEMENTS];
        // With the end mark left out of the count, the first instance row overwrites it, and a new
        // mark follows the fifth row.
        uint32_t count = IDxFvfDeclaration(dxFvf, context->adapter.caps, elements) - 1;  // less the end mark
        static const uint8_t s_types[5] = {DX_DECLTYPE_FLOAT4, DX_DECLTYPE_FLOAT4, DX_DECLTYPE_FLOAT4,
            DX_DECLTYPE_FLOAT3, DX_DECLTYPE_FLOAT3};
        uint16_t offset = 0;
        // The rows start at 0, 16, 32, 48 and 60, which makes 72 bytes per instance. Their usage
        // indices 8 to 12 lie above those of the vertex's own texture sets.
        for (uint32_t k = 0; k < 5; ++k) {
            elements[count++] = {1, offset, s_types[k], 0, DX_DECLUSAGE_TEXCOORD,
                static_cast<uint8_t>(DX_INSTANCE_USAGE_INDEX + k)};
            offset = static_cast<uint16_t>(offset + (s_types[k] == DX_DECLTYPE_FLOAT4 ? 16 : 12));
        }
        elements[count++] = {0xFF, 0, DX_DECLTYPE_UNUSED, 0, 0, 0};
        D9VertexElement device[DX_DECL_MAX_INSTANCED_ELEMENTS];
        for (uint32_t i = 0; i < count; ++i)
            device[i] = {elements[i].stream, elements[i].offset, elements[i].type, elements[i].method,
                elements[i].usage, elements[i].usageIndex};
        D9_RESULT result = context->device->CreateVertexDeclaration(device, &declaration);
        if (D9Failed(result)) {
            context->fvfCache->instanced.erase(dxFvf);
            DX_CHECK(result);
            return;
        }
    }
    DX_CHECK(context->device->SetVertexDeclaration(declaration));
}

// Must run before a device reset, which Direct3D 9 refuses while declarations are still held. A
// second call finds a null cache and does nothing.
void IDx9::IDxFvfDestroyCache(DxContext* context) {
    if (!context->fvfCache)
        return;
    for (auto& [code, declaration] : context->fvfCache->instanced)
        declaration->Release();
    for (auto& [code, declaration] : context->fvfCache->declarations)
        declaration->Release();
    delete context->fvfCache;
    context->fvfCache = nullptr;
}
