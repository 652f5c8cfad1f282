#include "Engine/Sound/Snd.h"
#include "Engine/Sound/SndDevice.h"
#include "Engine/Sound/SndStartInternal.h"

#include "Base/Rtl/Time.h"

namespace {

constexpr uint32_t SND_MAX_ELAPSED_MS = 200;

CSndDevice* s_device;
uint32_t s_now;
uint32_t s_elapsed;
uint32_t s_lastUpdate;
bool s_clockStarted;

}  // namespace

CSndDevice* SndGetDevice() { return s_device ? s_device : SndNullDevice(); }
bool SndIsNullDevice() { return SndGetDevice() == SndNullDevice(); }

uint32_t SndGetNow() { return s_now; }
uint32_t SndGetElapsed() { return s_elapsed; }

void SndUpdate() {
    s_now = TimeGetMs();
    if (!s_clockStarted) {
        s_lastUpdate = s_now;
        s_clockStarted = true;
    }
    uint32_t elapsed = s_now - s_lastUpdate;
    s_elapsed = elapsed > SND_MAX_ELAPSED_MS ? SND_MAX_ELAPSED_MS : elapsed;
    s_lastUpdate = s_now;
}

int SndGetReverbEnabled() { return 0; }
