// The agent views' sounds and the combat music: footsteps by surface and gait, armour
// rattles, weapon impacts by material (with the frequent-hit sound when blows rain), the
// projectile's flight, effect sounds, and the music that follows the foes near the focus
// point. All are fire-and-forget 3-D sounds; those that take script parameters are held
// until the parameters are set. Game thread only.
#pragma once

#include <cstdint>

#include "Engine/Model/Model.h"

constexpr uint32_t AV_SOUND_IMPACT_KINDS = 15;
constexpr uint32_t AV_SOUND_FOOTSTEP_KEYS = 240;
// The files the module names itself.
constexpr uint32_t AV_SOUND_EFFECT_FILE = 230194;
constexpr uint32_t AV_SOUND_EFFECT_PARAMS_FILE = 276806;
constexpr uint32_t AV_SOUND_PROJECTILE_FILE = 301114;
// The script parameters they are given.
constexpr uint32_t AV_SOUND_PARAM_PROJECTILE = 0xF604410C;
constexpr uint32_t AV_SOUND_PARAM_HEAVY = 0xD2064289;
constexpr uint32_t AV_SOUND_PARAM_SECOND = 0xD204D98E;
constexpr uint32_t AV_SOUND_PARAM_EFFECT_A = 0x590BA63D;
constexpr uint32_t AV_SOUND_PARAM_EFFECT_B = 0x590BC668;
constexpr uint32_t AV_SOUND_PARAM_EFFECT_C = 0x590BC47E;

void AvSoundInit();
void AvSoundShutdown();
// The file the model plays for the sound key (one of several at random), or null.
const char16_t* AvSoundPickModelSound(HModel model, uint32_t key);
void AvSoundPlay3d(const char16_t* file, const float* position, bool local);
void AvSoundPlayFootstep(HModel model, uint32_t foot, uint32_t gait, uint32_t tileType, const float* position,
                         bool local);
void AvSoundPlayArmourStep(uint32_t side, uint32_t armourFlags, const float* position, bool local);
// The impact kind (0 to 14) of an item's weapon type.
uint32_t AvSoundWeaponImpactKind(uint32_t weaponType);
// materialBits: the struck armour's material bits (0 counts as bare, 0x8).
void AvSoundPlayImpact(HModel model, uint32_t kind, uint32_t materialBits, const float* position,
                       uint32_t distanceValue, bool heavy, bool second, bool local);
// t: the flight time in seconds; heard 0.9 of the way from `from` to `to`.
void AvSoundPlayProjectile(float t, const float* from, const float* to, bool local);
// Event 0 to 5 of the model's sounds; 0 when nothing plays.
uint32_t AvSoundPlayModelEvent(HModel model, uint32_t event, const float* position, bool local);
void AvSoundPlayEffect(uint32_t effect, const float* position, bool local);
void AvSoundPlayEffectParams(uint32_t a, uint32_t b, uint32_t c, const float* position, bool local);

// The footstep key of that table index, and the impact table's file of (kind 1..7, one
// material bit), 0 when none.
uint32_t AvSoundFootstepKey(uint32_t index);
uint32_t AvSoundImpactFile(uint32_t kind, uint32_t bit);
// The impacts counted in the hit-rate window now.
uint32_t AvSoundHitRateTotal();

// --- The combat music

constexpr uint32_t AV_MUSIC_CALLBACK_KEY = 0x4F262824;
constexpr uint32_t AV_MUSIC_VALUE_BOSS = 0xCCBDD8BD;
constexpr uint32_t AV_MUSIC_VALUE_INTENSE = 0x44F40CE5;
constexpr uint32_t AV_MUSIC_VALUE_COMBAT = 0x8F249BB0;

void AvMusicInit();
void AvMusicShutdown();
void AvMusicUpdate(float elapsed);
// The combat music's calm timer starts again (damage was dealt).
void AvMusicResetCalm();
float AvMusicCalmSeconds();
// Music ids above 22 do nothing.
void AvMusicPlay(uint32_t music);
bool AvMusicIsCombat();
float AvMusicIntensity();
