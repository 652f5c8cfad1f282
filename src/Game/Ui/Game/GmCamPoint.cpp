#include <cmath>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Agent/AgApi.h"
#include "Engine/Map/MapPath.h"
#include "Game/AgentView/AgentView.h"
#include "Game/AgentView/AvManager.h"
#include "Game/Char/Cli/CharCliQuest.h"
#include "Game/Ui/Game/GmCamModes.h"

// The spectators' cameras: the point-of-interest camera (mode 7) circles a map marker or an
// agent from high up; the observer camera (mode 8) keeps the agent's group in frame, turns
// towards the opposing side nearby and zooms out when the group jumps away.

namespace {

constexpr float GM_CAM_POINT_RAISE = 100.0f;  // the point is watched from above the ground
constexpr float GM_CAM_POINT_RATE = 2.5f;
constexpr uint32_t GM_CAM_OBSERVER_FILTER = 0x88;
constexpr float GM_CAM_GROUP_RADIUS = 168.0f;
constexpr float GM_CAM_RING_NEAR = 1000.0f;
constexpr float GM_CAM_RING_FAR = 2000.0f;
constexpr float GM_CAM_EIGHTH_TURN = 0.7853982f;
constexpr float GM_CAM_LEAD = 600.0f;  // how far the view leads towards the opposing side
constexpr float GM_CAM_NEAR_DISTANCE = 500.0f;
constexpr float GM_CAM_FAR_DISTANCE = 2250.0f;
constexpr float GM_CAM_YAW_SLACK = 0.19634955f;  // 11.25°

// The limits and pitch curve of one spectator camera.
struct GmCamSpectatorShape {
    float minDistance;
    float maxDistance;
    float curveNearPitch;
    float curveFarPitch;
    float curveNearDistance;
    float curveFarDistance;
    float targetDistance;
};

constexpr GmCamSpectatorShape GM_CAM_POINT_SHAPE = {150.0f, 1400.0f, 0.2617994f, 0.6283185f, 150.0f, 1400.0f, 700.0f};
constexpr GmCamSpectatorShape GM_CAM_OBSERVER_SHAPE = {500.0f, 2250.0f, 0.3926991f, 0.7853982f,
                                                        500.0f, 2250.0f, 500.0f};

bool IsUnset(const MathVec3& point) { return point.x == GM_CAM_UNSET; }

MathVec3 AgentPosition(uint32_t agent) {
    float position[3];
    AvGetPosition(agent, position);
    return {position[0], position[1], position[2]};
}

// Where a spectator camera starts: the agent, or the marker on the ground; false (logged)
// for a marker the character client does not hold.
bool GmCamSpectatorStart(uint32_t agentId, uint32_t markerId, MathVec3* start) {
    if (agentId) {
        // An agent the views do not show yet: the camera waits for it where it stands.
        if (!AvValidate(agentId)) {
            *start = {GM_CAM_UNSET, GM_CAM_UNSET, GM_CAM_UNSET};
            return true;
        }
        *start = AgentPosition(agentId);
    } else {
        CharCliMarker marker;
        if (!CharCliMarkerGet(markerId, &marker)) {
            LogMsgA(LOG_ERROR, "GmCamSpectatorStart: marker %u is not on the map", markerId);
            return false;
        }
        *start = {marker.x, marker.y, MapQueryAltitudeAt({marker.x, marker.y, 0, 0}, 0.0f)};
    }
    start->z -= GM_CAM_POINT_RAISE;
    return true;
}

// What the point-of-interest and observer cameras share: the agent they were built for, their
// smoothed point, the shape they give the state and the one they leave behind.
class GmCamControllerSpectator : public GmCamController {
public:
    GmCamControllerSpectator(GmCamState& state, uint32_t agentId, const MathVec3& start,
                             const GmCamSpectatorShape& shape)
        : m_agent(agentId) {
        const float viewYaw = GmCamViewYaw(state);
        state.minDistance = shape.minDistance;
        state.maxDistance = shape.maxDistance;
        state.flags |= GM_CAM_FLAG_NO_COLLISION | GM_CAM_FLAG_GROUND_CLEARANCE;
        if (state.flags & GM_CAM_FLAG_PERSIST) {
            state.curveNearPitch = shape.curveNearPitch;
            state.curveFarPitch = shape.curveFarPitch;
            state.pitchMode = 0;
            state.curveNearDistance = shape.curveNearDistance;
            state.curveFarDistance = shape.curveFarDistance;
            state.flags &= ~GM_CAM_FLAG_PERSIST;
            state.targetHeightOffset = 0.0f;
            state.targetYaw = viewYaw;
            state.targetDistance = shape.targetDistance;
            GmCamWrapYaw(state);
        }
        m_point.current = IsUnset(state.lookAt.current) ? start : state.lookAt.current;
        m_point.last = start;
    }

