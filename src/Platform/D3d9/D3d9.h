// The Direct3D 9 stand-in: the library, adapter, device, surface, buffer and texture
// interfaces the Direct3D 9 render back end calls, as plain C++ interfaces with reference
// counts, plus the adapter-information and video-memory interfaces it probes beside them.
// The library is found by name ("d3d9.dll", "dxgi.dll", "ddraw.dll"); on this system none
// exists, so D9LibraryLoad fails unless a test has installed the recording machine
// (D3d9TestHooks.h). The machine keeps the whole device state and every resource in
// memory with the lock rules the back end relies on, and records each call. The back end's
// calling thread only.
// Not here: rendering, shaders that run, real video memory; nothing is drawn.
#pragma once

#include <cstdint>

// Results: D9_OK, or the interface's documented failure codes (the values callers and
// logs see).
typedef int32_t D9_RESULT;
enum : int32_t {
    D9_OK = 0,
    D9_E_FAIL = (int32_t)0x80004005,
    D9_E_OUTOFMEMORY = (int32_t)0x8007000E,
    D9_ERR_OUTOFVIDEOMEMORY = (int32_t)0x8876017C,
    D9_ERR_DRIVERINTERNALERROR = (int32_t)0x88760827,
    D9_ERR_DEVICELOST = (int32_t)0x88760868,
    D9_ERR_DEVICENOTRESET = (int32_t)0x88760869,
    D9_ERR_NOTAVAILABLE = (int32_t)0x8876086A,
    D9_ERR_INVALIDCALL = (int32_t)0x8876086C,
};
inline bool D9Failed(D9_RESULT result) { return result < 0; }
// The name of a result for logs ("D9_ERR_DEVICELOST"); "?" for any other value.
const char* D9ResultName(D9_RESULT result);

// --- Constants --------------------------------------------------------------------------

constexpr uint32_t D9_SDK_VERSION = 32;

enum : uint32_t { D9_DEVTYPE_HAL = 1, D9_DEVTYPE_REF = 2 };

// Surface and resource formats.
enum : uint32_t {
    D9_FMT_UNKNOWN = 0,
    D9_FMT_R8G8B8 = 20,
    D9_FMT_A8R8G8B8 = 21,
    D9_FMT_X8R8G8B8 = 22,
    D9_FMT_R5G6B5 = 23,
    D9_FMT_X1R5G5B5 = 24,
    D9_FMT_A1R5G5B5 = 25,
    D9_FMT_A4R4G4B4 = 26,
    D9_FMT_R3G3B2 = 27,
    D9_FMT_A8 = 28,
    D9_FMT_A8R3G3B2 = 29,
    D9_FMT_X4R4G4B4 = 30,
    D9_FMT_G16R16 = 34,
    D9_FMT_A8P8 = 40,
    D9_FMT_P8 = 41,
    D9_FMT_L8 = 50,
    D9_FMT_A8L8 = 51,
    D9_FMT_A4L4 = 52,
    D9_FMT_V8U8 = 60,
    D9_FMT_V16U16 = 64,
    D9_FMT_D24S8 = 75,
    D9_FMT_D16 = 80,
    D9_FMT_INDEX16 = 101,
    D9_FMT_INDEX32 = 102,
    D9_FMT_R32F = 114,
    D9_FMT_DXT1 = 0x31545844,  // four-character codes, first character lowest
    D9_FMT_DXT3 = 0x33545844,
    D9_FMT_DXT5 = 0x35545844,
    D9_FMT_INTZ = 0x5A544E49,
};

enum : uint32_t { D9_POOL_DEFAULT = 0, D9_POOL_MANAGED = 1, D9_POOL_SYSTEMMEM = 2, D9_POOL_SCRATCH = 3 };

// Resource usage bits.
enum : uint32_t {
    D9_USAGE_RENDERTARGET = 0x1,
    D9_USAGE_DEPTHSTENCIL = 0x2,
    D9_USAGE_WRITEONLY = 0x8,
    D9_USAGE_SOFTWAREPROCESSING = 0x10,
    D9_USAGE_DYNAMIC = 0x200,
};

// Lock flags.
enum : uint32_t {
    D9_LOCK_READONLY = 0x10,
    D9_LOCK_NOSYSLOCK = 0x800,
    D9_LOCK_NOOVERWRITE = 0x1000,
    D9_LOCK_DISCARD = 0x2000,
    D9_LOCK_NO_DIRTY_UPDATE = 0x8000,
};

