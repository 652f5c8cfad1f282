// The MP3 tasks: a whole-file decode into one device sound, and a stream that keeps a
// looping device buffer filled behind its play cursor.

#include <algorithm>
#include <cstring>

#include "Base/Rtl/Err.h"
#include "Engine/Sound/SndDecodeInternal.h"
#include "Engine/Sound/SndLevelFilter.h"
#include "Engine/Sound/Snd.h"

using namespace ISndDecode;

namespace {

// The most PCM one MP3 frame gives: 1152 samples x 2 channels x 2 bytes.
constexpr uint32_t SND_MP3_FRAME_MAX = 4608;
// The reserve for a whole-file decode is a guess from the data size; the guess is bounded
// so a large file cannot ask for memory before a single frame was decoded.
constexpr uint32_t SND_MP3_RESERVE_MAX = 64u << 20;
constexpr uint32_t SND_STREAM_CHUNKS = 152;
// The refill keeps this many bytes clear of the play cursor.
constexpr uint32_t SND_STREAM_GUARD = 32;

void SndFormatFromMp3(const Mp3WaveFormat& in, WAVEFORMATEX* out) {
    out->wFormatTag = in.m_formatTag;
    out->nChannels = in.m_channels;
    out->nSamplesPerSec = in.m_samplesPerSec;
    out->nAvgBytesPerSec = in.m_avgBytesPerSec;
    out->nBlockAlign = in.m_blockAlign;
    out->wBitsPerSample = in.m_bitsPerSample;
    out->cbSize = in.m_extraSize;
}

// Common to both MP3 kinds: the data after the trim header and the file that keeps it.
class CMp3Task : public CDecodeTask {
public:
    CMp3Task(HFile file, const uint8_t* data, uint32_t size, uint32_t flags, CSndFilter* filter) {
        m_flags = flags;
        if (filter) m_filter = SndFilterAddRefLast(filter);
        // Its own file handle and data lock keep the data alive even when the cache entry
        // that asked for the decode is gone first.
        m_file = HandleDup(HandleOf(file));
        m_lock = FileLockData((HFile)(void*)m_file, nullptr);
        m_hasTrim = SndDecodeReadTrim(data, size, &m_headTrim, &m_tailTrim);
        uint32_t skip = m_hasTrim ? SND_TRIM_HEADER_BYTES : 0;
        m_data = data + skip;
        m_size = size - skip;
    }
    ~CMp3Task() override {
        FileUnlockData((HFile)(void*)m_file, m_lock);
        HandleClose(m_file);
    }

protected:
    bool Open() {
        Mp3WaveFormat format;
        if (!Mp3Open(&m_decoder, m_data, m_size, &format)) return false;
        SndFormatFromMp3(format, &m_format);
        return true;
    }

    HHandle m_file;
    const void* m_lock;
    const uint8_t* m_data;
    uint32_t m_size;
    bool m_hasTrim;
    uint32_t m_headTrim = 0;
    uint32_t m_tailTrim = 0;
    Mp3Decoder m_decoder;
};

class CWholeFileTask : public CMp3Task {
public:
    CWholeFileTask(HFile file, const uint8_t* data, uint32_t size, uint32_t flags, CSndFilter* filter)
        : CMp3Task(file, data, size, flags, filter), m_steps((uint32_t)SndGetDecodeSteps()) {
        ++s_wholeFileCount;
        m_opened = Open();
        if (m_opened && m_filter) m_filter->Setup(&m_format, m_size);
        if (m_opened) m_output.reserve(std::min<uint64_t>((uint64_t)m_size * 16, SND_MP3_RESERVE_MAX));
    }
    ~CWholeFileTask() override { --s_wholeFileCount; }

    uint32_t GetInterval() const override { return 1; }

    int Run() override {
        if (!m_opened) return Finish();
        for (uint32_t step = 0; step < m_steps; ++step) {
            size_t old = m_output.size();
            m_output.resize(old + SND_MP3_FRAME_MAX);
            uint8_t* dst = m_output.data() + old;
            uint32_t room = SND_MP3_FRAME_MAX;
            int more = Mp3Read(&m_decoder, &dst, &room);
            m_output.resize(old + SND_MP3_FRAME_MAX - room);
            if (more <= 0) {
                Trim();
                return Finish();
            }
        }
        return 1;  // frames remain: give streams and fades their turn
    }

private:
    // The trims count sample values; a header asking for more than the file holds leaves
    // nothing rather than cutting outside the output.
    void Trim() {
        uint64_t bytesPerValue = m_format.wBitsPerSample / 8;
        uint64_t size = m_output.size();
        uint64_t head = std::min<uint64_t>((uint64_t)m_headTrim * bytesPerValue, size);
        uint64_t tail = std::min<uint64_t>((uint64_t)m_tailTrim * bytesPerValue, size - head);
        m_output.erase(m_output.end() - (ptrdiff_t)tail, m_output.end());
        m_output.erase(m_output.begin(), m_output.begin() + (ptrdiff_t)head);
    }

    int Finish() {
        m_bufferSize = (uint32_t)m_output.size();
        if (m_bufferSize) {
            m_sound = SndGetDevice()->CreateSound(m_flags, &m_format, m_bufferSize, m_output.data());
            if (m_filter) SndFilterProcessChain(m_filter, (const int16_t*)(const void*)m_output.data(), m_bufferSize);
        }
        m_output.clear();
        m_output.shrink_to_fit();
        SetDone();
        return 0;
    }

    uint32_t m_steps;
    bool m_opened;
    std::vector<uint8_t> m_output;
};

class CStreamTask : public CMp3Task {
public:
    using CMp3Task::CMp3Task;

