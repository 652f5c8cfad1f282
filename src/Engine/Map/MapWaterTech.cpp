// The water techniques' resources: which textures each one reads, its materials (layered
// passes for techniques 1 and 2, the water programs for 3 and 4) and the textures made for
// them, released together when the disc is rebuilt.
#include <iterator>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Gr/GrMatImage.h"
#include "Engine/Map/MapWater.h"
#include "MapPrograms.h"

// Keeps a water surface's textures in step with the chosen technique and builds the material that
// draws it. MapWaterBuildMaterial first has MapWaterPrepareTextures make missing textures and drop
// those the technique does not use, then hands the handles to one builder per kind of technique. A
// null handle means "not made yet" throughout, so repeated calls reuse what exists. The compiled
// programs are file statics shared by all surfaces. A name's position in this first list is its
// register number, which ImageData relies on when it picks names by index.
const char* const MAP_WATER_PROGRAM_CONSTANT_NAMES[MAP_WATER_PROGRAM_CONSTANTS] = {
    "grWorldViewProjT0", "grWorldViewProjT1", "grWorldViewProjT2", "grWorldViewProjT3", "grWorldViewT0",
    "grWorldViewT1",     "grWorldViewT2",     "grZhot",            "grTexTrans0T0",     "grTexTrans0T1",
    "grTexTrans1T0",     "grTexTrans1T1",     "grTexTrans1T2",     "grTexTrans3T0",     "grTexTrans3T1",
    "grWorldT0",         "grWorldT1",         "grWorldT2",         "grCamera",          "waterFresnel",
    "waterPattern",      "waterAbsorption",   "grFogColor",        "grOne",             "waterSpecularColor",
    "grTexTrans2T0",     "grTexTrans2T1",     "waterBump",
};

// One row per technique, indexed by its number. MapWaterPrepareTextures reads the flags both ways:
// true makes a missing texture, false releases an existing one. A row must therefore agree with
// the textures its builder passes on, or the builder hands over a null handle.
const MapWaterTechniqueUse MAP_WATER_TECHNIQUE_USE[MAP_WATER_TECHNIQUES] = {
    {false, false, false, false, false, false, {true, false, false, false}, false},
    {true, true, true, false, false, false, {true, true, true, false}, false},
    {true, true, false, true, false, false, {true, true, true, false}, false},
    {true, false, false, true, true, false, {true, true, true, false}, true},
    {true, false, false, true, true, true, {true, true, true, true}, true},
};

