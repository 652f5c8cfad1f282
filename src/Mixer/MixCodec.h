// Codecs: the objects that recognise a data format in a file and deliver PCM. A codec is
// described by a MixCodecDescription that the plug-in registry keeps; sound creation tries
// the registered codecs in order and keeps the first whose open accepts the data. The
// Codec base owns the codec's file, describes its subsounds in wave-format records, converts
// position units, optionally decodes through a block buffer, and keeps the tags (name and
// value pairs) read from the data. A codec runs on the thread that reads its sound; tag
// lists have no lock of their own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Mixer/Mixer.h"
#include "Mixer/MixList.h"

namespace IMixer {

class Codec;
class MixFile;
class SystemI;

// Tag kinds and the types of their data.
enum : int32_t { MIX_TAG_ID3V1 = 1, MIX_TAG_ID3V2 = 2, MIX_TAG_ICY = 4, MIX_TAG_ICE = 5 };
enum : int32_t {
    MIX_TAGDATA_BINARY = 0,
    MIX_TAGDATA_STRING = 3,            // 8-bit text, one terminating zero
    MIX_TAGDATA_STRING_UTF16 = 4,      // two terminating zeros
    MIX_TAGDATA_STRING_UTF16BE = 5,
    MIX_TAGDATA_STRING_UTF8 = 6,
};

// A tag as Get hands it out; name and data stay the list's.
struct MixTag {
    int32_t m_type;
    int32_t m_dataType;
    const char* m_name;
    const void* m_data;
    uint32_t m_length;  // with the terminator of text
    bool m_updated;
};

class MixTagList {
public:
    MixTagList() { m_tags.m_owner = this; }
    ~MixTagList() { Free(); }
    // A unique tag replaces the data of a tag of the same name and type. MIX_ERR_NO_MEMORY
    // when a copy fails.
    MIX_RESULT Add(int32_t type, const char* name, const void* data, uint32_t length, int32_t dataType, bool unique);
    // Index >= 0: the index-th tag of that name (any name when null); < 0: the first
    // updated one. Reading clears the updated flag unless `markRead` is false.
    // MIX_ERR_TAG_NOT_FOUND when none.
    MIX_RESULT Get(const char* name, int32_t index, MixTag* tag, bool markRead = true);
    MIX_RESULT Count(int32_t* count, int32_t* updated);
    // Moves every tag of `other` here (unique ones replace a tag of the same name).
    MIX_RESULT Merge(MixTagList* other);
    void Free();

private:
    struct Node;
    MixLink m_tags;
};

// One subsound as the codec delivers it.
struct MixWaveFormat {
    char m_name[256];
    uint32_t m_format;
    int32_t m_channels;
    int32_t m_frequency;
    uint32_t m_lengthBytes;  // of the encoded data
    uint32_t m_lengthPcm;    // frames
    uint32_t m_blockAlign;
    uint32_t m_loopStart, m_loopEnd;  // frames
    uint32_t m_mode;  // mode bits to apply, such as MIX_MODE_LOOP_NORMAL
    uint32_t m_channelMask;
};

// What every codec callback receives first: the codec's file services and subsounds.
struct MixCodecState {
    int32_t m_subsoundCount;
    MixWaveFormat* m_waveFormats;
    MixFile* m_file;
    uint32_t m_fileSize;
    MIX_RESULT (*m_fileRead)(MixCodecState* state, void* buffer, uint32_t bytes, uint32_t* read);
    MIX_RESULT (*m_fileSeek)(MixCodecState* state, uint32_t position);  // from the start offset
    MIX_RESULT (*m_addTag)(MixCodecState* state, int32_t type, const char* name, const void* data, uint32_t length,
                           int32_t dataType, bool unique);
    Codec* m_codec;
};

enum : int32_t {
    MIX_CODEC_RAW = 16,
    MIX_CODEC_USER = 19,
    MIX_CODEC_WAV = 20,
    MIX_CODEC_TAG = 1000,
};

// The record a codec fills in and registers.
struct MixCodecDescription {
    const char* m_name;
    uint32_t m_version;
    uint32_t m_reserved;
    uint32_t m_timeUnits;  // MIX_UNIT_MS, _PCM, _PCM_BYTES, _RAW_BYTES it can seek in
    MIX_RESULT (*m_open)(MixCodecState* state, uint32_t mode, MixCreateSoundInfo* info);
    MIX_RESULT (*m_close)(MixCodecState* state);
    MIX_RESULT (*m_read)(MixCodecState* state, void* buffer, uint32_t bytes, uint32_t* read);
    MIX_RESULT (*m_getLength)(MixCodecState* state, uint32_t* length, uint32_t unit);
    MIX_RESULT (*m_setPosition)(MixCodecState* state, int32_t subsound, uint32_t position, uint32_t unit);
    MIX_RESULT (*m_getPosition)(MixCodecState* state, uint32_t* position, uint32_t unit);
    MIX_RESULT (*m_soundCreated)(MixCodecState* state, int32_t subsound, HMixSound sound);
    MIX_RESULT (*m_getWaveFormat)(MixCodecState* state, int32_t index, MixWaveFormat* format);
    void* m_registry[3];  // the registry's link and library handle
    int32_t m_kind;
    uint32_t m_instanceSize;  // bytes of one instance with the codec's own data
    void* m_library;
    MIX_RESULT (*m_reset)(MixCodecState* state);
    MIX_RESULT (*m_canPoint)(MixCodecState* state);  // MIX_OK: the data may be played in place
    MIX_RESULT (*m_getMusicVoiceCount)(MixCodecState* state, int32_t* count);
    MIX_RESULT (*m_setMusicVoiceVolume)(MixCodecState* state, int32_t voice, float volume);
    MIX_RESULT (*m_getMusicVoiceVolume)(MixCodecState* state, int32_t voice, float* volume);
};

class Codec {
public:
    Codec();
    // Closes the codec, closes and frees its file, frees the tags and the object.
    MIX_RESULT Release();
    // `*read` gets the bytes delivered; decoding goes through the block buffer when the
    // codec has one.
    MIX_RESULT Read(void* buffer, uint32_t bytes, uint32_t* read);
    MIX_RESULT UpdateTags();
    MIX_RESULT GetLength(uint32_t* length, uint32_t unit);
    // Converts the position into a unit the codec seeks in (PCM, then PCM bytes, then ms);
    // a negative subsound means the current one. MIX_ERR_FORMAT when none fits.
    MIX_RESULT SetPosition(int32_t subsound, uint32_t position, uint32_t unit);
    MIX_RESULT GetPosition(uint32_t* position, uint32_t unit);
    MIX_RESULT AddTag(int32_t type, const char* name, const void* data, uint32_t length, int32_t dataType, bool unique);
    MIX_RESULT GetWaveFormat(int32_t index, MixWaveFormat* format);
    // The codec's own data, placed after the base in the instance (zeroed at creation).
    void* PluginData();

