/*
 * Keeps a set of off-screen surfaces sized from the device's width and height, and records which
 * pair the device is drawing to. PostProcAllocate adds wanted surfaces to a bit mask, and
 * PostProcTargetsEnsure compares the device's size and reset count with the stored ones, then
 * tests, makes or resizes surfaces as needed. Passes name surfaces by index; indices 0 and 1 are
 * never made, so their handles stay null, which means the back buffer. PostProcFinish returns the
 * device there, the state PostProcEnsureTargets asserts before it may touch any surface.
 */
#include "Base/Rtl/Err.h"
#include "Engine/Gr/GrMatConst.h"
#include "Engine/Services/PostProc/PostProc.h"
#include "Engine/Services/PostProc/PostProcInternal.h"

// The surfaces the passes read and write, and the switching of the device's target between
// them: a new pass is begun only when the target or depth surface changes.

namespace {

struct SurfaceInfo {
    uint32_t shift;   // the back buffer's sides shifted right by this
    uint32_t format;  // engine pixel format
};
constexpr SurfaceInfo SURFACE_INFO[POST_SURFACES] = {
    {0, 0}, {0, 0},  // the back buffer and its depth buffer: the device's own
    {1, GR_FORMAT_XRGB8888}, {1, GR_FORMAT_XRGB8888}, {2, GR_FORMAT_XRGB8888}, {2, GR_FORMAT_XRGB8888},
    {0, GR_FORMAT_XRGB8888}, {0, GR_FORMAT_XRGB8888}, {0, GR_FORMAT_INTZ},
};
// Made in this order: the full-size surfaces first, while memory is least split.
constexpr uint32_t MAKE_ORDER[] = {6, 7, 8, 2, 3, 4, 5};
// Surfaces a trial pass proves usable.
constexpr uint32_t TOUCH_ORDER[] = {6, 7, 4, 5};

struct RenderTargets {
    // Once set, PostProcTargetsEnsure gives up at once on each call, until PostProcAllocate clears
    // it.
    uint32_t failed;
    uint32_t width, height;
    HGrTexture surfaces[POST_SURFACES];
    uint32_t sceneCount = 0xFFFFFFFF;
    // Bit n asks for surface n; bits 0 and 1 have no effect, since MAKE_ORDER leaves those out.
    uint32_t mask;
} s_rt;

void EndAndBegin(HGrTexture color, bool useDepth, HGrTexture depth) {
    GrDeviceEndSubFrame(nullptr);
    GrDeviceBeginSubFrame(nullptr, color, useDepth, depth);
}

// One trial pass on each colour surface; 0 at the first the back end refuses.
uint32_t TargetsTouch() {
    uint32_t result = 1;
    for (uint32_t index : TOUCH_ORDER) {
        if (!s_rt.surfaces[index]) continue;
        EndAndBegin(s_rt.surfaces[index], false, nullptr);
        // The verdict comes from closing the pass, so each trial pass must be ended before its
        // surface counts as usable.
        result = GrDeviceEndSubFrame(nullptr) ? 1u : 0u;
        if (!result) break;
    }
    // Reopens the back buffer even after a refusal, so the device agrees with a null
    // g_activeTarget.
    GrDeviceBeginSubFrame(nullptr, nullptr, true, nullptr);
    return result;
}

void TargetsReleaseSurfaces() {
    // With the size zeroed, a later check against a nonzero device size cannot take the early
    // return; with the mask zeroed, surfaces must be asked for again.
    s_rt.width = s_rt.height = s_rt.mask = 0;
    for (HGrTexture& surface : s_rt.surfaces) {
        HandleRelease(HandleOf(surface));
        surface = nullptr;
    }
}

}  // namespace

namespace IPostProc {
HGrTexture g_activeTarget;  // null: the back buffer
HGrTexture g_activeDepth;
uint32_t g_constants[POST_CONSTS];
}  // namespace IPostProc

using namespace IPostProc;

void PostProcGetDims(uint32_t index, uint32_t* width, uint32_t* height) {
    ASSERT(index < POST_SURFACES);
    *width = s_rt.width >> SURFACE_INFO[index].shift;
    *height = s_rt.height >> SURFACE_INFO[index].shift;
}

HGrTexture PostProcGetSurface(uint32_t index) {
    ASSERT(index < POST_SURFACES);
    return s_rt.surfaces[index];
}

uint32_t PostProcGetSurfaceMask() { return s_rt.mask; }

