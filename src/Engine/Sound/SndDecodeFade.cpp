// The fade of a sound being stopped: its volume falls linearly (in linear gain) from its
// base volume to silence, then the task lets the sound go.

#include "Base/Rtl/Time.h"
#include "Engine/Sound/SndCategory.h"
#include "Engine/Sound/SndDecodeInternal.h"

using namespace ISndDecode;

namespace {

class CFadeTask : public CDecodeTask {
public:
    CFadeTask(SndDeviceSound* sound, uint32_t durationMs, int32_t baseVolume)
        : m_duration(durationMs), m_start(TimeGetMsRaw()), m_base(baseVolume) {
        SndGetDevice()->AddRefSound(sound);
        m_sound = sound;
    }

    uint32_t GetInterval() const override { return 50; }

    int Run() override {
        uint32_t t = TimeGetMsRaw() - m_start;
        // A fade of 0 ms is over before it starts: silent at once, and no division by 0.
        float v = (m_duration == 0 || t >= m_duration) ? 0.0f : 1.0f - (float)t / (float)m_duration;
        int32_t volume = SndVolumeToUnits(v) + m_base;
        SndGetDevice()->SetVolume(m_sound, volume < SND_UNITS_SILENT ? SND_UNITS_SILENT : volume);
        return v > 0.0f;
    }

private:
    uint32_t m_duration;
    uint32_t m_start;
    int32_t m_base;
};

}  // namespace

CDecodeTask* ISndDecode::SndDecodeNewFade(SndDeviceSound* sound, uint32_t durationMs, int32_t baseVolume) {
    return new CFadeTask(sound, durationMs, baseVolume);
}
