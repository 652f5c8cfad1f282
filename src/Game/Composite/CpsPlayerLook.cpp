// What a packed appearance picks for a player composite (face, hair and their colours), and
// the team colour, tabard and emblem it wears.
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Game/Composite/CpsNeighbours.h"
#include "Game/Composite/CpsPlayer.h"
#include "Game/Composite/CpsPlayerInt.h"
#include "Game/Composite/Data/CpsData.h"
#include "Game/Const/ConstChar.h"
#include "Game/Const/ConstColor.h"

namespace {

// The height is a 4-bit two's complement number: 0 to 7 stand for themselves and 8 to 15 mean -8
// to -1.
constexpr uint32_t HEIGHT_SIGN = 8, HEIGHT_SPAN = 16;
// Composite ids, compared directly with an item's file id.
constexpr uint32_t s_faceHidingHeads[] = {2784, 2795, 2804, 3548, 3668};
// The emblem takes the last base component, which BuildBase leaves empty and ClearTeamColor
// clears.
constexpr uint32_t TABARD_BLIT_ID = 2, EMBLEM_COMPONENT = 7;
constexpr uint32_t TEAM_COLOR_PARAM = 3;

// A menu index of an appearance resolved to the race whose table holds it and the index in
// that table. Profession 0 has no menus: the composite's own race.
typedef void (*MenuProc)(uint32_t index, uint32_t profession, uint32_t sex, uint32_t* value, uint32_t* chapter);

// The outputs are set to the plain index and own race first, so they are valid when no menu is
// consulted. A race past the tables falls back to the own race but keeps the resolved index, which
// the pickers then reduce to the list's length.
void Resolve(MenuProc menu, uint32_t index, uint32_t race, uint32_t sex, uint32_t profession, uint32_t* outRace,
             uint32_t* outIndex) {
    *outRace = race;
    *outIndex = index;
    if (profession) menu(index, profession, sex, outIndex, outRace);
    if (*outRace >= CHAR_APPEARANCE_RACES) *outRace = race;
}

// This and the next two give the menu lookups one signature, so Resolve can take any of them; only
// hair style depends on sex.
void HairStyleMenu(uint32_t index, uint32_t profession, uint32_t sex, uint32_t* value, uint32_t* chapter) {
    ConstCharMenuToValueP2(index, profession, value, chapter, sex);
}
void HairColorMenu(uint32_t index, uint32_t profession, uint32_t, uint32_t* value, uint32_t* chapter) {
    ConstCharMenuToValueP1(index, profession, value, chapter);
}
void SkinColorMenu(uint32_t index, uint32_t profession, uint32_t, uint32_t* value, uint32_t* chapter) {
    ConstCharMenuToValueP7(index, profession, value, chapter);
}

// Entry `index` (modulo the count) of a part list of the chosen race. The appearance comes
// from the server: when that race has no such list the composite's own race is used, whose
// list the asset check found.
uint32_t PickId(uint32_t type, uint32_t chosenRace, uint32_t index, uint32_t race, uint32_t profession) {
    uint32_t count = 0;
    const uint16_t* ids = CpsDataGetIds(type, chosenRace, profession, &count);
    if (!count) {
        LogMsgA(LOG_ERROR, "Composite: no part of type %u in race %u; race %u used", type, chosenRace, race);
        ids = CpsDataGetIds(type, race, profession, &count);
    }
    ASSERT_TEXT(count, "count");
    // The modulo keeps any index from the server inside the list: index 7 in a list of 5 picks
    // entry 2.
    return ids[index % count];
}

typedef const ConstColorCompact* (*ColorTableProc)(uint32_t race, uint32_t sex, uint32_t profession,
                                                   uint32_t* count);

// Same fallback and wrap-around as PickId, for colour tables, but the switch to the own race is
// not logged.
ConstColorCompact PickColor(ColorTableProc table, uint32_t chosenRace, uint32_t index, uint32_t race, uint32_t sex,
                            uint32_t profession) {
    uint32_t count = 0;
    const ConstColorCompact* rows = table(chosenRace, sex, profession, &count);
    if (!count) rows = table(race, sex, profession, &count);
    ASSERT_TEXT(count, "count");
    return rows[index % count];
}

}  // namespace