enum : uint32_t { D9_RTYPE_SURFACE = 1, D9_RTYPE_TEXTURE = 3, D9_RTYPE_CUBETEXTURE = 5 };

// Device creation behaviour.
enum : uint32_t {
    D9_CREATE_PUREDEVICE = 0x10,
    D9_CREATE_SOFTWARE_VERTEXPROCESSING = 0x20,
    D9_CREATE_HARDWARE_VERTEXPROCESSING = 0x40,
};

// Multisample types: 2 to 16 are sample counts.
enum : uint32_t { D9_MULTISAMPLE_NONE = 0, D9_MULTISAMPLE_NONMASKABLE = 1 };

enum : uint32_t { D9_SWAPEFFECT_DISCARD = 1 };
constexpr uint32_t D9_PRESENTFLAG_LOCKABLE_BACKBUFFER = 0x1;
enum : uint32_t {
    D9_PRESENT_INTERVAL_DEFAULT = 0,
    D9_PRESENT_INTERVAL_ONE = 1,
    D9_PRESENT_INTERVAL_IMMEDIATE = 0x80000000,
};

enum : uint32_t { D9_CLEAR_TARGET = 0x1, D9_CLEAR_ZBUFFER = 0x2, D9_CLEAR_STENCIL = 0x4 };
enum : uint32_t { D9_TEXF_NONE = 0, D9_TEXF_POINT = 1, D9_TEXF_LINEAR = 2 };
enum : uint32_t { D9_BACKBUFFER_TYPE_MONO = 0 };
constexpr uint32_t D9_SGR_NO_CALIBRATION = 0;

enum : uint32_t {
    D9_PT_POINTLIST = 1,
    D9_PT_LINELIST = 2,
    D9_PT_LINESTRIP = 3,
    D9_PT_TRIANGLELIST = 4,
    D9_PT_TRIANGLESTRIP = 5,
    D9_PT_TRIANGLEFAN = 6,
};

// Render states the back end sets by number; the machine keeps any state number below
// D9_RS_COUNT.
enum : uint32_t {
    D9_RS_DITHERENABLE = 26,
    D9_RS_LOCALVIEWER = 142,
    D9_RS_NORMALIZENORMALS = 143,
    D9_RS_CLIPPLANEENABLE = 152,
    D9_RS_COUNT = 256,
};
constexpr uint32_t D9_SAMPLER_STATE_COUNT = 14;
constexpr uint32_t D9_TEXTURE_STAGE_STATE_COUNT = 33;
constexpr uint32_t D9_MAX_SAMPLERS = 16;
constexpr uint32_t D9_MAX_STAGES = 8;
constexpr uint32_t D9_MAX_VS_CONSTANTS = 256;  // vertex-shader constant registers
constexpr uint32_t D9_MAX_PS_CONSTANTS = 32;   // pixel-shader constant registers
constexpr uint32_t D9_SHADER_END = 0x0000FFFF;  // the token that ends a shader's token stream
constexpr uint32_t D9_MAX_STREAMS = 16;
constexpr uint32_t D9_STREAMSOURCE_INDEXEDDATA = 1u << 30, D9_STREAMSOURCE_INSTANCEDATA = 2u << 30;
constexpr uint32_t D9_MAX_CLIP_PLANES = 6;

// Capability bits read by the back end.
enum : uint32_t {
    D9_CAPS2_FULLSCREENGAMMA = 0x20000,
    D9_DEVCAPS_HWTRANSFORMANDLIGHT = 0x10000,
    D9_DEVCAPS_HWRASTERIZATION = 0x80000,
    D9_PTEXTURECAPS_POW2 = 0x2,
    D9_PTEXTURECAPS_NONPOW2CONDITIONAL = 0x100,
    D9_PTFILTERCAPS_MINFANISOTROPIC = 0x400,
    D9_PTFILTERCAPS_MIPFPOINT = 0x10000,
    D9_PTFILTERCAPS_MIPFLINEAR = 0x20000,
};

// DirectDraw memory classes asked of GetAvailableVidMem.
constexpr uint32_t D9_DDSCAPS_LOCALVIDMEM_3DDEVICE = 0x10002000;

