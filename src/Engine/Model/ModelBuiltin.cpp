/*
 * Turns the assembled shader programs into material images on demand. A table row gives the pixel
 * program, texture count, quad kind and blending; Build adds the matching vertex program,
 * constants and states, and the accessor keeps the bytes for later calls.
 */
#include "Engine/Model/ModelBuiltin.h"

#include <iterator>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Engine/Gr/GrMatImage.h"
#include "ModelPrograms.h"

const char* const MODEL_VERTEX_PROGRAM_CONSTANTS[MODEL_VERTEX_PROGRAM_CONSTANT_COUNT] = {
    "grConstColor", "mdlGlowExtrude", "grCamera",     "mdlGlowAnim",  "mdlGlowColor", "grZhot",
    "grViewProjT0", "grViewProjT1",   "grViewProjT2", "grViewProjT3", "grOne",        "grHalf"};

namespace {

// Expands to two initialisers, pointer then token count, so it fills two neighbouring fields; the
// name must be a real array for std::size.
#define MODEL_PROGRAM(name) ModelPrograms::name, (uint32_t)std::size(ModelPrograms::name)

struct Recipe {
    const uint32_t* pixel;
    uint32_t pixelCount;
    uint32_t textures;
    bool impostor;
    bool blended;
};

// Blending of the blended materials: source alpha over inverse source alpha (render states
// 19, 20 and 27 of the first mask word, values lowest state first).
const uint32_t BLEND_OVER[] = {1u << 19 | 1u << 20 | 1u << 27, 0, 5, 6, 1};

std::vector<uint8_t> Build(const Recipe& r) {
    std::vector<GrMatImageConst> vertexConsts;
    if (r.impostor) {
        // The quad is drawn by the back end's own transform and colour of each draw.
        vertexConsts.push_back({"grWorldViewProj", 0, 4});
        // The matrix takes registers 0 to 3, so the colour goes in 4.
        vertexConsts.push_back({"grModelColor", 4});
    } else {
        // The register is the index in the name table, so reordering that table would feed
        // VS_MODEL the wrong constants.
        for (uint32_t i = 0; i < MODEL_VERTEX_PROGRAM_CONSTANT_COUNT; ++i)
            vertexConsts.push_back({MODEL_VERTEX_PROGRAM_CONSTANTS[i], i});
    }
    // Zeroed first, so an opaque recipe keeps no render states and a count of 0.
    GrMatImageRecipe image{};
    image.pixel = {r.pixel, r.pixelCount, nullptr, 0};
    if (r.impostor)
        image.vertex = {MODEL_PROGRAM(VS_IMPOSTOR), vertexConsts.data(), (uint32_t)vertexConsts.size()};
    else
        image.vertex = {MODEL_PROGRAM(VS_MODEL), vertexConsts.data(), (uint32_t)vertexConsts.size()};
    image.textures = r.textures;
    if (r.blended) {
        image.renderStates = BLEND_OVER;
        image.renderStateCount = (uint32_t)std::size(BLEND_OVER);
    }
    image.address = r.impostor ? GR_MAT_IMAGE_ADDRESS_CLAMP : GR_MAT_IMAGE_ADDRESS_WRAP;
    image.texArrayRange = r.impostor ? 1 : 2;
    image.sortCode = r.blended ? 9 : 1;  // sort orders 15 and 2
    return GrMatImageBuild(image);
}

// Indexed by ModelBuiltinMaterial, so the rows must keep the order of that enum.
const Recipe RECIPES[MODEL_BUILTIN_MATERIALS] = {
    {MODEL_PROGRAM(PS_TWO_LAYER_OPAQUE_M0), 2, false, false},
    {MODEL_PROGRAM(PS_TWO_LAYER_OPAQUE_M1), 2, false, false},
    {MODEL_PROGRAM(PS_TWO_LAYER_BLEND_M0), 2, false, true},
    {MODEL_PROGRAM(PS_TWO_LAYER_BLEND_M1), 2, false, true},
    {MODEL_PROGRAM(PS_THREE_LAYER_M1), 3, false, false},
    {MODEL_PROGRAM(PS_IMPOSTOR), 1, true, true},
};

}  // namespace

const uint8_t* ModelBuiltinMaterialData(uint32_t material, uint32_t* bytes) {
    ASSERT(material < MODEL_BUILTIN_MATERIALS);
    static std::vector<uint8_t> s_images[MODEL_BUILTIN_MATERIALS];
    std::vector<uint8_t>& image = s_images[material];
    // An empty vector means not built yet. Once filled it is not touched again, so the returned
    // pointer stays valid; the unguarded fill relies on one calling thread.
    if (image.empty()) image = Build(RECIPES[material]);
    *bytes = (uint32_t)image.size();
    return image.data();
}

const uint32_t* ModelBuiltinVertexProgram(uint32_t* tokenCount) {
    *tokenCount = (uint32_t)std::size(ModelPrograms::VS_MODEL);
    return ModelPrograms::VS_MODEL;
}