    void OnExit(GmCamState& state) override {
        state.flags &= ~(GM_CAM_FLAG_NO_COLLISION | GM_CAM_FLAG_GROUND_CLEARANCE);
        state.maxDistance = 900.0f;
        state.minDistance = 25.0f;
    }

    void OnLook(GmCamState& state, uint32_t buttons, const MathVec2& delta) override {
        GmCamBaseLook(state, buttons, delta);
    }
    void OnZoom(GmCamState& state, float amount) override { GmCamBaseZoom(state, amount); }

protected:
    // False (no camera this frame) for another agent than the one the camera was built for,
    // or while its agent has no view yet.
    bool Watching(uint32_t agent, const char* operation) const {
        if (agent != m_agent) {
            LogMsgA(LOG_ERROR, "%s: the camera follows agent %u, not %u", operation, m_agent, agent);
            return false;
        }
        return !m_agent || AvValidate(m_agent);
    }

    // The smoothed point glides to the input; a point never set (an agent that was not shown
    // yet) starts there.
    void Glide(float elapsed, float maxSpeed, float rate, const MathVec3& input) {
        if (IsUnset(m_point.current) || IsUnset(m_point.last)) m_point.current = m_point.last = input;
        GmCamSmootherUpdate(m_point, elapsed, maxSpeed, rate, input, false);
    }

    uint32_t m_agent;
    GmCamSmoother m_point;
};

class GmCamControllerPoint : public GmCamControllerSpectator {
public:
    using GmCamControllerSpectator::GmCamControllerSpectator;

    int Update(GmCamState& state, float elapsed, uint32_t agent) override {
        if (!Watching(agent, "GmCamControllerPoint::Update")) return 0;
        MathVec3 input = m_point.last;
        if (m_agent) {
            input = AgentPosition(m_agent);
            input.z -= GM_CAM_POINT_RAISE;
        }
        Glide(elapsed, GM_CAM_UNSET, GM_CAM_POINT_RATE, input);
        GmCamSolve(state, elapsed, GM_CAM_BASE_RATE, m_point.current, {0.0f, 1.0f}, GmCamGetFovSetting());
        return 1;
    }
};

class GmCamControllerObserver : public GmCamControllerSpectator {
public:
    using GmCamControllerSpectator::GmCamControllerSpectator;

