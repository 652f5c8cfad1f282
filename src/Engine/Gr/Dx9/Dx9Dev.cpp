/*
 * Drives a context's Direct3D 9 device through its life, with the window made first and the device
 * made later by an update. IDxDevApply takes a mask of changes, adjusts the window and has
 * IDxDevResetOrCreate create the device or reset the existing one. A failed attempt, or a present
 * that finds the device lost, sets devLost, and the next IDxDevBeginScene runs the update again.
 * inScene records an open scene, which has to be closed before a present or a reset. s_updating is
 * shared by all contexts and covers updates and destruction, when window calls can send events
 * back in.
 */
#include <chrono>
#include <cmath>
#include <thread>

#include "Base/Os/Win32/ErrReport.h"
#include "Base/Os/Win32/Ime/ImeInput.h"
#include "Base/Os/Win32/OsInput.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Base/Rtl/Time.h"
#include "Engine/Gr/Ddi/DdiDevWindow.h"
#include "Engine/Gr/Ddi/GrMode.h"
#include "Engine/Gr/Dx9/Dx9DevTestHooks.h"
#include "Engine/Gr/Dx9/Dx9Internal.h"

// The device of the Direct3D 9 back end: creation of the context and its window, the
// update that applies the front end's pending changes (creating or resetting the
// Direct3D device), loss and recovery, gamma, the present with its frame limiter, and
// destruction.

using namespace IDx9;

