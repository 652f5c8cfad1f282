// Inventory and store icons: the UI texture stored with an item's model (for a composite
// item, its geometry for the local player's sex), coloured with the item's dye through the
// UI mask stored beside it.
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgFormat.h"
#include "Game/Composite/Composite.h"
#include "Game/Composite/CpsApiInt.h"
#include "Game/Composite/CpsBase.h"
#include "Game/Composite/CpsNeighbours.h"
#include "Game/Composite/CpsPlayerInt.h"
#include "Game/Const/ConstItemColor.h"
#include "Game/Item/UiTexture.h"

namespace {

constexpr uint32_t UI_FLAGS = GR_TEXTURE_ENABLE_MODIFICATION | GR_TEXTURE_SINGLE_LEVEL | GR_TEXTURE_NO_DETAIL_REDUCTION;
constexpr uint32_t UI_FALLBACK_TEXTURE = 0xD520, UI_FALLBACK_MASK = 0xD521;
constexpr Coord2u UI_ICON_DIMS = {64, 64};
constexpr uint32_t WHITE = 0xFFFFFFFF;

HGrTexture FromFile(uint32_t fileId) {
    char16_t path[3];
    MakeArchiveFilePath(fileId, path);
    return GrTextureCreateFromFile(path, UI_FLAGS);
}

void Close(HGrTexture texture) {
    if (texture) HandleClose(HandleOf(texture));
}

HGrTexture LoadUiTexture(uint32_t fileId, uint32_t flags, uint32_t color, uint32_t colorExtra) {
    const uint32_t given = fileId;
    if (flags & ITEM_FLAG_COMPOSITE) {
        const CICompositePlayer* player = ICpsApi::LocalPlayer();
        fileId = ICpsPlayer::CompositeGeometry(given, player ? player->m_sex : 0);
    }
    if (!fileId) {
        LogMsgA(LOG_ERROR, "LoadUiTexture(): Composite %u does not have geometry.", given);
        return GrTextureCreateColor(&WHITE);
    }

    char16_t path[3];
    MakeArchiveFilePath(fileId, path);
    HGrTexture texture = nullptr, mask = nullptr;
    UiTextureLoad(path, &texture, UI_FLAGS, &mask, UI_FLAGS);
    if (!texture) {
        // A mask without its texture is damaged art: both are replaced.
        Close(mask);
        LogMsgA(LOG_ERROR, "LoadUiTexture(): Model (fileId = 0x%x) missing ui texture.", fileId);
        texture = FromFile(UI_FALLBACK_TEXTURE);
        mask = FromFile(UI_FALLBACK_MASK);
    }
    if (!mask) return texture;
    if (ConstItemColorIsDefault(color, flags)) {
        Close(mask);
        return texture;
    }

    // The dyed colour only where the mask lets it through, over the plain icon, always in a
    // new 64x64 texture of its own.
    ConstColorTransform adjust;
    ConstItemColorUnpack(color, flags, colorExtra, &adjust);
    HGrTexture alias = GrTextureCreateAlias(texture);
    GrTextureAdjustColor(alias, adjust.c[0], adjust.c[1], adjust.c[2], adjust.c[3], adjust.c[4]);
    GrTextureBlt(alias, {0, 0}, mask, GR_BLT_PRESERVE_DEST_RGB);
    HGrTexture icon = GrTextureCreateEmpty(GR_FORMAT_DXT3, UI_ICON_DIMS, 0, UI_FLAGS);
    GrTextureBlt(icon, {0, 0}, texture, 0);
    Close(texture);
    GrTextureBlt(icon, {0, 0}, alias, GR_BLT_BLEND | GR_BLT_PRESERVE_DEST_ALPHA);
    Close(alias);
    Close(mask);
    return icon;
}

}  // namespace

HGrTexture CpsItemLoadUiTexture(uint32_t itemId) {
    ASSERT(itemId);
    const ItemCliData data = *ItemCliGetData(itemId);
    return LoadUiTexture(data.fileId, data.flags, data.color, data.material);
}

HGrTexture CpsLoadUiTexture(uint32_t fileId, uint32_t itemFlags) {
    ASSERT_TEXT(fileId || !(itemFlags & ITEM_FLAG_COMPOSITE), "fileId || !(itemFlags & ITEM_FLAG_COMPOSITE)");
    return LoadUiTexture(fileId, itemFlags | CPS_ITEM_FLAG_COLOR, 0, 0);
}

HGrTexture CpsLoadUiTextureColored(uint32_t fileId, uint32_t itemFlags, uint32_t color, uint32_t colorExtra) {
    ASSERT_TEXT(fileId || !(itemFlags & ITEM_FLAG_COMPOSITE), "fileId || !(itemFlags & ITEM_FLAG_COMPOSITE)");
    return LoadUiTexture(fileId, itemFlags | CPS_ITEM_FLAG_COLOR, color, colorExtra);
}

HGrTexture CpsLoadUiTextureFile(uint32_t fileId) {
    ASSERT(fileId);
    return LoadUiTexture(fileId, CPS_ITEM_FLAG_COLOR, 0, 0);
}
