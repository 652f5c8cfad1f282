// The mute device: accepts everything, keeps one record per buffer and moves play positions
// on with the sound clock, and throws all sample data away. Sounds end and loop as they would
// on a real device, so the layers above behave the same with the player's sound off.
// Both the interactive and the decode thread call it; one lock covers the live list, the
// scratch buffer and the lock flag.
#include "Engine/Sound/SndDevice.h"
#include "Engine/Sound/SndDeviceTestHooks.h"
#include "Engine/Sound/SndReverb.h"
#include "Engine/Sound/Snd.h"

#include "Base/Rtl/Err.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {

// The scratch buffer every lock hands out: 25 s of 44.1 kHz 16-bit stereo, so a refill
// rarely grows it.
constexpr size_t MUTE_SCRATCH_BYTES = 4410000;
// Lock keeps the scratch buffer at least this much longer than the region it hands out. A lock of
// up to 4405904 bytes therefore fits the size Initialize sets, and a longer one makes the buffer
// grow.
constexpr uint32_t MUTE_SCRATCH_SLACK = 4096;

// One record stands for one CreateSound call; its duplicates are further references to it. Format,
// byte count and looping state are what SetListener needs to work out how far playback would have
// come. The record stays in the live list from creation until its last reference is released.
struct CMuteSound : SndDeviceSound {
    std::atomic<uint32_t> m_refCount{1};
    CMuteSound* m_prev = nullptr;
    CMuteSound* m_next = nullptr;
    WAVEFORMATEX m_format{};
    uint32_t m_flags = 0;
    uint32_t m_playing = 0;
    uint32_t m_looping = 0;
    uint32_t m_bytes = 0;
    // Byte offset from the start of the buffer. SetListener keeps it below m_bytes, or at 0 when
    // the buffer is empty.
    uint32_t m_position = 0;
    // Counts up from 1 in creation order. Log lines name a sound by it, and a duplicate logs the
    // id of its original.
    uint32_t m_id = 0;

    // Runs from ReleaseSound once the count has reached zero; the assert catches a record deleted
    // while somebody still holds a reference.
    ~CMuteSound() { ASSERT_TEXT(!m_refCount, "!m_refCount"); }
};

// Not recursive: MuteLog and MuteUnlink work under their caller's lock and must not take it
// themselves.
std::mutex s_lock;
std::vector<uint8_t> s_scratch;
// Set by Lock and cleared by Unlock. While it is set a caller may be writing to the scratch
// buffer, and growing the buffer then could move the memory under it.
bool s_bufferLocked;
CMuteSound* s_first;
CMuteSound* s_last;
uint32_t s_nextId = 1;
uint32_t s_liveCount;
bool s_logOn;
std::vector<std::string> s_log;

CMuteSound* MuteSound(SndDeviceSound* sound) { return static_cast<CMuteSound*>(sound); }

// Caller holds s_lock.
void MuteLog(const char* format, ...) {
    if (!s_logOn) return;
    char line[192];
    va_list args;
    va_start(args, format);
    // A line is cut after 191 characters, because the size passed here includes the terminator.
    vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    s_log.emplace_back(line);
}

// Caller holds s_lock, and the record must be in the list. A missing neighbour means the record
// sits at that end, so the head or tail is moved instead; unlinking the only record leaves both
// null.
void MuteUnlink(CMuteSound* sound) {
    (sound->m_prev ? sound->m_prev->m_next : s_first) = sound->m_next;
    (sound->m_next ? sound->m_next->m_prev : s_last) = sound->m_prev;
    --s_liveCount;
}

// Time passes only in SetListener. Play rewinds a record and marks it as playing, SetListener adds
// the bytes that would have been heard since, and IsPlaying and GetPlayPosition report what the
// last update left. Without that per-update call a started sound would never end. Setters such as
// SetVolume and SetPan log their arguments and leave the record as it is.
class CMuteDevice final : public CSndDevice {
public:
    void AddRefSound(SndDeviceSound* sound) override {
        MuteSound(sound)->m_refCount.fetch_add(1);
        std::lock_guard<std::mutex> lock(s_lock);
        MuteLog("AddRefSound #%u", MuteSound(sound)->m_id);
    }

    // The new record carries one reference, which belongs to the caller, and starts silent at
    // position 0. It is filled in before the lock is taken, as no other thread can reach it until
    // it is linked at the tail.
    SndDeviceSound* CreateSound(uint32_t flags, const WAVEFORMATEX* format, uint32_t bytes, const void*) override {
        CMuteSound* sound = new CMuteSound;
        sound->m_format = *format;
        sound->m_flags = flags;
        sound->m_looping = (flags & SND_DEVICE_LOOP_MASK) ? 1 : 0;
        sound->m_bytes = bytes;
        std::lock_guard<std::mutex> lock(s_lock);
        sound->m_id = s_nextId++;
        sound->m_prev = s_last;
        (s_last ? s_last->m_next : s_first) = sound;
        s_last = sound;
        ++s_liveCount;
        MuteLog("CreateSound #%u flags=0x%08x bytes=%u rate=%u channels=%u bits=%u", sound->m_id, flags, bytes,
                format->nSamplesPerSec, format->nChannels, format->wBitsPerSample);
        return sound;
    }

