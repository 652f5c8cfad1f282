/*
 * Turns the device's capabilities and a few parameters into a frame made of screen passes.
 * PostProcSetQuality fixes what is allowed and has the surfaces made; the setters only store
 * targets and base values; PostProcUpdate moves the springs, blends the overrides over the base
 * values into s_out and derives the wanted stages in s_active. PostProcRender masks those stages
 * with s_featureMask and runs the passes, or draws the scene plainly when it cannot. Render reads
 * what the last update left, so an update belongs before each render whose parameters have
 * changed.
 */
#include <cmath>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Math.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Services/PostProc/PostProc.h"
#include "Engine/Services/PostProc/PostProcInternal.h"

// The manager: which stages run this frame, the springs behind them, and the order of the
// passes over the surfaces.

namespace {

// Below this a blended value counts as off: one step of an 8-bit channel, halved.
constexpr float POST_EPSILON = 1.0f / 512.0f;
constexpr float POST_COLOR_SCALE = 1.0f / 255.0f;
// Draw flags of the two parts of an occluded scene: sort groups 1 to 3 only, and the rest.
constexpr uint32_t DRAW_GROUND_ONLY = 0x4, DRAW_ALL_BUT_GROUND = 0x8;

// What the device and the request allow together. Rendering masks its stages with this, so a
// wanted stage that is not allowed is dropped there.
uint32_t s_featureMask;
uint32_t s_featureMaskCopy;  // kept equal to s_featureMask
uint32_t s_enabled;
// What the parameters ask for, rebuilt from zero by each update. The bloom, motion-blur and tint
// bits are set without a look at s_featureMask.
uint32_t s_active;
// The overrides whose springs have been started. A clear bit makes the next setter call give its
// spring a starting value instead of only a new target.
uint32_t s_overrides;
// The base that a bloom override blends away from and returns to.
float s_envBloom;
// Nonzero picks the screen composite, and in the plain path halves the strength of the grey quad.
uint32_t s_bloomAddSmooth;
float s_baseMotion[2] = {0.0f, 1.0f};
float s_baseTint[2] = {0.0f, 1.0f};
float s_baseColor[3] = {1.0f, 1.0f, 1.0f};

// The weight of all overrides: at 0 the base values show alone, at 1 the springs' values.
MathSmoothState s_fade = {1.0f, 0.0f, 0.0f, 0.0f};
MathSmoothState s_bloom = {1.0f, 0.0f, 0.0f, 0.0f};
MathSmoothState s_distort[3] = {{1.0f, 0, 0, 0}, {1.0f, 0, 0, 0}, {1.0f, 0, 0, 0}};  // amplitude, frequency, speed
MathSmoothState2d s_motion = {1.0f, {0, 0}, {0, 0}, {0, 0}};
MathSmoothState2d s_tint = {1.0f, {0, 0}, {0, 0}, {0, 0}};
MathSmoothState s_tintColor[3] = {{1.0f, 0, 0, 0}, {1.0f, 0, 0, 0}, {1.0f, 0, 0, 0}};
// The distortion's wave phase, summed from speed times elapsed time.
float s_phase;

// Starts out neutral: no bloom, no trail, no tint, full saturation. The tint colour is also an
// input, since the next update blends on from it.
PostProcOutputs s_out = {0.0f, {0.0f, 1.0f}, {0.0f, 1.0f}, {1.0f, 1.0f, 1.0f}};
HGrModel s_fallbackQuad;

// Three bytes in blue, green, red order as red, green, blue fractions.
void ColorFromBytes(const uint8_t* bgr, float* rgb) {
    // The bytes {0, 128, 255} become red 1.0, green about 0.5 and blue 0.
    rgb[0] = bgr[2] * POST_COLOR_SCALE;
    rgb[1] = bgr[1] * POST_COLOR_SCALE;
    rgb[2] = bgr[0] * POST_COLOR_SCALE;
}

// Made on first use and kept until PostProcRelease, so a device that runs the passes need not pay
// for it.
void MakeFallbackQuad() {
    if (s_fallbackQuad) return;
    const uint32_t white = 0xFFFFFFFF;
    HGrTexture texture = GrTextureCreateColor(&white);
    const uint32_t op = 14, layerFlags = 26;
    HGrMaterial material = GrMaterialCreate(1, &texture, &op, &layerFlags, nullptr, nullptr, 0x3E0, 15);
    const MathRect unit = {0.0f, 0.0f, 1.0f, 1.0f};
    s_fallbackQuad = GrModelCreateQuad(&unit, 0.0f, 1, material);
    GrTransformIdentity(2);
    GrTransformIdentity(0);
    GrTransformIdentity(1);
    // The projection covers the same unit rectangle as the quad, so the quad fills the target.
    GrTransformOrtho(0, &unit, 1.0f);
    GrModelSetFrustum(s_fallbackQuad);
    GrModelSetTransform(s_fallbackQuad, 0);
    // Only the quad's handle is kept; the handles made on the way are closed here because nothing
    // else holds on to them.
    HandleClose(HandleOf(material));
    HandleClose(HandleOf(texture));
}

// The frame without passes: the scene (with the grey quad on Direct3D 9 while bloom is on)
// straight into the current target.
uint32_t RenderPlain(Array<HGrModel>* scene, uint32_t clearFlags, const uint32_t* color) {
    if (s_out.bloomAmount > 0.0f && GrDeviceGetInterface(nullptr) <= GR_INTERFACE_DX9) {
        MakeFallbackQuad();
        float k = s_bloomAddSmooth ? 0.125f : 0.25f;
        // The grey starts at 128 and rises with the bloom: an amount of 1 gives floor(63.75 + 128)
        // = 191, or 159 with screen blending. From an amount of about 2 it stays at 255 without
        // screen blending.
        float g = std::floor(s_out.bloomAmount * k * 255.0f + 128.0f);
        uint32_t grey = g >= 255.0f ? 255u : (uint32_t)g;
        uint32_t argb = grey << 24 | grey << 16 | grey << 8 | grey;
        GrModelSetColor(s_fallbackQuad, &argb);
        // The quad goes in last, after the scene's own models, and stays in the caller's list.
        scene->Add(s_fallbackQuad);
    }
    GrDeviceClear(nullptr, clearFlags, color);
    GrDeviceDrawModels(nullptr, scene->Count(), scene->Ptr(), 0);
    return GrDeviceEndSubFrame(nullptr) ? 1u : 0u;
}

// The bloom of surface 6 into a surface of its own; returns that surface.
uint32_t RenderBloom(uint32_t width, uint32_t height) {
    if (s_active & POST_FEATURE_BLOOM_HD) {
        // Down the chain through the two half-size surfaces in turn, each level a quarter of
        // the one before, then back up to the second level.
        const uint32_t levels = IPostProc::BloomLevels(width, height);
        // The region is the part of the source that holds the current level. A 1920 x 1080 back
        // buffer has 4 levels, so the steps down read 1920 x 1080, 960 x 540, 480 x 270 and 240 x
        // 135.
        uint32_t region[2] = {width, height};
        PostProcDownsample(POST_SURFACE_SCENE, POST_SURFACE_HALF0, region, 1);
        uint32_t last = POST_SURFACE_HALF0;
        for (uint32_t k = 1; k < levels; ++k) {
            // A pass must not read the surface it writes, so the two half-size surfaces swap roles
            // at each step.
            const uint32_t next = last == POST_SURFACE_HALF0 ? POST_SURFACE_HALF1 : POST_SURFACE_HALF0;
            region[0] = width >> k;
            region[1] = height >> k;
            PostProcDownsample(last, next, region, 0);
            last = next;
        }
        // Continuing that example, the steps up read 120 x 67, 240 x 135 and 480 x 270. There are
        // as many swaps up as down, so the result ends in half 0; with a single level this loop
        // does not run.
        for (uint32_t s = levels; s >= 2; --s) {
            const uint32_t next = last == POST_SURFACE_HALF0 ? POST_SURFACE_HALF1 : POST_SURFACE_HALF0;
            region[0] = width >> s;
            region[1] = height >> s;
            PostProcUpsample(last, next, region, 0);
            last = next;
        }
        return last;
    }
    PostProcBloomExtract(POST_SURFACE_SCENE, POST_SURFACE_QUARTER0);
    // Each round ends where it began, so the result is in quarter 0 and quarter 1 is only scratch.
    for (int i = 0; i < 2; ++i) {
        PostProcBlurHorizontal(POST_SURFACE_QUARTER0, POST_SURFACE_QUARTER1, 1.0f);
        PostProcBlurVertical(POST_SURFACE_QUARTER1, POST_SURFACE_QUARTER0, 1.0f);
    }
    return POST_SURFACE_QUARTER0;
}

}  // namespace