namespace {

constexpr uint32_t MAP_WATER_GREY = 0xFF808080;
constexpr uint32_t MAP_WATER_BLACK = 0xFF000000;
// The plain pattern, modulated by the disc's colour, covers what lies below by one minus the
// colour's alpha; an opaque colour is dropped by the op's alpha test, leaving the view to the
// reflection. Coordinates generated from the position and moved by matrix 0.
constexpr uint32_t MAP_WATER_PATTERN_OP = 8;
constexpr uint32_t MAP_WATER_PATTERN_FLAGS = 0xE12;
constexpr uint32_t MAP_WATER_PROGRAM_PIXEL = 0, MAP_WATER_PROGRAM_VERTEX = 1;
constexpr int32_t NONE = -1;

HGrMaterialProgram s_vertexProgram, s_pixelProgram[2];

// Clearing the handle after closing it makes a second call harmless and lets
// MapWaterPrepareTextures see that the texture has to be made again.
template <typename H>
void Release(H& handle) {
    if (handle) HandleClose(HandleOf(handle));
    handle = nullptr;
}

// Expands to two arguments, the token array and its length in tokens. std::size needs the real
// array, so a pointer will not compile here.
#define MAP_WATER_PROGRAM(name) MapPrograms::name, (uint32_t)std::size(MapPrograms::name)

HGrMaterialProgram Program(uint32_t kind, const uint32_t* tokens, uint32_t count) {
    // The size goes in as bytes, four to a token, while the macro counts tokens.
    return GrMaterialProgramCreate(kind, 4 * count, tokens, MAP_WATER_PROGRAM_CONSTANTS,
                                   MAP_WATER_PROGRAM_CONSTANT_NAMES);
}

// Without programs given as programs, the first pass as a material image. The back end fills
// the transform and the camera under its own names; the water sets the rest on the device.
const std::vector<uint8_t>& ImageData() {
    static std::vector<uint8_t> s_image;
    // Nothing in the image depends on a surface, so it is built once and every later call returns
    // the same bytes.
    if (!s_image.empty()) return s_image;
    // The transform fills four registers from 0, the places of grWorldViewProjT0 to T3 in the name
    // list; the camera takes 18, where that list has grCamera.
    std::vector<GrMatImageConst> vertex = {{"grWorldViewProj", 0, 4}, {"grCameraPosition", 18}};
    std::vector<GrMatImageConst> pixel;
    // These are the two rows each of grTexTrans0, grTexTrans3 and grTexTrans2.
    for (uint32_t reg : {8u, 9u, 13u, 14u, 25u, 26u}) vertex.push_back({MAP_WATER_PROGRAM_CONSTANT_NAMES[reg], reg});
    // The pixel side takes waterFresnel, waterPattern, waterAbsorption and waterBump.
    for (uint32_t reg : {19u, 20u, 21u, 27u}) pixel.push_back({MAP_WATER_PROGRAM_CONSTANT_NAMES[reg], reg});
    // Source alpha over inverse source alpha (render states 19, 20 and 27 of the first mask
    // word, values lowest state first).
    static const uint32_t BLEND_OVER[] = {1u << 19 | 1u << 20 | 1u << 27, 0, 5, 6, 1};
    GrMatImageRecipe image{};
    // The recipe points into the local vectors, so they must be complete before this and stay
    // unchanged until the image is built.
    image.pixel = {MAP_WATER_PROGRAM(PS_WATER), pixel.data(), (uint32_t)pixel.size()};
    image.vertex = {MAP_WATER_PROGRAM(VS_WATER), vertex.data(), (uint32_t)vertex.size()};
    image.textures = 4;
    image.renderStates = BLEND_OVER;
    image.renderStateCount = (uint32_t)std::size(BLEND_OVER);
    image.address = GR_MAT_IMAGE_ADDRESS_WRAP;
    image.texArrayRange = 1;
    image.texTransformRange = 3;
    image.sortCode = 9;
    s_image = GrMatImageBuild(image);
    return s_image;
}

// The flat arrays run pass after pass, split by stageCount: entries 0 and 1 are the reflection and
// the colour, entries 2 and 3 the pattern and this layer's noise. Only the noise texture differs
// between layers.
HGrMaterial BuildNoiseLayer(MapWaterSurface* w, uint32_t layer) {
    const uint32_t bufferOp[2] = {7, 7}, stageCount[2] = {2, 2};
    const uint32_t arg[4] = {9, 3, 265, 9}, colorOp[4] = {0, 13, 13, 14}, alphaOp[4] = {0, 0, 0, 0};
    const uint32_t texFlags[4] = {0x1980, 0x600, 0xE00, 0xE00};
    const int32_t array[4] = {NONE, -2, NONE, NONE}, transform[4] = {1, NONE, 0, 2};
    const HGrTexture textures[4] = {w->reflectTarget, w->colourTexture, w->patternTexture, w->noiseTexture[layer]};
    return GrMaterialCreateMultipass(2, bufferOp, stageCount, 4, arg, textures, colorOp, alphaOp, texFlags, array,
                                     transform, 0, MAP_WATER_SORT_ORDER);
}

// With stage counts 3 and 2, entries 0 to 2 form the first pass and 3 to 4 the second. The
// perturbation texture is listed twice, with matrix 2 both times, because it leads each pass,
// ahead of the reflection in one and the pattern in the other.
HGrMaterial BuildBump(MapWaterSurface* w) {
    const uint32_t bufferOp[2] = {7, 7}, stageCount[2] = {3, 2};
    const uint32_t arg[5] = {9, 9, 3, 1, 771}, colorOp[5] = {23, 0, 13, 23, 13}, alphaOp[5] = {16, 0, 0, 16, 13};
    const uint32_t texFlags[5] = {0xE00, 0x1980, 0x600, 0xE00, 0xE00};
    const int32_t array[5] = {NONE, NONE, -2, NONE, NONE}, transform[5] = {2, 1, NONE, 2, 0};
    const HGrTexture textures[5] = {w->perturbationTexture, w->reflectTarget, w->colourTexture,
                                    w->perturbationTexture, w->patternTexture};
    return GrMaterialCreateMultipass(2, bufferOp, stageCount, 5, arg, textures, colorOp, alphaOp, texFlags, array,
                                     transform, 0, MAP_WATER_SORT_ORDER);
}

HGrMaterial BuildFresnel(MapWaterSurface* w, uint32_t technique, uint32_t caps) {
    // Without program support, techniques 3 and 4 get the same single-pass material; the specular
    // texture is not part of it.
    if (!(caps & MAP_WATER_CAP_PROGRAMS)) {
        const HGrTexture textures[4] = {w->perturbationTexture, w->reflectTarget, w->fresnelTexture,
                                        w->patternTexture};
        // Three matrices for four textures: the fresnel table has none, as in the transform array
        // further down.
        const int32_t transforms[3] = {2, 1, 0};
        const std::vector<uint8_t>& data = ImageData();
        return GrMaterialCreateFromData((uint32_t)data.size(), data.data(), 4, textures, 3, transforms, 1);
    }
    // The three programs are made together, so the vertex program's handle stands for all of them.
    // Releasing a technique leaves them alone.
    if (!s_vertexProgram) {
        s_vertexProgram = Program(MAP_WATER_PROGRAM_VERTEX, MAP_WATER_PROGRAM(VS_WATER));
        s_pixelProgram[0] = Program(MAP_WATER_PROGRAM_PIXEL, MAP_WATER_PROGRAM(PS_WATER));
        s_pixelProgram[1] = Program(MAP_WATER_PROGRAM_PIXEL, MAP_WATER_PROGRAM(PS_WATER_SPOT));
    }
    const HGrMaterialProgram vertex[2] = {s_vertexProgram, s_vertexProgram};
    // Splits the seven entries below: 0 to 3 belong to the water pass, 4 to 6 to the spot pass.
    // All the per-texture arrays must keep that order.
    const uint32_t textureCount[2] = {4, 3};
    const HGrTexture textures[7] = {w->perturbationTexture, w->reflectTarget, w->fresnelTexture, w->patternTexture,
                                    w->perturbationTexture, w->specularTexture, w->fresnelTexture};
    const uint32_t texFlags[7] = {0xE00, 0x801980, 0x180, 0x800E00, 0xE00, 0x801980, 0x180};
    const int32_t array[7] = {NONE, NONE, NONE, NONE, NONE, NONE, NONE};
    const int32_t transform[7] = {2, 1, NONE, 0, 2, 3, NONE};
    const uint32_t frameBlend[2] = {11, 3};
    // Technique 3 asks for one pass, so the second half of each array matters only to technique 4.
    return GrMaterialCreateWithProgram(technique == 4 ? 2 : 1, s_pixelProgram, vertex, textureCount, textures,
                                       texFlags, array, transform, frameBlend, 1, MAP_WATER_SORT_ORDER);
}

}  // namespace

