/*
 * Turns timed keys into a camera position, look-at point and field of view. Keys are appended by
 * the Add methods; the Update methods then move each list's index to the last key that is due at
 * m_time, resolve that key and the next, and store the eased value in the m_camera fields, from
 * which GetCamera computes its output. ReadCamera has to run before a key of a START kind is
 * resolved, since such a key takes the m_...Start values. The Update methods read the key at their
 * index unchecked, so their list must not be empty.
 */
#include <cmath>
#include <limits>

#include "Base/Rtl/Log.h"
#include "Engine/Frame/Frame.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Cinematic/Cli/CiCli.h"
#include "Game/Cinematic/Cli/CiCliNeighbours.h"
#include "Game/Cinematic/Cli/CiCliScript.h"

// The cinematic camera: three lists of keys (angle around the look-at point, field of view,
// look-at point), each eased from its current key towards the next, and the game camera read
// once at the start so that the script can return to it.

namespace {

// Eased position between the current key's time c and the next one's n.
float CineFactor(float time, float c, float n, uint32_t nextFlags) {
    // Two keys at the same time count as arrived, which also avoids a division by zero. With keys
    // at 2 and 6 and time 3, t is 0.25; easing in makes it about 0.016, easing out about 0.63.
    float t = n == c ? 1.0f : (time - c) / (n - c);
    if (t < 0) t = 0;
    if (t > 1) t = 1;
    if (nextFlags & CINE_KEY_EASE_IN) t = t * t * t;
    else if (nextFlags & CINE_KEY_EASE_OUT) t = std::pow(t, 0.333f);
    return t;
}

float CineLerp(float a, float b, float t) { return a + t * (b - a); }

// A field of view outside 30 degrees to lim is the default.
float CineClampFov(float fov, float lim) { return fov < CINE_MIN_FOV || fov > lim ? CINE_DEFAULT_FOV : fov; }

}  // namespace

// Decodes a key's flag word b. Zero means a cut: the value jumps when the key's time comes.
// Otherwise the key is approached gradually, bits 1-2 choose the turn and bits 3-4 the easing. For
// an angle key, 0x0b gives INTERPOLATE, TURN_DOWN and EASE_IN. A track key ignores b.
uint32_t CineKeyFlags(uint32_t kind, uint32_t b) {
    if (kind == CINE_LOOK_AT_CHARACTER_TRACK) return CINE_KEY_FOLLOW | CINE_KEY_HOLD;
    uint32_t flags = 0;
    if (b) {
        flags = CINE_KEY_INTERPOLATE;
        if (kind == CINE_CAMERA_ANGLE || kind == CINE_CAMERA_ANGLE_START) {
            if ((b & 6) == 2) flags |= CINE_KEY_TURN_DOWN;
            else if ((b & 6) == 4 || (b & 6) == 6) flags |= CINE_KEY_TURN_UP;
        }
        // With both bits set easing out wins, just as turning up does above, so a key never
        // carries two opposite flags from here.
        if ((b & 0x18) == 8) flags |= CINE_KEY_EASE_IN;
        else if ((b & 0x18) == 0x10 || (b & 0x18) == 0x18) flags |= CINE_KEY_EASE_OUT;
    }
    if (kind == CINE_LOOK_AT_CHARACTER_FOLLOW) flags |= CINE_KEY_FOLLOW;
    return flags;
}

