/*
 * Simulates a Direct3D 9 device for tests: nothing is drawn, but calls are logged, checked against
 * the API's rules and kept as state that a test can read back. The usual call builds its log text,
 * passes it to MachineEnter, returns at once if that gives a non-zero result, then checks its
 * arguments and updates m_state or a binding. Resources come from the Create helpers and live in
 * the shared machine, which also holds the loss flags, the call log and the current device. Draws
 * must fall between BeginScene and EndScene; they check the bound buffers and note the byte ranges
 * they read, which Present clears. A lost device returns to use through Reset, which requires
 * default-pool resources to be released first. The free functions at the end reach the device
 * through the machine and hand tests a snapshot or the recorded memory draws.
 */
#include <cstring>

#include "Platform/D3d9/D3d9Machine.h"

// The device: its state, scenes, presents, loss and reset, and the resources it makes.

using namespace ID3d9;

namespace {

// Two characters of prefix, up to eight digits and the ending null need 11 bytes, so the buffer
// holds the text of a 32-bit value. There is no zero padding: 255 becomes 0xFF.
std::string Hex(uint32_t value) {
    char text[16];
    snprintf(text, sizeof(text), "0x%X", value);
    return text;
}

// Takes a signed value, and callers cast their unsigned arguments to it, so 0xFFFFFFFF shows up in
// the log as -1.
std::string Num(int32_t value) { return std::to_string(value); }

// Copes with an object that has no resource, so log text can be built before the arguments are
// checked.
std::string NameOf(D9Unknown* object) {
    Resource* r = ResourceOf(object);
    return r ? r->Name() : "null";
}

// Turns a primitive count into the number of vertices or indices it reads. Lists use a fixed
// number per primitive, so 4 triangles in a list take 12. Strips share vertices: 4 joined lines
// take 5, and the default case, which covers triangle strips and fans, takes 6 for 4 triangles.
uint32_t IndexCount(uint32_t type, uint32_t primitives) {
    switch (type) {
        case D9_PT_POINTLIST: return primitives;
        case D9_PT_LINELIST: return primitives * 2;
        case D9_PT_LINESTRIP: return primitives + 1;
        case D9_PT_TRIANGLELIST: return primitives * 3;
        default: return primitives + 2;
    }
}

// Reference counted, and deletes itself when the count reaches zero, so it has to be made with
// new, as DeviceCreate does.
class CDevice final : public D9Device {
public:
    // Both the working state and the record that tests receive. Loss, the numbers of bound
    // buffers, textures and surfaces, and the live default-pool count are filled in by Snapshot;
    // shader and declaration numbers are written here directly when they are set.
    D9TestDeviceState m_state{};
    // The device owns one reference to this surface and to m_depth. Reset and the last Release
    // give them back.
    D9Surface* m_backBuffer = nullptr;
    D9Surface* m_depth = nullptr;
    // The current target, which starts as the back buffer and may later be a caller's surface.
    // This and the other Resource pointers below are bindings without a counted reference, so
    // binding an object does not keep it alive.
    Resource* m_target = nullptr;
    Resource* m_depthBound = nullptr;
    Resource* m_streams[D9_MAX_STREAMS] = {};
    Resource* m_indices = nullptr;
    Resource* m_textures[D9_MAX_SAMPLERS] = {};
    // Starts at one for the caller that created the device.
    uint32_t m_refs = 1;

    CDevice(uint32_t adapter, uint32_t deviceType, uint32_t behaviour, const D9PresentParameters& params) {
        m_state.adapter = adapter;
        m_state.deviceType = deviceType;
        m_state.behaviour = behaviour;
        // Starts with a straight-line ramp over the full 16-bit range: 257 is 65535 / 255, so
        // entry 0 is 0, entry 128 is 32896 and entry 255 is 65535.
        for (uint32_t i = 0; i < 256; i++) m_state.gamma.red[i] = m_state.gamma.green[i] = m_state.gamma.blue[i] = (uint16_t)(i * 257);
        MakeSurfaces(params);
    }

    // Builds the device's own two surfaces and returns bindings to their starting point. The
    // constructor and Reset share it. It overwrites the surface pointers without releasing them,
    // so Reset must release the old pair first.
    void MakeSurfaces(const D9PresentParameters& params) {
        m_state.params = params;
        // A zero size is replaced by 1 in the stored copy, leaving the caller's structure as it
        // was. A request for 0 by 0 gives a 1 by 1 back buffer, and GetDisplayMode then reports
        // that size in full screen.
        if (!m_state.params.backBufferWidth) m_state.params.backBufferWidth = 1;
        if (!m_state.params.backBufferHeight) m_state.params.backBufferHeight = 1;
        const D9PresentParameters& p = m_state.params;
        m_backBuffer = SurfaceCreate("back buffer", p.backBufferWidth, p.backBufferHeight, p.backBufferFormat,
                                     D9_POOL_DEFAULT, D9_USAGE_RENDERTARGET,
                                     (p.flags & D9_PRESENTFLAG_LOCKABLE_BACKBUFFER) != 0, p.multiSampleType,
                                     p.multiSampleQuality);
        m_depth = SurfaceCreate("depth buffer", p.backBufferWidth, p.backBufferHeight, p.autoDepthStencilFormat,
                                D9_POOL_DEFAULT, D9_USAGE_DEPTHSTENCIL, false, p.multiSampleType,
                                p.multiSampleQuality);
        // Marks the pair as the device's own, so that LiveDefaultPool does not count the device's
        // reference as one held by the caller.
        ResourceOf(m_backBuffer)->implicit = ResourceOf(m_depth)->implicit = true;
        m_target = ResourceOf(m_backBuffer);
        m_depthBound = ResourceOf(m_depth);
        // Reads the size from m_target, so it must come after the new back buffer is bound.
        FullViewport();
        for (Resource*& s : m_streams) s = nullptr;
        for (Resource*& t : m_textures) t = nullptr;
        m_indices = nullptr;
        // A reset puts every state back to the device's own and unbinds shaders.
        memset(m_state.renderStateSet, 0, sizeof(m_state.renderStateSet));
        memset(m_state.samplerStateSet, 0, sizeof(m_state.samplerStateSet));
        memset(m_state.stageStateSet, 0, sizeof(m_state.stageStateSet));
        // Zero is the number for nothing bound.
        m_state.vertexShader = m_state.pixelShader = m_state.declaration = 0;
    }

