// Textures: 2-D textures from bits, empty or as render targets, from image files through a
// shared cache that loads them over later frames, one-colour textures, cube textures, and
// the queued modifications of modifiable 2-D textures. A public handle (HGrTexture or
// HGrTextureCube, both access key 'grtx') shows a small counted texture object, which shows
// a texture data object (an id object of DDI type 10) holding the pixels; several texture
// objects may share data, and a modification copies shared data first. The render back
// ends read the data by id through the device query table. Interactive thread only.
//
// Files come from outside: a missing, unreadable or badly sized file never fails a
// creation; the texture shows a transparent 4x4 placeholder and the problem is logged.
#pragma once

#include <cstdint>

#include "Base/Rtl/Handle.h"
#include "Engine/Gr/Ddi/DdiTexture.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgFormat.h"

HANDLE_TYPE(HGrTexture);      // access key 'grtx'
HANDLE_TYPE(HGrTextureCube);  // access key 'grtx': accepted wherever a texture handle is
constexpr uint32_t GR_TEXTURE_KEY = HandleKey('g', 'r', 't', 'x');

// --- Texture flags -------------------------------------------------------------------------
// Creation normalises them: 0x1 is never stored; 0x4 or 0x10000 add 0x20; 0x20 adds 0x10;
// 0x40 adds 0x2. Bits 0x8, 0x80 and 0x200 only travel to the back ends.

constexpr uint32_t GR_TEXTURE_TRANSFER_OWNERSHIP = 0x1;  // the texture takes over the caller's image block
constexpr uint32_t GR_TEXTURE_BLIT_SOURCE = 0x2;         // keeps its CPU copy as a blit source
constexpr uint32_t GR_TEXTURE_CURSOR = 0x4;              // a 32x32 cursor image
constexpr uint32_t GR_TEXTURE_NO_DETAIL_REDUCTION = 0x10;
constexpr uint32_t GR_TEXTURE_SINGLE_LEVEL = 0x20;  // also the file cache's mip key
constexpr uint32_t GR_TEXTURE_ENABLE_MODIFICATION = 0x40;
constexpr uint32_t GR_TEXTURE_FORCE_MIP_LEVELS = 0x100;    // keep the caller's level count
constexpr uint32_t GR_TEXTURE_RENDER_TARGET_EX = 0x200;    // asked by GrTextureCreateRenderTargetEx
// DDI_TEXTURE_RENDER_TARGET, DDI_TEXTURE_TRANSFER_DEVICE and the types DDI_TEXTURE_2D and
// DDI_TEXTURE_CUBE are the back ends' too: Ddi/DdiTexture.h.

// --- 2-D textures --------------------------------------------------------------------------
// Sides are powers of two of at least 4; format below GR_FORMATS and not paletted; bad
// arguments are fatal. `levels` is the number of levels bits provides: without
// GR_TEXTURE_FORCE_MIP_LEVELS a texture gets the full chain (one level with 0x20) and the
// missing levels are generated. With GR_TEXTURE_TRANSFER_OWNERSHIP the texture adopts an
// ImgMemAlloc block of exactly that image, else copies and frees it.

HGrTexture GrTextureCreate(uint8_t** bits, uint32_t format, Coord2u dims, uint32_t levels, uint32_t flags);
// No pixels; ready at once; always modifiable (0x40 added). levels only with
// GR_TEXTURE_FORCE_MIP_LEVELS (fatal otherwise).
HGrTexture GrTextureCreateEmpty(uint32_t format, Coord2u dims, uint32_t levels, uint32_t flags);
// One level of ARGB 8888 (alpha) or XRGB 8888, flags 0x10110; the Ex form takes the
// format, and its flag adds 0x200.
HGrTexture GrTextureCreateRenderTarget(Coord2u dims, bool alpha);
HGrTexture GrTextureCreateRenderTargetEx(Coord2u dims, uint32_t format, bool flag);
// A render target only (fatal otherwise): new dims and format; device copies dropped.
void GrTextureResizeRenderTarget(HGrTexture texture, Coord2u dims, uint32_t format);
// A texture of an image file (a path or an archive file id path), never null: the same
// path (letter case counts) and mip key share data, and non-modifiable requests share the
// texture object. The pixels arrive over later frames (GrTextureFrameUpdate).
HGrTexture GrTextureCreateFromFile(const char16_t* path, uint32_t flags);
// A second handle: on the same texture object, or for modifiable data on a new object
// sharing it (copied on its first modification).
HGrTexture GrTextureCreateAlias(HGrTexture texture);
// 4x4, three levels, of one ARGB colour: DXT1 for alpha 0 (transparent) and 255, else DXT5.
HGrTexture GrTextureCreateColor(const uint32_t* color);
HGrTexture GrTextureCreateColorEx(const uint32_t* color, uint32_t flags);
// The alpha (0 to 255) at (u, v) in [0, 1] of a level (past the last: the last), read on
// the CPU copy after any pending load and modification are finished.
uint32_t GrTextureSampleAlpha(HGrTexture texture, float u, float v, uint32_t level);