// Asks the game view for its camera (it fills in the three values it is handed). A query
// nobody answers leaves the camera at the origin looking along +x.
void CCineScript::ReadCamera() {
    constexpr float NONE = std::numeric_limits<float>::infinity();
    float position[3] = {NONE, NONE, NONE};
    float lookAt[3] = {NONE, NONE, NONE};
    float fov = NONE;
    CiCliCameraQueryMsg query = {position, lookAt, &fov};
    FrameBroadcastMsg(CI_CLI_MSG_CAMERA_QUERY, &query, nullptr);
    m_angleStart = CineAngle{};
    if (position[0] == NONE || lookAt[0] == NONE) {
        LogMsg(LOG_ERROR, u"Cinematic camera: the game camera did not answer; starting at the origin");
        for (int i = 0; i < 3; ++i) m_lookAtStart[i] = 0;
    } else {
        // The inverse of the sum in GetCamera, apart from m_heightOffset. A camera at (3, 0, -4)
        // looking at the origin gives distance 5, yaw 0 and pitch asin(0.8), from which GetCamera
        // gets back x = 3 and z = -4.
        float v[3] = {position[0] - lookAt[0], position[1] - lookAt[1], position[2] - lookAt[2]};
        float distance = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        m_angleStart.distance = distance;
        if (distance > 0) {
            // Straight above or below the look-at point the yaw has no direction: 0.
            if (v[0] || v[1]) m_angleStart.yaw = CineWrapAngle(std::atan2(v[1] / distance, v[0] / distance));
            float s = -v[2] / distance;
            // Rounding can push the quotient just past 1, where asin would return NaN.
            m_angleStart.pitch = CineWrapAngle(std::asin(s < -1 ? -1 : s > 1 ? 1 : s));
        }
        for (int i = 0; i < 3; ++i) m_lookAtStart[i] = lookAt[i];
    }
    m_fovStart = fov;
}

void CCineScript::AddCameraKey(float time, const CineEvent& e) {
    const CineParam* p = e.param;
    switch (e.kind) {
    case CINE_CAMERA_ANGLE:
        AddAngleKey(time, e.kind, CineKeyFlags(e.kind, p[3].u), CineAngle{p[0].f, p[1].f, p[2].f, p[3].u});
        break;
    // The zeros are placeholders: the kind tells UpdateAngle or PrepareAngles to put in the
    // starting angle later. Only the flag word is kept.
    case CINE_CAMERA_ANGLE_START:
        AddAngleKey(time, e.kind, CineKeyFlags(e.kind, p[3].u), CineAngle{0, 0, 0, p[3].u});
        break;
    case CINE_CAMERA_FOV: AddFovKey(time, e.kind, CineKeyFlags(e.kind, p[1].u), p[0].f, p[1].u); break;
    case CINE_CAMERA_FOV_START: AddFovKey(time, e.kind, CineKeyFlags(e.kind, p[1].u), 0, p[1].u); break;
    default:
        AddLookAtKey(time, e.kind, CineKeyFlags(e.kind, p[1].u), p[0].u, p[1].u, p[2].u, nullptr);
        break;
    }
}

// Keys must be added in time order: UpdateAngle stops at the first key that is not yet due and
// would not see an earlier one behind it. The other two lists have the same rule.
void CCineScript::AddAngleKey(float time, uint32_t kind, uint32_t flags, const CineAngle& angle) {
    m_angleKeys.push_back(CineAngleKey{time, kind, flags, angle});
}

void CCineScript::AddFovKey(float time, uint32_t kind, uint32_t flags, float fov, uint32_t flagWord) {
    m_fovKeys.push_back(CineFovKey{time, kind, flags, fov, flagWord});
}

void CCineScript::AddLookAtKey(float time, uint32_t kind, uint32_t flags, uint32_t token, uint32_t flagWord,
                               uint32_t token2, const float* position) {
    // Any position stored here is overwritten by ResolveLookAt unless flags already holds
    // CINE_KEY_RESOLVED.
    CineLookAtKey key = {time, kind, flags, token, flagWord, token2, {0, 0, 0}};
    if (position)
        for (int i = 0; i < 3; ++i) key.position[i] = position[i];
    m_lookAtKeys.push_back(key);
}