// --- Records ----------------------------------------------------------------------------

// What an adapter's device type can do (the fields the back end reads).
struct D9Caps {
    uint32_t deviceType;
    uint32_t adapterOrdinal;
    uint32_t caps2;
    uint32_t devCaps;
    uint32_t textureCaps;
    uint32_t textureFilterCaps;
    uint32_t cubeTextureFilterCaps;
    uint32_t maxTextureWidth, maxTextureHeight;
    uint32_t maxAnisotropy;
    uint32_t maxTextureBlendStages;
    uint32_t maxSimultaneousTextures;
    uint32_t maxUserClipPlanes;
    uint32_t maxStreams;
    uint32_t vertexShaderVersion;  // 0xFFFE0000 | major << 8 | minor
    uint32_t maxVertexShaderConst;
    uint32_t pixelShaderVersion;  // 0xFFFF0000 | major << 8 | minor
};

// The adapter's identity. The description is 8-bit text of the driver's choosing.
struct D9AdapterIdentifier {
    char driver[512];
    char description[512];
    uint32_t driverVersionHigh, driverVersionLow;  // product.version : sub-version.build
    uint32_t vendorId, deviceId, subSysId, revision;
};

struct D9DisplayMode {
    uint32_t width, height, refreshRate, format;
};

struct D9PresentParameters {
    uint32_t backBufferWidth, backBufferHeight, backBufferFormat, backBufferCount;
    uint32_t multiSampleType, multiSampleQuality;
    uint32_t swapEffect;
    void* deviceWindow;
    uint32_t windowed;
    uint32_t enableAutoDepthStencil;
    uint32_t autoDepthStencilFormat;
    uint32_t flags;
    uint32_t fullScreenRefreshRate;
    uint32_t presentationInterval;
};

struct D9SurfaceDesc {
    uint32_t format, type, usage, pool, multiSampleType, multiSampleQuality, width, height;
};
struct D9BufferDesc {
    uint32_t format, type, usage, pool, size, fvf;  // fvf: vertex buffers only
};

struct D9LockedRect {
    int32_t pitch;
    void* bits;
};
struct D9Rect {
    int32_t left, top, right, bottom;
};

struct D9Viewport {
    uint32_t x, y, width, height;
    float minZ, maxZ;
};

struct D9Colour {
    float r, g, b, a;
};
struct D9Material {
    D9Colour diffuse, ambient, specular, emissive;
    float power;
};

struct D9GammaRamp {
    uint16_t red[256], green[256], blue[256];
};

// --- Interfaces -------------------------------------------------------------------------

class D9Unknown {
public:
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;  // frees at 0

protected:
    virtual ~D9Unknown() = default;
};

// A surface: a back buffer, a depth buffer, a texture level or a plain surface. Locking
// a surface of a lost default-pool resource, a non-lockable target or a locked surface
// answers D9_ERR_INVALIDCALL.
class D9Surface : public D9Unknown {
public:
    virtual D9_RESULT GetDesc(D9SurfaceDesc* desc) = 0;
    virtual D9_RESULT LockRect(D9LockedRect* locked, const D9Rect* rect, uint32_t flags) = 0;
    virtual D9_RESULT UnlockRect() = 0;
};

// What 2-D and cube textures share.
class D9BaseTexture : public D9Unknown {
public:
    virtual uint32_t GetLevelCount() = 0;
    // Managed textures only (others answer 0 and keep 0): the first level the device
    // uses; answers the previous value.
    virtual uint32_t SetLOD(uint32_t lod) = 0;
    virtual uint32_t GetLOD() = 0;
    virtual uint32_t SetPriority(uint32_t priority) = 0;  // answers the previous value
    virtual void PreLoad() = 0;
};

