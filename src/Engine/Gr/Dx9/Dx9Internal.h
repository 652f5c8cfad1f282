// The Direct3D 9 back end's shared record: the adapter record the enumeration fills, one
// device context per device index, and the steps its files share. The back end's calling
// thread only (GrDdiEntry.h).
#pragma once

#include <cstdint>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Engine/Gr/Ddi/DdiTexture.h"
#include "Engine/Gr/Ddi/GrDdi.h"
#include "Engine/Gr/Dx9/Dx9Draw.h"
#include "Engine/Gr/Window/Win32Window.h"
#include "Platform/D3d9/D3d9.h"

namespace IDx9 {

constexpr uint32_t DX_LIGHT_SLOTS = 32;
constexpr uint32_t DX_LIGHT_WORDS = 14;
constexpr uint32_t DX_CHANGE_FULL_UPDATE = 0x2B8D;  // change bits that reset or create the device
constexpr uint32_t DX_SHADER_MAX_STAGES = 7;
// The front end's counters of video memory (its performance counter numbers).
constexpr uint32_t DX_COUNTER_VIDMEM_RESOURCES = 16;
constexpr uint32_t DX_COUNTER_VIDMEM_TOTAL = 17;
// Metrics of the front end's modes that only this back end reads or reports.
constexpr uint32_t DX_METRIC_DIALOG_BOX = 2;
constexpr uint32_t DX_METRIC_DEVICE_ID = 17;
constexpr uint32_t DX_METRIC_VENDOR_ID = 18;
// Program messages posted to the input system.
constexpr uint32_t DX_MSG_RESET_REQUESTED = 0x8000;
constexpr uint32_t DX_MSG_RESET_DONE = 0x8001;

// Capability word (device metric 19).
enum : uint32_t {
    DX_CAP_CUBE_MIPMAP = 0x1,
    DX_CAP_ANISO_4 = 0x2,
    DX_CAP_ANISO_8 = 0x4,
    DX_CAP_ANISO_16 = 0x8,
    DX_CAP_MIP_LINEAR = 0x10,
    DX_CAP_GAMMA = 0x20,
    DX_CAP_HAL = 0x40,
    DX_CAP_HW_RASTER = 0x80,
    DX_CAP_HW_TNL = 0x100,
    DX_CAP_AA_1 = 0x400,
    DX_CAP_AA_2 = 0x800,
    DX_CAP_AA_3 = 0x1000,
    DX_CAP_AA_4 = 0x2000,
    DX_CAP_NON_POW2 = 0x4000,
    DX_CAP_PS_11 = 0x8000,
    DX_CAP_PS_14 = 0x10000,
    DX_CAP_PS_20 = 0x20000,
    DX_CAP_PS_30 = 0x40000,
    DX_CAP_REF = 0x80000,
    DX_CAP_STENCIL = 0x800000,
    DX_CAP_VS_LIMITS = 0x1000000,
    DX_CAP_VS = 0x2000000,
    DX_CAP_ALWAYS = 0x8000000,
};

// Compatibility flags: driver work-arounds the adapter needs (Dx9Compat.cpp).
enum : uint32_t {
    COMPAT_NO_CLIP_PLANES = 0x1,
    COMPAT_WINDOW_SETCURSOR = 0x2,
    COMPAT_NO_16BIT_FORMATS = 0x4,
    COMPAT_NO_HAZE = 0x8,
    COMPAT_NO_ANISOTROPY = 0x10,
    COMPAT_DISABLE_HARDWARE_VERTEX_PROCESSING = 0x40,
    COMPAT_NO_DYNAMIC_LOCK_FLAGS = 0x100,
    COMPAT_NO_ANTIALIASING = 0x200,
    COMPAT_NO_INTZ_READ = 0x400,
    COMPAT_NO_PS_11 = 0x800,
    COMPAT_FORMATS_1000 = 0x1000,
    COMPAT_NO_RESET_COMMAND = 0x2000,
    COMPAT_WINDOWED_D16 = 0x4000,
    COMPAT_FORMATS_8000 = 0x8000,
    COMPAT_NO_VERTEX_SHADERS = 0x10000,
    COMPAT_NO_GPU_SKINNING = 0x20000,
    COMPAT_FULLSCREEN_ONLY = 0x40000,
    COMPAT_CLEAR_ALWAYS_COLOR = 0x80000,
    COMPAT_FORMATS_200000 = 0x200000,
    COMPAT_OLD_DRIVER = 0x400000,
    COMPAT_TARGET_ALWAYS_DEPTH = 0x800000,
    COMPAT_FORCE_VS_11 = 0x4000000,
    COMPAT_VIDMEM_16MB = 0x8000000,
    COMPAT_VIDMEM_64MB = 0x10000000,
};

// One enumerated adapter; device creation copies it whole into the context.
struct DxAdapter {
    uint32_t ordinal;
    uint32_t compatFlags;
    uint32_t deviceType;
    uint32_t caps;  // capability word
    uint32_t deviceId;
    uint32_t vendorId;
    uint32_t userClipPlanes;
    uint32_t vsConstants;  // 96..256 when vertex shaders are usable, else 0
    uint32_t vsSlots;      // 128 when vertex shaders are usable, else 0
    uint32_t nonMaskable;  // antialiasing through non-maskable quality levels
    const uint32_t* qualityTable;  // five entries, by antialiasing level
    uint32_t suggestedA, suggestedB;
    uint32_t psVersion;
    uint32_t textureStages;
    uint32_t vsVersion;
    uint32_t videoMemory;  // bytes
    char16_t vendorName[32];
    char16_t description[128];
    char16_t driverVersion[20];
};

struct DxPlane {
    float v[4];  // a, b, c, d
};

// Neighbours' records the context holds by pointer; their modules define them.
struct DxBufferAllocator;
struct DxPerfHud;
struct DxShader;
struct IDxShaderCache;
struct IDxFvfCache;

struct DxContext {
    uint32_t clipPlanes;  // user clip planes last applied
    uint32_t deviceIndex;
    uint32_t depthDisabled;  // the current target has no depth buffer
    DxAdapter adapter;
    D9Device* device;  // null until the first successful creation
    uint32_t devLost;
    uint32_t drawInBatch;     // a draw batch is being walked
    uint32_t resetRequested;  // a driver internal error asks the front end for a reset
    uint32_t frameNumber;     // from 1, skipping 0
    uint32_t texBudget;       // video memory, stored at every creation or reset
    uint32_t texFrameBytes;   // bytes of textures used this frame; cleared by the present

