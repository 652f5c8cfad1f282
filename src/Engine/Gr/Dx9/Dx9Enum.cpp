/*
 * Builds a list of adapter records and answers the enumeration commands from it. IDxEnumAdapters
 * empties the list and runs EnumAdapter on each ordinal, which merges the Direct3D capabilities,
 * the compatibility flags and a memory figure from DXGI or DirectDraw into one record. Adapters
 * can be skipped, so a list index is not an adapter ordinal: the commands take an index and pass
 * the record's ordinal to Direct3D. The list is shared, unlocked state, and IDxEnumFree empties
 * it.
 */
#include <algorithm>
#include <vector>

#include "Base/Os/Win32/OsSysInfo.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Engine/Gr/Dx9/Dx9Internal.h"

// The adapters Direct3D 9 offers: one record per adapter with hardware rasterization,
// filled once per load of the library, and the enumeration commands that answer from them.

using namespace IDx9;

namespace {

std::vector<DxAdapter> s_adapters;

// One byte below 3.5 GiB, so that a clamped size still fits the record's 32-bit field.
constexpr uint32_t VIDMEM_LIMIT = 0xDFFFFFFF;
constexpr uint32_t VIDMEM_DEFAULT = 0x20000000;  // 512 MiB when nothing answers

// Quality of each antialiasing level with non-maskable multisampling.
constexpr uint32_t QUALITY_NVIDIA[5] = {0, 0, 1, 2, 2};
constexpr uint32_t QUALITY_OTHER[5] = {0, 0, 0, 1, 1};
constexpr uint32_t VENDOR_NVIDIA = 0x10DE;

// Each failure on the way ends in 0, which VideoMemory takes as no answer. The null first argument
// of create selects the active display driver, so no adapter ordinal is involved.
uint32_t DirectDrawMemory() {
    D9Library* module = nullptr;
    if (D9LibraryLoad("ddraw.dll", &module) != D9_OK) return 0;
    uint32_t total = 0;
    auto create = (D9DirectDrawCreateFunc)D9LibraryEntry(module, "DirectDrawCreate");
    D9DirectDraw* ddraw = nullptr;
    if (create && create(nullptr, &ddraw, nullptr) == D9_OK) {
        D9DirectDraw* ddraw7 = nullptr;
        if (D9QueryDirectDraw7(ddraw, D9_IID_DIRECTDRAW7, &ddraw7) == D9_OK) {
            uint32_t free = 0;
            // A failed call may have left something in total, so it is set back to 0.
            if (D9Failed(ddraw7->GetAvailableVidMem(D9_DDSCAPS_LOCALVIDMEM_3DDEVICE, &total, &free))) total = 0;
            ddraw7->Release();
        }
        ddraw->Release();
    }
    // Last, because the code behind both Release calls lives in this library.
    D9LibraryFree(module);
    return total;
}

// Asks DXGI first, then DirectDraw, then settles for the default. On a DXGI answer it also
// replaces the record's description, so it has to run after IDxCompatDetect, which fills that
// field too.
uint32_t VideoMemory(D9DxgiFactory* dxgi, DxAdapter* record) {
    uint64_t memory = 0;
    D9DxgiAdapter* adapter = nullptr;
    if (dxgi && dxgi->EnumAdapters(record->ordinal, &adapter) == D9_OK) {
        D9DxgiAdapterDesc desc;
        if (adapter->GetDesc(&desc) == D9_OK) {
            memory = desc.dedicatedVideoMemory + desc.sharedSystemMemory;
            StrCopy(record->description, desc.description, 128);
        }
        adapter->Release();
    }
    if (!memory) {
        memory = DirectDrawMemory();
        if (!memory) memory = VIDMEM_DEFAULT;
    }
    // The limit is applied in 64 bits, before the cast: 6 GiB would otherwise wrap to 2 GiB, but
    // comes out as VIDMEM_LIMIT.
    return (uint32_t)std::min<uint64_t>(memory, VIDMEM_LIMIT);
}

// Probes 2, 3, 4 and 8 samples, full screen on X8R8G8B8, and sets one capability bit for each that
// the driver accepts. Non-maskable quality levels are tried only when 2, 3 and 4 samples were all
// refused; 8 samples alone does not prevent that.
void Antialiasing(D9Direct3D* d3d, DxAdapter* record) {
    static const struct {
        uint32_t samples, cap;
    } LEVELS[] = {{2, DX_CAP_AA_1}, {3, DX_CAP_AA_2}, {4, DX_CAP_AA_3}, {8, DX_CAP_AA_4}};
    for (const auto& level : LEVELS)
        if (d3d->CheckDeviceMultiSampleType(record->ordinal, record->deviceType, D9_FMT_X8R8G8B8, 0, level.samples,
                                            nullptr) == D9_OK)
            record->caps |= level.cap;
    uint32_t qualities = 0;
    if (record->caps & (DX_CAP_AA_1 | DX_CAP_AA_2 | DX_CAP_AA_3)) return;
    if (d3d->CheckDeviceMultiSampleType(record->ordinal, record->deviceType, D9_FMT_X8R8G8B8, 0,
                                        D9_MULTISAMPLE_NONMASKABLE, &qualities) != D9_OK)
        return;
    record->caps |= DX_CAP_AA_1;
    record->nonMaskable = 1;
    // With 2 qualities reported, the first table gives level 2 (1 < 2) but not level 3 (2 is not
    // below 2), while the other table gives both (0 and 1).
    record->qualityTable = record->vendorId == VENDOR_NVIDIA ? QUALITY_NVIDIA : QUALITY_OTHER;
    // Levels 2 and 3 where their quality lies below the count the driver reported (the
    // device refuses any other); level 4 is not offered this way.
    if (record->qualityTable[2] < qualities) record->caps |= DX_CAP_AA_2;
    if (record->qualityTable[3] < qualities) record->caps |= DX_CAP_AA_3;
}

// Appends one record or, when the capabilities cannot be read or a HAL device lacks hardware
// rasterization, nothing. The steps depend on each other: compatibility flags come first, since
// they override memory, capability bits and antialiasing further down.
void EnumAdapter(D9Direct3D* d3d, D9DxgiFactory* dxgi, uint32_t ordinal, uint32_t deviceType) {
    D9Caps caps;
    if (D9Failed(d3d->GetDeviceCaps(ordinal, deviceType, &caps))) return;
    if (deviceType == D9_DEVTYPE_HAL && !(caps.devCaps & D9_DEVCAPS_HWRASTERIZATION)) return;
    DxAdapter record{};
    record.ordinal = ordinal;
    record.deviceType = deviceType;
    record.userClipPlanes = caps.maxUserClipPlanes;
    record.psVersion = caps.pixelShaderVersion;
    // The lower limit counts, since a stage that samples a texture needs both a blend stage and a
    // sampler.
    record.textureStages = std::min(caps.maxTextureBlendStages, caps.maxSimultaneousTextures);
    record.vsVersion = caps.vertexShaderVersion;
    IDxCompatDetect(d3d, &record);
    record.videoMemory = VideoMemory(dxgi, &record);
    // Only the first adapter is reported to the system information, with its memory in MiB. This
    // happens before the overrides below, so the report carries the detected size rather than the
    // forced one.
    if (ordinal == 0) {
        char description[65];
        StrUnicodeToUtf8(description, record.description, sizeof(description));
        OsSetGraphicsInfo(record.vendorId, record.deviceId, record.videoMemory >> 20, description,
                          [&] {
                              D9AdapterIdentifier id;
                              // An unreadable identifier gives driver version 0; otherwise the two
                              // 32-bit halves are joined into one number.
                              if (D9Failed(d3d->GetAdapterIdentifier(ordinal, 0, &id))) return (uint64_t)0;
                              return (uint64_t)id.driverVersionHigh << 32 | id.driverVersionLow;
                          }());
    }
    if (!caps.maxUserClipPlanes) record.compatFlags |= COMPAT_NO_CLIP_PLANES;
    // The 16 MiB flag wins when both are set.
    if (record.compatFlags & COMPAT_VIDMEM_16MB) record.videoMemory = 0x1000000;
    else if (record.compatFlags & COMPAT_VIDMEM_64MB) record.videoMemory = 0x4000000;
    record.caps = IDxEnumCapsWord(caps, deviceType, record.compatFlags, &record.vsVersion);
    if (record.caps & DX_CAP_VS) {
        record.caps |= DX_CAP_VS_LIMITS;
        record.vsSlots = 128;
        // A driver that reports 8192 constants is recorded with 256; one that reports 0 while
        // vertex shaders are forced gets 96.
        record.vsConstants = std::clamp(caps.maxVertexShaderConst, 96u, 256u);
    }
    if (!(record.compatFlags & COMPAT_NO_ANTIALIASING)) Antialiasing(d3d, &record);
    s_adapters.push_back(record);
}

}  // namespace

