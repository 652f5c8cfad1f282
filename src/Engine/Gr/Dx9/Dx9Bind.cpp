#include <cstdio>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/Dx9/Dx9Internal.h"

// The Direct3D 9 library binding: one process-wide instance, loaded on first need and kept
// while device contexts hold it. The adapter-information factory is optional: once it is
// found missing it is not looked for again.

using namespace IDx9;

namespace {

D9Library* s_d3dModule;
D9Direct3D* s_d3d;
D9Library* s_dxgiModule;
D9DxgiFactory* s_dxgi;
uint32_t s_refCount;
bool s_dxgiUnavailable;

// A device that outlives the program's end never gave its holder back.
struct ExitCheck {
    ~ExitCheck() { ASSERT_TEXT(!s_refCount, "!m_refCount"); }
} s_exitCheck;

void LoadDxgi() {
    if (s_dxgiUnavailable || s_dxgi) return;
    if (!s_dxgiModule && D9LibraryLoad("dxgi.dll", &s_dxgiModule) != D9_OK) {
        s_dxgiUnavailable = true;
        return;
    }
    auto create = (D9DxgiCreateFunc)D9LibraryEntry(s_dxgiModule, "CreateDXGIFactory");
    if (!create || D9Failed(create(D9_IID_DXGI_FACTORY, &s_dxgi))) {
        s_dxgi = nullptr;
        s_dxgiUnavailable = true;
    }
}

// No structured exceptions here: a failing library answers with results.
bool Load() {
    if (!s_d3dModule && D9LibraryLoad("d3d9.dll", &s_d3dModule) != D9_OK) return false;
    if (!s_d3d) {
        auto create = (D9CreateFunc)D9LibraryEntry(s_d3dModule, "Direct3DCreate9");
        if (!create) return false;
        s_d3d = create(D9_SDK_VERSION);
        if (!s_d3d) return false;
        LoadDxgi();
        IDxEnumAdapters(s_d3d, s_dxgi);
    }
    return true;
}

}  // namespace

void IDx9::IDxCheckResult(D9_RESULT result, const char* file, int line) {
    if (!D9Failed(result)) return;
    char text[64];
    snprintf(text, sizeof(text), "!FAILED(result), result = 0x%x", (uint32_t)result);
    ErrAssertFailed(text, file, line);
}

uint32_t IDx9::IDxBindAcquire() {
    ++s_refCount;
    return Load() ? 1 : 0;
}

void IDx9::IDxBindRelease() {
    ASSERT_TEXT(s_refCount, "m_refCount");
    if (--s_refCount) return;
    IDxBindUnload();
}

D9Direct3D* IDx9::IDxBindGetD3D() { return Load() ? s_d3d : nullptr; }

void IDx9::IDxBindUnload() {
    ASSERT_TEXT(!s_refCount, "!m_refCount");
    IDxEnumFree();
    if (s_d3d) s_d3d->Release();
    s_d3d = nullptr;
    D9LibraryFree(s_d3dModule);
    s_d3dModule = nullptr;
    if (s_dxgi) s_dxgi->Release();
    s_dxgi = nullptr;
    D9LibraryFree(s_dxgiModule);
    s_dxgiModule = nullptr;
}
