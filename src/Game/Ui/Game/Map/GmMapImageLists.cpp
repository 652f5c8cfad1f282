#include "Game/Ui/Game/Map/GmMapImageLists.h"

#include <vector>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Engine/Frame/FrameImageList.h"
#include "Engine/Gr/GrStage.h"
#include "Engine/Gr/GrTexture.h"
#include "Game/Const/ConstColor.h"
#include "Game/Const/ConstGuild.h"
#include "Game/Guild/Cli/GuildCli.h"
#include "Game/Ui/Game/Map/GmMapHelpers.h"
#include "Game/Ui/Game/Map/GmMapInternal.h"

namespace {

constexpr uint32_t LIST_LAYER_FLAGS = 18;
constexpr uint32_t FACTION_BACKGROUND_LIST = 14;
constexpr uint32_t PLACEHOLDER_HOVER_COLOR = 0xFFFF00FF;
constexpr uint32_t PLACEHOLDER_COLOR = 0xFFB000B0;
constexpr uint32_t PLACEHOLDER_MATERIAL_FLAGS = 0x20003E0;
constexpr uint32_t FACTION_LAYER_OP = 7;
constexpr uint32_t FACTION_BACKGROUND_LAYER = 18;
// As the background's layer (the art's own colour, its alpha modulated by the frame's, so it
// fades with the tag; no constant colour added, which washes the art white), and turned by
// the model's texture matrix 0, the quarter turn of its draw record: without the transform
// bit the record reaches the model but the art is drawn unturned.
constexpr uint32_t FACTION_EMBLEM_LAYER = FACTION_BACKGROUND_LAYER | GR_TEXFLAG_TRANSFORM;
// The emblem is greyed: it must be modifiable, and keeps its detail at every setting.
constexpr uint32_t EMBLEM_TEXTURE_FLAGS = GR_TEXTURE_ENABLE_MODIFICATION | GR_TEXTURE_NO_DETAIL_REDUCTION;
constexpr uint32_t EMBLEM_UNPACK_KEY = 1;
constexpr uint32_t CAPE_EMBLEM = 5;  // the emblem index among the cape's words
constexpr float EMBLEM_BRIGHTNESS = 0.7f;
constexpr float EMBLEM_BRIGHTNESS_HOVER = 0.9f;

struct LocationImageList {
    HFrameImageList list;
    uint32_t layout;
    uint32_t imageCount;
};

// Released at exit as well, so that a process that never unloads the class leaks nothing.
struct Lists {
    std::vector<LocationImageList> records;
    ~Lists() { GmMapLocationImageListsRelease(); }
};
Lists s_lists;

void ListGeometry(uint32_t listIndex, GmMapImageProps* out) {
    ASSERT_TEXT(listIndex < LOCATION_IMAGE_LISTS, "imageToken.imageListIndex < LOCATION_IMAGE_LISTS");
    const GmMapLocationLayout* layout = GmMapLocationGetLayout(GmMapLocationGetList(listIndex)->layout);
    out->anchor = {(float)layout->anchorX, (float)layout->anchorY};
    out->cell = {(float)layout->cellX, (float)layout->cellY};
    for (int i = 0; i < 4; ++i) out->insets[i] = (float)layout->insets[i];
}

void ListImage(uint32_t listIndex, uint32_t image, GmMapImageProps* out) {
    ASSERT_TEXT(s_lists.records.size() == LOCATION_IMAGE_LISTS,
                "LOCATION_IMAGE_LISTS == sm_locationImageLists.Count()");
    const LocationImageList& record = s_lists.records[listIndex];
    ASSERT_TEXT(image < record.imageCount, "imageToken.imageIndex < imageList.GetImageCount()");
    MathVec2 size{}, pos{};
    out->material = FrameImageListGetImage(record.list, image, &size, &pos);
    out->texSize = {size.x, size.y};
    out->texPos = {pos.x, pos.y};
}

HGrMaterial OneLayer(HGrTexture texture, uint32_t value) {
    const uint32_t op = FACTION_LAYER_OP;
    HGrMaterial material = GrMaterialCreate(1, &texture, &op, &value, nullptr, nullptr, 0, 0);
    HandleClose(HandleOf(texture));
    return material;
}

// List 14's image in the colour of the faction that controls the place (grey-blue when none).
void FactionBackground(uint32_t mission, uint32_t image, GmMapImageProps* out) {
    ASSERT_TEXT(s_lists.records.size() == LOCATION_IMAGE_LISTS,
                "LOCATION_IMAGE_LISTS == sm_locationImageLists.Count()");
    const LocationImageList& record = s_lists.records[FACTION_BACKGROUND_LIST];
    ASSERT_TEXT(image < record.imageCount, "imageToken.imageIndex < imageList.GetImageCount()");
    MathVec2 scale{}, offset{};
    HGrTexture texture = FrameImageListGetImageTexture(record.list, image, &scale, &offset);
    const ConstColorTransform* tint = ConstColorGetTeamTint(GmMapFactionColor(GmMapGetMissionFaction(mission)));
    GrTextureAdjustColor(texture, tint->c[0], tint->c[1], tint->c[2], tint->c[3], tint->c[4]);
    out->material = OneLayer(texture, FACTION_BACKGROUND_LAYER);
    out->texSize = {scale.x, scale.y};
    out->texPos = {offset.x, offset.y};
}

// The holding alliance's emblem in grey, turned a quarter; nothing while no holder is known.
void FactionEmblem(uint32_t mission, uint32_t image, GmMapImageProps* out) {
    float brightness = 0.0f;
    switch (image) {
        case 0: brightness = EMBLEM_BRIGHTNESS; break;
        case 1: brightness = EMBLEM_BRIGHTNESS_HOVER; break;
        default: FATAL_SWITCH(""); return;
    }
    const GuildCliTerritory* holder = IGmMap::ReadOutpostHolder(mission);
    if (!holder) return;
    const uint32_t emblem = holder->cape[CAPE_EMBLEM];
    if (emblem >= ConstGuildGetEmblemCount()) {
        LogMsgA(LOG_ERROR, "GmMap: the holder of mission %u has emblem %u, past the table", mission, emblem);
        return;
    }
    const uint32_t file = *ConstGuildGetEmblemFileId(emblem);
    if (!file) return;  // the emblems without art draw nothing, as on the tabards
    char16_t path[3];
    MakeArchiveFilePath(file, path);
    HGrTexture texture = GrTextureCreateFromFile(path, EMBLEM_TEXTURE_FLAGS);
    GrTextureRemoveLevel(texture, false);
    GrTextureUnpack(texture, EMBLEM_UNPACK_KEY);
    GrTextureAdjustColor(texture, brightness, 1.0f, 0.0f, 0.0f, 1.0f);
    out->material = OneLayer(texture, FACTION_EMBLEM_LAYER);
    out->texSize = {1.0f, 1.0f};
    out->extra.push_back({0, {{0.0f, -1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}}});
}

}  // namespace

