// Draw batches of the Direct3D 9 back end: command 21 walked with the shared draw list and
// rules (DdiBatch.h), each run of draws with one shader drawn pass by pass, every draw's
// states, textures, shaders, constants and streams set before one DrawIndexedPrimitive or
// DrawPrimitive. The draw state caches what the device was last told, so equal states and
// constants are not sent again; the caches survive batches and return to their defaults
// when the device is created or reset. The back end's calling thread only.
#pragma once

#include <cstdint>

#include "Engine/Gr/Ddi/DdiBatch.h"
#include "Engine/Gr/Ddi/DdiShaderGenConst.h"

namespace IDx9 {

struct DxContext;

// Render states the batch sets, in the device's numbering (beside those Dx9Shader.h names).
enum : uint32_t {
    DX_RS_ZENABLE = 7,
    DX_RS_ZWRITEENABLE = 14,
    DX_RS_ZFUNC = 23,
    DX_RS_AMBIENT = 139,
    DX_RS_MULTISAMPLEANTIALIAS = 161,
    DX_RS_COLORWRITEENABLE = 168,
    DX_RS_DEPTHBIAS = 195,
};

// The context's draw state (`drawSelected`), loaded from its default image by
// IDxDrawResetState at device creation and reset.
struct DxDrawState {
    float cameraPosition[4];
    const uint8_t* materialRecord;  // the set-material record whose textures are bound
    uint32_t colorWrite;            // last COLORWRITEENABLE
    uint32_t textureFactor;         // last TEXTUREFACTOR
    uint32_t depthBias;             // last DEPTHBIAS (float bits)
    uint32_t depthFunction;         // last ZFUNC
    uint32_t depthWrite;            // last ZWRITEENABLE
    uint32_t depthEnable;           // last ZENABLE
    uint32_t frustumId;             // of the cached matrices
    uint32_t ambient;               // last AMBIENT
    const DdiDrawRecord* item;      // the draw being drawn
    DdiLightLists lights;           // the sum stays from the last lit draw
    uint32_t drawFlags;             // last draw flags seen for fog and antialiasing
    float projection[16], view[16], viewProj[16];
    uint32_t pass;                // pass of the textures last bound
    const uint8_t* shaderRecord;  // the set-shader record of the current run
    uint32_t stageCount;
    uint32_t texCoordCount;
    uint32_t constantMap[DDI_CONST_KIND_COUNT];  // count << 16 | first register, or -1
};

// Command 21: 0 (also for a batch with nothing to draw), DDI_RESULT_DEVICE_LOST when the
// device is lost or the scene cannot begin, DDI_RESULT_DEVICE_RESET when the device asks
// for a reset, DDI_RESULT_NO_DEVICE without a device. The caller consumes the whole batch
// whatever the answer.
uint32_t IDxDrawBatch(DxContext* context, const uint8_t* batch, uint32_t batchBytes);
// The default draw state (device creation and reset).
void IDxDrawResetState(DxContext* context);
// Forgets the vertex format last set: after the overlay has drawn with formats of its own.
void IDxDrawClearDeclCache(DxContext* context);

// The constant caches (the context's vsConstants, c0 - c52, and psConstants, c0 - c7).
// Vertex constants: one register compared bit for bit; a range (entry = count << 16 | first
// register) likewise, sent uncached when it starts at c53 or above. A pixel constant is
// compared as floats (+0 equals -0, a NaN is always sent).
void IDxSetVsConst(DxContext* context, uint32_t reg, const float* value);
void IDxSetVsConstRange(DxContext* context, uint32_t entry, const float* values);
void IDxSetPsConst(DxContext* context, uint32_t reg, const float* value);

}  // namespace IDx9
