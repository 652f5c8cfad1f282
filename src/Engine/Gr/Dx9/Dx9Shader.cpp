#include "Engine/Gr/Dx9/Dx9Internal.h"

// Shader objects and the device state cache on Direct3D 9. Not built yet: there are no
// objects to destroy or states to reset, and no material can be drawn.

using namespace IDx9;

void IDx9::IDxShaderDestroyAll(DxContext*) {}
void IDx9::IDxShaderResetStates(DxContext*) {}
void IDx9::IDxShaderSetOverlayStates(DxContext*) {}
void IDx9::IDxShaderRelease(DxContext*, uint32_t) {}
uint32_t IDx9::IDxShaderValidate(DxContext*, uint32_t) { return DDI_RESULT_UNSUPPORTED; }