// Faces of a cube texture are 0 to 5.
class D9Texture : public D9BaseTexture {
public:
    virtual D9_RESULT GetLevelDesc(uint32_t level, D9SurfaceDesc* desc) = 0;
    virtual D9_RESULT GetSurfaceLevel(uint32_t level, D9Surface** surface) = 0;
    virtual D9_RESULT LockRect(uint32_t level, D9LockedRect* locked, const D9Rect* rect, uint32_t flags) = 0;
    virtual D9_RESULT UnlockRect(uint32_t level) = 0;
    virtual D9_RESULT AddDirtyRect(const D9Rect* rect) = 0;  // null: the whole texture
};
class D9CubeTexture : public D9BaseTexture {
public:
    virtual D9_RESULT GetLevelDesc(uint32_t level, D9SurfaceDesc* desc) = 0;
    virtual D9_RESULT GetCubeMapSurface(uint32_t face, uint32_t level, D9Surface** surface) = 0;
    virtual D9_RESULT LockRect(uint32_t face, uint32_t level, D9LockedRect* locked, const D9Rect* rect,
                               uint32_t flags) = 0;
    virtual D9_RESULT UnlockRect(uint32_t face, uint32_t level) = 0;
    virtual D9_RESULT AddDirtyRect(uint32_t face, const D9Rect* rect) = 0;
};

// Vertex and index buffers. Lock(offset, 0, ...) locks to the end. A discard lock of a
// dynamic buffer hands out fresh storage (the old contents are gone); a no-overwrite lock
// promises not to touch what the frame has drawn.
class D9VertexBuffer : public D9Unknown {
public:
    virtual D9_RESULT Lock(uint32_t offset, uint32_t bytes, void** data, uint32_t flags) = 0;
    virtual D9_RESULT Unlock() = 0;
    virtual D9_RESULT GetDesc(D9BufferDesc* desc) = 0;
};
class D9IndexBuffer : public D9Unknown {
public:
    virtual D9_RESULT Lock(uint32_t offset, uint32_t bytes, void** data, uint32_t flags) = 0;
    virtual D9_RESULT Unlock() = 0;
    virtual D9_RESULT GetDesc(D9BufferDesc* desc) = 0;
};

class D9VertexDeclaration : public D9Unknown {};
class D9VertexShader : public D9Unknown {};
class D9PixelShader : public D9Unknown {};

// One element of a vertex declaration as the device takes it; the list ends with stream
// 0xFF and type D9_DECLTYPE_UNUSED (17).
struct D9VertexElement {
    uint16_t stream, offset;
    uint8_t type, method, usage, usageIndex;
};

class D9Device : public D9Unknown {
public:
    // D9_OK, D9_ERR_DEVICELOST (not yet resettable) or D9_ERR_DEVICENOTRESET.
    virtual D9_RESULT TestCooperativeLevel() = 0;
    // Every default-pool resource and every reference to the device's own back buffer and
    // depth buffer must be released first (else D9_ERR_INVALIDCALL).
    virtual D9_RESULT Reset(D9PresentParameters* params) = 0;
    virtual D9_RESULT Present(const D9Rect* source, const D9Rect* dest, void* window, const void* dirty) = 0;
    virtual D9_RESULT GetBackBuffer(uint32_t swapChain, uint32_t index, uint32_t type, D9Surface** surface) = 0;
    virtual D9_RESULT GetDepthStencilSurface(D9Surface** surface) = 0;
    virtual D9_RESULT GetDisplayMode(uint32_t swapChain, D9DisplayMode* mode) = 0;
    virtual D9_RESULT SetDialogBoxMode(uint32_t enable) = 0;
    virtual void GetGammaRamp(uint32_t swapChain, D9GammaRamp* ramp) = 0;
    virtual void SetGammaRamp(uint32_t swapChain, uint32_t flags, const D9GammaRamp* ramp) = 0;
    virtual D9_RESULT EvictManagedResources() = 0;

