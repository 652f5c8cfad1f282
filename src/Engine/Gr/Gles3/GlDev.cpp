#include <cstdio>

#include "Base/Os/Win32/Ime/ImeInput.h"
#include "Base/Os/Win32/OsInput.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/Ddi/DdiDevFog.h"
#include "Engine/Gr/Ddi/DdiDevWindow.h"
#include "Engine/Gr/Ddi/GrDdiEntry.h"
#include "Engine/Gr/Ddi/GrMode.h"
#include "Engine/Gr/Gles3/GlInternal.h"
#include "Engine/Gr/Gles3/GlShader.h"
#include "Engine/Gr/Gles3/GlShaderCache.h"
#include "Engine/Gr/Gles3/GlShaderState.h"
#include "Engine/Gr/Gles3/GlTexture.h"
#include "Engine/Gr/Img/ImgFormat.h"
#include "Platform/Window/WindowPlace.h"

// The device of the OpenGL ES 3 back end: the EGL configuration, context and surface of a
// device, and the device commands (clear, present, read back, targets, viewport, fog, clip
// planes, cursor, updates of the device's settings). There is no device loss, no change of
// display modes, no multisampling, gamma or frame limit here. A command that needs a
// context or surface the device does not have answers DDI_RESULT_NO_DEVICE.

using namespace IGles3;

namespace {

// An update of the device runs; the window's events during it must not start another.
bool s_updating;

// The longest a present waits for the frame before: a renderer that never signals costs a
// second a frame, not the program.
constexpr GLuint64 FRAME_FENCE_WAIT_NS = 1000000000;

void ReleaseSurface(GlContext* context) {
    if (context->devSurface == EGL_NO_SURFACE) return;
    EGLDisplay display = IGlBindGetDisplay();
    // The context stays current without a surface where EGL allows it.
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context->devContext))
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroySurface(display, context->devSurface);
    context->devSurface = EGL_NO_SURFACE;
    context->surfaceWidth = context->surfaceHeight = 0;
}

// The target's size: the colour texture's or the window surface's.
void TargetSize(GlContext* context, int32_t* width, int32_t* height) {
    uint32_t w, h;
    if (context->devRenderTarget != DDI_INVALID_ID &&
        IGlTextureGetSize(context, context->devRenderTarget, &w, &h)) {
        *width = (int32_t)w;
        *height = (int32_t)h;
        return;
    }
    *width = context->surfaceWidth;
    *height = context->surfaceHeight;
}

void ReadAnisotropy(GlContext* context) {
    context->maxAnisotropy = 1.0f;
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const char* name = (const char*)glGetStringi(GL_EXTENSIONS, (GLuint)i);
        if (name && strcmp(name, "GL_EXT_texture_filter_anisotropic") == 0) {
            glGetFloatv(0x84FF /* GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT */, &context->maxAnisotropy);
            break;
        }
    }
}

// A colour texture as the target. With depth asked for it draws into the depth texture the
// command names (a depth-format render target that a later pass samples), or else into the
// shared one of its size.
uint32_t SetTextureTarget(GlContext* context, const DdiCmdSetRenderTarget& cmd) {
    uint32_t format, width, height, depthWidth = 0, depthHeight = 0;
    GLuint color = 0, depth = 0;
    const bool named = cmd.useDepth && cmd.depthId != DDI_INVALID_ID;
    if (named) {
        uint32_t depthFormat;
        uint32_t result = IGlTextureGetSurface(context, cmd.depthId, false, true, &depthFormat, &depthWidth,
                                               &depthHeight, &depth, nullptr);
        if (result != DDI_RESULT_OK) return result;
        ASSERT_TEXT(depthFormat == GR_FORMAT_INTZ, "depthFormat == GR_FORMAT_INTZ");
    }
    uint32_t result = IGlTextureGetSurface(context, cmd.colorId, false, true, &format, &width, &height, &color,
                                           cmd.useDepth && !named ? &depth : nullptr);
    if (result != DDI_RESULT_OK) return result;
    context->depthDisabled = !cmd.useDepth;
    if (!context->framebuffer) glGenFramebuffers(1, &context->framebuffer);
    if (context->boundFramebuffer != context->framebuffer) {
        glBindFramebuffer(GL_FRAMEBUFFER, context->framebuffer);
        context->boundFramebuffer = context->framebuffer;
    }
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
    if (cmd.useDepth) {
        context->depthAttachment = depth;
        context->depthWidth = named ? depthWidth : width;
        context->depthHeight = named ? depthHeight : height;
    }
    glViewport(0, 0, (GLsizei)width, (GLsizei)height);
    return result;
}

}  // namespace

