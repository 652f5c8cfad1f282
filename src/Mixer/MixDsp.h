// DSP units: all software mixing is a graph of them. A unit produces one block of
// interleaved float samples when pulled; a unit with inputs first pulls them and mixes them
// through each connection's level matrix, then runs its own processing. The sound-card
// unit is the root; the software output pulls it once per block on the mixer thread under
// the DSP and mix locks. Graph edits from other threads are queued as requests and carried
// out by the mixer before its next pull (MixSystem.h).
#pragma once

#include <atomic>
#include <cstdint>

#include "Mixer/MixConnection.h"
#include "Mixer/MixList.h"
#include "Mixer/MixerTypes.h"

namespace IMixer {

class DSPI;

// What every callback of a unit receives first.
struct MIX_DSP_CALL_STATE {
    DSPI* m_unit;         // written before every callback
    void* m_pluginData;   // the create callback fills it in
    uint16_t m_speakerMask;
};

struct MIX_DSP_PARAM {
    float m_min, m_max, m_default;
    char m_name[16];
    char m_label[16];  // the unit, such as "ms"
    const char* m_description;
};

enum : int32_t {
    MIX_DSP_CAT_FILTER = 0,
    MIX_DSP_CAT_CODEC = 4,
    MIX_DSP_CAT_SOUNDCARD = 5,
    MIX_DSP_CAT_WAVETABLE = 6,
    MIX_DSP_CAT_RESAMPLER = 7,
    MIX_DSP_CAT_COUNT = 8,
};

typedef MIX_RESULT (*MixDspCallback)(MIX_DSP_CALL_STATE* state);
typedef MIX_RESULT (*MixDspProcess)(MIX_DSP_CALL_STATE* state, float* in, float* out, uint32_t length,
                                    int32_t inChannels, int32_t outChannels);

// The description a unit kind fills in; the unit keeps a copy.
struct MIX_DSP_DESC {
    char m_name[32];
    uint32_t m_version;
    int32_t m_channels;  // fixed output channel count, 0 = as many as it receives
    MixDspCallback m_create, m_release, m_reset;
    MixDspProcess m_process;
    MIX_RESULT (*m_setPosition)(MIX_DSP_CALL_STATE* state, uint32_t position);
    int32_t m_paramCount;
    MIX_DSP_PARAM* m_params;
    MIX_RESULT (*m_setParam)(MIX_DSP_CALL_STATE* state, int32_t index, float value);
    MIX_RESULT (*m_getParam)(MIX_DSP_CALL_STATE* state, int32_t index, float* value, char* text);
    MIX_RESULT (*m_dialog)(MIX_DSP_CALL_STATE* state, void* window, int32_t show);
    int32_t m_dialogWidth, m_dialogHeight;
    void* m_userData;
    void* m_link[3];  // the plug-in registry's; units never use them
    uint32_t m_format;
    int32_t m_typeId;
    uint32_t m_instanceSize;
    int32_t m_category;
    uint32_t m_reserved22;
    void* m_host;
    uint32_t m_sourceBlockLength;
    uint32_t m_reserved25;
};

enum : uint32_t {
    DSPI_DONE = 0x1,
    DSPI_ACTIVE = 0x2,
    DSPI_BYPASS = 0x4,
    DSPI_FINISHED = 0x8,
    DSPI_SILENT = 0x10,
    DSPI_CHAINED = 0x20,
    DSPI_DETACH_PENDING = 0x100,
};

// The graph never goes deeper than the system's per-level buffers: a connection that would
// put a unit at level DSP_MAX_LEVELS or below is refused with MIX_ERR_DSP_CONNECTION.
constexpr int32_t DSP_MAX_LEVELS = 128;

class DSPI {
public:
    DSPI();
    virtual ~DSPI() = default;

    // Produces `*length` frames (clamped to the block length). `in` is a buffer the caller
    // lends; *out receives the result (which may be the caller's buffer or the unit's own),
    // *outChannels its channel count. Mixer thread, under the mix lock.
    virtual MIX_RESULT Pull(float* in, float** out, uint32_t* length, int32_t channels, int32_t* outChannels,
                            int32_t speakerMode);
    virtual MIX_RESULT Run(float* in, float** out, uint32_t* length, int32_t channels, int32_t* outChannels,
                           int32_t speakerMode);
    virtual MIX_RESULT Setup(const MIX_DSP_DESC* desc);
    // Stops channels that use the unit, disconnects it and calls its release callback;
    // frees the object when asked.
    virtual MIX_RESULT Destroy(bool freeObject);

    MIX_RESULT Seek(uint32_t position, bool propagate);
    MIX_RESULT Connect(DSPI* input, DSPConnectionI** connection);  // queued, loop test on
    MIX_RESULT Unlink();
    MIX_RESULT ResetState();
    MIX_RESULT SetParam(int32_t index, float value);
    MIX_RESULT GetParam(int32_t index, float* value, char* text, int32_t textLength);
    MIX_RESULT ParamCount(int32_t* count);
    MIX_RESULT ParamInfo(int32_t index, char* name, char* label, char* description, int32_t descriptionLength,
                         float* min, float* max);
    // The description's dialog callback with (state, window, show as 0/1);
    // MIX_ERR_UNSUPPORTED for a unit without one.
    MIX_RESULT ShowDialog(void* window, bool show);
    MIX_RESULT Describe(char* name, uint32_t* version, int32_t* channels, int32_t* width, int32_t* height);
    MIX_RESULT Kind(int32_t* typeId);
    MIX_RESULT SetPlayDefaults(float frequency, float volume, float pan, int32_t priority);
    MIX_RESULT GetPlayDefaults(float* frequency, float* volume, float* pan, int32_t* priority);
    // A value of the caller's, kept with the unit (channels store themselves here for
    // their wavetable and resampler units). Get: MIX_ERR_BAD_PARAM for a null out.
    MIX_RESULT SetUserValue(void* value);
    MIX_RESULT GetUserValue(void** value);