    void FullViewport() {
        // Covers the whole target with the full depth range of 0 to 1. A 640 by 480 target gives
        // origin 0, 0 and size 640 by 480.
        m_state.viewport = D9Viewport{0, 0, m_target->width, m_target->height, 0.0f, 1.0f};
    }

    // Works on a copy, so m_state is left alone. Pointers become resource numbers, with 0 for an
    // empty slot, which lets a test compare bindings without touching the objects.
    D9TestDeviceState Snapshot() {
        D9TestDeviceState s = m_state;
        s.lost = MachineGet().lost;
        s.renderTarget = m_target ? m_target->number : 0;
        s.depthStencil = m_depthBound ? m_depthBound->number : 0;
        for (uint32_t i = 0; i < D9_MAX_STREAMS; i++) s.streams[i] = m_streams[i] ? m_streams[i]->number : 0;
        for (uint32_t i = 0; i < D9_MAX_SAMPLERS; i++) s.textures[i] = m_textures[i] ? m_textures[i]->number : 0;
        s.indices = m_indices ? m_indices->number : 0;
        // Passing false counts the resources without marking them lost, so taking a snapshot has
        // no side effect on them.
        s.liveDefaultPool = LiveDefaultPool(false);
        return s;
    }

    // Default-pool resources the caller still holds (the device's own buffers count only
    // while the caller holds a reference to them). mark: they are lost.
    uint32_t LiveDefaultPool(bool mark) {
        uint32_t live = 0;
        for (auto& kind : MachineGet().objects)
            for (Resource* r : kind.second) {
                // Objects stay in the machine's lists after they die, so dead ones are passed over
                // here, as are those from other pools, which do not stand in the way of a reset.
                if (!r->alive || r->pool != D9_POOL_DEFAULT) continue;
                // One reference is the device's own. A back buffer with 1 reference is skipped;
                // after GetBackBuffer it has 2 and counts as held by the caller.
                if (r->implicit && r->refs <= 1) continue;
                live++;
                if (mark) r->lost = true;
            }
        return live;
    }

    // --- D9Unknown ---
    uint32_t AddRef() override { return ++m_refs; }
    // The last release gives back the device's two surfaces and clears the machine's pointer
    // before deleting the object, so DeviceGet finds null instead of a dangling pointer. The count
    // is kept in a local because members cannot be read after the delete.
    uint32_t Release() override {
        uint32_t left = --m_refs;
        MachineLog("Device.Release() = " + Num((int32_t)left));
        if (!left) {
            m_backBuffer->Release();
            m_depth->Release();
            MachineGet().device = nullptr;
            delete this;
        }
        return left;
    }