bool IGles3::IGlDevIsUpdating() { return s_updating; }

uint32_t IGles3::IGlDevCreate(GlContext* context, const DdiCmdCreateDevice& cmd) {
    // Hidden until its window exists, so that a destroy after a failed creation finds
    // nothing to take down.
    context->devMode = GR_MODE_HIDDEN;
    if (!IGlBindAcquire()) return DDI_RESULT_NO_API;
    if (cmd.adapter != 0) return DDI_RESULT_NO_DEVICE;
    context->caps = GL_CAPS;
    context->devWindow = Win32WindowCreate(g_query.DdiDeviceGetTitle(context->deviceIndex), 0, IGlDevEvent, context);
    if (!context->devWindow) return DDI_RESULT_NO_DEVICE;
    context->viewport[0] = context->viewport[1] = 0.0f;
    context->viewport[2] = context->viewport[3] = 1.0f;
    context->frameNumber = 1;
    context->clipFrustum = context->cursorTexture = context->devRenderTarget = DDI_INVALID_ID;
    context->devMode = GR_MODE_WINDOWED;
    context->paletteSize = GL_PALETTE_SIZE;
    context->shaderQuality = 3;
    context->maxAnisotropy = 1.0f;
    EGLDisplay display = IGlBindGetDisplay();
    // Attribute and value pairs.
    // clang-format off
    const EGLint configAttribs[] = {
        EGL_SURFACE_TYPE, IGlBindIsHeadless() ? EGL_PBUFFER_BIT : EGL_WINDOW_BIT,
        EGL_RENDERABLE_TYPE, 0x40 /* EGL_OPENGL_ES3_BIT */,
        EGL_COLOR_BUFFER_TYPE, EGL_RGB_BUFFER,
        EGL_RED_SIZE, 8,
        EGL_GREEN_SIZE, 8,
        EGL_BLUE_SIZE, 8,
        EGL_DEPTH_SIZE, 24,
        EGL_STENCIL_SIZE, 8,
        EGL_NONE,
    };
    // clang-format on
    EGLint found = 0;
    if (eglChooseConfig(display, configAttribs, &context->config, 1, &found) && found == 1) {
        const EGLint contextAttribs[] = {EGL_CONTEXT_CLIENT_VERSION, 3, EGL_NONE};
        context->devContext = eglCreateContext(display, context->config, EGL_NO_CONTEXT, contextAttribs);
        if (context->devContext != EGL_NO_CONTEXT) {
            // Makes no GL objects until a shader is first asked for.
            context->shaderCache = IGlShaderCacheCreate(context);
            return DDI_RESULT_OK;
        }
    }
    LogMsgA(LOG_ERROR, "No OpenGL ES 3 configuration or context, EGL error 0x%04x", (uint32_t)eglGetError());
    ReleaseSurface(context);
    if (context->devContext != EGL_NO_CONTEXT) eglDestroyContext(display, context->devContext);
    context->devContext = EGL_NO_CONTEXT;
    Win32WindowDestroy(context->devWindow);
    return DDI_RESULT_NO_DEVICE;
}

