// Sounds: one opened piece of audio with its playback and 3-D defaults, loop range, sync
// points (markers) and, for containers, subsounds. A Sample holds its whole data in memory
// (SampleSoftware for the software mixer); a stream decodes while it plays. Channels play
// sounds; a sound never plays by itself. Sounds are made and released on the thread that
// drives the system; the mixer reads their data, the library's list lock guards the
// system's sound list and the sound groups.
#pragma once

#include <atomic>
#include <cstdint>

#include "Mixer/Mixer.h"
#include "Mixer/MixList.h"
#include "Mixer/MixMem.h"

namespace IMixer {

class Codec;
class SoundGroupI;
class SystemI;
struct MixTag;
struct MixWaveFormat;

// A sync point; the number is what a channel's sync callback receives.
struct MixSyncPoint {
    MixLink m_link;
    uint32_t m_offset;  // frames
    int32_t m_subsound;
    int32_t m_number;
    char* m_name;  // 256 characters, or null
};

struct MixSentenceEntry {
    int32_t m_subsound;
    uint32_t m_length;  // frames
};

// Sound state flags.
enum : uint32_t {
    SOUND_READING = 0x1,            // a caller reads its data
    SOUND_READ_ELSEWHERE = 0x2,     // its data was read off the system's thread
    SOUND_DECODING = 0x4,
    SOUND_STREAM_END = 0x8,
    SOUND_NEEDS_REFILL = 0x10,
    SOUND_RELEASING = 0x20,
};

// Alternative speaker layouts of a sound's channels.
constexpr uint32_t SOUND_SPEAKERMAP_MONO = 0x10000000;   // each channel its own mono source
constexpr uint32_t SOUND_SPEAKERMAP_PAIRS = 0x20000000;  // channels in left/right pairs
constexpr int32_t SOUND_MAX_SUBSAMPLES = 16;
constexpr uint32_t SOUND_LENGTH_OPEN = 0xFFFFFFFF;  // length not known (open-ended data)
constexpr uint32_t SOUND_PIECE_BYTES = 16384;       // loads and reads go in pieces of this

class SoundI {
public:
    SoundI();
    virtual ~SoundI();