// --- Rules ------------------------------------------------------------------------------------

uint32_t IPostProc::FeatureMask(uint32_t caps, uint32_t videoMemory, uint32_t requested) {
    uint32_t mask = 0;
    // Bits 0x100000 and 0x4000 must be set and 0x200 clear, and there must be enough video memory;
    // otherwise no stage is allowed.
    if ((caps & 0x104200) == 0x104000 && videoMemory >= 0x2000000) {
        // 0x1D is bloom, overlay, motion blur and tint; 0x62 adds the high-quality bloom, FXAA and
        // ambient occlusion. With caps 0x144000 and all stages requested the result is 0x3F,
        // because ambient occlusion also needs bit 0x400000.
        mask = 0x1D;
        if (caps & 0x40000) mask |= 0x62;
    }
    if (!(caps & 0x400000)) mask &= ~POST_FEATURE_SSAO;
    return mask & requested;
}

uint32_t IPostProc::SurfaceMask(uint32_t featureMask) {
    // 0x70 is the two quarter-size surfaces and the scene, needed by any set of stages.
    // High-quality bloom adds both halves (0x0C), FXAA the full surface (0x80), and ambient
    // occlusion both halves, the full surface and the depth surface (0x18C).
    uint32_t surfaces = 0x70;
    if (featureMask & POST_FEATURE_BLOOM_HD) surfaces |= 0x0C;
    if (featureMask & POST_FEATURE_FXAA) surfaces |= 0x80;
    if (featureMask & POST_FEATURE_SSAO) surfaces |= 0x18C;
    return surfaces;
}

