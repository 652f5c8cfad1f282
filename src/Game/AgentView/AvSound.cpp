// The agent sounds: model sounds picked by key, footsteps, armour rattles, projectiles and
// effect sounds. Impacts are in AvSoundImpact.cpp.
#include "Game/AgentView/AvSound.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Rand.h"
#include "Engine/Sound/Snd.h"
#include "Engine/Sound/SndPlay.h"
#include "Game/AgentView/AvSoundInternal.h"

namespace {

// Turns an agent's event into a file and starts it as a 3-D sound, on one of two paths. Plain
// sounds go to SndPlay3d with the one-shot flags and leave nothing to close. Sounds with script
// parameters run AvSoundStartHeld, SndScriptSetParam and AvSoundCommit, in that order. Picks from
// a model share one scratch array, filled and emptied within AvSoundPickModelSound, so picks must
// not overlap.
constexpr uint32_t SOUND_EFFECTS = 1;
constexpr uint32_t GAITS = 10;
constexpr uint32_t TILE_TYPES = 12;
constexpr uint32_t MODEL_EVENTS = 6;
const uint32_t s_modelEventKeys[MODEL_EVENTS] = {0x300F0AA8, 0xC0933155, 0x9D240AA8,
                                                 0x4FA575C2, 0x7F99CF5D, 0x3282286F};

struct ArmourRattle {
    uint32_t flag;
    uint32_t files[2];  // side 0, side 1
};
// The first row whose flag is set wins, so the order is a priority: flags 0x60 on side 0 play
// 230139, not 230073.
const ArmourRattle s_armour[] = {
    {0x20, {230139, 230128}}, {0x02, {230040, 230029}}, {0x200, {230106, 230095}}, {0x40, {230073, 230062}}};

Array<const char16_t*> s_reusableFileArray;

// The highest set bit's position; 0 for none.
int32_t HighestBit(uint32_t value) {
    // 0 and 1 both give 0; 0x14 gives 4.
    int32_t position = 0;
    while (value >>= 1) ++position;
    return position;
}

}  // namespace

HSound AvSoundStartHeld(uint32_t fileId, const float* position, float distance, bool local) {
    char16_t path[3];
    MakeArchiveFilePath(fileId, path);
    return SndPlay3d(path, AvSoundParamFlags(local), position, distance);
}

// Closes the handle, so the caller must not use it afterwards; null, from a failed start, is let
// through.
void AvSoundCommit(HSound sound) {
    if (!sound) return;
    SndCommit(sound);
    HandleClose(HandleOf(sound));
}

void AvSoundPlayFile(uint32_t fileId, const float* position, float distance, bool local) {
    char16_t path[3];
    MakeArchiveFilePath(fileId, path);
    SndPlay3d(path, AvSoundOneShotFlags(local), position, distance);
}

void AvSoundInit() {
    AvSoundImpactInit();
    s_reusableFileArray.SetCount(0);
}

void AvSoundShutdown() { s_reusableFileArray.Free(); }

const char16_t* AvSoundPickModelSound(HModel model, uint32_t key) {
    ASSERT_TEXT(!s_reusableFileArray.Count(), "!s_reusableFileArray.Count()");
    if (!model) return nullptr;
    ModelGetSoundFiles(model, key, &s_reusableFileArray);
    const char16_t* file = nullptr;
    uint32_t count = s_reusableFileArray.Count();
    if (count == 1) file = s_reusableFileArray[0];
    // Drawn only for two files or more: a single file costs no random number, and an empty list
    // never reaches the modulo.
    if (count > 1) file = s_reusableFileArray[RandUnsigned() % count];
    s_reusableFileArray.SetCount(0);
    return file;
}

void AvSoundPlay3d(const char16_t* file, const float* position, bool local) {
    if (file) SndPlay3d(file, AvSoundOneShotFlags(local), position, 0);
}

