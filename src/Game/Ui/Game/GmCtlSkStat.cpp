#include "Game/Ui/Game/GmCtlSkStat.h"

#include "Base/Rtl/Err.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstSkill.h"
#include "Game/Ui/Game/GmSkHelpers.h"

namespace {

constexpr uint32_t TEXT_NUMBER = 4;  // %num1%
constexpr uint32_t TEXT_UPKEEP = 5;  // %num1% with the upkeep sign
constexpr uint32_t TEXT_PERCENT = 858;  // %str1% as a share
constexpr uint32_t TEXT_NONE = 3;
constexpr uint32_t ADRENALINE_PER_STRIKE = 25;  // adrenaline comes in strikes of 25

const char16_t* Number(uint32_t value) { return TextCodeFormat(TEXT_NUMBER, TEXT_PARAM_NUM1, value, TEXT_PARAM_END); }
const char16_t* Percent(uint32_t value) {
    return TextCodeFormat(TEXT_PERCENT, TEXT_PARAM_CODED1, Number(value), TEXT_PARAM_END);
}

bool HasRecharge(const ConstSkill& row) { return row.recharge && row.recharge != SKILL_RECHARGE_NONE; }
bool HasUpkeep(const ConstSkill& row) { return row.third[0] == SKILL_ENERGY_UPKEEP; }
bool HasValue(const ConstSkill& row) {
    return (row.flags & SKILLFLAG_SHOW_STAT) && row.stat && row.stat != SKILL_STAT_NONE;
}
uint32_t EnergyCost(const ConstSkill& row) { return *ConstSkillGetEnergyCost(row.energyCost); }

}  // namespace

void GmCtlSkStatDescribe(const ConstSkill& row, uint32_t type, GmCtlSkStatInfo* info) {
    switch (type) {
    case GM_CTL_SKILL_STAT_ADRENALINE: {
        uint32_t strikes = (row.adrenaline + ADRENALINE_PER_STRIKE - 1) / ADRENALINE_PER_STRIKE;
        *info = {row.adrenaline != 0, 4, 905, Number(strikes)};
        return;
    }
    case GM_CTL_SKILL_STAT_FIVE: *info = {false, 5, 906, Percent(5)}; return;
    case GM_CTL_SKILL_STAT_ENERGY: *info = {EnergyCost(row) != 0, 1, 907, Number(EnergyCost(row))}; return;
    case GM_CTL_SKILL_STAT_SACRIFICE: *info = {row.healthSacrifice != 0, 7, 73188, Percent(row.healthSacrifice)}; return;
    case GM_CTL_SKILL_STAT_ACTIVATION:
        *info = {row.activation != 0, 2, 910, GmSkFormatQuarters(row.activation > 0 ? row.activation : 0)};
        return;
    case GM_CTL_SKILL_STAT_RECHARGE: *info = {HasRecharge(row), 3, 908, Number(row.recharge)}; return;
    case GM_CTL_SKILL_STAT_UPKEEP:
        *info = {HasUpkeep(row), 0, 909, TextCodeFormat(TEXT_UPKEEP, TEXT_PARAM_NUM1, 1u, TEXT_PARAM_END)};
        return;
    case GM_CTL_SKILL_STAT_VALUE: *info = {HasValue(row), 10, TEXT_NONE, Number(row.stat)}; return;
    default: *info = {false, 8, TEXT_NONE, TextCode(TEXT_NONE)}; return;
    }
}

void GmCtlSkCardGetStats(const ConstSkill& row, uint32_t stats[4]) {
    bool energy = EnergyCost(row) != 0;
    ASSERT_TEXT(!(energy && row.adrenaline), "!(energyCost && skillData.adrenaline)");
    stats[0] = energy ? GM_CTL_SKILL_STAT_ENERGY : row.adrenaline ? GM_CTL_SKILL_STAT_ADRENALINE : 0;
    stats[1] = row.activation != 0 ? GM_CTL_SKILL_STAT_ACTIVATION : 0;
    stats[2] = HasRecharge(row) ? GM_CTL_SKILL_STAT_RECHARGE : 0;
    bool upkeep = HasUpkeep(row);
    ASSERT_TEXT(!(upkeep && row.healthSacrifice), "!(hasEnergyUpkeep && skillData.healthSacrifice)");
    stats[3] = upkeep                 ? GM_CTL_SKILL_STAT_UPKEEP
               : row.healthSacrifice  ? GM_CTL_SKILL_STAT_SACRIFICE
               : HasValue(row)        ? GM_CTL_SKILL_STAT_VALUE
                                      : 0;
}
