// The null device: every operation is a stub. It is current before start, after shutdown
// and when sound is switched off, so callers never test for a missing device.
#include "Engine/Sound/SndDevice.h"

namespace {

// Answers every device call without keeping state or making a sound. Creating or duplicating
// yields a null sound, and since no method looks at its arguments, that null can be passed back
// into the other calls. Initialize, Lock and Play report 0, and the queries give zero or a fixed
// name.
class CNullSndDevice final : public CSndDevice {
public:
    void AddRefSound(SndDeviceSound*) override {}
    SndDeviceSound* CreateSound(uint32_t, const WAVEFORMATEX*, uint32_t, const void*) override { return nullptr; }
    void Shutdown() override {}
    SndDeviceSound* DuplicateSound(SndDeviceSound*) override { return nullptr; }
    int HasDeviceError() override { return 0; }
    int GetHardwareVoicesInUse() override { return 0; }
    const char* GetDeviceName() override { return "Unknown Device"; }
    int GetEaxLevel() override { return 0; }
    int GetChannelCount2d() override { return 0; }
    int GetChannelCount3d() override { return 0; }
    // Leaves the caller's variable unwritten, so the result of 0 has to be checked before the
    // position is read.
    int GetPlayPosition(SndDeviceSound*, uint32_t*) override { return 0; }
    int GetSpeakerLayout() override { return 0; }
    const char* GetVendorName() override { return "Unknown Vendor"; }
    int Initialize() override { return 0; }
    // The 0 says that no memory was handed out. The part pointers and sizes keep whatever they
    // held before, so a caller must not write through them after this result.
    int Lock(SndDeviceSound*, uint32_t, uint32_t, void**, uint32_t*, void**, uint32_t*) override { return 0; }
    int Play(const SndPlayInfo*, const WAVEFORMATEX*, SndDeviceSound*) override { return 0; }
    int IsPlaying(SndDeviceSound*) override { return 0; }
    void ReleaseSound(SndDeviceSound*) override {}
    void SetEaxLevelLimit(int) override {}
    void SetOption(int) override {}
    void SetForceStereo(int) override {}
    void Set3dSettings(float, float, float, float) override {}
    void ClearDeviceError() override {}
    void StopLooping(SndDeviceSound*) override {}
    void Update() override {}
    void SetFrequency(SndDeviceSound*, uint32_t) override {}
    void SetListener(const float*, const float*) override {}
    void SetReverbEnvironment(const SndReverbProps*) override {}
    void SetPan(SndDeviceSound*, float) override {}
    void SetPosition3d(SndDeviceSound*, const float*) override {}
    void SetSoundEnvironment(SndDeviceSound*, const SndSoundEnvProps*) override {}
    void SetVolume(SndDeviceSound*, int32_t) override {}
    void Unlock(SndDeviceSound*, void*, uint32_t, void*, uint32_t, uint32_t) override {}
};

CNullSndDevice s_nullDevice;

}  // namespace

CSndDevice* SndNullDevice() { return &s_nullDevice; }
