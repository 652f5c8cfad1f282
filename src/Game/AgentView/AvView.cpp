/*
 * Follows an agent's position and facing, seats its model on the ground, keeps its name label in
 * step with its flags and answers pick rays. UpdateFrame turns the heading, reads the position,
 * asks GroundHeight, then lets ComputeOrientation derive the axes for PlaceModel, so each step
 * relies on the ones before it. Label state is derived from m_flags: SetFlag hands the old and new
 * words to RefreshNameLabel, which broadcasts what changed. Base opacity and camera distance give
 * m_alpha, and a view whose m_alpha is zero cannot be picked.
 */
#include "Game/AgentView/AvView.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Math.h"
#include "Engine/Agent/AgApi.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Map/MapGround.h"
#include "Game/AgentView/AgentView.h"
#include "Engine/Text/Text.h"
#include "Game/AgentView/AvManager.h"
#include "Game/Const/ConstSkill.h"

namespace IAgentView {

namespace {

// Any one of these bits gives a full label at whatever distance; without them a label needs both
// NEAR and FILTER_B and is compact.
constexpr uint32_t LABEL_FULL_MASK =
    AV_FLAG_FILTER_A | AV_FLAG_SECONDARY | AV_FLAG_SELECTED | AV_FLAG_HIGHLIGHT | AV_FLAG_PICK_CANDIDATE;
constexpr float ONE_DEGREE = 0.017453292f;
// Radians a second of turning per radian still to go: half a turn left gives 20 rad/s, and below a
// quarter of pi the minimum rate takes over.
constexpr float TURN_GAIN = 6.3661976f;  // 20 / pi
constexpr float MIN_TURN_RATE = 5.0f;
constexpr float PI = std::numbers::pi_v<float>;
constexpr float PICK_MODEL_SLOPE = 0.01f;

void Post(uint32_t id, void* p1) { FrameBroadcastMsg(id, p1, nullptr); }

}  // namespace

bool AvLabelShown(uint32_t flags) {
    if (flags & AV_FLAG_SUSPENDED) return false;
    if (flags & LABEL_FULL_MASK) return true;
    return AvLabelCompact(flags);
}

bool AvLabelCompact(uint32_t flags) {
    if (flags & (AV_FLAG_SUSPENDED | LABEL_FULL_MASK | AV_FLAG_NO_COMPACT_LABEL)) return false;
    return (flags & AV_FLAG_NEAR) && (flags & AV_FLAG_FILTER_B);
}

// Highlight wins when a view is both highlighted and selected.
uint32_t AvLabelStyle(uint32_t flags) {
    if (flags & AV_FLAG_HIGHLIGHT) return 2;
    return (flags & AV_FLAG_SELECTED) ? 1 : 0;
}

CAgentData::CAgentData(uint32_t agentId, uint32_t type) : m_agentId(agentId), m_type(type) {
    // No real position equals infinity, so the first GroundHeight call is sure to query the map.
    m_groundQuery[0] = INFINITY;
    m_groundQuery[1] = INFINITY;
    int32_t noPlane = -1;
    // The plane is an integer kept bit for bit in a float slot; it must be copied out and compared
    // as an integer, since the bits of -1 read as a float are NaN.
    std::memcpy(&m_groundQuery[2], &noPlane, sizeof noPlane);
    m_groundQuery[3] = 0;
    if (!agentId) return;
    AgentPoint pos;
    AgentGetPosition(&pos, agentId);
    m_pos[0] = pos.x;
    m_pos[1] = pos.y;
    m_plane = (int32_t)pos.plane;
    float fx, fy;
    AgentGetFacingVector(&fx, &fy, agentId);
    // A zero vector has no direction to build the model's axes from, so the x axis stands in, as
    // in UpdateHeading.
    if (fx == 0 && fy == 0) fx = 1;
    m_facing[0] = fx;
    m_facing[1] = fy;
    m_heading = std::atan2(fy, fx);
    m_forward[0] = fx;
    m_forward[1] = fy;
    AgentGetMoveVector(&m_velocity[0], &m_velocity[1], agentId);
    if (!AvManagerIsActive()) m_flags |= AV_FLAG_SUSPENDED;
}

CAgentData::~CAgentData() {
    // The selection must have let go of the view first, or its list would keep a link into a
    // destroyed object.
    ASSERT_TEXT(!m_selectLink.IsLinked(), "!m_selectLink.IsLinked()");
    if (m_model) HandleClose(HandleOf(m_model));
    if (m_marker) HandleClose(m_marker);
    if (AvLabelShown(m_flags)) Post(AV_NOTIFY_LABEL_REMOVED, (void*)(uintptr_t)m_agentId);
    m_typeLink.Unlink();
}

int CAgentData::GetSelectStyle(int, SelectStyle* out) {
    out->color = 0;
    out->art = 2;
    return 0;
}

void CAgentData::GetNameText(NameText* name, NameText* secondary) {
    if (name) *name = {};
    if (secondary) *secondary = {};
}

int CAgentData::MatchFilter(uint32_t filterMask, float* outWeight) {
    if (outWeight) *outWeight = 0;
    // The result is the set of shared bits, so non-zero means a match: a filter of 1536 against a
    // gadget's 512 gives 512.
    return (int)(filterMask & m_type);
}

int CAgentData::HitTest(const float* rayOrigin, const float* rayDir, float* inOutDistance) {
    if (!m_alpha) return 0;
    float cylinder[3] = {m_pos[0], m_pos[1], Radius()};
    // With z growing downwards, the feet are at m_pos[2] and the head at the smaller value
    // m_pos[2] - Height().
    return AvUtilRayHitsCylinder(cylinder, m_pos[2] - Height(), m_pos[2], rayOrigin, rayDir, inOutDistance);
}

uint32_t CAgentData::SetFlag(uint32_t mask, bool on) {
    uint32_t oldFlags = m_flags;
    uint32_t newFlags = on ? (oldFlags | mask) : (oldFlags & ~mask);
    m_flags = newFlags;
    // m_flags is already updated here, so overrides of GetNameText called during the refresh see
    // the new state.
    if (newFlags != oldFlags) RefreshNameLabel(oldFlags, newFlags, false);
    return newFlags;
}

bool CAgentData::IsLabelCompact() const { return AvLabelCompact(m_flags); }

// Compares the label state of two flag words and posts a removal, an addition, a change or
// nothing. Pass force when the name itself may have changed, as equal style and compactness would
// otherwise end the call early.
void CAgentData::RefreshNameLabel(uint32_t oldFlags, uint32_t newFlags, bool force) {
    bool wasShown = AvLabelShown(oldFlags), shown = AvLabelShown(newFlags);
    if (wasShown && !shown) {
        Post(AV_NOTIFY_LABEL_REMOVED, (void*)(uintptr_t)m_agentId);
        return;
    }
    if (!shown) return;
    bool compact = AvLabelCompact(newFlags);
    if (!force && wasShown && AvLabelStyle(oldFlags) == AvLabelStyle(newFlags) && AvLabelCompact(oldFlags) == compact)
        return;
    NameText name = {}, secondary = {};
    bool highlighted = newFlags & AV_FLAG_HIGHLIGHT;
    GetNameText(&name, highlighted ? &secondary : nullptr);
    if (!name.text) return;
    bool selected = newFlags & AV_FLAG_SELECTED;
    // A non-zero kind forces the full form even in the compact state, but the colour below is
    // still compactColor then.
    uint32_t full = (name.kind || !compact || selected) ? 1 : 0;
    // The record is a local, so the address given to the broadcast is valid only until this
    // function returns.
    LabelNote note = {m_agentId,
                      full,
                      full,
                      name.text,
                      AvLabelStyle(newFlags),
                      (compact && !selected) ? name.compactColor : name.fullColor,
                      name.extra,
                      highlighted ? 0x100u : 0u,
                      secondary.text,
                      secondary.fullColor,
                      secondary.extra};
    Post(wasShown ? AV_NOTIFY_LABEL_CHANGED : AV_NOTIFY_LABEL_ADDED, &note);
}

void CAgentData::UpdateFrame(float elapsed) {
    bool turned = UpdateHeading(elapsed);
    AgentPoint pos;
    AgentGetPosition(&pos, m_agentId);
    bool moved = true;
    // Starts as the cached normal, for the frame in which the agent turns without moving and
    // GroundHeight is not called.
    float normal[3] = {m_groundNormal[0], m_groundNormal[1], m_groundNormal[2]};
    if (pos.x == m_pos[0] && pos.y == m_pos[1]) {
        // A stopped agent settles over two frames: the first clears the velocity and still counts
        // as moved, the next does nothing. On a plane other than 0 it counts as moved every frame,
        // which lets GroundHeight retry after a failed query.
        if (m_velocity[0] == 0 && m_velocity[1] == 0 && m_velocity[2] == 0 && pos.plane == 0) moved = false;
        else m_velocity[0] = m_velocity[1] = m_velocity[2] = 0;
    } else {
        float mx, my;
        AgentGetMoveVector(&mx, &my, m_agentId);
        // Averaging with the previous value smooths the speed: from rest, a steady 100 reads 50,
        // 75, 87.5 and so on.
        m_velocity[0] = (m_velocity[0] + mx) / 2;
        m_velocity[1] = (m_velocity[1] + my) / 2;
    }
    if (moved) {
        m_plane = (int32_t)pos.plane;
        m_pos[0] = pos.x;
        m_pos[1] = pos.y;
        float key[4] = {pos.x, pos.y, 0, 0};
        std::memcpy(&key[2], &m_plane, sizeof m_plane);
        m_pos[2] = GroundHeight(key, normal);
    }
    if ((moved || turned) && m_model) {
        ComputeOrientation(normal);
        PlaceModel();
    }
    const float* focus = AvManagerFocusPoint();
    float dx = m_pos[0] - focus[0], dy = m_pos[1] - focus[1], dz = m_pos[2] - focus[2];
    bool near = dx * dx + dy * dy + dz * dz < AV_NEAR_DISTANCE_SQ;
    if (near != ((m_flags & AV_FLAG_NEAR) != 0)) SetFlag(AV_FLAG_NEAR, near);
}

bool CAgentData::UpdateHeading(float elapsed) {
    float fx, fy;
    AgentGetFacingVector(&fx, &fy, m_agentId);
    if (fx == 0 && fy == 0) fx = 1;
    // m_facing holds the smoothed direction, and equals the agent's own vector once the snap below
    // has copied it; until then the turn goes on.
    if (fx == m_facing[0] && fy == m_facing[1]) {
        m_flags &= ~(AV_FLAG_TURN_POSITIVE | AV_FLAG_TURN_NEGATIVE);
        return false;
    }
    float target = std::atan2(fy, fx);
    // Wrapping the difference picks the shorter way round: from heading 3 to target -3 the raw -6
    // becomes about 0.28.
    float delta = target - m_heading;
    while (delta > PI) delta -= 2 * PI;
    while (delta < -PI) delta += 2 * PI;
    // Within a degree the exact vector is stored instead of a cosine and sine, whose rounding
    // could keep the equality test above from ever ending the turn.
    if (-ONE_DEGREE < delta && delta < ONE_DEGREE) {
        m_facing[0] = fx;
        m_facing[1] = fy;
        m_heading = target;
    } else {
        float rate = delta * TURN_GAIN;
        // With 1 radian left the rate is about 6.4 rad/s; with 0.5 left the gain gives 3.2, raised
        // to 5 so that the end of a turn does not crawl.
        rate = delta > 0 ? std::fmax(rate, MIN_TURN_RATE) : std::fmin(rate, -MIN_TURN_RATE);
        float step = elapsed * rate;
        // A long frame would otherwise overshoot the target. It also bounds the step to pi, so a
        // single wrap is enough for the heading.
        if (std::fabs(step) > std::fabs(delta)) step = delta;
        m_heading += step;
        AvUtilWrapAngle(&m_heading);
        m_facing[0] = std::cos(m_heading);
        m_facing[1] = std::sin(m_heading);
    }
    m_flags &= ~(AV_FLAG_TURN_POSITIVE | AV_FLAG_TURN_NEGATIVE);
    m_flags |= delta > 0 ? AV_FLAG_TURN_POSITIVE : AV_FLAG_TURN_NEGATIVE;
    return true;
}

// Returns the cached height unless x, y or plane changed. position[2] carries the plane's integer
// bits, not a height; outNormal may be null.
float CAgentData::GroundHeight(const float* position, float* outNormal) {
    int32_t plane;
    std::memcpy(&plane, &position[2], sizeof plane);
    int32_t keyPlane;
    std::memcpy(&keyPlane, &m_groundQuery[2], sizeof keyPlane);
    bool changed = position[0] != m_groundQuery[0] || position[1] != m_groundQuery[1] || plane != keyPlane;
    if (changed || (plane != 0 && (m_flags & AV_FLAG_NO_GROUND))) {
        MapPoint at = {position[0], position[1], (uint32_t)plane, 0};
        float altitude;
        MathVec3 normal;
        if (MapQueryAltitude(at, Radius() * 0.25f, &altitude, &normal)) {
            m_groundQuery[0] = position[0];
            m_groundQuery[1] = position[1];
            std::memcpy(&m_groundQuery[2], &plane, sizeof plane);
            m_flags &= ~AV_FLAG_NO_GROUND;
            m_groundNormal[0] = normal.x;
            m_groundNormal[1] = normal.y;
            m_groundNormal[2] = normal.z;
            // Smaller z is higher, so this seats the view one unit above the queried altitude.
            m_groundZ = altitude - 1;
        } else {
            // The key stays as it was, so the same new position is queried again next time;
            // meanwhile the last good height and normal are returned.
            m_flags |= AV_FLAG_NO_GROUND;
        }
    }
    if (outNormal) std::memcpy(outNormal, m_groundNormal, sizeof m_groundNormal);
    return m_groundZ;
}

// Upright views stand straight, others take the ground normal. Models with file flag 8 lean only
// along their facing: for normal (0.6, 0, -0.8), facing (1, 0) keeps that tilt, while facing (0,
// 1) gives (0, 0, -1), so they never roll sideways.
void CAgentData::ComputeOrientation(const float* normal) {
    float forward[3] = {m_facing[0], m_facing[1], 0};
    float up[3] = {0, 0, -1};
    if (!(m_flags & AV_FLAG_UPRIGHT)) {
        if (m_model && (ModelGetFileFlags(m_model) & 8)) {
            float lenSq = forward[0] * forward[0] + forward[1] * forward[1];
            float dot = (normal[0] * forward[0] + normal[1] * forward[1]) / lenSq;
            up[0] = dot * forward[0];
            up[1] = dot * forward[1];
            // Restores unit length with z pointing up; the clamp keeps rounding from handing the
            // root a negative number.
            up[2] = -std::sqrt(std::fmax(0.0f, 1 - up[0] * up[0] - up[1] * up[1]));
        } else {
            std::memcpy(up, normal, sizeof up);
        }
    }
    // forward = (up x forward) x up, so that it lies in the plane perpendicular to up.
    MathVec3 u = {up[0], up[1], up[2]}, f = {forward[0], forward[1], forward[2]}, side, rebuilt;
    Vec3Cross(&side, &u, &f);
    Vec3Cross(&rebuilt, &side, &u);
    float len = std::sqrt(rebuilt.x * rebuilt.x + rebuilt.y * rebuilt.y + rebuilt.z * rebuilt.z);
    // A facing parallel to up leaves nothing to normalise, so the previous forward vector is kept.
    if (len > 0) {
        m_forward[0] = rebuilt.x / len;
        m_forward[1] = rebuilt.y / len;
        m_forward[2] = rebuilt.z / len;
    }
    std::memcpy(m_up, up, sizeof up);
}

void CAgentData::PlaceModel() { ModelSetPosition(m_model, m_pos, m_forward, m_up); }

void CAgentData::GetVelocity(float* out) const {
    out[0] = m_velocity[0];
    out[1] = m_velocity[1];
    out[2] = m_velocity[2];
}

// A vertical ray has no ground direction: it meets no volume.
bool CAgentData::RayHitsVolume(const float* origin, const float* dir, float maxT, float spread) const {
    if (!m_alpha) return false;
    float denom = -(dir[0] * dir[0] + dir[1] * dir[1]);
    if (denom == 0) return false;
    // The ray parameter of the closest approach to the axis, seen from above: from (0, 0) along
    // (1, 0) to a view at (100, 5) it is 100.
    float t = ((origin[0] - m_pos[0]) * dir[0] + (origin[1] - m_pos[1]) * dir[1]) / denom;
    if (t > maxT) return false;
    // The ray is a cone that widens with t: a spread of 0.01 at t = 100 adds 1 unit to the radius
    // and to both ends of the height.
    float r = t * spread;
    float px = origin[0] + t * dir[0] - m_pos[0], py = origin[1] + t * dir[1] - m_pos[1];
    if (r + Radius() < std::sqrt(px * px + py * py)) return false;
    float z = origin[2] + t * dir[2];
    return z >= m_pos[2] - Height() - r && z <= m_pos[2] + r;
}

bool CAgentData::PickModel(HModel model, const float* origin, const float* dir, float* inOutT) const {
    if (!m_alpha || !(m_flags & AV_FLAG_ANIMATED)) return false;
    return ModelIntersectRay(model, origin, dir, PICK_MODEL_SLOPE, inOutT) != 0;
}

void CAgentData::SetModel(HModel model) {
    if (m_model) HandleClose(HandleOf(m_model));
    // The view holds a duplicate of its own, which it must give up itself; the caller's handle is
    // left alone. Null just drops the current model.
    m_model = model ? (HModel)HandleDup(HandleOf(model)) : nullptr;
    if (!m_model) return;
    for (uint32_t i = 0; i < 3; ++i) {
        float radius, top, bottom;
        ModelGetCylinder(m_model, i, &radius, &top, &bottom);
        // Extents are stored already scaled, which is why SetScale multiplies them by the ratio of
        // new to old.
        m_extent[2 * i] = radius * m_scale;
        m_extent[2 * i + 1] = (top - bottom) * m_scale;
    }
    float normal[3];
    float key[4] = {m_pos[0], m_pos[1], 0, 0};
    std::memcpy(&key[2], &m_plane, sizeof m_plane);
    // Placed at once, because UpdateFrame skips a still agent on plane 0 and would leave the new
    // model unplaced.
    m_pos[2] = GroundHeight(key, normal);
    ComputeOrientation(normal);
    PlaceModel();
    // FadeByDistance pushes opacity only when m_alpha changes, so a new model has to be given the
    // current value here.
    if (m_alpha != 255) ModelSetOpacity(m_model, m_alpha);
}

void CAgentData::ReleaseModel() {
    ASSERT_TEXT(m_model, "m_model");
    // The manager takes over the handle; clearing m_model keeps the destructor from closing it a
    // second time.
    AvManagerDeferRelease(HandleOf(m_model));
    m_model = nullptr;
}

void CAgentData::SetScale(float scale, bool applyToModel) {
    // Zero counts as 1, which also keeps the next call from dividing by zero. Going from scale 2
    // to 3 turns a radius of 40 into 60.
    if (scale == 0) scale = 1;
    for (float& extent : m_extent) extent *= scale / m_scale;
    m_scale = scale;
    if (applyToModel && m_model) ModelSetScale(m_model, scale);
}

void CAgentData::SetUpright(bool on) {
    if (on == ((m_flags & AV_FLAG_UPRIGHT) != 0)) return;
    SetFlag(AV_FLAG_UPRIGHT, on);
    if (!m_model) return;
    // The position is unchanged, so the cached normal still applies.
    ComputeOrientation(m_groundNormal);
    PlaceModel();
}

void CAgentData::FadeByDistance() {
    float d = AvCameraDistance(m_pos);
    if (d > AV_HIDE_DISTANCE) {
        if (m_alpha) {
            if (m_model) ModelSetOpacity(m_model, 0);
            m_alpha = 0;
        }
        return;
    }
    int32_t target = m_baseAlpha;
    // Raised before the distance fade, so even in this mode far views still fade out.
    if (AvManagerTestMode(AV_MODE_FULL_OPACITY) && !(m_flags & AV_FLAG_OWN_ALPHA)) target = 255;
    float fadeStart = AV_HIDE_DISTANCE - AV_FADE_BAND;
    if (d > fadeStart) {
        // Linear over the last 250 units: with a base of 200 at distance 4875, half the band is
        // used up and the target drops by 100 to 100.
        target -= (int32_t)std::lround((d - fadeStart) * (float)target / AV_FADE_BAND);
        if (target < 0) target = 0;
    }
    if ((uint8_t)target != m_alpha) {
        m_alpha = (uint8_t)target;
        if (m_model) ModelSetOpacity(m_model, m_alpha);
    }
}

bool CAgentData::FloatingAllowed() const {
    // Tests the base opacity, not the faded one, so a view inside the fade band still gets its
    // floating text.
    return AvManagerIsActive() && AvCameraDistance(m_pos) <= AV_HIDE_DISTANCE && m_baseAlpha >= 2;
}

void CAgentData::PostFloatingText(uint32_t kind, const char16_t* text, const uint32_t* color, uint32_t a, uint32_t b) {
    ASSERT_TEXT(text, "text");
    if (!FloatingAllowed()) return;
    uintptr_t note[6] = {m_agentId, kind, (uintptr_t)text, color ? *color : 0, a, b};
    Post(AV_NOTIFY_FLOAT_TEXT, note);
}

// The number and skill records share their notification: pointer-sized words, as the skill's
// carries its name.
void CAgentData::PostFloatingNumber(uint32_t a, uint32_t b, uint32_t c) {
    if (!FloatingAllowed()) return;
    uintptr_t note[11] = {m_agentId, c, 0, 0, 0, 0, 0, 0, b, a, 0};
    Post(AV_NOTIFY_FLOAT_NUMBER, note);
}

void CAgentData::PostFloatingSkill(uint32_t skill, uint32_t a, uint32_t b, uint32_t c) {
    // The range check must precede the ConstSkillGet lookup.
    if (!FloatingAllowed() || skill >= SKILLS) return;
    Array<char16_t> name;
    TextCodeFormatToBuffer(&name, ConstSkillGet(skill)->nameText, TEXT_PARAM_END);
    uintptr_t mode = AvGetFloatingTextMode() ? 2 : 1;
    // The note points into the local name buffer, so the text lasts only until this function
    // returns.
    uintptr_t note[11] = {m_agentId, c, (uintptr_t)name.Ptr(), 0, FLOATING_SKILL_KIND, 0, skill, mode, b, a, 0};
    Post(AV_NOTIFY_FLOAT_NUMBER, note);
}

void CAgentData::PostFloatingIcon(const char16_t* text, uint32_t b, uint32_t c, uint32_t d) {
    if (!FloatingAllowed()) return;
    uintptr_t note[10] = {m_agentId, d, (uintptr_t)text, b, c, 0, 0, 0, 0, 0};
    Post(AV_NOTIFY_FLOAT_ICON, note);
}

}  // namespace IAgentView

