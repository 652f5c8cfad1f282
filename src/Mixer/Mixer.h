// The sound mixing library's entry points: the only way into the library. A system mixes a
// graph of DSP units on its own threads and hands the result to one output (OpenAL, a WAV
// file, nothing). Every entry point validates its handle, forwards to the object behind it
// and returns a MIX_RESULT; values come back through out-parameters. Entry points take no
// lock: calls on one system come from one thread at a time (the caller serialises them);
// the library's own threads meet them through the system's locks.
#pragma once

#include <cstdint>

#include "Mixer/MixerTypes.h"

namespace IMixer {
class SystemI;
class SoundI;
class SoundGroupI;
class ChannelGroupI;
class GeometryI;
}  // namespace IMixer

typedef IMixer::SystemI* HMixSystem;  // valid while the system is on the library's list
typedef IMixer::SoundI* HMixSound;    // valid until released; only null is refused
typedef IMixer::SoundGroupI* HMixSoundGroup;
typedef IMixer::ChannelGroupI* HMixChannelGroup;  // valid until released or its system closes
typedef IMixer::GeometryI* HMixGeometry;          // valid until released or its system is
typedef uint32_t HMixChannel;  // system index << 28 | channel index << 16 | generation

struct MixVector {
    float x, y, z;
};
struct MixCreateSoundInfo;

// Systems. At most 15 exist at once: the sixteenth create gives MIX_ERR_NO_MEMORY and a
// null handle. Release closes an initialised system first; a failing close is returned
// and the system stays usable.
MIX_RESULT MixSystemCreate(HMixSystem* system);
MIX_RESULT MixSystemRelease(HMixSystem system);

// Settings that shape the mixer: only before MixSystemInit (afterwards
// MIX_ERR_ALREADY_INITIALISED). Type 0 lets the library choose: the OpenAL output when
// OpenAL can open a device, else no sound.
MIX_RESULT MixSystemSetOutput(HMixSystem system, int32_t outputType);
MIX_RESULT MixSystemSetSoftwareChannels(HMixSystem system, int32_t count);
MIX_RESULT MixSystemSetDspBufferSize(HMixSystem system, uint32_t blockLength, int32_t blockCount);
MIX_RESULT MixSystemSetSpeakerMode(HMixSystem system, int32_t speakerMode);
// The file buffer of every stream opened from now on (any time, initialised or not):
// MIX_UNIT_RAW_BYTES (the default, 16384) as is; MIX_UNIT_MS, _PCM or _PCM_BYTES turned into
// file bytes by the stream's ratio of file bytes to frames. Other units: MIX_ERR_FORMAT.
MIX_RESULT MixSystemSetStreamBufferSize(HMixSystem system, uint32_t size, uint32_t unit);
MIX_RESULT MixSystemGetStreamBufferSize(HMixSystem system, uint32_t* size, uint32_t* unit);
// The profiler (init flag MIX_INIT_ENABLE_PROFILE) listens on 127.0.0.1 at this port; 0
// (the default) is 9264.
MIX_RESULT MixSystemSetProfilerPort(HMixSystem system, uint16_t port);
MIX_RESULT MixSystemGetDriverCaps(HMixSystem system, int32_t driver, uint32_t* caps, int32_t* minHz,
                                  int32_t* maxHz, int32_t* speakerMode);

// Drivers of the chosen output (choosing the default output first when none is chosen).
// `name` gets at most `capacity` bytes; `id` (16 bytes) may be null.
MIX_RESULT MixSystemGetDriverCount(HMixSystem system, int32_t* count);
MIX_RESULT MixSystemGetDriverInfo(HMixSystem system, int32_t driver, char* name, int32_t capacity, uint8_t* id);
MIX_RESULT MixSystemGetDriver(HMixSystem system, int32_t* driver);

// Initialises the output and the mixer with `maxChannels` channel slots (0..4095).
// `extraDriverData` is the output's: the WAV writer takes a file name (8-bit text) from it.
MIX_RESULT MixSystemInit(HMixSystem system, int32_t maxChannels, uint32_t flags, void* extraDriverData);
// Once per frame on the thread that drives the system.
MIX_RESULT MixSystemUpdate(HMixSystem system);
MIX_RESULT MixSystemGetHardwareChannels(HMixSystem system, int32_t* count2d, int32_t* count3d, int32_t* total);

