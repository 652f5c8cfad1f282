/*
 * Resolves texture handles to their texture objects and stores a destroy callback on one. The
 * other entry points keep no state and answer with constants: creations give null, modifications
 * and frame steps do nothing, and a texture reports itself ready, 2-D, without flags and with id
 * 0xFFFFFFFF.
 */
#include "Engine/Gr/GrTexture.h"

#include "Base/Rtl/Err.h"

// First bodies: the texture modules fill these in.

CIGrTexture::~CIGrTexture() = default;

HGrTexture GrTextureCreate(uint8_t**, uint32_t, Coord2u, uint32_t, uint32_t) { return nullptr; }
HGrTexture GrTextureCreateEmpty(uint32_t, Coord2u, uint32_t, uint32_t) { return nullptr; }
HGrTexture GrTextureCreateRenderTarget(Coord2u, bool) { return nullptr; }
HGrTexture GrTextureCreateRenderTargetEx(Coord2u, uint32_t, bool) { return nullptr; }
void GrTextureResizeRenderTarget(HGrTexture, Coord2u, uint32_t) {}
HGrTexture GrTextureCreateFromFile(const char16_t*, uint32_t) { return nullptr; }
HGrTexture GrTextureCreateAlias(HGrTexture) { return nullptr; }
HGrTexture GrTextureCreateColor(const uint32_t*) { return nullptr; }
HGrTexture GrTextureCreateColorEx(const uint32_t*, uint32_t) { return nullptr; }
uint32_t GrTextureSampleAlpha(HGrTexture, float, float, uint32_t) { return 0; }
void GrTextureAdjustColor(HGrTexture, float, float, float, float, float) {}
void GrTextureBltRect(HGrTexture, Coord2u, HGrTexture, ImgRect, uint32_t, uint32_t) {}
void GrTextureBlt(HGrTexture, Coord2u, HGrTexture, uint32_t) {}
void GrTextureRemoveLevel(HGrTexture, bool) {}
void GrTextureUnpack(HGrTexture, uint32_t) {}
void GrTextureSetModificationBudget(bool) {}
void GrTextureFrameReset() {}
void GrTextureFrameUpdate() {}
void GrTextureFlushDirtyRects() {}
HGrTextureCube GrTextureCubeCreate(uint8_t***, uint32_t, Coord2u, uint32_t, uint32_t) { return nullptr; }
HGrTextureCube GrTextureCubeCreateFromFile(const char16_t*, uint32_t) { return nullptr; }
HGrTextureCube GrTextureCubeCreateColor(const uint32_t*, uint32_t) { return nullptr; }
void GrTextureCubeFrameUpdate() {}
// Both handle types open with the one key, so a cube handle resolves here as a 2-D one does. The
// static_cast checks nothing at run time: whatever is registered under GR_TEXTURE_KEY has to be a
// CIGrTexture. The pointer is borrowed, so a caller that outlives the handle needs its own
// reference.
CIGrTexture* IGrTextureFromHandle(HHandle texture) {
    CIGrTexture* ptr = static_cast<CIGrTexture*>(HandleGet(texture, GR_TEXTURE_KEY));
    ASSERT_TEXT(ptr, "texturePtr");
    return ptr;
}
CIGrTexture* IGrTextureCreate(uint8_t**, uint32_t, Coord2u, uint32_t, uint32_t) { return nullptr; }
CIGrTexture* IGrTextureCreateHandle(CIGrTextureData*, bool) { return nullptr; }
HGrTexture IGrTextureNewHandle(CIGrTexture*) { return nullptr; }
uint32_t IGrTextureGetType(CIGrTexture*) { return DDI_TEXTURE_2D; }
uint32_t IGrTextureGetId(CIGrTexture*) { return 0xFFFFFFFF; }
uint32_t IGrTextureGetFlags(CIGrTexture*) { return 0; }
bool IGrTextureIsReady(CIGrTexture*) { return true; }
void IGrTextureResolve(CIGrTexture*) {}
void IGrTextureMakePrivate(CIGrTexture*) {}
uint32_t IGrTextureGetCopyCount() { return 0; }
// One callback fits on an object: a second call replaces the first together with its user value.
// The texture is dereferenced unchecked and must not be null.
void IGrTextureSetDestroyCallback(CIGrTexture* texture, GrTextureDestroyProc callback, uintptr_t user) {
    texture->m_destroyCallback = callback;
    texture->m_callbackUser = user;
}