    // --- Buffers (Dx9Buffer.h) ---
    DxBufferAllocator* bufferAllocator;  // made on first use

    // --- Textures (Dx9Texture.h) ---
    DdiTextureSet textures;

    float fogColor[4];
    uint32_t fogArgb;
    uint32_t fogOn;
    float hazeConstants[4];
    uint32_t hazeOn;
    float fogConstants[4];
    uint32_t inScene;
    uint32_t lights[DX_LIGHT_SLOTS][DX_LIGHT_WORDS];
    uint32_t paletteSize;  // matrices a vertex shader holds
    uint32_t aaType, aaQuality;
    DxPerfHud* perfHud;  // null until command 14 turns it on
    uint32_t shaderQuality;
    uint32_t softwareVertexProcessing;
    uint32_t stencil;  // the depth buffer has stencil
    uint32_t trilinear;
    D9Surface* backBuffer;  // held while another target is set
    D9SurfaceDesc backBufferDesc;
    Array<DxPlane> clipStore{16};
    uint32_t clipFrustum;
    uint32_t cursorHot[2];
    uint32_t cursorTexture;
    D9Surface* depthSurface;        // the automatic depth buffer, held while a target is set
    D9Surface* targetDepthSurface;  // for targets larger than the back buffer
    uint32_t targetDepthWidth, targetDepthHeight;
    uint32_t depthFormat;  // D9_FMT_D24S8 or D9_FMT_D16
    D9DisplayMode adapterMode;
    D9DisplayMode deviceMode;
    uint64_t lastPresentTime;  // file time, 100 ns
    uint32_t minFrameTime;     // ms, 0 unlimited
    uint32_t devMode;          // GR_MODE_*
    Win32WindowRect windowRect;
    D9Surface* readBackSurface;
    uint32_t readBackWidth, readBackHeight, readBackFormat;
    uint32_t devRenderTarget;  // DDI_INVALID_ID: the back buffer
    float viewport[4];         // x0, y0, x1, y1, fractions, y upwards
    uint32_t monitor;
    Win32Window* devWindow;
    uint32_t deferredChanges;