    // --- Loss and reset ---
    D9_RESULT TestCooperativeLevel() override {
        // MachineEnter can end the call with its own result; zero means carry on.
        if (D9_RESULT r = MachineEnter("Device.TestCooperativeLevel", "Device.TestCooperativeLevel()")) return r;
        Machine& m = MachineGet();
        if (!m.lost) return D9_OK;
        // A lost device passes through two stages: while it cannot be reset the caller must wait,
        // and once resettable is set the caller should call Reset. The lost flag stays on until
        // Reset succeeds.
        return m.resettable ? D9_ERR_DEVICENOTRESET : D9_ERR_DEVICELOST;
    }
    D9_RESULT Reset(D9PresentParameters* params) override {
        // Reads params before the call is entered, so it must not be null.
        std::string text = "Device.Reset(" + FormatName(params->autoDepthStencilFormat) + ")";
        if (D9_RESULT r = MachineEnter("Device.Reset", text)) return r;
        Machine& m = MachineGet();
        // Too early to reset. This comes before the resource count, so a caller that is merely
        // polling does not get its resources marked lost.
        if (m.lost && !m.resettable) return D9_ERR_DEVICELOST;
        // A held default-pool resource makes the reset fail, and the count also marks those
        // resources lost. The number held is added to the log entry so that a failing test shows
        // why. With 2 textures and a back buffer reference held, it reports 3.
        if (uint32_t live = LiveDefaultPool(true)) {
            m.calls.back() += " -> D9_ERR_INVALIDCALL (" + Num((int32_t)live) + " default-pool resources held)";
            return D9_ERR_INVALIDCALL;
        }
        if (m_state.inScene) return D9_ERR_INVALIDCALL;
        // The old surfaces are released after the checks above, so a refused reset leaves the
        // device with the pair it had.
        m_backBuffer->Release();
        m_depth->Release();
        MakeSurfaces(*params);
        // Loss ends here, once the new surfaces exist.
        m.lost = false;
        m_state.resets++;
        return D9_OK;
    }
    // Ends a frame. The rectangles, window and region are ignored, since nothing reaches a screen.
    D9_RESULT Present(const D9Rect*, const D9Rect*, void*, const void*) override {
        if (D9_RESULT r = MachineEnter("Device.Present", "Device.Present()")) return r;
        Machine& m = MachineGet();
        if (m_state.inScene) return D9_ERR_INVALIDCALL;
        // Drawn ranges are kept for one frame and forgotten here. This runs before the loss check,
        // so a present on a lost device clears them too, although it is not added to presents.
        for (auto& kind : m.objects)
            for (Resource* r : kind.second) r->drawn.clear();
        if (m.lost) return D9_ERR_DEVICELOST;
        m_state.presents++;
        return D9_OK;
    }
    D9_RESULT GetBackBuffer(uint32_t swapChain, uint32_t index, uint32_t type, D9Surface** surface) override {
        std::string text = "Device.GetBackBuffer(" + Num((int32_t)swapChain) + ", " + Num((int32_t)index) + ")";
        if (D9_RESULT r = MachineEnter("Device.GetBackBuffer", text)) return r;
        // There is one swap chain with one back buffer, so both indices must be 0.
        if (swapChain || index || type != D9_BACKBUFFER_TYPE_MONO) return D9_ERR_INVALIDCALL;
        // The reference belongs to the caller, who has to release it before Reset; otherwise
        // LiveDefaultPool counts the back buffer as held.
        m_backBuffer->AddRef();
        *surface = m_backBuffer;
        return D9_OK;
    }
    D9_RESULT GetDepthStencilSurface(D9Surface** surface) override {
        if (D9_RESULT r = MachineEnter("Device.GetDepthStencilSurface", "Device.GetDepthStencilSurface()")) return r;
        // Happens after SetDepthStencilSurface was given null.
        if (!m_depthBound) return D9_ERR_NOTAVAILABLE;
        // Returns the surface bound now, which may be a caller's and not m_depth. The binding is
        // stored as a Resource, so the cast goes across to its surface interface, and the caller
        // receives a reference to release.
        D9Surface* s = dynamic_cast<D9Surface*>(m_depthBound);
        s->AddRef();
        *surface = s;
        return D9_OK;
    }
    D9_RESULT GetDisplayMode(uint32_t swapChain, D9DisplayMode* mode) override {
        if (D9_RESULT r = MachineEnter("Device.GetDisplayMode", "Device.GetDisplayMode(" + Num((int32_t)swapChain) + ")"))
            return r;
        // In a window the answer is the adapter's desktop mode; in full screen it is replaced
        // below by the size, rate and format the device was given.
        const D9TestAdapter& a = MachineGet().config.adapters[m_state.adapter];
        *mode = a.desktop;
        if (!m_state.params.windowed) {
            *mode = D9DisplayMode{m_state.params.backBufferWidth, m_state.params.backBufferHeight,
                                  m_state.params.fullScreenRefreshRate, m_state.params.backBufferFormat};
        }
        return D9_OK;
    }
    D9_RESULT SetDialogBoxMode(uint32_t enable) override {
        if (D9_RESULT r = MachineEnter("Device.SetDialogBoxMode", "Device.SetDialogBoxMode(" + Num((int32_t)enable) + ")"))
            return r;
        // Turning dialog mode on needs a lockable back buffer. Turning it off is accepted without
        // one.
        if (enable && !(m_state.params.flags & D9_PRESENTFLAG_LOCKABLE_BACKBUFFER)) return D9_ERR_INVALIDCALL;
        m_state.dialogBoxMode = enable;
        return D9_OK;
    }
    // The gamma calls return nothing, so they write to the log directly and have no result through
    // which to fail.
    void GetGammaRamp(uint32_t, D9GammaRamp* ramp) override {
        MachineLog("Device.GetGammaRamp()");
        *ramp = m_state.gamma;
    }
    void SetGammaRamp(uint32_t, uint32_t flags, const D9GammaRamp* ramp) override {
        MachineLog("Device.SetGammaRamp(" + Num((int32_t)flags) + ")");
        m_state.gamma = *ramp;
        // Counted so that a test can tell a repeated set of the same ramp from no call.
        m_state.gammaSets++;
    }
    // Has no managed memory to evict; the call is logged and its result is whatever MachineEnter
    // gives.
    D9_RESULT EvictManagedResources() override {
        return MachineEnter("Device.EvictManagedResources", "Device.EvictManagedResources()");
    }