// --- Modifications (textures with GR_TEXTURE_ENABLE_MODIFICATION) -------------------------
// Each is applied at once when nothing is queued on the textures involved, they are ready
// and this frame's budget allows; otherwise queued in order and applied by later frames or
// when the final pixels are needed. A shared texture is copied first.

void GrTextureAdjustColor(HGrTexture texture, float brightness, float contrast, float hue, float saturation,
                          float value);
// sourceRect is clipped to the source level and the destination; blit flags GR_BLT_*.
void GrTextureBltRect(HGrTexture dest, Coord2u destPos, HGrTexture source, ImgRect sourceRect, uint32_t sourceLevel,
                      uint32_t bltFlags);
// The whole of source's level 0 at destPos.
void GrTextureBlt(HGrTexture dest, Coord2u destPos, HGrTexture source, uint32_t bltFlags);
// Drops level 0 (halving the dims) unless one level is left or a side is one block.
void GrTextureRemoveLevel(HGrTexture texture, bool deviceUpdate);
void GrTextureUnpack(HGrTexture texture, uint32_t flag);
// On: 60 units a frame (the default); off: no limit.
void GrTextureSetModificationBudget(bool on);

// --- Per frame (called by the device) --------------------------------------------------------

// The present step calls reset, then update: file loads of at most 64 KB, then queued
// modifications within the budget.
void GrTextureFrameReset();
void GrTextureFrameUpdate();
// Sends the changed rectangles (command 34) to the devices that hold them; the queue flush
// calls it.
void GrTextureFlushDirtyRects();

// --- Cube textures ---------------------------------------------------------------------------
// Six square faces with one chain; never modifiable, cloned or saved.

// bits: six face pointers, each a level table (ImgMemAllocCube). Rules as GrTextureCreate;
// GR_TEXTURE_ENABLE_MODIFICATION is fatal.
HGrTextureCube GrTextureCubeCreate(uint8_t*** bits, uint32_t format, Coord2u dims, uint32_t levels, uint32_t flags);
// A DDS cube map file, shared by path and mip key; read over later frames.
HGrTextureCube GrTextureCubeCreateFromFile(const char16_t* path, uint32_t flags);
HGrTextureCube GrTextureCubeCreateColor(const uint32_t* color, uint32_t flags);
// The cube files' per-frame loads; the present step calls it.
void GrTextureCubeFrameUpdate();

// --- Engine side (materials, sheets, fonts, the device) -----------------------------------------

class CIGrTexture;
class CIGrTextureData;
typedef void (*GrTextureDestroyProc)(CIGrTexture* texture, uintptr_t user);

// The texture object of a handle (2-D or cube); fatal ("texturePtr") when it names none.
// Adds no reference.
CIGrTexture* IGrTextureFromHandle(HHandle texture);
inline CIGrTexture* IGrTextureFromHandle(HGrTexture texture) { return IGrTextureFromHandle(HandleOf(texture)); }
inline CIGrTexture* IGrTextureFromHandle(HGrTextureCube texture) { return IGrTextureFromHandle(HandleOf(texture)); }
// As GrTextureCreate: the object with one reference added and no handle.
CIGrTexture* IGrTextureCreate(uint8_t** bits, uint32_t format, Coord2u dims, uint32_t levels, uint32_t flags);
// A new texture object (no references yet) showing data, as an owner of it.
CIGrTexture* IGrTextureCreateHandle(CIGrTextureData* data, bool readOnly);
// A handle on a texture object (adds its reference); the caller closes it.
HGrTexture IGrTextureNewHandle(CIGrTexture* texture);
uint32_t IGrTextureGetType(CIGrTexture* texture);  // DDI_TEXTURE_2D or DDI_TEXTURE_CUBE
uint32_t IGrTextureGetId(CIGrTexture* texture);    // the id the back ends know the data by
uint32_t IGrTextureGetFlags(CIGrTexture* texture);
// Whether the pixels are there (for 2-D: and no modification is queued). Materials ask it
// to know when all their textures are loaded.
bool IGrTextureIsReady(CIGrTexture* texture);
// Finishes a pending file read and the queued modifications now (may wait for the file).
void IGrTextureResolve(CIGrTexture* texture);
// Copy on write before a modification: afterwards the object is the data's only owner and
// the data has left the file cache.
void IGrTextureMakePrivate(CIGrTexture* texture);
// Counts the copies made on write, process-wide, only growing: cached texture ids are
// stale when it has moved.
uint32_t IGrTextureGetCopyCount();
// Runs first when the texture object is destroyed.
void IGrTextureSetDestroyCallback(CIGrTexture* texture, GrTextureDestroyProc callback, uintptr_t user);

// --- Records -------------------------------------------------------------------------------------

// What a handle shows; its references are the handles' and the holders' (materials).
class CIGrTexture : public CRefObj {
public:
    ~CIGrTexture() override;  // the callback, then the data loses this owner

    CIGrTextureData* m_data = nullptr;
    GrTextureDestroyProc m_destroyCallback = nullptr;
    uintptr_t m_callbackUser = 0;
};
