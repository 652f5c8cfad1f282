#include "Platform/D3d9/D3d9Machine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// The machine itself, the libraries, the Direct3D object and the adapter-information
// interfaces.

using namespace ID3d9;

namespace {

Machine* s_machine = nullptr;

std::string Hex(uint32_t value) {
    char text[16];
    snprintf(text, sizeof(text), "0x%X", value);
    return text;
}

const D9TestAdapter* AdapterGet(uint32_t adapter) {
    Machine& m = MachineGet();
    return adapter < m.config.adapters.size() ? &m.config.adapters[adapter] : nullptr;
}

bool Contains(const std::vector<uint32_t>& list, uint32_t value) {
    for (uint32_t v : list)
        if (v == value) return true;
    return false;
}

// --- Adapter information ---

class CDxgiAdapter final : public D9DxgiAdapter {
public:
    explicit CDxgiAdapter(uint32_t ordinal) : m_ordinal(ordinal) {}
    uint32_t AddRef() override { return ++m_refs; }
    uint32_t Release() override {
        uint32_t left = --m_refs;
        if (!left) delete this;
        return left;
    }
    D9_RESULT GetDesc(D9DxgiAdapterDesc* desc) override {
        if (D9_RESULT r = MachineEnter("DxgiAdapter.GetDesc", "DxgiAdapter.GetDesc(" + std::to_string(m_ordinal) + ")"))
            return r;
        *desc = AdapterGet(m_ordinal)->dxgi;
        return D9_OK;
    }

private:
    uint32_t m_ordinal;
    uint32_t m_refs = 1;
};

class CDxgiFactory final : public D9DxgiFactory {
public:
    uint32_t AddRef() override { return ++m_refs; }
    uint32_t Release() override {
        uint32_t left = --m_refs;
        if (!left) delete this;
        return left;
    }
    D9_RESULT EnumAdapters(uint32_t index, D9DxgiAdapter** adapter) override {
        if (D9_RESULT r = MachineEnter("Dxgi.EnumAdapters", "Dxgi.EnumAdapters(" + std::to_string(index) + ")"))
            return r;
        const D9TestAdapter* a = AdapterGet(index);
        if (!a || !a->hasDxgi) return D9_ERR_NOTAVAILABLE;
        *adapter = new CDxgiAdapter(index);
        return D9_OK;
    }

private:
    uint32_t m_refs = 1;
};

class CDirectDraw final : public D9DirectDraw {
public:
    explicit CDirectDraw(bool seven) : m_seven(seven) {}
    uint32_t AddRef() override { return ++m_refs; }
    uint32_t Release() override {
        uint32_t left = --m_refs;
        if (!left) delete this;
        return left;
    }
    D9_RESULT GetAvailableVidMem(uint32_t caps, uint32_t* total, uint32_t* free) override {
        if (D9_RESULT r = MachineEnter("DDraw.GetAvailableVidMem", "DDraw.GetAvailableVidMem(" + Hex(caps) + ")"))
            return r;
        if (!m_seven) return D9_E_FAIL;
        // The primary display's adapter answers: the first one.
        const D9TestAdapter* a = AdapterGet(0);
        if (!a || !a->ddrawTotal) return D9_E_FAIL;
        *total = a->ddrawTotal;
        if (free) *free = a->ddrawTotal;
        return D9_OK;
    }
    bool Seven() const { return m_seven; }

private:
    bool m_seven;
    uint32_t m_refs = 1;
};

// --- The Direct3D object ---

class CDirect3D final : public D9Direct3D {
public:
    uint32_t AddRef() override { return ++m_refs; }
    uint32_t Release() override {
        uint32_t left = --m_refs;
        MachineLog("D3D.Release() = " + std::to_string(left));
        if (!left) delete this;
        return left;
    }
    uint32_t GetAdapterCount() override {
        MachineLog("D3D.GetAdapterCount()");
        return (uint32_t)MachineGet().config.adapters.size();
    }
    D9_RESULT GetDeviceCaps(uint32_t adapter, uint32_t deviceType, D9Caps* caps) override {
        std::string text = "D3D.GetDeviceCaps(" + std::to_string(adapter) + ", " + std::to_string(deviceType) + ")";
        if (D9_RESULT r = MachineEnter("D3D.GetDeviceCaps", text)) return r;
        const D9TestAdapter* a = AdapterGet(adapter);
        if (!a) return D9_ERR_INVALIDCALL;
        *caps = a->caps;
        caps->deviceType = deviceType;
        caps->adapterOrdinal = adapter;
        return D9_OK;
    }
    D9_RESULT GetAdapterIdentifier(uint32_t adapter, uint32_t flags, D9AdapterIdentifier* id) override {
        std::string text = "D3D.GetAdapterIdentifier(" + std::to_string(adapter) + ", " + std::to_string(flags) + ")";
        if (D9_RESULT r = MachineEnter("D3D.GetAdapterIdentifier", text)) return r;
        const D9TestAdapter* a = AdapterGet(adapter);
        if (!a) return D9_ERR_INVALIDCALL;
        *id = a->identifier;
        return D9_OK;
    }
    uint32_t GetAdapterModeCount(uint32_t adapter, uint32_t format) override {
        MachineLog("D3D.GetAdapterModeCount(" + std::to_string(adapter) + ", " + FormatName(format) + ")");
        const D9TestAdapter* a = AdapterGet(adapter);
        return a && format == D9_FMT_X8R8G8B8 ? (uint32_t)a->modes.size() : 0;
    }
    D9_RESULT EnumAdapterModes(uint32_t adapter, uint32_t format, uint32_t index, D9DisplayMode* mode) override {
        std::string text = "D3D.EnumAdapterModes(" + std::to_string(adapter) + ", " + FormatName(format) + ", " +
                           std::to_string(index) + ")";
        if (D9_RESULT r = MachineEnter("D3D.EnumAdapterModes", text)) return r;
        const D9TestAdapter* a = AdapterGet(adapter);
        if (!a || format != D9_FMT_X8R8G8B8 || index >= a->modes.size()) return D9_ERR_INVALIDCALL;
        *mode = a->modes[index];
        return D9_OK;
    }
    D9_RESULT GetAdapterDisplayMode(uint32_t adapter, D9DisplayMode* mode) override {
        if (D9_RESULT r = MachineEnter("D3D.GetAdapterDisplayMode",
                                       "D3D.GetAdapterDisplayMode(" + std::to_string(adapter) + ")"))
            return r;
        const D9TestAdapter* a = AdapterGet(adapter);
        if (!a) return D9_ERR_INVALIDCALL;
        *mode = a->desktop;
        return D9_OK;
    }
    D9_RESULT CheckDeviceMultiSampleType(uint32_t adapter, uint32_t deviceType, uint32_t format, uint32_t windowed,
                                         uint32_t type, uint32_t* qualityLevels) override {
        std::string text = "D3D.CheckDeviceMultiSampleType(" + std::to_string(adapter) + ", " +
                           std::to_string(deviceType) + ", " + FormatName(format) + ", " + std::to_string(windowed) +
                           ", " + std::to_string(type) + ")";
        if (D9_RESULT r = MachineEnter("D3D.CheckDeviceMultiSampleType", text)) return r;
        const D9TestAdapter* a = AdapterGet(adapter);
        if (!a) return D9_ERR_INVALIDCALL;
        uint32_t qualities = 0;
        if (type == D9_MULTISAMPLE_NONE) qualities = 1;
        else if (type == D9_MULTISAMPLE_NONMASKABLE) qualities = a->nonMaskableQualities;
        else if (Contains(a->multiSamples, type)) qualities = 1;
        if (!qualities) return D9_ERR_NOTAVAILABLE;
        if (qualityLevels) *qualityLevels = qualities;
        return D9_OK;
    }
    D9_RESULT CheckDeviceFormat(uint32_t adapter, uint32_t deviceType, uint32_t adapterFormat, uint32_t usage,
                                uint32_t resourceType, uint32_t format) override {
        std::string text = "D3D.CheckDeviceFormat(" + std::to_string(adapter) + ", " + std::to_string(deviceType) +
                           ", " + FormatName(adapterFormat) + ", " + Hex(usage) + ", " +
                           std::to_string(resourceType) + ", " + FormatName(format) + ")";
        if (D9_RESULT r = MachineEnter("D3D.CheckDeviceFormat", text)) return r;
        const D9TestAdapter* a = AdapterGet(adapter);
        if (!a) return D9_ERR_INVALIDCALL;
        const std::vector<uint32_t>& refused = usage & D9_USAGE_DEPTHSTENCIL   ? a->refusedDepthFormats
                                               : usage & D9_USAGE_RENDERTARGET ? a->refusedTargetFormats
                                                                               : a->refusedTextureFormats;
        return Contains(refused, format) ? D9_ERR_NOTAVAILABLE : D9_OK;
    }
    D9_RESULT CheckDepthStencilMatch(uint32_t adapter, uint32_t deviceType, uint32_t adapterFormat,
                                     uint32_t targetFormat, uint32_t depthFormat) override {
        std::string text = "D3D.CheckDepthStencilMatch(" + std::to_string(adapter) + ", " +
                           std::to_string(deviceType) + ", " + FormatName(adapterFormat) + ", " +
                           FormatName(targetFormat) + ", " + FormatName(depthFormat) + ")";
        if (D9_RESULT r = MachineEnter("D3D.CheckDepthStencilMatch", text)) return r;
        const D9TestAdapter* a = AdapterGet(adapter);
        if (!a) return D9_ERR_INVALIDCALL;
        return Contains(a->refusedDepthFormats, depthFormat) ? D9_ERR_NOTAVAILABLE : D9_OK;
    }
    D9_RESULT CreateDevice(uint32_t adapter, uint32_t deviceType, void* window, uint32_t behaviour,
                           D9PresentParameters* params, D9Device** device) override {
        std::string text = "D3D.CreateDevice(" + std::to_string(adapter) + ", " + std::to_string(deviceType) + ", " +
                           Hex(behaviour) + ", " + FormatName(params->autoDepthStencilFormat) + ")";
        if (D9_RESULT r = MachineEnter("D3D.CreateDevice", text)) return r;
        if (!AdapterGet(adapter) || !window || !params->enableAutoDepthStencil) return D9_ERR_INVALIDCALL;
        Machine& m = MachineGet();
        if (m.device) MachineFault("a second device while the first is alive");
        *device = DeviceCreate(adapter, deviceType, behaviour, *params);
        return D9_OK;
    }

private:
    uint32_t m_refs = 1;
};

// --- Libraries ---

D9Direct3D* Direct3DCreate9(uint32_t sdkVersion) {
    MachineLog("Direct3DCreate9(" + std::to_string(sdkVersion) + ")");
    Machine& m = MachineGet();
    if (m.config.createReturnsNull || sdkVersion != D9_SDK_VERSION) return nullptr;
    return Direct3DCreate();
}

D9_RESULT CreateDxgiFactory(const D9Guid& iid, D9DxgiFactory** factory) {
    if (D9_RESULT r = MachineEnter("Dxgi.CreateFactory", "CreateDXGIFactory()")) return r;
    if (!D9GuidEqual(iid, D9_IID_DXGI_FACTORY)) return D9_E_FAIL;
    *factory = new CDxgiFactory();
    return D9_OK;
}

D9_RESULT DirectDrawCreate(void*, D9DirectDraw** ddraw, void*) {
    if (D9_RESULT r = MachineEnter("DDraw.Create", "DirectDrawCreate()")) return r;
    *ddraw = new CDirectDraw(false);
    return D9_OK;
}

}  // namespace

