/*
 * Keeps the listener's reverb record, the loaded presets and the fader that limits occlusion. Both
 * kinds of record are handled as plain arrays of four-byte values, each described by a table row,
 * so defaulting, loading, blending and clamping share one description. Presets have to be loaded
 * before a blend has any effect. A blend and SndApplyGlobalReverb both replace the same current
 * record, which the next blend compares with to decide whether the device needs a new one.
 */
#include "Engine/Sound/SndReverb.h"

#include "Engine/Sound/Snd.h"
#include "Engine/Sound/SndDevice.h"
#include "Engine/Sound/SndCategory.h"
#include "Engine/Sound/SndStartInternal.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Log.h"
#include "Base/Services/Profile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// One four-byte value of a record: its preset-file key (pan keys hold three values, picked
// by index), whether it is an integer, and its limits and default.
struct SndPropDesc {
    const char16_t* key;
    // Handed to the profile reader to pick one of the values under the same key, so three rows can
    // share a pan key.
    uint32_t keyIndex;
    bool isInt;
    // Limits and default are floats for integer values too; whole numbers of this size convert
    // back exactly.
    float minimum;
    float maximum;
    float def;
};

// Row i describes the i-th four-byte value of SndReverbProps. Order and isInt must follow the
// struct: a misplaced row would read a float's bits as an integer, or the reverse.
const SndPropDesc REVERB_DESC[SND_REVERB_VALUES] = {
    {u"RoomEffect", 0, true, -10000, 0, -1000},
    {u"RoomEffectHF", 0, true, -10000, 0, -100},
    {u"RoomEffectLF", 0, true, -10000, 0, 0},
    {u"RoomRolloffFactor", 0, false, 0.0f, 10.0f, 0.0f},
    {u"DecayTime", 0, false, 0.1f, 20.1f, 1.49f},
    {u"DecayHFRatio", 0, false, 0.1f, 2.0f, 0.83f},
    {u"DecayLFRatio", 0, false, 0.1f, 2.0f, 1.0f},
    {u"Reflections", 0, true, -10000, 1000, -2602},
    {u"ReflectionsDelay", 0, false, 0.0f, 0.3f, 0.007f},
    {u"ReflectionsPan", 0, false, -1.0f, 1.0f, 0.0f},
    {u"ReflectionsPan", 1, false, -1.0f, 1.0f, 0.0f},
    {u"ReflectionsPan", 2, false, -1.0f, 1.0f, 0.0f},
    {u"EchoTime", 0, false, 0.075f, 0.25f, 0.25f},
    {u"EchoDepth", 0, false, 0.0f, 1.0f, 0.0f},
    {u"ModulationTime", 0, false, 0.04f, 4.0f, 0.25f},
    {u"ModulationDepth", 0, false, 0.0f, 1.0f, 0.0f},
    {u"Reverb", 0, true, -10000, 2000, 200},
    {u"ReverbDelay", 0, false, 0.0f, 1.0f, 0.011f},
    {u"ReverbPan", 0, false, -1.0f, 1.0f, 1.0f},
    {u"ReverbPan", 1, false, -1.0f, 1.0f, 0.0f},
    {u"ReverbPan", 2, false, -1.0f, 1.0f, 0.0f},
    {u"EnvironmentDiffusion", 0, false, 0.0f, 1.0f, 0.0f},
    {u"AirAbsorptionHF", 0, false, -100.0f, 0.0f, -5.0f},
};

// Value 6 has no limits of its own and is never clamped.
constexpr uint32_t SOUND_ENV_UNCLAMPED = 6;
// Rows follow the order of SndSoundEnvProps. The keys are null because this table serves only
// defaults and clamping, never a preset file.
const SndPropDesc SOUND_ENV_DESC[SND_SOUND_ENV_VALUES] = {
    {nullptr, 0, true, -10000, 1000, 0},      {nullptr, 0, true, -10000, 0, 0},
    {nullptr, 0, true, -10000, 1000, 0},      {nullptr, 0, true, -10000, 0, 0},
    {nullptr, 0, false, 0.0f, 10.0f, 0.0f},   {nullptr, 0, true, -10000, 0, 0},
    {nullptr, 0, false, 0.0f, 10.0f, 1.5f},   {nullptr, 0, false, 0.0f, 1.0f, 0.25f},
    {nullptr, 0, true, -10000, 0, 0},         {nullptr, 0, false, 0.0f, 1.0f, 0.25f},
    {nullptr, 0, true, -10000, 0, 0},         {nullptr, 0, false, 0.0f, 1.0f, 1.0f},
};

