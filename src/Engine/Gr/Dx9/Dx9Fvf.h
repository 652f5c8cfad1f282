// Vertex formats on Direct3D 9: the engine's vertex-format word as a Direct3D FVF code, and
// the vertex declaration a code with the back end's own tangent bits is drawn through.
// Pure functions: any thread. Setting a code on the device and caching its declaration
// belong to the device.
#pragma once

#include <cstdint>

#include "Engine/Gr/Dx9/Dx9ShaderGen.h"

namespace IDx9 {

constexpr uint32_t DX_FVF_LASTBETA_D3DCOLOR = 0x8000;
// Codes with any of these bits go through a vertex declaration: the fixed-function FVF
// has no tangents.
constexpr uint32_t DX_FVF_DECLARATION_BITS = DX_FVF_TANGENT | DX_FVF_BITANGENT | DX_FVF_TANGENT_FRAME;
// Device capability bit: blend indices may be UBYTE4.
constexpr uint32_t DX_CAPS_UBYTE4 = 0x4000000;

// One element of a vertex declaration, as the device takes it.
struct DxDeclElement {
    uint16_t stream;
    uint16_t offset;
    uint8_t type;
    uint8_t method;
    uint8_t usage;
    uint8_t usageIndex;
};
enum : uint8_t {
    DX_DECLTYPE_FLOAT2 = 1,
    DX_DECLTYPE_FLOAT3 = 2,
    DX_DECLTYPE_FLOAT4 = 3,
    DX_DECLTYPE_D3DCOLOR = 4,
    DX_DECLTYPE_UBYTE4 = 5,
    DX_DECLTYPE_UNUSED = 17,
};
enum : uint8_t {
    DX_DECLUSAGE_POSITION = 0,
    DX_DECLUSAGE_BLENDINDICES = 2,
    DX_DECLUSAGE_NORMAL = 3,
    DX_DECLUSAGE_TEXCOORD = 5,
    DX_DECLUSAGE_TANGENT = 6,
    DX_DECLUSAGE_BINORMAL = 7,
    DX_DECLUSAGE_COLOR = 10,
};
// Position, blend indices, normal, colour, tangent, bitangent, three frame words, eight
// texture sets and the end mark.
constexpr uint32_t DX_DECL_MAX_ELEMENTS = 17;
// With an instanced draw's five rows on stream 1.
constexpr uint32_t DX_DECL_MAX_INSTANCED_ELEMENTS = DX_DECL_MAX_ELEMENTS + 5;

// The Direct3D FVF code of an engine format word. Bits no table entry takes are fatal
// ("currFlag"), and so is a packed frame beside a normal, tangent or bitangent.
uint32_t IDxFvfFromGrFvf(uint32_t grFvf);
// The declaration of a code, with its end mark; answers the element count, end included.
// Fields lie in the engine's memory order (colour before tangent and bitangent), which is
// where the vertices were written. caps: the device's capability word.
uint32_t IDxFvfDeclaration(uint32_t dxFvf, uint32_t caps, DxDeclElement* out);

}  // namespace IDx9
