// Icons of the game windows: the textures of recently shown item, PvP item, PvP unlock and
// skill icons kept in four small least-recently-used caches, so an icon shown again while
// cached is not built again. The caches live for the process; the textures they hand out
// are duplicates the caller closes. Interactive thread only; no lock.
#pragma once

#include <cstdint>

#include "Base/Rtl/Hash.h"
#include "Base/Rtl/List.h"
#include "Engine/Frame/FrameImageList.h"
#include "Engine/Gr/GrTexture.h"

// Duplicates of the cached icons; the caller closes them. Each id must be non-zero ("itemId",
// "pvpIndex", "unlockIndex"). A PvP item's icon is tinted with its packed dye colour.
HGrTexture UiIconGetItem(uint32_t itemId);
HGrTexture UiIconGetPvpItem(uint32_t pvpIndex, uint32_t color);
HGrTexture UiIconGetUnlock(uint32_t unlockIndex);
HGrTexture UiIconGetSkill(uint32_t skillId);

// The archive file of a skill's icon: its alternate icon for the special login kind, and with
// highResolution its high-resolution one while the server offers "HdUi" and the player chose
// it. Fatal for a skill beyond the table, as ConstSkillGet.
uint32_t UiSkillGetIconFileId(uint32_t skillId, bool highResolution);

// Forget an item's icon (its look changed): DropItem also broadcasts UI_MSG_ICON_DROPPED with
// p1 = itemId, cached or not, so windows showing the item redraw it.
void UiIconDropItem(uint32_t itemId);
void UiIconForgetItem(uint32_t itemId);
// What the game view does with the item client's notices. An item left a bag or was
// destroyed: its icon is built afresh when next shown (UiIconRefresh). An item changed or its
// files arrived: its icon is dropped and the windows showing it redraw (UiBagRefresh), as its
// look may differ now. Either takes any id; one never cached changes nothing but the redraw.
void UiIconRefresh(uint32_t itemId);
void UiBagRefresh(uint32_t itemId);
// Empties the four caches (they fill again up to their size) and releases the overlays and
// the placeholder; when the game view or character creation ends.
void UiIconFreeAll();

// --- Icon lists ---------------------------------------------------------------------------------

// An empty list of 56 x 56 icons with an overlay layer; UI_ICON_LIST_BLENDED makes its images
// blend (else they are opaque). count is how many the caller means to store.
constexpr uint32_t UI_ICON_LIST_BLENDED = 0x1;
HFrameImageList UiIconCreateList(uint32_t count, uint32_t flags);
// The frame overlays (art 104946): when the game view or character creation starts, once
// ("!s_overlaysSkills") until UiIconFreeAll.
void UiIconLoadOverlays();
// A skill's icon in its frame into image `index`: the skill (0: an empty slot's frame) or the
// placeholder, the elite mark for elite skills, the two marks, greyed last.
constexpr uint32_t UI_ICON_SKILL_GREYED = 0x1;
constexpr uint32_t UI_ICON_SKILL_PLACEHOLDER = 0x4;
constexpr uint32_t UI_ICON_SKILL_MARK_8 = 0x8;
constexpr uint32_t UI_ICON_SKILL_MARK_10 = 0x10;
void UiIconSetSkill(HFrameImageList list, uint32_t index, uint32_t skillId, uint32_t flags);
// A file's 56 x 56 top-left region in the normal frame ("filename && filename[0]").
void UiIconSetFromFile(HFrameImageList list, uint32_t index, const char16_t* filename);
// The overlays and placeholder released (UiIconFreeAll does it with the caches).
void UiIconFreeOverlays();

constexpr uint32_t UI_MSG_ICON_DROPPED = 0x10000177;

// One cache: at most maxCount icons by key; the least recently fetched goes first. A key is
// one word (Get (id)) or a pair (Get (id, variant)); a cache uses one form. The texture
// returned stays the cache's: duplicate it to keep it.
class UiIconCache {
public:
    explicit UiIconCache(uint32_t maxCount);  // maxCount > 0 ("maxCount")
    virtual ~UiIconCache();
    UiIconCache(const UiIconCache&) = delete;
    UiIconCache& operator=(const UiIconCache&) = delete;

    HGrTexture Get(uint32_t id);  // id non-zero ("id")
    HGrTexture Get(uint32_t id, uint32_t variant);
    bool Remove(uint32_t id);  // false when it was not cached
    void FreeAll();
    uint32_t Count() const { return m_iconCount; }

protected:
    // The icon of a one-word key: by default the archive file `id` (texture flags 0x50).
    virtual HGrTexture CreateIcon(uint32_t id);
    // The icon of a pair; only caches keyed by pairs build one.
    virtual HGrTexture CreateIconVariant(uint32_t id, uint32_t variant);

private:
    // The pair kept whole: a packed colour may be any 32-bit value, so no product of the
    // two words can tell all pairs apart.
    struct Icon : THashKeyVal<uint64_t> {
        CHashLink m_hashLink;
        CLink m_orderLink;
        HGrTexture m_texture = nullptr;
    };
    HGrTexture Find(uint64_t key, uint32_t id, uint32_t variant, bool pair);
    void Free(Icon* icon);

    uint32_t m_maxCount;
    uint32_t m_iconCount = 0;
    List<Icon> m_order;  // least recently used first
    Hash<Icon, THashKeyVal<uint64_t>> m_icons;
};

// The texture flags of icons made from archive files.
constexpr uint32_t UI_ICON_TEXTURE_FLAGS = 0x50;

// The caches' sizes: what the game windows show at once, with room to scroll.
constexpr uint32_t UI_ICON_ITEMS = 89;
constexpr uint32_t UI_ICON_PVP_ITEMS = 89;
constexpr uint32_t UI_ICON_UNLOCKS = 89;
constexpr uint32_t UI_ICON_SKILLS = 64;
