/*
 * Answers, from the battle type and the place, what the battle guide shows: texts and icon, list
 * order, and the main button's label and state. It keeps no state of its own. PtBattlePlace turns
 * the current mission into the index that picks a text pair in TYPE_ROWS, while the order depends
 * on the type alone. Both tables are indexed by type, so a new type needs a row in each.
 */
#include "Game/Ui/Game/Party/PtBattleRules.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Game/Const/ConstMission.h"
#include "Game/Mission/Cli/MissionCli.h"

namespace {

constexpr uint32_t KIND_4 = 4, KIND_15 = 15;
constexpr uint32_t NO_TEXT = 0;

// By type: {kind 4 title, description, kind 15 title, description, image}; a title of 0
// means the place has no such battle.
struct TypeRow {
    uint32_t texts[2][2];
    uint32_t image;
};
constexpr TypeRow TYPE_ROWS[PARTY_BATTLE_KINDS] = {
    {{{59785, 59786}, {59787, 59788}}, 1},         {{{NO_TEXT, NO_TEXT}, {59892, 59893}}, 0},
    {{{59807, 59808}, {59811, 59812}}, 0},         {{{59805, 59806}, {59809, 59810}}, 0},
    {{{59791, 59792}, {59874, 59875}}, 0},         {{{59789, 59790}, {59872, 59873}}, 0},
    {{{59795, 59796}, {59801, 59802}}, 2},         {{{59797, 59798}, {59803, 59804}}, 3},
    {{{NO_TEXT, NO_TEXT}, {NO_TEXT, NO_TEXT}}, 0}, {{{NO_TEXT, NO_TEXT}, {NO_TEXT, NO_TEXT}}, 0},
    {{{63135, 63136}, {63137, 63138}}, 2},
};

constexpr uint32_t NO_SORT_CODE = 0xFF;
// Lower codes stand first, which gives the type order 6, 7, 0, 1, 3, 2, 5, 4.
constexpr uint32_t SORT_CODES[PARTY_BATTLE_KINDS] = {2, 3, 5, 4, 7, 6, 0, 1, NO_SORT_CODE, NO_SORT_CODE, NO_SORT_CODE};

constexpr uint32_t LABEL_ENTER = 59871, LABEL_NAMED = 63140, LABEL_TOURNAMENT = 59783, LABEL_TICKET = 59784,
                   LABEL_NONE = 59780;

}  // namespace

uint32_t PtBattlePlace() {
    const uint32_t mission = MissionCliGetMissionId();
    // A mission id out of range becomes kind 0, which the assertion below rejects.
    const uint32_t kind = mission < MISSIONS ? ConstMissionGetClientData(mission)->kind : 0;
    ASSERT_TEXT(MissionCliGetMap() == 0 && (kind == KIND_4 || kind == KIND_15),
                "No valid case for switch variable 'missionKind'");
    return kind == KIND_4 ? PT_BATTLE_PLACE_KIND4 : PT_BATTLE_PLACE_KIND15;
}

bool PtBattleGetTexts(uint32_t type, uint32_t place, PtBattleTexts* out) {
    // The type is checked before it indexes the table; the place is not, so it must come from
    // PtBattlePlace.
    if (type >= PARTY_BATTLE_KINDS || !TYPE_ROWS[type].texts[place][0]) {
        LogMsgA(LOG_ERROR, "Battle guide: no texts for battle type %u at place kind %u; not listed", type, place);
        return false;
    }
    *out = {TYPE_ROWS[type].texts[place][0], TYPE_ROWS[type].texts[place][1], TYPE_ROWS[type].image};
    return true;
}

uint32_t PtBattleSortCode(uint32_t type) {
    if (type < PARTY_BATTLE_KINDS && SORT_CODES[type] != NO_SORT_CODE) return SORT_CODES[type];
    LogMsgA(LOG_ERROR, "Battle type %u is not being handled by CBattleGuideFrame::BattleTypeToSortCodeLut()!", type);
    return 0;
}

// Equal types also answer true. Type 0 goes after type 6, since 2 >= 0.
bool PtBattleGoesAfter(uint32_t typeA, uint32_t typeB) { return PtBattleSortCode(typeA) >= PtBattleSortCode(typeB); }

// nameEmpty counts only for the named type and ticketType only for type 7, so other battles may
// pass any value.
PtBattleButton PtBattleMainButton(const PartyCliBattle* battle, bool nameEmpty, uint32_t ticketType) {
    if (!battle) return {LABEL_NONE, false};
    switch (battle->kind) {
        case 0:
        case 1:
        case 2:
        case 4: return {LABEL_ENTER, true};
        case PT_BATTLE_TYPE_NAMED: return {LABEL_NAMED, !nameEmpty};
        case 5: return {LABEL_NAMED, true};
        case 6: return {LABEL_TOURNAMENT, true};
        case 7: return {LABEL_TICKET, ticketType != PT_BATTLE_TICKET_NO_ENTRY};
        case 10: return {LABEL_TOURNAMENT, false};
        default: return {LABEL_NONE, false};
    }
}
