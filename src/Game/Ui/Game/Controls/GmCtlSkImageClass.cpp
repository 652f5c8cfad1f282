// The skill image class: the icon texture cache it owns for every image, the conversion the
// device asks for, the empty-skill icon's reference and the icon's shape and colour rules.
#include "Base/Rtl/Err.h"
#include "Engine/Gr/Img/ImgFormat.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Game/Controls/GmCtlSkImageDraw.h"
#include "Game/Ui/Game/Controls/GmCtlSkImageInternal.h"
#include "Game/Ui/Game/Controls/GmCtlTextureCache.h"
#include "Game/Ui/UiScreens.h"

using namespace IGmCtlSkImage;

namespace {

constexpr uint32_t EMPTY_SKILL_ICON = 265559;  // archive file of the empty-slot icon
constexpr uint32_t TRIM_KEEP = 100;

// The cache exists exactly while the count below is above zero: the first acquire creates it and
// the last release destroys it and nulls the pointer.
GmCtlTextureCache* s_iconTextureCache = nullptr;
uint32_t s_iconTextureCacheReferenceCount = 0;
bool s_classLoaded = false;

}  // namespace

namespace IGmCtlSkImage {
GmCtlTextureCache* IconCache() { return s_iconTextureCache; }
}  // namespace IGmCtlSkImage

void GmApiIconCacheAcquire() {
    if (!s_iconTextureCacheReferenceCount) {
        ASSERT_TEXT(!s_iconTextureCache, "!Controls::SkillImage::s_iconTextureCache");
        s_iconTextureCache = GmCtlTextureCacheCreate();
    }
    ++s_iconTextureCacheReferenceCount;
}

void SkillImageIconCacheRelease() {
    // Releasing at a count of 0 would wrap the unsigned counter to its maximum, hence the check
    // before the decrement.
    ASSERT(s_iconTextureCacheReferenceCount);
    if (--s_iconTextureCacheReferenceCount) return;
    GmCtlTextureCacheDestroy(s_iconTextureCache);
    s_iconTextureCache = nullptr;
}

void SkillImageIconCachePrefetch(uint32_t count, const uint32_t* fileIds) {
    ASSERT(s_iconTextureCache);
    ASSERT_TEXT(!count || fileIds, "iconFileIdFirst");
    // No reference is taken, so a prefetched icon that no image uses remains open to trimming.
    for (uint32_t i = 0; i < count; ++i) GmCtlTextureCacheFind(s_iconTextureCache, fileIds[i]);
}

void GmApiIconCachePrefetch(uint32_t count, const uint32_t* fileIds) { SkillImageIconCachePrefetch(count, fileIds); }
void GmApiIconCacheRelease() { SkillImageIconCacheRelease(); }

void GmApiIconCacheTrim() {
    ASSERT(s_iconTextureCache);
    GmCtlTextureCacheTrim(s_iconTextureCache, TRIM_KEEP);
}