struct D9Library {
    std::string name;
};

// --- The machine ---

Machine& ID3d9::MachineGet() {
    if (!s_machine) MachineFault("no Direct3D 9 machine is installed");
    return *s_machine;
}

void ID3d9::MachineLog(const std::string& text) { MachineGet().calls.push_back(text); }

D9_RESULT ID3d9::MachineFail(const char* call, const std::string& text) {
    Machine& m = MachineGet();
    auto found = m.failures.find(call);
    if (found == m.failures.end()) return D9_OK;
    D9_RESULT result = found->second.result;
    if (found->second.times && !--found->second.times) m.failures.erase(found);
    m.calls.back() = text + " -> " + D9ResultName(result);
    return result;
}

D9_RESULT ID3d9::MachineEnter(const char* call, const std::string& text) {
    MachineLog(text);
    return MachineFail(call, text);
}

int32_t ID3d9::MachineRegister(const char* kind, Resource* resource) {
    std::vector<Resource*>& list = MachineGet().objects[kind];
    list.push_back(resource);
    resource->kind = kind;
    resource->number = (int32_t)list.size();
    return resource->number;
}

void ID3d9::MachineFault(const std::string& what) {
    fprintf(stderr, "Direct3D 9 stand-in: %s\n", what.c_str());
    abort();
}

