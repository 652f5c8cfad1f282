/*
 * Keeps the sound system running on the mute device for as long as the object lives.
 */
#include "support/FrameHarnessSound.h"

#include "Engine/Sound/Snd.h"
#include "Engine/Sound/SndDeviceTestHooks.h"

namespace {

constexpr int32_t SND_DEVICE_SETTING_MUTE = 3;

}  // namespace

CFrameSound::CFrameSound() {
    SndSetDevice(SND_DEVICE_SETTING_MUTE);
    SndInitialize(1);
    SndMuteLogEnable(true);
    // Empties the log, so the first Take starts fresh.
    SndMuteLogTake();
}

CFrameSound::~CFrameSound() {
    SndMuteLogEnable(false);
    SndShutdown();
}

std::vector<std::string> CFrameSound::Take() { return SndMuteLogTake(); }