void AvUtilWrapAngle(float* angle) {
    // One step suffices for angles up to three pi either way: 3.5 becomes about -2.78.
    if (*angle > IAgentView::PI) *angle -= 2 * IAgentView::PI;
    else if (*angle < -IAgentView::PI) *angle += 2 * IAgentView::PI;
}

bool AvUtilRayHitsCylinder(const float* cylinder, float zMin, float zMax, const float* origin, const float* dir,
                           float* inOutT) {
    MathCircle circle = {cylinder[0], cylinder[1], cylinder[2]};
    MathVec2 start = {origin[0], origin[1]}, delta = {dir[0], dir[1]};
    float t0, t1;
    if (!MathIntersectLineCircle(&circle, &start, &delta, &t0, &t1)) return false;
    // Past this test at least one crossing lies within *inOutT, so storing the smaller one can
    // never raise it.
    if (t0 > *inOutT && t1 > *inOutT) return false;
    float z0 = origin[2] + t0 * dir[2], z1 = origin[2] + t1 * dir[2];
    // Rejects only when both crossings lie beyond the same end. With zMin -100 and zMax 0,
    // crossings at -120 and -80 pass through the top and count as a hit.
    if (z0 <= zMin && z1 <= zMin) return false;
    if (z0 >= zMax && z1 >= zMax) return false;
    *inOutT = t0 < t1 ? t0 : t1;
    return true;
}
