// Streamed music: one track plays at a time. A request fades the current track out (unless
// that track refuses interruption) and waits behind it; when the current track has ended,
// the newest request becomes current and the ones in between are dropped. A track streams
// its MP3 file through a decode task and goes through five states: opening, loading,
// playing, stopping (its decode task is going) and stopped. Game thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Handle.h"
#include "Engine/Sound/SndMusicAddOn.h"
#include "Engine/Sound/SndPlay.h"

HANDLE_TYPE(HMusic);

enum SndMusicState : int {
    SND_MUSIC_OPENING = 0,
    SND_MUSIC_LOADING = 1,
    SND_MUSIC_PLAYING = 2,
    SND_MUSIC_STOPPING = 3,  // waiting for its decode task to go
    SND_MUSIC_STOPPED = 4,
    SND_NUM_MUSIC_STATES
};

// A fade-out lasts this long unless a script or SndStopAllMusic says otherwise.
constexpr uint32_t SND_MUSIC_FADE_MS = 1000;
constexpr uint32_t SND_MUSIC_MAX_FADE_MS = 3500;
// The volume envelope of a playing track steps at most this often.
constexpr uint32_t SND_MUSIC_STEP_MS = 50;

// A track for the file (REQUIRES: no SND_FLAG_NO_HANDLE, "!(info.flags & SND_FLAG_NO_HANDLE)").
// On the null device the handle has no track. Closing the handle stops the track with a
// fade. The envelopes may be null.
HMusic SndPlayMusic(const char16_t* name, const SndPlayInfo* info, const SndEnvelopes* envelopes = nullptr);
void SndSetMusicVolume(HMusic music, float volume);  // 0..1; asserts "handle"
int SndIsMusicPlaying(HMusic music);                 // 1 while the handle has its track
// Drops every waiting track; the current one fades out over min(fadeMs, 3500) ms.
void SndStopAllMusic(uint32_t fadeMs);
// The same, with the current track's own fade time.
void SndStopMusic();
void SndDestroyAllMusic();  // restart and shutdown
void SndUpdateMusic();      // once per sound update
void SndMusicReapplyTypeVolume(uint32_t type);  // only music (type 3) acts

// The music state block: values [1] and [2] follow the settings store's music mode and
// zone keys (the store writes them here); [3]..[5] come with a script's music request.
void SndSetMusicScriptValues(int32_t a, int32_t b, int32_t c);
void SndMusicSetStateValue(uint32_t index, int32_t value);
void SndGetMusicStateBlock(int32_t block[SND_MUSIC_BLOCK_VALUES]);

// Diagnostics and tests: the tracks alive, the state of a handle's track (-1 without one)
// and its fade time.
uint32_t SndGetMusicTrackCount();
int SndGetMusicState(HMusic music);
uint32_t SndGetMusicFadeTime(HMusic music);
