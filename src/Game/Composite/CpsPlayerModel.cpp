// The models of player composites: the skeletal model with its blit textures, and the
// stand-alone model of one composite item (inventory doll, store preview).
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Log.h"
#include "Engine/Map/Map.h"
#include "Game/Composite/CpsNeighbours.h"
#include "Game/Composite/CpsPlayer.h"
#include "Game/Composite/CpsPlayerInt.h"
#include "Game/Composite/Data/CpsData.h"
#include "Game/Const/ConstChar.h"
#include "Game/Const/ConstItemColor.h"

namespace {

constexpr uint32_t ENVIRONMENT_CUBE_FILE = 0x487EB;
constexpr uint32_t BLIT_SKIN = 0, BLIT_ARMOR = 1, BLIT_TEAM = 2, BLIT_CUBE = 4;
constexpr uint32_t MODEL_ARMOR_ONLY = 0x1;  // model flag: only blit texture 1
constexpr uint32_t ITEM_MODEL_RESOLUTION = 1;

// The result of CreateItemModel's logged failures. It is placed at the origin, not at the position
// the caller asked for.
HModel EmptyModel() {
    const float origin[3] = {};
    return ModelCreateFromFileSimple(u"", origin);
}

// A sex value other than 1 reads the sex 0 file. A result of 0 means the record has no geometry
// for that sex, so callers have to test for it.
uint32_t GeometryOf(const CpsDataRecord& record, uint32_t sex) {
    return record.file[sex == 1 ? CPS_FILE_GEOMETRY_SEX1 : CPS_FILE_GEOMETRY_SEX0];
}

}  // namespace