    // --- Shader objects and the device-state cache (Dx9Shader.h) ---
    uint32_t rsMask[2];      // render states 0-31, 32-63 a block set away from their defaults
    uint32_t rsValue[64];    // the last value sent for each render state
    uint32_t samplerMask[7];
    uint32_t samplerValue[7][32];
    uint32_t stageMask[7];
    uint32_t stageValue[7][32];
    std::vector<DxShader*> shaderArray;  // by shader id; empty slots null
    IDxShaderCache* shaderCache;         // Dx9ShaderCache.h; made at the first state reset
    // What the device has bound; the draw's state reset (IDxDrawResetState) clears all three.
    D9VertexShader* currentVertexShader;
    uint32_t currentVertexFormat;      // FVF code of the declaration last set; 0 none
    D9PixelShader* currentPixelShader; // null: no pixel shader bound

    // --- Draw batches (Dx9Draw.h) ---
    DxDrawState drawSelected;
    // The constant caches (IDxSetVsConst ...): what the device holds, as last sent, c0-c52
    // and c0-c7; zeroed with the draw state.
    float vsConstants[53][4];
    float psConstants[8][4];
    std::vector<DdiDrawRecord> drawRecords;  // the batch being drawn
    std::vector<float> boneRows;             // a draw's grBones rows
    // --- Vertex declarations (Dx9Fvf.cpp), made on first need ---
    IDxFvfCache* fvfCache;
};

// The query table command 12 handed over.
extern DdiQueryTable g_query;

// Fatal when a call whose failure is not expected failed: "!FAILED(result), result = 0x%x".
void IDxCheckResult(D9_RESULT result, const char* file, int line);
#define DX_CHECK(call) ::IDx9::IDxCheckResult((call), __FILE__, __LINE__)

// --- The library binding (Dx9Bind.cpp) ---
// 1 when the library is loaded (loading it when needed); adds a holder either way.
uint32_t IDxBindAcquire();
void IDxBindRelease();          // the last holder unloads the library
D9Direct3D* IDxBindGetD3D();    // loads when needed; null when it cannot
// Frees the adapters and the libraries (without a holder only: fatal "!m_refCount"
// otherwise). The last release does it; so may a caller that only enumerated.
void IDxBindUnload();

// --- Adapters (Dx9Enum.cpp) and their work-arounds (Dx9Compat.cpp) ---
void IDxEnumAdapters(D9Direct3D* d3d, D9DxgiFactory* dxgi);
// The capability word of an adapter's capabilities under its compatibility flags; may
// force the vertex shader version (flag COMPAT_FORCE_VS_11).
uint32_t IDxEnumCapsWord(const D9Caps& caps, uint32_t deviceType, uint32_t compatFlags, uint32_t* vsVersion);
void IDxEnumFree();
uint32_t IDxEnumAdapterCount();
uint32_t IDxEnumGetAdapter(uint32_t index, DxAdapter* out);  // 0 past the end
uint32_t IDxEnumAdapterInfo(const DdiCmdEnumAdapters& cmd);
uint32_t IDxEnumModes(const DdiCmdEnumModes& cmd);
// Fills compatFlags, the ids, description, driver version, vendor name and suggested
// settings of a HAL adapter's record.
void IDxCompatDetect(D9Direct3D* d3d, DxAdapter* adapter);

// --- The device (Dx9Dev*.cpp) ---
uint32_t IDxDevClear(DxContext* context, const DdiCmdClear& cmd);
uint32_t IDxDevSetClipPlanes(DxContext* context, const DdiCmdSetClipPlanes& cmd, const uint8_t* planes);
uint32_t IDxDevDestroyWindow(DxContext* context);
uint32_t IDxDevCopyToTexture(DxContext* context, const DdiCmdTextureId& cmd);
uint32_t IDxDevSetCursor(DxContext* context, const DdiCmdSetCursor& cmd);
uint32_t IDxDevDestroy(DxContext* context);
uint32_t IDxDevDisableCaps(DxContext* context, const DdiCmdWord& cmd);
uint32_t IDxDevGetDescription(DxContext* context, const DdiCmdGetDescription& cmd);
uint32_t IDxDevGetWindow(DxContext* context, const DdiCmdGetWindow& cmd);
uint32_t IDxDevSetFog(DxContext* context, const DdiCmdSetFog& cmd);
uint32_t IDxDevSetHaze(DxContext* context, const DdiCmdSetHaze& cmd);
uint32_t IDxDevIme(DxContext* context, const DdiCmdIme& cmd);
uint32_t IDxDevCreate(DxContext* context, const DdiCmdCreateDevice& cmd);
uint32_t IDxDevResetCommand(DxContext* context);
uint32_t IDxDevPerfHud(DxContext* context, const DdiCmdWord& cmd);
uint32_t IDxDevPresent(DxContext* context, const DdiCmdWord& cmd);
uint32_t IDxDevReadBack(DxContext* context, const DdiCmdReadBack& cmd);
uint32_t IDxDevApplyChanges(DxContext* context, const DdiCmdWord& cmd);
uint32_t IDxDevSetRenderTarget(DxContext* context, const DdiCmdSetRenderTarget& cmd);
uint32_t IDxDevSetViewport(DxContext* context, const DdiCmdSetViewport& cmd);

// Services for the rest of the back end.
// 0 with a scene open; DDI_RESULT_DEVICE_LOST when the device stays lost or BeginScene fails.
uint32_t IDxDevBeginScene(DxContext* context);
uint32_t IDxDevApplyClipPlanes(DxContext* context, const float* matrix);  // 0 or 7
uint32_t IDxDevSetClipFrustum(DxContext* context, const float* matrix, uint32_t frustumId);
uint32_t IDxDeviceGetRenderTarget(DxContext* context);
uint32_t IDxDevGetClipFrustum(DxContext* context);
uint32_t IDxDevGetDisplayFormat(DxContext* context);
void IDxDevRequestReset(DxContext* context);  // on a driver internal error
// The device update itself: 1 when the device is usable, 0 when it stays lost.
uint32_t IDxDevApply(DxContext* context, uint32_t mask);
bool IDxDevIsUpdating();
// Releases what hangs on the device, then resets it (or creates it); 1 on success, 0 with
// devLost set.
uint32_t IDxDevResetOrCreate(DxContext* context);
uint32_t IDxDevApplyViewport(DxContext* context);  // 0 or DDI_RESULT_UNSUPPORTED
void IDxDevApplyGamma(DxContext* context);
void IDxDevApplyCursor(DxContext* context);
bool IDxDevIs32Bit(uint32_t d3dFormat);  // R8G8B8, A8R8G8B8, X8R8G8B8

// The window and the front end's metrics (Dx9DevWindow.cpp).
void IDxDevEvent(const Win32WindowEvent* event, void* context);
void IDxDevReadDisplayMode(DxContext* context);
void IDxDevUpdateWindowRect(DxContext* context, uint32_t mask);
void IDxDevMoveWindow(DxContext* context);
// A metric of the current mode; false (value untouched) when unset.
bool IDxDevGetMetric(DxContext* context, uint32_t metric, uint32_t* value);
void IDxDevSetMetric(DxContext* context, uint32_t metric, uint32_t value, bool mark);
void IDxDevSetMetricAllModes(DxContext* context, uint32_t metric, uint32_t value);

// --- What the device and the interpreter call in the back end's other modules ---
// Buffers (Dx9Buffer.cpp).
void IDxBufferDestroyAll(DxContext* context);  // before a reset and at destruction
void IDxBufferEndFrame(DxContext* context);    // each present
void IDxBufferReleaseGeosetIndices(DxContext* context, uint32_t geosetId);
void IDxBufferReleaseGeosetVertices(DxContext* context, uint32_t geosetId);
// Textures (Dx9Texture.cpp).
void IDxTextureInit(DxContext* context);  // a new context, before its creation
void IDxTextureReleaseAll(DxContext* context, uint32_t destroyAll);  // 0: default-pool objects only
void IDxTextureRecreateMissing(DxContext* context);                   // after every creation and reset
void IDxTextureSetLodBias(DxContext* context, uint32_t levels);
// Once per present, before frameNumber advances, with the render surfaces' bytes.
void IDxTextureBudgetUpdate(DxContext* context, uint32_t renderSurfaceBytes);
bool IDxTextureGetSize(DxContext* context, uint32_t textureId, uint32_t* width, uint32_t* height);
// A texture's level-0 surface as a target, copy target or read-back source (made when
// missing): DDI_RESULT_OK with the surface (the caller releases it), its engine format and
// size; DEVICE_LOST, DEVICE_RESET (reset requested), UNSUPPORTED or OUT_OF_MEMORY.
uint32_t IDxTextureGetSurface(DxContext* context, uint32_t textureId, bool readBack, bool renderTargetOnly,
                              uint32_t* format, uint32_t* width, uint32_t* height, D9Surface** surface);
uint32_t IDxSurfaceSize(const D9SurfaceDesc& desc);  // bytes a surface occupies
void IDxTextureRelease(DxContext* context, uint32_t textureId);
void IDxTextureTouch(DxContext* context, uint32_t wordCount, const uint32_t* words);
uint32_t IDxTextureOp(DxContext* context, const DdiCmdTextureOp& cmd);
// Vertex declarations (Dx9Fvf.cpp): the cache goes with the default-pool resources.
void IDxFvfDestroyCache(DxContext* context);
// Makes a Direct3D FVF code current: SetFVF, or the cached vertex declaration of a code with
// the back end's tangent bits. The callers remember the code they set last.
void IDxFvfSet(DxContext* context, uint32_t dxFvf);
// The declaration of an instanced draw: the code's elements on stream 0 and the instance's
// five rows on stream 1 (FLOAT4 side, forward and up, FLOAT3 u and v rows as texture
// coordinates DX_INSTANCE_USAGE_INDEX on), made once per code. The caller forgets the code
// it set last, so the next plain draw sets its own.
constexpr uint8_t DX_INSTANCE_USAGE_INDEX = 8;
void IDxFvfSetInstanced(DxContext* context, uint32_t dxFvf);
// Draw batches and the constant caches: Dx9Draw.h.
// Shader objects and device states (Dx9Shader.cpp).
void IDxShaderDestroyAll(DxContext* context);
void IDxShaderResetStates(DxContext* context);
void IDxShaderSetOverlayStates(DxContext* context);
void IDxShaderRelease(DxContext* context, uint32_t shaderId);
uint32_t IDxShaderValidate(DxContext* context, uint32_t materialId);
// The performance overlay (Dx9PerfHud.cpp).
DxPerfHud* IDxPerfHudCreate(D9Device* device);  // enabled; null when it cannot be made
void IDxPerfHudSetEnabled(DxPerfHud* hud, uint32_t on);
uint32_t IDxPerfHudSamples(DxContext* context, const uint8_t* record, uint32_t bytes);
void IDxPerfHudRelease(DxContext* context, uint32_t graphId);
void IDxPerfHudDraw(DxPerfHud* hud, D9Device* device);
void IDxPerfHudCycle(DxPerfHud* hud, uint32_t backwards);
void IDxPerfHudKey(DxPerfHud* hud, uint32_t character);
void IDxPerfHudFree(DxPerfHud* hud);

}  // namespace IDx9