uint32_t IGles3::IGlDevDestroy(GlContext* context) {
    EGLDisplay display = IGlBindGetDisplay();
    if (display == EGL_NO_DISPLAY) return DDI_RESULT_NO_API;
    ASSERT_TEXT(!s_updating, "!s_updating");
    s_updating = true;
    // Everything that holds GL objects lets go of them while the context is still current.
    if (context->frameFence) glDeleteSync(context->frameFence);
    context->frameFence = nullptr;
    IGlBufferDestroyAll(context);
    IGlTextureReleaseAll(context, 1);
    IGlShaderDestroyAll(context);
    ReleaseSurface(context);
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context->devContext != EGL_NO_CONTEXT) eglDestroyContext(display, context->devContext);
    context->devContext = EGL_NO_CONTEXT;
    ASSERT_TEXT(context->devWindow || context->devMode == GR_MODE_HIDDEN, "context->devMode == GR_MODE_HIDDEN");
    DdiDevDestroyWindow(&context->devWindow);
    s_updating = false;
    IGlBindRelease();
    return DDI_RESULT_OK;
}

uint32_t IGles3::IGlDevDestroyWindow(GlContext* context) {
    DdiDevDestroyWindow(&context->devWindow);
    return DDI_RESULT_OK;
}

void IGles3::IGlDevReleaseWindowSurface(GlContext* context) {
    // A window surface must not outlive its native window; a pbuffer has none.
    if (!IGlBindIsHeadless()) ReleaseSurface(context);
}

void IGles3::IGlDevRecreateSurface(GlContext* context) {
    EGLDisplay display = IGlBindGetDisplay();
    // Buffers and textures let go of what hangs on the old surface here once they exist.
    ImeInputSetOwnUi(context->devMode == GR_MODE_FULLSCREEN);
    ReleaseSurface(context);
    EGLSurface surface;
    if (IGlBindIsHeadless()) {
        int32_t width = context->windowRect.right - context->windowRect.left;
        int32_t height = context->windowRect.bottom - context->windowRect.top;
        const EGLint attribs[] = {EGL_WIDTH, width > 0 ? width : 1, EGL_HEIGHT, height > 0 ? height : 1, EGL_NONE};
        surface = eglCreatePbufferSurface(display, context->config, attribs);
    } else {
        uintptr_t native = context->devWindow ? WindowGetNativeId(Win32WindowGetHandle(context->devWindow)) : 0;
        surface = native ? eglCreateWindowSurface(display, context->config, (EGLNativeWindowType)native, nullptr)
                         : EGL_NO_SURFACE;
    }
    if (surface == EGL_NO_SURFACE || !eglMakeCurrent(display, surface, surface, context->devContext)) {
        // The update goes on without a surface; drawing commands then answer no device.
        LogMsgA(LOG_ERROR, "No OpenGL ES 3 surface, EGL error 0x%04x", (uint32_t)eglGetError());
        if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
        return;
    }
    context->devSurface = surface;
    EGLint width = 0, height = 0;
    eglQuerySurface(display, surface, EGL_WIDTH, &width);
    eglQuerySurface(display, surface, EGL_HEIGHT, &height);
    context->surfaceWidth = width;
    context->surfaceHeight = height;
    glGetError();  // a fresh context starts clean
    ReadAnisotropy(context);
    for (uint32_t mode = 0; mode < GR_MODES; ++mode)
        g_query.DdiDeviceSetMetric(context->deviceIndex, mode, GR_METRIC_VIDEO_MEMORY, GL_VIDEO_MEMORY, 0);
    IGlShaderResetStates(context);
    IGlDrawResetState(context);
    IGlTextureRecreateMissing(context);
    IGlDevSetMetric(context, GR_METRIC_CAPS, context->caps, false);
    uint32_t vendor, device;
    IGlBindGetPciIds(&vendor, &device);
    for (uint32_t mode = 0; mode < GR_MODES; ++mode) {
        g_query.DdiDeviceSetMetric(context->deviceIndex, mode, GL_METRIC_VENDOR_ID, vendor, 0);
        g_query.DdiDeviceSetMetric(context->deviceIndex, mode, GL_METRIC_DEVICE_ID, device, 0);
    }
}

uint32_t IGles3::IGlDevSurfaceCommand(GlContext* context) {
    if (context->devSurface == EGL_NO_SURFACE) return DDI_RESULT_NO_DEVICE;
    IGlDevRecreateSurface(context);
    return DDI_RESULT_OK;
}