// Readies a pair of keys for plain interpolation of the yaw. The target yaw may end up a full turn
// outside the wrapped range, so that going straight from c to n turns the camera the chosen way.
void CCineScript::PrepareAngles(CineAngleKey& c, CineAngleKey& n) {
    for (CineAngleKey* key : {&c, &n}) {
        if (key->kind == CINE_CAMERA_ANGLE_START) {
            key->kind = CINE_CAMERA_ANGLE;
            key->angle = CineAngle{m_angleStart.distance, m_angleStart.yaw, m_angleStart.pitch, key->angle.flagWord};
        }
        // c may have been the target of the pair before and still carry its extra turn; the
        // comparisons below need both yaws wrapped.
        key->angle.yaw = CineWrapAngle(key->angle.yaw);
    }
    // Without a direction the camera turns the shorter way.
    if (!(n.flags & (CINE_KEY_TURN_DOWN | CINE_KEY_TURN_UP))) {
        // A gap of more than half a turn is shorter when crossed the other way round.
        float d = std::fabs(c.angle.yaw - n.angle.yaw);
        if (n.angle.yaw < c.angle.yaw) n.flags |= d <= CINE_PI ? CINE_KEY_TURN_DOWN : CINE_KEY_TURN_UP;
        else n.flags |= d <= CINE_PI ? CINE_KEY_TURN_UP : CINE_KEY_TURN_DOWN;
    }
    // From yaw 1 to yaw 3 turning down, the target becomes 3 - 6.283 = -3.283, and the yaw falls
    // by 4.283 instead of rising by 2.
    if ((n.flags & CINE_KEY_TURN_UP) && c.angle.yaw > n.angle.yaw) n.angle.yaw = (float)(n.angle.yaw + CINE_TWO_PI);
    else if ((n.flags & CINE_KEY_TURN_DOWN) && c.angle.yaw < n.angle.yaw) n.angle.yaw = (float)(n.angle.yaw - CINE_TWO_PI);
    c.flags |= CINE_KEY_RESOLVED;
    n.flags |= CINE_KEY_RESOLVED;
}

void CCineScript::UpdateAngle() {
    // A long frame may pass several keys; the last one due becomes current. The index stops at the
    // final key, which then holds for good.
    while (m_eventAngle + 1 < m_angleKeys.size() && m_angleKeys[m_eventAngle + 1].time <= m_time) {
        ++m_eventAngle;
        m_cameraAngle = m_angleKeys[m_eventAngle].angle;
    }
    CineAngleKey& c = m_angleKeys[m_eventAngle];
    if (!(c.flags & CINE_KEY_RESOLVED)) {
        if (c.kind == CINE_CAMERA_ANGLE_START) {
            c.kind = CINE_CAMERA_ANGLE;
            c.angle = CineAngle{m_angleStart.distance, m_angleStart.yaw, m_angleStart.pitch, c.angle.flagWord};
        }
        // The remaining flags describe the approach to this key, which is over once it is current,
        // so they can be dropped.
        c.flags = CINE_KEY_RESOLVED;
    }
    CineAngleKey* n = m_eventAngle + 1 < m_angleKeys.size() ? &m_angleKeys[m_eventAngle + 1] : nullptr;
    if (n && (n->flags & CINE_KEY_INTERPOLATE)) {
        if (!(n->flags & CINE_KEY_RESOLVED)) PrepareAngles(c, *n);
        float t = CineFactor(m_time, c.time, n->time, n->flags);
        m_cameraAngle = CineAngle{CineLerp(c.angle.distance, n->angle.distance, t), CineLerp(c.angle.yaw, n->angle.yaw, t),
                                  CineLerp(c.angle.pitch, n->angle.pitch, t), n->angle.flagWord};
    } else {
        m_cameraAngle = c.angle;
    }
}

// Unlike the angle keys, a starting key keeps its kind; the RESOLVED flag alone stops it from
// being filled in twice.
void CCineScript::ResolveFov(CineFovKey& key) {
    if (key.flags & CINE_KEY_RESOLVED) return;
    if (key.kind == CINE_CAMERA_FOV_START) key.fov = m_fovStart;
    key.flags |= CINE_KEY_RESOLVED;
}

void CCineScript::UpdateFov() {
    while (m_eventFov + 1 < m_fovKeys.size() && m_fovKeys[m_eventFov + 1].time <= m_time) {
        ++m_eventFov;
        m_cameraFov = m_fovKeys[m_eventFov].fov;
    }
    CineFovKey& c = m_fovKeys[m_eventFov];
    ResolveFov(c);
    CineFovKey* n = m_eventFov + 1 < m_fovKeys.size() ? &m_fovKeys[m_eventFov + 1] : nullptr;
    if (n && (n->flags & CINE_KEY_INTERPOLATE)) {
        ResolveFov(*n);
        m_cameraFov = CineLerp(c.fov, n->fov, CineFactor(m_time, c.time, n->time, n->flags));
    } else {
        m_cameraFov = c.fov;
    }
    // Checked after blending, so a key out of range still takes part in the blend with its own
    // value.
    m_cameraFov = CineClampFov(m_cameraFov, CINE_PI);
}