    virtual bool IsStream() const { return false; }
    virtual MIX_RESULT SetReadPosition(uint32_t frame);
    virtual MIX_RESULT GetReadPosition(uint32_t* frame);
    // Stops the channels playing it, frees markers, subsounds, codec and name; frees the
    // object with `freeObject`. MIX_ERR_BAD_HANDLE when already being released.
    virtual MIX_RESULT Release(bool freeObject = true);
    virtual MIX_RESULT GetSystem(SystemI** system);
    virtual MIX_RESULT Lock(uint32_t offset, uint32_t length, void** ptr1, void** ptr2, uint32_t* len1, uint32_t* len2);
    virtual MIX_RESULT Unlock(void* ptr1, void* ptr2, uint32_t len1, uint32_t len2);
    // Volume clamps to 0..1, pan to -1..1, priority to 0..256; frequency is kept as given.
    virtual MIX_RESULT SetPlaybackDefaults(float frequency, float volume, float pan, int32_t priority);
    virtual MIX_RESULT GetPlaybackDefaults(float* frequency, float* volume, float* pan, int32_t* priority);
    virtual MIX_RESULT SetVariations(float frequency, float volume, float pan);  // each kept when >= 0
    virtual MIX_RESULT GetVariations(float* frequency, float* volume, float* pan);
    virtual MIX_RESULT SetDistanceRange(float minimum, float maximum);  // 0 <= min <= max
    virtual MIX_RESULT GetDistanceRange(float* minimum, float* maximum);
    virtual MIX_RESULT SetConeShape(float inside, float outside, float outsideVolume);
    virtual MIX_RESULT GetConeShape(float* inside, float* outside, float* outsideVolume);
    // Points are {distance, volume, unused}; distances strictly rise, volumes after the
    // first lie in 0..1. The caller keeps the array.
    virtual MIX_RESULT SetRolloffPoints(const MixVector* points, int32_t count);
    virtual MIX_RESULT GetRolloffPoints(const MixVector** points, int32_t* count);
    virtual MIX_RESULT SetSubSoundSlot(int32_t index, SoundI* sound);
    virtual MIX_RESULT GetSubSoundSlot(int32_t index, SoundI** sound);
    virtual MIX_RESULT SetSentence(const int32_t* indices, int32_t count);
    virtual MIX_RESULT GetName(char* buffer, int32_t length);
    virtual MIX_RESULT GetLength(uint32_t* length, uint32_t unit);
    virtual MIX_RESULT GetFormat(int32_t* type, uint32_t* format, int32_t* channels, int32_t* bits);
    virtual MIX_RESULT GetSubSoundCount(int32_t* count);
    virtual MIX_RESULT GetTagCount(int32_t* count, int32_t* updated);
    virtual MIX_RESULT GetTag(const char* name, int32_t index, MixTag* tag);
    virtual MIX_RESULT GetLoadState(int32_t* state, uint32_t* percentBuffered, bool* starving);
    // Decoded data from the read position; MIX_ERR_FILE_END at the end of the data.
    virtual MIX_RESULT ReadDecoded(void* buffer, uint32_t bytes, uint32_t* read);
    // ReadDecoded with the codec asked for at most `piece` bytes at a time.
    MIX_RESULT ReadDecodedInPieces(void* buffer, uint32_t bytes, uint32_t* read, uint32_t piece);
    virtual MIX_RESULT SeekDecoded(uint32_t frame);
    virtual MIX_RESULT SetSoundGroup(SoundGroupI* group);  // null: the system's default group
    virtual MIX_RESULT GetSoundGroup(SoundGroupI** group);
    virtual MIX_RESULT GetMarkerCount(int32_t* count);
    virtual MIX_RESULT GetMarker(int32_t index, MixSyncPoint** marker);
    virtual MIX_RESULT DescribeMarker(MixSyncPoint* marker, char* name, int32_t nameLength, uint32_t* offset,
                                      uint32_t unit);
    // Inserted after the points at the same offset; `renumber` numbers all points anew.
    virtual MIX_RESULT AddMarker(uint32_t offset, uint32_t unit, const char* name, MixSyncPoint** marker,
                                 int32_t subsound = -1, bool renumber = true);
    virtual MIX_RESULT RemoveMarker(MixSyncPoint* marker);
    // Touches only the bits given; of competing bits one wins (loop off over normal over
    // back-and-forth, head- over world-relative, log over linear over custom rolloff).
    virtual MIX_RESULT SetMode(uint32_t mode);
    virtual MIX_RESULT GetMode(uint32_t* mode);
    virtual MIX_RESULT SetLoopCount(int32_t count);  // 0 turns looping off, else on
    virtual MIX_RESULT GetLoopCount(int32_t* count);
    // A start at or past the length becomes 0; an end at or past it, or 0, the last frame.
    // MIX_ERR_BAD_PARAM when the start is not before the end.
    virtual MIX_RESULT SetLoopRange(uint32_t start, uint32_t startUnit, uint32_t end, uint32_t endUnit);
    virtual MIX_RESULT GetLoopRange(uint32_t* start, uint32_t startUnit, uint32_t* end, uint32_t endUnit);
    virtual MIX_RESULT GetMusicVoiceCount(int32_t* count);
    virtual MIX_RESULT SetMusicVoiceVolume(int32_t voice, float volume);
    virtual MIX_RESULT GetMusicVoiceVolume(int32_t voice, float* volume);
    virtual MIX_RESULT SetUserData(void* value);
    virtual MIX_RESULT GetUserData(void** value);