    // --- Scenes and state ---
    D9_RESULT BeginScene() override {
        if (D9_RESULT r = MachineEnter("Device.BeginScene", "Device.BeginScene()")) return r;
        // Scenes do not nest. The flag set here is what the draw calls require and what Present,
        // Reset and StretchRect refuse.
        if (m_state.inScene) return D9_ERR_INVALIDCALL;
        m_state.inScene = true;
        m_state.scenes++;
        return D9_OK;
    }
    D9_RESULT EndScene() override {
        if (D9_RESULT r = MachineEnter("Device.EndScene", "Device.EndScene()")) return r;
        if (!m_state.inScene) return D9_ERR_INVALIDCALL;
        m_state.inScene = false;
        return D9_OK;
    }
    D9_RESULT Clear(uint32_t rectCount, const D9Rect*, uint32_t flags, uint32_t colour, float, uint32_t) override {
        std::string text = "Device.Clear(" + Num((int32_t)rectCount) + ", " + Hex(flags) + ", " + Hex(colour) + ")";
        if (D9_RESULT r = MachineEnter("Device.Clear", text)) return r;
        // Clearing depth or stencil needs a bound depth surface; a colour clear works without one.
        if ((flags & (D9_CLEAR_ZBUFFER | D9_CLEAR_STENCIL)) && !m_depthBound) return D9_ERR_INVALIDCALL;
        // Stencil needs a format that has stencil bits. The pointer can be read here because the
        // line above has already refused a stencil clear with nothing bound.
        if ((flags & D9_CLEAR_STENCIL) && m_depthBound->format != D9_FMT_D24S8) return D9_ERR_INVALIDCALL;
        m_state.clears++;
        m_state.lastClearFlags = flags;
        m_state.lastClearColour = colour;
        return D9_OK;
    }
    D9_RESULT SetRenderTarget(uint32_t index, D9Surface* surface) override {
        std::string text = "Device.SetRenderTarget(" + Num((int32_t)index) + ", " + NameOf(surface) + ")";
        if (D9_RESULT r = MachineEnter("Device.SetRenderTarget", text)) return r;
        Resource* r = ResourceOf(surface);
        // There is a single target slot, and it cannot be emptied: an index above 0, a null
        // surface or one made without render-target usage is refused. A caller's own viewport must
        // therefore be set after the target, as binding replaces it.
        if (index || !r || !(r->usage & D9_USAGE_RENDERTARGET)) return D9_ERR_INVALIDCALL;
        r->CheckAlive("SetRenderTarget");
        m_target = r;
        // A new target brings a viewport over all of it.
        FullViewport();
        return D9_OK;
    }
    D9_RESULT SetDepthStencilSurface(D9Surface* surface) override {
        if (D9_RESULT r = MachineEnter("Device.SetDepthStencilSurface", "Device.SetDepthStencilSurface(" + NameOf(surface) + ")"))
            return r;
        Resource* r = ResourceOf(surface);
        // Null is accepted and unbinds the depth surface, while a surface made for another use is
        // refused.
        if (r && !(r->usage & D9_USAGE_DEPTHSTENCIL)) return D9_ERR_INVALIDCALL;
        if (r) r->CheckAlive("SetDepthStencilSurface");
        m_depthBound = r;
        return D9_OK;
    }
    D9_RESULT SetViewport(const D9Viewport* v) override {
        std::string text = "Device.SetViewport(" + Num((int32_t)v->x) + ", " + Num((int32_t)v->y) + ", " +
                           Num((int32_t)v->width) + ", " + Num((int32_t)v->height) + ")";
        if (D9_RESULT r = MachineEnter("Device.SetViewport", text)) return r;
        // The sums are made in 64 bits so they cannot wrap. With x at 0xFFFFFFFF and a width of 2,
        // a 32-bit sum would be 1 and pass; here it is 4294967297 and is refused. A viewport that
        // exactly reaches the target's edge is accepted.
        if ((uint64_t)v->x + v->width > m_target->width || (uint64_t)v->y + v->height > m_target->height)
            return D9_ERR_INVALIDCALL;
        m_state.viewport = *v;
        return D9_OK;
    }
    D9_RESULT SetRenderState(uint32_t state, uint32_t value) override {
        std::string text = "Device.SetRenderState(" + Num((int32_t)state) + ", " + Hex(value) + ")";
        if (D9_RESULT r = MachineEnter("Device.SetRenderState", text)) return r;
        if (state >= D9_RS_COUNT) return D9_ERR_INVALIDCALL;
        m_state.renderStates[state] = value;
        // Cleared when the device is made or reset, so it tells a state set since then from one
        // left alone, even when the value set is 0.
        m_state.renderStateSet[state] = true;
        return D9_OK;
    }
    // Answers from the stored value and, unlike the setters, leaves no log entry and skips
    // MachineEnter.
    D9_RESULT GetRenderState(uint32_t state, uint32_t* value) override {
        if (state >= D9_RS_COUNT) return D9_ERR_INVALIDCALL;
        *value = m_state.renderStates[state];
        return D9_OK;
    }
    D9_RESULT SetSamplerState(uint32_t sampler, uint32_t type, uint32_t value) override {
        std::string text = "Device.SetSamplerState(" + Num((int32_t)sampler) + ", " + Num((int32_t)type) + ", " +
                           Hex(value) + ")";
        if (D9_RESULT r = MachineEnter("Device.SetSamplerState", text)) return r;
        // Both indices are checked before they address the two-dimensional table.
        if (sampler >= D9_MAX_SAMPLERS || type >= D9_SAMPLER_STATE_COUNT) return D9_ERR_INVALIDCALL;
        m_state.samplerStates[sampler][type] = value;
        m_state.samplerStateSet[sampler][type] = true;
        return D9_OK;
    }
    D9_RESULT SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) override {
        std::string text = "Device.SetTextureStageState(" + Num((int32_t)stage) + ", " + Num((int32_t)type) + ", " +
                           Hex(value) + ")";
        if (D9_RESULT r = MachineEnter("Device.SetTextureStageState", text)) return r;
        if (stage >= D9_MAX_STAGES || type >= D9_TEXTURE_STAGE_STATE_COUNT) return D9_ERR_INVALIDCALL;
        m_state.stageStates[stage][type] = value;
        m_state.stageStateSet[stage][type] = true;
        return D9_OK;
    }
    D9_RESULT SetMaterial(const D9Material* material) override {
        if (D9_RESULT r = MachineEnter("Device.SetMaterial", "Device.SetMaterial()")) return r;
        m_state.material = *material;
        return D9_OK;
    }
    D9_RESULT SetClipPlane(uint32_t index, const float* plane) override {
        std::string text = "Device.SetClipPlane(" + Num((int32_t)index) + ")";
        if (D9_RESULT r = MachineEnter("Device.SetClipPlane", text)) return r;
        if (index >= D9_MAX_CLIP_PLANES) return D9_ERR_INVALIDCALL;
        // Copies the whole plane, so the caller must supply as many floats as a row of clipPlanes
        // holds.
        memcpy(m_state.clipPlanes[index], plane, sizeof(m_state.clipPlanes[index]));
        return D9_OK;
    }
    // The matrix is ignored; the state number in the log is the record of the call.
    D9_RESULT SetTransform(uint32_t state, const float*) override {
        return MachineEnter("Device.SetTransform", "Device.SetTransform(" + Num((int32_t)state) + ")");
    }