// Finds the point a key looks at. The current look-at is set first as a fallback: when a token or
// view is missing, the camera stays where it looks, and a key left without RESOLVED is tried again
// on the next update.
void CCineScript::ResolveLookAt(CineLookAtKey& key) {
    for (int i = 0; i < 3; ++i) key.position[i] = m_cameraLookAt[i];
    switch (key.kind) {
    case CINE_LOOK_AT_CHARACTER_FOLLOW:
    case CINE_LOOK_AT_CHARACTER_TRACK: {
        const CineBinding* binding = Binding(key.token);
        if (!binding) {
            LogMsg(LOG_ERROR, u"Character token %d unavailable for resolution", key.token);
            break;
        }
        if (!AvValidate(binding->agent)) break;  // tried again until the agent has a view
        AvGetPosition(binding->agent, key.position);
        key.position[2] -= 0.75f * AvGetHeight(binding->agent);
        key.flags |= CINE_KEY_RESOLVED;
        break;
    }
    case CINE_LOOK_AT_POSITION: {
        const float* point = PositionToken(key.token);
        if (!point) {
            LogMsg(LOG_ERROR, u"Position token %d unavailable for resolution", key.token);
            break;
        }
        for (int i = 0; i < 3; ++i) key.position[i] = point[i];
        key.flags |= CINE_KEY_RESOLVED;
        break;
    }
    case CINE_LOOK_AT_POSITION_RELATIVE: {
        const float* point = PositionToken(key.token);
        if (!point) {
            LogMsg(LOG_ERROR, u"Position token %d unavailable for resolution", key.token);
            break;
        }
        // Set before the binding is checked, so the bare point is used while the relative agent is
        // missing. That agent supplies only its height, not its position.
        for (int i = 0; i < 3; ++i) key.position[i] = point[i];
        const CineBinding* binding = Binding(key.token2);
        if (!binding) {
            LogMsg(LOG_ERROR, u"Relative token %d unavailable for resolution", key.token2);
            break;
        }
        if (!AvValidate(binding->agent)) break;
        key.position[2] -= AvGetHeight(binding->agent);
        key.flags |= CINE_KEY_RESOLVED;
        break;
    }
    case CINE_LOOK_AT_START:
        for (int i = 0; i < 3; ++i) key.position[i] = m_lookAtStart[i];
        key.flags |= CINE_KEY_RESOLVED;
        break;
    default:
        break;
    }
}

void CCineScript::UpdateLookAt() {
    while (m_eventLookAt + 1 < m_lookAtKeys.size() && m_lookAtKeys[m_eventLookAt + 1].time <= m_time) {
        // Each passed key is resolved in turn and written to m_cameraLookAt, because the next one
        // falls back on that value.
        CineLookAtKey& key = m_lookAtKeys[++m_eventLookAt];
        if (!(key.flags & CINE_KEY_RESOLVED)) ResolveLookAt(key);
        for (int i = 0; i < 3; ++i) m_cameraLookAt[i] = key.position[i];
    }
    CineLookAtKey& c = m_lookAtKeys[m_eventLookAt];
    constexpr uint32_t TRACK = CINE_KEY_FOLLOW | CINE_KEY_HOLD;
    // A track key, with both flags, is resolved on every update and so stays on a moving agent. A
    // key with FOLLOW alone is renewed only while it is the target below, and freezes once it is
    // current.
    if (!(c.flags & CINE_KEY_RESOLVED) || (c.flags & TRACK) == TRACK) ResolveLookAt(c);
    CineLookAtKey* n = m_eventLookAt + 1 < m_lookAtKeys.size() ? &m_lookAtKeys[m_eventLookAt + 1] : nullptr;
    // HOLD on the current key overrides the next key's interpolation: the look-at stays until the
    // next key is due, then jumps.
    if (!n || (c.flags & CINE_KEY_HOLD) || !(n->flags & CINE_KEY_INTERPOLATE)) {
        for (int i = 0; i < 3; ++i) m_cameraLookAt[i] = c.position[i];
    } else {
        if (!(n->flags & CINE_KEY_RESOLVED) || (n->flags & CINE_KEY_FOLLOW)) ResolveLookAt(*n);
        float t = CineFactor(m_time, c.time, n->time, n->flags);
        for (int i = 0; i < 3; ++i) m_cameraLookAt[i] = CineLerp(c.position[i], n->position[i], t);
    }
    if (n && (n->flags & CINE_KEY_INTERPOLATE)) m_flags |= CINE_SCRIPT_INTERPOLATE;
    else m_flags &= ~CINE_SCRIPT_INTERPOLATE;
}

