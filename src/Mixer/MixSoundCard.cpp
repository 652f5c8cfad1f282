// The root of the graph, and the sample converter it shares with the outputs.
#include <cstring>

#include "Mixer/MixDsp.h"
#include "Mixer/MixKernels.h"
#include "Mixer/MixMem.h"
#include "Mixer/MixSystem.h"

namespace IMixer {

// When the output is not float, Run needs a float buffer to mix into, so one is set up here for
// m_blockLength frames of m_desc.m_channels. The 16 spare bytes leave room to round the address up
// to a multiple of 16: a block at 0x1008 gives m_convert = 0x1010. For float output m_convert is
// not set here, and Run takes a null m_convert as its sign to skip conversion.
MIX_RESULT DSPSoundCard::Setup(const MIX_DSP_DESC* desc) {
    MIX_RESULT r = DSPI::Setup(desc);
    if (r != MIX_OK) return r;
    if (m_desc.m_format != MIX_FORMAT_PCMFLOAT) {
        m_convertMem = MIX_CALLOC((size_t)m_system->m_blockLength * (uint32_t)m_desc.m_channels * 4 + 16);
        if (!m_convertMem) return MIX_ERR_NO_MEMORY;
        m_convert = (float*)(((uintptr_t)m_convertMem + 15) & ~(uintptr_t)15);
    }
    return SetTreeLevel(0);
}

MIX_RESULT DSPSoundCard::Run(float* in, float** out, uint32_t* length, int32_t channels, int32_t* outChannels,
                             int32_t speakerMode) {
    if (!m_convert) return DSPFilter::Pull(in, out, length, channels, outChannels, speakerMode);
    // On entry *out is the output's buffer in the device format. Pull is given &result instead, so
    // this address survives the call and is handed back at the end.
    void* destination = *out;
    float* result = nullptr;
    MIX_RESULT r = DSPFilter::Pull(m_convert, &result, length, channels, outChannels, speakerMode);
    if (r != MIX_OK) return r;
    if (result) {
        // The count is read after Pull, which sets outChannels and may change length. Interleaved
        // frames are converted as one run of samples: 1024 frames of 2 channels make 2048 values
        // at stride 1.
        SampleConvert(destination, result, m_desc.m_format, MIX_FORMAT_PCMFLOAT, *length * (uint32_t)*outChannels, 1, 1,
                      1.0f);
    } else {
        SampleConvert(destination, m_convert, m_desc.m_format, MIX_FORMAT_PCMFLOAT, 0, 1, 1, 1.0f);
    }
    *out = (float*)destination;
    return MIX_OK;
}

MIX_RESULT DSPSoundCard::Destroy(bool freeObject) {
    // Frees m_convertMem, not m_convert, which may point up to 15 bytes into the block. This comes
    // before the base Destroy, since that may free the object itself.
    if (m_convertMem) MIX_FREE(m_convertMem);
    m_convertMem = nullptr;
    m_convert = nullptr;
    return DSPFilter::Destroy(freeObject);
}

static float SampleToFloat(const uint8_t* p, uint32_t format) {
    switch (format) {
    // Dividing by 128 maps -128 to -1.0 and 127 to 0.9921875; the wider formats scale the same
    // way, so positive full scale stays just below 1.0.
    case MIX_FORMAT_PCM8: return (float)(int8_t)p[0] * (1.0f / 128.0f);
    case MIX_FORMAT_PCM16: {
        int16_t v;
        memcpy(&v, p, 2);
        return (float)v * (1.0f / 32768.0f);
    }
    case MIX_FORMAT_PCM24: {
        // The three bytes, lowest first, go into the top of the word so that the shift back by 8
        // extends the sign: 00 00 80 becomes 0x80000000, then -8388608, which scales to -1.0.
        int32_t v = (int32_t)((uint32_t)p[0] << 8 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 24) >> 8;
        return (float)v * (1.0f / 8388608.0f);
    }
    case MIX_FORMAT_PCM32: {
        int32_t v;
        memcpy(&v, p, 4);
        return (float)v * (1.0f / 2147483648.0f);
    }
    default: {
        float v;
        memcpy(&v, p, 4);
        return v;
    }
    }
}

static uint32_t SampleBytes(uint32_t format) {
    switch (format) {
    case MIX_FORMAT_PCM8: return 1;
    case MIX_FORMAT_PCM16: return 2;
    case MIX_FORMAT_PCM24: return 3;
    case MIX_FORMAT_PCM32: case MIX_FORMAT_PCMFLOAT: return 4;
    default: return 0;
    }
}

// Truncates towards zero and saturates; NaN lands on the low bound.
static int64_t SampleClamp(float v, float scale, int64_t lo, int64_t hi) {
    // With scale 128, 0.5 gives 64 and 1.0 gives 128, which saturates to 127.
    double x = (double)v * (double)scale;
    // Written as a negated compare so that NaN is caught here and does not reach the integer cast,
    // where it would be undefined.
    if (!(x > (double)lo)) return lo;
    if (x >= (double)hi) return hi;
    return (int64_t)x;
}

MIX_RESULT SampleConvert(void* out, const void* in, uint32_t outFormat, uint32_t inFormat, uint32_t count,
                         uint32_t outStride, uint32_t inStride, float gain) {
    // One side has to be float; there is no direct path between two integer formats. Strides count
    // samples, not bytes.
    if (outFormat != MIX_FORMAT_PCMFLOAT && inFormat != MIX_FORMAT_PCMFLOAT) return MIX_ERR_DSP_FORMAT;
    if (inFormat != MIX_FORMAT_PCMFLOAT) {
        uint32_t bytes = SampleBytes(inFormat);
        if (!bytes) return MIX_OK;
        float* o = (float*)out;
        const uint8_t* p = (const uint8_t*)in;
        // PCM24 input at stride 2 moves 6 bytes per step. Results are not clamped in this
        // direction, so a gain above 1 can leave -1..1.
        for (uint32_t i = 0; i < count; ++i, o += outStride, p += inStride * bytes) *o = SampleToFloat(p, inFormat) * gain;
        return MIX_OK;
    }
    const float* f = (const float*)in;
    uint8_t* o = (uint8_t*)out;
    switch (outFormat) {
    case MIX_FORMAT_PCM8:
        for (uint32_t i = 0; i < count; ++i, f += inStride, o += outStride)
            *o = (uint8_t)(int8_t)SampleClamp(gain * *f, 128.0f, -128, 127);
        break;
    case MIX_FORMAT_PCM16:
        // The kernel takes a single factor, so the gain is folded into the 16-bit scale.
        MixKernels().m_floatToPcm16((int16_t*)out, f, count, outStride, inStride, gain * 32768.0f);
        break;
    case MIX_FORMAT_PCM24:
        // Stored lowest byte first: 1.0 saturates to 8388607 and is written as FF FF 7F.
        for (uint32_t i = 0; i < count; ++i, f += inStride, o += 3 * outStride) {
            int32_t v = (int32_t)SampleClamp(gain * *f, 8388608.0f, -8388608, 8388607);
            o[0] = (uint8_t)v;
            o[1] = (uint8_t)(v >> 8);
            o[2] = (uint8_t)(v >> 16);
        }
        break;
    case MIX_FORMAT_PCM32:
        for (uint32_t i = 0; i < count; ++i, f += inStride, o += 4 * outStride) {
            double x = (double)(gain * *f) * 2147483648.0;
            int32_t v = x < -2147483648.0 ? -2147483647 : !(x < 2147483648.0) ? 2147483647 : (int32_t)x;
            // NaN fails both compares above and would come out as the high bound, so it is moved
            // to the low end as in the other formats.
            if (x != x) v = -2147483647;
            memcpy(o, &v, 4);
        }
        break;
    case MIX_FORMAT_PCMFLOAT:
        for (uint32_t i = 0; i < count; ++i, f += inStride, o += 4 * outStride) {
            float v = gain * *f;
            // Float output is limited to -1..1 as well; the negated compare sends NaN to -1.0.
            v = !(v > -1.0f) ? -1.0f : v > 1.0f ? 1.0f : v;
            memcpy(o, &v, 4);
        }
        break;
    default:
        break;
    }
    return MIX_OK;
}

}  // namespace IMixer