std::string ID3d9::FormatName(uint32_t format) {
    switch (format) {
        case D9_FMT_UNKNOWN: return "UNKNOWN";
        case D9_FMT_R8G8B8: return "R8G8B8";
        case D9_FMT_A8R8G8B8: return "A8R8G8B8";
        case D9_FMT_X8R8G8B8: return "X8R8G8B8";
        case D9_FMT_R5G6B5: return "R5G6B5";
        case D9_FMT_X1R5G5B5: return "X1R5G5B5";
        case D9_FMT_A1R5G5B5: return "A1R5G5B5";
        case D9_FMT_A4R4G4B4: return "A4R4G4B4";
        case D9_FMT_X4R4G4B4: return "X4R4G4B4";
        case D9_FMT_A8: return "A8";
        case D9_FMT_L8: return "L8";
        case D9_FMT_A8L8: return "A8L8";
        case D9_FMT_D24S8: return "D24S8";
        case D9_FMT_D16: return "D16";
        case D9_FMT_INDEX16: return "INDEX16";
        case D9_FMT_INDEX32: return "INDEX32";
        case D9_FMT_R32F: return "R32F";
        case D9_FMT_DXT1: return "DXT1";
        case D9_FMT_DXT3: return "DXT3";
        case D9_FMT_DXT5: return "DXT5";
        case D9_FMT_INTZ: return "INTZ";
        default: return std::to_string(format);
    }
}