void AvSoundPlayFootstep(HModel model, uint32_t foot, uint32_t gait, uint32_t tileType, const float* position,
                         bool local) {
    ASSERT_TEXT(tileType, "tileType");
    if (!gait) gait = 2;
    if (foot > 1 || gait > GAITS || tileType > TILE_TYPES) return;
    // Foot varies fastest, then gait, then tile: foot 1, gait 3, tile 2 give 1 + 4 + 20 = 25,
    // which AvSoundFootstepKey splits again. The largest is 1 + 18 + 220 = 239, the last key.
    uint32_t index = foot + 2 * (gait - 1) + 20 * (tileType - 1);
    if (index >= AV_SOUND_FOOTSTEP_KEYS) return;
    AvSoundPlay3d(AvSoundPickModelSound(model, AvSoundFootstepKey(index)), position, local);
}

void AvSoundPlayArmourStep(uint32_t side, uint32_t armourFlags, const float* position, bool local) {
    if (SndGetQuality() < (local ? 1 : 2) || side > 1) return;
    for (const ArmourRattle& rattle : s_armour) {
        if (!(armourFlags & rattle.flag)) continue;
        AvSoundPlayFile(rattle.files[side], position, 0, local);
        return;
    }
}

// Gives 3 or 8 to 14. Kinds 8 to 14 have no row in the impact file table, so AvSoundPlayImpact
// plays their default file whatever the material.
uint32_t AvSoundWeaponImpactKind(uint32_t weaponType) {
    switch (weaponType) {
    case 3:
        return 9;
    case 4:
        return 12;
    case 5:
        return 13;
    case 6:
        return 8;
    case 7:
    case 13:
        return 10;
    case 8:
        return 14;
    case 11:
        return 11;
    default:
        return 3;
    }
}

void AvSoundPlayProjectile(float t, const float* from, const float* to, bool local) {
    float at[3];
    for (int i = 0; i < 3; ++i) at[i] = from[i] + 0.9f * (to[i] - from[i]);
    HSound sound = AvSoundStartHeld(AV_SOUND_PROJECTILE_FILE, at, 0, local);
    if (!sound) return;
    // The flight time less 0.22 s, in milliseconds and at least 100: 0.5 s gives about 280, while
    // 0.3 s comes to about 80 and is raised to 100.
    int32_t ms = (int32_t)((t - 0.22f) * 1000);
    SndScriptSetParam(sound, AV_SOUND_PARAM_PROJECTILE, ms < 101 ? 100 : ms);
    AvSoundCommit(sound);
}

uint32_t AvSoundPlayModelEvent(HModel model, uint32_t event, const float* position, bool local) {
    if (!model || event >= MODEL_EVENTS) return 0;
    const char16_t* file = AvSoundPickModelSound(model, s_modelEventKeys[event]);
    if (!file) return 0;
    SndPlay3d(file, AvSoundOneShotFlags(local), position, 0);
    return 1;
}

void AvSoundPlayEffect(uint32_t effect, const float* position, bool local) {
    ASSERT_TEXT(effect < SOUND_EFFECTS, "effect < SOUND_EFFECTS");
    AvSoundPlayFile(AV_SOUND_EFFECT_FILE, position, 0, local);
}

void AvSoundPlayEffectParams(uint32_t a, uint32_t b, uint32_t c, const float* position, bool local) {
    HSound sound = AvSoundStartHeld(AV_SOUND_EFFECT_PARAMS_FILE, position, 0, local);
    if (!sound) return;
    SndScriptSetParam(sound, AV_SOUND_PARAM_EFFECT_A, (int32_t)a);
    SndScriptSetParam(sound, AV_SOUND_PARAM_EFFECT_C, (int32_t)c);
    // b goes in as a bit position, unlike a and c, so 0 and 1 are sent alike.
    SndScriptSetParam(sound, AV_SOUND_PARAM_EFFECT_B, HighestBit(b));
    AvSoundCommit(sound);
}