namespace ICpsPlayer {

// Takes the first id of the list for this race and profession. Returns 0 when the list is empty,
// the id has no record or the record lacks geometry for the sex.
uint32_t SkeletonFile(uint32_t flags, uint32_t race, uint32_t sex, uint32_t profession) {
    uint32_t count = 0;
    const uint16_t* ids = CpsDataGetIds(flags & CPS_PLAYER_ALT_SKELETON ? CPS_TYPE_SKELETON_ALT : CPS_TYPE_SKELETON,
                                        race, profession, &count);
    // The count is tested first because an empty list comes back as a null pointer.
    const CpsDataRecord* record = count ? CpsDataFindRecord(ids[0]) : nullptr;
    return record ? GeometryOf(*record, sex) : 0;
}

HModel CreatePlayerModel(uint32_t skeletonFileId, uint32_t resolution, const float position[3], uint32_t modelFlags) {
    HGrTexture blits[MODEL_NUM_TEX_BLITIDS] = {};
    blits[BLIT_ARMOR] = CpsCreateBlitTexture(BLIT_ARMOR, resolution, GR_TEXTURE_ENABLE_MODIFICATION);
    // An armor-only model leaves the skin and team slots null, but still gets the reflection cube
    // below.
    if (!(modelFlags & MODEL_ARMOR_ONLY)) {
        blits[BLIT_TEAM] = CpsCreateBlitTexture(BLIT_TEAM, resolution, GR_TEXTURE_ENABLE_MODIFICATION);
        blits[BLIT_SKIN] = CpsCreateBlitTexture(BLIT_SKIN, resolution, GR_TEXTURE_ENABLE_MODIFICATION);
    }
    // The reflections: the map's own cube, else the archive's.
    char16_t path[3];
    // The loop at the end closes this handle like the created ones, so the code counts on the
    // getter handing over a reference.
    blits[BLIT_CUBE] = (HGrTexture)MapGetEnvironmentCube(1);
    if (!blits[BLIT_CUBE]) {
        MakeArchiveFilePath(ENVIRONMENT_CUBE_FILE, path);
        blits[BLIT_CUBE] = (HGrTexture)HandleOf(GrTextureCubeCreateFromFile(path, 0));
    }

    MakeArchiveFilePath(skeletonFileId, path);
    HModel model = ModelCreateFromSkeleton(path, position, modelFlags, blits);
    ASSERT_TEXT(model, "model");
    // These handles are this function's own. They can be closed only after the model has been
    // created from them, and slots left null are skipped.
    for (HGrTexture blit : blits)
        if (blit) HandleClose(HandleOf(blit));
    return model;
}

// A null player counts as sex 0. An item with one geometry for both sexes becomes a simple model;
// others get a skeleton, their geometry and a painted component texture.
HModel CreateItemModel(const CICompositePlayer* player, uint32_t itemId, const float position[3]) {
    ASSERT_TEXT(itemId, "itemId");
    const ItemCliData data = *ItemCliGetData(itemId);
    ASSERT_TEXT(data.flags & ITEM_FLAG_COMPOSITE, "data.flags & ITEM_FLAG_COMPOSITE");
    const uint32_t id = data.fileId;
    const CpsDataRecord* record = CpsDataFindRecord(id);
    if (!record || CpsDataRecordClass(*record) < CPS_DATA_FIRST_ITEM_CLASS) {
        LogMsgA(LOG_ERROR, "CICompositePlayer::CreateItemModel(): Composite id %u is not an item.", id);
        return EmptyModel();
    }
    char16_t path[3];
    // This path returns before the dye code, so the item's colour is not applied here.
    if (const uint32_t both = record->file[CPS_FILE_GEOMETRY_BOTH]) {
        MakeArchiveFilePath(both, path);
        return ModelCreateFromFileSimple(path, position);
    }
    uint32_t sex = player ? player->m_sex : 0;
    uint32_t geometry = GeometryOf(*record, sex);
    if (!geometry) {
        // The swap relies on sex being 0 or 1. The new value is also used for the skeleton and the
        // texture rectangles below, so that they match the geometry found.
        sex = 1 - sex;
        geometry = GeometryOf(*record, sex);
    }
    if (!geometry) {
        LogMsgA(LOG_ERROR, "CICompositePlayer::CreateItemModel(): No geometry defined for composite id %u.", id);
        return EmptyModel();
    }
    const uint32_t profession = CpsDataRecordProfession(*record);
    // The record's profession field has 4 bits and can hold up to 15, hence the range test before
    // the lookup.
    const uint32_t chapter = profession < CHAR_PROFESSIONS ? ConstCharGetProfessionChapter(profession) : 0;
    // Chapters count from 1 and races from 0: chapter 3 asks for race 2, while chapter 0 falls
    // back to race 0.
    const uint32_t skeleton =
        profession < CHAR_PROFESSIONS ? SkeletonFile(0, chapter ? chapter - 1 : 0, sex, profession) : 0;
    if (!skeleton) {
        LogMsgA(LOG_ERROR, "Composite: Failed to find skeleton for composite item %u", id);
        return EmptyModel();
    }

    HModel model = CreatePlayerModel(skeleton, ITEM_MODEL_RESOLUTION, position, MODEL_ARMOR_ONLY);
    ModelCreateCombined(model, 1, &geometry, nullptr);
    CICompositeComponent component;
    // A failure here is not fatal: the model is still returned with its geometry, only without
    // this component's textures painted.
    if (component.SetComposite(id, sex, ITEM_MODEL_RESOLUTION, nullptr)) {
        if (!ConstItemColorIsDefault(data.color, data.flags)) {
            ConstColorTransform adjust;
            ConstItemColorUnpack(data.color, data.flags, data.material, &adjust);
            component.SetColors(adjust);
        }
        const uint32_t classId = CpsDataRecordClass(*record);
        // The class field is 10 bits wide, so a record can hold a class beyond the 20 known ones;
        // such a value must not reach the lookup.
        const uint32_t index = classId < CPS_DATA_CLASSES ? ConstCompositeGetComponentKind(classId) : CPS_COMPONENT_NONE;
        if (index < COMPOSITE_COMPONENTS) component.Blit(model, profession, sex, index, ITEM_MODEL_RESOLUTION);
    }
    return model;
}

}  // namespace ICpsPlayer
