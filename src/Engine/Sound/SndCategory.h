// Sound categories and volume units. Every sound belongs to a category, which gives it a
// volume, a reverb send, a sound type for sounds that name none, and a voice limit that
// follows the free voices between a minimum and a maximum. Categories are read once from
// the category file and otherwise made on demand; they live until SndDestroyCategories.
// Game thread only.
#pragma once

#include <cstdint>

class SndCategory;

// --- Categories ------------------------------------------------------------------------
// Reads the category file (a profile: one section per category, keys Volume, Effects,
// MinSounds, MaxSounds, SoundType, 3DMode, Solo, Mute). A null or empty path means no
// file. A file that cannot be read is logged and leaves every category on the built-in
// defaults; a section name of 8 or more characters is logged and skipped.
void SndLoadCategories(const char16_t* path);
// The category of that id, else the default category (made on demand).
SndCategory* SndGetCategory(uint32_t id);
// The category of that id, made with the defaults when absent. Never null.
SndCategory* SndGetOrCreateCategory(uint32_t id);
uint32_t SndGetDefaultCategoryId();
uint32_t SndGetMusicCategoryId();
// Recomputes every category's current limit from the free-voice fraction (0..1) that the
// sound update has just smoothed.
void SndUpdateCategoryLimits(float freeVoiceFraction);
// Destroys every category (sound shutdown); pointers handed out before are dead after it.
void SndDestroyCategories();

// The 32-bit id of a category name (also the encoding of the settings keys): base-23
// digits of the first seven characters plus 0x30000000; characters outside 'a'..'z' add
// no digit. Scripts and other modules write the same ids, so the encoding is fixed.
uint32_t SndCategoryIdFromName(const char16_t* name);

// --- Volume units ----------------------------------------------------------------------
// Device units are hundredths of a decibel, 0 loudest, -10000 silent.
constexpr float SND_MIN_VOLUME = 0.0f;
constexpr float SND_MAX_VOLUME = 1.0f;
constexpr int32_t SND_UNITS_SILENT = -10000;
// REQUIRES: 0 <= volume <= 1. Below 0.01 gives -10000; else trunc(2000 x log10(volume)).
int32_t SndVolumeToUnits(float volume);
// 10^(units / 2000): -10000 gives 0.00001, never 0.
float SndUnitsToVolume(int32_t units);

class SndCategory {
public:
    int32_t GetVolume() const { return m_volume; }
    int32_t GetEffects() const { return m_effects; }
    int32_t GetLimit() const { return m_limit; }
    int32_t GetNumPlaying() const { return m_numPlaying; }
    void IncPlaying() { ++m_numPlaying; }
    void DecPlaying();  // REQUIRES: a sound is counted ("m_category->GetNumPlaying()")
    int32_t GetSoundType() const { return m_soundType; }
    int32_t Get3dMode() const { return m_3dMode; }
    int32_t GetSolo() const { return m_solo; }
    int32_t GetMute() const { return m_mute; }
    const char* GetName() const { return m_name; }
    uint32_t GetId() const { return m_id; }

    // Filled by the loader and by on-demand creation only.
    uint32_t m_id = 0;
    int32_t m_volume = 0;
    int32_t m_effects = 0;
    int32_t m_numPlaying = 0;
    int32_t m_maxSounds = 0;
    int32_t m_limit = 0;
    int32_t m_minSounds = 0;
    int32_t m_soundType = 0;
    int32_t m_3dMode = 0;
    int32_t m_solo = 0;
    int32_t m_mute = 0;
    char m_name[8] = {};
};