    // --- Surfaces ---
    D9_RESULT CreateOffscreenPlainSurface(uint32_t width, uint32_t height, uint32_t format, uint32_t pool,
                                          D9Surface** surface) override {
        std::string text = "Device.CreateOffscreenPlainSurface(" + Num((int32_t)width) + ", " + Num((int32_t)height) +
                           ", " + FormatName(format) + ", " + Num((int32_t)pool) + ")";
        if (D9_RESULT r = MachineEnter("Device.CreateOffscreenPlainSurface", text)) return r;
        // Offscreen surfaces may be in the pools other than managed. They are created lockable and
        // without a usage flag.
        if (!width || !height || pool == D9_POOL_MANAGED) return D9_ERR_INVALIDCALL;
        *surface = SurfaceCreate("offscreen plain", width, height, format, pool, 0, true, 0, 0);
        return D9_OK;
    }
    D9_RESULT CreateRenderTarget(uint32_t width, uint32_t height, uint32_t format, uint32_t multiSample,
                                 uint32_t quality, uint32_t lockable, D9Surface** surface) override {
        std::string text = "Device.CreateRenderTarget(" + Num((int32_t)width) + ", " + Num((int32_t)height) + ", " +
                           FormatName(format) + ", " + Num((int32_t)multiSample) + ")";
        if (D9_RESULT r = MachineEnter("Device.CreateRenderTarget", text)) return r;
        if (!width || !height) return D9_ERR_INVALIDCALL;
        *surface = SurfaceCreate("render target", width, height, format, D9_POOL_DEFAULT, D9_USAGE_RENDERTARGET,
                                 lockable != 0, multiSample, quality);
        return D9_OK;
    }
    D9_RESULT CreateDepthStencilSurface(uint32_t width, uint32_t height, uint32_t format, uint32_t multiSample,
                                        uint32_t quality, uint32_t, D9Surface** surface) override {
        std::string text = "Device.CreateDepthStencilSurface(" + Num((int32_t)width) + ", " + Num((int32_t)height) +
                           ", " + FormatName(format) + ")";
        if (D9_RESULT r = MachineEnter("Device.CreateDepthStencilSurface", text)) return r;
        if (!width || !height) return D9_ERR_INVALIDCALL;
        *surface = SurfaceCreate("depth stencil", width, height, format, D9_POOL_DEFAULT, D9_USAGE_DEPTHSTENCIL,
                                 false, multiSample, quality);
        return D9_OK;
    }
    D9_RESULT StretchRect(D9Surface* source, const D9Rect*, D9Surface* dest, const D9Rect*, uint32_t filter) override {
        std::string text = "Device.StretchRect(" + NameOf(source) + ", " + NameOf(dest) + ", " + Num((int32_t)filter) + ")";
        if (D9_RESULT r = MachineEnter("Device.StretchRect", text)) return r;
        // Copies between surfaces are refused inside a scene, so the caller has to end it first.
        if (m_state.inScene) return D9_ERR_INVALIDCALL;
        if (MachineGet().lost) return D9_ERR_DEVICELOST;
        // Both rectangles are ignored and the filter is only logged: the copy takes whole
        // surfaces, into a default-pool destination.
        return Copy(source, dest, D9_POOL_DEFAULT);
    }
    D9_RESULT GetRenderTargetData(D9Surface* target, D9Surface* dest) override {
        std::string text = "Device.GetRenderTargetData(" + NameOf(target) + ", " + NameOf(dest) + ")";
        if (D9_RESULT r = MachineEnter("Device.GetRenderTargetData", text)) return r;
        if (MachineGet().lost) return D9_ERR_DEVICELOST;
        Resource* t = nullptr;
        // Fills t with the resource behind the target, whose sample type is tested next. The bytes
        // themselves are fetched again in Copy.
        SurfaceStorage(target, &t);
        // A multisampled target must be resolved first.
        if (t->multiSample) return D9_ERR_INVALIDCALL;
        // Reading back goes from video memory to system memory, so the destination must be in the
        // system pool, and Copy then also demands equal size and format.
        return Copy(target, dest, D9_POOL_SYSTEMMEM);
    }
    // Copies bytes between two surfaces of one size and format; destination in `pool`.
    D9_RESULT Copy(D9Surface* source, D9Surface* dest, uint32_t pool) {
        Resource *s = nullptr, *d = nullptr;
        std::vector<uint8_t>* from = SurfaceStorage(source, &s);
        std::vector<uint8_t>* to = SurfaceStorage(dest, &d);
        s->CheckAlive("copy source");
        d->CheckAlive("copy destination");
        if (d->pool != pool) return D9_ERR_INVALIDCALL;
        // Size and format are compared on the surfaces themselves, while the life and pool checks
        // above use the resources reported by SurfaceStorage.
        const Resource* sd = ResourceOf(source);
        const Resource* dd = ResourceOf(dest);
        if (pool == D9_POOL_SYSTEMMEM &&
            (sd->width != dd->width || sd->height != dd->height || sd->format != dd->format))
            return D9_ERR_INVALIDCALL;
        // Bytes move when both stores have the same length. For a StretchRect between different
        // sizes the destination keeps its contents and the call still returns D9_OK.
        if (from->size() == to->size()) *to = *from;
        return D9_OK;
    }

