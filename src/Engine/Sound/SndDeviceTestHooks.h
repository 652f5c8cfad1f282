// Test knobs of the sound devices: the mute device's record of what it was asked to do, so
// tests of the layers above can see which buffers were made, played, steered and freed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SndDeviceSound;

// Off by default (a muted player's session would grow it without end); turning it on or
// off clears it. Lines, one per call, with sounds named "#<id>" (1.. in creation order;
// duplicates share their original's id):
//   "Initialize", "Shutdown", "CreateSound #1 flags=0x00000010 bytes=1000 rate=22050 channels=1 bits=16",
//   "DuplicateSound #1", "AddRefSound #1", "ReleaseSound #1" (", freed" when the last reference
//   went), "Play #1 flags=0x00000410 volume=-193", "StopLooping #1", "SetVolume #1 -300",
//   "SetPan #1 -0.50", "SetFrequency #1 22050", "SetPosition3d #1 1.0 2.0 3.0",
//   "SetSoundEnvironment #1 occlusion=-500", "SetReverbEnvironment room=-1000",
//   "Set3dSettings 1.50 0.30 40.0 480.0", "Lock #1 bytes=4096", "Unlock #1 written=4096".
// Queries, SetListener and Update are not recorded.
void SndMuteLogEnable(bool on);
std::vector<std::string> SndMuteLogTake();  // returns and clears the record

uint32_t SndMuteSoundId(const SndDeviceSound* sound);
uint32_t SndMuteLiveSoundCount();  // records not yet freed

// The mixing-library device's system while it is initialised (null otherwise), so a test can
// render its output through the library's own test knobs.
namespace IMixer {
class SystemI;
}
IMixer::SystemI* SndMixDeviceSystem();

// The mixing-library device's own rules, as tables can check them.
struct SndMixDriver {
    char name[128];
    uint32_t caps;
    int32_t minHz;
    int32_t maxHz;
    int32_t speakerMode;
};
uint32_t SndMixOpenMode(uint32_t playFlags);
// False (outputs untouched) when no driver matches the primary one.
bool SndMixMatchPrimary(const SndMixDriver* drivers, uint32_t count, int eaxLimit, char name[48], int* eaxKind,
                        int* eaxLevel);
const char* SndMixEaxKindName(int kind);
