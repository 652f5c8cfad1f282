// The character views' sounds (FakeAvSnd.h).
#include "support/fakes/FakeAvSnd.h"

#include <cstdio>

#include "Engine/Model/Model.h"
#include "support/fakes/FakeAvSound.h"

// State shared by every fake here; tests read it directly, and the sound pointers in it are raw,
// so a test that wants to inspect a sound must keep a handle on it.
FakeAvSndKnobs g_fakeAvSnd;

namespace {

// Resolves the handle on each call. The callers below dereference the result unchecked, so they
// need a live handle made by FakeAvSndCreate.
FakeAvSound* Of(HSound sound) { return (FakeAvSound*)HandleGet(HandleOf(sound), 0); }

void Bone(const char* what, uint32_t id, double value, bool withValue) {
    char text[64];
    // The id is upper-case hex and %g drops trailing zeros: id 26 at weight 0.5 is recorded as
    // "play 0x1A 0.5", a stop as "stop 0x1A".
    if (withValue) snprintf(text, sizeof text, "%s 0x%X %g", what, id, value);
    else snprintf(text, sizeof text, "%s 0x%X", what, id);
    g_fakeAvSnd.boneCalls.push_back(text);
}

}  // namespace

void FakeAvSndReset() { g_fakeAvSnd = FakeAvSndKnobs{}; }

HSound FakeAvSndCreate(FakeAvSound** sound) {
    FakeAvSound* object = new FakeAvSound;
    if (sound) *sound = object;
    return (HSound)HandleCreate(object, "FakeAvSound", 0, nullptr, nullptr);
}

HSound SndPlay3d(const char16_t* name, uint32_t flags, const float position[3], float distance) {
    // Noted before the flag test, so a play without a handle still shows up in FakeAvSoundTake
    // though it adds nothing to played.
    FakeAvSoundNotePlay3d(name, flags, position, distance);
    if (flags & SND_FLAG_NO_HANDLE) return nullptr;
    FakeAvSound* object;
    HSound sound = FakeAvSndCreate(&object);
    object->file = name;
    object->flags = flags;
    for (int i = 0; i < 3; ++i) object->position[i] = position[i];
    g_fakeAvSnd.played.push_back(object);
    return sound;
}

void SndStop(HSound sound, uint32_t fadeMs) {
    Of(sound)->playing = false;
    Of(sound)->stopFadeMs = (int)fadeMs;
}

int SndSetPosition(HSound sound, const float position[3]) {
    for (int i = 0; i < 3; ++i) Of(sound)->position[i] = position[i];
    return 1;
}

int SndIsPlaying(HSound sound) { return Of(sound)->playing ? 1 : 0; }
float SndGetLevel(HSound sound) { return Of(sound)->level; }

void ModelPlayBoneSequenceById(HModel, uint32_t sequenceId, float weight, uint32_t mode) {
    Bone("play", sequenceId, weight, true);
    // Grows only on a play, so its index matches the nth "play" entry, not the nth entry of
    // boneCalls.
    g_fakeAvSnd.boneModes.push_back(mode);
}
void ModelSetBoneSequencePhase(HModel, uint32_t sequenceId, float fraction) {
    Bone("phase", sequenceId, fraction, true);
}
void ModelStopBoneSequenceById(HModel, uint32_t sequenceId) { Bone("stop", sequenceId, 0, false); }
void ModelOverlaySetWeight(HModel, uint32_t sequenceId, float weight) { Bone("weight", sequenceId, weight, true); }