uint32_t IPostProc::BloomLevels(uint32_t width, uint32_t height) {
    // The sum of squares in 32 bits, as the level rule is defined on it.
    uint32_t squares = width * width + height * height;
    // For 1920 x 1080 the diagonal is about 2203, which scales to 16.06; its base-2 logarithm is
    // about 4.01, so 4 levels. A size of 0 x 0 gives minus infinity and falls to the minimum of 1.
    double levels = std::round(std::log2(std::sqrt((double)squares) * 0.021875 / 3.0));
    // Below a diagonal of 194 pixels the rule gives 0 or less, but the chain needs a level.
    return levels < 1.0 ? 1u : (uint32_t)levels;
}

// The motion-blur trail is read from the scene surface, which still holds the last frame, so the
// new frame must not be drawn over it first.
bool IPostProc::DrawsIntoScene(uint32_t multisample, uint32_t stages) {
    return multisample == 0 && !(stages & POST_FEATURE_MOTION_BLUR);
}

// --- Quality and parameters -------------------------------------------------------------------

void PostProcSetQuality(uint32_t requested) {
    uint32_t caps = GrDeviceGetMetric(nullptr, GR_METRIC_CAPS);
    uint32_t memory = GrDeviceGetMetric(nullptr, GR_METRIC_VIDEO_MEMORY);
    s_featureMask = s_featureMaskCopy = IPostProc::FeatureMask(caps, memory, requested);
    // Allocating adds to the surface set, so a lower request leaves the surfaces of an earlier,
    // higher one in place.
    if (s_featureMask) PostProcAllocate(IPostProc::SurfaceMask(s_featureMask));
    s_enabled = 1;
}

void PostProcRelease() {
    PostProcFreeSurfaces();
    PostProcReset();
    s_featureMask = s_featureMaskCopy = 0;
    s_enabled = 0;
    // Clearing the handle lets a second release pass over it and lets the plain path make the quad
    // again.
    if (s_fallbackQuad) {
        HandleClose(HandleOf(s_fallbackQuad));
        s_fallbackQuad = nullptr;
    }
}

