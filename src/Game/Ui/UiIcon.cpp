/*
 * Serves icon requests by cache lookup: a UiIconGet call reaches Find in one of four caches, which
 * on a miss has the derived class's CreateIcon or CreateIconVariant build the texture and, when
 * full, gives up the least recently fetched icon. The cache keeps its own handle and the caller
 * gets a duplicate, so an eviction does not take away a handle already given out. Each icon sits
 * in a hash for lookup and in an order list for eviction, and both must change together.
 */
#include "Game/Ui/UiIcon.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Frame/Frame.h"
#include "Game/Composite/Composite.h"
#include "Game/Const/ConstItem.h"
#include "Game/Const/ConstSkill.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Net/Cli/Feature.h"
#include "Game/Pref/Pref.h"

namespace {

HGrTexture TextureOfFile(uint32_t fileId) {
    char16_t path[3];
    MakeArchiveFilePath(fileId, path);
    return GrTextureCreateFromFile(path, UI_ICON_TEXTURE_FLAGS);
}

// A null texture passes through as null, so a caller can test the result for a failed load.
HGrTexture Dup(HGrTexture texture) { return texture ? (HGrTexture)HandleDup(HandleOf(texture)) : nullptr; }

class CItemIcons : public UiIconCache {
public:
    using UiIconCache::UiIconCache;

protected:
    HGrTexture CreateIcon(uint32_t itemId) override { return CpsItemLoadUiTexture(itemId); }
};

class CPvpItemIcons : public UiIconCache {
public:
    using UiIconCache::UiIconCache;

protected:
    HGrTexture CreateIconVariant(uint32_t pvpIndex, uint32_t color) override {
        const ConstItemPvpItem* row = ConstItemPvpGetItem(pvpIndex);
        return CpsLoadUiTextureColored(row->iconFile, row->flags, color, row->colorParam);
    }
};

class CUnlockIcons : public UiIconCache {
public:
    using UiIconCache::UiIconCache;

protected:
    HGrTexture CreateIcon(uint32_t unlockIndex) override {
        const ConstItemPvpUnlock* row = ConstItemPvpGetUnlock(unlockIndex);
        return CpsLoadUiTexture(row->iconFile, row->flags);
    }
};

class CSkillIcons : public UiIconCache {
public:
    using UiIconCache::UiIconCache;

protected:
    // Asks for the standard resolution, so the player's high-resolution setting plays no part in
    // what is cached under a skill id.
    HGrTexture CreateIcon(uint32_t skillId) override { return TextureOfFile(UiSkillGetIconFileId(skillId, false)); }
};

// Made on first use and kept to the end: nothing hangs on the order of static
// initialisers, and no texture is released after the device has gone.
struct Caches {
    CItemIcons items{UI_ICON_ITEMS};
    CPvpItemIcons pvpItems{UI_ICON_PVP_ITEMS};
    CUnlockIcons unlocks{UI_ICON_UNLOCKS};
    CSkillIcons skills{UI_ICON_SKILLS};
};

Caches& IconCaches() {
    static Caches* s_caches = new Caches;
    return *s_caches;
}

}  // namespace

UiIconCache::UiIconCache(uint32_t maxCount)
    : m_maxCount(maxCount), m_order(LINK_OFFSET(Icon, m_orderLink)), m_icons(LINK_OFFSET(Icon, m_hashLink)) {
    // With a limit of zero, the first miss would try to evict from an order list that is still
    // empty.
    ASSERT(maxCount);
}

UiIconCache::~UiIconCache() { FreeAll(); }

HGrTexture UiIconCache::CreateIcon(uint32_t id) { return TextureOfFile(id); }

HGrTexture UiIconCache::CreateIconVariant(uint32_t, uint32_t) {
    ASSERT_TEXT(false, "CreateIconVariant");  // a cache keyed by pairs overrides it
    return nullptr;
}

HGrTexture UiIconCache::Get(uint32_t id) { return Find(id, id, 0, false); }