void MapWaterPrepareTextures(MapWaterSurface* w, uint32_t technique) {
    ASSERT(technique < MAP_WATER_TECHNIQUES);
    const MapWaterTechniqueUse& use = MAP_WATER_TECHNIQUE_USE[technique];
    // Made whatever the technique, since all the builders read the pattern; without a name it is
    // opaque black.
    if (!w->patternTexture)
        w->patternTexture =
            w->patternName ? GrTextureCreateFromFile(w->patternName, 0) : GrTextureCreateColor(&MAP_WATER_BLACK);
    if (use.colour && !w->colourTexture)
        w->colourTexture = GrTextureCreateColorEx(&w->colour, GR_TEXTURE_ENABLE_MODIFICATION);
    if (!use.colour) Release(w->colourTexture);
    if (use.fresnel && !w->fresnelTexture) w->fresnelTexture = MapWaterCreateTexture(MAP_WATER_TEX_FRESNEL);
    if (!use.fresnel) Release(w->fresnelTexture);
    if (use.specular && !w->specularTexture) w->specularTexture = MapWaterCreateTexture(MAP_WATER_TEX_SPECULAR);
    if (!use.specular) Release(w->specularTexture);
    if (use.perturbation && !w->perturbationTexture)
        w->perturbationTexture = w->perturbationName ? GrTextureCreateFromFile(w->perturbationName, 0)
                                                     : MapWaterCreateTexture(MAP_WATER_TEX_PERTURBATION);
    if (!use.perturbation) Release(w->perturbationTexture);
    for (uint32_t layer = 0; layer < MAP_WATER_NOISE_LAYERS; ++layer) {
        HGrTexture& noise = w->noiseTexture[layer];
        if (!use.noise) Release(noise);
        else if (!noise)
            // A layer without a name is grey: a chunk may list fewer names than layers.
            noise = w->noise[layer] ? GrTextureCreateFromFile(w->noise[layer], 0) : GrTextureCreateColor(&MAP_WATER_GREY);
    }
    // An existing target is kept as it is, even if the reflection size has changed;
    // MapWaterMakeReflectTarget has to be called to replace it.
    if (!use.reflection) Release(w->reflectTarget);
    else if (!w->reflectTarget) MapWaterMakeReflectTarget(w);
}