// With the fade at rest on 0 and no override bits, the next update outputs the base values. The
// springs keep their old values, which do no harm because the next setter call starts them afresh.
// s_out and s_active stay as they are until that update.
void PostProcReset() {
    s_fade.value = s_fade.target = 0.0f;
    s_envBloom = 0.0f;
    s_bloomAddSmooth = 0;
    s_overrides = 0;
    s_baseMotion[0] = 0.0f;
    s_baseMotion[1] = 1.0f;
    s_baseTint[0] = 0.0f;
    s_baseTint[1] = 1.0f;
    s_baseColor[0] = s_baseColor[1] = s_baseColor[2] = 1.0f;
}

uint32_t PostProcGetFlags() { return s_enabled; }
uint32_t PostProcGetFeatureMask() { return s_featureMask; }
uint32_t PostProcGetActiveStages() { return s_active; }
const PostProcOutputs* PostProcGetOutputs() { return &s_out; }

void PostProcSetEnvironment(float bloomAmount, uint32_t screenBlend) {
    s_envBloom = bloomAmount;
    s_bloomAddSmooth = screenBlend;
}

void PostProcSetBaseTint(float tintAmount, const uint8_t* color, float saturation) {
    s_baseTint[0] = tintAmount;
    s_baseTint[1] = saturation;
    ColorFromBytes(color, s_baseColor);
}

void PostProcFadeIn(float smoothTime) {
    s_fade.smoothTime = smoothTime;
    s_fade.target = 1.0f;
}

// A time of 0 is not stored: the fade jumps to 0 and keeps its previous smooth time.
void PostProcFadeOut(float smoothTime) {
    if (smoothTime != 0.0f) {
        s_fade.smoothTime = smoothTime;
        s_fade.target = 0.0f;
    } else {
        s_fade.target = s_fade.value = 0.0f;
    }
}

// The first call starts the spring at the environment's bloom, so the override leaves from what is
// on screen; later calls only move the target.
void PostProcSetBloomAmount(float amount) {
    s_bloom.target = amount;
    if (!(s_overrides & POST_BLEND_BLOOM)) {
        s_bloom.value = s_envBloom;
        s_overrides |= POST_BLEND_BLOOM;
    }
}

// On the first call only the amplitude grows from 0. Frequency and speed start at their targets,
// so the waves do not change shape while they swell.
void PostProcSetDistortion(float amplitude, float frequency, float speed) {
    s_distort[0].target = amplitude;
    s_distort[1].target = frequency;
    s_distort[2].target = speed;
    if (!(s_overrides & POST_BLEND_DISTORT)) {
        s_distort[0].value = 0.0f;
        s_distort[1].value = frequency;
        s_distort[2].value = speed;
        s_phase = 0.0f;
        s_overrides |= POST_BLEND_DISTORT;
    }
}

// The first call starts the spring at its target, so the fade alone brings the trail in; a later
// call glides from the current values.
void PostProcSetAmounts(float amount, float zoom) {
    s_motion.target = {amount, zoom};
    if (!(s_overrides & POST_BLEND_MOTION_BLUR)) {
        s_motion.value = {amount, zoom};
        s_overrides |= POST_BLEND_MOTION_BLUR;
    }
}

// Starts as the motion blur does, at the target, and the fade brings it in from the base tint.
void PostProcSetTint(float tintAmount, const uint8_t* color, float saturation) {
    float rgb[3];
    ColorFromBytes(color, rgb);
    s_tint.target = {tintAmount, saturation};
    for (int i = 0; i < 3; ++i) s_tintColor[i].target = rgb[i];
    if (!(s_overrides & POST_BLEND_TINT)) {
        s_tint.value = {tintAmount, saturation};
        for (int i = 0; i < 3; ++i) s_tintColor[i].value = rgb[i];
        s_overrides |= POST_BLEND_TINT;
    }
}

// --- Update -------------------------------------------------------------------------------------