void CCineScript::GetCamera(float position[3], float lookAt[3], float* fov, uint32_t* flags) {
    for (int i = 0; i < 3; ++i) lookAt[i] = m_cameraLookAt[i];
    float d = m_cameraAngle.distance;
    // Only the local distance is replaced; m_cameraAngle keeps its 0, so the line is logged on
    // each call until a key changes it.
    if (d == 0) {
        LogMsgA(LOG_ERROR,
                "Cinematic Camera: mission=%d, t=%g, lookAt=(%g,%g,%g) cam=(%g,%g,%d) lookAtStart=(%g,%g,%g), flags=%x",
                MissionCliGetMissionId(), (double)m_time, (double)lookAt[0], (double)lookAt[1], (double)lookAt[2],
                (double)m_cameraAngle.yaw, (double)m_cameraAngle.pitch, m_cameraAngle.flagWord, (double)m_lookAtStart[0],
                (double)m_lookAtStart[1], (double)m_lookAtStart[2], m_flags);
        d = 1;  // a camera on its look-at point has no direction
    }
    float y = m_cameraAngle.yaw, p = m_cameraAngle.pitch;
    position[0] = lookAt[0] + d * std::cos(p) * std::cos(y);
    position[1] = lookAt[1] + d * std::cos(p) * std::sin(y);
    // The offset moves the camera but not the look-at point, so it also alters the tilt of the
    // view.
    position[2] = lookAt[2] - d * std::sin(p) - m_heightOffset;
    *fov = CineClampFov(m_cameraFov, CINE_MAX_OUTPUT_FOV);
    if (m_flags & CINE_SCRIPT_INTERPOLATE) *flags |= 2;
}

void CCineScript::ClearKeys() {
    m_angleKeys.clear();
    m_fovKeys.clear();
    m_lookAtKeys.clear();
    m_hasAngle = m_hasFov = m_hasLookAt = false;
    m_eventAngle = m_eventFov = m_eventLookAt = 0;
}

// Passed keys are never looked at again.
void CCineScript::TrimKeys() {
    // Trimming waits for a batch, since each erase moves all the keys that remain. The current key
    // must survive as element 0: at index 70 of 100, 30 keys are left and the index becomes 0.
    // References to keys do not survive this.
    if (m_eventAngle >= CINE_TRIM) {
        m_angleKeys.erase(m_angleKeys.begin(), m_angleKeys.begin() + m_eventAngle);
        m_eventAngle = 0;
    }
    if (m_eventFov >= CINE_TRIM) {
        m_fovKeys.erase(m_fovKeys.begin(), m_fovKeys.begin() + m_eventFov);
        m_eventFov = 0;
    }
    if (m_eventLookAt >= CINE_TRIM) {
        m_lookAtKeys.erase(m_lookAtKeys.begin(), m_lookAtKeys.begin() + m_eventLookAt);
        m_eventLookAt = 0;
    }
}

// Puts the camera back to the one ReadCamera stored. CiCliGetCamera ends the cinematic once END is
// set and no timed events are left, so emptying m_timed keeps pending events from delaying that.
void CCineScript::StopCamera() {
    m_flags |= CINE_SCRIPT_END;
    ClearKeys();
    m_timed.clear();
    m_timedHead = 0;
    m_cameraAngle = m_angleStart;
    m_cameraFov = m_fovStart;
    for (int i = 0; i < 3; ++i) m_cameraLookAt[i] = m_lookAtStart[i];
}