void GmMapLocationImageListsBuild() {
    ASSERT_TEXT(s_lists.records.empty(), "!sm_locationImageLists.Count()");
    s_lists.records.reserve(LOCATION_IMAGE_LISTS);
    for (uint32_t i = 0; i < LOCATION_IMAGE_LISTS; ++i) {
        const GmMapLocationList* row = GmMapLocationGetList(i);
        const GmMapLocationLayout* layout = GmMapLocationGetLayout(row->layout);
        const Coord2u image = {layout->cellX, layout->cellY};
        const Coord2u art = row->single ? image : Coord2u{layout->textureX, layout->textureY};
        char16_t path[3];
        MakeArchiveFilePath(row->fileId, path);
        // Every cell of the art is an image: a single list's art is its one cell, and the world
        // view's lists of place pictures hold 16 cells and more.
        const uint32_t count = (art.x / image.x) * (art.y / image.y);
        const HFrameImageList list = FrameImageListCreate(row->values[0], row->values[1], LIST_LAYER_FLAGS, image, art,
                                                          path, count);
        s_lists.records.push_back({list, row->layout, count});
    }
    ASSERT_TEXT(s_lists.records.size() == LOCATION_IMAGE_LISTS,
                "LOCATION_IMAGE_LISTS == sm_locationImageLists.Count()");
}

void GmMapLocationImageListsRelease() {
    for (LocationImageList& record : s_lists.records) {
        ASSERT_TEXT(record.list, "m_imageList");
        HandleClose(HandleOf(record.list));
    }
    s_lists.records.clear();
}

bool GmMapLocationImageListsBuilt() { return !s_lists.records.empty(); }

void GmMapLocationImageProps(uint32_t mission, const GmMapImageToken& token, bool withMaterial, GmMapImageProps* out) {
    *out = GmMapImageProps{};
    switch (token.type) {
        case IMAGE_TOKEN_TYPE_LIST_IMAGE:
            ListGeometry(token.list, out);
            if (withMaterial) ListImage(token.list, token.image, out);
            return;
        case IMAGE_TOKEN_TYPE_CHAPTER2_FACTION_FILL_BACKGROUND:
            ListGeometry(FACTION_BACKGROUND_LIST, out);
            if (withMaterial) FactionBackground(mission, token.image, out);
            return;
        case IMAGE_TOKEN_TYPE_CHAPTER2_FACTION_FILL_EMBLEM:
            out->anchor = {12.0f, 12.0f};
            out->cell = {24.0f, 24.0f};
            if (withMaterial) FactionEmblem(mission, token.image, out);
            return;
        case IMAGE_TOKEN_TYPE_PLACEHOLDER: {
            out->anchor = {32.0f, 32.0f};
            out->cell = {64.0f, 64.0f};
            out->texSize = {1.0f, 1.0f};
            if (withMaterial) {
                const uint32_t color = token.image == 1 ? PLACEHOLDER_HOVER_COLOR : PLACEHOLDER_COLOR;
                out->material = GrMaterialCreateColor(&color, PLACEHOLDER_MATERIAL_FLAGS, 0);
            }
            return;
        }
        default: FATAL_SWITCH(""); return;
    }
}
