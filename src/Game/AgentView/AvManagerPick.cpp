// Picking under the pointer: a ray against every visible view's pick volume and cylinder,
// then against the models the views drew this frame, cut where the ray meets the map.
#include <cmath>

#include "Engine/Map/MapGround.h"
#include "Game/AgentView/AvManagerInternal.h"

namespace {

constexpr float PICK_MAX_DISTANCE = 5000.0f;
constexpr float PICK_NEAR_WITHOUT_FOCUS = 500.0f;
constexpr float PICK_NEAR_FACTOR = 0.9f;
constexpr float PICK_WEIGHT_DISTANCE = 200.0f;
constexpr float PICK_MODEL_NEAREST = 20.0f;  // model hits this near the camera are its own clutter
constexpr float KEEP_SPREAD = 0.125f;        // a candidate keeps its place in a wider volume
constexpr float ADMIT_SPREAD = 0.1f;         // than the one that admits it

float NearLimit(const float* near) {
    CAgentData* focus = ManagerFindAgent(AvGetFocusAgent());
    if (!focus) return PICK_NEAR_WITHOUT_FOCUS;
    float dx = focus->m_pos[0] - near[0], dy = focus->m_pos[1] - near[1], dz = focus->m_pos[2] - near[2];
    return PICK_NEAR_FACTOR * std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Nothing behind the ground or a prop under the pointer can be picked.
float FarLimit(const float* near, const float* dir) {
    MathVec3 start = {near[0], near[1], near[2]}, along = {dir[0], dir[1], dir[2]}, hit;
    uint32_t plane;
    if (!MapIntersectRay(start, along, &hit, &plane)) return PICK_MAX_DISTANCE;
    float dx = hit.x - near[0], dy = hit.y - near[1], dz = hit.z - near[2];
    return std::fmin(PICK_MAX_DISTANCE, std::sqrt(dx * dx + dy * dy + dz * dz));
}

// The nearest hit on the models the view added to this frame's list.
bool HitsModels(const CAgentData* view, const float* near, const float* dir, float* t) {
    bool hit = false;
    uint32_t first = view->m_modelRange.first, end = first + view->m_modelRange.count;
    for (uint32_t i = first; i < end && i < s_manager.frameModels.Count(); ++i)
        if (view->PickModel(s_manager.frameModels[i], near, dir, t)) hit = true;
    return hit;
}

}  // namespace

void AvClearPickCandidates() {
    for (uint32_t i = 0; i < s_manager.pickCandidates.Count(); ++i)
        s_manager.pickCandidates[i]->SetFlag(AV_FLAG_PICK_CANDIDATE, false);
    s_manager.pickCandidates.SetCount(0);
}

CAgentData* AvManagerPick(uint32_t filter, const float* near, const float* dir) {
    float maxT = FarLimit(near, dir);
    float minT = NearLimit(near);
    bool active = AvManagerIsActive();
    Array<CAgentData*>& candidates = s_manager.pickCandidates;
    for (uint32_t i = 0; i < candidates.Count(); ++i) {
        CAgentData* view = candidates[i];
        float weight;
        if (!AvManagerIsVisible(view) || !view->MatchFilter(filter, &weight) || !active ||
            !view->RayHitsVolume(near, dir, maxT, KEEP_SPREAD))
            view->SetFlag(AV_FLAG_PICK_CANDIDATE, false);
    }
    candidates.SetCount(0);
    CAgentData* best = nullptr;
    float bestScore = maxT;
    CAgentData* bestModel = nullptr;
    float bestModelScore = maxT;
    for (uint32_t id = 0; id < s_manager.agents.Count(); ++id) {
        CAgentData* view = s_manager.agents[id];
        float weight = 0;
        if (!view || !AvManagerIsVisible(view) || !view->MatchFilter(filter, &weight)) continue;
        if (active) {
            if (view->m_flags & AV_FLAG_PICK_CANDIDATE) {
                candidates.Add(view);
            } else if (view->RayHitsVolume(near, dir, maxT, ADMIT_SPREAD)) {
                candidates.Add(view);
                view->SetFlag(AV_FLAG_PICK_CANDIDATE, true);
            }
        }
        float t = bestScore;
        if (view->HitTest(near, dir, &t)) {
            float score = std::fmin(weight * PICK_WEIGHT_DISTANCE + t, maxT);
            if (minT < score && score <= bestScore) {
                best = view;
                bestScore = score;
            }
        } else if (!best) {
            float t2 = bestModelScore;
            if (!HitsModels(view, near, dir, &t2)) continue;
            float score = std::fmin(weight * PICK_WEIGHT_DISTANCE + t2, maxT);
            if (PICK_MODEL_NEAREST < score && score <= bestModelScore) {
                bestModel = view;
                bestModelScore = score;
            }
        }
    }
    return best ? best : bestModel;
}