    uint32_t GetInterval() const override { return 166; }
    bool IsStream() const override { return true; }

    int Run() override {
        int ok;
        if (!m_sound) {
            ok = StartStream();
            SetDone();
        } else {
            ok = Fill();
        }
        return ok && OwnerWaits();
    }

private:
    int StartStream() {
        if (!Open()) return 0;
        m_flags |= SND_FLAG_STREAMING;
        m_chunk = Mp3GetBlockBytes(m_format.nSamplesPerSec, m_format.nChannels, m_format.wBitsPerSample / 8);
        uint32_t bufferSize = SND_STREAM_CHUNKS * m_chunk;
        CSndDevice* device = SndGetDevice();
        SndDeviceSound* sound = device->CreateSound(m_flags, &m_format, bufferSize, nullptr);
        if (!sound) return 0;
        if (m_filter) m_filter->Setup(&m_format, bufferSize);
        void* part1 = nullptr;
        void* part2 = nullptr;
        uint32_t bytes1 = 0, bytes2 = 0;
        if (!device->Lock(sound, 0, bufferSize, &part1, &bytes1, &part2, &bytes2)) {
            device->ReleaseSound(sound);
            return 0;
        }
        uint32_t written = 0;
        DecodeInto((uint8_t*)part1, bytes1, &written);  // silence after the end of the data
        Measure(part1, written);
        if (part2 && bytes2) memset(part2, 0, bytes2);
        device->Unlock(sound, part1, bytes1, part2, bytes2, bytes1 + bytes2);
        m_bufferSize = bufferSize;
        m_sound = sound;
        return 1;
    }

    int Fill() {
        CSndDevice* device = SndGetDevice();
        uint32_t play = 0;
        if (!device->GetPlayPosition(m_sound, &play)) return 1;  // try again later
        int64_t free = (int64_t)play - (int64_t)m_writePos;
        if (free < 0) free += m_bufferSize;
        if (free <= (int64_t)(m_chunk + SND_STREAM_GUARD)) return 1;
        uint32_t n = (uint32_t)((free - SND_STREAM_GUARD) / m_chunk * m_chunk);
        void* part1 = nullptr;
        void* part2 = nullptr;
        uint32_t bytes1 = 0, bytes2 = 0;
        if (!device->Lock(m_sound, m_writePos, n, &part1, &bytes1, &part2, &bytes2)) return 0;
        uint32_t written = 0, written2 = 0;
        int more = DecodeInto((uint8_t*)part1, bytes1, &written);
        Measure(part1, written);
        if (more && part2 && bytes2) {
            more = DecodeInto((uint8_t*)part2, bytes2, &written2);
            Measure(part2, written2);
            written += written2;
        }
        device->Unlock(m_sound, part1, bytes1, part2, bytes2, written);
        if (more || m_writePos + n < m_bufferSize) {
            m_writePos = (m_writePos + written) % m_bufferSize;
            return 1;
        }
        // The data has ended and what is left in the buffer is its tail and silence.
        device->StopLooping(m_sound);
        return 0;
    }

    void Measure(const void* pcm, uint32_t bytes) {
        if (m_filter && bytes) SndFilterProcessChain(m_filter, (const int16_t*)pcm, bytes);
    }

    // Fills dest with PCM; returns 0 (the rest zero-filled) when the data ended or failed.
    // A frame larger than the room left is decoded aside and handed out over the next calls.
    int DecodeInto(uint8_t* dest, uint32_t bytes, uint32_t* written) {
        ASSERT(dest || !bytes);
        *written = bytes;
        bool looping = (m_flags & (SND_FLAG_LOOPING | SND_FLAG_TIMEOUT)) != 0;
        bool sincePcm = false;  // a reopen gave no PCM yet: a second end means no frames at all
        while (bytes) {
            if (m_carryLen) {
                uint32_t n = std::min(bytes, m_carryLen);
                memcpy(dest, m_carry + m_carryPos, n);
                m_carryPos += n;
                m_carryLen -= n;
                dest += n;
                bytes -= n;
                continue;
            }
            int more;
            if (bytes >= SND_MP3_FRAME_MAX) {
                uint32_t before = bytes;
                more = Mp3Read(&m_decoder, &dest, &bytes);
                if (more == 1 && bytes != before) sincePcm = false;
            } else {
                uint8_t* carry = m_carry;
                uint32_t room = SND_MP3_FRAME_MAX;
                more = Mp3Read(&m_decoder, &carry, &room);
                m_carryPos = 0;
                m_carryLen = SND_MP3_FRAME_MAX - room;
                if (more == 1 && m_carryLen) sincePcm = false;
            }
            if (more == 1) continue;
            if (looping && !sincePcm) {
                sincePcm = true;
                if (Mp3Open(&m_decoder, m_data, m_size, nullptr)) continue;
            }
            memset(dest, 0, bytes);
            return 0;
        }
        return 1;
    }

    uint32_t m_writePos = 0;
    uint32_t m_chunk = 0;
    uint8_t m_carry[SND_MP3_FRAME_MAX];
    uint32_t m_carryPos = 0;
    uint32_t m_carryLen = 0;
};

}  // namespace

CDecodeTask* ISndDecode::SndDecodeNewWholeFile(HFile file, const uint8_t* data, uint32_t size, uint32_t flags,
                                               CSndFilter* filter) {
    return new CWholeFileTask(file, data, size, flags, filter);
}

CDecodeTask* ISndDecode::SndDecodeNewStream(HFile file, const uint8_t* data, uint32_t size, uint32_t flags,
                                            CSndFilter* filter) {
    return new CStreamTask(file, data, size, flags, filter);
}
