/*
 * Keeps the materials of one book type's art in a single heap block and hands out duplicate
 * handles to them. BkArtLoad releases the old set before it fills the new one, so one type's art
 * is held at a time. A draw such as BkArtDrawCorner takes a duplicate, adds it to the frame's
 * content and closes it, while the set keeps its own handle until BkArtRelease. Sizes come from
 * the static table and can be read with nothing loaded.
 */
#include "Game/Ui/Game/Book/BkArt.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameModel.h"
#include "Engine/Gr/GrTexture.h"
#include "Game/Ui/Controls/UiArt.h"

namespace {

// One row per BkArtFile value, so the rows must stay in that enum's order. File 6 has types (1 <<
// 0) | (1 << 1) = 3 and is loaded for book types 0 and 1.
struct ArtRow {
    float width, height;
    uint32_t types;  // bit t: book type t uses it
    uint32_t fileId;
};
constexpr ArtRow ART_ROWS[BK_ART_FILES] = {
    {256, 512, 1u << 1, 332762},
    {128, 512, 1u << 1, 329763},
    {64, 64, 1u << 1, 335309},
    {256, 512, 1u << 0, 329742},
    {256, 512, 1u << 0, 329744},
    {128, 128, 1u << 0, 329765},
    {256, 512, (1u << 0) | (1u << 1), 329746},
    {512, 512, 1u << 3, 329768},
    {128, 512, 1u << 0, 332766},
    {128, 512, 1u << 0, 332768},
    {64, 64, 1u << 0, 332770},
};

constexpr uint32_t TEXTURE_FLAGS = 48;
constexpr uint32_t TEXTURE_OP = 7;
constexpr uint32_t LAYER_FLAGS = 402;
constexpr uint32_t MATERIAL_FLAGS = 0x20003E0;
constexpr float CORNER_SIZE = 64.0f;
constexpr float CORNER_TOP = 2.0f;
constexpr float CORNER_LEFT_OVERHANG = 4.0f;  // the mirrored corner reaches past the page's left edge
constexpr uint32_t CORNER_LAYER = 1;

struct ArtManager {
    HGrMaterial materials[BK_ART_FILES];
};
ArtManager* s_artManager;

HGrMaterial LoadOne(uint32_t file) {
    UiArtPath path(ART_ROWS[file].fileId);
    HGrTexture texture = GrTextureCreateFromFile(path.path, TEXTURE_FLAGS);
    if (!texture) {
        LogMsg(LOG_ERROR, u"BkArt: art file %u (archive file %u) did not load", file, ART_ROWS[file].fileId);
        return nullptr;
    }
    const uint32_t op = TEXTURE_OP, flags = LAYER_FLAGS;
    HGrMaterial material = GrMaterialCreate(1, &texture, &op, &flags, nullptr, nullptr, MATERIAL_FLAGS, 0);
    // The material keeps its own reference to the texture.
    HandleClose(HandleOf(texture));
    return material;
}

}  // namespace

void BkArtLoad(uint32_t bookType) {
    BkArtRelease();
    s_artManager = new ArtManager();
    // A type of 32 or more loads nothing: the range test comes first because shifting a 32-bit
    // value that far is undefined. The set still exists then, with its slots null.
    for (uint32_t file = 0; file < BK_ART_FILES; ++file)
        if (bookType < 32 && (ART_ROWS[file].types & (1u << bookType))) s_artManager->materials[file] = LoadOne(file);
}

HGrMaterial BkArtGetMaterial(uint32_t file) {
    ASSERT_TEXT(s_artManager, "s_artManager");
    ASSERT_TEXT(file < BK_ART_FILES, "file < arrsize(m_materials)");
    ASSERT_TEXT(s_artManager->materials[file], "m_materials[file]");
    return (HGrMaterial)HandleDup(HandleOf(s_artManager->materials[file]));
}

bool BkArtIsLoaded(uint32_t file) { return s_artManager && file < BK_ART_FILES && s_artManager->materials[file]; }

void BkArtGetDims(MathVec2* out, uint32_t file) {
    ASSERT_TEXT(file < BK_ART_FILES, "file < ART_FILES");
    *out = {ART_ROWS[file].width, ART_ROWS[file].height};
}

void BkArtRelease() {
    if (!s_artManager) return;
    for (HGrMaterial material : s_artManager->materials) HandleRelease(HandleOf(material));
    delete s_artManager;
    s_artManager = nullptr;
}

// For a rect with x0 = 0 and y1 = 420 the corner spans y 354 to 418, and on the left page x -4 to
// 60.
void BkArtDrawCorner(uint32_t frame, bool left, const MathRect* rect) {
    HGrMaterial material = BkArtGetMaterial(BK_ART_CORNER);
    // Client space counts upward: the top edge is y1.
    const float top = rect->y1 - CORNER_TOP - CORNER_SIZE;
    // The left page shows the corner mirrored: its texture runs from right to left.
    const MathRect corner = left ? MathRect{rect->x0 - CORNER_LEFT_OVERHANG, top,
                                            rect->x0 + CORNER_SIZE - CORNER_LEFT_OVERHANG, top + CORNER_SIZE}
                                 : MathRect{rect->x1 - CORNER_SIZE, top, rect->x1, top + CORNER_SIZE};
    // Mirrored, u starts at 1 and runs by -1 to 0 at the right edge.
    const FrameUv size = left ? FrameUv{-1, 1} : FrameUv{1, 1}, pos = left ? FrameUv{1, 0} : FrameUv{0, 0};
    FrameContentAddMaterial(frame, &corner, material, size, pos, CORNER_LAYER, nullptr);
    HandleClose(HandleOf(material));
}
