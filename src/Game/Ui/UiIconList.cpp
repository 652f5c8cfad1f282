#include "Game/Ui/UiIcon.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Frame/FrameImageList.h"
#include "Game/Const/ConstSkill.h"

// The 56 x 56 icon lists of the game windows and the frame overlays drawn over their icons:
// the normal frame, an empty slot's frame and three marks, cut from one art file that lives
// while the game view or character creation does.

namespace {

constexpr Coord2u ICON_DIMS = {56, 56};
constexpr uint32_t OVERLAY_ART = 104946;  // 256 x 128
constexpr Coord2u OVERLAY_ART_DIMS = {256, 128};
constexpr uint32_t OVERLAY_IMAGES = 5;
constexpr uint32_t PLACEHOLDER_ART = 122685;

enum : uint32_t {
    OVERLAY_FRAME = 0,
    OVERLAY_EMPTY_SLOT = 1,
    OVERLAY_ELITE = 2,
    OVERLAY_MARK_8 = 3,
    OVERLAY_MARK_10 = 4,
};
// Copies onto the overlay layer: replacing what is there, or blended over it.
constexpr uint32_t OVERLAY_REPLACE = 2;
constexpr uint32_t OVERLAY_BLEND = 3;
constexpr uint32_t SKILL_FLAG_ELITE = 0x4;

HFrameImageList s_overlaysSkills;
HGrTexture s_placeholderSkill;

HGrTexture FileTexture(uint32_t fileId, uint32_t flags) {
    char16_t path[3];
    MakeArchiveFilePath(fileId, path);
    return GrTextureCreateFromFile(path, flags);
}

void UiIconLoadOverlaysOnce();

void Overlay(HFrameImageList list, uint32_t index, uint32_t overlay, uint32_t how) {
    // The overlay art is read with the first skill icon that needs it; UiIconFreeAll frees it.
    UiIconLoadOverlaysOnce();
    FrameImageListCopyImage(list, index, s_overlaysSkills, overlay, how);
}

}  // namespace

HFrameImageList UiIconCreateList(uint32_t, uint32_t flags) {
    // Lists hold one image per page, so the caller's count needs no room kept for it.
    HFrameImageList list;
    if (flags & UI_ICON_LIST_BLENDED) {
        list = FrameImageListCreateEmpty(15, 7, 18, ICON_DIMS);
        FrameImageListAddLayer(list, 0, 7, 18);
    } else {
        list = FrameImageListCreateEmpty(21, 0, 0x100000, ICON_DIMS);
        FrameImageListAddLayer(list, 0, 7, 0);
    }
    FrameImageListSetMaterial(list, 2, 0);
    return list;
}

void UiIconLoadOverlays() {
    ASSERT(!s_overlaysSkills);
    char16_t path[3];
    MakeArchiveFilePath(OVERLAY_ART, path);
    s_overlaysSkills = FrameImageListCreate(0, 7, 18, ICON_DIMS, OVERLAY_ART_DIMS, path, OVERLAY_IMAGES);
}

namespace {
void UiIconLoadOverlaysOnce() {
    if (!s_overlaysSkills) UiIconLoadOverlays();
}
}  // namespace

void UiIconFreeOverlays() {
    if (s_overlaysSkills) HandleClose(HandleOf(s_overlaysSkills));
    s_overlaysSkills = nullptr;
    if (s_placeholderSkill) HandleClose(HandleOf(s_placeholderSkill));
    s_placeholderSkill = nullptr;
}

void UiIconSetSkill(HFrameImageList list, uint32_t index, uint32_t skillId, uint32_t flags) {
    if (flags & UI_ICON_SKILL_PLACEHOLDER) {
        if (!s_placeholderSkill) s_placeholderSkill = FileTexture(PLACEHOLDER_ART, 0);
        if (s_placeholderSkill) FrameImageListSetImage(list, index, s_placeholderSkill, {0, 0}, 0, 0);
        Overlay(list, index, OVERLAY_FRAME, OVERLAY_REPLACE);
    } else if (skillId) {
        const ConstSkill* row = ConstSkillGet(skillId);
        // The icon art has a 4-pixel border the frame overlay covers anyway.
        if (HGrTexture icon = UiIconGetSkill(skillId)) {
            FrameImageListSetImage(list, index, icon, {4, 4}, 0, 0);
            HandleClose(HandleOf(icon));
        }
        Overlay(list, index, OVERLAY_FRAME, OVERLAY_REPLACE);
        if (row->flags & SKILL_FLAG_ELITE) Overlay(list, index, OVERLAY_ELITE, OVERLAY_BLEND);
    } else {
        Overlay(list, index, OVERLAY_EMPTY_SLOT, OVERLAY_REPLACE);
    }
    if (flags & UI_ICON_SKILL_MARK_10) Overlay(list, index, OVERLAY_MARK_10, OVERLAY_BLEND);
    if (flags & UI_ICON_SKILL_MARK_8) Overlay(list, index, OVERLAY_MARK_8, OVERLAY_BLEND);
    if (flags & UI_ICON_SKILL_GREYED) {
        MathVec2 scale, offset;
        if (HGrTexture copy = FrameImageListGetImageTexture(list, index, &scale, &offset)) {
            GrTextureAdjustColor(copy, 0.0f, 1.0f, 0.0f, 0.25f, 1.0f);
            FrameImageListSetImage(list, index, copy, {0, 0}, 0, 0);
            HandleClose(HandleOf(copy));
        }
    }
}

void UiIconSetFromFile(HFrameImageList list, uint32_t index, const char16_t* filename) {
    ASSERT_TEXT(filename && filename[0], "filename && filename[0]");
    if (HGrTexture texture = GrTextureCreateFromFile(filename, UI_ICON_TEXTURE_FLAGS)) {
        FrameImageListSetImage(list, index, texture, {0, 0}, 0, 0);
        HandleClose(HandleOf(texture));
    }
    Overlay(list, index, OVERLAY_FRAME, OVERLAY_REPLACE);
}
