/*
 * Decides which race, sex and profession a player composite can really be built from, and supplies
 * its scale and item geometry files. CheckAppearance first forces the values into range, then
 * ChooseAssets keeps them or searches for a complete combination using CheckAssets. That order
 * matters because CheckAssets asserts the ranges. The functions keep no state, and bad ids or
 * missing art lead to a log line and a fallback or 0.
 */
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Game/Composite/CpsPlayerInt.h"
#include "Game/Composite/Data/CpsData.h"
#include "Game/Const/ConstChar.h"
#include "Game/Const/ConstColor.h"

namespace {

// The scale of a profession's middle height; heights spread 0.08 either side, sex 1 is 0.06
// smaller.
const float s_scaleBase[CHAR_PROFESSIONS] = {1.0f, 1.05f, 1.0f, 0.95f, 1.03f, 1.05f, 1.05f, 1.0f, 1.03f, 1.0f, 1.0f};

const char LOG_FORMAT[] = "Composite: %s [race %u, sex %u, profession %u]";

// Looks at the first id only, which is also the one BuildBase takes for the body parts.
const CpsDataRecord* FirstRecord(uint32_t type, uint32_t race, uint32_t profession) {
    uint32_t count = 0;
    const uint16_t* ids = CpsDataGetIds(type, race, profession, &count);
    return count ? CpsDataFindRecord(ids[0]) : nullptr;
}

// Accepts null, so the result of FirstRecord can be passed straight in. Any nonzero sex selects
// the sex 1 file.
bool HasGeometry(const CpsDataRecord* record, uint32_t sex) {
    return record && record->file[sex ? CPS_FILE_GEOMETRY_SEX1 : CPS_FILE_GEOMETRY_SEX0];
}

bool HasIds(uint32_t type, uint32_t race, uint32_t profession) {
    uint32_t count = 0;
    return CpsDataGetIds(type, race, profession, &count) != nullptr;
}

// The name of the first missing part, or null.
const char* MissingAsset(uint32_t flags, uint32_t race, uint32_t sex, uint32_t profession) {
    const uint32_t skeletonType = flags & CPS_PLAYER_ALT_SKELETON ? CPS_TYPE_SKELETON_ALT : CPS_TYPE_SKELETON;
    if (!HasGeometry(FirstRecord(skeletonType, race, profession), sex)) return "Missing skeleton";
    if (!HasIds(sex ? CPS_TYPE_FACE_SEX1 : CPS_TYPE_FACE_SEX0, race, profession)) return "Missing face";
    if (!HasIds(sex ? CPS_TYPE_HAIR_SEX1 : CPS_TYPE_HAIR_SEX0, race, profession)) return "Missing hair";
    uint32_t colors = 0;
    ConstColorSkinGetTable(race, sex, profession, &colors);
    if (!colors) return "Missing skin color";
    ConstColorHairGetTable(race, sex, profession, &colors);
    if (!colors) return "Missing hair color";
    // Both ends are included. BuildBase asserts that these lists are not empty, so this check is
    // what keeps missing body parts from becoming fatal there.
    for (uint32_t type = CPS_TYPE_BODY_FIRST; type <= CPS_TYPE_BODY_LAST; ++type) {
        if (!HasIds(type, race, profession)) return "Missing base composite";
        if (!HasGeometry(FirstRecord(type, race, profession), sex)) return "Missing base geometry";
    }
    return nullptr;
}

}  // namespace

