// Binary shaders of the Direct3D 9 back end: a material's own programs (the "DX9S" chunk of
// its material file), read and checked by the shared chunk steps (DdiShaderChunk.h) exactly
// as the OpenGL ES 3 back end reads them, their technique chosen by the device's shader
// quality and shader versions, their programs registered with the shader cache. Without a
// usable technique the object has no passes and the material draws with its stage shader.
// The back end's calling thread only.
#pragma once

#include <cstdint>

#include "Engine/Gr/Dx9/Dx9Shader.h"

namespace IDx9 {

// Makes the object from the front end's chunk (query slot 26) and stores it at its id. Never
// fails: an object without a technique reports no passes and IsValid 0.
DxShader* IDxShaderBinaryCreate(DxContext* context, uint32_t shaderId);
// The technique in use, or DDI_SHADER_NO_TECHNIQUE.
uint32_t IDxShaderBinaryGetTechnique(const DxShader* shader);

}  // namespace IDx9