uint32_t IGles3::IGlDevApplyChanges(GlContext* context, uint32_t mask) {
    if (IGlBindGetDisplay() == EGL_NO_DISPLAY) return DDI_RESULT_NO_API;
    if (!context->devWindow) return DDI_RESULT_OK;
    mask |= context->deferredChanges;
    context->deferredChanges = 0;
    ASSERT_TEXT(!s_updating, "!s_updating");
    s_updating = true;
    uint32_t deviceIndex = context->deviceIndex;
    uint32_t mode;
    if (g_query.DdiDeviceGetMode(deviceIndex, &mode)) context->devMode = mode;
    g_query.DdiDeviceSetMode(deviceIndex, context->devMode, 0);
    if (context->devMode == GR_MODE_WINDOWED || (mask & 0x880)) IGlDevReadDisplayMode(context);
    if (mask & 0x10000) Win32WindowSetTitle(context->devWindow, g_query.DdiDeviceGetTitle(deviceIndex));
    if ((mask & GL_CHANGE_FULL_UPDATE) && !Win32WindowIsMinimized(context->devWindow)) {
        uint32_t style = 0;
        IGlDevGetMetric(context, GR_METRIC_BORDERLESS, &style);
        Win32WindowSetMode(context->devWindow, context->devMode, style, g_query.DdiDeviceGetParentWindow(deviceIndex));
        IGlDevUpdateWindowRect(context, mask);
        IGlDevMoveWindow(context);
        IGlDevRecreateSurface(context);
        Win32WindowShow(context->devWindow);
    } else if (mask & 0x400) {
        IGlDevUpdateWindowRect(context, mask);
        IGlDevMoveWindow(context);
    }
    if (mask & 0x2082) {
        context->clipPlanes = context->clipStore.Count();
        context->clipFrustum = DDI_INVALID_ID;
    }
    if (mask & 0x2080) IGlDevApplyCursor(context);
    if (mask & 0x42080) IGlDevApplyViewport(context);
    if (mask & 0x24000) {
        uint32_t trilinear = 0;
        IGlDevGetMetric(context, GR_METRIC_TRILINEAR, &trilinear);
        context->trilinear = trilinear != 0;
        // Stage shaders took the filtering settings when they were built.
        IGlShaderDestroyObjects(context);
    }
    if (mask & 0x1000) {
        context->shaderQuality = 3;
        IGlDevGetMetric(context, GR_METRIC_DETAIL, &context->shaderQuality);
    }
    if (mask & 0x8000) {
        uint32_t drop = 0;
        IGlDevGetMetric(context, GR_METRIC_TEXTURE_DROP, &drop);
        IGlTextureSetLodBias(context, drop);
    }
    s_updating = false;
    return DDI_RESULT_OK;
}

