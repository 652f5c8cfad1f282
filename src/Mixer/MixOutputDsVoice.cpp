// Hardware voices of the DirectSound output: each plays a duplicate of its sample's buffer,
// or the buffer itself for a sample played directly, and turns the core channel's volume,
// pan, frequency and 3-D state into the device's millibels, hertz and 3-D parameters.
// 3-D settings go deferred and the output commits them once per update, so the device
// sees one consistent 3-D frame; a voice not started yet or paused sends them at once.
#include <cmath>

#include "Mixer/MixEax.h"
#include "Mixer/MixGroup.h"
#include "Mixer/MixOutputDs.h"

namespace IMixer {

namespace {

// Drives one DirectSound buffer per voice. SetupSound obtains the buffer and, for a 3-D voice, its
// 3-D interface; Start and SetPaused play it, the setters send it the channel's state, and Stop
// hands everything back. A null m_buffer means there is nothing to play, and a non-null m_buffer3d
// marks a 3-D voice. The reserved and paused bits in m_flags decide whether 3-D changes go out at
// once and what IsPlaying reports. OpenProperties adds the property set that the reverb methods
// use, and Stop releases it as well.
int32_t DsConeMillibels(float v) {
    // Keeps the logarithm away from zero and joins up with the curve, since 2000 * log10(0.00001)
    // is -10000. A volume of 0.5 gives about -602.
    if (v < 0.00001f) return -10000;
    if (v > 0.9999f) return 0;
    return (int32_t)(2000.0f * log10f(v));
}

}  // namespace

MIX_RESULT ChannelDSound::Init(int32_t index, SystemI* system, Output* output, DSPI* target) {
    MIX_RESULT r = ChannelReal::Init(index, system, output, target);
    m_buffer = nullptr;
    m_buffer3d = nullptr;
    m_properties = nullptr;
    // Without an output the voice has no device data, and SetupSound refuses it.
    m_ds = output ? (OutputDSound*)output->m_state.m_pluginData : nullptr;
    // Starting limits, which SetupSound replaces with the output's own for a hardware-located
    // sample.
    m_minFrequency = 100.0f;
    m_maxFrequency = 200000.0f;
    return r;
}

// Gives null when no sound is set or the sound is not a hardware sample, so callers must test the
// result.
SampleDSound* ChannelDSound::PlayedSample() const { return dynamic_cast<SampleDSound*>(m_sound); }

uint32_t ChannelDSound::ApplyMode() {
    if (m_flags & (CHANNELREAL_RESERVED | CHANNELREAL_PAUSED)) return DS_3D_IMMEDIATE;
    // Tells the output that deferred settings are waiting. Because of this side effect, ApplyMode
    // belongs right where a setting is sent.
    if (m_ds) m_ds->m_deferredCommit = true;
    return DS_3D_DEFERRED;
}

// A deferred-location buffer is told at each play whether to use hardware or software.
uint32_t ChannelDSound::PlayFlags() const {
    SampleDSound* sample = PlayedSample();
    uint32_t flags = DS_PLAY_LOC_HARDWARE;
    if (sample && (sample->m_mode & MIX_DS_MODE_DIRECT)) flags = 0;  // its location is fixed already
    else if (m_softwareLocated) flags = DS_PLAY_LOC_SOFTWARE;
    // Both loop modes map to the device's one looping flag, and a loop count of zero plays the
    // sound through once.
    if ((m_mode & (MIX_MODE_LOOP_NORMAL | MIX_MODE_LOOP_BIDI)) && m_loopCount != 0) flags |= DS_PLAY_LOOPING;
    return flags;
}

// Takes the buffer first, then lets the base class set up, then fills the 3-D parameters. A
// failure after the first step leaves m_buffer set, and Stop gives it back.
MIX_RESULT ChannelDSound::SetupSound(SoundI* sound) {
    SampleDSound* sample = dynamic_cast<SampleDSound*>(sound);
    if (!sample || !sample->m_buffer) return MIX_ERR_BAD_PARAM;
    if (!m_ds || !m_output) return MIX_ERR_NOT_INITIALISED;
    // A direct voice borrows the sample's own buffer. Any other voice gets a duplicate, which
    // shares the sound data but has its own cursor and settings, so one sample can sound on
    // several voices.
    const bool direct = (sample->m_mode & MIX_DS_MODE_DIRECT) != 0;
    if (direct) {
        m_buffer = sample->m_buffer;
    } else if (!m_ds->m_device || m_ds->m_device->DuplicateSoundBuffer(sample->m_buffer, &m_buffer) != DS_OK) {
        m_buffer = nullptr;
        return MIX_ERR_OUTPUT_DRIVER;
    }
    m_softwareLocated = sample->m_softwareLocated;
    if (!m_softwareLocated) {
        m_minFrequency = m_ds->m_minFrequency;
        m_maxFrequency = m_ds->m_maxFrequency;
    }
    MIX_RESULT r = ChannelReal::SetupSound(sound);
    if (r != MIX_OK) return r;
    // A voice outside the 3-D pool, or without a 3-D mode, is finished here with m_buffer3d still
    // null.
    if (m_pool != m_output->m_pool3d || !(m_mode & MIX_MODE_3D)) return MIX_OK;
    if (direct) {
        m_buffer3d = sample->m_buffer3d;
    } else {
        void* buffer3d = nullptr;
        if (m_buffer->QueryInterface(DS_IID_3D_BUFFER, &buffer3d) != DS_OK) return MIX_ERR_OUTPUT_DRIVER;
        m_buffer3d = (Ds3DBuffer*)buffer3d;
    }
    // A direct sample that was not created as 3-D has no interface to lend.
    if (!m_buffer3d) return MIX_ERR_OUTPUT_DRIVER;
    Ds3DBufferParams p = {};
    p.size = 64;
    // Reading the current values first keeps those not set below, such as position and velocity.
    if (m_buffer3d->GetAllParameters(&p) != DS_OK) return MIX_ERR_OUTPUT_DRIVER;
    // The device's axes are left-handed, so right-handed coordinates have their z negated: (1, 2,
    // 3) is sent as (1, 2, -3).
    const float sign = (m_system->m_initFlags & MIX_INIT_3D_RIGHTHANDED) ? -1.0f : 1.0f;
    if (ChannelI* c = m_parent) {
        p.minDistance = c->m_minDistance;
        p.maxDistance = c->m_maxDistance;
        p.insideConeAngle = (uint32_t)c->m_coneInside;
        p.outsideConeAngle = (uint32_t)c->m_coneOutside;
        p.coneOutsideVolume = DsConeMillibels(c->m_coneOutsideVolume);
        p.coneOrientation = {c->m_coneOrientation[0], c->m_coneOrientation[1], c->m_coneOrientation[2] * sign};
    }
    p.mode = (m_mode & MIX_MODE_3D_HEAD_RELATIVE) ? DS_3D_MODE_HEAD_RELATIVE : DS_3D_MODE_NORMAL;
    // Sent at once, so the parameters are in place before the voice is started.
    return m_buffer3d->SetAllParameters(&p, DS_3D_IMMEDIATE) == DS_OK ? MIX_OK : MIX_ERR_OUTPUT_DRIVER;
}

MIX_RESULT ChannelDSound::Start() {
    // A voice started while paused succeeds without playing; SetPaused(false) plays it later.
    if (m_flags & CHANNELREAL_PAUSED) return MIX_OK;
    if (!m_buffer) return MIX_ERR_BAD_PARAM;
    return m_buffer->Play(0, 0, PlayFlags()) == DS_OK ? MIX_OK : MIX_ERR_OUTPUT_DRIVER;
}

MIX_RESULT ChannelDSound::Stop(bool reset, bool markStopped, bool immediate) {
    SampleDSound* sample = PlayedSample();
    const bool direct = sample && (sample->m_mode & MIX_DS_MODE_DIRECT);
    if (m_buffer) {
        m_buffer->Stop();
        // A direct sample's buffer outlives the voice, so it is rewound for the next one.
        m_buffer->SetCurrentPosition(0);
    }
    // The voice queried the property set itself, so it is released even for a direct sample.
    if (m_properties) m_properties->Release();
    m_properties = nullptr;
    // A direct voice borrowed both pointers from its sample, and releasing them here would take
    // them away from the sample.
    if (!direct) {
        if (m_buffer3d) m_buffer3d->Release();
        if (m_buffer) m_buffer->Release();
    }
    m_buffer3d = nullptr;
    m_buffer = nullptr;
    return ChannelReal::Stop(reset, markStopped, immediate);
}

// Pausing stops the buffer, which keeps its position, and resuming plays on from there. If the
// device refuses, the base class is not told and the voice stays paused. Unpausing a voice that is
// not paused does not play it again.
MIX_RESULT ChannelDSound::SetPaused(bool paused) {
    if (paused) {
        if (m_buffer) m_buffer->Stop();
    } else if ((m_flags & CHANNELREAL_PAUSED) && m_buffer) {
        DS_RESULT r = m_buffer->Play(0, 0, PlayFlags());
        if (r == DS_ERR_OUT_OF_MEMORY) return MIX_ERR_NO_MEMORY;
        if (r != DS_OK) return MIX_ERR_OUTPUT_DRIVER;
    }
    return ChannelReal::SetPaused(paused);
}

MIX_RESULT ChannelDSound::SetVolume(float volume) {
    // With no buffer there is nothing to set, and that counts as success.
    if (!m_buffer) return MIX_OK;
    // With EAX the occlusion reaches the card through the reverb record instead; the device
    // attenuates 3-D voices by inverse distance itself.
    float v = HardwareGain(volume, m_eaxLevel == MIX_DS_EAX_NONE, m_buffer3d != nullptr);
    // Full gain is 0 millibels and silence is the device's lowest value of -10000, or -8000 for
    // float sounds; gains in between are converted.
    int32_t millibels;
    if (v == 1.0f) millibels = 0;
    else if (v == 0.0f) millibels = m_sound && m_sound->m_format == MIX_FORMAT_PCMFLOAT ? -8000 : -10000;
    else millibels = MixMillibels(v);
    m_buffer->SetVolume(millibels);
    return MIX_OK;
}

MIX_RESULT ChannelDSound::SetFrequency(float frequency) {
    if (!m_buffer) return MIX_OK;
    // The group's pitch multiplies the rate: 44100 at pitch 2 asks for 88200, which is then held
    // to the voice's limits.
    float pitch = m_parent && m_parent->m_group ? m_parent->m_group->m_effectivePitch : 1.0f;
    float f = frequency * pitch;
    // The device refuses rates outside what the voice can play.
    if (f < m_minFrequency) f = m_minFrequency;
    if (f > m_maxFrequency) f = m_maxFrequency;
    return m_buffer->SetFrequency((uint32_t)f) == DS_OK ? MIX_OK : MIX_ERR_OUTPUT_DRIVER;
}

MIX_RESULT ChannelDSound::SetPan(float pan, float) {
    // 3-D buffers are created with 3-D control in place of pan control.
    if (m_buffer3d) return MIX_ERR_FORMAT;
    if (!m_buffer) return MIX_OK;
    // Maps -1 to 1 onto 0 to 1, with the centre at 0.5. Pan 0.5 gives a = 0.75, so the left side
    // gets a gain of 2 * 0.25 = 0.5; pan -0.5 gives a = 0.25 and the same gain on the right.
    float a = (pan + 1.0f) / 2.0f;
    // Positive pans attenuate the left side, negative ones the right.
    int32_t millibels = a >= 0.5f ? -MixMillibels(2.0f * (1.0f - a)) : MixMillibels(2.0f * a);
    return m_buffer->SetPan(millibels) == DS_OK ? MIX_OK : MIX_ERR_OUTPUT_DRIVER;
}

// Milliseconds become frames and frames become bytes: 500 ms at 44100 is 22050 frames, or 88200
// bytes in 16-bit stereo. A position in bytes is passed on as it is.
MIX_RESULT ChannelDSound::SetPosition(uint32_t position, uint32_t unit) {
    uint32_t frames = 0;
    switch (unit) {
    case MIX_UNIT_MS:
        frames = m_sound ? (uint32_t)((double)position * m_sound->m_defFrequency * 0.001) : 0;
        break;
    case MIX_UNIT_PCM: frames = position; break;
    case MIX_UNIT_PCM_BYTES: break;
    default: return MIX_ERR_FORMAT;
    }
    if (!m_buffer || !m_sound) return MIX_ERR_BAD_PARAM;
    uint32_t bytes = position;
    if (unit != MIX_UNIT_PCM_BYTES && MixFramesToBytes(frames, &bytes, m_sound->m_channels, m_sound->m_format) != MIX_OK)
        return MIX_ERR_FORMAT;
    return m_buffer->SetCurrentPosition(bytes) == DS_OK ? MIX_OK : MIX_ERR_OUTPUT_DRIVER;
}

MIX_RESULT ChannelDSound::GetPosition(uint32_t* position, uint32_t unit) {
    if (!position) return MIX_ERR_BAD_PARAM;
    if (unit != MIX_UNIT_MS && unit != MIX_UNIT_PCM && unit != MIX_UNIT_PCM_BYTES) return MIX_ERR_FORMAT;
    if (!m_buffer || !m_sound) return MIX_ERR_BAD_PARAM;
    uint32_t play = 0;
    // Only the play cursor is needed, so the write cursor is not asked for.
    if (m_buffer->GetCurrentPosition(&play, nullptr) != DS_OK) return MIX_ERR_OUTPUT_DRIVER;
    if (unit == MIX_UNIT_PCM_BYTES) {
        *position = play;
        return MIX_OK;
    }
    uint32_t frames = 0;
    MIX_RESULT r = MixBytesToFrames(play, &frames, m_sound->m_channels, m_sound->m_format);
    if (r != MIX_OK) return r;
    // The reverse of SetPosition: 22050 frames at 44100 are 500 ms. A rate of zero gives 0 in
    // place of a division by zero.
    if (unit == MIX_UNIT_MS)
        frames = m_sound->m_defFrequency > 0 ? (uint32_t)((float)frames / m_sound->m_defFrequency * 1000.0f) : 0;
    *position = frames;
    return MIX_OK;
}

// Builds one complete parameter block and sends it in one call. Cone and mode are not changed
// here, so they keep the values read back from the device.
MIX_RESULT ChannelDSound::Set3DAttributes() {
    if (!m_buffer3d) return MIX_OK;
    if (!m_ds || !m_parent) return MIX_ERR_BAD_PARAM;
    ChannelI* c = m_parent;
    SystemI* sys = m_system;
    Ds3DBufferParams p = {};
    p.size = 64;
    if (m_buffer3d->GetAllParameters(&p) != DS_OK) return MIX_ERR_OUTPUT_DRIVER;
    const float sign = (sys->m_initFlags & MIX_INIT_3D_RIGHTHANDED) ? -1.0f : 1.0f;
    const MixListener& listener = sys->m_listeners[0];
    MixVector position{}, velocity{};
    // A single listener lets the device work with real positions and velocities. With several, the
    // voice is placed straight ahead at its computed distance and has no velocity.
    if (sys->m_listenerCount == 1) {
        position = {c->m_position3d[0], c->m_position3d[1], c->m_position3d[2]};
        float l = c->m_dopplerLevel;
        if (l == 1.0f) {
            velocity = {c->m_velocity3d[0], c->m_velocity3d[1], c->m_velocity3d[2]};
        } else {
            // Scales Doppler by moving the voice's velocity towards the listener's. With listener
            // 10, voice 20 and level 0.5 the result is 15, half the relative speed; level 0 leaves
            // none.
            velocity = {(1 - l) * listener.m_velocity.x + l * c->m_velocity3d[0],
                        (1 - l) * listener.m_velocity.y + l * c->m_velocity3d[1],
                        (1 - l) * listener.m_velocity.z + l * c->m_velocity3d[2]};
        }
    } else {
        position = {0, 0, c->m_distance};
    }
    const bool computed = ComputedRolloff();
    if (computed) {
        // The core's attenuation goes through the volume; the device sees the voice at one
        // distance unit in the voice's direction.
        MixVector from = sys->m_listenerCount == 1 ? listener.m_position : MixVector{0, 0, 0};
        float dx = position.x - from.x, dy = position.y - from.y, dz = position.z - from.z;
        float length = sqrtf(dx * dx + dy * dy + dz * dz);
        // With a distance factor of 1 and the listener at the origin, a voice at (0, 0, 10) has
        // scale 0.1 and moves to (0, 0, 1). A voice exactly at the listener gets scale 0 and stays
        // there.
        float scale = length > 0 ? sys->m_distanceFactor / length : 0.0f;
        position = {from.x + dx * scale, from.y + dy * scale, from.z + dz * scale};
        p.minDistance = p.maxDistance = 1.0f;
    } else {
        p.minDistance = c->m_minDistance;
        p.maxDistance = c->m_maxDistance;
    }
    p.position = {position.x, position.y, position.z * sign};
    p.velocity = {velocity.x, velocity.y, velocity.z * sign};
    // Computed rolloff and cones narrower than 360 degrees are brought up to date through the
    // volume, so it is sent again along with the position.
    if (computed || c->m_coneInside < 360.0f || c->m_coneOutside < 360.0f) SetVolume(c->m_volume);
    return m_buffer3d->SetAllParameters(&p, ApplyMode()) == DS_OK ? MIX_OK : MIX_ERR_OUTPUT_DRIVER;
}

MIX_RESULT ChannelDSound::Set3DMinMaxDistance() {
    if (!m_buffer3d || !m_ds || !m_parent) return MIX_ERR_BAD_PARAM;
    // With computed rolloff Set3DAttributes holds both distances at 1, and sending the real ones
    // would add the device's own attenuation on top.
    if (ComputedRolloff()) return MIX_OK;
    // One result serves both calls, so the two distances take effect the same way.
    uint32_t apply = ApplyMode();
    if (m_buffer3d->SetMinDistance(m_parent->m_minDistance, apply) != DS_OK ||
        m_buffer3d->SetMaxDistance(m_parent->m_maxDistance, apply) != DS_OK)
        return MIX_ERR_OUTPUT_DRIVER;
    return MIX_OK;
}

MIX_RESULT ChannelDSound::Set3DOcclusion(float direct, float reverb) {
    // Without EAX there is no reverb record to carry the occlusion, so the volume is worked out
    // again instead.
    if (!m_eaxLevel) return m_parent ? SetVolume(m_parent->m_volume) : MIX_OK;
    return EaxApplyOcclusion(this, direct, reverb);
}

MIX_RESULT ChannelDSound::IsPlaying(bool* playing) {
    if (!playing) return MIX_ERR_BAD_PARAM;
    // The buffer of such a voice is not running, so its status would wrongly say the sound had
    // ended.
    if (m_flags & (CHANNELREAL_RESERVED | CHANNELREAL_PAUSED)) {
        *playing = true;
        return MIX_OK;
    }
    uint32_t status = 0;
    // A voice without a buffer keeps status 0 and is reported as not playing.
    if (m_buffer && m_buffer->GetStatus(&status) != DS_OK) return MIX_ERR_OUTPUT_DRIVER;
    *playing = (status & DS_STATUS_PLAYING) != 0;
    // Asking also updates the voice: once the device has finished, the reserved and playing flags
    // are cleared.
    if (!*playing) m_flags &= ~(CHANNELREAL_RESERVED | CHANNELREAL_PLAYING);
    return MIX_OK;
}

MIX_RESULT ChannelDSound::SetMode(uint32_t mode) {
    MIX_RESULT r = ChannelReal::SetMode(mode);
    if (r != MIX_OK || !m_buffer3d) return r;
    // Read from m_mode after the base class has dealt with the change, not from the argument.
    uint32_t relative = (m_mode & MIX_MODE_3D_HEAD_RELATIVE) ? DS_3D_MODE_HEAD_RELATIVE : DS_3D_MODE_NORMAL;
    return m_buffer3d->SetMode(relative, ApplyMode()) == DS_OK ? MIX_OK : MIX_ERR_OUTPUT_DRIVER;
}

// Requires a 3-D voice, because the property set is queried from the 3-D interface. Later calls
// reuse the open set until Stop releases it.
MIX_RESULT ChannelDSound::OpenProperties() {
    if (!m_ds) return MIX_ERR_NOT_INITIALISED;
    if (!m_buffer3d) return MIX_ERR_UNSUPPORTED;
    if (m_properties) return MIX_OK;
    // A paused voice of a deferred-location buffer has no voice on the card yet.
    if ((m_flags & CHANNELREAL_PAUSED) && m_ds->m_version >= 8 && m_buffer)
        m_buffer->AcquireResources(DS_PLAY_LOC_HARDWARE, 0, nullptr);
    void* properties = nullptr;
    if (m_buffer3d->QueryInterface(DS_IID_PROPERTY_SET, &properties) != DS_OK) return MIX_ERR_UNSUPPORTED;
    m_properties = (DsPropertySet*)properties;
    return MIX_OK;
}

}  // namespace IMixer
