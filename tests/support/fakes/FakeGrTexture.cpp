/*
 * Stands in for the engine's texture layer with objects that hold a type, an id, flags and a
 * readiness flag but no pixels. The GrTextureCreate family funnels into FakeGrTextureCreate, which
 * wraps a new object in a handle; the IGrTexture calls work on the object behind it and answer
 * from its fields. Pixel, size and file arguments are ignored, and blits, resizes and frame
 * updates do nothing. The live count, copy count and last colour are process-wide with no reset,
 * so a test should compare the counts with values it read beforehand.
 */
#include "support/fakes/FakeGrTexture.h"

#include "Base/Rtl/Err.h"
#include "Engine/Gr/GrFont.h"
#include "Engine/Gr/GrTexQuery.h"

namespace {

// The public fields are shared by the test's setters and the IGrTexture getters. Objects from
// IGrTextureCreate and IGrTextureCreateHandle keep these defaults: a ready 2D texture with id 1
// and no flags.
class CFakeTexture : public CIGrTexture {
public:
    uint32_t m_type = DDI_TEXTURE_2D;
    uint32_t m_id = 1;
    uint32_t m_flags = 0;
    bool m_ready = true;
    uint32_t m_readyAsks = 0;
};

// Raised by hand beside each new CFakeTexture and lowered in ~CIGrTexture. A new creation path
// must raise it too, or the unsigned count would wrap from 0 to 4294967295 on destruction.
uint32_t s_live = 0;
uint32_t s_copyCount = 0;
uint32_t s_lastColor = 0;
uint32_t s_lastColorFlags = 0;

// The downcast is unchecked; it holds because each texture created here is a CFakeTexture.
CFakeTexture* Fake(CIGrTexture* texture) { return static_cast<CFakeTexture*>(texture); }
CFakeTexture* Fake(HGrTexture texture) { return Fake(IGrTextureFromHandle(texture)); }

}  // namespace

HGrTexture FakeGrTextureCreate(uint32_t type, uint32_t id, uint32_t flags, bool ready) {
    CFakeTexture* t = new CFakeTexture;
    ++s_live;
    t->m_type = type;
    t->m_id = id;
    t->m_flags = flags;
    t->m_ready = ready;
    return (HGrTexture)HandleCreate(t, "HGrTexture", GR_TEXTURE_KEY, nullptr, nullptr);
}
void FakeGrTextureSetReady(HGrTexture texture, bool ready) { Fake(texture)->m_ready = ready; }
uint32_t FakeGrTextureReadyAsks(HGrTexture texture) { return Fake(texture)->m_readyAsks; }
void FakeGrTextureSetId(HGrTexture texture, uint32_t id) { Fake(texture)->m_id = id; }
void FakeGrTextureBumpCopyCount() { ++s_copyCount; }
uint32_t FakeGrTextureLiveCount() { return s_live; }
uint32_t FakeGrTextureLastColor() { return s_lastColor; }
uint32_t FakeGrTextureLastColorFlags() { return s_lastColorFlags; }

// --- The texture interface under its real names -------------------------------------------------

CIGrTexture::~CIGrTexture() {
    // The callback runs before the count drops, so a callback that asks for the live count still
    // finds this texture in it. The CFakeTexture part is already destroyed by then, so the
    // callback must not read the fake's fields.
    if (m_destroyCallback) m_destroyCallback(this, m_callbackUser);
    --s_live;
}

HGrTexture GrTextureCreate(uint8_t**, uint32_t, Coord2u, uint32_t, uint32_t) { return FakeGrTextureCreate(); }
HGrTexture GrTextureCreateEmpty(uint32_t, Coord2u, uint32_t, uint32_t) { return FakeGrTextureCreate(); }
HGrTexture GrTextureCreateRenderTarget(Coord2u, bool) {
    return FakeGrTextureCreate(DDI_TEXTURE_2D, 1, DDI_TEXTURE_RENDER_TARGET);
}
HGrTexture GrTextureCreateRenderTargetEx(Coord2u, uint32_t, bool) {
    return FakeGrTextureCreate(DDI_TEXTURE_2D, 1, DDI_TEXTURE_RENDER_TARGET);
}
void GrTextureResizeRenderTarget(HGrTexture, Coord2u, uint32_t) {}
HGrTexture GrTextureCreateFromFile(const char16_t*, uint32_t) { return FakeGrTextureCreate(); }
HGrTexture GrTextureCreateAlias(HGrTexture) { return FakeGrTextureCreate(); }
HGrTexture GrTextureCreateColor(const uint32_t* color) { return GrTextureCreateColorEx(color, 0); }
HGrTexture GrTextureCreateColorEx(const uint32_t* color, uint32_t flags) {
    // The colour is read through the pointer at once, so it must not be null. GrTextureCreateColor
    // passes through here as well and is recorded with flags 0; the cube colour call records
    // nothing.
    s_lastColor = *color;
    s_lastColorFlags = flags;
    return FakeGrTextureCreate(DDI_TEXTURE_2D, 1, flags);
}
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
HGrTextureCube GrTextureCubeCreate(uint8_t***, uint32_t, Coord2u, uint32_t, uint32_t) {
    // A cube handle is the same kind of handle under another type, with only m_type telling it
    // apart, so the IGrTexture getters work on it too.
    return (HGrTextureCube)FakeGrTextureCreate(DDI_TEXTURE_CUBE);
}
HGrTextureCube GrTextureCubeCreateFromFile(const char16_t*, uint32_t) {
    return (HGrTextureCube)FakeGrTextureCreate(DDI_TEXTURE_CUBE);
}
HGrTextureCube GrTextureCubeCreateColor(const uint32_t*, uint32_t) {
    return (HGrTextureCube)FakeGrTextureCreate(DDI_TEXTURE_CUBE);
}
void GrTextureCubeFrameUpdate() {}

