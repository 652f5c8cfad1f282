// Streams: sounds decoded while they play. A stream's decoded data passes through a small
// ring sample that always loops; the real voices play the ring while the stream channel's
// decoding step (the system's stream thread) refills the part already played and turns
// the voices' ring position back into the stream's own position, with its loop range,
// loop count and end. Caller threads seek and stop under the system's stream-update lock
// so that no decoding step runs meanwhile; the stream-list lock guards the list of stream
// channels the stream thread walks.
#pragma once

#include <atomic>
#include <cstdint>

#include "Mixer/MixChannelReal.h"
#include "Mixer/MixList.h"
#include "Mixer/MixSound.h"

namespace IMixer {

class ChannelStream;
class Codec;
class MixFile;

constexpr uint32_t STREAM_MIN_BLOCK = 256;         // frames: smaller blocks are multiplied up
constexpr uint32_t STREAM_DEFAULT_DECODE_MS = 400;  // what a stream buffers without a record's size
constexpr uint32_t STREAM_FILE_BUFFER_BYTES = 16384;
constexpr int32_t STREAM_MAX_REAL = 16;

// The decode block and the ring length, in frames, from the codec's preferred block (0:
// none) and the decode size.
struct StreamSizes {
    uint32_t m_block;
    uint32_t m_ring;
};
StreamSizes StreamRingSizes(uint32_t codecBlockFrames, uint32_t decodeFrames);

// The file buffer in bytes for the system's stream buffer setting (`size` in `unit`): raw
// bytes as they are; ms, frames or PCM bytes become frames, then file bytes by the ratio of
// `fileBytes` to `lengthFrames`, or PCM bytes when either length is unknown (0 or ~0).
uint32_t StreamFileBufferBytes(uint32_t size, uint32_t unit, uint32_t frequency, uint32_t frameBytes,
                               uint32_t fileBytes, uint32_t lengthFrames);

class Stream : public SoundI {
public:
    bool IsStream() const override { return true; }
    // Stops its channel, unlinks it and frees the ring before the sound's own release.
    MIX_RESULT Release(bool freeObject = true) override;
    // MIX_ERR_NOT_READY while the stream is still opening; the count is kept for the
    // decoder too.
    MIX_RESULT SetLoopCount(int32_t count) override;

    // Decodes `frames` into the ring from `ringPosition` (wrapping at its end); what could
    // not be decoded is written as silence. With `stopAtEnd` a read that reaches the end
    // answers MIX_ERR_FILE_END instead of looping.
    MIX_RESULT Fill(uint32_t ringPosition, uint32_t frames, uint32_t* read, bool stopAtEnd);
    // Fills the whole ring from its start.
    MIX_RESULT Flush();
    // Seeks the decoder: PCM positions past the end are MIX_ERR_BAD_PARAM; a file that
    // cannot seek allows only a seek to 0 before anything was read (MIX_ERR_FILE_SEEK).
    MIX_RESULT SetPosition(uint32_t position, uint32_t unit);
    // ms, PCM or PCM bytes of the logical position; other units are asked of the codec.
    MIX_RESULT GetPositionInfo(uint32_t* value, uint32_t unit);

    // Containers of several subsounds (MixStreamSubsounds.cpp). Every slot holds the one
    // shared decoding stream; handing a slot out switches it to that subsound and fills
    // the ring from its start (the channels playing it stop first). A sentence of such a
    // stream takes each entry's length from the codec, since the slots share one object.
    MIX_RESULT GetSubSoundSlot(int32_t index, SoundI** sound) override;
    MIX_RESULT SetSentence(const int32_t* indices, int32_t count) override;
    // Points the decoder at `subsound`, `offset` frames in; the shared decoding stream
    // takes that subsound's format and length.
    MIX_RESULT SwitchSubsound(int32_t subsound, uint32_t offset);
    // The sentence entry holding logical frame `frames`, and the offset in it; false past
    // the sentence's end.
    bool FindEntry(uint32_t frames, int32_t* entry, uint32_t* offset) const;