    virtual D9_RESULT BeginScene() = 0;
    virtual D9_RESULT EndScene() = 0;
    virtual D9_RESULT Clear(uint32_t rectCount, const D9Rect* rects, uint32_t flags, uint32_t colour, float z,
                            uint32_t stencil) = 0;
    virtual D9_RESULT SetRenderTarget(uint32_t index, D9Surface* surface) = 0;
    virtual D9_RESULT SetDepthStencilSurface(D9Surface* surface) = 0;  // null: no depth
    virtual D9_RESULT SetViewport(const D9Viewport* viewport) = 0;
    virtual D9_RESULT SetRenderState(uint32_t state, uint32_t value) = 0;
    virtual D9_RESULT GetRenderState(uint32_t state, uint32_t* value) = 0;
    virtual D9_RESULT SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value) = 0;
    virtual D9_RESULT SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) = 0;
    virtual D9_RESULT SetMaterial(const D9Material* material) = 0;
    virtual D9_RESULT SetClipPlane(uint32_t index, const float* plane) = 0;
    virtual D9_RESULT SetTransform(uint32_t state, const float* matrix) = 0;  // 16 floats

    virtual D9_RESULT CreateOffscreenPlainSurface(uint32_t width, uint32_t height, uint32_t format, uint32_t pool,
                                                  D9Surface** surface) = 0;
    virtual D9_RESULT CreateRenderTarget(uint32_t width, uint32_t height, uint32_t format, uint32_t multiSample,
                                         uint32_t quality, uint32_t lockable, D9Surface** surface) = 0;
    virtual D9_RESULT CreateDepthStencilSurface(uint32_t width, uint32_t height, uint32_t format,
                                                uint32_t multiSample, uint32_t quality, uint32_t discard,
                                                D9Surface** surface) = 0;
    virtual D9_RESULT StretchRect(D9Surface* source, const D9Rect* sourceRect, D9Surface* dest,
                                  const D9Rect* destRect, uint32_t filter) = 0;
    // Copies a render target into a system-memory surface of the same size and format.
    virtual D9_RESULT GetRenderTargetData(D9Surface* renderTarget, D9Surface* dest) = 0;

    virtual D9_RESULT CreateVertexBuffer(uint32_t bytes, uint32_t usage, uint32_t fvf, uint32_t pool,
                                         D9VertexBuffer** buffer) = 0;
    virtual D9_RESULT CreateIndexBuffer(uint32_t bytes, uint32_t usage, uint32_t format, uint32_t pool,
                                        D9IndexBuffer** buffer) = 0;
    virtual D9_RESULT CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                    uint32_t format, uint32_t pool, D9Texture** texture) = 0;
    virtual D9_RESULT CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, uint32_t format,
                                        uint32_t pool, D9CubeTexture** texture) = 0;
    virtual D9_RESULT CreateVertexDeclaration(const D9VertexElement* elements, D9VertexDeclaration** decl) = 0;
    // Token streams as the shader compiler left them, read up to their end token
    // (D9_SHADER_END); refusals answer D9_ERR_INVALIDCALL.
    virtual D9_RESULT CreateVertexShader(const uint32_t* tokens, D9VertexShader** shader) = 0;
    virtual D9_RESULT CreatePixelShader(const uint32_t* tokens, D9PixelShader** shader) = 0;

    virtual D9_RESULT SetTexture(uint32_t sampler, D9BaseTexture* texture) = 0;
    virtual D9_RESULT SetStreamSource(uint32_t stream, D9VertexBuffer* buffer, uint32_t offset,
                                      uint32_t stride) = 0;
    // A stream's frequency: D9_STREAMSOURCE_INDEXEDDATA | n draws the indexed geometry n
    // times, D9_STREAMSOURCE_INSTANCEDATA | d steps the stream once every d instances; 1
    // (the default) is plain vertex data. Refused for stream 0 as instance data, a zero
    // count or divider, or both flags.
    virtual D9_RESULT SetStreamSourceFreq(uint32_t stream, uint32_t setting) = 0;
    virtual D9_RESULT SetIndices(D9IndexBuffer* buffer) = 0;
    virtual D9_RESULT SetFVF(uint32_t fvf) = 0;
    virtual D9_RESULT SetVertexDeclaration(D9VertexDeclaration* decl) = 0;
    virtual D9_RESULT SetVertexShader(D9VertexShader* shader) = 0;
    virtual D9_RESULT SetPixelShader(D9PixelShader* shader) = 0;
    virtual D9_RESULT SetVertexShaderConstantF(uint32_t first, const float* values, uint32_t vec4Count) = 0;
    virtual D9_RESULT SetPixelShaderConstantF(uint32_t first, const float* values, uint32_t vec4Count) = 0;
    virtual D9_RESULT DrawPrimitive(uint32_t type, uint32_t startVertex, uint32_t primitiveCount) = 0;
    virtual D9_RESULT DrawIndexedPrimitive(uint32_t type, int32_t baseVertex, uint32_t minIndex,
                                           uint32_t vertexCount, uint32_t startIndex, uint32_t primitiveCount) = 0;
    // Draws vertices from the caller's memory (stride bytes apart), read during the call.
    virtual D9_RESULT DrawPrimitiveUP(uint32_t type, uint32_t primitiveCount, const void* vertices,
                                      uint32_t stride) = 0;
};