// Bits are first gathered from the capabilities, then forced or removed by the compatibility
// flags, so the removals at the end have the last word. *vsVersion is read as well as written and
// must hold the driver's version on entry.
uint32_t IDx9::IDxEnumCapsWord(const D9Caps& caps, uint32_t deviceType, uint32_t compatFlags, uint32_t* vsVersion) {
    uint32_t word = DX_CAP_ALWAYS;
    if (deviceType == D9_DEVTYPE_HAL) {
        word |= DX_CAP_HAL;
        if (caps.devCaps & D9_DEVCAPS_HWRASTERIZATION) word |= DX_CAP_HW_RASTER;
        if (caps.devCaps & D9_DEVCAPS_HWTRANSFORMANDLIGHT) word |= DX_CAP_HW_TNL;
    } else if (deviceType == D9_DEVTYPE_REF) {
        word |= DX_CAP_REF;
    }
    if (caps.caps2 & D9_CAPS2_FULLSCREENGAMMA) word |= DX_CAP_GAMMA;
    if (!(compatFlags & COMPAT_NO_ANISOTROPY) && (caps.textureFilterCaps & D9_PTFILTERCAPS_MINFANISOTROPIC)) {
        // The bits accumulate: a maximum of 8 sets ANISO_4 and ANISO_8 but not ANISO_16.
        if (caps.maxAnisotropy >= 4) word |= DX_CAP_ANISO_4;
        if (caps.maxAnisotropy >= 8) word |= DX_CAP_ANISO_8;
        if (caps.maxAnisotropy >= 16) word |= DX_CAP_ANISO_16;
    }
    if (caps.textureFilterCaps & D9_PTFILTERCAPS_MIPFLINEAR) word |= DX_CAP_MIP_LINEAR;
    if (caps.cubeTextureFilterCaps & D9_PTFILTERCAPS_MIPFPOINT) word |= DX_CAP_CUBE_MIPMAP;
    // Version words hold the major number in bits 8 to 15 and the minor in bits 0 to 7, so plain
    // comparison orders them. Shader 2.0, 0xFFFF0200, sets PS_11, PS_14 and PS_20.
    if (caps.pixelShaderVersion >= 0xFFFF0101) word |= DX_CAP_PS_11;
    if (caps.pixelShaderVersion >= 0xFFFF0104) word |= DX_CAP_PS_14;
    if (caps.pixelShaderVersion >= 0xFFFF0200) word |= DX_CAP_PS_20;
    if (caps.pixelShaderVersion >= 0xFFFF0300) word |= DX_CAP_PS_30;
    if (*vsVersion >= 0xFFFE0101) word |= DX_CAP_VS;
    // Conditional support counts too, although Direct3D then restricts such textures, for example
    // to clamped addressing and no mipmaps.
    if ((caps.textureCaps & D9_PTEXTURECAPS_NONPOW2CONDITIONAL) || !(caps.textureCaps & D9_PTEXTURECAPS_POW2))
        word |= DX_CAP_NON_POW2;
    if (compatFlags & COMPAT_FORCE_VS_11) {
        ASSERT_TEXT(compatFlags & COMPAT_DISABLE_HARDWARE_VERTEX_PROCESSING,
                    "device->compatFlags & COMPAT_DISABLE_HARDWARE_VERTEX_PROCESSING");
        *vsVersion = 0xFFFE0101;
        word |= DX_CAP_VS | DX_CAP_HW_TNL;
    }
    // Vertex shaders are kept only beside pixel shader 1.1. The test comes before COMPAT_NO_PS_11
    // clears its bit, so that flag alone does not cost the adapter its vertex shaders.
    if ((word & DX_CAP_VS) && !(word & DX_CAP_PS_11)) word &= ~DX_CAP_VS;
    if (compatFlags & COMPAT_NO_PS_11) word &= ~DX_CAP_PS_11;
    if (compatFlags & COMPAT_NO_VERTEX_SHADERS) word &= ~DX_CAP_VS;
    return word;
}