namespace ICpsPlayer {

uint32_t LookField(uint32_t appearance, uint32_t field) { return CharCliAppearanceUnpack(field, appearance); }

int32_t LookHeight(uint32_t appearance) {
    // The modulo keeps the result within -8 to 7, the range ComputeScale asserts; for example 15
    // becomes -1 and 23 becomes 7.
    const uint32_t h = LookField(appearance, CPS_LOOK_HEIGHT) % HEIGHT_SPAN;
    return h >= HEIGHT_SIGN ? (int32_t)h - (int32_t)HEIGHT_SPAN : (int32_t)h;
}

// With 5, 4 and 6 faces for the three races, index 7 skips race 0's five and becomes face 2 of
// race 1. Profession 0 skips this and uses the index directly in its own race's list.
uint32_t GetFace(uint32_t appearance, uint32_t race, uint32_t sex, uint32_t profession) {
    uint32_t index = LookField(appearance, CPS_LOOK_FACE), chosen = race;
    if (profession) {
        // Faces are numbered across the races: race 0's first, then 1's, then 2's.
        for (uint32_t r = 0; r < CHAR_APPEARANCE_RACES; ++r) {
            const uint32_t count = ConstCharGetAppearanceCount(CPS_LOOK_FACE, r, profession, sex);
            if (index < count) {
                chosen = r;
                break;
            }
            index -= count;
            // No race held the index, so the subtractions are undone and the original number is
            // used, modulo the count, in the composite's own race.
            if (r + 1 == CHAR_APPEARANCE_RACES) index = LookField(appearance, CPS_LOOK_FACE);
        }
    }
    return PickId(sex ? CPS_TYPE_FACE_SEX1 : CPS_TYPE_FACE_SEX0, chosen, index, race, profession);
}

uint32_t GetHair(uint32_t appearance, uint32_t race, uint32_t sex, uint32_t profession) {
    uint32_t chosen, index;
    Resolve(HairStyleMenu, LookField(appearance, CPS_LOOK_HAIR_STYLE), race, sex, profession, &chosen, &index);
    return PickId(sex ? CPS_TYPE_HAIR_SEX1 : CPS_TYPE_HAIR_SEX0, chosen, index, race, profession);
}

ConstColorCompact GetHairColor(uint32_t appearance, uint32_t race, uint32_t sex, uint32_t profession) {
    uint32_t chosen, index;
    Resolve(HairColorMenu, LookField(appearance, CPS_LOOK_HAIR_COLOR), race, sex, profession, &chosen, &index);
    return PickColor(ConstColorHairGetTable, chosen, index, race, sex, profession);
}

ConstColorCompact GetSkinColor(uint32_t appearance, uint32_t race, uint32_t sex, uint32_t profession) {
    uint32_t chosen, index;
    Resolve(SkinColorMenu, LookField(appearance, CPS_LOOK_SKIN_COLOR), race, sex, profession, &chosen, &index);
    return PickColor(ConstColorSkinGetTable, chosen, index, race, sex, profession);
}

bool HidesFace(uint32_t id) {
    for (uint32_t head : s_faceHidingHeads)
        if (id == head) return true;
    return false;
}

}  // namespace ICpsPlayer

// The tabard is painted at once, while the emblem goes through the dirty bits and appears at the
// next Update. Both failure checks come before any change, so an early return leaves the old look
// in place.
void CICompositePlayer::SetTeamColor(uint32_t teamColor, const CpsTabard* tabard) {
    uint32_t count = 0;
    const uint16_t* emblems = CpsDataGetIds(CPS_TYPE_EMBLEM, m_race, m_profession, &count);
    if (!count) {
        LogMsgA(LOG_ERROR, "Composite: no emblems found for profession %u", m_profession);
        return;
    }
    HGrTexture texture = nullptr, mask = nullptr;
    ModelGetTexture(m_model, TABARD_BLIT_ID, &texture, &mask);
    // ModelGetTexture hands out handles that must be closed here. The mask is not needed and goes
    // at once; the texture is kept until the blit is done.
    if (mask) HandleClose(HandleOf(mask));
    if (!texture) {
        LogMsgA(LOG_ERROR, "Composite: emblem texture not found in model for profession %u", m_profession);
        return;
    }
    CpsBlitTabard(texture, m_resolution, teamColor, tabard);
    HandleClose(HandleOf(texture));
    // With team colour 0 the model parameter keeps its earlier value. Otherwise the channels are
    // scaled to 0..1, so 0xFF8000 becomes about 1.0, 0.5 and 0.0, with the fourth value fixed at
    // 0.
    if (teamColor) {
        uint32_t argb = 0;
        ConstColorGetTeam(&argb, teamColor);
        const float color[4] = {(float)((argb >> 16) & 0xFF) / 255.0f, (float)((argb >> 8) & 0xFF) / 255.0f,
                                (float)(argb & 0xFF) / 255.0f, 0.0f};
        ModelSetParam(m_model, TEAM_COLOR_PARAM, color);
    }
    // Read before SetBase replaces it, so that the geometry is recombined only when the emblem
    // part is new; the texture is repainted either way.
    const uint32_t previous = m_componentBase[EMBLEM_COMPONENT].m_id;
    SetBase(EMBLEM_COMPONENT, emblems[0], true);
    m_textureDirty |= 1u << EMBLEM_COMPONENT;
    if (previous != emblems[0]) m_geometryDirty |= 1u << EMBLEM_COMPONENT;
    QueueUpdate();
}
