// Team colours, guild capes and glows of the character view. Players wear their team's colour
// and their guild's cape through the composite; every other character is tinted with model
// effect 10, whose colour is the model's effect colour (parameter 0). A glow is that tint in a
// colour of the glow table, which no team colour turns off.
#include "Base/Rtl/Log.h"
#include "Game/AgentView/AvChar.h"
#include "Game/AgentView/AvMap.h"
#include "Game/AgentView/AvNeighbours.h"
#include "Game/Const/ConstAgent.h"
#include "Game/Const/ConstColor.h"

namespace {

constexpr uint32_t MODEL_EFFECT_TINT = 10;
constexpr uint32_t MODEL_PARAM_EFFECT_COLOR = 0;
constexpr uint32_t MAP_TEAM_COLORS = 0x40000;

void SetEffectColor(HModel model, uint32_t rgb, float alpha) {
    const float color[4] = {(float)(rgb >> 16 & 0xFF) / 255, (float)(rgb >> 8 & 0xFF) / 255, (float)(rgb & 0xFF) / 255,
                            alpha};
    ModelSetParam(model, MODEL_PARAM_EFFECT_COLOR, color);
}

}  // namespace

void AvChar::ApplyTeamTint() {
    if (!(m_flags & AV_FLAG_ANIMATED)) return;
    bool teamMap = (AvMapGetMissionFlags() & MAP_TEAM_COLORS) != 0;
    uint32_t team = m_data ? m_data->teamColor : 0;
    bool counts = (teamMap && team) || !(m_viewFlags & AV_CHAR_CAPE_HIDDEN);
    if (!counts) team = 0;
    if (m_playerId) {
        if (m_composite) {
            CpsClearTeamColor(m_composite);
            const uint32_t* cape = counts && m_data && m_data->guild ? GuildCliGetGuildCape(m_data->guild) : nullptr;
            if (cape) {
                const CpsTabard tabard = {cape[0], cape[1], cape[2], cape[3], cape[4], cape[5], cape[6]};
                CpsSetTabard(m_composite, &tabard, teamMap ? team : 0);
            } else if (team) {
                CpsSetTeamColor(m_composite, team);
            }
        }
    } else if (team && teamMap) {
        if (m_model) {
            uint32_t argb = 0;
            ConstColorGetTeam(&argb, team);
            if (!(m_viewFlags & AV_CHAR_TINT)) ModelEffectAdd(m_model, MODEL_EFFECT_TINT);
            SetEffectColor(m_model, argb, (float)(argb >> 24) / 255);
        }
        m_viewFlags |= AV_CHAR_TINT;
    } else if ((m_viewFlags & (AV_CHAR_TINT | AV_CHAR_GLOW)) == AV_CHAR_TINT) {
        if (m_model) ModelEffectRemove(m_model, MODEL_EFFECT_TINT);
        m_viewFlags &= ~AV_CHAR_TINT;
    }
    RefreshNameLabel(m_flags, m_flags, true);
}

// The server's glow id is checked against the table.
void AvChar::SetGlow(uint32_t glow) {
    if (glow >= GLOWS) return (void)LogMsgA(2, "(AgentId=%d) unknown glow %u", (int)m_agentId, glow);
    m_viewFlags |= AV_CHAR_TINT | AV_CHAR_GLOW;
    if (!m_model) return;
    ModelEffectAdd(m_model, MODEL_EFFECT_TINT);
    SetEffectColor(m_model, ConstGlowGet(glow)->color, 1.0f);
}

void AvChar::SetCapeShown(bool shown) {
    bool hidden = !shown;
    if (hidden == ((m_viewFlags & AV_CHAR_CAPE_HIDDEN) != 0)) return;
    m_viewFlags ^= AV_CHAR_CAPE_HIDDEN;
    ApplyTeamTint();
}

void AvCharSetVisible(uint32_t agent, uint32_t visible) {
    if (AvChar* view = AvCharFind(agent)) view->SetCapeShown(visible != 0);
}

void AvCharGlow(uint32_t agent, uint32_t glow) {
    if (AvChar* view = AvCharFind(agent)) view->SetGlow(glow);
}
