// The OpenGL ES 3 back end's copy of the current target into a texture (command 3). The
// back end's calling thread only, with the device's GL context current.
#pragma once

#include <cstdint>

#include "Engine/Gr/Gles3/GlInternal.h"

namespace IGles3 {

// The current target (window surface or colour texture) into the texture of cmd.textureId,
// which must have the target's size: DDI_RESULT_UNSUPPORTED for another size, for the
// target itself or when GL refuses the formats; DDI_RESULT_NO_DEVICE without a surface.
uint32_t IGlCopyToTexture(GlContext* context, const DdiCmdTextureId& cmd);

}  // namespace IGles3