    // Where the software mixer reads the sound's frames in place (null for a sound without
    // data of its own), and how many frames on either side of it may be read as well.
    virtual const uint8_t* PlayData() const { return nullptr; }
    virtual int32_t GuardFrames() const { return 0; }

    void RenumberMarkers();
    // Frames from a position in ms, PCM or PCM bytes; false for any other unit.
    bool ToFrames(uint32_t value, uint32_t unit, uint32_t* frames) const;
    bool FromFrames(uint32_t frames, uint32_t unit, uint32_t* value) const;
    // Loads the whole data through the codec (creation); MIX_ERR_FILE_END when it ran short.
    MIX_RESULT LoadData();
    // Takes type, format, channels, frequency, lengths, loop and name from a codec format.
    void TakeWaveFormat(const MixWaveFormat& format, uint32_t extraMode);

    MixLink m_link;  // in the system's sound list
    int32_t m_type = 0;
    uint32_t m_format = 0;
    uint32_t m_mode = 0;
    char* m_name = nullptr;
    uint32_t m_readPosition = 0;
    // A software sample's data left unfilled at creation for LoadData to write (LoadData
    // zeroes what the file could not give, as a cleared sample would hold).
    bool m_dataUnfilled = false;
    uint32_t m_length = 0;
    uint32_t m_lengthBytes = 0;
    uint32_t m_loopStart = 0, m_loopLength = 0;
    int32_t m_loopCount = -1;
    uint32_t m_state = 0;
    Codec* m_codec = nullptr;
    int32_t m_channels = 0;
    float m_defVolume = 1.0f, m_defFrequency = 44100.0f, m_defPan = 0.0f;
    int32_t m_defPriority = 128;
    uint32_t m_speakerMask = 0;
    float m_varFrequency = 0, m_varVolume = 0, m_varPan = 0;
    float m_minDistance = 1.0f, m_maxDistance = 10000.0f;
    float m_coneInside = 360.0f, m_coneOutside = 360.0f, m_coneOutsideVolume = 1.0f;
    const MixVector* m_rolloffPoints = nullptr;
    int32_t m_rolloffCount = 0;
    SoundI** m_subsounds = nullptr;
    SoundI* m_sharedStream = nullptr;
    int32_t m_subsoundCount = 0, m_subsoundsFilled = 0;
    SoundI* m_parent = nullptr;
    int32_t m_subsoundIndex = 0;
    MixSentenceEntry* m_sentence = nullptr;
    int32_t m_sentenceCount = 0;
    SoundI* m_visible;  // the sound callers see when they ask a channel
    int32_t m_subSampleCount = 0;
    SoundI* m_subSamples[SOUND_MAX_SUBSAMPLES] = {};
    bool m_isSample = false;
    void* m_userData = nullptr;
    SystemI* m_system = nullptr;
    uint32_t m_memoryUsed = 0;
    int32_t m_syncCount = 0;
    MixLink m_syncPoints;
    void* m_nonBlocking = nullptr;
    std::atomic<int32_t> m_openState{MIX_OPENSTATE_READY};  // other threads read it while an open runs
    MIX_RESULT m_openResult = MIX_OK;
    SoundGroupI* m_soundGroup = nullptr;
    MixLink m_groupLink;
    int32_t m_playingCount = 0;
    MixPcmReadCallback m_pcmRead = nullptr;
    MixPcmSetPositionCallback m_pcmSetPosition = nullptr;
    SoundI* m_callbackSound;  // whose callbacks apply: this sound or its parent
};

// A sound whose data is in memory. With per-channel sub-samples (a multi-channel sound
// split over mono samples) Lock gathers them into the system's scratch buffer and Unlock
// scatters it back, under the system's sample lock.
class Sample : public SoundI {
public:
    Sample();
    MIX_RESULT Release(bool freeObject = true) override;
    MIX_RESULT Lock(uint32_t offset, uint32_t length, void** ptr1, void** ptr2, uint32_t* len1, uint32_t* len2) override;
    MIX_RESULT Unlock(void* ptr1, void* ptr2, uint32_t len1, uint32_t len2) override;
    MIX_RESULT SetPlaybackDefaults(float frequency, float volume, float pan, int32_t priority) override;
    MIX_RESULT SetVariations(float frequency, float volume, float pan) override;
    MIX_RESULT SetDistanceRange(float minimum, float maximum) override;
    MIX_RESULT SetConeShape(float inside, float outside, float outsideVolume) override;
    MIX_RESULT SetMode(uint32_t mode) override;
    MIX_RESULT SetLoopCount(int32_t count) override;
    MIX_RESULT SetLoopRange(uint32_t start, uint32_t startUnit, uint32_t end, uint32_t endUnit) override;