// 3-D settings and listeners (0..3); a null vector leaves that attribute unchanged.
MIX_RESULT MixSystemSet3dSettings(HMixSystem system, float dopplerScale, float distanceFactor, float rolloffScale);
MIX_RESULT MixSystemSet3dListener(HMixSystem system, int32_t listener, const MixVector* position,
                                  const MixVector* velocity, const MixVector* forward, const MixVector* up);

// Sounds and playing. A sound comes from a file name (8-bit, or 16-bit with
// MIX_MODE_UNICODE), a memory image (MIX_MODE_OPEN_MEMORY, with the byte count in the
// record), raw PCM the record describes (MIX_MODE_OPEN_RAW) or the caller's read callback
// (MIX_MODE_OPEN_USER). MIX_MODE_STREAM decodes while it plays; MIX_MODE_NONBLOCKING returns
// a sound at once that opens on a worker thread (MIX_ERR_NOT_READY until it is open; the
// record's completion callback tells when).
// Play takes a free slot (MIX_CHANNEL_FREE), steals the least important one when none is
// free, or takes the slot given; it plays virtually when no real voice is free.
MIX_RESULT MixSystemCreateSound(HMixSystem system, const char* nameOrData, uint32_t mode,
                                MixCreateSoundInfo* info, HMixSound* sound);
MIX_RESULT MixSystemPlaySound(HMixSystem system, int32_t channelIndex, HMixSound sound, bool paused,
                              HMixChannel* channel);
// A handle of generation 0 for slot `index`: it reaches the slot whatever its generation.
MIX_RESULT MixSystemGetChannel(HMixSystem system, int32_t index, HMixChannel* channel);

// Sound release waits for a caller reading its data and stops the channels playing it.
// Lock and unlock: MIX_ERR_NOT_READY while the sound is still opening.

MIX_RESULT MixSoundRelease(HMixSound sound);
MIX_RESULT MixSoundLock(HMixSound sound, uint32_t offset, uint32_t length, void** ptr1, void** ptr2,
                        uint32_t* len1, uint32_t* len2);
MIX_RESULT MixSoundUnlock(HMixSound sound, void* ptr1, void* ptr2, uint32_t len1, uint32_t len2);

// Channels. A stale handle gives MIX_ERR_BAD_HANDLE (its slot stopped since) or
// MIX_ERR_CHANNEL_STOLEN (its slot plays something else now). Setters clamp silently:
// volume to 0..1, pan to -1..1.
MIX_RESULT MixChannelStop(HMixChannel channel);
MIX_RESULT MixChannelSetPaused(HMixChannel channel, bool paused);
MIX_RESULT MixChannelSetVolume(HMixChannel channel, float volume);
MIX_RESULT MixChannelSetFrequency(HMixChannel channel, float frequency);
MIX_RESULT MixChannelSetPan(HMixChannel channel, float pan);
MIX_RESULT MixChannelGetPosition(HMixChannel channel, uint32_t* position, uint32_t unit);  // 0 on failure
MIX_RESULT MixChannelSet3dAttributes(HMixChannel channel, const MixVector* position, const MixVector* velocity);
MIX_RESULT MixChannelSet3dMinMaxDistance(HMixChannel channel, float minimum, float maximum);
MIX_RESULT MixChannelIsPlaying(HMixChannel channel, bool* playing);  // false on failure
MIX_RESULT MixChannelSetLoopCount(HMixChannel channel, int32_t count);

// Channel groups: a tree under the system's master group; a group's volume and pitch
// multiply down the tree, a paused or muted group pauses or mutes everything below it.
// Group handles: only null is refused (MIX_ERR_BAD_HANDLE). Releasing the master group is
// MIX_ERR_BAD_HANDLE; another group's channels and subgroups move to the master group.
// Adding a group under itself or under one of its own subgroups is MIX_ERR_BAD_PARAM.
MIX_RESULT MixSystemCreateChannelGroup(HMixSystem system, const char* name, HMixChannelGroup* group);
MIX_RESULT MixSystemGetMasterChannelGroup(HMixSystem system, HMixChannelGroup* group);  // null on failure
MIX_RESULT MixChannelGroupRelease(HMixChannelGroup group);
MIX_RESULT MixChannelGroupAddGroup(HMixChannelGroup group, HMixChannelGroup child);
MIX_RESULT MixChannelGroupSetVolume(HMixChannelGroup group, float volume);  // clamped to 0..1
MIX_RESULT MixChannelGroupSetPitch(HMixChannelGroup group, float pitch);  // each channel clamps its result
MIX_RESULT MixChannelGroupSetPaused(HMixChannelGroup group, bool paused);
MIX_RESULT MixChannelGroupSetMute(HMixChannelGroup group, bool mute);
MIX_RESULT MixChannelSetChannelGroup(HMixChannel channel, HMixChannelGroup group);  // null: the master group