CIGrTexture* IGrTextureFromHandle(HHandle texture) {
    // The key must be the one given to HandleCreate. A handle that yields no object trips the
    // assert here rather than passing null on to the getters.
    CIGrTexture* ptr = static_cast<CIGrTexture*>(HandleGet(texture, GR_TEXTURE_KEY));
    ASSERT_TEXT(ptr, "texturePtr");
    return ptr;
}
CIGrTexture* IGrTextureCreate(uint8_t**, uint32_t, Coord2u, uint32_t, uint32_t) {
    CFakeTexture* t = new CFakeTexture;
    ++s_live;
    // The caller receives this object with one reference added, unlike the object from
    // IGrTextureCreateHandle, which is returned as constructed.
    t->AddRef();
    return t;
}
CIGrTexture* IGrTextureCreateHandle(CIGrTextureData*, bool) {
    ++s_live;
    return new CFakeTexture;
}
HGrTexture IGrTextureNewHandle(CIGrTexture* texture) {
    // The live count stays as it is, because the object was counted when it was created.
    return (HGrTexture)HandleCreate(texture, "HGrTexture", GR_TEXTURE_KEY, nullptr, nullptr);
}
uint32_t IGrTextureGetType(CIGrTexture* texture) { return Fake(texture)->m_type; }
uint32_t IGrTextureGetId(CIGrTexture* texture) { return Fake(texture)->m_id; }
uint32_t IGrTextureGetFlags(CIGrTexture* texture) { return Fake(texture)->m_flags; }
bool IGrTextureIsReady(CIGrTexture* texture) {
    // Counted before the answer, so asks that get false count as well; a test can thus see how
    // often a user polled.
    ++Fake(texture)->m_readyAsks;
    return Fake(texture)->m_ready;
}
void IGrTextureResolve(CIGrTexture*) {}
void IGrTextureMakePrivate(CIGrTexture*) {}
uint32_t IGrTextureGetCopyCount() { return s_copyCount; }
void IGrTextureSetDestroyCallback(CIGrTexture* texture, GrTextureDestroyProc callback, uintptr_t user) {
    // There is one callback slot: a second call replaces the first, and a null callback turns the
    // notice off.
    texture->m_destroyCallback = callback;
    texture->m_callbackUser = user;
}

// The texture slots of the query table: no test of the fake's users reaches them.
[[noreturn]] static void NotFaked() { ErrAssertFailed("texture query slot not faked", __FILE__, __LINE__); }
// NotFaked does not return, which is why the slots with a result need no return statement.
void DdiTextureDiscardBits(uint32_t) { NotFaked(); }
uint32_t DdiTextureBlt(uint32_t, void*, uint32_t, uint32_t, uint32_t) { NotFaked(); }
void DdiTexture2dBltRect(uint32_t, uint8_t* const*, uint32_t, Coord2u, Coord2u, const uint32_t*, ImgRect, uint32_t) {
    NotFaked();
}
void DdiTextureCubeBlt(uint32_t, uint32_t, void*, uint32_t, uint32_t, uint32_t) { NotFaked(); }
void DdiTextureGetInfo(uint32_t, Coord2u*, uint32_t*, uint32_t*) { NotFaked(); }
uint32_t DdiTextureGetFormat(uint32_t, uint32_t, uint32_t*, uint32_t*) { NotFaked(); }
uint32_t DdiTextureGetType(uint32_t) { NotFaked(); }
uint32_t DdiTextureExists(uint32_t) { NotFaked(); }

// The fonts are compiled out with the textures they are built on; the device's end of frame
// still runs their per-frame step.
void GrFontUpdate() {}