    void Shutdown() override {
        std::lock_guard<std::mutex> lock(s_lock);
        // Swapping with an empty vector gives the memory back, which clear() would not do. A later
        // Lock grows the buffer again.
        std::vector<uint8_t>().swap(s_scratch);
        MuteLog("Shutdown");
    }

    // Duplicates share the record: one position and one playing state for all of them.
    SndDeviceSound* DuplicateSound(SndDeviceSound* sound) override {
        MuteSound(sound)->m_refCount.fetch_add(1);
        std::lock_guard<std::mutex> lock(s_lock);
        MuteLog("DuplicateSound #%u", MuteSound(sound)->m_id);
        return sound;
    }

    int HasDeviceError() override { return 0; }
    int GetHardwareVoicesInUse() override { return 0; }
    const char* GetDeviceName() override { return "Unknown Device"; }
    int GetEaxLevel() override { return 0; }
    int GetChannelCount2d() override { return 0; }
    int GetChannelCount3d() override { return 0; }

    int GetPlayPosition(SndDeviceSound* sound, uint32_t* bytePosition) override {
        std::lock_guard<std::mutex> lock(s_lock);
        *bytePosition = MuteSound(sound)->m_position;
        return 1;
    }

    int GetSpeakerLayout() override { return 0; }
    const char* GetVendorName() override { return "Unknown Vendor"; }

    int Initialize() override {
        std::lock_guard<std::mutex> lock(s_lock);
        // The size test keeps a repeated Initialize from shrinking a buffer that Lock has grown.
        if (s_scratch.size() < MUTE_SCRATCH_BYTES) s_scratch.resize(MUTE_SCRATCH_BYTES);
        MuteLog("Initialize");
        return 1;
    }

    // One lock at a time over all sounds: only the decode thread refills, one buffer at once.
    // The offset is ignored; the whole region is one part of the scratch buffer.
    int Lock(SndDeviceSound* sound, uint32_t, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2,
             uint32_t* bytes2) override {
        std::lock_guard<std::mutex> lock(s_lock);
        ASSERT_TEXT(!s_bufferLocked, "!s_bufferLocked");
        s_bufferLocked = true;
        // Widened to size_t so that, in a 64-bit build, a byte count near 2^32 does not wrap when
        // the slack is added. Growing has to come before data() is read, since resize may move the
        // storage.
        if (s_scratch.size() < size_t(bytes) + MUTE_SCRATCH_SLACK) s_scratch.resize(size_t(bytes) + MUTE_SCRATCH_SLACK);
        if (part1) *part1 = s_scratch.data();
        if (bytes1) *bytes1 = bytes;
        if (part2) *part2 = nullptr;
        if (bytes2) *bytes2 = 0;
        MuteLog("Lock #%u bytes=%u", MuteSound(sound)->m_id, bytes);
        return 1;
    }

    int Play(const SndPlayInfo* info, const WAVEFORMATEX*, SndDeviceSound* sound) override {
        std::lock_guard<std::mutex> lock(s_lock);
        CMuteSound* mute = MuteSound(sound);
        // Playing a sound that is still running starts it over from the first byte.
        mute->m_position = 0;
        mute->m_playing = 1;
        MuteLog("Play #%u flags=0x%08x volume=%d", mute->m_id, info->flags, info->volume);
        return 1;
    }

    int IsPlaying(SndDeviceSound* sound) override {
        std::lock_guard<std::mutex> lock(s_lock);
        return int(MuteSound(sound)->m_playing);
    }

    void ReleaseSound(SndDeviceSound* sound) override {
        CMuteSound* mute = MuteSound(sound);
        // fetch_sub returns the count before the decrement: 1 means this call dropped the last
        // reference, 0 means one release too many.
        uint32_t prevCount = mute->m_refCount.fetch_sub(1);
        ASSERT_TEXT(prevCount, "prevCount");
        std::lock_guard<std::mutex> lock(s_lock);
        if (prevCount != 1) {
            MuteLog("ReleaseSound #%u", mute->m_id);
            return;
        }
        MuteLog("ReleaseSound #%u, freed", mute->m_id);
        // Unlinking comes before the delete and under the lock, so the walk in SetListener cannot
        // reach the freed record.
        MuteUnlink(mute);
        delete mute;
    }

    void SetEaxLevelLimit(int) override {}
    void SetOption(int) override {}
    void SetForceStereo(int) override {}