namespace {

// An update of the device runs; the window's events during it must not start another.
bool s_updating;
// Static to the process, so a second context or a device created again adds no second section.
bool s_reported;  // the device report went into the crash report

void SleepMs(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
// The frame limiter sleeps through this pointer so that a test can put in its own function;
// Dx9DevTestSetSleep with null brings SleepMs back.
void (*s_sleep)(uint32_t ms) = SleepMs;

// Indexed by the multisample setting, 0 to 4: setting 3 asks for 4 samples. The setting must be
// clamped before it is used as an index here.
constexpr uint32_t AA_SAMPLES[5] = {D9_MULTISAMPLE_NONE, 2, 3, 4, 8};

void Release(D9Surface** surface) {
    if (*surface) (*surface)->Release();
    *surface = nullptr;
}

void AddDeviceReport(DxContext* context) {
    if (s_reported) return;
    s_reported = true;
    D9AdapterIdentifier id;
    DX_CHECK(IDxBindGetD3D()->GetAdapterIdentifier(context->adapter.ordinal, 0, &id));
    // The description is printed with %s below, so its last byte is forced to zero in case the
    // array was filled to the end.
    id.description[sizeof(id.description) - 1] = 0;
    char text[1024];
    // Each 32-bit half of the driver version holds two 16-bit parts: high 0x0009000F and low
    // 0x000A0064 print as 9.15.0010.0100. The shift by 20 turns bytes of video memory into whole
    // megabytes.
    StrPrintfA(text, sizeof(text),
               "VendorId    = 0x%04x\r\nDeviceId    = 0x%04x\r\nVersion     = %u.%u.%04u.%04u\r\n"
               "Description = %s\r\nCompat      = 0x%08x\r\nVidMem      = %u MB\r\n",
               id.vendorId, id.deviceId, id.driverVersionHigh >> 16, id.driverVersionHigh & 0xFFFF,
               id.driverVersionLow >> 16, id.driverVersionLow & 0xFFFF, id.description, context->adapter.compatFlags,
               context->adapter.videoMemory >> 20);
    ErrReportAddSection("DirectX Device Info", text);
}

// Creates the device trying the depth formats in turn: pure then plain hardware device,
// then software vertex processing.
bool CreateDevice(DxContext* context, D9PresentParameters* params, const uint32_t* depths, uint32_t depthCount,
                  uint32_t* depthUsed) {
    D9Direct3D* d3d = IDxBindGetD3D();
    const DxAdapter& a = context->adapter;
    // Software processing is the first choice when the adapter's flags demand it or it has no
    // vertex shaders; the fallback below can still switch to it later.
    context->softwareVertexProcessing =
        (a.compatFlags & COMPAT_DISABLE_HARDWARE_VERTEX_PROCESSING) || !(a.caps & DX_CAP_VS);
    uint32_t behaviour = context->softwareVertexProcessing ? D9_CREATE_SOFTWARE_VERTEXPROCESSING
                                                           : D9_CREATE_HARDWARE_VERTEXPROCESSING;
    void* window = Win32WindowGetHandle(context->devWindow);
    // One depth format goes through all the device kinds before the next is tried, so the better
    // depth format wins over faster vertex processing. For a hardware device type with two formats
    // that makes up to six attempts; other device types get the software attempt alone.
    for (uint32_t i = 0; i < depthCount; ++i) {
        params->autoDepthStencilFormat = depths[i];
        *depthUsed = depths[i];
        if (a.deviceType == D9_DEVTYPE_HAL) {
            // CreateDevice may write into the parameters it is given, so each attempt works on a
            // fresh copy.
            D9PresentParameters p = *params;
            if (d3d->CreateDevice(a.ordinal, a.deviceType, window, behaviour | D9_CREATE_PUREDEVICE, &p,
                                  &context->device) == D9_OK)
                return true;
            p = *params;
            if (d3d->CreateDevice(a.ordinal, a.deviceType, window, behaviour, &p, &context->device) == D9_OK)
                return true;
        }
        D9PresentParameters p = *params;
        if (d3d->CreateDevice(a.ordinal, a.deviceType, window, D9_CREATE_SOFTWARE_VERTEXPROCESSING, &p,
                              &context->device) == D9_OK) {
            // The flag must describe the device that was really made, and the value worked out at
            // the top may have asked for hardware.
            context->softwareVertexProcessing = 1;
            return true;
        }
    }
    context->device = nullptr;
    return false;
}

// Tries Reset with each depth format and leaves the one that worked in depthUsed. The caller must
// already have released its other video memory resources, since Direct3D 9 refuses a reset while
// default-pool resources exist. On failure the device object stays, so the next attempt is a reset
// again and not a creation.
bool ResetDevice(DxContext* context, D9PresentParameters* params, const uint32_t* depths, uint32_t depthCount,
                 uint32_t* depthUsed) {
    // A reference still held to the back buffer or its depth surface would make Reset fail as
    // well.
    Release(&context->backBuffer);
    Release(&context->depthSurface);
    Release(&context->readBackSurface);
    for (uint32_t i = 0; i < depthCount; ++i) {
        params->autoDepthStencilFormat = depths[i];
        *depthUsed = depths[i];
        context->device->TestCooperativeLevel();
        D9PresentParameters p = *params;
        if (context->device->Reset(&p) == D9_OK) return true;
    }
    return false;
}

}  // namespace

bool IDx9::IDxDevIsUpdating() { return s_updating; }

// Relies on neighbouring format numbers: R8G8B8 is 20, A8R8G8B8 is 21 and X8R8G8B8 is 22. The
// 24-bit format therefore counts as 32-bit too.
bool IDx9::IDxDevIs32Bit(uint32_t format) { return format >= D9_FMT_R8G8B8 && format <= D9_FMT_X8R8G8B8; }

void Dx9DevTestSetSleep(void (*sleep)(uint32_t ms)) { s_sleep = sleep ? sleep : SleepMs; }

uint32_t IDx9::IDxDevCreate(DxContext* context, const DdiCmdCreateDevice& cmd) {
    // Hidden until its window exists, so that a destroy after a failed creation finds
    // nothing to take down.
    context->devMode = GR_MODE_HIDDEN;
    if (!IDxBindAcquire()) return DDI_RESULT_NO_API;
    if (!IDxEnumGetAdapter(cmd.adapter, &context->adapter)) return DDI_RESULT_NO_DEVICE;
    uint32_t flags = (context->adapter.compatFlags & COMPAT_WINDOW_SETCURSOR) ? 1 : 0;
    // The context is handed over as the argument of the window's events, so it must outlive the
    // window.
    context->devWindow =
        Win32WindowCreate(g_query.DdiDeviceGetTitle(context->deviceIndex), flags, IDxDevEvent, context);
    if (!context->devWindow) return DDI_RESULT_NO_DEVICE;
    context->viewport[0] = context->viewport[1] = 0.0f;
    context->viewport[2] = context->viewport[3] = 1.0f;
    context->frameNumber = 1;
    // An invalid render target id stands for the back buffer throughout the device code.
    context->clipFrustum = context->cursorTexture = context->devRenderTarget = DDI_INVALID_ID;
    context->devMode = GR_MODE_WINDOWED;
    context->shaderQuality = 3;
    // After 53 constants are subtracted, every three make one palette entry, rounded down: 256
    // constants give (256 - 53) / 3 = 67.
    if (context->adapter.caps & DX_CAP_VS) context->paletteSize = (context->adapter.vsConstants - 53) / 3;
    // The device itself comes with the front end's first update, which carries every change.
    return DDI_RESULT_OK;
}

// Builds the present parameters from the mode, the metrics and the window rectangle as the context
// holds them, then resets the device or creates it if there is none. Returns 0 with devLost set
// when no depth format works. On success the render states are set again, because a reset device
// starts from Direct3D's defaults just as a new one does.
uint32_t IDx9::IDxDevResetOrCreate(DxContext* context) {
    // What lives in video memory goes; shaders and managed textures stay.
    IDxFvfDestroyCache(context);
    IDxBufferDestroyAll(context);
    IDxTextureReleaseAll(context, 0);
    Release(&context->targetDepthSurface);
    context->targetDepthWidth = context->targetDepthHeight = 0;

    uint32_t format = context->adapterMode.format;
    bool is32 = IDxDevIs32Bit(format);
    uint32_t refresh = 0;
    if (context->devMode == GR_MODE_FULLSCREEN) {
        // Full screen chooses between two formats only. Any depth above 16 becomes 32, so a stored
        // 24 gives X8R8G8B8, and the rounded value is written back to the metric.
        uint32_t bits = is32 ? 32 : 16;
        IDxDevGetMetric(context, GR_METRIC_COLOR_BITS, &bits);
        IDxDevSetMetric(context, GR_METRIC_COLOR_BITS, bits > 16 ? 32 : 16, false);
        is32 = bits > 16;
        format = is32 ? D9_FMT_X8R8G8B8 : D9_FMT_R5G6B5;
        IDxDevGetMetric(context, GR_METRIC_FULLSCREEN_REFRESH, &refresh);
    }
    // The default interval stays when the vsync metric cannot be read; a stored 0 presents at
    // once.
    uint32_t interval = D9_PRESENT_INTERVAL_DEFAULT, vsync;
    if (IDxDevGetMetric(context, GR_METRIC_VSYNC, &vsync))
        interval = vsync ? D9_PRESENT_INTERVAL_ONE : D9_PRESENT_INTERVAL_IMMEDIATE;
    uint32_t aaType = D9_MULTISAMPLE_NONE, aaQuality = 0;
    if (!(context->adapter.compatFlags & COMPAT_NO_ANTIALIASING)) {
        uint32_t level = 0;
        IDxDevGetMetric(context, GR_METRIC_MULTISAMPLE, &level);
        // The setting comes from the user's preferences: a level past the last is the last.
        if (level > 4) level = 4;
        // Adapters marked nonMaskable use a single sample type and express the level as a quality;
        // the others express it as a sample count.
        if (level && context->adapter.nonMaskable) {
            aaType = D9_MULTISAMPLE_NONMASKABLE;
            aaQuality = context->adapter.qualityTable[level];
        } else {
            aaType = AA_SAMPLES[level];
        }
    }
    uint32_t dialog = 0;
    IDxDevGetMetric(context, DX_METRIC_DIALOG_BOX, &dialog);
    ImeInputSetOwnUi(context->devMode == GR_MODE_FULLSCREEN);

    const Win32WindowRect& r = context->windowRect;
    D9PresentParameters params{};
    // An empty or inverted rectangle gives 1, because Direct3D takes a windowed size of 0 to mean
    // the window's own client size.
    params.backBufferWidth = r.right - r.left > 1 ? (uint32_t)(r.right - r.left) : 1;
    params.backBufferHeight = r.bottom - r.top > 1 ? (uint32_t)(r.bottom - r.top) : 1;
    params.backBufferFormat = format;
    params.multiSampleType = aaType;
    params.multiSampleQuality = aaQuality;
    params.swapEffect = D9_SWAPEFFECT_DISCARD;
    params.deviceWindow = Win32WindowGetHandle(context->devWindow);
    params.windowed = context->devMode != GR_MODE_FULLSCREEN;
    params.enableAutoDepthStencil = 1;
    // SetDialogBoxMode, called below in full screen, needs a lockable back buffer.
    params.flags = dialog ? D9_PRESENTFLAG_LOCKABLE_BACKBUFFER : 0;
    // Direct3D demands a refresh rate of 0 for a windowed device.
    params.fullScreenRefreshRate = context->devMode == GR_MODE_FULLSCREEN ? refresh : 0;
    params.presentationInterval = interval;

    static const uint32_t BOTH[] = {D9_FMT_D24S8, D9_FMT_D16};
    const uint32_t* depths = BOTH;
    uint32_t depthCount = 2;
    // Steps past D24S8 to the D16 entry, so these adapters have no stencil in a window.
    if (context->devMode != GR_MODE_FULLSCREEN && (context->adapter.compatFlags & COMPAT_WINDOWED_D16)) {
        depths = BOTH + 1;
        depthCount = 1;
    }
    bool reset = context->device != nullptr;
    uint32_t depth = 0;
    bool ok = reset ? ResetDevice(context, &params, depths, depthCount, &depth)
                    : CreateDevice(context, &params, depths, depthCount, &depth);
    if (!ok) {
        context->devLost = 1;
        return 0;
    }
    // Facts about the adapter do not change with a reset, so they are published once for each
    // device created.
    if (!reset) {
        AddDeviceReport(context);
        IDxDevSetMetricAllModes(context, GR_METRIC_VIDEO_MEMORY, context->adapter.videoMemory);
        IDxDevSetMetricAllModes(context, GR_METRIC_QUALITY_LEVEL, context->adapter.suggestedA);
        IDxDevSetMetricAllModes(context, GR_METRIC_QUALITY_LEVEL2, context->adapter.suggestedB);
        IDxDevSetMetricAllModes(context, DX_METRIC_DEVICE_ID, context->adapter.deviceId);
        IDxDevSetMetricAllModes(context, DX_METRIC_VENDOR_ID, context->adapter.vendorId);
    }
    D9Device* device = context->device;
    // Taken from the format that succeeded: a fallback to D16 leaves no stencil, and both
    // IDxDevClear and the caps metric follow this flag.
    context->stencil = depth == D9_FMT_D24S8;
    context->devLost = 0;
    if (context->devMode == GR_MODE_FULLSCREEN) device->SetDialogBoxMode(dialog);
    DX_CHECK(device->GetDisplayMode(0, &context->deviceMode));
    context->depthFormat = depth;
    context->aaType = aaType;
    context->aaQuality = aaQuality;
    context->texBudget = context->adapter.videoMemory;
    DX_CHECK(device->SetRenderState(D9_RS_NORMALIZENORMALS, (context->adapter.caps & DX_CAP_HW_TNL) ? 1 : 0));
    // Dithering softens the visible colour steps of a 16-bit format.
    DX_CHECK(device->SetRenderState(D9_RS_DITHERENABLE, is32 ? 0 : 1));
    DX_CHECK(device->SetRenderState(D9_RS_LOCALVIEWER, 0));
    D9Material material = {{1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}, 0};
    DX_CHECK(device->SetMaterial(&material));
    IDxDrawResetState(context);
    IDxShaderResetStates(context);
    IDxTextureRecreateMissing(context);
    IDxDevApplyGamma(context);
    IDxDevSetMetric(context, GR_METRIC_CAPS, context->adapter.caps | (context->stencil ? (uint32_t)DX_CAP_STENCIL : 0u), false);
    // The input code and the front end hear of a reset only after the states above are back, so
    // that whatever they do in answer finds the device set up.
    if (reset) {
        OsInputHandleMessage(Win32WindowGetHandle(context->devWindow), DX_MSG_RESET_DONE, 0, 0);
        g_query.DdiDeviceNotifyReset(context->deviceIndex);
    }
    return 1;
}

// A result of 1 means the update ran to its end, not that a device exists: with the window
// minimised, creation is skipped. That is why IDxDevBeginScene tests the device pointer itself.
// The result is 0 when there is no window, in which case deferredChanges is kept, or when the
// device could not be made.
uint32_t IDx9::IDxDevApply(DxContext* context, uint32_t mask) {
    if (!context->devWindow) return 0;
    // Changes put off earlier join this update. They are cleared before the work starts, so that
    // bits deferred while it runs wait for the next one.
    mask |= context->deferredChanges;
    context->deferredChanges = 0;
    if (context->inScene) {
        context->device->EndScene();
        context->inScene = 0;
    }
    ASSERT_TEXT(!s_updating, "!s_updating");
    s_updating = true;
    uint32_t deviceIndex = context->deviceIndex;
    uint32_t mode;
    if (g_query.DdiDeviceGetMode(deviceIndex, &mode)) context->devMode = mode;
    // The front end's mode may be overruled here, which is why the mode is then stored back with
    // DdiDeviceSetMode.
    if ((context->adapter.compatFlags & COMPAT_FULLSCREEN_ONLY) && context->devMode == GR_MODE_WINDOWED)
        context->devMode = GR_MODE_FULLSCREEN;
    g_query.DdiDeviceSetMode(deviceIndex, context->devMode, 0);
    if (context->devMode == GR_MODE_WINDOWED || (mask & 0x880)) IDxDevReadDisplayMode(context);
    if (mask & 0x1000) IDxShaderDestroyAll(context);
    if (mask & 0x10000) Win32WindowSetTitle(context->devWindow, g_query.DdiDeviceGetTitle(deviceIndex));
    if (mask & 0x10) {
        uint32_t limit = 0;
        IDxDevGetMetric(context, GR_METRIC_REFRESH_LIMIT, &limit);
        // Whole milliseconds, rounded down: a limit of 60 gives 16. A limit of 0 or one above 1000
        // gives 0, which turns the frame limiter off.
        context->minFrameTime = limit ? 1000 / limit : 0;
    }
    if ((mask & DX_CHANGE_FULL_UPDATE) && !Win32WindowIsMinimized(context->devWindow)) {
        uint32_t style = 0;
        IDxDevGetMetric(context, GR_METRIC_BORDERLESS, &style);
        // The window takes its mode first, because the back buffer size comes from the rectangle
        // updated after it. Moving and showing the window waits until the device has succeeded.
        Win32WindowSetMode(context->devWindow, context->devMode, style, g_query.DdiDeviceGetParentWindow(deviceIndex));
        IDxDevUpdateWindowRect(context, mask);
        uint32_t ok = IDxDevResetOrCreate(context);
        context->backBufferDesc = D9SurfaceDesc{};
        // Without a device the size asked for stays: the next attempt reads it back, and a
        // size of 0 would bring the device back one pixel large.
        if (context->device) {
            D9Surface* backBuffer = nullptr;
            DX_CHECK(context->device->GetBackBuffer(0, 0, D9_BACKBUFFER_TYPE_MONO, &backBuffer));
            DX_CHECK(backBuffer->GetDesc(&context->backBufferDesc));
            backBuffer->Release();
            // The size the device really got replaces the one asked for, without a new update
            // being wanted for it.
            IDxDevSetMetric(context, GR_METRIC_WIDTH, context->backBufferDesc.width, false);
            IDxDevSetMetric(context, GR_METRIC_HEIGHT, context->backBufferDesc.height, false);
        }
        if (!ok) {
            ASSERT_TEXT(context->devLost, "context->devLost");
            // Each way out after the flag is set has to clear it, or the next update would run
            // into the assertion above.
            s_updating = false;
            return 0;
        }
        IDxDevMoveWindow(context);
        Win32WindowShow(context->devWindow);
    } else {
        // Minimised, or nothing that needs the device made again.
        if (mask & 0x400) {
            IDxDevUpdateWindowRect(context, mask);
            IDxDevMoveWindow(context);
        }
        // The full path needs no such call, since IDxDevResetOrCreate resets the shader states
        // itself.
        if (mask & 0x1000) IDxShaderResetStates(context);
    }
    // These four need a working device. The mask 0x80 that IDxDevBeginScene passes for recovery
    // meets each test, so clip planes, cursor, gamma and viewport return after a loss.
    if (context->device && !context->devLost) {
        if (mask & 0x2082) IDxDevApplyClipPlanes(context, nullptr);
        if (mask & 0x2080) IDxDevApplyCursor(context);
        if (mask & 0x20A0) IDxDevApplyGamma(context);
        if (mask & 0x42080) IDxDevApplyViewport(context);
    }
    if (mask & 0x24000) {
        uint32_t trilinear = 0;
        IDxDevGetMetric(context, GR_METRIC_TRILINEAR, &trilinear);
        // The setting takes effect only where the adapter can filter between mip levels.
        context->trilinear = trilinear && (context->adapter.caps & DX_CAP_MIP_LINEAR);
        IDxShaderDestroyAll(context);
        IDxShaderResetStates(context);
    }
    if (mask & 0x1000) {
        context->shaderQuality = 3;
        IDxDevGetMetric(context, GR_METRIC_DETAIL, &context->shaderQuality);
    }
    if (mask & 0x8000) {
        uint32_t drop = 0;
        IDxDevGetMetric(context, GR_METRIC_TEXTURE_DROP, &drop);
        IDxTextureSetLodBias(context, drop);
    }
    s_updating = false;
    return 1;
}

// A change that arrives when there is no window counts as done and not as failed.
uint32_t IDx9::IDxDevApplyChanges(DxContext* context, const DdiCmdWord& cmd) {
    if (!IDxBindGetD3D()) return DDI_RESULT_NO_API;
    if (!context->devWindow) return DDI_RESULT_OK;
    return IDxDevApply(context, cmd.value) ? DDI_RESULT_OK : DDI_RESULT_FAILED;
}

// Does nothing when a scene is already open, so callers such as IDxDevClear can call it without
// asking first. A lost device goes through a recovery update before the scene is opened.
uint32_t IDx9::IDxDevBeginScene(DxContext* context) {
    if (context->inScene) return DDI_RESULT_OK;
    if (context->devLost && !IDxDevApply(context, 0x80)) return DDI_RESULT_DEVICE_LOST;
    if (!context->device || D9Failed(context->device->BeginScene())) return DDI_RESULT_DEVICE_LOST;
    context->inScene = 1;
    return DDI_RESULT_OK;
}

void IDx9::IDxDevApplyGamma(DxContext* context) {
    uint32_t metric;
    if (!(context->adapter.caps & DX_CAP_GAMMA) || !IDxDevGetMetric(context, GR_METRIC_GAMMA, &metric)) return;
    // The metric is fixed point with 16 fraction bits, so 65536 is 1.0. A stored 0 is read as 1.0,
    // which also keeps the division below from a zero divisor.
    double gamma = metric ? metric / 65536.0 : 1.0;
    D9GammaRamp current, ramp;
    context->device->GetGammaRamp(0, &current);
    for (uint32_t i = 0; i < 256; ++i) {
        // The ends of the ramp stay at 0 and 65535 whatever the gamma. With gamma 2.0, entry 64 is
        // 65535 * sqrt(64 / 255), floored to 32831.
        uint16_t v = (uint16_t)std::floor(65535.0 * std::pow(i / 255.0, 1.0 / gamma));
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = v;
    }
    // The driver ignores a ramp equal to its own, and a mode change may have reset the
    // display's ramp behind its back: a ramp that differs in one bit always goes through.
    if (memcmp(&ramp, &current, sizeof(ramp)) == 0) {
        ramp.red[255] ^= 1;
        ramp.green[255] ^= 1;
        ramp.blue[255] ^= 1;
    }
    context->device->SetGammaRamp(0, D9_SGR_NO_CALIBRATION, &ramp);
}

// Ends the frame. A non-zero cmd.value skips the present and the limiter, yet the buffers, the
// texture budget, the frame number and the input queue still move on to the next frame.
uint32_t IDx9::IDxDevPresent(DxContext* context, const DdiCmdWord& cmd) {
    if (!context->device) return DDI_RESULT_NO_DEVICE;
    if (!context->devWindow) return DDI_RESULT_OK;
    if (context->inScene) {
        context->device->EndScene();
        context->inScene = 0;
    }
    const D9DisplayMode& mode = context->deviceMode;
    // The sum starts with the displayed image, 8294400 bytes for 1920 by 1080 at 32 bits. The
    // surfaces in the loop count only if render target changes have fetched or created them.
    uint32_t renderBytes = mode.width * mode.height * (IDxDevIs32Bit(mode.format) ? 4 : 2);
    for (D9Surface* surface : {context->backBuffer, context->depthSurface, context->targetDepthSurface}) {
        if (!surface) continue;
        D9SurfaceDesc desc;
        DX_CHECK(surface->GetDesc(&desc));
        renderBytes += IDxSurfaceSize(desc);
    }
    g_query.DdiPerfAddCounter(DX_COUNTER_VIDMEM_RESOURCES, context->texFrameBytes);
    g_query.DdiPerfAddCounter(DX_COUNTER_VIDMEM_TOTAL, renderBytes + context->texFrameBytes);
    // IDxDevSetRenderTarget fetches both surfaces again when it finds them null.
    Release(&context->backBuffer);
    Release(&context->depthSurface);
    if (context->perfHud && !context->devLost) {
        IDxShaderSetOverlayStates(context);
        IDxPerfHudDraw(context->perfHud, context->device);
        IDxDrawClearDeclCache(context);
    }
    if (!cmd.value) {
        if (context->device->Present(nullptr, nullptr, nullptr, nullptr) == D9_ERR_DEVICELOST) context->devLost = 1;
        if (context->minFrameTime) {
            uint64_t now = TimeGetFileTime();
            // File time counts in units of 100 ns, so 10000 of them make a millisecond.
            uint64_t elapsed = (now - context->lastPresentTime) / 10000;
            if (elapsed < context->minFrameTime) s_sleep(context->minFrameTime - (uint32_t)elapsed);
            context->lastPresentTime = now;
        }
    }
    IDxBufferEndFrame(context);
    IDxTextureBudgetUpdate(context, renderBytes);
    // Zero is left out when the counter wraps: 0xFFFFFFFF is followed by 1.
    if (++context->frameNumber == 0) context->frameNumber = 1;
    context->texFrameBytes = 0;
    OsInputFlipQueue(Win32WindowGetHandle(context->devWindow));
    if (context->resetRequested) {
        // Cleared before the message goes out, so that a request made while it is handled is kept
        // for the next present.
        context->resetRequested = 0;
        OsInputHandleMessage(Win32WindowGetHandle(context->devWindow), DX_MSG_RESET_REQUESTED, 0, 0);
        g_query.NoOp();
    }
    return DDI_RESULT_OK;
}

// Reports success even when the reset is skipped or fails; a failure shows in devLost, and the
// next IDxDevBeginScene deals with it.
uint32_t IDx9::IDxDevResetCommand(DxContext* context) {
    if (!context->device) return DDI_RESULT_NO_DEVICE;
    if (context->inScene) {
        context->device->EndScene();
        context->inScene = 0;
    }
    if (!context->devLost && !(context->adapter.compatFlags & COMPAT_NO_RESET_COMMAND)) IDxDevResetOrCreate(context);
    return DDI_RESULT_OK;
}

void IDx9::IDxDevRequestReset(DxContext* context) { context->resetRequested = 1; }

// Resources go before the device because Direct3D resources hold references that would keep it
// alive. The window follows the device that draws into it, and the Direct3D binding is let go
// last.
uint32_t IDx9::IDxDevDestroy(DxContext* context) {
    ASSERT_TEXT(!s_updating, "!s_updating");
    s_updating = true;
    IDxFvfDestroyCache(context);
    IDxBufferDestroyAll(context);
    IDxShaderDestroyAll(context);
    IDxTextureReleaseAll(context, 1);
    Release(&context->targetDepthSurface);
    Release(&context->readBackSurface);
    Release(&context->backBuffer);
    Release(&context->depthSurface);
    if (context->perfHud) IDxPerfHudFree(context->perfHud);
    context->perfHud = nullptr;
    if (context->device) context->device->Release();
    context->device = nullptr;
    ASSERT_TEXT(context->devWindow || context->devMode == GR_MODE_HIDDEN, "context->devMode == GR_MODE_HIDDEN");
    DdiDevDestroyWindow(&context->devWindow);
    s_updating = false;
    IDxBindRelease();
    return DDI_RESULT_OK;
}

uint32_t IDx9::IDxDevDestroyWindow(DxContext* context) {
    DdiDevDestroyWindow(&context->devWindow);
    return DDI_RESULT_OK;
}

uint32_t IDx9::IDxDevPerfHud(DxContext* context, const DdiCmdWord& cmd) {
    if (!context->device) return DDI_RESULT_NO_DEVICE;
    if (context->devLost) return DDI_RESULT_DEVICE_LOST;
    // The overlay is created on the first request and kept from then on. Switching it off only
    // disables it; IDxDevDestroy frees it.
    if (cmd.value) {
        if (!context->perfHud) context->perfHud = IDxPerfHudCreate(context->device);
        else IDxPerfHudSetEnabled(context->perfHud, 1);
    } else if (context->perfHud) {
        IDxPerfHudSetEnabled(context->perfHud, 0);
    }
    return DDI_RESULT_OK;
}

uint32_t IDx9::IDxDevDisableCaps(DxContext* context, const DdiCmdWord& cmd) {
    constexpr uint32_t allowDisable = DX_CAP_VS_LIMITS | DX_CAP_VS | DX_CAP_PS_11;
    ASSERT_TEXT(cmd.value & allowDisable, "cmd.disabledDevCaps & allowDisable");
    uint32_t bits = cmd.value;
    // Vertex shader limits mean nothing without vertex shaders, so taking away DX_CAP_VS takes
    // them along.
    if (bits & DX_CAP_VS) bits |= DX_CAP_VS_LIMITS;
    context->adapter.caps &= ~bits;
    // The stencil bit depends on the depth format of the latest creation or reset and not on the
    // adapter, so it is added whenever the caps are published.
    IDxDevSetMetric(context, GR_METRIC_CAPS, context->adapter.caps | (context->stencil ? (uint32_t)DX_CAP_STENCIL : 0u), false);
    return DDI_RESULT_OK;
}

// Both outputs are optional; the name needs a buffer with room for at least one character.
uint32_t IDx9::IDxDevGetDescription(DxContext* context, const DdiCmdGetDescription& cmd) {
    if (cmd.driverCurrent) *cmd.driverCurrent = (context->adapter.compatFlags & COMPAT_OLD_DRIVER) ? 0 : 1;
    if (cmd.name && cmd.nameChars) StrCopy(cmd.name, context->adapter.vendorName, cmd.nameChars);
    return DDI_RESULT_OK;
}
