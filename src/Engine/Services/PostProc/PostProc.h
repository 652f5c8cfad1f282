// Post-processing: the frame's models are drawn into off-screen surfaces and finished by
// screen-space passes (ambient occlusion, bloom, saturation and tint, motion-blur trail,
// screen warp, FXAA) before an overlay list is drawn on top. A few blended parameters, set
// by the map environment, cinematic effects and the game view, steer the passes; each moves
// toward its target on a critically damped spring, and one fade blends every override in
// and out together. When the device cannot run the passes the scene is drawn directly,
// brightened by one grey quad. Process-wide state, interactive thread only; no handles.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Engine/Gr/Gr.h"

// --- The manager --------------------------------------------------------------------------

// Works out which stages the device and the requested mask (POST_FEATURE_*) allow and makes
// the surfaces they need; the enabled flag becomes 1 even when nothing is allowed.
void PostProcSetQuality(uint32_t requested);
// Frees surfaces, pass models and the fallback quad, resets every parameter and clears the
// feature mask and the enabled flag.
void PostProcRelease();
// Parameters back to their defaults; surfaces and the feature mask stay.
void PostProcReset();
uint32_t PostProcGetFlags();  // the enabled flag, 1 or 0
uint32_t PostProcGetFeatureMask();
uint32_t PostProcGetActiveStages();  // what the last update asked for

// The environment: bloom amount and screen blending (nonzero) instead of adding the bloom.
void PostProcSetEnvironment(float bloomAmount, uint32_t screenBlend);
// Colours are three bytes in blue, green, red order.
void PostProcSetBaseTint(float tintAmount, const uint8_t* color, float saturation);
// The fade of every override: toward 1 (in) or 0 (out) with that smooth time in seconds;
// a fade out with 0 drops the overrides at the next update.
void PostProcFadeIn(float smoothTime);
void PostProcFadeOut(float smoothTime);
// Overrides; the first call of each starts it from the values given (see the source).
void PostProcSetBloomAmount(float amount);
void PostProcSetDistortion(float amplitude, float frequency, float speed);
void PostProcSetAmounts(float amount, float zoom);  // motion blur
void PostProcSetTint(float tintAmount, const uint8_t* color, float saturation);
// Advances the springs by elapsed seconds and chooses the stages of the next render.
void PostProcUpdate(float dt);

// Draws the frame: the scene list through the passes into the back buffer, then the overlay
// list (may be null). With clearColor nonzero the colour is cleared too (ARGB *color).
// The scene list may gain the fallback quad. Returns the last end-of-pass status (1 when
// the back end took the frame's passes).
uint32_t PostProcRender(Array<HGrModel>* scene, const Array<HGrModel>* overlay, uint32_t clearColor,
                        const uint32_t* color);

// What the last update produced, for the passes and for tests.
struct PostProcOutputs {
    float bloomAmount;
    float motionBlur[2];  // amount, zoom
    float tint[2];        // tint amount, saturation
    float tintColor[3];   // red, green, blue, 0..1
};
const PostProcOutputs* PostProcGetOutputs();

// --- Surfaces and passes ------------------------------------------------------------------

// Surfaces sized from the back buffer (metrics 10 and 11); 0 and 1 are the back buffer and
// its depth buffer and have no handle. Surface 6 keeps the last scene between frames.
enum PostSurface : uint32_t {
    POST_SURFACE_BACK_BUFFER = 0,
    POST_SURFACE_BACK_BUFFER_DEPTH = 1,
    POST_SURFACE_HALF0 = 2,
    POST_SURFACE_HALF1 = 3,
    POST_SURFACE_QUARTER0 = 4,
    POST_SURFACE_QUARTER1 = 5,
    POST_SURFACE_SCENE = 6,
    POST_SURFACE_FULL = 7,
    POST_SURFACE_DEPTH = 8,
    POST_SURFACES = 9
};
HGrTexture PostProcGetSurface(uint32_t index);  // null when absent; index below POST_SURFACES
// Adds the surfaces of mask bits 1 << index, clears a failed set and makes them.
void PostProcAllocate(uint32_t surfaceMask);
void PostProcFreeSurfaces();
// 1 when the surfaces exist at the back buffer's size (re-making them when it changed);
// 0 once making them failed (until the next PostProcAllocate) or for an empty back buffer.
uint32_t PostProcEnsureTargets();
uint32_t PostProcGetSurfaceMask();
// Width and height of a surface for the back buffer the set was made for.
void PostProcGetDims(uint32_t index, uint32_t* width, uint32_t* height);

