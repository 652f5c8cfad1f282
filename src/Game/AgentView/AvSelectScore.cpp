// The automatic target: every second frame the views near the focus point are scored by
// where the camera (or the gamepad stick) points and by proximity; the current automatic
// target keeps a bonus for a moment after each change so that it does not flicker.
#include <cmath>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Math.h"
#include "Game/AgentView/AvManager.h"
#include "Game/AgentView/AvNeighbours.h"
#include "Game/AgentView/AvSelect.h"
#include "Game/AgentView/AvSelectInternal.h"
#include "Game/AgentView/AvView.h"

using IAgentView::CAgentData;

namespace {

// The FIXED bits pass whatever the interface's filter says; the others count where
// AvSelectSetFilter left them set.
constexpr uint32_t FILTER_FACING = 0x8, FILTER_FACING_FIXED = 0x1f800;
constexpr uint32_t FILTER_NEAR = 0x680, FILTER_NEAR_PAD = 0x131, FILTER_NEAR_FIXED = 0x301f800;
constexpr float FACING_RANGE = 1250.0f;
constexpr float FACING_RANGE_SQ = 1562500.0f;
constexpr float NEAR_RANGE = 200.0f;
constexpr float NEAR_RANGE_SQ = 40000.0f;
constexpr float CLOSE = 168.0f;
// Ten times the facing range, so distance alone takes at most a tenth off the far term of a
// candidate.
constexpr float FAR = 12499.997f;
constexpr float MANUAL_HOLD_SQ = 4700224.0f;  // 2168 units: the stick leaves a near manual target alone
constexpr float BONUS = 0.100000024f;         // 1.1 - 1 in single precision
// A stick deflection of 0.2, squared.
constexpr float AIM_MIN_SQ = 0.04f;
constexpr float CONE_COS = 0.93969f;  // 20 degrees
// 1 - CONE_COS, which scales the cone from 0 at its edge to 1 on its axis.
constexpr float CONE_SPAN = 0.06031f;
constexpr float SWITCH_FACING = 0.25f;
constexpr float AUTO_PREFER_TIME = 0.5f;

// The candidates of the search under way (one at a time), kept between passes.
Array<uint32_t> s_ids;

// Id 0 and score 0 go together and mean that nothing was found; a candidate has to score above 0
// to be taken.
struct Best {
    uint32_t id = 0;
    float score = 0;
    float facing = 0;
};

// The ids of the views the filter passes within range of the point.
const Array<uint32_t>& Candidates(const float* p, float range, uint32_t filter) {
    const float rect[4] = {p[0] - range, p[1] - range, p[0] + range, p[1] + range};
    s_ids.SetCount(0);
    AvManagerEnumAgentsInRect(rect, filter, &s_ids);
    return s_ids;
}

float Root(float value) {
    MathSqrt(&value);
    return value;
}

// The facing (or aim) search: a view well in front of the direction and near scores best.
void FacingSearch(const float* dir, Best* best) {
    const float* p = AvManagerFocusPoint();
    // Falls from 1.1 right after a change through 1.05 at half the delay to 1.
    float bonus = g_avSelect.retargetDelay > 0 ? 1 + BONUS * (g_avSelect.retargetDelay / AV_SELECT_RETARGET_DELAY) : 1;
    const Array<uint32_t>& ids = Candidates(p, FACING_RANGE, (g_avSelect.filter & FILTER_FACING) | FILTER_FACING_FIXED);
    for (uint32_t i = 0; i < ids.Count(); ++i) {
        CAgentData* view = ManagerFindAgent(ids[i]);
        ASSERT_TEXT(view, "agent");
        float dx = view->m_pos[0] - p[0], dy = view->m_pos[1] - p[1];
        float sq = dx * dx + dy * dy;
        if (sq > FACING_RANGE_SQ) continue;
        float dist = Root(sq);
        float near = std::fmax(0.0f, (CLOSE - dist) / CLOSE);
        float far = std::fmax(0.0f, (FAR - dist) / FAR);
        float c = dist > 0 ? (dx / dist) * dir[0] + (dy / dist) * dir[1] : 0;
        float facing = 0;
        // Counts within 60 degrees of the direction and rises steeply: a cosine of 0.75 gives t =
        // 0.5 and facing 0.125, dead ahead gives 1.
        if (c > 0.5f) {
            float t = 2 * (c - 0.5f);
            facing = t * t * t;
        }
        // Facing blends from the near term to the far one, and 1.2 is the largest sum. At 84 units
        // near is 0.5: dead ahead scores about 0.95, sideways 0.54. Beyond 168 units a view
        // outside the 60 degrees scores 0 and cannot win.
        float score = (0.2f * (1 - (1 - near) * (1 - near)) + near + (far - near) * facing) / 1.2f;
        float against = best->score;
        // Scores are stored without the bonus, so it is applied to the threshold, whichever of the
        // two comes first in the list. At 1.1 a rival's 0.66 is beaten by the current target above
        // 0.60, and the current target's 0.60 gives way to a rival above 0.66.
        if (ids[i] == g_avSelect.automatic) against /= bonus;
        if (best->id && best->id == g_avSelect.automatic) against *= bonus;
        if (score > against) {
            best->id = ids[i];
            best->score = score;
            best->facing = facing;
        }
    }
    ASSERT_TEXT((!best->id && !best->score) || (best->id && best->score),
                "(!bestAgentId && !bestScore) || (bestAgentId && bestScore)");
}

// The nearest view of the first proximity list within 200 units (pointer mode).
uint32_t Nearest() {
    const float* p = AvManagerFocusPoint();
    const Array<uint32_t>& ids = Candidates(p, NEAR_RANGE, (g_avSelect.filter & FILTER_NEAR) | FILTER_NEAR_FIXED);
    uint32_t best = 0;
    float bestSq = NEAR_RANGE_SQ;
    for (uint32_t i = 0; i < ids.Count(); ++i) {
        const float* v = ManagerFindAgent(ids[i])->m_pos;
        float dx = v[0] - p[0], dy = v[1] - p[1], dz = v[2] - p[2];
        float sq = dx * dx + dy * dy + dz * dz;
        // Height counts here, unlike in FacingSearch. A view at exactly 200 units is accepted if
        // none was found before, and of two equally near the first stays.
        if (sq > bestSq || (best && sq == bestSq)) continue;
        best = ids[i];
        bestSq = sq;
    }
    return best;
}

// The stick's proximity search over one list: near views inside a 20-degree cone of the aim.
void AimProximity(uint32_t filter, Best* best) {
    const float* p = AvManagerFocusPoint();
    const Array<uint32_t>& ids = Candidates(p, NEAR_RANGE, (g_avSelect.filter & filter) | FILTER_NEAR_FIXED);
    for (uint32_t i = 0; i < ids.Count(); ++i) {
        const float* v = ManagerFindAgent(ids[i])->m_pos;
        float dx = v[0] - p[0], dy = v[1] - p[1], dz = v[2] - p[2];
        float sq = dx * dx + dy * dy + dz * dz;
        if (sq > NEAR_RANGE_SQ) continue;
        float dist = Root(sq);
        float a = std::fmax(0.0f, (NEAR_RANGE - dist) / NEAR_RANGE);
        float near = std::fmax(0.0f, (CLOSE - dist) / CLOSE);
        float flat = Root(dx * dx + dy * dy);
        float c = flat > 0 ? (dx / flat) * g_avSelect.aim[0] + (dy / flat) * g_avSelect.aim[1] : 0;
        float k = std::fmax(0.0f, (c - CONE_COS) / CONE_SPAN);
        float g = 1 - std::pow(1 - k, 5.0f);
        // Outside the cone g is 0 and the view still scores a * a; on the axis the near term
        // replaces it. At 84 units that is 0.58 * 0.58 = 0.34 against 0.75. The fifth power
        // saturates early: k = 0.5 already gives 0.97.
        float score = a * a + ((1 - (1 - near) * (1 - near)) - a * a) * g;
        if (score > best->score) {
            best->id = ids[i];
            best->score = score;
            best->facing = g;
        }
    }
}

// Starts the current target's bonus anew. Changes that reach AvSelectSet by another way leave the
// bonus time alone.
void Retarget(uint32_t manual, uint32_t automatic) {
    g_avSelect.retargetDelay = AV_SELECT_RETARGET_DELAY;
    AvSelectSet(manual, automatic);
}

void PointerUpdate() {
    uint32_t best = 0;
    if (AvManagerIsActive()) {
        if (g_avSelect.facing) {
            Best facing;
            FacingSearch(AvGetCameraDirection2D(), &facing);
            best = facing.id;
        }
        // Proximity is a fallback for when nothing was found by facing. With both searches off
        // best stays 0, which drops the automatic target.
        if (!best && g_avSelect.proximity) best = Nearest();
    }
    if (best != g_avSelect.automatic) Retarget(g_avSelect.manual, best);
}

bool ManualHeldNear() {
    if (g_avSelect.autoWithManual || !g_avSelect.manual) return false;
    CAgentData* view = ManagerFindAgent(g_avSelect.manual);
    if (!view) return false;
    const float* p = AvManagerFocusPoint();
    float dx = view->m_pos[0] - p[0], dy = view->m_pos[1] - p[1];
    return dx * dx + dy * dy < MANUAL_HOLD_SQ;
}

void GamepadUpdate(float elapsed) {
    Best best;
    // If the manual target is held, best stays empty and the automatic target is dropped below.
    if (AvManagerIsActive() && !ManualHeldNear()) {
        float aimSq = g_avSelect.aim[0] * g_avSelect.aim[0] + g_avSelect.aim[1] * g_avSelect.aim[1];
        // The initial aim of zero fails this test; once the stick was pushed, the stored aim has
        // about unit length.
        if (g_avSelect.facing && aimSq >= AIM_MIN_SQ) FacingSearch(g_avSelect.aim, &best);
        if (g_avSelect.proximity) {
            AimProximity(FILTER_NEAR, &best);
            // Continues with the same best, so a view from this list has to beat the facing search
            // and the first list.
            AimProximity(FILTER_NEAR_PAD, &best);
        }
    }
    // A pushed stick moves the manual target itself, and the automatic role is cleared. In the
    // facing search the 0.25 means within about 35 degrees of the aim.
    if (FeatureIsEnabled(AV_FEATURE_GAMEPAD_AUTO_TARGET_SWITCHING) && g_avSelect.aimActive &&
        best.facing >= SWITCH_FACING && g_avSelect.manual && best.id && best.id != g_avSelect.manual)
        Retarget(best.id, 0);
    else if (best.id != g_avSelect.automatic)
        Retarget(g_avSelect.manual, best.id);
    // Comes after Retarget because AvSelectSet resets this time when the secondary target changes,
    // and because it reads the new automatic target.
    if (g_avSelect.aimActive)
        g_avSelect.autoPreferTime = g_avSelect.automatic && best.facing >= SWITCH_FACING ? AUTO_PREFER_TIME : 0;
    else
        g_avSelect.autoPreferTime -= elapsed;
}

}  // namespace