std::string ID3d9::LockFlagNames(uint32_t flags) {
    static const struct {
        uint32_t bit;
        const char* name;
    } NAMES[] = {{D9_LOCK_READONLY, "READONLY"},
                 {D9_LOCK_NOSYSLOCK, "NOSYSLOCK"},
                 {D9_LOCK_NOOVERWRITE, "NOOVERWRITE"},
                 {D9_LOCK_DISCARD, "DISCARD"},
                 {D9_LOCK_NO_DIRTY_UPDATE, "NO_DIRTY_UPDATE"}};
    std::string text;
    for (const auto& n : NAMES) {
        if (!(flags & n.bit)) continue;
        if (!text.empty()) text += "|";
        text += n.name;
        flags &= ~n.bit;
    }
    if (flags) text += (text.empty() ? "" : "|") + Hex(flags);
    return text.empty() ? "0" : text;
}

namespace {
bool IsBlockFormat(uint32_t format) {
    return format == D9_FMT_DXT1 || format == D9_FMT_DXT3 || format == D9_FMT_DXT5;
}
uint32_t PixelBytes(uint32_t format) {
    switch (format) {
        case D9_FMT_R8G8B8: return 3;
        case D9_FMT_A8R8G8B8:
        case D9_FMT_X8R8G8B8:
        case D9_FMT_G16R16:
        case D9_FMT_V16U16:
        case D9_FMT_D24S8:
        case D9_FMT_R32F:
        case D9_FMT_INTZ:
        case D9_FMT_INDEX32: return 4;
        case D9_FMT_R3G3B2:
        case D9_FMT_A8:
        case D9_FMT_P8:
        case D9_FMT_L8:
        case D9_FMT_A4L4: return 1;
        default: return 2;
    }
}
}  // namespace

uint32_t ID3d9::FormatRowBytes(uint32_t format, uint32_t width) {
    if (IsBlockFormat(format)) return ((width + 3) / 4) * (format == D9_FMT_DXT1 ? 8 : 16);
    return width * PixelBytes(format);
}

uint32_t ID3d9::FormatRows(uint32_t format, uint32_t height) {
    return IsBlockFormat(format) ? (height + 3) / 4 : height;
}

// --- Public entry points ---

const D9Guid D9_IID_DXGI_FACTORY = {0x7B7166EC, 0x21C7, 0x44AE, {0xB2, 0x1A, 0xC9, 0xAE, 0x32, 0x1A, 0xE3, 0x69}};
const D9Guid D9_IID_DIRECTDRAW7 = {0x15E65EC0, 0x3B9C, 0x11D2, {0xB9, 0x2F, 0x00, 0x60, 0x97, 0x97, 0xEA, 0x5B}};

bool D9GuidEqual(const D9Guid& x, const D9Guid& y) {
    return x.a == y.a && x.b == y.b && x.c == y.c && memcmp(x.d, y.d, sizeof(x.d)) == 0;
}