void IDx9::IDxEnumAdapters(D9Direct3D* d3d, D9DxgiFactory* dxgi) {
    // A second enumeration would otherwise append duplicates.
    s_adapters.clear();
    uint32_t count = d3d->GetAdapterCount();
    for (uint32_t ordinal = 0; ordinal < count; ++ordinal) EnumAdapter(d3d, dxgi, ordinal, D9_DEVTYPE_HAL);
    s_adapters.shrink_to_fit();
}

// Swapping with an empty vector gives the storage back, where clear() would keep the capacity.
void IDx9::IDxEnumFree() { std::vector<DxAdapter>().swap(s_adapters); }

uint32_t IDx9::IDxEnumAdapterCount() { return (uint32_t)s_adapters.size(); }

uint32_t IDx9::IDxEnumGetAdapter(uint32_t index, DxAdapter* out) {
    if (index >= s_adapters.size()) return 0;
    *out = s_adapters[index];
    return 1;
}

uint32_t IDx9::IDxEnumAdapterInfo(const DdiCmdEnumAdapters& cmd) {
    // Fetched before the index is checked, because this call may load the library, and the list is
    // filled on a load.
    D9Direct3D* d3d = IDxBindGetD3D();
    if (!d3d) return DDI_RESULT_NO_API;
    if (cmd.adapter >= s_adapters.size()) return DDI_RESULT_NO_DEVICE;
    const DxAdapter& record = s_adapters[cmd.adapter];
    D9AdapterIdentifier id;
    DX_CHECK(d3d->GetAdapterIdentifier(record.ordinal, 0, &id));
    if (cmd.name && cmd.nameChars) {
        // Forces an end mark, so the conversion cannot read past a description that fills its
        // array.
        id.description[sizeof(id.description) - 1] = 0;
        StrUtf8ToUnicode(cmd.name, id.description, cmd.nameChars);
    }
    if (cmd.caps) *cmd.caps = record.caps;
    if (cmd.videoMemory) *cmd.videoMemory = record.videoMemory;
    return DDI_RESULT_OK;
}