void AvSelectAutoUpdate(float elapsed) {
    if (g_avSelect.mode == AV_AUTO_TARGET_GAMEPAD)
        GamepadUpdate(elapsed);
    else
        PointerUpdate();
}

void AvSelectUpdate(float elapsed) {
    // Reduced on each frame, also those without scoring, and stops at 0.
    g_avSelect.retargetDelay = elapsed < g_avSelect.retargetDelay ? g_avSelect.retargetDelay - elapsed : 0;
    g_avSelect.accumulated += elapsed;
    if (g_avSelect.countdown) {
        // From 2 the next frame leaves 1 and returns, and the one after finds 1 and scores. Two
        // frames of 16 ms thus reach the pass as 32 ms.
        uint32_t was = g_avSelect.countdown--;
        if (was != 1) return;
    }
    AvSelectAutoUpdate(g_avSelect.accumulated);
    g_avSelect.accumulated = 0;
    g_avSelect.countdown = 2;
    // The stick has to report its aim again before the next pass to count as active.
    g_avSelect.aimActive = false;
}

void AvSelectSetAimDirection(const float* aim) {
    float sq = aim[0] * aim[0] + aim[1] * aim[1];
    // A stick near its rest ends the activity but keeps the last direction, which the gamepad
    // searches go on using.
    if (sq < AIM_MIN_SQ) {
        g_avSelect.aimActive = false;
        return;
    }
    float r = sq;
    // Turns the squared length into about 1 / length: (0.3, 0.4) has 0.25, r is about 2, and the
    // aim becomes (0.6, 0.8).
    MathFastRecipSqrt(&r);
    g_avSelect.aim[0] = aim[0] * r;
    g_avSelect.aim[1] = aim[1] * r;
    g_avSelect.aimActive = true;
}