// Geometry: polygons in the world that occlude 3-D channels on the straight line from the
// first listener (unless the sound's mode has MIX_MODE_3D_IGNORE_GEOMETRY). Occlusion 0 is
// transparent, 1 opaque; each is clamped. A polygon has 3 or more vertices in order around
// it, in the object's own space. A single-sided polygon occludes only a sound on its front
// (the side from which its vertices run counter-clockwise) heard from behind it. Geometry
// handles: only null is refused (MIX_ERR_BAD_HANDLE).
MIX_RESULT MixSystemCreateGeometry(HMixSystem system, HMixGeometry* geometry);
MIX_RESULT MixGeometryAddPolygon(HMixGeometry geometry, float directOcclusion, float reverbOcclusion, bool doubleSided,
                                 int32_t count, const MixVector* vertices, int32_t* index);
MIX_RESULT MixGeometrySetPosition(HMixGeometry geometry, const MixVector* position);
MIX_RESULT MixGeometrySetActive(HMixGeometry geometry, bool active);  // inactive: blocks nothing
MIX_RESULT MixGeometryRelease(HMixGeometry geometry);

// The creation record. Its size field must hold MIX_CREATE_SOUND_INFO_SIZE: the record's
// size in the library's 32-bit form, kept as its version mark although the fields that hold
// addresses are pointer-sized here. Zero fields take the defaults.
constexpr uint32_t MIX_CREATE_SOUND_INFO_SIZE = 108;

typedef MIX_RESULT (*MixPcmReadCallback)(HMixSound sound, void* data, uint32_t bytes);
typedef MIX_RESULT (*MixPcmSetPositionCallback)(HMixSound sound, int32_t subsound, uint32_t position, uint32_t unit);
typedef MIX_RESULT (*MixNonBlockingCallback)(HMixSound sound, MIX_RESULT result);
typedef MIX_RESULT (*MixFileOpenCallback)(const void* name, bool unicode, uint32_t* size, void** handle,
                                          void** userData);
typedef MIX_RESULT (*MixFileCloseCallback)(void* handle, void* userData);
typedef MIX_RESULT (*MixFileReadCallback)(void* handle, void* buffer, uint32_t bytes, uint32_t* read, void* userData);
typedef MIX_RESULT (*MixFileSeekCallback)(void* handle, uint32_t position, void* userData);

struct MixCreateSoundInfo {
    uint32_t m_size;              // MIX_CREATE_SOUND_INFO_SIZE
    uint32_t m_length;            // bytes of a memory image or raw data; caps a file's length
    uint32_t m_fileOffset;        // where reading of the file starts
    int32_t m_channels;           // raw and user opens: at least 1
    int32_t m_defaultFrequency;   // raw and user opens: Hz, not 0
    uint32_t m_format;            // raw and user opens: MIX_FORMAT_PCM8..PCMFLOAT
    uint32_t m_decodeBufferSize;  // streams: ring frames (0: the system's)
    int32_t m_initialSubsound;
    int32_t m_subsoundCount;      // overrides the codec's when not 0
    const int32_t* m_inclusionList;
    int32_t m_inclusionCount;
    MixPcmReadCallback m_pcmRead;
    MixPcmSetPositionCallback m_pcmSetPosition;
    MixNonBlockingCallback m_nonBlocking;
    void* m_reserved56;
    const char* m_fileKey;        // up to 32 characters that descramble the file
    void* m_reserved64;
    void* m_userData;
    int32_t m_codecKind;          // when not 0, only codecs of this kind are tried
    MixFileOpenCallback m_fileOpen;  // all four or none: the caller's file access
    MixFileCloseCallback m_fileClose;
    MixFileReadCallback m_fileRead;
    MixFileSeekCallback m_fileSeek;
    int32_t m_speakerMap;         // 0 default, 1 each channel mono, 2 left/right pairs
    HMixSoundGroup m_initialSoundGroup;
    uint32_t m_initialSeekPosition;
    uint32_t m_initialSeekUnit;   // 0, MIX_UNIT_MS, MIX_UNIT_PCM or MIX_UNIT_PCM_BYTES
};