    // --- Resources ---
    D9_RESULT CreateVertexBuffer(uint32_t bytes, uint32_t usage, uint32_t fvf, uint32_t pool,
                                 D9VertexBuffer** buffer) override {
        std::string text = "Device.CreateVertexBuffer(" + Num((int32_t)bytes) + ", " + Hex(usage) + ", " + Hex(fvf) +
                           ", " + Num((int32_t)pool) + ")";
        if (D9_RESULT r = MachineEnter("Device.CreateVertexBuffer", text)) return r;
        // An empty buffer is refused, and so is a dynamic one in the managed pool, a pairing
        // Direct3D 9 does not allow.
        if (!bytes || ((usage & D9_USAGE_DYNAMIC) && pool == D9_POOL_MANAGED)) return D9_ERR_INVALIDCALL;
        *buffer = VertexBufferCreate(bytes, usage, fvf, pool);
        // Adds the new resource's name to the newest log entry, so later entries that mention that
        // name can be traced to this call.
        MachineGet().calls.back() += " = " + ResourceOf(*buffer)->Name();
        return D9_OK;
    }
    D9_RESULT CreateIndexBuffer(uint32_t bytes, uint32_t usage, uint32_t format, uint32_t pool,
                                D9IndexBuffer** buffer) override {
        std::string text = "Device.CreateIndexBuffer(" + Num((int32_t)bytes) + ", " + Hex(usage) + ", " +
                           FormatName(format) + ", " + Num((int32_t)pool) + ")";
        if (D9_RESULT r = MachineEnter("Device.CreateIndexBuffer", text)) return r;
        // Indices are 16 or 32 bits wide. DrawIndexedPrimitive depends on this check when it takes
        // a format other than the 32-bit one to mean 2 bytes.
        if (!bytes || (format != D9_FMT_INDEX16 && format != D9_FMT_INDEX32) ||
            ((usage & D9_USAGE_DYNAMIC) && pool == D9_POOL_MANAGED))
            return D9_ERR_INVALIDCALL;
        *buffer = IndexBufferCreate(bytes, usage, format, pool);
        MachineGet().calls.back() += " = " + ResourceOf(*buffer)->Name();
        return D9_OK;
    }
    // Shared by flat and cube textures, the latter passing its edge as both sizes. Textures that
    // are rendered to must be in the default pool, and dynamic ones must not be managed.
    bool TextureArgsBad(uint32_t width, uint32_t height, uint32_t usage, uint32_t pool) {
        if (!width || !height) return true;
        if ((usage & (D9_USAGE_RENDERTARGET | D9_USAGE_DEPTHSTENCIL)) && pool != D9_POOL_DEFAULT) return true;
        return (usage & D9_USAGE_DYNAMIC) && pool == D9_POOL_MANAGED;
    }
    D9_RESULT CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format,
                            uint32_t pool, D9Texture** texture) override {
        std::string text = "Device.CreateTexture(" + Num((int32_t)width) + ", " + Num((int32_t)height) + ", " +
                           Num((int32_t)levels) + ", " + Hex(usage) + ", " + FormatName(format) + ", " +
                           Num((int32_t)pool) + ")";
        if (D9_RESULT r = MachineEnter("Device.CreateTexture", text)) return r;
        if (TextureArgsBad(width, height, usage, pool)) return D9_ERR_INVALIDCALL;
        *texture = TextureCreate(width, height, levels, usage, format, pool);
        MachineGet().calls.back() += " = " + ResourceOf(*texture)->Name();
        return D9_OK;
    }
    D9_RESULT CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, uint32_t format, uint32_t pool,
                                D9CubeTexture** texture) override {
        std::string text = "Device.CreateCubeTexture(" + Num((int32_t)edge) + ", " + Num((int32_t)levels) + ", " +
                           Hex(usage) + ", " + FormatName(format) + ", " + Num((int32_t)pool) + ")";
        if (D9_RESULT r = MachineEnter("Device.CreateCubeTexture", text)) return r;
        if (TextureArgsBad(edge, edge, usage, pool)) return D9_ERR_INVALIDCALL;
        *texture = CubeTextureCreate(edge, levels, usage, format, pool);
        MachineGet().calls.back() += " = " + ResourceOf(*texture)->Name();
        return D9_OK;
    }
    D9_RESULT CreateVertexDeclaration(const D9VertexElement* elements, D9VertexDeclaration** decl) override {
        // Recorded element by element up to the end mark (stream 0xFF): stream:offset:type:usage:index.
        std::string text = "Device.CreateVertexDeclaration(";
        // Null elements end the loop at once, giving an empty list in the log before the call is
        // refused below. The limit of 64 stops the walk if the end mark is absent. An element with
        // stream 0, offset 12, type 2, usage 3 and index 0 reads 0:12:2:3:0.
        for (uint32_t i = 0; elements && i < 64 && elements[i].stream != 0xFF; ++i)
            text += (i ? ", " : "") + Num(elements[i].stream) + ":" + Num(elements[i].offset) + ":" +
                    Num(elements[i].type) + ":" + Num(elements[i].usage) + ":" + Num(elements[i].usageIndex);
        if (D9_RESULT r = MachineEnter("Device.CreateVertexDeclaration", text + ")")) return r;
        if (!elements) return D9_ERR_INVALIDCALL;
        *decl = DeclarationCreate();
        return D9_OK;
    }
    D9_RESULT CreateVertexShader(const uint32_t* tokens, D9VertexShader** shader) override {
        if (D9_RESULT r = MachineEnter("Device.CreateVertexShader", "Device.CreateVertexShader()")) return r;
        if (!tokens) return D9_ERR_INVALIDCALL;
        *shader = VertexShaderCreate(tokens);
        MachineGet().calls.back() += " = " + ResourceOf(*shader)->Name();
        return D9_OK;
    }
    D9_RESULT CreatePixelShader(const uint32_t* tokens, D9PixelShader** shader) override {
        if (D9_RESULT r = MachineEnter("Device.CreatePixelShader", "Device.CreatePixelShader()")) return r;
        if (!tokens) return D9_ERR_INVALIDCALL;
        *shader = PixelShaderCreate(tokens);
        MachineGet().calls.back() += " = " + ResourceOf(*shader)->Name();
        return D9_OK;
    }

    // --- Binding and drawing ---
    D9_RESULT SetTexture(uint32_t sampler, D9BaseTexture* texture) override {
        std::string text = "Device.SetTexture(" + Num((int32_t)sampler) + ", " + NameOf(texture) + ")";
        if (D9_RESULT r = MachineEnter("Device.SetTexture", text)) return r;
        if (sampler >= D9_MAX_SAMPLERS) return D9_ERR_INVALIDCALL;
        // A null texture empties the slot.
        m_textures[sampler] = ResourceOf(texture);
        return D9_OK;
    }
    D9_RESULT SetStreamSource(uint32_t stream, D9VertexBuffer* buffer, uint32_t offset, uint32_t stride) override {
        std::string text = "Device.SetStreamSource(" + Num((int32_t)stream) + ", " + NameOf(buffer) + ", " +
                           Num((int32_t)offset) + ", " + Num((int32_t)stride) + ")";
        if (D9_RESULT r = MachineEnter("Device.SetStreamSource", text)) return r;
        if (stream >= D9_MAX_STREAMS) return D9_ERR_INVALIDCALL;
        // The buffer is not checked for life or size here; MarkStreams does both when a draw uses
        // it.
        m_streams[stream] = ResourceOf(buffer);
        m_state.streamOffsets[stream] = offset;
        m_state.streamStrides[stream] = stride;
        return D9_OK;
    }
    D9_RESULT SetStreamSourceFreq(uint32_t stream, uint32_t setting) override {
        std::string text = "Device.SetStreamSourceFreq(" + Num((int32_t)stream) + ", " + Hex(setting) + ")";
        if (D9_RESULT r = MachineEnter("Device.SetStreamSourceFreq", text)) return r;
        // A setting packs a flag and a number into one value. They are split so that the number
        // can be tested alone.
        const uint32_t kind = setting & (D9_STREAMSOURCE_INDEXEDDATA | D9_STREAMSOURCE_INSTANCEDATA);
        const uint32_t value = setting & ~(D9_STREAMSOURCE_INDEXEDDATA | D9_STREAMSOURCE_INSTANCEDATA);
        // Refuses a zero number, both flags together, and instance data on stream 0. The zero test
        // matters later: MarkStreams divides by this number for instance streams.
        if (stream >= D9_MAX_STREAMS || !value || kind == (D9_STREAMSOURCE_INDEXEDDATA | D9_STREAMSOURCE_INSTANCEDATA) ||
            (stream == 0 && kind == D9_STREAMSOURCE_INSTANCEDATA))
            return D9_ERR_INVALIDCALL;
        m_state.streamFreqs[stream] = setting;
        return D9_OK;
    }
    D9_RESULT SetIndices(D9IndexBuffer* buffer) override {
        if (D9_RESULT r = MachineEnter("Device.SetIndices", "Device.SetIndices(" + NameOf(buffer) + ")")) return r;
        m_indices = ResourceOf(buffer);
        return D9_OK;
    }
    D9_RESULT SetFVF(uint32_t fvf) override {
        if (D9_RESULT r = MachineEnter("Device.SetFVF", "Device.SetFVF(" + Hex(fvf) + ")")) return r;
        m_state.fvf = fvf;
        return D9_OK;
    }
    // Bound objects are remembered by number: a test reads them, nothing dereferences them.
    D9_RESULT SetVertexDeclaration(D9VertexDeclaration* decl) override {
        if (D9_RESULT r = MachineEnter("Device.SetVertexDeclaration", "Device.SetVertexDeclaration(" + NameOf(decl) + ")"))
            return r;
        m_state.declaration = decl ? ResourceOf(decl)->number : 0;
        return D9_OK;
    }
    D9_RESULT SetVertexShader(D9VertexShader* shader) override {
        if (D9_RESULT r = MachineEnter("Device.SetVertexShader", "Device.SetVertexShader(" + NameOf(shader) + ")"))
            return r;
        // The life check applies to a real shader; null skips it and stores 0, which unbinds.
        if (shader) ResourceOf(shader)->CheckAlive("SetVertexShader");
        m_state.vertexShader = shader ? ResourceOf(shader)->number : 0;
        return D9_OK;
    }
    D9_RESULT SetPixelShader(D9PixelShader* shader) override {
        if (D9_RESULT r = MachineEnter("Device.SetPixelShader", "Device.SetPixelShader(" + NameOf(shader) + ")"))
            return r;
        if (shader) ResourceOf(shader)->CheckAlive("SetPixelShader");
        m_state.pixelShader = shader ? ResourceOf(shader)->number : 0;
        return D9_OK;
    }
    D9_RESULT SetVertexShaderConstantF(uint32_t first, const float* values, uint32_t count) override {
        std::string text = "Device.SetVertexShaderConstantF(" + Num((int32_t)first) + ", " + Num((int32_t)count) + ")";
        if (D9_RESULT r = MachineEnter("Device.SetVertexShaderConstantF", text)) return r;
        // Testing first before the subtraction keeps it from wrapping below zero. Comparing count
        // with the room left also avoids adding first and count, which could overflow. A count of
        // 0 is accepted and copies nothing.
        if (!values || first > D9_MAX_VS_CONSTANTS || count > D9_MAX_VS_CONSTANTS - first) return D9_ERR_INVALIDCALL;
        // One register is four floats, or 16 bytes, so 3 registers copy 48 bytes.
        memcpy(m_state.vsConstants[first], values, (size_t)count * 16);
        return D9_OK;
    }
    D9_RESULT SetPixelShaderConstantF(uint32_t first, const float* values, uint32_t count) override {
        std::string text = "Device.SetPixelShaderConstantF(" + Num((int32_t)first) + ", " + Num((int32_t)count) + ")";
        if (D9_RESULT r = MachineEnter("Device.SetPixelShaderConstantF", text)) return r;
        if (!values || first > D9_MAX_PS_CONSTANTS || count > D9_MAX_PS_CONSTANTS - first) return D9_ERR_INVALIDCALL;
        memcpy(m_state.psConstants[first], values, (size_t)count * 16);
        return D9_OK;
    }
    D9_RESULT DrawPrimitiveUP(uint32_t type, uint32_t count, const void* vertices, uint32_t stride) override {
        std::string text = "Device.DrawPrimitiveUP(" + Num((int32_t)type) + ", " + Num((int32_t)count) + ", " +
                           Num((int32_t)stride) + ")";
        if (D9_RESULT r = MachineEnter("Device.DrawPrimitiveUP", text)) return r;
        if (!m_state.inScene || !vertices || !stride || !count) return D9_ERR_INVALIDCALL;
        // Drawing from memory unbinds stream 0, as the device does.
        m_streams[0] = nullptr;
        // The offset and stride go with the buffer, so a caller must set stream 0 again before its
        // next draw from buffers.
        m_state.streamOffsets[0] = m_state.streamStrides[0] = 0;
        const uint8_t* bytes = static_cast<const uint8_t*>(vertices);
        // The vertices are copied, so the caller's memory may be reused after the call. Two
        // triangles from a list with a stride of 20 keep 6 * 20 = 120 bytes. They wait in the
        // machine until D9TestTakeUpDraws collects them.
        MachineGet().upDraws.push_back(
            D9TestUpDraw{type, count, stride, std::vector<uint8_t>(bytes, bytes + (size_t)IndexCount(type, count) * stride)});
        return D9_OK;
    }
    // Records the vertex range a draw reads from every bound stream.
    // The instances an indexed draw makes: the count of the streams holding indexed data.
    uint64_t InstanceCount() const {
        // The lowest-numbered stream with the indexed flag decides, and the flag is masked off to
        // leave the count. Without such a stream the draw makes one instance.
        for (uint32_t s = 0; s < D9_MAX_STREAMS; s++)
            if (m_state.streamFreqs[s] & D9_STREAMSOURCE_INDEXEDDATA)
                return m_state.streamFreqs[s] & ~D9_STREAMSOURCE_INDEXEDDATA;
        return 1;
    }
    // An instance stream is read from its start, one element per `divider` instances.
    bool MarkStreams(uint64_t firstVertex, uint64_t vertexCount) {
        // Checks the bound streams against the range a draw reads and notes that range in the
        // buffer's drawn list. Empty slots are skipped. The result is false when a range runs past
        // its buffer or when no stream is bound, and the draw is then refused.
        bool any = false;
        for (uint32_t s = 0; s < D9_MAX_STREAMS; s++) {
            Resource* r = m_streams[s];
            if (!r) continue;
            r->CheckAlive("draw from stream");
            uint64_t first = firstVertex, count = vertexCount;
            if (m_state.streamFreqs[s] & D9_STREAMSOURCE_INSTANCEDATA) {
                const uint64_t divider = m_state.streamFreqs[s] & ~D9_STREAMSOURCE_INSTANCEDATA;
                first = 0;
                // Rounds up, so a last partly used element still counts: 10 instances with a
                // divider of 4 read (10 + 3) / 4 = 3 elements. SetStreamSourceFreq keeps the
                // divider above zero.
                count = (InstanceCount() + divider - 1) / divider;
            }
            // Ranges are in bytes, with the end just past the last byte read. Offset 16, stride
            // 32, first vertex 4 and count 3 give 16 + 128 = 144 up to 240.
            uint64_t begin = m_state.streamOffsets[s] + first * m_state.streamStrides[s];
            uint64_t end = begin + count * m_state.streamStrides[s];
            if (end > r->width) return false;
            // The end is known to be within the buffer's 32-bit width, so the casts lose nothing.
            r->drawn.emplace_back((uint32_t)begin, (uint32_t)end);
            any = true;
        }
        return any;
    }
    D9_RESULT DrawPrimitive(uint32_t type, uint32_t startVertex, uint32_t count) override {
        std::string text = "Device.DrawPrimitive(" + Num((int32_t)type) + ", " + Num((int32_t)startVertex) + ", " +
                           Num((int32_t)count) + ")";
        if (D9_RESULT r = MachineEnter("Device.DrawPrimitive", text)) return r;
        // The scene is tested first, so a draw outside one leaves no ranges behind.
        if (!m_state.inScene || !MarkStreams(startVertex, IndexCount(type, count))) return D9_ERR_INVALIDCALL;
        return D9_OK;
    }
    D9_RESULT DrawIndexedPrimitive(uint32_t type, int32_t baseVertex, uint32_t minIndex, uint32_t vertexCount,
                                   uint32_t startIndex, uint32_t count) override {
        std::string text = "Device.DrawIndexedPrimitive(" + Num((int32_t)type) + ", " + Num(baseVertex) + ", " +
                           Num((int32_t)minIndex) + ", " + Num((int32_t)vertexCount) + ", " +
                           Num((int32_t)startIndex) + ", " + Num((int32_t)count) + ")";
        if (D9_RESULT r = MachineEnter("Device.DrawIndexedPrimitive", text)) return r;
        // The base may be negative as long as the lowest vertex is not: base -4 with minimum index
        // 10 starts at vertex 6, while minimum index 2 would start at -2 and is refused. The sum
        // is signed and 64 bits wide so that this can be seen.
        if (!m_state.inScene || !m_indices || (int64_t)baseVertex + minIndex < 0) return D9_ERR_INVALIDCALL;
        m_indices->CheckAlive("draw from indices");
        uint32_t indexBytes = m_indices->format == D9_FMT_INDEX32 ? 4 : 2;
        // The index range in bytes. With 16-bit indices, start 6 and 2 triangles from a list, it
        // begins at 12 and ends at 12 + 6 * 2 = 24.
        uint64_t begin = (uint64_t)startIndex * indexBytes;
        uint64_t end = begin + (uint64_t)IndexCount(type, count) * indexBytes;
        if (end > m_indices->width) return D9_ERR_INVALIDCALL;
        // The vertex range comes from the caller's minimum index and vertex count; the index
        // values themselves are not read.
        if (!MarkStreams((uint64_t)((int64_t)baseVertex + minIndex), vertexCount)) return D9_ERR_INVALIDCALL;
        // Noted after the streams have passed, so a draw they refuse adds no index range.
        m_indices->drawn.emplace_back((uint32_t)begin, (uint32_t)end);
        return D9_OK;
    }
};

}  // namespace

