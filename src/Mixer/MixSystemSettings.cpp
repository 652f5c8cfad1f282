// The system's settings: output choice and drivers, the mixer's shape, speakers and their
// pan order, sample sizes, 3-D settings and listeners.
#include <cmath>
#include <cstring>

#include "Mixer/MixFxFrame.h"
#include "Mixer/MixGeometry.h"
#include "Mixer/MixMem.h"
#include "Mixer/MixOs.h"
#include "Mixer/MixPlugin.h"
#include "Mixer/MixSystem.h"

namespace IMixer {

// Runs when SetOutput first finds m_registry null. The platform's outputs go in ahead of the three
// built-in ones, and SetOutput takes the first entry whose type matches, so this order decides
// between two outputs of the same type. m_registry is set last, once the factory has been filled.
MIX_RESULT SystemI::CreateRegistry() {
    PluginFactory* registry = new (std::nothrow) PluginFactory();
    if (!registry) return MIX_ERR_NO_MEMORY;
    registry->SetSystem(this);
    registry->SetPath(m_pluginPath);
    MixOutputRegisterPlatform(registry);
    registry->RegisterOutput(MixOutputDescWavWriterNrt(), nullptr, nullptr);
    registry->RegisterOutput(MixOutputDescNoSound(), nullptr, nullptr);
    registry->RegisterOutput(MixOutputDescNoSoundNrt(), nullptr, nullptr);
    // Codecs in the order sound creation tries them: the tag reader first, so its tags pass
    // to whichever codec accepts the data; the effects register between the raw and the user
    // codec.
    registry->RegisterCodec(MixCodecDescTag(), nullptr, nullptr);
    registry->RegisterCodec(MixCodecDescWav(), nullptr, &m_wavCodecIndex);
    registry->RegisterCodec(MixCodecDescRaw(), nullptr, nullptr);
    MixFxRegister(registry);
    registry->RegisterCodec(MixCodecDescUser(), nullptr, nullptr);
    m_registry = registry;
    return MIX_OK;
}

// Swaps the output object before initialisation. The old output is released before the search, so
// when no registered type matches, m_output stays null and m_outputType keeps its earlier value,
// which ChooseOutput will try again.
MIX_RESULT SystemI::SetOutput(int32_t type) {
    if (m_initialised) return MIX_ERR_ALREADY_INITIALISED;
    if (m_output && m_outputType == type) return MIX_OK;
    if (m_output) m_output->Release();
    m_output = nullptr;
    if (!m_registry) {
        MIX_RESULT r = CreateRegistry();
        if (r != MIX_OK) return r;
    }
    // The request and the resolved type are kept apart: m_outputType stores `type`, so a second
    // autodetect request matches the early return above instead of rebuilding the output.
    int32_t wanted = type;
    if (wanted == MIX_OUTPUT_AUTODETECT) MixOutputDefaultType(&wanted);
    int32_t count = 0;
    m_registry->CountOutputs(&count);
    for (int32_t i = 0; i < count; ++i) {
        MixOutputDescription* desc = nullptr;
        if (m_registry->GetOutput(i, &desc) != MIX_OK || desc->m_type != wanted) continue;
        MIX_RESULT r = m_registry->CreateOutput(desc, &m_output);
        if (r != MIX_OK) return r;
        m_outputType = type;
        m_outputIndex = i;
        return MIX_OK;
    }
    return MIX_ERR_PLUGIN_MISSING;
}

// Creates the output on demand, so that drivers can be queried before the system is initialised.
// With m_output null the early return in SetOutput cannot fire, even though the stored type is
// equal.
MIX_RESULT SystemI::ChooseOutput() { return m_output ? MIX_OK : SetOutput(m_outputType); }

MIX_RESULT SystemI::GetDriverCount(int32_t* count) {
    if (!count) return MIX_ERR_BAD_PARAM;
    *count = 0;
    // SetOutput refuses to run on an initialised system, so the choice is made only before that
    // point. The lines below dereference m_output without a test and rely on it being set by then.
    if (!m_initialised) {
        MIX_RESULT r = ChooseOutput();
        if (r != MIX_OK) return r;
    }
    bool changed = false;
    OsDeviceCountPoll(&changed);
    // A change in the device count clears both read flags, so neither the playback list nor the
    // recording list still counts as read.
    if (changed) m_output->m_driversRead = m_output->m_recordDriversRead = false;
    // An output without this callback reports zero drivers and success. Each index then fails the
    // range checks in GetDriverInfo and GetDriverCaps.
    if (m_output->m_desc.m_getNumDrivers) return m_output->m_desc.m_getNumDrivers(&m_output->m_state, count);
    return MIX_OK;
}

// Calling GetDriverCount first creates the output if needed, notices device changes and gives the
// range for `index`. The fuller callback is preferred; with only the name callback `id` is left
// untouched, and with neither callback both buffers are, though the call succeeds.
MIX_RESULT SystemI::GetDriverInfo(int32_t index, char* name, int32_t capacity, uint8_t* id) {
    int32_t count = 0;
    MIX_RESULT r = GetDriverCount(&count);
    if (r != MIX_OK) return r;
    if (index < 0 || index >= count) return MIX_ERR_BAD_PARAM;
    if (m_output->m_desc.m_getDriverInfo)
        return m_output->m_desc.m_getDriverInfo(&m_output->m_state, index, name, capacity, id);
    if (m_output->m_desc.m_getDriverName) return m_output->m_desc.m_getDriverName(&m_output->m_state, index, name, capacity);
    return MIX_OK;
}

// Tries the driver's callbacks from the most detailed to the plainest. Whatever the chosen one
// does not supply keeps its default: no caps, a 0 to 0 Hz range and stereo. The results are
// written out even when the callback returns an error, so check the return value first.
MIX_RESULT SystemI::GetDriverCaps(int32_t index, uint32_t* caps, int32_t* minHz, int32_t* maxHz, int32_t* mode) {
    if (m_initialised) return MIX_ERR_ALREADY_INITIALISED;
    int32_t count = 0;
    MIX_RESULT r = GetDriverCount(&count);
    if (r != MIX_OK) return r;
    if (index < 0 || index >= count) return MIX_ERR_BAD_PARAM;
    uint32_t c = 0;
    int32_t lo = 0, hi = 0, sm = MIX_SPEAKERMODE_STEREO;
    MixOutputDescription& d = m_output->m_desc;
    if (d.m_getDriverCapsEx2) {
        int32_t hw2d = 0, hw3d = 0, total = 0;
        r = d.m_getDriverCapsEx2(&m_output->m_state, index, &c, &lo, &hi, &sm, &hw2d, &hw3d, &total);
        // These counts stay on the output because GetHardwareChannels reports them until the
        // system is initialised. The two plainer callbacks leave them as they were.
        m_output->m_hw2d = hw2d;
        m_output->m_hw3d = hw3d;
        m_output->m_hwTotal = total;
    } else if (d.m_getDriverCapsEx) {
        r = d.m_getDriverCapsEx(&m_output->m_state, index, &c, &lo, &hi, &sm);
    } else if (d.m_getDriverCaps) {
        r = d.m_getDriverCaps(&m_output->m_state, index, &c);
    }
    if (caps) *caps = c;
    if (minHz) *minHz = lo;
    if (maxHz) *maxHz = hi;
    if (mode) *mode = sm;
    return r;
}

MIX_RESULT SystemI::SetSoftwareChannels(int32_t count) {
    if (count < 0) return MIX_ERR_BAD_PARAM;
    if (m_initialised) return MIX_ERR_ALREADY_INITIALISED;
    m_softwareChannels = count;
    return MIX_OK;
}

// Keeps the block length and the whole ring in frames: 1024 by 4 stores 1024 and 4096, and
// GetDspBufferSize divides back to 4. A zero length would break that division. At least two blocks
// are needed because TimerMixerTick fills up to the block being played; with one block, its next
// and current block would both be 0 and nothing would be mixed.
MIX_RESULT SystemI::SetDspBufferSize(uint32_t length, int32_t count) {
    if (m_initialised) return MIX_ERR_ALREADY_INITIALISED;
    if (length == 0 || count < 2) return MIX_ERR_BAD_PARAM;
    m_blockLength = length;
    m_bufferLength = length * (uint32_t)count;
    return MIX_OK;
}

MIX_RESULT SystemI::GetDspBufferSize(uint32_t* length, int32_t* count) {
    if (length) *length = m_blockLength;
    if (count) *count = (int32_t)(m_bufferLength / m_blockLength);
    return MIX_OK;
}

// Can be called after initialisation too, unlike the mixer's block size. The size and its unit are
// stored as a pair, and only when both are accepted.
MIX_RESULT SystemI::SetStreamBufferSize(uint32_t size, uint32_t unit) {
    if (size == 0) return MIX_ERR_BAD_PARAM;
    if (unit != MIX_UNIT_RAW_BYTES && unit != MIX_UNIT_MS && unit != MIX_UNIT_PCM && unit != MIX_UNIT_PCM_BYTES)
        return MIX_ERR_FORMAT;
    m_streamBufferSize = size;
    m_streamBufferUnit = unit;
    return MIX_OK;
}

MIX_RESULT SystemI::GetStreamBufferSize(uint32_t* size, uint32_t* unit) {
    if (size) *size = m_streamBufferSize;
    if (unit) *unit = m_streamBufferUnit;
    return MIX_OK;
}

// Sample width for formats 1 to 5, where 4 and 5 are both 32 bits wide. Other formats have no
// fixed width and give 0, so a caller must not divide by the result without checking the format
// first.
static int32_t MixFormatBits(uint32_t format) {
    static const int32_t s_bits[] = {0, 8, 16, 24, 32, 32};
    return format >= 1 && format <= 5 ? s_bits[format] : 0;
}

MIX_RESULT SystemI::GetSoftwareFormat(int32_t* rate, uint32_t* format, int32_t* speakerChannels,
                                      int32_t* inputChannels, int32_t* resampler, int32_t* bits) {
    if (rate) *rate = m_outputRate;
    if (format) *format = m_outputFormat;
    if (speakerChannels) *speakerChannels = m_speakerChannels;
    if (inputChannels) *inputChannels = m_largestInputChannels;
    if (resampler) *resampler = m_resampler;
    if (bits) *bits = MixFormatBits(m_outputFormat);
    return MIX_OK;
}

// Size of a run of frames. 100 stereo frames in format 2 take 100 * 16 / 8 * 2 = 400 bytes. A
// channel count of zero or less gives 0 bytes for formats 1 to 8, while formats 9 and 10 return
// the frame count unchanged, whatever the channels.
MIX_RESULT MixFramesToBytes(uint32_t frames, uint32_t* bytes, int32_t channels, uint32_t format) {
    if (!bytes) return MIX_ERR_BAD_PARAM;
    uint64_t c = (uint64_t)(channels > 0 ? channels : 0), n = 0;
    switch (format) {
    case 0: n = 0; break;
    case 1: case 2: case 3: case 4: case 5: n = (uint64_t)frames * (uint64_t)MixFormatBits(format) / 8 * c; break;
    // Formats 6 to 8 are stored in whole blocks per channel, so a partial block is rounded up. In
    // format 6 a block is 14 frames in 8 bytes: 15 frames give (15 + 13) / 14 = 2 blocks, 16 bytes
    // per channel.
    case 6: n = ((uint64_t)frames + 13) / 14 * 8 * c; break;
    case 7: n = ((uint64_t)frames + 63) / 64 * 36 * c; break;
    case 8: n = ((uint64_t)frames + 27) / 28 * 16 * c; break;
    case 9: case 10: n = frames; break;
    default: return MIX_ERR_FORMAT;
    }
    *bytes = (uint32_t)n;
    return MIX_OK;
}

// Rounds down, so it is not an exact inverse of MixFramesToBytes: 15 mono frames in format 6
// become 16 bytes, which come back as 16 * 14 / 8 = 28 frames. Zero channels are refused because
// the count is a divisor; a negative count is taken as 1.
MIX_RESULT MixBytesToFrames(uint32_t bytes, uint32_t* frames, int32_t channels, uint32_t format) {
    if (!frames || channels == 0) return MIX_ERR_BAD_PARAM;
    if (format > 10) return MIX_ERR_FORMAT;
    uint64_t b = bytes, c = (uint64_t)(channels > 0 ? channels : 1), n = 0;
    switch (format) {
    case 0: n = 0; break;
    // Multiplying before dividing keeps the fraction until the end, and 64-bit values leave room
    // for the product.
    case 1: case 2: case 3: case 4: case 5: n = b * 8 / (uint64_t)MixFormatBits(format) / c; break;
    case 6: n = b * 14 / 8 / c; break;
    case 7: n = b * 64 / 36 / c; break;
    case 8: n = b * 28 / 16 / c; break;
    default: n = b; break;
    }
    *frames = (uint32_t)n;
    return MIX_OK;
}

// Sets the channel count and places the speakers from a table indexed by mode. Speakers are only
// switched on here, so one missing from the new row keeps its old position and active flag. Raw
// mode returns early and leaves channels, speakers and pan order alone.
MIX_RESULT SystemI::SetSpeakerMode(int32_t mode) {
    if (m_initialised) return MIX_ERR_ALREADY_INITIALISED;
    m_speakerMode = mode;
    struct Placement {
        int32_t channels;
        int32_t count;
        int32_t speakers[7];
        float x[7], z[7];
    };
    // Each row holds the channel count, the number of placed speakers, their indices and their x
    // and z. The two counts can differ: the six-channel row places five speakers, because index 3
    // is in no row, and the last row places five speakers over two channels.
    static const Placement s_modes[8] = {
        {0, 0, {}, {}, {}},
        {1, 0, {}, {}, {}},
        {2, 2, {0, 1}, {-1, 1}, {0, 0}},
        {4, 4, {0, 1, 4, 5}, {-1, 1, -1, 1}, {1, 1, -1, -1}},
        {5, 5, {0, 1, 2, 4, 5}, {-1, 1, 0, -1, 1}, {1, 1, 1, -1, -1}},
        {6, 5, {0, 1, 2, 4, 5}, {-1, 1, 0, -1, 1}, {1, 1, 1, -1, -1}},
        {8, 7, {0, 1, 2, 4, 5, 6, 7}, {-1, 1, 0, -1, 1, -1, 1}, {1, 1, 1, -1, -1, 0, 0}},
        {2, 5, {0, 1, 2, 4, 5}, {-1, 1, 0, -1, 1}, {1, 1, 1, -1, -1}},
    };
    if (mode == MIX_SPEAKERMODE_RAW) return MIX_OK;
    if (mode > 0 && mode < MIX_SPEAKERMODE_COUNT) {
        const Placement& p = s_modes[mode];
        m_speakerChannels = p.channels;
        for (int32_t i = 0; i < p.count; ++i) {
            MixSpeaker& s = m_speakers[p.speakers[i]];
            s.m_x = p.x[i];
            s.m_z = p.z[i];
            s.m_active = true;
            s.m_angle = MixVectorAngle(s.m_x, s.m_z);
        }
    }
    RebuildPanOrder();
    return MIX_OK;
}

MIX_RESULT SystemI::SetProfilerPort(uint16_t port) {
    if (m_initialised) return MIX_ERR_ALREADY_INITIALISED;
    m_profilerPort = port;
    return MIX_OK;
}

// Works before and after initialisation. The angle must be refreshed before the rebuild, because
// RebuildPanOrder sorts on it.
MIX_RESULT SystemI::SetSpeakerPosition(int32_t speaker, float x, float z, bool active) {
    if (speaker < 0 || speaker >= MIX_SPEAKER_COUNT) return MIX_ERR_BAD_PARAM;
    MixSpeaker& s = m_speakers[speaker];
    s.m_x = x;
    s.m_z = z;
    s.m_active = active;
    s.m_angle = MixVectorAngle(x, z);
    RebuildPanOrder();
    return MIX_OK;
}

// Selection sort of the active speakers by rising angle; the low-frequency speaker is left out and
// unused slots stay null. The entries point into m_speakers. With only the five speakers of the
// six-channel row active, the angles 0, 45, 135, 225 and 315 give the order 2, 1, 5, 4, 0. Equal
// angles keep the lower index first.
void SystemI::RebuildPanOrder() {
    for (MixSpeaker*& p : m_panOrder) p = nullptr;
    // In these two modes speakers are placed at indices beyond the channel count (four channels
    // use indices 4 and 5), so six entries are scanned instead.
    int32_t n = m_speakerMode == MIX_SPEAKERMODE_QUAD || m_speakerMode == MIX_SPEAKERMODE_PROLOGIC ? 6 : m_speakerChannels;
    if (n > MIX_SPEAKER_COUNT) n = MIX_SPEAKER_COUNT;
    bool picked[MIX_SPEAKER_COUNT] = {};
    int32_t filled = 0;
    for (int32_t round = 0; round < n; ++round) {
        int32_t best = -1;
        for (int32_t s = 0; s < n; ++s) {
            const MixSpeaker& sp = m_speakers[s];
            if (picked[s] || !sp.m_active || s == MIX_SPEAKER_LOW_FREQUENCY) continue;
            // Scanning six entries takes in the centre, which may still be active from an earlier
            // mode since SetSpeakerMode does not switch speakers off.
            if (m_speakerMode == MIX_SPEAKERMODE_QUAD && s == MIX_SPEAKER_FRONT_CENTER) continue;
            if (best < 0 || sp.m_angle < m_speakers[best].m_angle) best = s;
        }
        if (best < 0) break;
        picked[best] = true;
        m_panOrder[filled++] = &m_speakers[best];
    }
}

// Integer arctangent approximation: degrees from 0 to 359, with 0 along +z and 90 along +x.
// Inside, half a turn is 3216 units (about pi times 1024), so 804 is 45 degrees. For (1, 1) r is 0
// and t is 804, giving 45; for (-1, 1) t becomes -804, and -45 wraps to 315.
int32_t MixVectorAngle(float x, float z) {
    // Components smaller than 1/256 truncate to zero. The factor 1024 makes the smallest nonzero
    // value 1024, so the divisors below are still at least 1 after the shift by 10.
    int32_t X = (int32_t)(x * 256.0f) * 1024, Z = (int32_t)(z * 256.0f) * 1024;
    if (X == 0 && Z == 0) return 0;
    int32_t A = (X < 0 ? -X : X) + 1, t;
    if (Z >= 0) {
        int32_t r = (Z - A) / ((A + Z) >> 10);
        t = 804 - ((r * 804) >> 10);
    } else {
        int32_t r = (Z + A) / ((A - Z) >> 10);
        t = 2412 - ((r * 804) >> 10);
    }
    if (X < 0) t = -t;
    int32_t degrees = t * 180 / 3216;
    if (degrees < 0) degrees += 360;
    if (degrees >= 360) degrees -= 360;
    return degrees;
}

// After initialisation the numbers come from the output's voice pools, a missing pool counting as
// 0, and the total is their sum. Before it they are what GetDriverCaps last stored, where the
// total is the driver's own figure and need not be the sum.
MIX_RESULT SystemI::GetHardwareChannels(int32_t* count2d, int32_t* count3d, int32_t* total) {
    int32_t a = 0, b = 0;
    if (m_initialised) {
        if (m_output && m_output->m_pool2d) a = m_output->m_pool2d->Count();
        if (m_output && m_output->m_pool3d) b = m_output->m_pool3d->Count();
        if (count2d) *count2d = a;
        if (count3d) *count3d = b;
        if (total) *total = a + b;
        return MIX_OK;
    }
    MIX_RESULT r = ChooseOutput();
    if (r != MIX_OK) return r;
    if (count2d) *count2d = m_output->m_hw2d;
    if (count3d) *count3d = m_output->m_hw3d;
    if (total) *total = m_output->m_hwTotal;
    return MIX_OK;
}

MIX_RESULT SystemI::Set3dSettings(float doppler, float distanceFactor, float rolloff) {
    // The tests are written as negations so that a NaN, which fails every comparison, is refused
    // too. Nothing is stored unless all three values pass.
    if (!(doppler >= 0) || !(distanceFactor > 0) || !(rolloff >= 0)) return MIX_ERR_BAD_PARAM;
    m_dopplerScale = doppler;
    m_distanceFactor = distanceFactor;
    m_rolloffScale = rolloff;
    return MIX_OK;
}

MIX_RESULT SystemI::Get3dSettings(float* doppler, float* distanceFactor, float* rolloff) {
    if (doppler) *doppler = m_dopplerScale;
    if (distanceFactor) *distanceFactor = m_distanceFactor;
    if (rolloff) *rolloff = m_rolloffScale;
    return MIX_OK;
}

static bool MixVectorSame(const MixVector& a, const MixVector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// A null vector keeps its stored value, its previous value and its flag. The flags are only raised
// here, never cleared.
MIX_RESULT SystemI::SetListener(int32_t index, const MixVector* position, const MixVector* velocity,
                                const MixVector* forward, const MixVector* up) {
    if (index < 0 || index >= SYSTEM_MAX_LISTENERS) return MIX_ERR_BAD_PARAM;
    MixListener& l = m_listeners[index];
    auto apply = [](const MixVector* v, MixVector& now, MixVector& last, bool& flag) {
        if (!v) return;
        // The comparison must come before `now` is overwritten. `last` moves along even when the
        // value is unchanged, so setting the same position twice leaves last and current equal.
        if (!MixVectorSame(*v, now)) flag = true;
        last = now;
        now = *v;
    };
    apply(position, l.m_position, l.m_lastPosition, l.m_moved);
    apply(velocity, l.m_velocity, l.m_lastVelocity, l.m_moved);
    apply(forward, l.m_forward, l.m_lastForward, l.m_turned);
    apply(up, l.m_up, l.m_lastUp, l.m_turned);
    // Works on copies, so GetListener still returns the vectors in the caller's own handedness.
    MixVector f = l.m_forward, u = l.m_up;
    if (m_initFlags & MIX_INIT_3D_RIGHTHANDED) {
        f.z = -f.z;
        u.z = -u.z;
    }
    // Cross product of up and forward in left-handed axes: forward (0, 0, 1) and up (0, 1, 0) give
    // right (1, 0, 0). It is not normalised, so its length is 1 only for perpendicular unit
    // vectors. It is rebuilt on each call from the stored vectors, even when only one of them was
    // passed.
    l.m_right = {f.z * u.y - u.z * f.y, u.z * f.x - f.z * u.x, f.y * u.x - u.y * f.x};
    return MIX_OK;
}

MIX_RESULT SystemI::GetListener(int32_t index, MixVector* position, MixVector* velocity, MixVector* forward,
                                MixVector* up) {
    if (index < 0 || index >= SYSTEM_MAX_LISTENERS) return MIX_ERR_BAD_PARAM;
    const MixListener& l = m_listeners[index];
    if (position) *position = l.m_position;
    if (velocity) *velocity = l.m_velocity;
    if (forward) *forward = l.m_forward;
    if (up) *up = l.m_up;
    return MIX_OK;
}

MIX_RESULT SystemI::CreateGeometry(GeometryI** geometry) {
    if (!geometry) return MIX_ERR_BAD_PARAM;
    *geometry = nullptr;
    // The manager is made on the first request and kept in m_geometry for later ones.
    if (!m_geometry && !(m_geometry = MIX_NEW(OcclusionManager))) return MIX_ERR_NO_MEMORY;
    return m_geometry->CreateGeometry(geometry);
}

}  // namespace IMixer