namespace ICpsPlayer {

void CheckAppearance(uint32_t* race, uint32_t* sex, uint32_t* profession) {
    if (*race < CHAR_APPEARANCE_RACES && *sex < CHAR_APPEARANCE_SEXES && *profession < CHAR_PROFESSIONS) return;
    LogMsgA(LOG_ERROR, "Composite: appearance out of range [race %u, sex %u, profession %u]", *race, *sex,
            *profession);
    // Each value is corrected on its own: race 5, sex 1, profession 3 becomes race 0, sex 1,
    // profession 3.
    if (*race >= CHAR_APPEARANCE_RACES) *race = 0;
    if (*sex >= CHAR_APPEARANCE_SEXES) *sex = 0;
    if (*profession >= CHAR_PROFESSIONS) *profession = 0;
}

bool CheckAssets(uint32_t flags, uint32_t race, uint32_t sex, uint32_t profession, bool log) {
    ASSERT(race < CHAR_APPEARANCE_RACES);
    ASSERT(sex < CHAR_APPEARANCE_SEXES);
    ASSERT_TEXT(profession < CHAR_PROFESSIONS, "prof < CHAR_PROFESSIONS");
    const char* missing = MissingAsset(flags, race, sex, profession);
    if (missing && log) LogMsgA(LOG_PERF, LOG_FORMAT, missing, race, sex, profession);
    return !missing;
}

// Starting from race 1, sex 0, profession 2, the search tries races 2 and 0, then races 1, 2 and 0
// with sex 1, then race 1, sex 0 with profession 3, and so on.
bool ChooseAssets(uint32_t flags, uint32_t* race, uint32_t* sex, uint32_t* profession) {
    if (CheckAssets(flags, *race, *sex, *profession, true)) return true;
    // An odometer: race turns fastest, then sex, then profession.
    uint32_t r = *race, s = *sex, p = *profession;
    for (;;) {
        r = (r + 1) % CHAR_APPEARANCE_RACES;
        if (r == *race) {
            // Flipping with 1 - s relies on sex being 0 or 1.
            s = 1 - s;
            if (s == *sex) {
                p = (p + 1) % CHAR_PROFESSIONS;
                // Profession is back at its start, so every combination has been tried once and
                // the loop ends without touching the caller's values.
                if (p == *profession) break;
            }
        }
        // Logging is off during the search; otherwise each failed candidate would add a line.
        if (CheckAssets(flags, r, s, p, false)) {
            LogMsgA(LOG_PERF, LOG_FORMAT, "Substituting", r, s, p);
            *race = r;
            *sex = s;
            *profession = p;
            return true;
        }
    }
    LogMsgA(LOG_ERROR, "Failed to find any composite assets");
    return false;
}

// Spreads the 16 heights evenly over 15 steps. For profession 1 and sex 0 the range is 0.97 to
// 1.13: height -8 gives 0.97, 0 gives about 1.055 and 7 gives 1.13. Sex 1 moves both ends down, to
// 0.91 and 1.07, and keeps the step size.
float ComputeScale(int32_t height, uint32_t sex, uint32_t profession) {
    ASSERT_TEXT(profession < arrsize(s_scaleBase), "profession < arrsize(s_scaleBase)");
    ASSERT(height >= -8 && height <= 7);
    float low = s_scaleBase[profession] - 0.08f, high = s_scaleBase[profession] + 0.08f;
    if (sex == 1) {
        low -= 0.06f;
        high -= 0.06f;
    }
    return low + (float)(height + 8) * (high - low) / 15.0f;
}

uint32_t CompositeGeometry(uint32_t id, uint32_t sex) {
    // Composite ids come with item data from the server: an unknown one is refused.
    const CpsDataRecord* record = CpsDataFindRecord(id);
    if (!record) {
        LogMsgA(LOG_ERROR, "CICompositePlayer::GetCompositeGeometry(): Composite id %u is unknown.", id);
        return 0;
    }
    // Faces, hair and other base parts have classes below the first item class and are refused
    // even if they have geometry.
    if (CpsDataRecordClass(*record) < CPS_DATA_FIRST_ITEM_CLASS) {
        LogMsgA(LOG_ERROR, "CICompositePlayer::GetCompositeGeometry(): Composite id %u is not an item.", id);
        return 0;
    }
    uint32_t file = record->file[CPS_FILE_GEOMETRY_BOTH];
    // The shared geometry takes precedence; the file for one sex is read only when there is none.
    if (!file) file = record->file[sex == 1 ? CPS_FILE_GEOMETRY_SEX1 : CPS_FILE_GEOMETRY_SEX0];
    if (!file)
        LogMsgA(LOG_ERROR, "CICompositePlayer::GetCompositeGeometry(): Composite id %u does not have a geometry file.",
                id);
    return file;
}

}  // namespace ICpsPlayer
