#include "Game/Ui/Game/Map/GmMapImageLists.h"

#include <vector>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Frame/FrameImageList.h"

namespace {

constexpr uint32_t LIST_LAYER_FLAGS = 18;
constexpr uint32_t FACTION_BACKGROUND_LIST = 14;
constexpr uint32_t PLACEHOLDER_HOVER_COLOR = 0xFFFF00FF;
constexpr uint32_t PLACEHOLDER_COLOR = 0xFFB000B0;
constexpr uint32_t PLACEHOLDER_MATERIAL_FLAGS = 0x20003E0;

struct LocationImageList {
    HFrameImageList list;
    uint32_t layout;
    uint32_t single;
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
    ASSERT_TEXT(image < (record.single ? 1u : 2u), "imageToken.imageIndex < imageList.GetImageCount()");
    MathVec2 size{}, pos{};
    out->material = FrameImageListGetImage(record.list, image, &size, &pos);
    out->texSize = {size.x, size.y};
    out->texPos = {pos.x, pos.y};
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
        const HFrameImageList list = FrameImageListCreate(row->values[0], row->values[1], LIST_LAYER_FLAGS, image, art,
                                                          path, row->single ? 1 : 2);
        s_lists.records.push_back({list, row->layout, row->single});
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
    (void)mission;  // the faction tokens' art (the holder's colour and emblem) is not drawn yet
    *out = GmMapImageProps{};
    switch (token.type) {
        case IMAGE_TOKEN_TYPE_LIST_IMAGE:
            ListGeometry(token.list, out);
            if (withMaterial) ListImage(token.list, token.image, out);
            return;
        case IMAGE_TOKEN_TYPE_CHAPTER2_FACTION_FILL_BACKGROUND: ListGeometry(FACTION_BACKGROUND_LIST, out); return;
        case IMAGE_TOKEN_TYPE_CHAPTER2_FACTION_FILL_EMBLEM:
            out->anchor = {12.0f, 12.0f};
            out->cell = {24.0f, 24.0f};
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