// Registers the new device with the machine, which is how the test functions below find it. The
// caller holds the first reference, and the last Release removes the registration.
D9Device* ID3d9::DeviceCreate(uint32_t adapter, uint32_t deviceType, uint32_t behaviour,
                              const D9PresentParameters& params) {
    auto* device = new CDevice(adapter, deviceType, behaviour, params);
    MachineGet().device = device;
    return device;
}

namespace {
// The cast relies on DeviceCreate having stored a CDevice. Gives null before a device is made and
// after the last one is released.
CDevice* DeviceGet() { return static_cast<CDevice*>(MachineGet().device); }
}  // namespace

// Adds one to the hazard count that tests read from the snapshot. Does nothing without a device.
void ID3d9::DeviceNoteHazard() {
    if (CDevice* d = DeviceGet()) d->m_state.noOverwriteHazards++;
}

// Returns false and leaves state untouched when the test machine is not installed or has no
// device.
bool D9TestDevice(D9TestDeviceState* state) {
    if (!D9TestInstalled()) return false;
    CDevice* d = DeviceGet();
    if (!d) return false;
    *state = d->Snapshot();
    return true;
}

// Hands over the recorded memory draws and empties the machine's list by swapping, so a second
// call returns just those made since. The list is empty if the test machine is not installed.
std::vector<D9TestUpDraw> D9TestTakeUpDraws() {
    std::vector<D9TestUpDraw> draws;
    if (D9TestInstalled()) draws.swap(MachineGet().upDraws);
    return draws;
}

// The installed test comes first, so the machine is not consulted without it.
bool D9TestDeviceExists() { return D9TestInstalled() && DeviceGet() != nullptr; }