namespace IGmCtlSkImage {

void GmCtlSkImageClassLoad() {
    ASSERT(!s_classLoaded);
    s_classLoaded = true;
    // The cache must exist before the steps below. The conversion is set before the empty icon is
    // referenced, and that reference lasts until class unload, so trimming to unreferenced icons
    // leaves it alone.
    GmApiIconCacheAcquire();
    // Devices that cannot keep icons as loaded hold each as a 64 x 64 DXT1 copy, so an icon's
    // memory is fixed whatever its source size.
    if (GmCtlTextureCacheWantsConversion(ReadDeviceCaps())) {
        GmCtlTextureCacheConversion c{GR_FORMAT_DXT1, GM_CTL_TEXTURE_CACHE_ICON_SIDE, GM_CTL_TEXTURE_CACHE_ICON_SIDE};
        GmCtlTextureCacheSetConversion(s_iconTextureCache, &c);
    }
    GmCtlTextureCacheAddRef(s_iconTextureCache, EMPTY_SKILL_ICON, nullptr);
    GmCtlSkImageDrawLoad();
}

void GmCtlSkImageClassUnload() {
    ASSERT(s_classLoaded);
    s_classLoaded = false;
    GmCtlSkImageDrawUnload();
    // The empty icon's reference is returned while the class still holds the cache, because the
    // next call may destroy it.
    GmCtlTextureCacheRelease(s_iconTextureCache, EMPTY_SKILL_ICON);
    SkillImageIconCacheRelease();
}

// Without the typed style every skill has one colour. With it the type decides, and type 6 splits
// again on profession 10.
uint32_t GmCtlSkImageBarColor(bool hasSkill, bool typed, uint32_t type, uint32_t profession) {
    if (!hasSkill) return 0xFFFFFFFF;
    if (!typed) return 0xFFC3C1BB;
    switch (type) {
    case 4: return 0xFFE93DB5;
    case 6: return profession == 10 ? 0xFFBE9F49 : 0xFFA8D438;
    case 8: return 0xFFDFB13E;
    default: return 0xFF4E9C49;
    }
}

// Geosets come in pairs, the elite one following the plain one. An elite skill of type 6 and
// profession 10 gives 2 + 1 + 8 = 11, the highest index; an empty image shares 8 with plain
// untyped skills.
uint32_t GmCtlSkImageGeoset(bool hasSkill, bool typed, const SkillInfo& skill) {
    if (!hasSkill) return 8;
    uint32_t e = skill.elite ? 1 : 0;
    if (!typed) return 8 + e;
    switch (skill.type) {
    case 4: return 4 + e;
    case 6: return 2 + e + (skill.profession == 10 ? 8 : 0);
    case 8: return 0 + e;
    default: return 6 + e;
    }
}

// Writes left, top, right and bottom texture coordinates. Geoset 11 is cell 11, so column 3 and
// row 2: left is 168 / 256 + 1 / 512, about 0.658, and right 224 / 256 - 1 / 512, about 0.873. The
// half-texel inset keeps filtering from drawing in the neighbouring cell.
void GmCtlSkImageAtlasCell(uint32_t geoset, float out[4]) {
    static constexpr uint32_t CELL_OF_GEOSET[12] = {4, 5, 6, 7, 8, 9, 2, 3, 0, 1, 10, 11};
    constexpr float ATLAS = 256.0f, CELL = 56.0f, HALF_TEXEL = 1.0f / 512.0f;
    ASSERT_TEXT(geoset < 12, "imageIndex < (imageCounts.x * imageCounts.y)");
    uint32_t cell = CELL_OF_GEOSET[geoset];
    float col = (float)(cell & 3), row = (float)(cell / 4);
    out[0] = col * CELL / ATLAS + HALF_TEXEL;
    out[1] = row * CELL / ATLAS + HALF_TEXEL;
    out[2] = (col * CELL + CELL) / ATLAS - HALF_TEXEL;
    out[3] = (row * CELL + CELL) / ATLAS - HALF_TEXEL;
}

}  // namespace IGmCtlSkImage

// The game root's names for the class's cache operations.
void SkillIconCacheAddRef() { GmApiIconCacheAcquire(); }
void SkillIconCacheRelease() { GmApiIconCacheRelease(); }

void SkillIconCacheTrim(uint32_t count) {
    // Unlike GmApiIconCacheTrim this accepts a missing cache and lets the caller choose how many
    // icons to keep.
    if (s_iconTextureCache) GmCtlTextureCacheTrim(s_iconTextureCache, count);
}

void SkillImageNotify(const void* p1, const void*) {
    const MissionCliSkillFiles* files = (const MissionCliSkillFiles*)p1;
    // Prefetching asserts that the cache exists, so a notification that arrives without one is
    // dropped here.
    if (files && s_iconTextureCache) SkillImageIconCachePrefetch(files->count, files->ids);
}