class D9Direct3D : public D9Unknown {
public:
    virtual uint32_t GetAdapterCount() = 0;
    virtual D9_RESULT GetDeviceCaps(uint32_t adapter, uint32_t deviceType, D9Caps* caps) = 0;
    virtual D9_RESULT GetAdapterIdentifier(uint32_t adapter, uint32_t flags, D9AdapterIdentifier* id) = 0;
    virtual uint32_t GetAdapterModeCount(uint32_t adapter, uint32_t format) = 0;
    virtual D9_RESULT EnumAdapterModes(uint32_t adapter, uint32_t format, uint32_t index, D9DisplayMode* mode) = 0;
    virtual D9_RESULT GetAdapterDisplayMode(uint32_t adapter, D9DisplayMode* mode) = 0;
    // D9_OK or D9_ERR_NOTAVAILABLE; `qualityLevels` (may be null) the number of qualities.
    virtual D9_RESULT CheckDeviceMultiSampleType(uint32_t adapter, uint32_t deviceType, uint32_t format,
                                                 uint32_t windowed, uint32_t type, uint32_t* qualityLevels) = 0;
    virtual D9_RESULT CheckDeviceFormat(uint32_t adapter, uint32_t deviceType, uint32_t adapterFormat,
                                        uint32_t usage, uint32_t resourceType, uint32_t format) = 0;
    virtual D9_RESULT CheckDepthStencilMatch(uint32_t adapter, uint32_t deviceType, uint32_t adapterFormat,
                                             uint32_t targetFormat, uint32_t depthFormat) = 0;
    virtual D9_RESULT CreateDevice(uint32_t adapter, uint32_t deviceType, void* window, uint32_t behaviour,
                                   D9PresentParameters* params, D9Device** device) = 0;
};

// The adapter-information factory: memory sizes and a description per adapter.
struct D9DxgiAdapterDesc {
    char16_t description[128];
    uint32_t vendorId, deviceId;
    uint64_t dedicatedVideoMemory, dedicatedSystemMemory, sharedSystemMemory;
};
class D9DxgiAdapter : public D9Unknown {
public:
    virtual D9_RESULT GetDesc(D9DxgiAdapterDesc* desc) = 0;
};
class D9DxgiFactory : public D9Unknown {
public:
    // D9_ERR_NOTAVAILABLE past the last adapter.
    virtual D9_RESULT EnumAdapters(uint32_t index, D9DxgiAdapter** adapter) = 0;
};

// The older video-memory interface.
class D9DirectDraw : public D9Unknown {
public:
    virtual D9_RESULT GetAvailableVidMem(uint32_t caps, uint32_t* total, uint32_t* free) = 0;
};

// Interface ids the factories are asked for, as the interfaces publish them.
struct D9Guid {
    uint32_t a;
    uint16_t b, c;
    uint8_t d[8];
};
bool D9GuidEqual(const D9Guid& x, const D9Guid& y);
extern const D9Guid D9_IID_DXGI_FACTORY;  // 7B7166EC-21C7-44AE-B21A-C9AE321AE369
extern const D9Guid D9_IID_DIRECTDRAW7;   // 15E65EC0-3B9C-11D2-B92F-00609797EA5B

// The libraries' entry points, found by name: "Direct3DCreate9" (D9CreateFunc),
// "CreateDXGIFactory" (D9DxgiCreateFunc), "DirectDrawCreate" (D9DirectDrawCreateFunc; the
// object answers D9QueryDirectDraw7 for the newer interface).
typedef D9Direct3D* (*D9CreateFunc)(uint32_t sdkVersion);
typedef D9_RESULT (*D9DxgiCreateFunc)(const D9Guid& iid, D9DxgiFactory** factory);
typedef D9_RESULT (*D9DirectDrawCreateFunc)(void* guid, D9DirectDraw** ddraw, void* outer);
D9_RESULT D9QueryDirectDraw7(D9DirectDraw* ddraw, const D9Guid& iid, D9DirectDraw** out);

struct D9Library;
// Loads a library by file name; D9_E_FAIL when it is not there (always, unless a test
// installed the recording machine).
D9_RESULT D9LibraryLoad(const char* name, D9Library** library);
void D9LibraryFree(D9Library* library);
void* D9LibraryEntry(D9Library* library, const char* name);  // null when absent
