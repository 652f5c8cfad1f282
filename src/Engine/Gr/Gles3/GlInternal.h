// The OpenGL ES 3 back end's shared record: one device context per device index, and the
// steps its files share. The back end's calling thread only (GrDdiEntry.h).
#pragma once

// EGL's native types as plain integers and pointers: the back end reaches the window system
// only through the device window.
#define EGL_NO_X11
#include <EGL/egl.h>
#include <GLES3/gl3.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Engine/Gr/Ddi/DdiTexture.h"
#include "Engine/Gr/Ddi/GrDdi.h"
#include "Engine/Gr/Gles3/GlBatch.h"
#include "Engine/Gr/Gles3/GlBuffer.h"
#include "Engine/Gr/Window/Win32Window.h"

namespace IGles3 {

constexpr uint32_t GL_LIGHT_SLOTS = 32;
constexpr uint32_t GL_LIGHT_WORDS = 14;
// What this back end can do, reported as the device's capability metric. Among the bits:
// 0x40000, pixel shader 3.0 (the translator takes those programs), and 0x400000, depth
// textures that a target draws into and a later pass samples (GL_DEPTH24_STENCIL8).
constexpr uint32_t GL_CAPS = 0x07F7C1F1;
constexpr uint32_t GL_PALETTE_SIZE = 67;            // bone matrices a vertex shader holds
constexpr uint32_t GL_VIDEO_MEMORY = 0x4000000;     // reported: GL does not tell
constexpr uint32_t GL_METRIC_DEVICE_ID = 17;        // the adapter's PCI ids, 0 when unknown
constexpr uint32_t GL_METRIC_VENDOR_ID = 18;
constexpr uint32_t GL_CHANGE_FULL_UPDATE = 0x2B8D;  // change bits that re-create the surface

struct IGlShaderCache;
struct GlDepthTarget;
struct GlShaderObject;

struct GlPlane {
    float v[4];  // a, b, c, d
};

struct GlContext {
    uint32_t clipPlanes;  // user clip planes in force
    uint32_t deviceIndex;
    uint32_t depthDisabled;  // the current target has no depth buffer
    uint32_t caps;
    uint32_t lost;         // never set: a GL context is not lost
    uint32_t frameNumber;  // from 1, skipping 0
    GLsync frameFence = nullptr;  // the end of the frame presented last, until the next present
    uint32_t frameTextureBytes;
    // The texture objects (GlTexture.h): the shared set, the unit glActiveTexture last
    // selected, and the depth textures render targets share, by (height << 32 | width).
    DdiTextureSet textures;
    uint32_t activeTextureUnit;
    std::unordered_map<uint64_t, GlDepthTarget*> depthTargets;
    float fogColor[4];
    uint32_t fogArgb;
    uint32_t fogOn;
    float hazeConstants[4];
    uint32_t hazeOn;
    float fogConstants[4];
    uint32_t lights[GL_LIGHT_SLOTS][GL_LIGHT_WORDS];
    uint32_t paletteSize;
    uint32_t shaderQuality;
    uint32_t trilinear;
    float maxAnisotropy;
    Array<GlPlane> clipStore{16};
    uint32_t clipFrustum;
    uint32_t cursorHot[2];
    uint32_t cursorTexture;
    GLuint framebuffer;       // the render-target framebuffer, 0 until needed
    GLuint boundFramebuffer;  // 0: the window surface
    GLuint depthAttachment;
    uint32_t depthWidth, depthHeight;
    uint32_t devMode;  // GR_MODE_*
    Win32WindowRect windowRect;
    uint32_t devRenderTarget;  // DDI_INVALID_ID: the window surface
    float viewport[4];         // x0, y0, x1, y1
    uint32_t monitor;
    Win32Window* devWindow;
    uint32_t deferredChanges;
    EGLConfig config;
    EGLSurface devSurface;
    int32_t surfaceWidth, surfaceHeight;
    EGLContext devContext;
    IGlShaderCache* shaderCache;  // GlShaderCache.h
    // The render-state mapping's cache of what GL was last told (GlShaderState.h).
    uint32_t rsMask[2];       // render states a block set to a non-default value
    uint32_t rsOwnedMask[2];  // render states the draw code owns: blocks never reset them
    uint32_t rsValue[64];
    uint32_t samplerMask[7];
    uint32_t samplerValue[7][32];
    float fragmentState[52];  // the GlFragmentRenderState uniform block's image: 13 vec4
    GLuint fragmentStateBuffer;
    GLuint boundUniformBuffer;
    GLuint samplers[8];
    GLuint depthSampler;
    GLuint currentFragmentShader;  // the fragment shader of the pass being drawn
    // Buffers and vertex arrays (GlBuffer.h).
    GlBufferAllocator* bufferAllocator;  // made on first use
    GLuint bufferActiveArray;            // the vertex array object bound last
    uint32_t drawInBatch;                // a draw batch is being walked
    Array<GlBufferArray> geosetArrays;   // by geoset id
    Array<GlBufferArray> geometryArrays;  // by dynamic geometry id
    // Shader objects and draw batches (GlShader.h, GlBatch.h).
    std::vector<GlShaderObject*> shaderArray;  // by shader id; empty slots null
    GlDrawState drawSelected;
    std::vector<DdiDrawRecord> drawRecords;  // the batch being drawn
    std::vector<float> drawWorlds;           // 16 a record: its world matrix, fetched ahead
    std::vector<uint8_t> drawWorldFetched;   // a record's world matrix is in drawWorlds
    std::vector<float> boneRows;             // a draw's grBones rows
};

// The query table command 12 handed over.
extern DdiQueryTable g_query;

// --- The EGL binding (GlBind.cpp) ---
// 1 when the display is up (starting it when needed) and a holder was added; 0, adding
// none, when EGL cannot start.
uint32_t IGlBindAcquire();
void IGlBindRelease();
EGLDisplay IGlBindGetDisplay();  // EGL_NO_DISPLAY while nobody holds it
// Without a window system to render into, surfaces are pbuffers of the window's size and
// presenting shows nothing.
bool IGlBindIsHeadless();
// The PCI vendor and device ids of the adapter that renders for the display, from the DRM
// device EGL names and its entry under /sys/class/drm; both 0 when EGL names none (a software
// renderer such as llvmpipe) or the entry cannot be read.
void IGlBindGetPciIds(uint32_t* vendor, uint32_t* device);
[[noreturn]] void IGlCheckError(GLenum error, const char* file, int line);

// --- The device (GlDev.cpp, GlDevWindow.cpp) ---
uint32_t IGlDevClear(GlContext* context, const DdiCmdClear& cmd);
uint32_t IGlDevSetClipPlanes(GlContext* context, const DdiCmdSetClipPlanes& cmd, const uint8_t* planes);
uint32_t IGlDevDestroyWindow(GlContext* context);
uint32_t IGlDevSetCursor(GlContext* context, const DdiCmdSetCursor& cmd);
uint32_t IGlDevDestroy(GlContext* context);
uint32_t IGlDevGetWindow(GlContext* context, const DdiCmdGetWindow& cmd);
uint32_t IGlDevSetFog(GlContext* context, const DdiCmdSetFog& cmd);
uint32_t IGlDevSetHaze(GlContext* context, const DdiCmdSetHaze& cmd);
uint32_t IGlDevCreate(GlContext* context, const DdiCmdCreateDevice& cmd);
uint32_t IGlDevSurfaceCommand(GlContext* context);
uint32_t IGlDevPresent(GlContext* context, const DdiCmdWord& cmd);
uint32_t IGlDevReadBack(GlContext* context, const DdiCmdReadBack& cmd);
uint32_t IGlDevApplyChanges(GlContext* context, uint32_t mask);
uint32_t IGlDevSetRenderTarget(GlContext* context, const DdiCmdSetRenderTarget& cmd);
uint32_t IGlDevSetViewport(GlContext* context, const DdiCmdSetViewport& cmd);
uint32_t IGlDeviceGetRenderTarget(GlContext* context);
// Makes a new surface for the window (releasing what hangs on the old one), makes it
// current and reports what the device can do.
void IGlDevRecreateSurface(GlContext* context);
uint32_t IGlDevApplyViewport(GlContext* context);
// Before the device window goes: a window surface cannot outlive it.
void IGlDevReleaseWindowSurface(GlContext* context);
// An update of the device's settings runs (events during it are ignored or deferred).
bool IGlDevIsUpdating();
void IGlDevApplyCursor(GlContext* context);

// Window placement and events (GlDevWindow.cpp).
void IGlDevEvent(const Win32WindowEvent* event, void* context);
void IGlDevUpdateWindowRect(GlContext* context, uint32_t mask);
void IGlDevMoveWindow(GlContext* context);
// The display's desktop size for the full-screen window, and its refresh rate as a metric.
void IGlDevReadDisplayMode(GlContext* context);
// A metric of the current mode through the query table; false (value untouched) when unset.
bool IGlDevGetMetric(GlContext* context, uint32_t metric, uint32_t* value);
void IGlDevSetMetric(GlContext* context, uint32_t metric, uint32_t value, bool mark);

}  // namespace IGles3