    ChannelStream* m_channel = nullptr;
    Sample* m_ring = nullptr;
    uint32_t m_ringLength = 0;
    int64_t m_lastPosition = -1;  // the logical position as callers last read it
    bool m_openedNonBlocking = false;
    uint32_t m_block = 1;  // decode block, frames
    std::atomic<int32_t> m_ownLoopCount{-1};  // the loop count the decoder applies itself
    uint32_t m_initialPosition = 0;
    bool m_anyRead = false;
    int32_t m_entry = 0;  // the sentence entry the decoder reads
    int32_t m_currentSubsound = 0;
    int32_t m_pendingSubsound = -1;  // a switch queued on the non-blocking worker

private:
    MIX_RESULT FillSentence(uint32_t position, uint32_t frames, uint32_t* done, bool stopAtEnd);
};

// The real channel a channel slot uses for a stream: it plays nothing itself but drives
// the real voices that play the ring.
class ChannelStream : public ChannelReal {
public:
    MIX_RESULT Update3D() override;
    bool IsStream() const override { return true; }
    MIX_RESULT MoveChannelGroup(ChannelGroupI* from, ChannelGroupI* to) override;
    MIX_RESULT SetupSound(SoundI* sound) override;
    MIX_RESULT Start() override;
    MIX_RESULT Update(uint32_t elapsedMs) override;
    // The decoding step (stream thread): refills what the voices played and advances the
    // logical position through loops to the end.
    MIX_RESULT UpdateStream() override;
    MIX_RESULT Stop(bool reset, bool markStopped, bool immediate) override;
    MIX_RESULT StopChannel(bool reset, bool markStopped) override;
    MIX_RESULT SetPaused(bool paused) override;
    MIX_RESULT SetVolume(float volume) override;
    MIX_RESULT SetFrequency(float frequency) override;
    MIX_RESULT SetPan(float pan, float frontBack) override;
    MIX_RESULT SetDelay() override;
    MIX_RESULT SetSpeakerMix(const float levels[8]) override;
    MIX_RESULT SetSpeakerLevels(int32_t speaker, const float* levels, int32_t count) override;
    MIX_RESULT SetPosition(uint32_t position, uint32_t unit) override;
    MIX_RESULT GetPosition(uint32_t* position, uint32_t unit) override;
    MIX_RESULT SetLoopPoints(uint32_t start, uint32_t length) override;
    MIX_RESULT SetLoopCount(int32_t count) override;
    MIX_RESULT Set3DAttributes() override;
    MIX_RESULT Set3DMinMaxDistance() override;
    MIX_RESULT Set3DOcclusion(float direct, float reverb) override;
    MIX_RESULT SetReverbProperties(const MixChannelReverb* record) override;
    MIX_RESULT GetReverbProperties(MixChannelReverb* record) override;
    MIX_RESULT IsPlaying(bool* playing) override;
    MIX_RESULT GetSpectrum(float* spectrum, int32_t size, int32_t channel, int32_t window) override;
    MIX_RESULT GetWaveData(float* data, int32_t count, int32_t channel) override;
    MIX_RESULT GetDspHead(DSPI** head) override;
    MIX_RESULT SetMode(uint32_t mode) override;

    // Links the channel at the end of the system's stream list / takes it out (moving the
    // list's cursor on when it points here).
    void LinkStream();
    void UnlinkStream();

    Stream* m_stream = nullptr;
    int32_t m_realCount = 1;
    ChannelReal* m_reals[STREAM_MAX_REAL] = {};
    std::atomic<uint32_t> m_streamPosition{0};  // the stream's logical position, frames
    std::atomic<bool> m_finished{false};
    uint32_t m_lastRingPosition = 0;
    uint32_t m_writePosition = 0;
    uint32_t m_consumed = 0;
    uint32_t m_decoded = 0;
    int64_t m_pendingSeek = -1;
    uint32_t m_pendingSeekUnit = 0;
    uint32_t m_afterSeek = 0;  // frames to let pass after a seek before the position moves
    MixLink m_streamLink;
};

// Gives a stream of `count` subsounds its slots, all holding one shared decoding stream
// that shares its ring, codec and channel (MixStreamSubsounds.cpp).
MIX_RESULT StreamMakeShared(Stream* stream, int32_t count);

// Makes the stream for an opened codec (sound creation continues here for
// MIX_MODE_STREAM). `placeholder` is the non-blocking open's object, filled in place.
MIX_RESULT StreamCreate(SystemI* system, MixFile* file, Codec* codec, uint32_t mode, MixCreateSoundInfo* info,
                        Stream* placeholder, Stream** stream);

}  // namespace IMixer
