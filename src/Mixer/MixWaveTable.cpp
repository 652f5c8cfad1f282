// The wavetable unit's pull: runs of kernel output between loop points, entry ends and the
// sound's end, with the jumps and reversals at each limit.
#include "Mixer/MixWaveTable.h"

#include <cstring>

#include "Mixer/MixChannelReal.h"
#include "Mixer/MixResample.h"
#include "Mixer/MixSound.h"
#include "Mixer/MixSystem.h"

namespace IMixer {

namespace {

// The sample a run reads: one sound, or the current entry of a sentence.
struct WaveSample {
    const uint8_t* m_data;
    uint32_t m_format;
    int32_t m_channels;
    uint32_t m_length;  // frames
    int32_t m_guard;    // readable frames on either side of the data
    uint64_t m_base;    // frames of the sentence's entries before this one
};

constexpr int32_t WAVE_MAX_CHANNELS = 16;

uint32_t WaveFrameBytes(uint32_t format, int32_t channels) {
    static const uint32_t s_bytes[] = {0, 1, 2, 3, 4, 4};
    return format <= MIX_FORMAT_PCMFLOAT ? s_bytes[format] * (uint32_t)channels : 0;
}

void WaveZero(float* p, uint32_t frames, int32_t channels) {
    if (frames) memset(p, 0, sizeof(float) * frames * (uint32_t)channels);
}

// Reads `n` frames through `kernel` from `s` at the sample position `q` (32.32, frames of
// this sample), `step` apart. The kernels read frames x-2 .. x+3 unchecked, so a frame whose
// reads would leave the data and its guard frames is read from a zero-padded copy of its
// neighbourhood instead: the result is what guard frames of zeros would give.
void WaveRead(float* out, uint32_t n, const WaveSample& s, uint64_t q, uint64_t speed, bool backwards,
              ResampleKernel kernel) {
    const int32_t c = s.m_channels;
    const uint64_t step = backwards ? 0 - speed : speed;
    const int64_t lo = -(int64_t)s.m_guard, hi = (int64_t)s.m_length + s.m_guard;
    const uint32_t frameBytes = WaveFrameBytes(s.m_format, c);
    while (n) {
        int64_t x = (int64_t)(uint32_t)(q >> 32);
        if (x - 2 >= lo && x + 3 < hi) {
            // Frames from here whose neighbourhood stays inside: the window only moves on.
            unsigned __int128 m = n;
            if (speed && !backwards) {
                unsigned __int128 limit = (unsigned __int128)(uint64_t)(hi - 3) << 32;
                m = (limit - q + speed - 1) / speed;
            } else if (speed) {
                int64_t bottomFrame = lo + 2 > 0 ? lo + 2 : 0;  // positions below 0 have no frame index
                m = (q - ((unsigned __int128)(uint64_t)bottomFrame << 32)) / speed + 1;
            }
            uint32_t run = m < n ? (uint32_t)m : n;
            if (run == 0) run = 1;
            uint64_t at = q;
            kernel(out, run, s.m_data, s.m_format, &at, step, c);
            q += step * run;
            out += (size_t)run * (uint32_t)c;
            n -= run;
            continue;
        }
        uint8_t local[6 * WAVE_MAX_CHANNELS * 4];
        for (int64_t j = 0; j < 6; ++j) {
            int64_t frame = x - 2 + j;
            uint8_t* dst = local + j * frameBytes;
            if (frame >= lo && frame < hi) memcpy(dst, s.m_data + frame * (int64_t)frameBytes, frameBytes);
            else memset(dst, 0, frameBytes);
        }
        uint64_t lq = 2ull << 32 | (uint32_t)q;
        kernel(out, 1, local + 2 * frameBytes, s.m_format, &lq, step, c);
        q += step;
        out += c;
        --n;
    }
}

}  // namespace

MIX_RESULT DSPWaveTable::Setup(const MIX_DSP_DESC* desc) {
    MIX_RESULT r = DSPI::Setup(desc);
    if (r != MIX_OK) return r;
    m_frequency = 0.0f;
    m_speed = 0;
    m_direction = 0;
    if (m_system) m_outputRate = m_system->m_outputRate;
    return MIX_OK;
}

MIX_RESULT DSPWaveTable::SetFrequency(float hz) {
    if (hz < 0) {
        m_direction = 1;
        hz = -hz;
    } else if (hz > 0 && m_sound && !(m_channel && (m_channel->m_mode & MIX_MODE_LOOP_BIDI))) {
        m_direction = 0;
    }
    m_frequency = hz;
    m_speed = ResampleSpeed(hz, m_outputRate);
    return MIX_OK;
}

MIX_RESULT DSPWaveTable::SetPosition(uint32_t frames) {
    if (!m_sound) return MIX_ERR_BAD_PARAM;
    uint32_t length = m_sound->m_length;
    m_position = (uint64_t)(frames < length ? frames : length) << 32;
    return MIX_OK;
}

void DSPWaveTable::Attach(ChannelReal* channel, SoundI* sound) {
    m_channel = channel;
    m_sound = sound;
    m_position = 0;
    m_direction = 0;
    m_startClock = m_stopClock = 0;
    m_flags &= ~DSPI_DONE;
}

MIX_RESULT DSPWaveTable::DescSetPosition(MIX_DSP_CALL_STATE* state, uint32_t position) {
    return static_cast<DSPWaveTable*>(state->m_unit)->SetPosition(position);
}

MIX_RESULT DSPWaveTable::DescSetParam(MIX_DSP_CALL_STATE*, int32_t, float) { return MIX_ERR_BAD_PARAM; }
MIX_RESULT DSPWaveTable::DescGetParam(MIX_DSP_CALL_STATE*, int32_t, float*, char*) { return MIX_ERR_BAD_PARAM; }

namespace {

// The sentence entry that holds whole-sound frame `p` (the last one at or past the end);
// entries of no length or without their sample hold nothing.
int32_t WaveFindEntry(const SoundI* sound, uint64_t p) {
    uint64_t end = 0;
    int32_t last = 0;
    for (int32_t i = 0; i < sound->m_sentenceCount; ++i) {
        const MixSentenceEntry& e = sound->m_sentence[i];
        if (!e.m_length || !sound->m_subsounds || !sound->m_subsounds[e.m_subsound]) continue;
        last = i;
        end += e.m_length;
        if (p < end) return i;
    }
    return last;
}

// The sample of entry `entry` (with its base), or of the sound itself.
bool WaveResolve(const SoundI* sound, int32_t entry, WaveSample* s) {
    s->m_base = 0;
    const SoundI* sample = sound;
    uint32_t length = sound->m_length;
    if (sound->m_sentence) {
        if (entry < 0 || entry >= sound->m_sentenceCount) return false;
        for (int32_t i = 0; i < entry; ++i) s->m_base += sound->m_sentence[i].m_length;
        const MixSentenceEntry& e = sound->m_sentence[entry];
        sample = sound->m_subsounds ? sound->m_subsounds[e.m_subsound] : nullptr;
        if (!sample) return false;
        length = e.m_length < sample->m_length ? e.m_length : sample->m_length;
    }
    s->m_data = sample->PlayData();
    s->m_format = sample->m_format;
    s->m_channels = sample->m_channels;
    s->m_length = length;
    s->m_guard = sample->GuardFrames();
    return s->m_data && s->m_channels > 0 && s->m_channels <= WAVE_MAX_CHANNELS &&
           WaveFrameBytes(s->m_format, s->m_channels) != 0;
}

}  // namespace

MIX_RESULT DSPWaveTable::Pull(float* in, float** out, uint32_t* length, int32_t, int32_t* outChannels, int32_t) {
    *out = in;
    m_flags &= ~DSPI_SILENT;
    if (m_flags & DSPI_DONE) {
        *out = m_buffer;
        *outChannels = m_lastChannels;
        return MIX_OK;
    }
    SystemI* sys = m_system;
    if (*length > sys->m_blockLength) *length = sys->m_blockLength;
    uint32_t f = *length;
    SoundI* sound = m_sound;
    if (!sound) return MIX_ERR_BAD_PARAM;
    ChannelReal* channel = m_channel;
    int32_t entry = channel && sound->m_sentence ? (int32_t)channel->m_sentenceEntry : 0;
    if (sound->m_sentence && (entry < 0 || entry >= sound->m_sentenceCount)) entry = WaveFindEntry(sound, m_position >> 32);
    WaveSample s = {};
    bool hasData = WaveResolve(sound, entry, &s);
    float* target = m_buffer ? m_buffer : in;
    *out = target;
    const SoundI* first = sound->m_sentence ? nullptr : sound;
    int32_t c = hasData ? s.m_channels : first && first->m_channels > 0 ? first->m_channels : 1;
    if (c > WAVE_MAX_CHANNELS) c = 1;
    *outChannels = m_lastChannels = c;
    if (!hasData && !sound->m_sentence) {
        WaveZero(target, f, c);
        m_flags |= DSPI_FINISHED;
        return MIX_OK;
    }

    bool finish = false;
    uint64_t now = sys->m_sampleClock.load(std::memory_order_relaxed);
    if (m_stopClock && now + f > m_stopClock) {
        uint32_t keep = m_stopClock > now ? (uint32_t)(m_stopClock - now) : 0;
        WaveZero(target + (size_t)keep * (uint32_t)c, f - keep, c);
        f = keep;
        finish = true;
    }
    uint32_t o = 0;
    if (m_startClock > now) {
        o = m_startClock - now < f ? (uint32_t)(m_startClock - now) : f;
        WaveZero(target, o, c);
    }

    const uint32_t mode = channel ? channel->m_mode : sound->m_mode;
    const uint64_t soundLength = sound->m_length;
    ResampleKernel kernel = ResampleChoose(sys->m_resampler, m_speed);
    int32_t stalls = 0;
    while (o < f) {
        uint32_t remaining = f - o;
        int32_t loopCount = channel ? (int32_t)channel->m_loopCount : sound->m_loopCount;
        uint64_t loopStart = channel ? channel->m_loopStart : sound->m_loopStart;
        uint64_t loopLength = channel ? channel->m_loopLength : sound->m_loopLength;
        // An empty loop range cannot be passed through: it plays as no loop at all.
        bool looping = (mode & (MIX_MODE_LOOP_NORMAL | MIX_MODE_LOOP_BIDI)) && loopCount != 0 && loopLength;
        bool backwards = m_direction != 0;
        uint64_t p = m_position >> 32;
        uint32_t phi = (uint32_t)m_position;
        if (sound->m_sentence) {
            // The entry must hold the position: a jump or a seek may have left it elsewhere.
            if (!hasData || p < s.m_base || p - s.m_base > s.m_length) {
                entry = WaveFindEntry(sound, p);
                hasData = WaveResolve(sound, entry, &s);
                if (channel) channel->m_sentenceEntry = entry;
            }
            if (!hasData) {
                finish = true;  // no entry left with data to play
                break;
            }
        }

        // The nearest limit in the direction of play, in frames of the whole sound.
        uint64_t limit;
        bool entryEnd = false;
        if (!backwards) {
            limit = looping ? loopStart + loopLength : soundLength;
            if (sound->m_sentence && s.m_base + s.m_length < limit) {
                limit = s.m_base + s.m_length;
                entryEnd = true;
            }
        } else {
            limit = looping && p >= loopStart ? loopStart : 0;
            if (sound->m_sentence && s.m_base > limit) {
                limit = s.m_base;
                entryEnd = true;
            }
        }
        uint32_t n = remaining;
        bool reached = false;
        // A standing position reaches nothing; any other reaches its limit in time, so a
        // slow voice never creeps past the data.
        if (m_speed) {
            unsigned __int128 d = 0;
            if (!backwards) {
                unsigned __int128 a = (unsigned __int128)limit << 32, b = (unsigned __int128)p << 32 | phi;
                d = a > b ? a - b : 0;
            } else if (p > limit) {
                d = (unsigned __int128)(p - limit) << 32;  // the fraction is not counted
            }
            unsigned __int128 k = (d + m_speed - 1) / m_speed;
            if (k <= remaining) {
                n = (uint32_t)k;
                reached = true;
            }
        }

        if (n) {
            uint64_t q = (p - s.m_base) << 32 | phi;
            WaveRead(target + (size_t)o * (uint32_t)c, n, s, q, m_speed, backwards, kernel);
            o += n;
            stalls = 0;
        } else if (++stalls > 8) {
            // Limits that give way to each other without a frame played: nothing plays.
            WaveZero(target + (size_t)o * (uint32_t)c, f - o, c);
            finish = true;
            break;
        }
        __int128 moved = (__int128)((unsigned __int128)p << 32 | phi);
        moved += backwards ? -(__int128)n * m_speed : (__int128)n * m_speed;
        if (moved < 0) moved = 0;
        m_position = (uint64_t)moved;
        if (!reached) break;

        if (entryEnd) {
            int32_t next = entry;
            do next += backwards ? -1 : 1;
            while (next >= 0 && next < sound->m_sentenceCount && !WaveResolve(sound, next, &s));
            if (next < 0 || next >= sound->m_sentenceCount) {
                hasData = false;
                continue;
            }
            // Backwards the position steps onto the new entry's last frame.
            if (backwards && (m_position >> 32) == s.m_base + s.m_length) m_position -= RESAMPLE_ONE;
            entry = next;
            hasData = true;
            if (channel) channel->m_sentenceEntry = entry;
            continue;
        }
        uint64_t frame = m_position >> 32;
        if ((mode & MIX_MODE_LOOP_BIDI) && looping) {
            m_direction = !m_direction;
        } else if (!(mode & MIX_MODE_LOOP_NORMAL) || !looping) {
            m_position = backwards ? 0 : soundLength << 32;
            WaveZero(target + (size_t)o * (uint32_t)c, f - o, c);
            finish = true;
            break;
        } else if (backwards) {
            // Once past the loop start, and again while still before it.
            do frame += loopLength;
            while (frame < loopStart);
            m_position = frame << 32 | (uint32_t)m_position;
            if (channel && channel->m_loopCount > 0) --channel->m_loopCount;
        } else {
            frame = frame < loopLength ? 0 : frame - loopLength;
            while (frame >= loopStart + loopLength) frame -= loopLength;
            m_position = frame << 32 | (uint32_t)m_position;
            if (channel && channel->m_loopCount > 0) --channel->m_loopCount;
        }
        if (sound->m_sentence) hasData = false;  // find the entry of the new position
    }
    if (o < f) WaveZero(target + (size_t)o * (uint32_t)c, f - o, c);
    if (finish) m_flags |= DSPI_FINISHED;
    return MIX_OK;
}

}  // namespace IMixer
