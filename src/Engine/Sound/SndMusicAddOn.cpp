#include "Engine/Sound/SndMusicAddOn.h"

namespace {

int s_state = SND_ADDON_NONE;
uint32_t s_stream;  // the open stream's handle; 0 while none is open

}  // namespace

int SndAddOnLoad() {
    // Loading an outside library from a folder the settings name would run code nobody
    // checked; the add-on is left out and the music plays its files.
    s_state = SND_ADDON_NONE;
    s_stream = 0;
    return 0;
}

void SndAddOnUnload() {
    s_stream = 0;
    if (s_state != SND_ADDON_REGISTERED) s_state = SND_ADDON_NONE;
}

int SndAddOnGetState() { return s_state; }

uint32_t SndAddOnOpen(const int32_t*) { return 0; }

void SndAddOnClose(uint32_t stream) {
    if (!stream || stream != s_stream) return;
    s_stream = 0;
    s_state = SND_ADDON_READY;
}

uint32_t SndAddOnGetData(uint32_t, void*, uint32_t) { return 0; }
int SndAddOnGetFormat(uint32_t, WAVEFORMATEX*) { return 0; }
int32_t SndAddOnGetVolume(uint32_t) { return 0; }
