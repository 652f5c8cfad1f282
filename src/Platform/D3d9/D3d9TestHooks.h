// Test knobs of the Direct3D 9 stand-in: install a scripted machine (its adapters, what
// they can do, their modes and memory), make calls fail, lose the device, and read back
// what was asked of it: the call log, the device's state and each resource. Tests only;
// production code never installs a machine, so the libraries never load.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/D3d9/D3d9.h"

struct D9TestAdapter {
    D9Caps caps;  // deviceType is overwritten per query; GetDeviceCaps answers these
    D9AdapterIdentifier identifier;
    D9DisplayMode desktop = {1024, 768, 60, D9_FMT_X8R8G8B8};
    std::vector<D9DisplayMode> modes;  // what EnumAdapterModes lists for X8R8G8B8
    // Sample counts (2 to 16) CheckDeviceMultiSampleType accepts, and the quality count
    // of the non-maskable type (0: refused).
    std::vector<uint32_t> multiSamples;
    uint32_t nonMaskableQualities = 0;
    // Formats CheckDeviceFormat refuses with D9_ERR_NOTAVAILABLE, per usage kind: plain
    // textures (usage 0), render targets, depth-stencil.
    std::vector<uint32_t> refusedTextureFormats, refusedTargetFormats, refusedDepthFormats;
    // The adapter-information description and memory; hasDxgi false: the factory lists
    // no adapter of this ordinal.
    bool hasDxgi = true;
    D9DxgiAdapterDesc dxgi = {};
    uint32_t ddrawTotal = 0;  // GetAvailableVidMem's total; 0 answers a failure
};

// A HAL adapter that passes every probe: hardware rasterization and transform, shader
// model 3, full-screen gamma, anisotropy 16, six clip planes, 256 vertex constants.
D9TestAdapter D9TestDefaultAdapter(uint32_t vendorId, uint32_t deviceId);

struct D9TestMachine {
    bool hasD3d9 = true;         // "d3d9.dll" loads
    bool exportsCreate = true;   // it exports "Direct3DCreate9"
    bool createReturnsNull = false;
    bool hasDxgi = true;         // "dxgi.dll" loads and exports "CreateDXGIFactory"
    bool hasDdraw = true;        // "ddraw.dll" loads and exports "DirectDrawCreate"
    std::vector<D9TestAdapter> adapters;
};

// Installs the machine: from now on the libraries load. Objects of an earlier machine must
// be released first. Uninstall forgets the machine, its record and its objects' state.
void D9TestInstall(const D9TestMachine& machine);
void D9TestUninstall();
bool D9TestInstalled();

// Every call made since the last take, one line each, such as "Device.Reset(D24S8)",
// "VertexBuffer3.Lock(0, 96, DISCARD)" or "D3D.CreateDevice(0, 1, 0x50, D16)". Objects are
// numbered per kind from 1 in creation order; flags print by name.
std::vector<std::string> D9TestTakeCalls();
// The lines of the log that start with `prefix` (the log is not taken).
std::vector<std::string> D9TestCallsStarting(const char* prefix);

// Makes calls named "Kind.Call" (as in the log, without the number: "Device.Reset",
// "D3D.CreateDevice", "Texture.LockRect", "VertexBuffer.Lock") return `result`. `times`:
// how many calls fail before the call works again; 0 fails until D9TestFail is called for
// the same name with D9_OK. A failed call changes nothing and is logged with " -> " and
// the result's name.
void D9TestFail(const char* call, D9_RESULT result, uint32_t times = 0);
void D9TestFailNone();

// Loses the device: Present answers D9_ERR_DEVICELOST and TestCooperativeLevel
// D9_ERR_DEVICELOST; with resettable, TestCooperativeLevel answers
// D9_ERR_DEVICENOTRESET and Reset may succeed; without, Reset answers D9_ERR_DEVICELOST
// until D9TestLoseDevice(true) is called. A successful Reset ends the loss.
void D9TestLoseDevice(bool resettable);
// The adapter's current display mode changes (what GetAdapterDisplayMode answers).
void D9TestSetDesktop(uint32_t adapter, const D9DisplayMode& mode);