// The records are read and written value by value through these views.
int32_t* IntAt(void* record, uint32_t i) { return static_cast<int32_t*>(record) + i; }
float* FloatAt(void* record, uint32_t i) { return static_cast<float*>(record) + i; }

void FillDefaults(void* record, const SndPropDesc* desc, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        if (desc[i].isInt) *IntAt(record, i) = int32_t(desc[i].def);
        else *FloatAt(record, i) = desc[i].def;
    }
}

// Gives the blend its zero point: sources then add their height above these minimums.
void FillMinimum(void* record, const SndPropDesc* desc, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        if (desc[i].isInt) *IntAt(record, i) = int32_t(desc[i].minimum);
        else *FloatAt(record, i) = desc[i].minimum;
    }
}

// Leaves the value at index skip alone; passing count as skip matches no index, so every value is
// clamped.
void Clamp(void* record, const SndPropDesc* desc, uint32_t count, uint32_t skip) {
    for (uint32_t i = 0; i < count; ++i) {
        if (i == skip) continue;
        if (desc[i].isInt) {
            int32_t* v = IntAt(record, i);
            *v = std::clamp(*v, int32_t(desc[i].minimum), int32_t(desc[i].maximum));
        } else {
            float* v = FloatAt(record, i);
            // A NaN from a preset file is not ordered; it takes the minimum.
            *v = std::isnan(*v) ? desc[i].minimum : std::clamp(*v, desc[i].minimum, desc[i].maximum);
        }
    }
}

SndReverbProps DefaultReverb() {
    SndReverbProps props;
    FillDefaults(&props, REVERB_DESC, SND_REVERB_VALUES);
    return props;
}

// A preset's index is its place here. Loading may move the elements and freeing drops them, so
// pointers from SndGetReverbPreset must not be kept across either.
std::vector<SndReverbProps> s_presets;
SndReverbProps s_current = DefaultReverb();
SndTypeFader s_envFader;

}  // namespace

void SndInitSoundEnv(SndSoundEnvProps* props) { FillDefaults(props, SOUND_ENV_DESC, SND_SOUND_ENV_VALUES); }
void SndClampSoundEnv(SndSoundEnvProps* props) {
    Clamp(props, SOUND_ENV_DESC, SND_SOUND_ENV_VALUES, SOUND_ENV_UNCLAMPED);
}
void SndClampReverb(SndReverbProps* props) { Clamp(props, REVERB_DESC, SND_REVERB_VALUES, SND_REVERB_VALUES); }

int SndLoadReverbPresets(const char16_t* path) {
    // Set before any return, so the occlusion cap gets its starting scale even without a path or a
    // readable file.
    SndFaderFade(&s_envFader, 1.0f, 0, SndGetNow());
    if (!path) return 0;
    HProfile profile = ProfileCreate();
    if (!ProfileAddFile(profile, path)) {
        uint32_t stream = 0;
        // A non-zero id means the path stands for an archive file, which is then logged by its id
        // rather than as text.
        if (uint32_t fileId = ExtractArchiveFileId(path, &stream))
            LogMsgA(LOG_ERROR, "Sound: Failed to load eax init file %#08x", fileId);
        else
            LogMsg(LOG_ERROR, u"Sound: Failed to load eax init file %s", path);
        HandleClose(HandleOf(profile));
        return 0;
    }
    HProfSectionEnum sections = ProfileSectionEnumCreate(profile);
    while (const char16_t* section = ProfileSectionEnumNext(sections)) {
        // Starts uninitialised; the loop writes all 23 values, taking the table's default for a
        // missing key. Values are not clamped here, only after blending.
        SndReverbProps preset;
        for (uint32_t i = 0; i < SND_REVERB_VALUES; ++i) {
            const SndPropDesc& d = REVERB_DESC[i];
            if (d.isInt) *IntAt(&preset, i) = ProfileGetInt(profile, section, d.key, int32_t(d.def), d.keyIndex);
            else *FloatAt(&preset, i) = ProfileGetFloat(profile, section, d.key, d.def, d.keyIndex);
        }
        s_presets.push_back(preset);
    }
    HandleClose(HandleOf(sections));
    HandleClose(HandleOf(profile));
    // A file that loads but has no sections also gives 0.
    return s_presets.empty() ? 0 : 1;
}