void PostProcUpdate(float dt) {
    s_active = 0;
    MathSmoothDamp(&s_fade, dt);
    // Both tests are needed: at the start of a fade in the value is still near 0, but its target
    // of 1 keeps the overrides alive.
    if (s_fade.value <= POST_EPSILON && s_fade.target <= 0.0f) {
        s_out.bloomAmount = s_envBloom;
        s_out.motionBlur[0] = s_baseMotion[0];
        s_out.motionBlur[1] = s_baseMotion[1];
        s_out.tint[0] = s_baseTint[0];
        s_out.tint[1] = s_baseTint[1];
        for (int i = 0; i < 3; ++i) s_out.tintColor[i] = s_baseColor[i];
        // Forgetting the overrides here makes the next setter call start its spring anew rather
        // than from a stale value.
        s_overrides = 0;
    } else {
        // An active fade advances twice per update.
        MathSmoothDamp(&s_fade, dt);
        const float fade = s_fade.value;
        if (s_overrides & POST_BLEND_DISTORT) {
            for (MathSmoothState& s : s_distort) MathSmoothDamp(&s, dt);
            // Summing the phase, instead of multiplying time by speed, keeps the waves from
            // jumping when the speed changes.
            s_phase += dt * s_distort[2].value;
        }
        if (s_overrides & POST_BLEND_BLOOM) {
            MathSmoothDamp(&s_bloom, dt);
            // With an environment bloom of 0.2, a spring at 0.6 and a fade of 0.5, the output is
            // 0.4.
            s_out.bloomAmount = s_envBloom + (s_bloom.value - s_envBloom) * fade;
        } else {
            s_out.bloomAmount = s_envBloom;
        }
        if (s_overrides & POST_BLEND_MOTION_BLUR) {
            MathSmoothDamp2d(&s_motion, dt);
            s_out.motionBlur[0] = s_baseMotion[0] + (s_motion.value.x - s_baseMotion[0]) * fade;
            s_out.motionBlur[1] = s_baseMotion[1] + (s_motion.value.y - s_baseMotion[1]) * fade;
        } else {
            s_out.motionBlur[0] = s_baseMotion[0];
            s_out.motionBlur[1] = s_baseMotion[1];
        }
        if (s_overrides & POST_BLEND_TINT) {
            MathSmoothDamp2d(&s_tint, dt);
            for (MathSmoothState& s : s_tintColor) MathSmoothDamp(&s, dt);
            s_out.tint[0] = s_baseTint[0] + (s_tint.value.x - s_baseTint[0]) * fade;
            s_out.tint[1] = s_baseTint[1] + (s_tint.value.y - s_baseTint[1]) * fade;
            // The colour blends from its own previous output, so at a steady fade it still
            // creeps toward the override's colour.
            for (int i = 0; i < 3; ++i) s_out.tintColor[i] += (s_tintColor[i].value - s_out.tintColor[i]) * fade;
        } else {
            s_out.tint[0] = s_baseTint[0];
            s_out.tint[1] = s_baseTint[1];
            for (int i = 0; i < 3; ++i) s_out.tintColor[i] = s_baseColor[i];
        }
    }
    if (s_out.bloomAmount > POST_EPSILON) {
        s_active |= POST_FEATURE_BLOOM;
        if (s_featureMask & POST_FEATURE_BLOOM_HD) s_active |= POST_FEATURE_BLOOM_HD;
    }
    if (s_out.motionBlur[0] > POST_EPSILON) s_active |= POST_FEATURE_MOTION_BLUR;
    // Saturation gets a small tolerance: values from 0.98 up do not start the stage by themselves.
    if (s_out.tint[0] > POST_EPSILON || s_out.tint[1] < 0.98f) s_active |= POST_FEATURE_TINT;
    // These two depend on no parameter and are wanted whenever they are allowed.
    s_active |= s_featureMask & (POST_FEATURE_FXAA | POST_FEATURE_SSAO);
}

// --- Render -------------------------------------------------------------------------------------

