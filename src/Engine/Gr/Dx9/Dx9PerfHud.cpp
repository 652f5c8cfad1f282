#include "Engine/Gr/Dx9/Dx9Internal.h"

// The performance overlay on Direct3D 9. Not built yet: it cannot be made, so the device
// never holds one, and graph samples are accepted and dropped.

using namespace IDx9;

DxPerfHud* IDx9::IDxPerfHudCreate(D9Device*) { return nullptr; }
void IDx9::IDxPerfHudSetEnabled(DxPerfHud*, uint32_t) {}
uint32_t IDx9::IDxPerfHudSamples(DxContext*, const uint8_t*, uint32_t) { return DDI_RESULT_OK; }
void IDx9::IDxPerfHudRelease(DxContext*, uint32_t) {}
void IDx9::IDxPerfHudDraw(DxPerfHud*, D9Device*) {}
void IDx9::IDxPerfHudCycle(DxPerfHud*, uint32_t) {}
void IDx9::IDxPerfHudKey(DxPerfHud*, uint32_t) {}
void IDx9::IDxPerfHudFree(DxPerfHud*) {}
