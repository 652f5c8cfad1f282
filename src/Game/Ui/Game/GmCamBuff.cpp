#include <algorithm>

#include "Base/Rtl/Err.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Game/GmCam.h"
#include "Game/Ui/Game/GmCamContext.h"

// The buffs the character client reported, kept so that every new follow-type controller
// hears of them again; an escort buff in the escort missions turns the escort camera on.

namespace {

constexpr uint32_t SKILL_NONE = 3436;  // what a buff the table never held counts as

struct Range {
    uint32_t first, last;
};
constexpr uint32_t ESCORT_MISSIONS[] = {686, 687, 688};
constexpr Range ESCORT_SKILLS[] = {{2310, 2327}, {2401, 2408}, {2410, 2410}};

bool IsEscortBuff(uint32_t skillId) {
    const uint32_t mission = MissionCliGetMissionId();
    if (std::find(std::begin(ESCORT_MISSIONS), std::end(ESCORT_MISSIONS), mission) == std::end(ESCORT_MISSIONS))
        return false;
    for (const Range& range : ESCORT_SKILLS)
        if (skillId >= range.first && skillId <= range.last) return true;
    return false;
}

}  // namespace

namespace IGmCam {

bool HasBuffSkill(uint32_t skillId) {
    for (const BuffRecord& record : Get().buffs)
        if (record.skillId == skillId) return true;
    return false;
}

void ReplayBuffs() {
    Context& c = Get();
    ASSERT_TEXT(c.m_controller, "m_controller");
    for (const BuffRecord& record : c.buffs) c.m_controller->OnBuffAdded(record.skillId);
}

}  // namespace IGmCam

void GmCamOnBuffAdded(const GmCamBuff& buff) {
    if (IsEscortBuff(buff.skillId)) GmCamSetSwitch(GM_CAM_SWITCH_ESCORT, true);
    IGmCam::Context& c = IGmCam::Get();
    c.buffs.push_back({buff.buffId, buff.skillId, buff.value});
    if (c.m_controller) c.m_controller->OnBuffAdded(buff.skillId);
}

void GmCamOnBuffRemoved(uint32_t buffId) {
    IGmCam::Context& c = IGmCam::Get();
    uint32_t skillId = SKILL_NONE;
    auto found = std::find_if(c.buffs.begin(), c.buffs.end(),
                              [buffId](const IGmCam::BuffRecord& record) { return record.buffId == buffId; });
    if (found != c.buffs.end()) {
        skillId = found->skillId;
        if (c.m_controller) c.m_controller->OnBuffRemoved(skillId);
        c.buffs.erase(found);
    }
    if (IsEscortBuff(skillId)) GmCamSetSwitch(GM_CAM_SWITCH_ESCORT, false);
}
