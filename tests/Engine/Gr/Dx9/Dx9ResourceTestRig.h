// A device context for the buffer and texture tests: the recording Direct3D 9 machine with
// one default adapter and a device made on it directly, so these tests do not depend on how
// the back end creates its device. The context holds only what buffers and textures read.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
// and the adapter's identity. The call log starts empty.
inline void RigOpen(Rig* rig, IDx9::DxContext* context, const D9TestAdapter* adapter = nullptr,
                    uint32_t behaviour = D9_CREATE_HARDWARE_VERTEXPROCESSING, uint32_t width = 64,
                    uint32_t height = 64) {
    D9TestMachine machine;
    machine.adapters.push_back(adapter ? *adapter : D9TestDefaultAdapter(0x10DE, 0x0402));
    D9TestInstall(machine);
    ASSERT_EQ(D9LibraryLoad("d3d9.dll", &rig->library), D9_OK);
    auto create = reinterpret_cast<D9CreateFunc>(D9LibraryEntry(rig->library, "Direct3DCreate9"));
    ASSERT_TRUE(create);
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
    ASSERT_EQ(rig->d3d->CreateDevice(0, D9_DEVTYPE_HAL, &s_window, behaviour, &params, &rig->device), D9_OK);
    context->device = rig->device;
    context->adapter.ordinal = 0;
    context->adapter.deviceType = D9_DEVTYPE_HAL;
    context->backBufferDesc.format = D9_FMT_X8R8G8B8;
    context->softwareVertexProcessing = (behaviour & D9_CREATE_SOFTWARE_VERTEXPROCESSING) != 0;
    context->frameNumber = 1;
    context->devRenderTarget = DDI_INVALID_ID;
    D9TestTakeCalls();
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

// The log lines since the last take that start with `prefix` (and hold `part` when given);
// the whole log is taken.
inline std::vector<std::string> TakeCalls(const char* prefix, const char* part = nullptr) {
    std::vector<std::string> out;
    for (const std::string& line : D9TestTakeCalls())
        if (line.rfind(prefix, 0) == 0 && (!part || line.find(part) != std::string::npos)) out.push_back(line);
    return out;
}

}  // namespace Dx9ResourceTestRig
