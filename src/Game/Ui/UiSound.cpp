#include "Engine/Sound/SndPlay.h"
#include "Game/Ui/Ui.h"

namespace {
constexpr uint32_t UI_SOUND_TYPE = 2;  // the interface's volume type
constexpr uint32_t UI_SOUND_FLAGS = SND_FLAG_HIGH_PRIORITY | SND_FLAG_NO_HANDLE | UI_SOUND_TYPE;
}  // namespace

// A loud sound is one at a time: a second play while it sounds is dropped.
void UiPlaySound(const char16_t* name, bool loud) { SndPlay(name, UI_SOUND_FLAGS | (loud ? SND_FLAG_SINGLE : 0)); }