    SystemI* m_system = nullptr;
    MixCodecState m_state = {};
    void* m_waveMemory = nullptr;
    int32_t m_kind = 0;
    MixCodecDescription m_desc = {};
    uint32_t m_dataOffset = 0;
    uint8_t* m_block = nullptr;  // the decode block buffer
    uint32_t m_blockSize = 0, m_blockRead = 0, m_blockValid = 0;
    uint32_t m_mode = 0;
    MixCreateSoundInfo* m_info = nullptr;
    MixTagList* m_tags = nullptr;
    MixFile* m_file = nullptr;
    int32_t m_subsound = 0;
};

// Bytes of an instance of a codec whose own data is a T: the base, then T 16-byte aligned.
constexpr uint32_t CodecPluginOffset() { return (uint32_t)((sizeof(Codec) + 15) & ~(size_t)15); }
template <class T>
constexpr uint32_t CodecInstanceSize() {
    return CodecPluginOffset() + (uint32_t)sizeof(T);
}
template <class T>
T* CodecData(MixCodecState* state) {
    return (T*)state->m_codec->PluginData();
}

// The built-in codecs, in registration order; each call refills a static description.
MixCodecDescription* MixCodecDescTag();
MixCodecDescription* MixCodecDescWav();
MixCodecDescription* MixCodecDescRaw();
MixCodecDescription* MixCodecDescUser();

// Frames, bytes and milliseconds of a wave format; false when the format has no such size.
bool MixCodecPcmToBytes(const MixWaveFormat& format, uint32_t frames, uint32_t* bytes);
bool MixCodecBytesToPcm(const MixWaveFormat& format, uint32_t bytes, uint32_t* frames);

}  // namespace IMixer