    void Set3dSettings(float rolloff, float minScale, float maxScale, float distance) override {
        std::lock_guard<std::mutex> lock(s_lock);
        MuteLog("Set3dSettings %.2f %.2f %.1f %.1f", double(rolloff), double(minScale), double(maxScale),
                double(distance));
    }

    void ClearDeviceError() override {}

    void StopLooping(SndDeviceSound* sound) override {
        std::lock_guard<std::mutex> lock(s_lock);
        // The current pass still plays out: with the flag gone, SetListener ends the record at
        // m_bytes instead of wrapping it.
        MuteSound(sound)->m_looping = 0;
        MuteLog("StopLooping #%u", MuteSound(sound)->m_id);
    }

    void Update() override {}

    void SetFrequency(SndDeviceSound* sound, uint32_t hz) override {
        std::lock_guard<std::mutex> lock(s_lock);
        MuteLog("SetFrequency #%u %u", MuteSound(sound)->m_id, hz);
    }

    // The per-update call: plays every started record on by the update's elapsed time.
    void SetListener(const float*, const float*) override {
        uint64_t elapsed = SndGetElapsed();
        std::lock_guard<std::mutex> lock(s_lock);
        for (CMuteSound* s = s_first; s; s = s->m_next) {
            if (!s->m_playing) continue;
            // The elapsed time is in milliseconds. For 44.1 kHz 16-bit stereo, at 176400 bytes per
            // second, 20 ms add 3528 bytes. The sum stays in 64 bits so that a long step cannot
            // wrap before it is compared with m_bytes.
            uint64_t position = s->m_position + elapsed * s->m_format.nAvgBytesPerSec / 1000;
            if (position < s->m_bytes) {
                s->m_position = uint32_t(position);
            } else if (s->m_looping && s->m_bytes) {
                // A modulo, because one update may span several passes: in a 1000-byte loop, 900
                // plus a step of 2300 gives 3200 and lands on 200.
                s->m_position = uint32_t(position % s->m_bytes);
            } else {
                // An empty buffer has no last byte to rest on, and an empty loop ends.
                s->m_playing = 0;
                s->m_position = s->m_bytes ? s->m_bytes - 1 : 0;
            }
        }
    }

    void SetReverbEnvironment(const SndReverbProps* props) override {
        std::lock_guard<std::mutex> lock(s_lock);
        MuteLog("SetReverbEnvironment room=%d", props->room);
    }

    void SetPan(SndDeviceSound* sound, float pan) override {
        std::lock_guard<std::mutex> lock(s_lock);
        MuteLog("SetPan #%u %.2f", MuteSound(sound)->m_id, double(pan));
    }

    void SetPosition3d(SndDeviceSound* sound, const float* p) override {
        std::lock_guard<std::mutex> lock(s_lock);
        MuteLog("SetPosition3d #%u %.1f %.1f %.1f", MuteSound(sound)->m_id, double(p[0]), double(p[1]), double(p[2]));
    }

    void SetSoundEnvironment(SndDeviceSound* sound, const SndSoundEnvProps* props) override {
        std::lock_guard<std::mutex> lock(s_lock);
        MuteLog("SetSoundEnvironment #%u occlusion=%d", MuteSound(sound)->m_id, props->occlusion);
    }

    void SetVolume(SndDeviceSound* sound, int32_t volume) override {
        std::lock_guard<std::mutex> lock(s_lock);
        MuteLog("SetVolume #%u %d", MuteSound(sound)->m_id, volume);
    }

    void Unlock(SndDeviceSound* sound, void*, uint32_t, void*, uint32_t, uint32_t bytesWritten) override {
        std::lock_guard<std::mutex> lock(s_lock);
        ASSERT_TEXT(s_bufferLocked, "s_bufferLocked");
        s_bufferLocked = false;
        MuteLog("Unlock #%u written=%u", MuteSound(sound)->m_id, bytesWritten);
    }
};

CMuteDevice s_muteDevice;

}  // namespace

CSndDevice* SndMuteDevice() { return &s_muteDevice; }

void SndMuteLogEnable(bool on) {
    std::lock_guard<std::mutex> lock(s_lock);
    s_logOn = on;
    // Cleared when switching on and when switching off, so lines not taken before the call are
    // lost.
    s_log.clear();
}

std::vector<std::string> SndMuteLogTake() {
    std::lock_guard<std::mutex> lock(s_lock);
    std::vector<std::string> taken;
    // The swap leaves s_log empty, so each line is handed out once; logging itself stays as it
    // was.
    taken.swap(s_log);
    return taken;
}

uint32_t SndMuteSoundId(const SndDeviceSound* sound) {
    std::lock_guard<std::mutex> lock(s_lock);
    return static_cast<const CMuteSound*>(sound)->m_id;
}

// Counts records, not references: a sound with two duplicates counts as one until the last of the
// three is released.
uint32_t SndMuteLiveSoundCount() {
    std::lock_guard<std::mutex> lock(s_lock);
    return s_liveCount;
}
