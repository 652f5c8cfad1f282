// A channel's per-update work: occlusion movement, the end delay, 3-D distance, cone and
// doppler, its place in the priority list, and its sync points.
#include <cfloat>
#include <cmath>

#include "Mixer/MixChannel.h"
#include "Mixer/MixGeometry.h"
#include "Mixer/MixGroup.h"
#include "Mixer/MixSound.h"
#include "Mixer/MixSystem.h"

namespace IMixer {

// The negated comparison sends a NaN to lo as well, so a bad distance or gain comes out as the
// lower bound instead of spreading.
static float Channel3DClamp(float v, float lo, float hi) { return !(v > lo) ? lo : v > hi ? hi : v; }

// Targets come first, then the easing, the distance and cone gains, and last the voices and the
// list place, since each step reads what the one before it stored. A channel still being set up,
// or one without voices, is left untouched.
MIX_RESULT ChannelI::Update(uint32_t elapsedMs) {
    if (m_flags & CHANNEL_SETTING_UP) return MIX_OK;
    if (!m_realCount) return MIX_OK;
    bool listenerMoved = false;
    for (int32_t i = 0; i < m_system->m_listenerCount; ++i) listenerMoved |= m_system->m_listeners[i].m_moved;
    // A voice just set up (started, still paused) takes its occlusion at once; otherwise
    // it eases towards what the world blocks.
    ChannelReal* first = m_real[0];
    const uint32_t fresh = CHANNELREAL_PLAYING | CHANNELREAL_PAUSED;
    // Both bits must be set: a voice that is merely paused or merely playing does not count as
    // fresh.
    bool justSetUp = (first->m_flags & fresh) == fresh;
    OcclusionManager* world = m_system->m_geometry;
    // The world query is skipped unless the channel, the geometry or a listener changed or the
    // voice is fresh. The last targets stay in force meanwhile, so the easing below can go on
    // without a new query.
    if (world && Is3D() && !(first->m_mode & MIX_MODE_3D_IGNORE_GEOMETRY) &&
        ((m_flags & CHANNEL_3D_CHANGED) || world->m_changed || listenerMoved || justSetUp)) {
        const MixListener& l = m_system->m_listeners[0];
        MixVector at = {m_position3d[0], m_position3d[1], m_position3d[2]};
        // A head-relative position is an offset from the listener, so it is moved into world space
        // before it is tested against the geometry. Listener 0 alone decides occlusion.
        if (first->m_mode & MIX_MODE_3D_HEAD_RELATIVE)
            at = {at.x + l.m_position.x, at.y + l.m_position.y, at.z + l.m_position.z};
        world->Query(l.m_position, at, &m_targetDirect, &m_targetReverb);
    }
    if (Is3D() && justSetUp && (m_directOcclusion != m_targetDirect || m_reverbOcclusion != m_targetReverb)) {
        Set3DOcclusion(m_targetDirect, m_targetReverb, false);
    } else if (Is3D() && elapsedMs && (m_directOcclusion != m_targetDirect || m_reverbOcclusion != m_targetReverb)) {
        // Occlusion moves 0.002 per millisecond: a 20 ms update shifts it by 0.04, and a full
        // swing from 0 to 1 takes 500 ms. The lambda stops at the target, so a long update cannot
        // overshoot it.
        float step = 0.002f * (float)elapsedMs;
        auto toward = [step](float now, float target) {
            return now < target ? (now + step > target ? target : now + step)
                                : (now - step < target ? target : now - step);
        };
        Set3DOcclusion(toward(m_directOcclusion, m_targetDirect), toward(m_reverbOcclusion, m_targetReverb), false);
    }
    // The comparison comes before the subtraction because the counter is unsigned and would wrap
    // below zero.
    if (m_endDelayMs) m_endDelayMs = elapsedMs >= m_endDelayMs ? 0 : m_endDelayMs - elapsedMs;
    // Compute3D has to run before the voices' Update3D, so that they find this update's gains and
    // pitch. The first error is kept for the caller, but the remaining voices are still updated.
    MIX_RESULT result = Compute3D(elapsedMs);
    for (int32_t i = 0; i < m_realCount; ++i) {
        MIX_RESULT r = m_real[i]->Update3D();
        if (result == MIX_OK) result = r;
    }
    // Points are fired from the position the voices hold before their own Update below, which may
    // move it on or end the voice.
    FireSyncPoints(true);
    for (int32_t i = 0; i < m_realCount; ++i)
        if (!(m_real[i]->m_flags & CHANNELREAL_STOPPED)) m_real[i]->Update(elapsedMs);
    // The changed flag is cleared at the very end because the occlusion query and Compute3D both
    // test it earlier in the same update.
    if ((m_flags & CHANNEL_3D_CHANGED) || listenerMoved) {
        Resort();
        m_flags &= ~CHANNEL_3D_CHANGED;
    }
    return result;
}

// The gain at `distance` by the channel's rolloff.
static float ChannelRolloff(const ChannelI* c, uint32_t mode, float distance) {
    SystemI* sys = c->m_system;
    float gain;
    // A system-wide callback wins over the channel's own rolloff mode. Its answer still goes
    // through the clamp to 0..1 at the end.
    if (sys->m_rolloffCallback) {
        gain = sys->m_rolloffCallback(c->m_handle, distance);
    } else if (mode & MIX_MODE_3D_CUSTOM_ROLLOFF) {
        const MixVector* p = c->m_rolloffPoints;
        int32_t n = c->m_rolloffCount;
        gain = 1.0f;
        if (n > 0 && p) {
            // The curve must be sorted by ascending x. Beyond the last point its gain holds, and
            // nearer than the first the gain stays 1.
            if (distance >= p[n - 1].x) {
                gain = p[n - 1].y;
            } else if (distance >= p[0].x) {
                for (int32_t i = 1; i < n; ++i) {
                    if (distance > p[i].x) continue;
                    // Linear interpolation in the first segment that reaches the distance: with
                    // points (10, 1.0) and (20, 0.5), distance 15 gives t = 0.5 and a gain of
                    // 0.75.
                    float t = (distance - p[i - 1].x) / (p[i].x - p[i - 1].x);
                    gain = p[i - 1].y + (p[i].y - p[i - 1].y) * t;
                    break;
                }
            }
        }
    } else {
        float lo = c->m_minDistance, hi = c->m_maxDistance;
        float d = Channel3DClamp(distance, lo, hi);
        if (mode & MIX_MODE_3D_LINEAR_ROLLOFF) {
            // With a range of 10 to 110, distance 35 gives 75 / 100 = 0.75. Equal limits would
            // divide by zero, so they mean full gain.
            gain = hi == lo ? 1.0f : (hi - d) / (hi - lo);
        } else {
            // The scale stretches just the part beyond the minimum distance, and applies to this
            // inverse curve alone. With minimum 1, distance 4 and scale 2, d becomes 7 and the
            // gain 1/7 instead of 1/4.
            if (sys->m_rolloffScale != 1.0f) d = lo + (d - lo) * sys->m_rolloffScale;
            if (d < 0.000001f) d = 0.000001f;
            gain = lo / d;
        }
    }
    return Channel3DClamp(gain, 0, 1);
}

MIX_RESULT ChannelI::Compute3D(uint32_t elapsedMs) {
    if (!Is3D()) return MIX_OK;
    SystemI* sys = m_system;
    bool listenerMoved = false;
    for (int32_t i = 0; i < sys->m_listenerCount; ++i) listenerMoved |= sys->m_listeners[i].m_moved;
    // With nothing moved, the stored distance, gains and doppler pitch remain valid and are left
    // alone.
    if (!(m_flags & CHANNEL_3D_CHANGED) && !listenerMoved) return MIX_OK;
    uint32_t mode = m_real[0]->m_mode;
    bool headRelative = (mode & MIX_MODE_3D_HEAD_RELATIVE) != 0;
    bool rightHanded = (sys->m_initFlags & MIX_INIT_3D_RIGHTHANDED) != 0;
    float nearest = FLT_MAX, rel[3] = {};
    float distanceGain = m_distanceGain;
    for (int32_t i = 0; i < sys->m_listenerCount; ++i) {
        const MixListener& l = sys->m_listeners[i];
        float r[3] = {m_position3d[0], m_position3d[1], m_position3d[2]};
        if (!headRelative) {
            r[0] -= l.m_position.x;
            r[1] -= l.m_position.y;
            r[2] -= l.m_position.z;
        }
        // z is negated here and again in the cone orientation below, so the dot product is taken
        // in one handedness. The two must change together.
        if (rightHanded) r[2] = -r[2];
        float d = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
        // The nearest listener decides distance, gain and cone direction. On a tie the lower index
        // wins.
        if (d < nearest) {
            nearest = d;
            m_distance = d;
            rel[0] = r[0];
            rel[1] = r[1];
            rel[2] = r[2];
            distanceGain = ChannelRolloff(this, mode, d);
        }
    }
    float coneGain = 1.0f;
    if (m_coneInside < 360.0f || m_coneOutside < 360.0f) {
        float angle = 0.0f;
        // At zero distance there is no direction to divide out, so the angle stays 0.
        if (m_distance > 0) {
            float o[3] = {m_coneOrientation[0], m_coneOrientation[1], m_coneOrientation[2] * (rightHanded ? -1.0f : 1.0f)};
            float dot = (o[0] * rel[0] + o[1] * rel[1] + o[2] * rel[2]) / m_distance;
            // rel points from the listener to the channel, so a cone aimed straight at the
            // listener gives dot = -1 and c = 1. That maps to 0, sideways to 180 and facing away
            // to 360, the scale of full cone angles that the two limits use.
            float c = Channel3DClamp(-dot, -1, 1);
            angle = (1.0f - c) * 180.0f;
        }
        if (angle <= m_coneInside) coneGain = 1.0f;
        else if (angle >= m_coneOutside) coneGain = m_coneOutsideVolume;
        else {
            // With limits 90 and 180, angle 135 gives t = 0.5, so an outside volume of 0.2 yields
            // 0.6. The branches above guarantee that the divisor is positive here.
            float t = (angle - m_coneInside) / (m_coneOutside - m_coneInside);
            coneGain = (1.0f - t) + t * m_coneOutsideVolume;
        }
    }
    float pitch = m_dopplerPitch;
    float doppler = sys->m_dopplerScale * m_dopplerLevel;
    // Doppler needs one closing speed, so it is worked out just for a single listener.
    if (sys->m_listenerCount == 1 && doppler > 0) {
        const MixListener& l = sys->m_listeners[0];
        // An elapsed time of zero would divide by zero below, so it and gaps over a second are
        // replaced by one second.
        float dt = elapsedMs >= 1 && elapsedMs <= 1000 ? (float)elapsedMs * 0.001f : 1.0f;
        float p[3];
        for (int32_t k = 0; k < 3; ++k) p[k] = m_position3d[k] - dt * m_velocity3d[k];
        if (!headRelative) {
            p[0] -= l.m_position.x - dt * l.m_velocity.x;
            p[1] -= l.m_position.y - dt * l.m_velocity.y;
            p[2] -= l.m_position.z - dt * l.m_velocity.z;
        }
        float previous = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        float speed = 340.0f * sys->m_distanceFactor;
        // Speed is the change in distance over dt, with both ends stepped back along their
        // velocities. Receding at 34 units a second with factors of 1 gives (340 - 34) / 340 =
        // 0.9. The floor keeps the pitch positive for very fast departures.
        pitch = (speed - ((m_distance - previous) / dt) * doppler) / speed;
        if (pitch < 0.000001f) pitch = 0.000001f;
    }
    m_distanceGain = distanceGain;
    m_coneGain = coneGain;
    m_dopplerPitch = pitch;
    return MIX_OK;
}

// Priority dominates and audibility orders channels within it. For audibility from 0 to 1,
// priority 128 covers 128128 to 129128 and 129 starts at 129129, so the bands do not overlap. A
// louder channel gets the smaller key and stands earlier.
uint32_t ChannelI::SortKey() {
    float audibility = 0;
    GetAudibility(&audibility, false);
    return (uint32_t)((int64_t)m_priority * 1001 - (int64_t)(audibility * 1000.0f) + 1000);
}

MIX_RESULT ChannelI::Resort(bool evenWhileSettingUp) {
    if ((m_flags & CHANNEL_SETTING_UP) && !evenWhileSettingUp) return MIX_OK;
    if (!m_realCount) return MIX_OK;
    SystemI* sys = m_system;
    MIX_RESULT result = MIX_OK;
    float audibility = 0;
    GetAudibility(&audibility, false);
    bool quiet = (sys->m_initFlags & MIX_INIT_VOL0_BECOMES_VIRTUAL) && audibility <= sys->m_virtualVolume;
    if (quiet && Is3D()) {
        // A blocked direct path with a reverb path that still carries sound stays real.
        float direct = m_directGain * (m_group ? m_group->m_directFactor : 1.0f);
        float reverb = (1.0f - m_reverbOcclusion) * (m_group ? m_group->m_reverbFactor : 1.0f);
        if (direct == 0 && reverb > 0) quiet = false;
    }
    if (quiet) {
        bool isVirtual = false;
        m_real[0]->IsVirtual(&isVirtual);
        // The flag is set even when the voice is virtual already, so it records that silence keeps
        // the channel virtual. An error from ForceVirtual is returned, but the list is still
        // brought up to date.
        if (!(m_flags & CHANNEL_FORCED_VIRTUAL) && !isVirtual) result = ForceVirtual();
        m_flags |= CHANNEL_FORCED_VIRTUAL;
    } else {
        m_flags &= ~CHANNEL_FORCED_VIRTUAL;
    }
    uint32_t key = SortKey();
    // An unchanged key keeps its place. Otherwise the link is taken out before the walk, so the
    // channel is not compared with itself, and it goes in behind others with an equal key.
    if (key != m_sortKey || !m_sortLink.IsLinked()) {
        m_sortKey = key;
        m_sortLink.Unlink();
        MixLink* list = &sys->m_priorityChannels;
        MixLink* before = list->m_next;
        while (before != list && before->Owner<ChannelI>()->m_sortKey <= key) before = before->m_next;
        before->InsertBefore(&m_sortLink);
    }
    return result;
}

// In a sentence, a point counts just while the entry being played uses the point's subsound. An
// entry index outside the sentence counts for nothing.
static bool ChannelPointCounts(const ChannelI* c, const SoundI* sound, const MixSyncPoint* p) {
    if (!sound->m_sentence) return true;
    int32_t entry = c->m_real[0]->m_sentenceEntry;
    return entry >= 0 && entry < sound->m_sentenceCount && p->m_subsound == sound->m_sentence[entry].m_subsound;
}

// m_syncAt marks the next point not yet passed, or the list head once the end is reached. Without
// callbacks the cursor still advances, so the skipped points do not fire later.
MIX_RESULT ChannelI::FireSyncPoints(bool callbacks) {
    if (!m_realCount) return MIX_OK;
    SoundI* sound = CurrentSound();
    if (!sound || sound->m_syncCount == 0) return MIX_OK;
    MixLink* head = &sound->m_syncPoints;
    if (!m_syncAt) m_syncAt = head->m_next;
    uint32_t position = 0;
    if (m_real[0]->GetPosition(&position, MIX_UNIT_PCM) != MIX_OK) return MIX_OK;
    MixChannelCallback callback = callbacks ? m_callbacks[MIX_CALLBACK_SYNC_POINT] : nullptr;
    auto fire = [&](MixLink* l) {
        const MixSyncPoint* p = l->Owner<MixSyncPoint>();
        if (callback && ChannelPointCounts(this, sound, p))
            callback(m_handle, MIX_CALLBACK_SYNC_POINT, m_callbackData[MIX_CALLBACK_SYNC_POINT], (uint32_t)p->m_number, 0);
    };
    MixLink* l = m_syncAt;
    if (m_frequency >= 0) {
        if (position < m_syncCheckPosition) {  // looped: the rest of the list, then from the start
            for (; l != head; l = l->m_next) fire(l);
            l = head->m_next;
        }
        // The comparison is strict: at position 500 a point at 100 fires, while one at exactly 500
        // waits for a later update.
        for (; l != head && l->Owner<MixSyncPoint>()->m_offset < position; l = l->m_next) fire(l);
    } else {
        if (position > m_syncCheckPosition) {
            for (; l != head; l = l->m_prev) fire(l);
            l = head->m_prev;
        }
        for (; l != head && l->Owner<MixSyncPoint>()->m_offset > position; l = l->m_prev) fire(l);
    }
    m_syncAt = l;
    m_syncCheckPosition = position;
    return MIX_OK;
}

// Sets the cursor for the current position without firing anything. Storing the position too keeps
// a jump backwards from looking like a loop in FireSyncPoints.
void ChannelI::FindSyncPoint() {
    SoundI* sound = CurrentSound();
    if (!m_realCount || !sound || sound->m_syncCount == 0) return;
    MixLink* head = &sound->m_syncPoints;
    uint32_t position = 0;
    m_real[0]->GetPosition(&position, MIX_UNIT_PCM);
    MixLink* l;
    if (m_frequency >= 0) {
        for (l = head->m_next; l != head && l->Owner<MixSyncPoint>()->m_offset < position; l = l->m_next) {
        }
    } else {
        for (l = head->m_prev; l != head && l->Owner<MixSyncPoint>()->m_offset > position; l = l->m_prev) {
        }
    }
    m_syncAt = l;
    m_syncCheckPosition = position;
}

}  // namespace IMixer