// The mode index counts within the X8R8G8B8 modes of the adapter. A caller can walk up from 0
// until DDI_RESULT_OUT_OF_RANGE. Unlike the outputs of IDxEnumAdapterInfo, the four here are
// required.
uint32_t IDx9::IDxEnumModes(const DdiCmdEnumModes& cmd) {
    D9Direct3D* d3d = IDxBindGetD3D();
    if (!d3d) return DDI_RESULT_NO_API;
    if (cmd.adapter >= s_adapters.size()) return DDI_RESULT_NO_DEVICE;
    uint32_t ordinal = s_adapters[cmd.adapter].ordinal;
    if (cmd.mode >= d3d->GetAdapterModeCount(ordinal, D9_FMT_X8R8G8B8)) return DDI_RESULT_OUT_OF_RANGE;
    D9DisplayMode mode;
    DX_CHECK(d3d->EnumAdapterModes(ordinal, D9_FMT_X8R8G8B8, cmd.mode, &mode));
    *cmd.width = mode.width;
    *cmd.height = mode.height;
    bool full = mode.format == D9_FMT_R8G8B8 || mode.format == D9_FMT_A8R8G8B8 || mode.format == D9_FMT_X8R8G8B8;
    *cmd.colorBits = full ? 24 : 16;
    *cmd.refreshRate = mode.refreshRate;
    return DDI_RESULT_OK;
}
