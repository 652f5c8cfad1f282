// Direct3D 9 textures: one object per texture id a device has needed, made on first use in
// the first candidate format the adapter takes (render targets in the default pool, every
// other texture managed, so a reset keeps it), uploaded level by level through the front
// end's blitters. Top levels are dropped by the device-wide bias and, per present, to keep
// the textures a frame uses inside the video-memory budget; they come back slowly once
// there is room. The bookkeeping both back ends share is DdiTexture's.
// The back end's calling thread only.
#pragma once

#include <cstdint>

#include "Engine/Gr/Ddi/DdiTexture.h"
#include "Engine/Gr/Ddi/GrDdi.h"
#include "Platform/D3d9/D3d9.h"

struct D9SurfaceDesc;

namespace IDx9 {

struct DxContext;

struct DxTexture : DdiTexture {
    DxContext* m_context;
    D9BaseTexture* m_texture;    // null: none (creation failed, or released for a reset)
    D9Texture* m_bufferStaging;  // a render target's system-memory copy, made on first read-back
    uint32_t m_pool;             // D9_POOL_MANAGED, or D9_POOL_DEFAULT for render targets
};

// Capability-word bits the format probe sets: some format can be a render-target texture,
// one with alpha can, depth textures (INTZ) can.
constexpr uint32_t DX_CAP_TARGET_TEXTURES = 0x100000;
constexpr uint32_t DX_CAP_ALPHA_TARGET_TEXTURES = 0x200000;
constexpr uint32_t DX_CAP_DEPTH_TEXTURES = 0x400000;

// Budget rules: restores wait this many frames after the last drop and need this much room.
constexpr uint32_t DX_TEXTURE_RESTORE_FRAMES = 600;
constexpr uint32_t DX_TEXTURE_RESTORE_HEADROOM = 0x100000;
constexpr uint32_t DX_TEXTURE_MAX_DROPS = 4;

// The Direct3D format of an engine format; D9_FMT_UNKNOWN when it has none.
uint32_t IDxTextureD3dFormat(uint32_t format);

// --- Life ---
// Joins the context's texture set to this back end; once, before any other call.
void IDxTextureInit(DxContext* context);
// Makes the object of an id whose slot is empty; a texture the device refuses leaves the
// object without one (binds set nothing, surfaces answer 8, the next reset tries again).
DxTexture* IDxTextureCreate(DxContext* context, uint32_t textureId);
void IDxTextureDestroy(DxTexture* texture);
// The formats the adapter takes as textures and render targets, and the capability bits
// that follow from them. A probe answering anything but OK or not-available is fatal.
void IDxTextureProbeFormats(DxContext* context);
// After each device creation and reset: probes, then makes again every object without a
// device texture (render targets first, then high priority, then largest first).
void IDxTextureRecreateMissing(DxContext* context);
// Before a reset (destroyAll 0): the render targets' device textures go, the objects stay.
// At device destruction (1): every object goes and the array is freed.
void IDxTextureReleaseAll(DxContext* context, uint32_t destroyAll);
void IDxTextureRelease(DxContext* context, uint32_t textureId);  // commands 28 (type 10) and 34

// --- Frame ---
void IDxTextureTouch(DxContext* context, uint32_t wordCount, const uint32_t* words);  // command 33
void IDxTextureSetSamplers(DxContext* context, uint32_t count, const uint32_t* ids, float distance);
void IDxTextureUnbindAll(DxContext* context);
// Device metric 13: top levels every texture leaves out. While the device is lost only the
// value is kept.
void IDxTextureSetLodBias(DxContext* context, uint32_t levels);
// Drops top levels down to `level` (clamped to the chain); 1 when the texture changed.
// Textures without a device texture, outside the managed pool, with DDI_TEXTURE_NO_LOD or
// at most 4 x 4 never change.
uint32_t IDxTextureSetLod(DxTexture* texture, uint32_t level);
uint32_t IDxTextureSizeAtLod(const DxTexture* texture, uint32_t level);  // bytes
// Once per present, before the frame number advances: drops a level from at most four of
// the frame's textures while over budget, or gives one level back after a calm spell.
void IDxTextureBudgetUpdate(DxContext* context, uint32_t renderBytes);

// --- Queries and commands ---
// Size of the id's object; false with 0 x 0 when there is none.
bool IDxTextureGetSize(DxContext* context, uint32_t textureId, uint32_t* width, uint32_t* height);
// A texture as a render target or copy source, made when missing; reports its format and
// size always. OK with the surface (the caller releases it), DDI_RESULT_DEVICE_LOST,
// DDI_RESULT_DEVICE_RESET (a driver error; a reset is requested), DDI_RESULT_UNSUPPORTED
// (not a target when one is required, or not readable), DDI_RESULT_OUT_OF_MEMORY (no
// device texture or no read-back copy).
uint32_t IDxTextureGetSurface(DxContext* context, uint32_t textureId, bool readBack, bool renderTargetOnly,
                              uint32_t* format, uint32_t* width, uint32_t* height, D9Surface** surface);
// Command 34: while the device is lost the object goes (it is rebuilt from the front end's
// data at next use); otherwise the rectangle is written again.
uint32_t IDxTextureOp(DxContext* context, const DdiCmdTextureOp& cmd);
void IDxTextureUpdateRect(DxTexture* texture, uint32_t left, uint32_t top, uint32_t right, uint32_t bottom);
// Bytes of a surface for the present's accounting of render surfaces.
uint32_t IDxSurfaceSize(const D9SurfaceDesc& desc);

}  // namespace IDx9