const char* D9ResultName(D9_RESULT result) {
    switch (result) {
        case D9_OK: return "D9_OK";
        case D9_E_FAIL: return "D9_E_FAIL";
        case D9_E_OUTOFMEMORY: return "D9_E_OUTOFMEMORY";
        case D9_ERR_OUTOFVIDEOMEMORY: return "D9_ERR_OUTOFVIDEOMEMORY";
        case D9_ERR_DRIVERINTERNALERROR: return "D9_ERR_DRIVERINTERNALERROR";
        case D9_ERR_DEVICELOST: return "D9_ERR_DEVICELOST";
        case D9_ERR_DEVICENOTRESET: return "D9_ERR_DEVICENOTRESET";
        case D9_ERR_NOTAVAILABLE: return "D9_ERR_NOTAVAILABLE";
        case D9_ERR_INVALIDCALL: return "D9_ERR_INVALIDCALL";
        default: return "?";
    }
}

D9_RESULT D9QueryDirectDraw7(D9DirectDraw* ddraw, const D9Guid& iid, D9DirectDraw** out) {
    if (D9_RESULT r = MachineEnter("DDraw.QueryInterface", "DDraw.QueryInterface(DirectDraw7)")) return r;
    if (!ddraw || !D9GuidEqual(iid, D9_IID_DIRECTDRAW7)) return D9_E_FAIL;
    *out = new CDirectDraw(true);
    return D9_OK;
}

D9_RESULT D9LibraryLoad(const char* name, D9Library** library) {
    *library = nullptr;
    if (!s_machine) return D9_E_FAIL;
    MachineLog(std::string("LoadLibrary(") + name + ")");
    const D9TestMachine& c = s_machine->config;
    bool present = (!strcmp(name, "d3d9.dll") && c.hasD3d9) || (!strcmp(name, "dxgi.dll") && c.hasDxgi) ||
                   (!strcmp(name, "ddraw.dll") && c.hasDdraw);
    if (!present) return D9_E_FAIL;
    *library = new D9Library{name};
    s_machine->libraries++;
    return D9_OK;
}

void D9LibraryFree(D9Library* library) {
    if (!library) return;
    if (s_machine) {
        MachineLog("FreeLibrary(" + library->name + ")");
        s_machine->libraries--;
    }
    delete library;
}

void* D9LibraryEntry(D9Library* library, const char* name) {
    if (!library || !s_machine) return nullptr;
    if (library->name == "d3d9.dll" && !strcmp(name, "Direct3DCreate9") && s_machine->config.exportsCreate)
        return (void*)&Direct3DCreate9;
    if (library->name == "dxgi.dll" && !strcmp(name, "CreateDXGIFactory")) return (void*)&CreateDxgiFactory;
    if (library->name == "ddraw.dll" && !strcmp(name, "DirectDrawCreate")) return (void*)&DirectDrawCreate;
    return nullptr;
}

D9Direct3D* ID3d9::Direct3DCreate() { return new CDirect3D(); }

// --- Test hooks ---

D9TestAdapter D9TestDefaultAdapter(uint32_t vendorId, uint32_t deviceId) {
    D9TestAdapter a{};
    a.caps.caps2 = D9_CAPS2_FULLSCREENGAMMA;
    a.caps.devCaps = D9_DEVCAPS_HWRASTERIZATION | D9_DEVCAPS_HWTRANSFORMANDLIGHT;
    a.caps.textureCaps = 0;
    a.caps.textureFilterCaps = D9_PTFILTERCAPS_MINFANISOTROPIC | D9_PTFILTERCAPS_MIPFPOINT | D9_PTFILTERCAPS_MIPFLINEAR;
    a.caps.cubeTextureFilterCaps = D9_PTFILTERCAPS_MIPFPOINT | D9_PTFILTERCAPS_MIPFLINEAR;
    a.caps.maxTextureWidth = a.caps.maxTextureHeight = 4096;
    a.caps.maxAnisotropy = 16;
    a.caps.maxTextureBlendStages = 8;
    a.caps.maxSimultaneousTextures = 8;
    a.caps.maxUserClipPlanes = 6;
    a.caps.maxStreams = 16;
    a.caps.vertexShaderVersion = 0xFFFE0300;
    a.caps.maxVertexShaderConst = 256;
    a.caps.pixelShaderVersion = 0xFFFF0300;
    snprintf(a.identifier.driver, sizeof(a.identifier.driver), "%s", "stand-in.dll");
    snprintf(a.identifier.description, sizeof(a.identifier.description), "%s", "Stand-in Adapter");
    a.identifier.vendorId = vendorId;
    a.identifier.deviceId = deviceId;
    a.identifier.driverVersionHigh = 0x00060010;  // 6.16.10.1000
    a.identifier.driverVersionLow = 0x000A03E8;
    a.modes = {{640, 480, 60, D9_FMT_X8R8G8B8}, {1024, 768, 60, D9_FMT_X8R8G8B8}, {1920, 1080, 60, D9_FMT_X8R8G8B8}};
    a.multiSamples = {2, 4, 8};
    a.dxgi.dedicatedVideoMemory = 256u << 20;
    const char* description = "Stand-in Adapter (DXGI)";
    for (uint32_t i = 0; description[i]; i++) a.dxgi.description[i] = (char16_t)description[i];
    a.ddrawTotal = 128u << 20;
    return a;
}

