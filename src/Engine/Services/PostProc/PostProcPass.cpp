/*
 * Runs full-target image passes on the GPU: each public call uploads its shader constants, gets a
 * textured model from a per-slot cache and draws it into the target. Control ends in Draw, usually
 * through OneTexturePass or Composite, which ask PassModel for the model before the target is
 * switched. The cache, the two shared geosets and the active target and depth globals persist
 * between calls, so a repeated pass with the same inputs creates nothing. Constants must be set
 * before the draw that reads them. PassCacheFree drops the cached objects, and the next pass
 * builds them again.
 */
#include <cmath>
#include <numbers>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Engine/Gr/Ddi/DdiFvf.h"
#include "Engine/Gr/GrBatch.h"
#include "Engine/Gr/GrGeoset.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Services/PostProc/PostProc.h"
#include "Engine/Services/PostProc/PostProcInternal.h"

// The passes: each sets its named constants, takes its cached full-target model (its
// material rebuilt only when its input surfaces changed), switches the target and draws.

using namespace IPostProc;

namespace {

// Cache slots by pass; a slot always uses the same geometry.
enum PassIndex : uint32_t {
    // Add, screen, saturation and tint all share this slot. Going from one to another changes the
    // material data address, so the material is replaced while the model stays.
    PASS_COMPOSITE = 0,
    PASS_DISTORT = 1,  // the grid
    PASS_BLUR_H = 2,
    PASS_BLUR_V = 3,
    PASS_COPY = 6,
    PASS_EXTRACT = 8,  // also the high-quality downsample
    PASS_UPSAMPLE = 9,
    PASS_ANTIALIAS = 10,
    PASS_MOTION_BLUR = 12,
    PASS_TRANSFER = 14,
    PASS_AMBIENT_OCCLUSION = 15,
    // Sizes s_passes, so it must stay above every slot number; the numbers skipped are simply
    // records that stay empty.
    PASS_SLOTS = 16
};

// What a cached model was built from. PassModel compares these fields with the new request, so
// anything else that comes to affect the material must be added here and to that comparison.
struct PassRecord {
    const uint8_t* data;  // the material data the model's material was made from
    HGrModel model;
    uint32_t grid;
    HGrTexture textures[2];
};

PassRecord s_passes[PASS_SLOTS];
HGrGeoset s_quad;
HGrGeoset s_grid;

// The warp's grid: 40 x 40 vertices over the unit square, two triangles a cell.
constexpr uint32_t GRID_SIDE = 40;

// Two triangles, 0 1 2 and 2 1 3, share the diagonal from (1, 0) to (0, 1) and cover the unit
// square. Made on first use and shared by every slot but PASS_DISTORT.
void MakeQuad() {
    if (s_quad) return;
    const float vertices[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    const uint16_t indices[] = {0, 1, 2, 2, 1, 3};
    s_quad = GrGeosetCreate(4, GR_FVF_POSITION, vertices, 6, indices, 0);
}

// Dividing by GRID_SIDE - 1 puts the last row and column exactly at 1, so the grid covers the same
// square as the quad. The 1600 vertices fit 16-bit indices; a side above 256 would not.
void MakeGrid() {
    if (s_grid) return;
    std::vector<float> vertices;
    vertices.reserve(GRID_SIDE * GRID_SIDE * 3);
    for (uint32_t r = 0; r < GRID_SIDE; ++r)
        for (uint32_t c = 0; c < GRID_SIDE; ++c) {
            vertices.push_back((float)c / (float)(GRID_SIDE - 1));
            vertices.push_back((float)r / (float)(GRID_SIDE - 1));
            vertices.push_back(0.0f);
        }
    std::vector<uint16_t> indices;
    indices.reserve((GRID_SIDE - 1) * (GRID_SIDE - 1) * 6);
    for (uint32_t r = 0; r + 1 < GRID_SIDE; ++r)
        for (uint32_t c = 0; c + 1 < GRID_SIDE; ++c) {
            const uint16_t a = (uint16_t)(GRID_SIDE * r + c);
            // For row 1, column 2, a is 42 and the cell's triangles are 42 43 82 and 82 43 83, the
            // same winding as the quad's.
            for (uint32_t i : {0u, 1u, GRID_SIDE, GRID_SIDE, 1u, GRID_SIDE + 1}) indices.push_back((uint16_t)(a + i));
        }
    s_grid = GrGeosetCreate(GRID_SIDE * GRID_SIDE, GR_FVF_POSITION, vertices.data(), (uint32_t)indices.size(),
                            indices.data(), 0);
}

// Returns the slot's model, reusing it while the material data and textures match. Takes one or
// two textures, as a record has room for no more, and textures[0] is read in every case.
HGrModel PassModel(uint32_t index, uint32_t material, uint32_t texCount, const HGrTexture* textures) {
    const uint32_t grid = index == PASS_DISTORT;
    if (grid)
        MakeGrid();
    else
        MakeQuad();
    ASSERT(texCount);
    uint32_t bytes = 0;
    const uint8_t* data = MaterialData(material, &bytes);
    PassRecord& r = s_passes[index];
    // Data is compared by address, which works because MaterialData keeps one lasting image per
    // material. With one texture the second entry is ignored, so the caller's array may hold just
    // one.
    if (r.model && r.data == data && r.grid == grid && r.textures[0] == textures[0] &&
        (texCount < 2 || r.textures[1] == textures[1]))
        return r.model;
    HGrMaterial mat = GrMaterialCreateFromData(bytes, data, texCount, textures, 0, nullptr, 0x3E0);
    if (r.model) {
        GrModelSetMaterialAll(r.model, mat);
    } else {
        r.model = GrModelCreate(1, grid ? &s_grid : &s_quad, &mat, nullptr, nullptr);
        // Transforms 2, 1 and 0 are reset only when a slot's model is first made, and stay at
        // identity afterwards. A caller needing their earlier values must read them before coming
        // here.
        GrTransformIdentity(2);
        GrTransformIdentity(1);
        GrTransformIdentity(0);
        GrModelSetTransform(r.model, 0);
        GrModelSetFrustum(r.model);
    }
    // Closed on both paths, since the record keeps the model and not the material handle.
    HandleClose(HandleOf(mat));
    r.data = data;
    r.grid = grid;
    r.textures[0] = textures[0];
    // Stored as null for a one-texture material, so a later two-texture request in this slot
    // cannot match a leftover handle.
    r.textures[1] = texCount == 2 ? textures[1] : nullptr;
    return r.model;
}

// The index picks a handle from g_constants, which must be filled before any pass runs.
void SetConstant(uint32_t which, float x, float y, float z, float w) {
    const float value[4] = {x, y, z, w};
    GrDeviceSetShaderConstant(nullptr, g_constants[which], value);
}

// Gives the size of one texel in 0 to 1 coordinates: a 640 x 480 surface yields 0.0015625 and
// about 0.00208. Both dimensions must be nonzero.
void SetDimsInv(uint32_t which, uint32_t surface) {
    uint32_t w, h;
    PostProcGetDims(surface, &w, &h);
    SetConstant(which, 1.0f / (float)w, 1.0f / (float)h, 0.0f, 0.0f);
}

// The common end of every pass: the model drawn alone into the target, within a part of it
// when a viewport is given (set once the target is bound, whole again after the pass).
void Draw(HGrModel model, uint32_t target, const GrViewport* viewport = nullptr) {
    HGrTexture surface = PostProcGetSurface(target);
    // Passes draw without depth, so a bound depth surface forces a rebind even when the target is
    // already right. The globals are updated along with the switch, or the next comparison would
    // be against a stale target.
    if (surface != g_activeTarget || g_activeDepth) {
        GrDeviceEndSubFrame(nullptr);
        GrDeviceBeginSubFrame(nullptr, surface, surface == nullptr, nullptr);
        g_activeTarget = surface;
        g_activeDepth = nullptr;
    }
    if (viewport) GrDeviceSetViewport(nullptr, *viewport);
    GrDeviceDrawModels(nullptr, 1, &model, GR_DRAW_KEEP_DISTANCES);
    GrDeviceEndSubFrame(nullptr);
    if (viewport) GrDeviceSetViewport(nullptr, {0.0f, 0.0f, 1.0f, 1.0f});
}

void OneTexturePass(uint32_t index, uint32_t material, uint32_t source, uint32_t target,
                    const GrViewport* viewport = nullptr) {
    HGrTexture texture = PostProcGetSurface(source);
    Draw(PassModel(index, material, 1, &texture), target, viewport);
}

// ScreenViewport and ScreenDimsInv of a region of the source, as the chain's passes read them.
void SetRegion(uint32_t source, const uint32_t* region) {
    uint32_t sw, sh;
    PostProcGetDims(source, &sw, &sh);
    // With a 256 x 64 region of a 512 x 256 source this is (0, 0.75, 0.5, 1): the second value is
    // what the region's height leaves over, the third its share of the width.
    SetConstant(POST_CONST_SCREEN_VIEWPORT, 0.0f, 1.0f - (float)region[1] / (float)sh, (float)region[0] / (float)sw,
                1.0f);
    SetConstant(POST_CONST_SCREEN_DIMS_INV, 1.0f / (float)sw, 1.0f / (float)sh, 0.0f, 0.0f);
}

// Common body of the five composites; constants particular to one of them must be set by the
// caller beforehand. Texture order is fixed, scene first and bloom second.
void Composite(uint32_t material, uint32_t scene, uint32_t bloom, uint32_t target, float amount,
               uint32_t index = PASS_COMPOSITE) {
    SetDimsInv(POST_CONST_SCREEN_DIMS_INV, scene);
    SetDimsInv(POST_CONST_BLOOM_DIMS_INV, bloom);
    // Maps 0 to 0.008, 0.5 to 0.498 and 1 to 0.988, so the ends of the range are never passed on
    // exactly. SetSaturation uses the same mapping.
    const float a = amount * 0.98f + 0.008f;
    SetConstant(POST_CONST_BLOOM_AMOUNT, a, a, a, a);
    const HGrTexture textures[2] = {PostProcGetSurface(scene), PostProcGetSurface(bloom)};
    Draw(PassModel(index, material, 2, textures), target);
}

void SetSaturation(float saturation) {
    const float s = saturation * 0.98f + 0.008f;
    SetConstant(POST_CONST_SATURATION, s, s, s, s);
}

void SetTint(float tintAmount, float saturation, const float* color) {
    SetSaturation(saturation);
    SetConstant(POST_CONST_TINT_COLOR, color[0], color[1], color[2], tintAmount);
    // The complement is worked out here once per pass rather than per pixel; both constants carry
    // the tint amount in their fourth component.
    SetConstant(POST_CONST_TINT_COLOR_COMP, 1.0f - color[0], 1.0f - color[1], 1.0f - color[2], tintAmount);
}

}  // namespace

// The pointers are cleared as well as released, because MakeQuad, MakeGrid and PassModel take a
// non-null one as already built.
void IPostProc::PassCacheFree() {
    HandleRelease(HandleOf(s_quad));
    HandleRelease(HandleOf(s_grid));
    s_quad = nullptr;
    s_grid = nullptr;
    for (PassRecord& r : s_passes) {
        HandleRelease(HandleOf(r.model));
        r = PassRecord{};
    }
}

void PostProcCopy(uint32_t source, uint32_t target) {
    ASSERT_TEXT(source != POST_SURFACE_BACK_BUFFER_DEPTH, "source != POST_SURFACE_BACK_BUFFER_DEPTH");
    // The back buffer is copied by the device instead of being drawn as a texture. That path
    // cannot scale, hence the equal sizes, and it touches neither the constants nor the cache.
    if (source == POST_SURFACE_BACK_BUFFER) {
        uint32_t sw, sh, tw, th;
        PostProcGetDims(source, &sw, &sh);
        PostProcGetDims(target, &tw, &th);
        ASSERT_TEXT(sw == tw && sh == th, "GetDims(source) == GetDims(target)");
        GrDeviceEndSubFrame(nullptr);
        GrDeviceCopyToTexture(nullptr, PostProcGetSurface(target));
        return;
    }
    SetDimsInv(POST_CONST_SCREEN_DIMS_INV, source);
    OneTexturePass(PASS_COPY, POST_MAT_COPY, source, target);
}

// The two blur directions have separate slots, so alternating them between two surfaces keeps both
// materials cached.
void PostProcBlurHorizontal(uint32_t source, uint32_t target, float scale) {
    uint32_t w, h;
    PostProcGetDims(source, &w, &h);
    SetConstant(POST_CONST_BLUR_PARAMS, 1.0f / (float)w, 1.0f / (float)h, 0.0f, scale);
    OneTexturePass(PASS_BLUR_H, POST_MAT_BLUR_H, source, target);
}

void PostProcBlurVertical(uint32_t source, uint32_t target, float scale) {
    uint32_t w, h;
    PostProcGetDims(source, &w, &h);
    SetConstant(POST_CONST_BLUR_PARAMS, 1.0f / (float)w, 1.0f / (float)h, 0.0f, scale);
    OneTexturePass(PASS_BLUR_V, POST_MAT_BLUR_V, source, target);
}

void PostProcBloomExtract(uint32_t source, uint32_t target) {
    SetDimsInv(POST_CONST_SCREEN_DIMS_INV, source);
    OneTexturePass(PASS_EXTRACT, POST_MAT_BLOOM_EXTRACT, source, target);
}

void PostProcCompositeAdd(uint32_t scene, uint32_t bloom, uint32_t target, float amount) {
    Composite(POST_MAT_ADD, scene, bloom, target, amount);
}

void PostProcCompositeScreen(uint32_t scene, uint32_t bloom, uint32_t target, float amount) {
    Composite(POST_MAT_SCREEN, scene, bloom, target, amount);
}

void PostProcCompositeSaturation(uint32_t scene, uint32_t bloom, uint32_t target, float amount, float saturation) {
    SetSaturation(saturation);
    Composite(POST_MAT_SATURATION, scene, bloom, target, amount);
}

void PostProcCompositeTint(uint32_t scene, uint32_t bloom, uint32_t target, float amount, float tintAmount,
                           float saturation, const float* color) {
    SetTint(tintAmount, saturation, color);
    Composite(POST_MAT_TINT, scene, bloom, target, amount);
}

void PostProcCompositeDistort(uint32_t scene, uint32_t bloom, uint32_t target, float amount, float tintAmount,
                              float saturation, const float* color, float amplitude, float frequency, float phase) {
    SetTint(tintAmount, saturation, color);
    // Frequency is given in half turns: 2 becomes about 6.283 radians. The constant feeds the
    // vertex program, which is why this pass needs the grid's many vertices and its own slot.
    SetConstant(POST_CONST_DISTORT_AFT, amplitude, frequency * std::numbers::pi_v<float>, phase, 0.0f);
    Composite(POST_MAT_DISTORT, scene, bloom, target, amount, PASS_DISTORT);
}

void PostProcMotionBlur(uint32_t source, uint32_t target, float amount, float zoom) {
    // A zoom of 1.1 gives 0.05 and 0.9, an offset and the span left once it is taken from both
    // sides; a zoom of 1 gives 0 and 1. The result is blended over what the target already holds.
    const float half = (zoom - 1.0f) * 0.5f;
    SetConstant(POST_CONST_MOTION_BLUR, half, 1.0f - 2.0f * half, 0.0f, amount);
    SetDimsInv(POST_CONST_SCREEN_DIMS_INV, source);
    OneTexturePass(PASS_MOTION_BLUR, POST_MAT_MOTION_BLUR, source, target);
}

void PostProcTransfer(uint32_t source, uint32_t target, float amount) {
    SetDimsInv(POST_CONST_SCREEN_DIMS_INV, source);
    SetConstant(POST_CONST_TRANSFER_AMOUNT, amount, amount, amount, amount);
    OneTexturePass(PASS_TRANSFER, POST_MAT_TRANSFER, source, target);
}

// Draws the source's region at half size into one corner of the target. A 256 x 128 region in a
// 256 x 128 target covers half of each side; an odd size rounds down, 257 giving 128.
void PostProcDownsample(uint32_t source, uint32_t target, const uint32_t* region, uint32_t variant) {
    SetRegion(source, region);
    uint32_t tw, th;
    PostProcGetDims(target, &tw, &th);
    const GrViewport part = {0.0f, 0.0f, (float)(region[0] >> 1) / (float)tw, (float)(region[1] >> 1) / (float)th};
    OneTexturePass(PASS_EXTRACT, variant ? POST_MAT_DOWNSAMPLE_FIRST : POST_MAT_DOWNSAMPLE, source, target, &part);
}

// The reverse of the downsample: the region is drawn at twice its size, so 128 x 64 in a 512 x 256
// target covers half of each side. Twice the region must fit the target, as nothing clamps it.
void PostProcUpsample(uint32_t source, uint32_t target, const uint32_t* region, uint32_t variant) {
    SetRegion(source, region);
    uint32_t tw, th;
    PostProcGetDims(target, &tw, &th);
    const GrViewport part = {0.0f, 0.0f, 2.0f * (float)region[0] / (float)tw, 2.0f * (float)region[1] / (float)th};
    OneTexturePass(PASS_UPSAMPLE, variant ? POST_MAT_UPSAMPLE_LUMA : POST_MAT_UPSAMPLE, source, target, &part);
}

void PostProcAntialias(uint32_t source, uint32_t target) {
    SetDimsInv(POST_CONST_SCREEN_DIMS_INV, source);
    OneTexturePass(PASS_ANTIALIAS, POST_MAT_ANTIALIAS, source, target);
}

// Inverts by cofactors over the determinant. Row-major and column-major input both work, since the
// inverse of a transpose is the transpose of the inverse.
void PostProcInvertMatrix(const float in[16], float out[16]) {
    // The 2 x 2 minors of the upper and lower row pairs give every cofactor.
    const float* m = in;
    const float s0 = m[0] * m[5] - m[4] * m[1], s1 = m[0] * m[6] - m[4] * m[2], s2 = m[0] * m[7] - m[4] * m[3];
    const float s3 = m[1] * m[6] - m[5] * m[2], s4 = m[1] * m[7] - m[5] * m[3], s5 = m[2] * m[7] - m[6] * m[3];
    const float c5 = m[10] * m[15] - m[14] * m[11], c4 = m[9] * m[15] - m[13] * m[11];
    const float c3 = m[9] * m[14] - m[13] * m[10], c2 = m[8] * m[15] - m[12] * m[11];
    const float c1 = m[8] * m[14] - m[12] * m[10], c0 = m[8] * m[13] - m[12] * m[9];
    const float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    // Written as a negated comparison so that a NaN determinant also gives the zero matrix. The
    // limit is absolute: a uniform scale of 0.005 in all four diagonal entries has a determinant
    // of 6.25e-10 and counts as singular.
    if (!(std::fabs(det) > 1e-8f)) {  // a mirrored projection (det < 0) inverts too
        for (int i = 0; i < 16; ++i) out[i] = 0.0f;
        return;
    }
    const float k = 1.0f / det;
    // Every result is held here before out is written, so in and out may be the same array.
    const float r[16] = {
        (m[5] * c5 - m[6] * c4 + m[7] * c3), (-m[1] * c5 + m[2] * c4 - m[3] * c3),
        (m[13] * s5 - m[14] * s4 + m[15] * s3), (-m[9] * s5 + m[10] * s4 - m[11] * s3),
        (-m[4] * c5 + m[6] * c2 - m[7] * c1), (m[0] * c5 - m[2] * c2 + m[3] * c1),
        (-m[12] * s5 + m[14] * s2 - m[15] * s1), (m[8] * s5 - m[10] * s2 + m[11] * s1),
        (m[4] * c4 - m[5] * c2 + m[7] * c0), (-m[0] * c4 + m[1] * c2 - m[3] * c0),
        (m[12] * s4 - m[13] * s2 + m[15] * s0), (-m[8] * s4 + m[9] * s2 - m[11] * s0),
        (-m[4] * c3 + m[5] * c1 - m[6] * c0), (m[0] * c3 - m[1] * c1 + m[2] * c0),
        (-m[12] * s3 + m[13] * s1 - m[14] * s0), (m[8] * s3 - m[9] * s1 + m[10] * s0),
    };
    for (int i = 0; i < 16; ++i) out[i] = r[i] * k;
}

void PostProcAmbientOcclusion(uint32_t depthSource, uint32_t target) {
    constexpr float RADIUS = 40.0f, ANGLE_BIAS = 15.0f * std::numbers::pi_v<float> / 180.0f, EXPONENT = 0.9f;
    SetConstant(POST_CONST_SSAO_PARAMS, RADIUS, ANGLE_BIAS, EXPONENT, 0.0f);
    SetDimsInv(POST_CONST_SCREEN_DIMS_INV, depthSource);
    float view[16], projection[16], inverse[16];
    // Read before OneTexturePass, whose first use of the slot resets transforms. The view matrix
    // comes with the call and is not used.
    GrTransformGetViewProj4x4(view, projection);
    PostProcInvertMatrix(projection, inverse);
    // Each row goes to its own constant, so the four POST_CONST_PROJ_INV ids must be consecutive.
    for (uint32_t row = 0; row < 4; ++row)
        SetConstant(POST_CONST_PROJ_INV0 + row, inverse[4 * row], inverse[4 * row + 1], inverse[4 * row + 2],
                    inverse[4 * row + 3]);
    SetConstant(POST_CONST_PROJ_SCALE, projection[0], projection[5], projection[6], projection[10]);
    OneTexturePass(PASS_AMBIENT_OCCLUSION, POST_MAT_AMBIENT_OCCLUSION, depthSource, target);
}
