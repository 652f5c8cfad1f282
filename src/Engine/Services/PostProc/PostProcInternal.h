// What the post-processing files share: the rules the manager decides by, kept as plain
// functions so they can be checked without a device, and the pass cache's material data.
#pragma once

#include <cstdint>

#include "Engine/Gr/Gr.h"

namespace IPostProc {

// The stages a device allows: capability word (metric 19), video memory (metric 25) and the
// caller's request.
uint32_t FeatureMask(uint32_t caps, uint32_t videoMemory, uint32_t requested);
// The surfaces (bits 1 << index) a feature mask needs.
uint32_t SurfaceMask(uint32_t featureMask);
// Levels of the high-quality bloom chain for a back buffer; at least 1.
uint32_t BloomLevels(uint32_t width, uint32_t height);
// True when the scene is drawn straight into the scene surface (no multisampling and no
// motion-blur trail); false when it goes through the back buffer and is copied.
bool DrawsIntoScene(uint32_t multisample, uint32_t stages);

// The built-in material data of the passes (PostProcMaterial.cpp): an "AMAT" file image with
// its shader chunk, made once; the address is the pass cache's key.
enum PostMaterial : uint32_t {
    POST_MAT_COPY,
    POST_MAT_BLUR_H,
    POST_MAT_BLUR_V,
    POST_MAT_BLOOM_EXTRACT,
    POST_MAT_ADD,
    POST_MAT_SCREEN,
    POST_MAT_SATURATION,
    POST_MAT_TINT,
    POST_MAT_MOTION_BLUR,
    POST_MAT_TRANSFER,
    POST_MAT_DOWNSAMPLE,
    POST_MAT_DOWNSAMPLE_FIRST,
    POST_MAT_UPSAMPLE,
    POST_MAT_UPSAMPLE_LUMA,
    POST_MAT_ANTIALIAS,
    POST_MAT_DISTORT,
    POST_MAT_AMBIENT_OCCLUSION,
    POST_MATS
};
const uint8_t* MaterialData(uint32_t material, uint32_t* bytes);

// The named shader constants the passes set, in the order their names are registered.
enum PostConst : uint32_t {
    POST_CONST_BLOOM_AMOUNT,
    POST_CONST_BLOOM_DIMS_INV,
    POST_CONST_BLUR_PARAMS,
    POST_CONST_DISTORT_AFT,
    POST_CONST_MOTION_BLUR,
    POST_CONST_LEVELS,
    POST_CONST_SATURATION,
    POST_CONST_SCREEN_DIMS_INV,
    POST_CONST_SCREEN_VIEWPORT,
    POST_CONST_TINT_COLOR,
    POST_CONST_TINT_COLOR_COMP,
    POST_CONST_TRANSFER_AMOUNT,
    POST_CONST_PROJ_INV0,
    POST_CONST_PROJ_INV1,
    POST_CONST_PROJ_INV2,
    POST_CONST_PROJ_INV3,
    POST_CONST_PROJ_SCALE,
    POST_CONST_CAMERA_POSITION,
    POST_CONST_SSAO_PARAMS,
    POST_CONSTS
};
extern uint32_t g_constants[POST_CONSTS];  // their material-constant numbers

// The target the passes last began (null: the back buffer) and its depth surface.
extern HGrTexture g_activeTarget;
extern HGrTexture g_activeDepth;

// The pass cache (PostProcPass.cpp): releases both geosets and every pass model.
void PassCacheFree();

}  // namespace IPostProc

// The set's own ensure: PostProcEnsureTargets without the check for an active target.
uint32_t PostProcTargetsEnsure();
