// A Direct3D 9 device on the stand-in's recording machine, made directly rather than by the
// back end's creation: one default adapter (or a given one), a windowed device with a D24S8
// depth buffer, and the context fields buffers, textures and shaders read. For tests and the
// fuzz targets alike, so it reports failure instead of asserting.
#pragma once

#include "Engine/Gr/Dx9/Dx9Internal.h"
#include "Platform/D3d9/D3d9TestHooks.h"

namespace Dx9ResourceTestRig {

struct Rig {
    D9Library* library = nullptr;
    D9Direct3D* d3d = nullptr;
    D9Device* device = nullptr;
};

// Installs a machine with one adapter (the default one unless given) and makes a windowed
// device (64 x 64 unless given) with a D24S8 depth buffer on it; the context gets the device
// and the adapter's identity. The call log starts empty. False when the machine refused.
inline bool RigTryOpen(Rig* rig, IDx9::DxContext* context, const D9TestAdapter* adapter = nullptr,
                       uint32_t behaviour = D9_CREATE_HARDWARE_VERTEXPROCESSING, uint32_t width = 64,
                       uint32_t height = 64) {
    D9TestMachine machine;
    machine.adapters.push_back(adapter ? *adapter : D9TestDefaultAdapter(0x10DE, 0x0402));
    D9TestInstall(machine);
    if (D9LibraryLoad("d3d9.dll", &rig->library) != D9_OK) return false;
    auto create = reinterpret_cast<D9CreateFunc>(D9LibraryEntry(rig->library, "Direct3DCreate9"));
    if (!create) return false;
    rig->d3d = create(D9_SDK_VERSION);
    D9PresentParameters params{};
    params.backBufferWidth = width;
    params.backBufferHeight = height;
    params.backBufferFormat = D9_FMT_X8R8G8B8;
    params.backBufferCount = 1;
    params.swapEffect = D9_SWAPEFFECT_DISCARD;
    params.windowed = 1;
    params.enableAutoDepthStencil = 1;
    params.autoDepthStencilFormat = D9_FMT_D24S8;
    static int s_window;  // the machine only checks that there is one
    params.deviceWindow = &s_window;
    if (rig->d3d->CreateDevice(0, D9_DEVTYPE_HAL, &s_window, behaviour, &params, &rig->device) != D9_OK) return false;
    context->device = rig->device;
    context->adapter.ordinal = 0;
    context->adapter.deviceType = D9_DEVTYPE_HAL;
    context->backBufferDesc.format = D9_FMT_X8R8G8B8;
    context->softwareVertexProcessing = (behaviour & D9_CREATE_SOFTWARE_VERTEXPROCESSING) != 0;
    context->frameNumber = 1;
    context->devRenderTarget = DDI_INVALID_ID;
    D9TestTakeCalls();
    return true;
}

inline void RigClose(Rig* rig) {
    // The format probe loads the back end's own binding: it goes with this machine.
    IDx9::IDxBindUnload();
    if (rig->device) rig->device->Release();
    if (rig->d3d) rig->d3d->Release();
    if (rig->library) D9LibraryFree(rig->library);
    D9TestFailNone();
    D9TestUninstall();
}

}  // namespace Dx9ResourceTestRig