HGrTexture UiIconCache::Get(uint32_t id, uint32_t variant) {
    // The id is widened before the shift, or its bits would not reach the upper half: id 5 with
    // variant 7 gives the key 0x0000000500000007.
    return Find((uint64_t)id << 32 | variant, id, variant, true);
}

HGrTexture UiIconCache::Find(uint64_t key, uint32_t id, uint32_t variant, bool pair) {
    ASSERT(id);
    Icon* icon = m_icons.Find(THashKeyVal<uint64_t>(key));
    if (!icon) {
        icon = new Icon;
        icon->SetValue(key);
        icon->m_texture = pair ? CreateIconVariant(id, variant) : CreateIcon(id);
        m_icons.Add(icon);
        // The head is still the least recent: the new icon joins the order list below.
        if (m_iconCount < m_maxCount) ++m_iconCount;
        else Free(m_order.Head());
    }
    // Runs on a hit as well as on a miss: linking before nullptr puts the icon at the tail, which
    // moves a fetched icon away from the head, where evictions are taken.
    m_order.Link(icon, LIST_LINK_BEFORE, nullptr);
    return icon->m_texture;
}

bool UiIconCache::Remove(uint32_t id) {
    Icon* icon = m_icons.Find(THashKeyVal<uint64_t>(id));
    if (!icon) return false;
    Free(icon);
    // Free leaves the count alone because an eviction swaps one icon for another; a plain removal
    // has to lower it here.
    --m_iconCount;
    return true;
}

void UiIconCache::FreeAll() {
    while (Icon* icon = m_icons.Head()) Free(icon);
    m_iconCount = 0;
}

void UiIconCache::Free(Icon* icon) {
    m_icons.Remove(icon);
    m_order.Unlink(icon);
    HandleRelease(HandleOf(icon->m_texture));
    delete icon;
}

uint32_t UiSkillGetIconFileId(uint32_t skillId, bool highResolution) {
    const ConstSkill* row = ConstSkillGet(skillId);
    uint32_t fileId = row->icon;
    if (row->iconAlt && MissionCliIsLoginKindSpecial()) fileId = row->iconAlt;
    // Tested last, so a high-resolution file wins over the alternate icon. A zero iconAlt or
    // iconHd means the row has none, and the file chosen so far stands.
    if (highResolution && row->iconHd && FeatureIsEnabled(FEATURE_HD_UI) && PrGetFlag(PREF_FLAG_HD_UI))
        fileId = row->iconHd;
    return fileId;
}

HGrTexture UiIconGetItem(uint32_t itemId) {
    ASSERT(itemId);
    return Dup(IconCaches().items.Get(itemId));
}

HGrTexture UiIconGetPvpItem(uint32_t pvpIndex, uint32_t color) {
    ASSERT(pvpIndex);
    return Dup(IconCaches().pvpItems.Get(pvpIndex, color));
}

HGrTexture UiIconGetUnlock(uint32_t unlockIndex) {
    ASSERT(unlockIndex);
    return Dup(IconCaches().unlocks.Get(unlockIndex));
}

HGrTexture UiIconGetSkill(uint32_t skillId) {
    ASSERT(skillId);
    return Dup(IconCaches().skills.Get(skillId));
}

void UiIconForgetItem(uint32_t itemId) { IconCaches().items.Remove(itemId); }

void UiIconDropItem(uint32_t itemId) {
    // Forgotten before the broadcast, so a window that fetches the icon while handling the message
    // gets a newly built one.
    UiIconForgetItem(itemId);
    FrameBroadcastMsg(UI_MSG_ICON_DROPPED, (void*)(uintptr_t)itemId, nullptr);
}

void UiIconRefresh(uint32_t itemId) { UiIconForgetItem(itemId); }

void UiBagRefresh(uint32_t itemId) { UiIconDropItem(itemId); }

void UiIconFreeAll() {
    UiIconFreeOverlays();
    IconCaches().items.FreeAll();
    IconCaches().pvpItems.FreeAll();
    IconCaches().unlocks.FreeAll();
    IconCaches().skills.FreeAll();
}
