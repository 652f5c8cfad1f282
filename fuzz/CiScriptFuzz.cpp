// Cinematic scripts from a game server, through the cinematic client and its parser with the
// recording fakes of its neighbours: the bytes are the script data, two tokens are bound (one
// character with a view), the script begins, every track plays for a few frames, and the
// script ends. Whatever the bytes hold, never a crash, an assertion, a leak or a read outside
// the data.
#include <cstddef>
#include <cstdint>

#include "Base/Rtl/Prop.h"
#include "Game/Cinematic/Cli/CiCli.h"
#include "support/CallLog.h"
#include "support/fakes/FakeCiNeighbours.h"

namespace {

constexpr uint32_t FUZZ_TRACKS = 8;
constexpr uint32_t FUZZ_FRAMES = 6;

void Frames(uint32_t count, float seconds) {
    for (uint32_t i = 0; i < count && CiCliIsActive(); ++i) {
        float position[3], lookAt[3], fov;
        uint32_t flags;
        CiCliGetCamera(seconds, position, lookAt, &fov, &flags);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool setUp = (PropContextSet(PropContextCreate(PROP_CONTEXT_NO_CREATORS)), true);
    (void)setUp;
    FakeCiReset();
    g_fakeCi.agents[30] = FakeCiAgent{{100, 200, -10}, 80};
    PropSetSlot(PROP_SLOT_CINEMATIC, CiCliContextCreate());
    uint32_t bytes = size > CI_CLI_SCRIPT_MAX_BYTES ? CI_CLI_SCRIPT_MAX_BYTES : (uint32_t)size;
    if (bytes) CiCliOnScriptData(bytes, data);
    CiCliOnScriptData(0, nullptr);
    CiCliOnBindCharacter(1, 30, u"Ann");
    CiCliOnBindCharacter(2, 31, u"Bo");
    CiCliOnStartScript();
    for (uint32_t track = 0; track < FUZZ_TRACKS && CiCliIsActive(); ++track) {
        CiCliOnPlayTrack(track);
        Frames(FUZZ_FRAMES, 0.75f);
    }
    CiCliOnEnd();
    Frames(FUZZ_FRAMES, 30.0f);
    FakeCiFireSoundCallback(0x9F04894D);
    CiCliReset();
    CiCliContextFree((CiCliContext*)PropGetSlot(PROP_SLOT_CINEMATIC));
    PropSetSlot(PROP_SLOT_CINEMATIC, nullptr);
    CallLogTake();
    return 0;
}