// The device last created (all its state); false when none exists.
struct D9TestDeviceState {
    uint32_t adapter, deviceType, behaviour;
    D9PresentParameters params;
    uint32_t resets;  // successful resets
    bool lost, inScene;
    uint32_t presents, scenes;
    uint32_t dialogBoxMode;
    D9GammaRamp gamma;
    uint32_t gammaSets;
    D9Viewport viewport;
    D9Material material;
    uint32_t renderStates[D9_RS_COUNT];
    bool renderStateSet[D9_RS_COUNT];
    float clipPlanes[D9_MAX_CLIP_PLANES][4];
    // Objects by log number; 0 for none. Back buffer and depth buffer have numbers too.
    int32_t renderTarget, depthStencil;
    int32_t textures[D9_MAX_SAMPLERS];
    int32_t streams[D9_MAX_STREAMS];
    uint32_t streamOffsets[D9_MAX_STREAMS], streamStrides[D9_MAX_STREAMS];
    uint32_t streamFreqs[D9_MAX_STREAMS];  // as last set; 0 until set (both mean 1)
    int32_t indices;
    uint32_t fvf;
    // Sampler and texture-stage states as last set (0 until set), and whether each was set.
    uint32_t samplerStates[D9_MAX_SAMPLERS][D9_SAMPLER_STATE_COUNT];
    bool samplerStateSet[D9_MAX_SAMPLERS][D9_SAMPLER_STATE_COUNT];
    uint32_t stageStates[D9_MAX_STAGES][D9_TEXTURE_STAGE_STATE_COUNT];
    bool stageStateSet[D9_MAX_STAGES][D9_TEXTURE_STAGE_STATE_COUNT];
    // Bound shaders and declaration by log number; 0 for none.
    int32_t vertexShader, pixelShader, declaration;
    float vsConstants[D9_MAX_VS_CONSTANTS][4];
    float psConstants[D9_MAX_PS_CONSTANTS][4];
    uint32_t clears;
    uint32_t lastClearFlags, lastClearColour;
    // No-overwrite locks that touched a range drawn since the last present.
    uint32_t noOverwriteHazards;
    uint32_t liveDefaultPool;  // default-pool resources still alive
};
bool D9TestDevice(D9TestDeviceState* state);
bool D9TestDeviceExists();  // a device object is alive (created and not yet released)

// One resource by kind ("Surface", "VertexBuffer", "IndexBuffer", "Texture",
// "CubeTexture") and log number; false for a number never used.
struct D9TestResourceInfo {
    bool alive;
    uint32_t refs;
    uint32_t pool, usage, format;
    uint32_t width, height, levels;  // buffers: width = size in bytes
    uint32_t lod, priority;
    bool lost;         // a default-pool resource that lived through a reset
    bool locked;
    uint32_t locks;    // successful locks so far
    uint32_t lastLockFlags;
    uint32_t storageGeneration;  // +1 at each discard lock (fresh storage)
    uint32_t dirtyRects;
};
bool D9TestResource(const char* kind, int32_t number, D9TestResourceInfo* info);
// A buffer's or a texture level's current bytes (texture: face 0 unless given).
std::vector<uint8_t> D9TestResourceBytes(const char* kind, int32_t number, uint32_t level = 0,
                                         uint32_t face = 0);
// Draws from the caller's memory since the last take: each with its vertices' bytes.
struct D9TestUpDraw {
    uint32_t type, primitiveCount, stride;
    std::vector<uint8_t> vertices;
};
std::vector<D9TestUpDraw> D9TestTakeUpDraws();

// A shader's tokens ("VertexShader" or "PixelShader" and its log number), end token
// included; empty for a number never used.
std::vector<uint32_t> D9TestShaderTokens(const char* kind, int32_t number);

// The number of objects of a kind made so far, and how many are still alive.
int32_t D9TestCount(const char* kind);
int32_t D9TestAlive(const char* kind);