    // Graph operations. With `lock` the system first carries out queued requests, then the
    // operation holds the connection lock (and the mix lock where it edits).
    MIX_RESULT InputAt(int32_t index, DSPI** unit, DSPConnectionI** connection, bool lock);
    MIX_RESULT OutputAt(int32_t index, DSPI** unit, DSPConnectionI** connection, bool lock);
    MIX_RESULT InputCount(int32_t* count, bool lock);
    MIX_RESULT OutputCount(int32_t* count, bool lock);
    MIX_RESULT QueueConnect(DSPI* input, bool checkLoops, const DSPConnectionI* templ, DSPConnectionI** connection);
    MIX_RESULT ConnectNow(DSPI* input, bool checkLoops, DSPConnectionI* given, DSPConnectionI** connection,
                          bool lock);
    MIX_RESULT QueueDisconnect(DSPI* target);
    MIX_RESULT QueueDrop(bool inputs, bool outputs);
    MIX_RESULT DisconnectNow(DSPI* target, DSPConnectionI* connection, bool lock);
    MIX_RESULT DropNow(bool inputs, bool outputs, bool lock);
    MIX_RESULT InsertNow(DSPI* unit, int32_t index, DSPConnectionI** connection, bool lock);
    MIX_RESULT SetTreeLevel(int32_t level);
    void ClearDone();
    MIX_RESULT SetFinished(bool finished, bool lock);
    bool IsUpstream(const DSPI* unit) const;  // `unit` reachable from this by inputs (or this)

    bool IsSoundCard() const { return m_desc.m_category == MIX_DSP_CAT_SOUNDCARD; }

    // Plug-in base.
    MixLink m_pluginLink;
    SystemI* m_system = nullptr;

    MIX_DSP_CALL_STATE m_state = {};
    MixLink m_inputs;  // DSPConnectionI::m_inputLink nodes
    int32_t m_inputCount = 0;
    MixLink m_outputs;  // DSPConnectionI::m_outputLink nodes
    int32_t m_outputCount = 0;
    void* m_ownBuffer = nullptr;  // only while the unit has more than one output
    void* m_userValue = nullptr;
    int32_t m_level = -1;
    int32_t m_lastChannels = 0;
    MIX_DSP_DESC m_desc = {};
    float m_defVolume = 1.0f, m_defFrequency = 44100.0f, m_defPan = 0.0f;
    int32_t m_defPriority = 128;
    float* m_buffer = nullptr;  // 16-byte aligned working buffer
    // Both the mixer's thread (a unit finishing in the mix, the queued requests carried out
    // before a pull) and the caller's (a voice asking whether it still plays, starting or
    // stopping it) change and read these without sharing a lock, so each change is one
    // atomic step and no bit set by the other thread is lost.
    std::atomic<uint32_t> m_flags{0};
    std::atomic<uint8_t> m_pendingFinish{0};

protected:
    float* OwnBufferAligned() const;
    MIX_RESULT AllocOwnBuffer();
    void DropOwnBufferIfSingle();
    MIX_RESULT UnlinkNow();
};

class DSPFilter : public DSPI {
public:
    MIX_RESULT Pull(float* in, float** out, uint32_t* length, int32_t channels, int32_t* outChannels,
                    int32_t speakerMode) override;
    MIX_RESULT Destroy(bool freeObject) override;

    MIX_RESULT StartHistory(uint32_t length);
    MIX_RESULT GetHistory(float** buffer, uint32_t* position, uint32_t* length);
    MIX_RESULT StopHistory();

    float* m_history = nullptr;
    uint32_t m_historyPosition = 0;
    uint32_t m_historyLength = 0;
    int32_t m_cachedChannels = 0;
};

// The root: mixes like a filter, then converts to the output's sample format.
class DSPSoundCard : public DSPFilter {
public:
    MIX_RESULT Run(float* in, float** out, uint32_t* length, int32_t channels, int32_t* outChannels,
                   int32_t speakerMode) override;
    MIX_RESULT Setup(const MIX_DSP_DESC* desc) override;
    MIX_RESULT Destroy(bool freeObject) override;

    void* m_convertMem = nullptr;
    float* m_convert = nullptr;
};

// Moves `count` samples between formats with a gain; strides in samples of each side.
// MIX_ERR_DSP_FORMAT, writing nothing, when neither side is float.
MIX_RESULT SampleConvert(void* out, const void* in, uint32_t outFormat, uint32_t inFormat, uint32_t count,
                         uint32_t outStride, uint32_t inStride, float gain);

// Graph requests, queued by units and carried out by the system in order.
enum : int32_t {
    MIX_DSP_REQ_CONNECT = 0,
    MIX_DSP_REQ_CONNECT_CHECKED = 1,
    MIX_DSP_REQ_DISCONNECT = 2,
    MIX_DSP_REQ_DROP_INPUTS = 3,
    MIX_DSP_REQ_DROP_OUTPUTS = 4,
    MIX_DSP_REQ_DROP_ALL = 5,
    MIX_DSP_REQ_INSERT = 6,
    MIX_DSP_REQ_COUNT = 7,
};

struct DspRequest {
    MixLink m_link;
    DSPI* m_unit;
    DSPI* m_other;
    DSPConnectionI* m_connection;
    int32_t m_index;
    int32_t m_kind;
};

}  // namespace IMixer
