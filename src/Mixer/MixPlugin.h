// The plug-in registry: copies of the output, codec and DSP descriptions in registration
// order, instantiated on demand. The order is the order outputs are searched by type and
// codecs are tried on a sound's data. Used on the thread that drives the system, during
// set-up and sound creation.
#pragma once

#include <cstdint>

#include "Mixer/MixCodec.h"
#include "Mixer/MixDsp.h"
#include "Mixer/MixList.h"
#include "Mixer/MixOutput.h"

namespace IMixer {

enum : int32_t { PLUGIN_OUTPUT = 0, PLUGIN_CODEC = 1, PLUGIN_DSP = 2, PLUGIN_KIND_COUNT = 3 };

class PluginFactory {
public:
    PluginFactory();
    ~PluginFactory();
    void SetSystem(SystemI* system) { m_system = system; }
    MIX_RESULT SetPath(const char* path);  // 256 characters or more: MIX_ERR_BAD_PARAM

    MIX_RESULT RegisterOutput(const MixOutputDescription* desc, int32_t* kind, int32_t* index);
    MIX_RESULT RegisterDsp(const MIX_DSP_DESC* desc, int32_t* kind, int32_t* index);
    MIX_RESULT RegisterCodec(const MixCodecDescription* desc, int32_t* kind, int32_t* index);
    MIX_RESULT CountOutputs(int32_t* count);
    MIX_RESULT CountDsps(int32_t* count);
    MIX_RESULT CountCodecs(int32_t* count);
    // MIX_ERR_PLUGIN_MISSING past the end.
    MIX_RESULT GetOutput(int32_t index, MixOutputDescription** entry);
    MIX_RESULT GetDsp(int32_t index, MIX_DSP_DESC** entry);
    MIX_RESULT GetCodec(int32_t index, MixCodecDescription** entry);
    // Unloads the entry's library when it has one. An unknown kind: MIX_ERR_BAD_PARAM.
    MIX_RESULT Unregister(int32_t kind, int32_t index);

    // A unit of the class its category names, at least the description's instance size,
    // set up from the description; its create callback runs last. Categories 1 to 3:
    // MIX_ERR_FORMAT; other unknown ones MIX_ERR_BAD_PARAM. Failures leave nothing behind.
    MIX_RESULT CreateDsp(const MIX_DSP_DESC* desc, DSPI** unit);
    MIX_RESULT CreateOutput(const MixOutputDescription* desc, Output** output);
    // A codec base of at least the description's instance size with the description copied
    // in; the caller gives it its file and releases it.
    MIX_RESULT CreateCodec(const MixCodecDescription* desc, Codec** codec);

private:
    struct Entry {
        MixLink m_link;
        union {
            MixOutputDescription m_output;
            MIX_DSP_DESC m_dsp;
            MixCodecDescription m_codec;
        };
        Entry() : m_output() {}
    };
    MIX_RESULT Add(MixLink* list, Entry* entry, int32_t* index);
    Entry* At(MixLink* list, int32_t index);

    char m_path[256] = {};
    SystemI* m_system = nullptr;
    MixLink m_outputs, m_codecs, m_dsps;
};

}  // namespace IMixer