void D9TestInstall(const D9TestMachine& machine) {
    if (s_machine) D9TestUninstall();
    s_machine = new Machine{};
    s_machine->config = machine;
}

void D9TestUninstall() {
    if (!s_machine) return;
    for (auto& kind : s_machine->objects)
        for (Resource* r : kind.second) delete r;
    delete s_machine;
    s_machine = nullptr;
}

bool D9TestInstalled() { return s_machine != nullptr; }

std::vector<std::string> D9TestTakeCalls() {
    std::vector<std::string> calls;
    calls.swap(MachineGet().calls);
    return calls;
}

std::vector<std::string> D9TestCallsStarting(const char* prefix) {
    std::vector<std::string> lines;
    size_t length = strlen(prefix);
    for (const std::string& line : MachineGet().calls)
        if (!line.compare(0, length, prefix)) lines.push_back(line);
    return lines;
}

void D9TestFail(const char* call, D9_RESULT result, uint32_t times) {
    Machine& m = MachineGet();
    if (result == D9_OK) m.failures.erase(call);
    else m.failures[call] = Failure{result, times};
}

void D9TestFailNone() { MachineGet().failures.clear(); }

void D9TestLoseDevice(bool resettable) {
    Machine& m = MachineGet();
    m.lost = true;
    m.resettable = resettable;
}

void D9TestSetDesktop(uint32_t adapter, const D9DisplayMode& mode) {
    Machine& m = MachineGet();
    if (adapter < m.config.adapters.size()) m.config.adapters[adapter].desktop = mode;
}

bool D9TestResource(const char* kind, int32_t number, D9TestResourceInfo* info) {
    Machine& m = MachineGet();
    auto found = m.objects.find(kind);
    if (found == m.objects.end() || number < 1 || (size_t)number > found->second.size()) return false;
    const Resource* r = found->second[number - 1];
    *info = D9TestResourceInfo{};
    info->alive = r->alive;
    info->refs = r->refs;
    info->pool = r->pool;
    info->usage = r->usage;
    info->format = r->format;
    info->width = r->width;
    info->height = r->height;
    info->levels = r->levels;
    info->lod = r->lod;
    info->priority = r->priority;
    info->lost = r->lost;
    info->locked = r->AnyLocked();
    info->locks = r->locks;
    info->lastLockFlags = r->lastLockFlags;
    info->storageGeneration = r->generation;
    info->dirtyRects = r->dirtyRects;
    return true;
}

std::vector<uint8_t> D9TestResourceBytes(const char* kind, int32_t number, uint32_t level, uint32_t face) {
    Machine& m = MachineGet();
    auto found = m.objects.find(kind);
    if (found == m.objects.end() || number < 1 || (size_t)number > found->second.size()) return {};
    const Resource* r = found->second[number - 1];
    size_t index = (size_t)face * r->levels + level;
    return index < r->storage.size() ? r->storage[index] : std::vector<uint8_t>{};
}

int32_t D9TestCount(const char* kind) {
    Machine& m = MachineGet();
    auto found = m.objects.find(kind);
    return found == m.objects.end() ? 0 : (int32_t)found->second.size();
}

int32_t D9TestAlive(const char* kind) {
    Machine& m = MachineGet();
    auto found = m.objects.find(kind);
    int32_t alive = 0;
    if (found != m.objects.end())
        for (const Resource* r : found->second) alive += r->alive;
    return alive;
}