uint32_t PostProcRender(Array<HGrModel>* scene, const Array<HGrModel>* overlay, uint32_t clearColor,
                        const uint32_t* color) {
    const bool hasOverlay = overlay && overlay->Count();
    // An overlay that holds models is a stage of its own, so it can send the frame through the
    // passes even when no effect is wanted.
    uint32_t stages = (s_active | (hasOverlay ? POST_FEATURE_OVERLAY : 0)) & s_featureMask;
    const uint32_t clearFlags = clearColor ? GR_CLEAR_COLOR | GR_CLEAR_DEPTH : GR_CLEAR_DEPTH;
    const uint32_t debugMode = GrDeviceGetDebugMode(nullptr);
    // The surfaces are checked last, so they are not made again for a frame that is drawn plainly
    // anyway.
    if (debugMode > 1 || GrDeviceGetMetric(nullptr, GR_METRIC_DETAIL) == 0 || !stages || !PostProcEnsureTargets())
        return RenderPlain(scene, clearFlags, color);
    const uint32_t width = GrDeviceGetMetric(nullptr, GR_METRIC_WIDTH);
    const uint32_t height = GrDeviceGetMetric(nullptr, GR_METRIC_HEIGHT);
    const uint32_t multisample = GrDeviceGetMetric(nullptr, GR_METRIC_MULTISAMPLE);
    // With ambient occlusion the scene's depth goes into the depth surface the pass reads, and
    // the scene is drawn in two parts: sort groups 1 to 3 (the ground and what stands on it)
    // before the occlusion is laid over them, everything else after.
    const bool occlusion = (stages & POST_FEATURE_SSAO) != 0;
    uint32_t depth = occlusion ? POST_SURFACE_DEPTH : POST_SURFACE_BACK_BUFFER_DEPTH;
    if (IPostProc::DrawsIntoScene(multisample, stages)) {
        PostProcBeginTarget(POST_SURFACE_SCENE, depth, clearFlags, color);
        if (!occlusion) {
            PostProcDrawModels(POST_SURFACE_SCENE, depth, scene->Count(), scene->Ptr(), 0);
        } else {
            // The ground's depth has to be complete before the occlusion pass reads it. The later
            // draw of the rest uses the same depth surface, and its models are not darkened
            // because the occlusion is already laid down.
            PostProcDrawModels(POST_SURFACE_SCENE, depth, scene->Count(), scene->Ptr(), DRAW_GROUND_ONLY);
            PostProcAmbientOcclusion(POST_SURFACE_DEPTH, POST_SURFACE_FULL);
            PostProcBlurHorizontal(POST_SURFACE_FULL, POST_SURFACE_HALF0, 1.0f);
            PostProcBlurVertical(POST_SURFACE_HALF0, POST_SURFACE_HALF1, 1.0f);
            PostProcTransfer(POST_SURFACE_HALF1, POST_SURFACE_SCENE, 1.0f);
            PostProcDrawModels(POST_SURFACE_SCENE, depth, scene->Count(), scene->Ptr(), DRAW_ALL_BUT_GROUND);
        }
    } else {
        if (occlusion) {
            // A depth pre-pass of the ground into the full surface, its occlusion blurred
            // into half 0.
            const uint32_t depthOnly = GR_CLEAR_DEPTH;
            // Only the depth of this draw matters: the occlusion pass then writes its own result
            // into the full surface.
            PostProcBeginTarget(POST_SURFACE_FULL, POST_SURFACE_DEPTH, depthOnly, color);
            PostProcDrawModels(POST_SURFACE_FULL, POST_SURFACE_DEPTH, scene->Count(), scene->Ptr(), DRAW_GROUND_ONLY);
            PostProcAmbientOcclusion(POST_SURFACE_DEPTH, POST_SURFACE_FULL);
            PostProcBlurHorizontal(POST_SURFACE_FULL, POST_SURFACE_HALF1, 1.0f);
            PostProcBlurVertical(POST_SURFACE_HALF1, POST_SURFACE_HALF0, 1.0f);
        }
        PostProcBeginTarget(POST_SURFACE_BACK_BUFFER, POST_SURFACE_BACK_BUFFER_DEPTH, clearFlags, color);
        if (!occlusion) {
            PostProcDrawModels(POST_SURFACE_BACK_BUFFER, POST_SURFACE_BACK_BUFFER_DEPTH, scene->Count(), scene->Ptr(),
                               0);
        } else {
            PostProcDrawModels(POST_SURFACE_BACK_BUFFER, POST_SURFACE_BACK_BUFFER_DEPTH, scene->Count(), scene->Ptr(),
                               DRAW_GROUND_ONLY);
            // The blur above ran through the halves in the opposite order to the other branch, so
            // here the finished occlusion lies in half 0.
            PostProcTransfer(POST_SURFACE_HALF0, POST_SURFACE_BACK_BUFFER, 1.0f);
            PostProcDrawModels(POST_SURFACE_BACK_BUFFER, POST_SURFACE_BACK_BUFFER_DEPTH, scene->Count(), scene->Ptr(),
                               DRAW_ALL_BUT_GROUND);
        }
        // Surface 6 still holds the previous frame: its trail is laid over this one.
        if (stages & POST_FEATURE_MOTION_BLUR)
            PostProcMotionBlur(POST_SURFACE_SCENE, POST_SURFACE_BACK_BUFFER, s_out.motionBlur[0], s_out.motionBlur[1]);
        // This copy comes after the trail: it is the source of the composites below and also the
        // previous frame the next trail starts from.
        PostProcCopy(POST_SURFACE_BACK_BUFFER, POST_SURFACE_SCENE);
    }
    // FXAA cannot read and write the back buffer in one pass, so the composite goes to the full
    // surface first. The occlusion passes are done with that surface by now.
    const uint32_t target = stages & POST_FEATURE_FXAA ? POST_SURFACE_FULL : POST_SURFACE_BACK_BUFFER;
    if (!(stages & (POST_FEATURE_BLOOM | POST_FEATURE_TINT))) {
        PostProcCopy(POST_SURFACE_SCENE, target);
    } else {
        // The bloom is rendered for a tint-only frame too, as the composites take a bloom surface
        // along with the scene.
        const uint32_t bloom = RenderBloom(width, height);
        const float amount = s_out.bloomAmount;
        // Tint and saturation have no screen-blend form; with both asked for, tint wins.
        if (s_overrides & POST_BLEND_DISTORT) {
            // The amplitude is scaled by the fade, so the warp dies away with the other overrides
            // while frequency and phase run on unscaled.
            PostProcCompositeDistort(POST_SURFACE_SCENE, bloom, target, amount, s_out.tint[0], s_out.tint[1],
                                     s_out.tintColor, s_distort[0].value * s_fade.value, s_distort[1].value, s_phase);
        } else if (stages & POST_FEATURE_TINT) {
            // The stage may be on for low saturation alone, and then the composite without a tint
            // colour is enough.
            if (s_out.tint[0] > 0.0f)
                PostProcCompositeTint(POST_SURFACE_SCENE, bloom, target, amount, s_out.tint[0], s_out.tint[1],
                                      s_out.tintColor);
            else
                PostProcCompositeSaturation(POST_SURFACE_SCENE, bloom, target, amount, s_out.tint[1]);
        } else if (s_bloomAddSmooth) {
            PostProcCompositeScreen(POST_SURFACE_SCENE, bloom, target, amount);
        } else {
            PostProcCompositeAdd(POST_SURFACE_SCENE, bloom, target, amount);
        }
    }
    if (stages & POST_FEATURE_FXAA) PostProcAntialias(POST_SURFACE_FULL, POST_SURFACE_BACK_BUFFER);
    // A multisampled frame was drawn into the back buffer with that buffer's own depth, so the
    // overlay uses the same pair.
    if (multisample) depth = POST_SURFACE_BACK_BUFFER_DEPTH;
    // Without an overlay no sub-frame is ended here, and the result stays 1.
    uint32_t status = 1;
    if (hasOverlay) {
        PostProcDrawModels(POST_SURFACE_BACK_BUFFER, depth, overlay->Count(), overlay->Ptr(), 2);
        status = GrDeviceEndSubFrame(nullptr) ? 1u : 0u;
    }
    PostProcFinish();
    return status;
}
