// What the effect window tests share: the recording device with the root placed, the effect
// windows' reads as knobs, frame ticks and the effect notices as the character client posts
// them.
#pragma once

#include <string>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Char/Cli/CharCliStore.h"
#include "Game/Ui/Game/GmEffectInternal.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessWaitingTexts.h"
#include "support/fakes/FakeGmEffectReads.h"
#include "support/fakes/FakeSkImageReads.h"

namespace GmEffectKit {

constexpr uint32_t AGENT = 40, OTHER_AGENT = 41, CASTER_A = 50, CASTER_B = 51;

inline void Tick(float seconds) {
    FrameTickMsg tick = {seconds, seconds};
    IFrame::FrameBroadcast(FRAME_MSG_TICK, &tick, nullptr);
}
// Ticks of a tenth of a second (the icons blink on their own clock).
inline void RunFor(float seconds) {
    for (float done = 0.0f; done < seconds - 1e-4f; done += 0.1f) Tick(0.1f);
}

inline void PostBuffAdded(uint32_t agent, const CharCliBuffTarget& buff) {
    IGmEffect::BuffNote<CharCliBuffTarget> note = {agent, &buff};
    FrameBroadcastMsg(IGmEffect::UI_MSG_BUFF_ADDED, &note, nullptr);
}
inline void PostBuffRemoved(uint32_t effectId) {
    FrameBroadcastMsg(IGmEffect::UI_MSG_BUFF_REMOVED, (void*)(uintptr_t)effectId, nullptr);
}
inline void PostUpkeepAdded(uint32_t agent, const CharCliBuffSource& upkeep) {
    IGmEffect::BuffNote<CharCliBuffSource> note = {agent, &upkeep};
    FrameBroadcastMsg(IGmEffect::UI_MSG_UPKEEP_ADDED, &note, nullptr);
}
inline void PostWords(uint32_t code, std::vector<uint32_t> words) {
    words.resize(8);
    FrameBroadcastMsg(code, words.data(), nullptr);
}

// A buff of the skill by a caster, untimed unless seconds are given (started now).
inline CharCliBuffTarget Buff(uint32_t skill, uint32_t effectId, uint32_t caster, uint32_t level = 5,
                              float seconds = 0.0f) {
    return CharCliBuffTarget{skill, level, effectId, caster, seconds, g_fakeGmEffect.timeMs};
}

inline std::string PlainText(uint32_t frame) {
    Array<char16_t> text;
    CtlTextGetText(frame, &text);
    std::string out;
    for (uint32_t i = 0; i < text.Count() && text[i]; ++i) out += (char)text[i];
    return out;
}

struct Screen {
    CFrameDriverHarness h{1024, 768};
    Screen() {
        FakeGmEffectReset();
        FakeSkImageReset();
        FrameTestWaitingTexts();
        g_fakeSkImage.controlled = AGENT;
        g_fakeGmEffect.controlled = AGENT;
    }
};

}  // namespace GmEffectKit