    // The sample's own memory, in bytes, as one or two parts (the second from the start
    // when the range wraps). The base has none: MIX_ERR_HAS_SUBSOUNDS.
    virtual MIX_RESULT LockData(uint32_t offset, uint32_t length, void** ptr1, void** ptr2, uint32_t* len1,
                                uint32_t* len2);
    virtual MIX_RESULT UnlockData(void* ptr1, void* ptr2, uint32_t len1, uint32_t len2);
    // Plays caller memory in place (software samples only; MIX_ERR_NEEDS_SOFTWARE here).
    virtual MIX_RESULT SetDataPointer(void* data);

    MemShared* m_scratch = nullptr;  // the system's shared interleaving buffer
    uint32_t m_lockOffset = 0, m_lockLength = 0;
};

// The software mixer's sample: one block of data with four guard frames on either side, or
// caller memory played in place. The four frames after the loop's last frame (the tail) are
// overwritten while the sound loops, so the kernels read across the loop end as the loop
// plays: with the loop's first frames, or for a back-and-forth loop with the frames before
// the end in reverse. The sound's own tail is kept aside and comes back for a lock that
// reaches it and when looping stops.
class SampleSoftware : public Sample {
public:
    MIX_RESULT Release(bool freeObject = true) override;
    // Restores the tail first when the range reaches it, so callers read the sound's own data.
    MIX_RESULT LockData(uint32_t offset, uint32_t length, void** ptr1, void** ptr2, uint32_t* len1,
                        uint32_t* len2) override;
    MIX_RESULT UnlockData(void* ptr1, void* ptr2, uint32_t len1, uint32_t len2) override;
    MIX_RESULT SetDataPointer(void* data) override;
    MIX_RESULT SetMode(uint32_t mode) override;
    MIX_RESULT SetLoopRange(uint32_t start, uint32_t startUnit, uint32_t end, uint32_t endUnit) override;
    const uint8_t* PlayData() const override { return m_data; }
    int32_t GuardFrames() const override { return m_block ? 4 : 0; }

    // Writes the tail for the sound's loop mode (saving the sound's own first), or puts the
    // saved tail back when the sound does not loop. PCM formats only.
    void PrepareTail();
    void RestoreTail();

    uint8_t* m_data = nullptr;   // where playing reads
    void* m_block = nullptr;     // the allocation behind it, or null for caller memory
    uint32_t m_dataBytes = 0;
    uint8_t m_tailInline[8] = {};
    uint8_t* m_tail = nullptr;   // the saved bytes after the loop end
    uint32_t m_tailBytes = 0;
    bool m_tailOverwritten = false;
    uint32_t m_tailFrame = 0;    // where the overwritten tail starts
};

// Creates a sound from a name, memory image or the caller's data (the steps of
// MixSystemCreateSound after the system's own checks). `*sound` is null on failure.
// A non-blocking open's `placeholder` (made by SoundCreatePlaceholder) is filled in place
// and never freed here: on failure it keeps what it got for its caller's release.
MIX_RESULT SoundCreate(SystemI* system, const void* name, uint32_t mode, MixCreateSoundInfo* info, SoundI** sound,
                       SoundI* placeholder = nullptr);

}  // namespace IMixer
