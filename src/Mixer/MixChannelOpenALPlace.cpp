// How an OpenAL voice sounds: gain and pitch of its sources, a 2-D voice's place in front of
// the listener, and a 3-D voice's position, velocity and distances. OpenAL attenuates by
// inverse distance itself; for the core's other rolloffs the voice stands one unit away in
// its direction and its gain carries the core's attenuation.
#include <cmath>

#include "Mixer/MixEax.h"
#include "Mixer/MixGroup.h"
#include "Mixer/MixOpenAL.h"
#include "Mixer/MixSystem.h"

namespace IMixer {

namespace {

// Where each source of a multichannel voice sits within the spread, by the voice's source
// count; a single source and the odd counts sit in the middle.
float OpenALSpreadOffset(int32_t count, int32_t i) {
    static const float s_two[] = {-0.5f, 0.5f};
    static const float s_four[] = {-0.5f, 0.5f, 0, 0};
    static const float s_six[] = {-0.25f, 0.25f, 0, 0, -0.5f, 0.5f};
    static const float s_eight[] = {-0.17f, 0.17f, 0, 0, -0.5f, 0.5f, -0.33f, 0.33f};
    switch (count) {
    case 2: return s_two[i & 1];
    case 4: return s_four[i & 3];
    case 6: return i < 6 ? s_six[i] : 0.0f;
    case 8: return s_eight[i & 7];
    default: return 0.0f;
    }
}

// `v` turned by `angle` radians about the axis through `centre` along the unit vector `axis`.
MixVector OpenALRotate(const MixVector& v, const MixVector& centre, const MixVector& axis, float angle) {
    float x = v.x - centre.x, y = v.y - centre.y, z = v.z - centre.z;
    float c = cosf(angle), s = sinf(angle);
    float dot = axis.x * x + axis.y * y + axis.z * z;
    float cx = axis.y * z - axis.z * y, cy = axis.z * x - axis.x * z, cz = axis.x * y - axis.y * x;
    return {centre.x + x * c + cx * s + axis.x * dot * (1 - c), centre.y + y * c + cy * s + axis.y * dot * (1 - c),
            centre.z + z * c + cz * s + axis.z * dot * (1 - c)};
}

// The listener's frame in left-handed terms (z ahead), whichever way the system counts z.
void OpenALFromListener(const MixListener& l, uint32_t initFlags, MixVector* position, MixVector* velocity) {
    const bool rightHanded = (initFlags & MIX_INIT_3D_RIGHTHANDED) != 0;
    auto lh = [rightHanded](MixVector v) {
        if (rightHanded) v.z = -v.z;
        return v;
    };
    const MixVector f = lh(l.m_forward), u = lh(l.m_up), p = lh(l.m_position);
    const MixVector r = {u.y * f.z - u.z * f.y, u.z * f.x - u.x * f.z, u.x * f.y - u.y * f.x};
    auto carry = [&](MixVector v, const MixVector& origin) {
        v = lh(v);
        return lh({origin.x + r.x * v.x + u.x * v.y + f.x * v.z, origin.y + r.y * v.x + u.y * v.y + f.y * v.z,
                   origin.z + r.z * v.x + u.z * v.y + f.z * v.z});
    };
    *position = carry(*position, p);
    *velocity = carry(*velocity, {0, 0, 0});
}

}  // namespace

MIX_RESULT ChannelOpenAL::SetVolume(float volume) {
    // With EAX the occlusion reaches the card through the reverb records instead.
    float gain = HardwareGain(volume, m_al->m_eaxLevel == OPENAL_EAX_NONE, (m_mode & MIX_MODE_3D) != 0);
    for (int32_t i = 0; i < m_sourceCount; ++i) m_al->m_api.alSourcef(m_sources[i]->m_name, AL_GAIN, gain);
    return MIX_OK;
}

MIX_RESULT ChannelOpenAL::SetFrequency(float frequency) {
    // The units deliver the sound at its own speed: the sources play faster or slower.
    float pitch = m_parent && m_parent->m_group ? m_parent->m_group->m_effectivePitch : 1.0f;
    float base = DefaultFrequency();
    float p = base > 0 ? frequency * pitch / base : 1.0f;
    for (int32_t i = 0; i < m_sourceCount; ++i) m_al->m_api.alSourcef(m_sources[i]->m_name, AL_PITCH, p);
    return MIX_OK;
}

MIX_RESULT ChannelOpenAL::SetPan(float pan, float) {
    if (m_mode & MIX_MODE_3D) return MIX_ERR_BAD_PARAM;
    float angle = pan * 0.5235988f;  // within 30 degrees of straight ahead
    for (int32_t i = 0; i < m_sourceCount; ++i)
        m_al->m_api.alSource3f(m_sources[i]->m_name, AL_POSITION, sinf(angle), 0.0f, -cosf(angle));
    return MIX_OK;
}

MIX_RESULT ChannelOpenAL::Set3DAttributes() {
    if (!(m_mode & MIX_MODE_3D) || !m_al || !m_parent) return MIX_ERR_BAD_PARAM;
    SystemI* sys = m_system;
    const ChannelI* c = m_parent;
    const bool relative = (m_mode & MIX_MODE_3D_HEAD_RELATIVE) != 0;
    MixVector position{0, 0, c->m_distance}, velocity{0, 0, 0};
    if (sys->m_listenerCount == 1) {
        position = {c->m_position3d[0], c->m_position3d[1], c->m_position3d[2]};
        velocity = {c->m_velocity3d[0], c->m_velocity3d[1], c->m_velocity3d[2]};
    }
    // The listener as the device has it; the origin when several listeners share the device.
    MixVector listener{0, 0, 0}, up{0, 1, 0};
    if (sys->m_listenerCount == 1) {
        listener = sys->m_listeners[0].m_position;
        up = sys->m_listeners[0].m_up;
        // Every 3-D source is placed in the world (AL_SOURCE_RELATIVE 0), so a head-relative
        // voice is carried there by the listener's own frame: x right, y up, z ahead.
        if (relative) OpenALFromListener(sys->m_listeners[0], sys->m_initFlags, &position, &velocity);
    }
    float reference = c->m_minDistance, maximum = c->m_maxDistance;
    const bool computed = ComputedRolloff();
    if (computed) {
        float dx = position.x - listener.x, dy = position.y - listener.y, dz = position.z - listener.z;
        float length = sqrtf(dx * dx + dy * dy + dz * dz);
        float scale = length > 0 ? 1.0f / length : 0.0f;
        position = {listener.x + dx * scale, listener.y + dy * scale, listener.z + dz * scale};
        reference = maximum = 1.0f;
    }
    if (!(sys->m_initFlags & MIX_INIT_3D_RIGHTHANDED)) {
        position.z = -position.z;
        velocity.z = -velocity.z;
        listener.z = -listener.z;
        up.z = -up.z;
    }
    if (computed || c->m_coneInside < 360.0f || c->m_coneOutside < 360.0f) SetVolume(c->m_volume);
    OpenALApi& al = m_al->m_api;
    for (int32_t i = 0; i < m_sourceCount; ++i) {
        MixVector at = position;
        float offset = OpenALSpreadOffset(m_sourceCount, i);
        if (m_spread != 0.0f && offset != 0.0f) at = OpenALRotate(position, listener, up, m_spread * offset * -0.017453292f);
        uint32_t s = m_sources[i]->m_name;
        al.alSource3f(s, AL_POSITION, at.x, at.y, at.z);
        al.alSource3f(s, AL_VELOCITY, velocity.x, velocity.y, velocity.z);
        al.alSourcef(s, AL_REFERENCE_DISTANCE, reference);
        al.alSourcef(s, AL_MAX_DISTANCE, maximum);
    }
    return MIX_OK;
}

MIX_RESULT ChannelOpenAL::Set3DMinMaxDistance() {
    if (!(m_mode & MIX_MODE_3D) || !m_al || !m_parent) return MIX_ERR_BAD_PARAM;
    for (int32_t i = 0; i < m_sourceCount; ++i) {
        m_al->m_api.alSourcef(m_sources[i]->m_name, AL_REFERENCE_DISTANCE, m_parent->m_minDistance);
        m_al->m_api.alSourcef(m_sources[i]->m_name, AL_MAX_DISTANCE, m_parent->m_maxDistance);
    }
    return MIX_OK;
}

MIX_RESULT ChannelOpenAL::Set3DOcclusion(float direct, float reverb) {
    if (m_al->m_eaxLevel == OPENAL_EAX_NONE) return m_parent ? SetVolume(m_parent->m_volume) : MIX_OK;
    return EaxApplyOcclusion(this, direct, reverb);
}

}  // namespace IMixer
