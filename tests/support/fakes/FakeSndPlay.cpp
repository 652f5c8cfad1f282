/*
 * Turns each sound start into a named, handle-backed object and logs the calls by name. Objects
 * register themselves in s_sounds and s_live when built and leave both when destroyed, so the test
 * queries look at live sounds.
 */
#include "support/fakes/FakeSndPlay.h"

#include <vector>

#include "Base/Rtl/Handle.h"
#include "Engine/Sound/SndPlay.h"
#include "support/fakes/FakeCallArgs.h"

FakeSndPlayKnobs g_fakeSndPlay;

namespace {

using namespace IFakeCall;

uint32_t s_live = 0;
struct FakeSound;
std::vector<FakeSound*> s_sounds;

struct FakeSound : CRefObj {
    explicit FakeSound(std::string n) : name(std::move(n)) {
        ++s_live;
        s_sounds.push_back(this);
    }
    ~FakeSound() override {
        --s_live;
        // Without this removal FakeSndPlayVolume would follow a pointer to a destroyed sound.
        std::erase(s_sounds, this);
    }
    std::string name;
    float volume = -1.0f;
};

// The cast holds only for handles that SndPlay below created.
FakeSound* Of(HSound sound) { return static_cast<FakeSound*>(HandleGet(HandleOf(sound), 0)); }
const std::string& NameOf(HSound sound) { return Of(sound)->name; }

}  // namespace

uint32_t FakeSndPlayLiveSounds() { return s_live; }
// Only the knobs are cleared; sounds still live stay counted.
void FakeSndPlayReset() { g_fakeSndPlay = {}; }
float FakeSndPlayVolume(const std::string& name) {
    // Sounds are kept in start order, so the oldest live one of that name answers.
    for (const FakeSound* sound : s_sounds)
        if (sound->name == name) return sound->volume;
    return -1.0f;
}

HSound SndPlay(const char16_t* name, uint32_t flags) {
    std::string text = Arg(name);
    // Logged before the refusal check, so a refused start still appears in the log.
    CallLogAdd("SndPlay(" + text + "," + Arg(flags) + ")");
    if (text == g_fakeSndPlay.refuse) return nullptr;
    return (HSound)(void*)HandleCreate(new FakeSound(text), "HSound", 0, nullptr, nullptr);
}
void SndStop(HSound sound, uint32_t fadeMs) { CallLogAdd("SndStop(" + NameOf(sound) + "," + Arg(fadeMs) + ")"); }
void SndSetVolume(HSound sound, float volume) {
    CallLogAdd("SndSetVolume(" + NameOf(sound) + "," + Arg(volume) + ")");
    Of(sound)->volume = volume;
}
