// The music add-on: an outside vendor's generator of music that a track may stream instead
// of its file. On this platform the add-on is never loaded (its library would come from a
// folder named in the settings and run unchecked), so its state stays "no add-on" and
// every track plays its file. The calls keep the add-on's contract for the music and the
// decode thread: a request for a stream gets none, and a stream handle names nothing.
#pragma once

#include <cstdint>

#include "Engine/Sound/SndDevice.h"

enum SndAddOnState : int {
    SND_ADDON_NONE = 0,       // no add-on
    SND_ADDON_REGISTERED = 1, // its folder is known but its library cannot be used
    SND_ADDON_READY = 2,
    SND_ADDON_STREAMING = 3,
    SND_NUM_ADDON_STATES
};

// The music state block handed to the add-on: 1, the music mode, the zone and the three
// values a script passes with its music request.
constexpr uint32_t SND_MUSIC_BLOCK_VALUES = 6;

// At the decode thread's start: 1 when the add-on is ready. Here always 0 (state 0).
int SndAddOnLoad();
// At the decode thread's stop: back to state 0 (or 1).
void SndAddOnUnload();
int SndAddOnGetState();  // read by the options dialog
// A stream handle, or 0 when the add-on gives none (always, here).
uint32_t SndAddOnOpen(const int32_t block[SND_MUSIC_BLOCK_VALUES]);
// These act only on the open stream's handle; any other does nothing and returns 0.
void SndAddOnClose(uint32_t stream);
uint32_t SndAddOnGetData(uint32_t stream, void* dest, uint32_t bytes);
int SndAddOnGetFormat(uint32_t stream, WAVEFORMATEX* format);
int32_t SndAddOnGetVolume(uint32_t stream);