// The textures must be prepared before a builder runs, because the builders copy the handles as
// they stand. The layer matters only to technique 1, the caps only to 3 and 4.
HGrMaterial MapWaterBuildMaterial(MapWaterSurface* w, uint32_t technique, uint32_t layer, uint32_t caps) {
    MapWaterPrepareTextures(w, technique);
    // Reached when the reflection's width or height is zero, for instance; the caller gets null,
    // while the other textures stay made.
    if (MAP_WATER_TECHNIQUE_USE[technique].reflection && !w->reflectTarget) return nullptr;
    switch (technique) {
        case 0: {
            const uint32_t op = MAP_WATER_PATTERN_OP, flags = MAP_WATER_PATTERN_FLAGS;
            const int32_t array = NONE, matrix = 0;
            return GrMaterialCreate(1, &w->patternTexture, &op, &flags, &array, &matrix, 0, MAP_WATER_SORT_ORDER);
        }
        case 1: return BuildNoiseLayer(w, layer);
        case 2: return BuildBump(w);
        case 3:
        case 4: return BuildFresnel(w, technique, caps);
        default: FATAL_SWITCH(technique);
    }
}

// The pattern texture and the reflection target are kept, so a following build can reuse them.
void MapWaterReleaseTechnique(MapWaterSurface* w) {
    for (HGrMaterial& m : w->material) Release(m);
    Release(w->colourTexture);
    Release(w->fresnelTexture);
    Release(w->perturbationTexture);
    Release(w->specularTexture);
    for (HGrTexture& t : w->noiseTexture) Release(t);
}

// The old target goes first, so a zero width or height leaves the handle null rather than stale.
void MapWaterMakeReflectTarget(MapWaterSurface* w) {
    Release(w->reflectTarget);
    if (w->reflectWidth && w->reflectHeight)
        w->reflectTarget = GrTextureCreateRenderTarget({w->reflectWidth, w->reflectHeight}, false);
}