uint32_t IGles3::IGlDevClear(GlContext* context, const DdiCmdClear& cmd) {
    if (context->devContext == EGL_NO_CONTEXT) return DDI_RESULT_NO_DEVICE;
    GLbitfield bits = 0;
    if (cmd.flags & GR_CLEAR_COLOR) {
        // A clear writes every channel whatever mask the last draw left (a pass that drew
        // alpha alone, for one); the draw state's cache learns the mask it now has. Before
        // any draw (the cache's unknown value) GL's mask is still its default, all channels.
        const uint32_t mask = context->drawSelected.colorMask;
        if (mask != 0xF && mask != 0xFFFFFFFFu) {
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            context->drawSelected.colorMask = 0xF;
        }
        uint32_t c = cmd.color;
        glClearColor((float)((c >> 16) & 0xFF) / 255.0f, (float)((c >> 8) & 0xFF) / 255.0f, (float)(c & 0xFF) / 255.0f,
                     (float)(c >> 24) / 255.0f);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (cmd.flags & GR_CLEAR_DEPTH) {
        ASSERT_TEXT(!context->depthDisabled, "!context->depthDisabled");
        glDepthMask(GL_TRUE);
        bits |= GL_DEPTH_BUFFER_BIT;
        if (!context->boundFramebuffer) context->depthAttachment = context->depthWidth = context->depthHeight = 0;
    }
    if (cmd.flags & GR_CLEAR_STENCIL) {
        ASSERT_TEXT(!context->depthDisabled, "!context->depthDisabled");
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    // A clear covers the viewport only, as the device interface the front end was made for
    // clears: images that share one texture (impostor sheets) keep their neighbours.
    const float* v = context->viewport;
    const bool partial = v[0] > 0 || v[1] > 0 || v[2] < 1 || v[3] < 1;
    if (partial) {
        GLint box[4];
        glGetIntegerv(GL_VIEWPORT, box);
        glEnable(GL_SCISSOR_TEST);
        glScissor(box[0], box[1], box[2], box[3]);
    }
    glClear(bits);
    if (partial) glDisable(GL_SCISSOR_TEST);
    return DDI_RESULT_OK;
}

uint32_t IGles3::IGlDevPresent(GlContext* context, const DdiCmdWord& cmd) {
    if (context->devSurface == EGL_NO_SURFACE) return DDI_RESULT_NO_DEVICE;
    if (!context->devWindow) return DDI_RESULT_OK;
    if (!cmd.value) eglSwapBuffers(IGlBindGetDisplay(), context->devSurface);
    // One frame in flight at most: the previous frame is finished before the next is built. A
    // pbuffer's swap waits for nothing, and a software renderer binning frames ahead of its
    // rasterising threads grows a pool of binned scenes it keeps for good.
    if (context->frameFence) {
        glClientWaitSync(context->frameFence, GL_SYNC_FLUSH_COMMANDS_BIT, FRAME_FENCE_WAIT_NS);
        glDeleteSync(context->frameFence);
    }
    context->frameFence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    IGlBufferEndFrame(context);
    if (++context->frameNumber == 0) context->frameNumber = 1;
    context->frameTextureBytes = 0;
    OsInputFlipQueue(Win32WindowGetHandle(context->devWindow));
    return DDI_RESULT_OK;
}

uint32_t IGles3::IGlDevReadBack(GlContext* context, const DdiCmdReadBack& cmd) {
    if (context->devSurface == EGL_NO_SURFACE) return DDI_RESULT_NO_DEVICE;
    int32_t width, height;
    TargetSize(context, &width, &height);
    if (width <= 0 || height <= 0) return DdiReadBackNothing(cmd);
    uint32_t pitch = (uint32_t)width * 4;
    uint8_t* pixels = (uint8_t*)MEM_ALLOC((size_t)pitch * (uint32_t)height);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // GL's rows run from the bottom; the front end's from the top.
    uint8_t* row = (uint8_t*)MEM_ALLOC(pitch);
    for (int32_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        memcpy(row, pixels + (size_t)top * pitch, pitch);
        memcpy(pixels + (size_t)top * pitch, pixels + (size_t)bottom * pitch, pitch);
        memcpy(pixels + (size_t)bottom * pitch, row, pitch);
    }
    MemFree(row);
    Coord2u destDims = {cmd.width, cmd.height};
    Coord2u sourceDims = {(uint32_t)width, (uint32_t)height};
    // Bytes R, G, B, A in memory: the engine's ABGR 8888.
    cmd.callback(cmd.bits, cmd.format, &destDims, pixels, GR_FORMAT_ABGR8888, pitch, &sourceDims);
    MemFree(pixels);
    return DDI_RESULT_OK;
}

uint32_t IGles3::IGlDevSetRenderTarget(GlContext* context, const DdiCmdSetRenderTarget& cmd) {
    if (context->devSurface == EGL_NO_SURFACE) return DDI_RESULT_NO_DEVICE;
    context->devRenderTarget = cmd.colorId;
    if (cmd.colorId != DDI_INVALID_ID) return SetTextureTarget(context, cmd);
    context->depthDisabled = 0;
    if (context->boundFramebuffer) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        context->boundFramebuffer = 0;
    }
    if ((int32_t)context->depthWidth != context->surfaceWidth ||
        (int32_t)context->depthHeight != context->surfaceHeight)
        context->depthAttachment = context->depthWidth = context->depthHeight = 0;
    return IGlDevApplyViewport(context);
}

uint32_t IGles3::IGlDeviceGetRenderTarget(GlContext* context) { return context->devRenderTarget; }

uint32_t IGles3::IGlDevApplyViewport(GlContext* context) {
    if (context->devSurface == EGL_NO_SURFACE) return DDI_RESULT_NO_DEVICE;
    int32_t width, height;
    TargetSize(context, &width, &height);
    if (width < 0 || height < 0)
        LogMsgA(LOG_ERROR, "rt 0x%x, width %u, height %u, bb width %u, bb height %u", context->devRenderTarget,
                (uint32_t)width, (uint32_t)height, (uint32_t)context->surfaceWidth, (uint32_t)context->surfaceHeight);
    ASSERT_TEXT(width >= 0, "(int)width >= 0");
    ASSERT_TEXT(height >= 0, "(int)height >= 0");
    const float* v = context->viewport;
    // The fractions count upwards like GL's window coordinates: no flip.
    int32_t x0 = (int32_t)MathRoundToUnsigned(v[0] * (float)width);
    int32_t y0 = (int32_t)MathRoundToUnsigned(v[1] * (float)height);
    int32_t x1 = (int32_t)MathRoundToUnsigned(v[2] * (float)width);
    int32_t y1 = (int32_t)MathRoundToUnsigned(v[3] * (float)height);
    glViewport(x0, y0, x1 - x0, y1 - y0);
    return DDI_RESULT_OK;
}

uint32_t IGles3::IGlDevSetViewport(GlContext* context, const DdiCmdSetViewport& cmd) {
    context->viewport[0] = cmd.x0;
    context->viewport[1] = cmd.y0;
    context->viewport[2] = cmd.x1;
    context->viewport[3] = cmd.y1;
    return cmd.inFrame ? IGlDevApplyViewport(context) : DDI_RESULT_OK;
}

uint32_t IGles3::IGlDevSetClipPlanes(GlContext* context, const DdiCmdSetClipPlanes& cmd, const uint8_t* planes) {
    context->clipStore.SetCount(cmd.count);
    if (cmd.count) memcpy(context->clipStore.Ptr(), planes, (size_t)cmd.count * sizeof(GlPlane));
    if (!cmd.inFrame) return DDI_RESULT_OK;
    if (context->devContext == EGL_NO_CONTEXT) return DDI_RESULT_NO_DEVICE;
    // The draw folds the plane into the projection; nothing goes to GL here.
    context->clipPlanes = cmd.count;
    context->clipFrustum = DDI_INVALID_ID;
    return DDI_RESULT_OK;
}

uint32_t IGles3::IGlDevSetCursor(GlContext* context, const DdiCmdSetCursor& cmd) {
    context->cursorHot[0] = cmd.hotX;
    context->cursorHot[1] = cmd.hotY;
    context->cursorTexture = cmd.textureId;
    IGlDevApplyCursor(context);
    return DDI_RESULT_OK;
}

uint32_t IGles3::IGlDevSetFog(GlContext* context, const DdiCmdSetFog& cmd) {
    context->fogOn = DdiDevFogValues(cmd, context->fogConstants, context->fogColor, &context->fogArgb);
    return DDI_RESULT_OK;
}

uint32_t IGles3::IGlDevSetHaze(GlContext* context, const DdiCmdSetHaze& cmd) {
    context->hazeOn = DdiDevHazeValues(cmd, context->hazeConstants);
    return DDI_RESULT_OK;
}

uint32_t IGles3::IGlDevGetWindow(GlContext* context, const DdiCmdGetWindow& cmd) {
    if (IGlBindGetDisplay() == EGL_NO_DISPLAY) return DDI_RESULT_NO_API;
    *cmd.window = context->devWindow ? Win32WindowGetHandle(context->devWindow) : nullptr;
    return DDI_RESULT_OK;
}
