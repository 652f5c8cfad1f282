#include <cmath>

#include "Base/Rtl/Array.h"
#include "Engine/Agent/AgApi.h"
#include "Game/AgentView/AgentView.h"
#include "Game/AgentView/AvManager.h"
#include "Game/Char/Cli/CharCliAction.h"
#include "Game/Ui/Game/GmCamModes.h"

// The escort camera (mode 9, while an escort buff runs in the escort missions): it frames the
// character and the one it escorts from a little to the side, further out.

namespace {

constexpr uint32_t GM_CAM_ESCORT_TEAM = 0x6E6F6E63;  // 'nonc': the escorted agent's team token
constexpr uint32_t GM_CAM_ESCORT_FILTER = 0x80;
constexpr uint32_t GM_CAM_ESCORT_FALLBACK_FILTER = 0x8;

// Tunable values of the escort framing.
float s_escortMaxDistance = 800.0f;
float s_escortMinDistance = 600.0f;
float s_escortAngle = -0.2007129f;  // -11.5°: the pair seen slightly from the side

class GmCamControllerEscort : public GmCamController {
public:
    explicit GmCamControllerEscort(GmCamState& state) {
        GmCamResumePersistent(state);
        state.maxDistance = 900.0f;
        state.minDistance = 25.0f;
    }

    int Update(GmCamState& state, float elapsed, uint32_t focusAgent) override {
        if (!focusAgent || !AvValidate(focusAgent)) return 0;
        float position[3], facing[2];
        AvGetPosition(focusAgent, position);
        AvGetFacing(focusAgent, facing);
        const MathVec2 direction = {facing[0], facing[1]};
        const uint32_t companion = FindCompanion();
        const MathVec3 lookAt = {position[0], position[1], position[2] - 0.92f * AvGetHeight(focusAgent)};

        const bool walked = !(state.sinceLook <= state.sinceTurn || state.sinceClick <= state.sinceTurn);
        m_autoFollow = walked ? (m_autoFollow || GmCamIsAligned(state)) : GmCamIsAligned(state);

        if (!companion) {
            if (walked && m_autoFollow) CharCliSetDesiredFacing(direction.x, direction.y);
            state.maxDistance = 900.0f;
            state.minDistance = 25.0f;
            GmCamSolve(state, elapsed, GM_CAM_BASE_RATE, lookAt, direction, GmCamGetFovSetting());
            return 1;
        }
        float other[3];
        AvGetPosition(companion, other);
        other[2] -= 0.92f * AvGetHeight(companion);
        state.maxDistance = s_escortMaxDistance;
        state.minDistance = s_escortMinDistance;
        const MathVec3 middle = {(lookAt.x + other[0]) * 0.5f, (lookAt.y + other[1]) * 0.5f,
                                 (lookAt.z + other[2]) * 0.5f};
        const float dx = other[0] - lookAt.x, dy = other[1] - lookAt.y;
        const float c = std::cos(s_escortAngle), s = std::sin(s_escortAngle);
        const MathVec2 pair = {dx * c - dy * s, dx * s + dy * c};
        if (walked && state.sinceLook > 0.25f && state.sinceReset > 0.25f) GmCamFaceDirection(state, pair);
        GmCamSolve(state, elapsed, GM_CAM_BASE_RATE, middle, pair, GmCamGetFovSetting());
        return 1;
    }

    void OnLook(GmCamState& state, uint32_t buttons, const MathVec2& delta) override {
        if (state.pitchMode == 0) state.pitchMode = 1;
        GmCamBaseLook(state, buttons, delta);
    }

    void OnZoom(GmCamState& state, float amount) override {
        if (state.pitchMode == 0) state.pitchMode = 1;
        GmCamBaseZoom(state, amount);
    }

private:
    // The escorted agent by its team token, else the first agent of the fallback filter.
    uint32_t FindCompanion() {
        m_agents.SetCount(0);
        AvManagerEnumAgents(GM_CAM_ESCORT_FILTER, &m_agents);
        for (uint32_t i = 0; i < m_agents.Count(); ++i)
            if (AgentGetTeamToken(m_agents[i]) == GM_CAM_ESCORT_TEAM) return m_agents[i];
        m_agents.SetCount(0);
        AvManagerEnumAgents(GM_CAM_ESCORT_FALLBACK_FILTER, &m_agents);
        return m_agents.Count() ? m_agents[0] : 0;
    }

    bool m_autoFollow = false;
    Array<uint32_t> m_agents;  // scratch, kept so the frames allocate nothing
};

}  // namespace

GmCamController* GmCamCreateEscort(GmCamState& state) { return new GmCamControllerEscort(state); }