void PostProcAllocate(uint32_t surfaceMask) {
    s_rt.mask |= surfaceMask;
    s_rt.failed = 0;
    PostProcTargetsEnsure();
    static const char* const NAMES[POST_CONSTS] = {
        "BloomAmount", "BloomDimsInv", "BlurParams", "DistortAFT", "MotionBlur", "Levels", "PostProcSaturation",
        "ScreenDimsInv", "ScreenViewport", "PostProcTintColor", "PostProcTintColorComp", "TransferAmount",
        "ProjInv0", "ProjInv1", "ProjInv2", "ProjInv3", "ProjScale", "CameraPosition", "SsaoParams"};
    // A name's position is its index in g_constants, so the list must keep the order of the
    // constant indices.
    for (uint32_t i = 0; i < POST_CONSTS; ++i) g_constants[i] = GrMatConstRegister(NAMES[i]);
}

void PostProcFreeSurfaces() {
    PassCacheFree();
    TargetsReleaseSurfaces();
}

uint32_t PostProcTargetsEnsure() {
    if (s_rt.failed) return 0;
    const uint32_t sceneCount = GrDeviceGetResetCount(nullptr);
    const uint32_t width = GrDeviceGetMetric(nullptr, GR_METRIC_WIDTH);
    const uint32_t height = GrDeviceGetMetric(nullptr, GR_METRIC_HEIGHT);
    if (width == s_rt.width && height == s_rt.height) {
        if (sceneCount == s_rt.sceneCount) return 1;
        // The size is the same but the device was reset: surfaces that pass the trial are kept,
        // otherwise control falls through and they are resized.
        if (TargetsTouch()) {
            s_rt.sceneCount = sceneCount;
            return 1;
        }
    }
    s_rt.width = width;
    s_rt.height = height;
    s_rt.sceneCount = sceneCount;
    if (!width || !height) return 0;
    for (uint32_t index : MAKE_ORDER) {
        if (!(s_rt.mask & 1u << index)) continue;
        const SurfaceInfo& info = SURFACE_INFO[index];
        // The shift rounds down: 1366 x 768 with shift 2 gives 341 x 192.
        Coord2u dims = {width >> info.shift, height >> info.shift};
        if (!s_rt.surfaces[index])
            s_rt.surfaces[index] = GrTextureCreateRenderTargetEx(dims, info.format, false);
        else
            GrTextureResizeRenderTarget(s_rt.surfaces[index], dims, info.format);
    }
    if (TargetsTouch()) {
        GrDeviceReset(nullptr);
        // Read again after the reset, so that a count changed by it is not taken for a new reset
        // on the next call.
        s_rt.sceneCount = GrDeviceGetResetCount(nullptr);
        return 1;
    }
    s_rt.failed = 1;
    TargetsReleaseSurfaces();
    return 0;
}

uint32_t PostProcEnsureTargets() {
    ASSERT_TEXT(!g_activeTarget, "!s_activeRenderTarget");
    return PostProcTargetsEnsure();
}

void PostProcBeginTarget(uint32_t color, uint32_t depth, uint32_t clearFlags, const uint32_t* argb) {
    HGrTexture colorSurface = PostProcGetSurface(color);
    HGrTexture depthSurface = PostProcGetSurface(depth);
    if (colorSurface != g_activeTarget || depthSurface != g_activeDepth) {
        const bool depthClear = (clearFlags & GR_CLEAR_DEPTH) != 0;
        EndAndBegin(colorSurface, depthClear || !colorSurface, depthClear ? depthSurface : nullptr);
        g_activeTarget = colorSurface;
        g_activeDepth = depthSurface;
    }
    // Clears even when the pair was already active and no new pass was begun.
    GrDeviceClear(nullptr, clearFlags, argb);
}

void PostProcDrawModels(uint32_t color, uint32_t depth, uint32_t count, const HGrModel* models, uint32_t drawFlags) {
    HGrTexture colorSurface = PostProcGetSurface(color);
    HGrTexture depthSurface = PostProcGetSurface(depth);
    if (colorSurface != g_activeTarget || depthSurface != g_activeDepth) {
        EndAndBegin(colorSurface, true, depthSurface);
        g_activeTarget = colorSurface;
        g_activeDepth = depthSurface;
    }
    GrDeviceDrawModels(nullptr, count, models, drawFlags);
}

void PostProcFinish() {
    // Both null means the back buffer is already current, so no pass is spent on returning to it.
    if (!g_activeTarget && !g_activeDepth) return;
    EndAndBegin(nullptr, true, nullptr);
    g_activeTarget = g_activeDepth = nullptr;
}
