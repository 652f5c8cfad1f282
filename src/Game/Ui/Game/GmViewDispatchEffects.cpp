#include <cmath>
#include <cstdint>
#include <iterator>

#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Log.h"
#include "Engine/Services/PostProc/PostProc.h"
#include "Engine/Sound/SndPlay.h"
#include "Game/Ui/Game/GmViewInternal.h"

// The post-processing presets a client module (or a developer key) lays over the world: motion
// blur, a tint and a screen warp in one of nine looks, scaled by a strength and faded in and
// out together.

namespace {

constexpr uint32_t UI_MSG_POST_EFFECT = 0x10000034;
constexpr uint32_t GM_VIEW_EFFECT_CODES[] = {UI_MSG_POST_EFFECT};

struct PostPreset {
    float amount, zoom;             // the motion blur's, at full strength
    float warp, frequency, speed;  // the screen warp's
    float tint;
    uint8_t red, green, blue;
};
// clang-format off
constexpr PostPreset POST_PRESETS[] = {
    {0.6f, 1.01f, 0.015f, 3.4f,    2.0f, 0.75f,   0,  92, 255},
    {0.8f, 1.02f, 0.04f,  0.7576f, 1.0f, 0.0f,  255, 255, 255},
    {0.6f, 1.01f, 0.01f,  2.5757f, 0.5f, 1.0f,   67, 149,   0},
    {0.6f, 1.01f, 0.01f,  1.7575f, 0.5f, 1.0f,  120, 120, 252},
    {0.8f, 1.02f, 0.04f,  1.2f,    2.0f, 1.0f,   28, 240, 248},
    {0.9f, 1.04f, 0.04f,  0.7576f, 1.0f, 0.0f,  255, 255, 255},
    {0.7f, 1.04f, 0.02f,  1.6f,    1.0f, 0.75f,  18,  95, 237},
    {0.6f, 1.01f, 0.01f,  0.7576f, 0.5f, 1.0f,   67, 149,   0},
    {0.6f, 1.01f, 0.01f,  0.7576f, 0.5f, 1.0f,  120, 120, 252},
};
// clang-format on
constexpr float POST_FADE_SECONDS = 1.0f;

// The player's defeat darkens the world slowly; the revival lifts it quicker. Each has its
// sound, of sound type 1 without a handle.
constexpr float DEFEAT_FADE_SECONDS = 4.0f, REVIVE_FADE_SECONDS = 1.0f;
constexpr float DEFEAT_TINT = 0.0f, DEFEAT_SATURATION = 0.4f;
constexpr uint32_t DEFEAT_SOUND = 265625, REVIVE_SOUND = 265626;
constexpr uint32_t DEFEAT_SOUND_FLAGS = SND_FLAG_NO_HANDLE | 1;

void PlaySound(uint32_t file) {
    char16_t path[3];
    MakeArchiveFilePath(file, path);
    SndPlay(path, DEFEAT_SOUND_FLAGS);
}

// {preset, strength}
struct PostEffect {
    uint32_t preset;
    float strength;
};

bool Handle(uint32_t, uint32_t msgId, void* p1, void*) {
    if (msgId != UI_MSG_POST_EFFECT) return false;
    if (IGmView::HasRecord(msgId, p1)) {
        const PostEffect* effect = (const PostEffect*)p1;
        IGmView::ApplyPostPreset(effect->preset, effect->strength);
    }
    return true;
}

}  // namespace

void IGmView::ApplyPostPreset(uint32_t preset, float strength) {
    if (!PostProcGetFlags()) return;
    if (preset >= std::size(POST_PRESETS) || !std::isfinite(strength)) {
        LogMsg(LOG_ERROR, u"GmView: post-processing preset %u at strength %f is not known; dropped", preset,
               (double)strength);
        return;
    }
    if (strength == 0.0f) {
        PostProcFadeOut(POST_FADE_SECONDS);
        return;
    }
    const PostPreset& p = POST_PRESETS[preset];
    // The first preset grows with the strength, the others with its square.
    const float s = preset == 0 ? strength : strength * strength;
    const uint8_t colour[3] = {p.blue, p.green, p.red};
    PostProcSetAmounts(p.amount * s, (p.zoom - 1.0f) * s + 1.0f);
    PostProcSetTint(p.tint * s, colour, 1.0f);
    PostProcSetDistortion(p.warp * s, p.frequency, p.speed);
    PostProcFadeIn(POST_FADE_SECONDS);
}

void IGmView::DefeatFade(bool defeated) {
    if (Get().situation.observer) return;
    if (!PostProcGetFlags()) {
        // Without post-processing only the sound tells.
    } else if (defeated) {
        const uint8_t black[3] = {0, 0, 0};
        PostProcSetTint(DEFEAT_TINT, black, DEFEAT_SATURATION);
        PostProcFadeIn(DEFEAT_FADE_SECONDS);
    } else {
        PostProcFadeOut(REVIVE_FADE_SECONDS);
    }
    PlaySound(defeated ? DEFEAT_SOUND : REVIVE_SOUND);
}

const IGmView::DispatchFamily IGmView::DISPATCH_EFFECTS = {GM_VIEW_EFFECT_CODES, std::size(GM_VIEW_EFFECT_CODES),
                                                           Handle};