// Swapping with an empty vector releases the storage, which clear() need not do.
void SndFreeReverbPresets() { std::vector<SndReverbProps>().swap(s_presets); }
uint32_t SndGetReverbPresetCount() { return uint32_t(s_presets.size()); }
const SndReverbProps* SndGetReverbPreset(uint32_t index) {
    return index < s_presets.size() ? &s_presets[index] : nullptr;
}

void SndApplyGlobalReverb(int enabled) {
    s_current = DefaultReverb();
    if (!enabled) {
        // The lowest level, -100 dB, silences the room; the other values stay at their defaults.
        s_current.room = -10000;
        s_current.roomHF = 0;
        s_current.roomLF = 0;
    }
    SndGetDevice()->SetReverbEnvironment(&s_current);
}

const SndReverbProps* SndGetGlobalReverb() { return &s_current; }

// At most four sources count: more would only sum past the limits.
constexpr uint32_t SND_REVERB_MAX_SOURCES = 4;

// Each source adds its weight times the preset's height above the minimum. For room, with minimum
// -10000 and preset -1000, a weight of 0.5 adds 4500 and gives -5500; a second such source brings
// it to -1000. Without sources the last blend stays in force.
void SndBlendReverbSources(const SndReverbSource* sources, uint32_t count) {
    if (s_presets.empty() || !count) return;
    if (count > SND_REVERB_MAX_SOURCES) count = SND_REVERB_MAX_SOURCES;
    SndReverbProps result;
    FillMinimum(&result, REVERB_DESC, SND_REVERB_VALUES);
    for (uint32_t s = 0; s < count; ++s) {
        ASSERT_TEXT(sources[s].preset < s_presets.size(), "index < m_count");
        SndReverbProps preset = s_presets[sources[s].preset];
        float w = SndUnitsToVolume(sources[s].volumeOffset);
        for (uint32_t i = 0; i < SND_REVERB_VALUES; ++i) {
            const SndPropDesc& d = REVERB_DESC[i];
            if (d.isInt) {
                float add = w * float(*IntAt(&preset, i) - int32_t(d.minimum));
                *IntAt(&result, i) += int32_t(add);
            } else {
                *FloatAt(&result, i) += w * (*FloatAt(&preset, i) - d.minimum);
            }
        }
    }
    // Sums can pass the limits: two sources at full weight with room -1000 reach 8000, which is
    // cut to 0.
    SndClampReverb(&result);
    // Comparing bytes works because the record is exactly 23 four-byte values with no padding.
    if (memcmp(&result, &s_current, sizeof(result)) == 0) return;
    s_current = result;
    // While reverb is off the record still changes but is not sent.
    if (SndGetReverbEnabled()) SndGetDevice()->SetReverbEnvironment(&s_current);
}

void SndFadeEnvironment(float scale, uint32_t ms) { SndFaderFade(&s_envFader, scale, ms, SndGetNow()); }
void SndStepEnvironment() {
    // The playing-sound layer resets its per-frame map query count beside this call.
    if (s_envFader.active) SndFaderStep(&s_envFader, SndGetNow());
}
// The level as of the last fade or step, so the fader has to be stepped before the sounds'
// environments are computed, or their cap lags one update.
int32_t SndGetEnvironmentUnits() { return s_envFader.current; }