    int Update(GmCamState& state, float elapsed, uint32_t agent) override {
        if (!Watching(agent, "GmCamControllerObserver::Update")) return 0;
        const MathVec3 camera = state.position.current;

        const MathVec3 centre = m_agent ? AgentPosition(m_agent) : m_point.last;
        MathVec3 group = Centroid(centre, 0.0f, GM_CAM_GROUP_RADIUS, false, 0);
        if (group.x != m_point.last.x || group.y != m_point.last.y || group.z != m_point.last.z)
            group.z -= GM_CAM_POINT_RAISE;
        const bool hasTeam = m_agent != 0;
        const MathVec3 others = Centroid(group, GM_CAM_RING_NEAR, GM_CAM_RING_FAR, hasTeam,
                                         hasTeam ? AgentGetTeamToken(m_agent) : 0);

        // Opposing agents far enough away: the view leads towards them, in eighths of a turn
        // so that it does not wander with every step they take.
        MathVec2 lead = {0.0f, 0.0f};
        const float dx = others.x - group.x, dy = others.y - group.y;
        if (dx * dx + dy * dy > GM_CAM_RING_NEAR * GM_CAM_RING_NEAR) {
            const float angle = (float)MathRoundToInt(std::atan2(dy, dx) / GM_CAM_EIGHTH_TURN) * GM_CAM_EIGHTH_TURN;
            lead = {GM_CAM_LEAD * std::cos(angle), GM_CAM_LEAD * std::sin(angle)};
        }
        const float wantedYaw = std::atan2(group.y + lead.y - camera.y, group.x + lead.x - camera.x);
        const float wantedDistance = DistanceTo(group) >= GM_CAM_RING_FAR ? GM_CAM_FAR_DISTANCE : GM_CAM_NEAR_DISTANCE;

        // A first spectator camera may find no yaw set yet: it starts facing the group.
        if (state.targetYaw == GM_CAM_UNSET) state.targetYaw = wantedYaw;
        const float deltaYaw = GmCamWrapAngle(wantedYaw - state.targetYaw);
        const float deltaPitch = GmCamPitchForDistance(state, wantedDistance) - state.targetPitch;
        const float deltaDistance = wantedDistance - state.targetDistance;
        m_yawUrgency = std::fabs(deltaYaw) <= GM_CAM_YAW_SLACK ? std::fmax(0.0f, m_yawUrgency - elapsed)
                                                               : std::fmin(2.0f, m_yawUrgency + elapsed);
        // No automatic turning for 2 seconds after the player looks, fully back after 7.
        const float weight = state.sinceLook >= 7.0f ? 1.0f : std::fmax(0.0f, state.sinceLook - 2.0f) * 0.2f;
        Steer(state, std::fmin(1.0f, m_yawUrgency * weight * elapsed) * deltaYaw,
              std::fmin(1.0f, weight * elapsed) * deltaPitch, std::fmin(1.0f, weight * elapsed) * deltaDistance);

        const float groupX = m_point.current.x - group.x, groupY = m_point.current.y - group.y,
                    groupZ = m_point.current.z - group.z;
        m_moveUrgency = groupX * groupX + groupY * groupY + groupZ * groupZ <= GM_CAM_GROUP_RADIUS * GM_CAM_GROUP_RADIUS
                            ? std::fmax(0.0f, m_moveUrgency - elapsed)
                            : std::fmin(2.0f, m_moveUrgency + elapsed);
        const float zoom = state.targetDistance / GM_CAM_NEAR_DISTANCE;
        Glide(elapsed, std::fmin(zoom * zoom, 6.0f) * 300.0f, m_moveUrgency * 0.8f, group);
        GmCamSolve(state, elapsed, GM_CAM_BASE_RATE, m_point.current, {0.0f, 1.0f}, GmCamGetFovSetting());
        return 1;
    }

private:
    // The mean position of the agents between r1 and r2 (horizontally) around c, of another
    // team than the one given; c when there are none.
    MathVec3 Centroid(const MathVec3& c, float r1, float r2, bool hasTeam, uint32_t team) {
        ASSERT_TEXT(!m_reusableAgentArray.Count(), "!m_reusableAgentArray.Count()");
        const float rect[4] = {c.x - r2, c.y - r2, c.x + r2, c.y + r2};
        AvManagerEnumAgentsInRect(rect, GM_CAM_OBSERVER_FILTER, &m_reusableAgentArray);
        MathVec3 sum = {0.0f, 0.0f, 0.0f};
        uint32_t count = 0;
        for (uint32_t i = 0; i < m_reusableAgentArray.Count(); ++i) {
            const uint32_t id = m_reusableAgentArray[i];
            const MathVec3 p = AgentPosition(id);
            const float d = std::sqrt((p.x - c.x) * (p.x - c.x) + (p.y - c.y) * (p.y - c.y));
            if (d < r1 || d > r2 || (hasTeam && AgentGetTeamToken(id) == team)) continue;
            sum = {sum.x + p.x, sum.y + p.y, sum.z + p.z};
            ++count;
        }
        m_reusableAgentArray.SetCount(0);
        if (!count) return c;
        return {sum.x / (float)count, sum.y / (float)count, sum.z / (float)count};
    }

    float DistanceTo(const MathVec3& point) const {
        const float dx = m_point.current.x - point.x, dy = m_point.current.y - point.y,
                    dz = m_point.current.z - point.z;
        float distance = dx * dx + dy * dy + dz * dz;
        MathSqrt(&distance);
        return distance;
    }

    static void Steer(GmCamState& state, float yaw, float pitch, float distance) {
        state.targetYaw = GmCamWrapAngle(state.targetYaw + yaw);
        const bool persist = state.flags & GM_CAM_FLAG_PERSIST;
        if (persist) state.m_persistentAngle = state.targetYaw;
        GmCamWrapYaw(state);
        state.pitchMode = 1;
        state.targetPitch = std::fmin(std::fmax(state.targetPitch + pitch, -GM_CAM_PITCH_LIMIT), GM_CAM_PITCH_LIMIT);
        if (persist) state.persistentPitch = state.targetPitch;
        state.targetDistance = std::fmin(std::fmax(state.targetDistance + distance, state.minDistance), state.maxDistance);
        if (persist) state.persistentDistance = state.targetDistance;
    }

    float m_yawUrgency = 1.0f;
    float m_moveUrgency = 1.0f;
    Array<uint32_t> m_reusableAgentArray{64};
};

}  // namespace

GmCamController* GmCamCreatePoint(GmCamState& state, uint32_t agentId, uint32_t markerId) {
    MathVec3 start;
    if (!GmCamSpectatorStart(agentId, markerId, &start)) return nullptr;
    return new GmCamControllerPoint(state, agentId, start, GM_CAM_POINT_SHAPE);
}

GmCamController* GmCamCreateObserver(GmCamState& state, uint32_t agentId, uint32_t markerId) {
    MathVec3 start;
    if (!GmCamSpectatorStart(agentId, markerId, &start)) return nullptr;
    return new GmCamControllerObserver(state, agentId, start, GM_CAM_OBSERVER_SHAPE);
}