// Target switching: a pass is begun only when the pair changes.
void PostProcBeginTarget(uint32_t color, uint32_t depth, uint32_t clearFlags, const uint32_t* argb);
void PostProcDrawModels(uint32_t color, uint32_t depth, uint32_t count, const HGrModel* models, uint32_t drawFlags);
void PostProcFinish();

// The passes; each draws one full-target model into the target surface and ends its pass.
void PostProcCopy(uint32_t source, uint32_t target);
void PostProcBlurHorizontal(uint32_t source, uint32_t target, float scale);
void PostProcBlurVertical(uint32_t source, uint32_t target, float scale);
void PostProcBloomExtract(uint32_t source, uint32_t target);
void PostProcCompositeAdd(uint32_t scene, uint32_t bloom, uint32_t target, float amount);
void PostProcCompositeScreen(uint32_t scene, uint32_t bloom, uint32_t target, float amount);
void PostProcCompositeSaturation(uint32_t scene, uint32_t bloom, uint32_t target, float amount, float saturation);
void PostProcCompositeTint(uint32_t scene, uint32_t bloom, uint32_t target, float amount, float tintAmount,
                           float saturation, const float* color);
// The tint composite drawn on a grid warped by waves of that amplitude, frequency and phase.
void PostProcCompositeDistort(uint32_t scene, uint32_t bloom, uint32_t target, float amount, float tintAmount,
                              float saturation, const float* color, float amplitude, float frequency, float phase);
void PostProcMotionBlur(uint32_t source, uint32_t target, float amount, float zoom);
void PostProcTransfer(uint32_t source, uint32_t target, float amount);
// The high-quality bloom chain: region is the source region's {width, height} in pixels
// (the level's share of the back buffer); variant 1 is the first step down (weighed by
// luminance) or, up, the luminance-weighed form.
void PostProcDownsample(uint32_t source, uint32_t target, const uint32_t* region, uint32_t variant);
void PostProcUpsample(uint32_t source, uint32_t target, const uint32_t* region, uint32_t variant);
void PostProcAntialias(uint32_t source, uint32_t target);
// Horizon-based ambient occlusion from a depth surface under the current projection: the
// target gets 1 - occlusion (white where nothing occludes).
void PostProcAmbientOcclusion(uint32_t depthSource, uint32_t target);
// The inverse of a 4 x 4 matrix (16 floats, rows first) by cofactors; all zeros when the
// determinant is not above 1e-8.
void PostProcInvertMatrix(const float in[16], float out[16]);

// --- Constants --------------------------------------------------------------------------------

// Stage bits of the feature mask, the requested mask and the active-stage word.
constexpr uint32_t POST_FEATURE_BLOOM = 0x01;
constexpr uint32_t POST_FEATURE_BLOOM_HD = 0x02;  // the high-quality chain instead of the blur
constexpr uint32_t POST_FEATURE_OVERLAY = 0x04;   // an overlay list is present
constexpr uint32_t POST_FEATURE_MOTION_BLUR = 0x08;
constexpr uint32_t POST_FEATURE_TINT = 0x10;
constexpr uint32_t POST_FEATURE_FXAA = 0x20;
constexpr uint32_t POST_FEATURE_SSAO = 0x40;

// Override bits: set by the first setter call, cleared once the overrides have faded out.
constexpr uint32_t POST_BLEND_BLOOM = 1;
constexpr uint32_t POST_BLEND_DISTORT = 2;
constexpr uint32_t POST_BLEND_MOTION_BLUR = 4;
constexpr uint32_t POST_BLEND_TINT = 8;
