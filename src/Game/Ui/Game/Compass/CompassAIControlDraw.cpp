// The flag buttons drawn from the compass's image list, and their tooltip. The backdrop they
// sit on is the compass scene's; here are the four command buttons along the ring and the
// clear-flags button at its end, each showing its state.
#include "Game/Ui/Game/Compass/CompassAIControlDraw.h"

#include "Base/Rtl/Str.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiTip.h"
#include "Game/Ui/Game/Compass/CompassCanvas.h"
#include "Game/Ui/Game/Compass/CompassInt.h"

namespace {

constexpr uint32_t LAYER_BUTTONS = 5, LAYER_CLEAR = 2;
constexpr uint32_t TEXT_TIP_CLEAR = 24, TEXT_TIP_PLACED = 51741, TEXT_TIP_PARTY_MEMBER = 50495,
                   TEXT_TIP_PARTY_LEADER = 51766, TEXT_TIP_HERO = 50496;

// The tooltip's coded text for a state 0..6.
const char16_t* TipText(uint32_t state, uint32_t button) {
    switch (state) {
        case COMPASS_TIP_CLEAR: return TextCode(TEXT_TIP_CLEAR);
        case COMPASS_TIP_PLACED: return TextCode(TEXT_TIP_PLACED);
        case COMPASS_TIP_PARTY_MEMBER: return TextCode(TEXT_TIP_PARTY_MEMBER);
        case COMPASS_TIP_PARTY_LEADER: return TextCode(TEXT_TIP_PARTY_LEADER);
        default: break;
    }
    // A hero's name comes from the server: it goes in as a coded parameter, never as markup.
    if (const char16_t* name = ICompass::ReadHeroName(button))
        return TextCodeFormat(TEXT_TIP_HERO, TEXT_PARAM_CODED1, name, TEXT_PARAM_END);
    return TextCodeFormat(TEXT_TIP_HERO, TEXT_PARAM_STR1, u"", TEXT_PARAM_END);
}

void Tip(CompassAIControl* control, uint32_t frameId, float side) {
    const uint32_t button = CompassAIControlGetHover(control);
    const bool placed = button < COMPASS_FLAG_BUTTONS && CompassCanvasHasFlag(button);
    const uint32_t state = CompassAIControlTipState(control, placed, ICompass::ReadIsPartyLeader());
    if (state == COMPASS_TIP_NONE) {
        if (CompassAIControlGetTipShown(control) != COMPASS_TIP_NONE) FrameClearTip(frameId);
        CompassAIControlSetTipShown(control, state);
        return;
    }
    if (state == CompassAIControlGetTipShown(control) && FrameIsTipActive(frameId)) return;
    CompassAIControlSetTipShown(control, state);
    const char16_t* text = TipText(state, button);
    FrameSetTip(frameId, 0, UiTipProc, text, StrBytes(text));
    // The tip opens towards the screen's middle: right of the compass unless it sits in the
    // screen's left quarter.
    const MathVec2 origin = {0.0f, 0.0f};
    MathVec2 onScreen{}, screen{};
    FrameMapPoint(&onScreen, frameId, &origin, 0);
    FrameGetPlacement(0, nullptr, &screen, nullptr, nullptr);
    const bool right = onScreen.x > screen.x / 4.0f;
    const MathVec2 offset = {right ? side / 4.0f : -side / 4.0f, side / 10.0f};
    FrameSetTipPlacement(frameId, right ? 3 : 5, right ? 12 : 10, &offset);
}

}  // namespace

void CompassAIControlDraw(CompassAIControl* control, uint32_t frameId, uint32_t layers, HFrameImageList images,
                          uint32_t pendingMode, float side) {
    const float e = side / 256.0f;
    if (images && (layers & 1u << LAYER_BUTTONS)) {
        for (uint32_t b = 0; b < COMPASS_FLAG_BUTTONS; ++b) {
            const uint32_t image = CompassAIControlButtonImage(control, b, pendingMode, CompassCanvasHasFlag(b),
                                                               CompassAIControlIsAvailable(b));
            const MathRect rect = {e * (53.0f + 32.0f * b), -e, e * (117.0f + 32.0f * b), 63.0f * e};
            FrameContentAddImage(frameId, &rect, images, image, LAYER_BUTTONS, nullptr);
        }
    }
    if (images && (layers & 1u << LAYER_CLEAR)) {
        const MathRect rect = {165.0f * e, 14.0f * e, 229.0f * e, 78.0f * e};
        FrameContentAddImage(frameId, &rect, images, CompassAIControlClearImage(control, CompassCanvasHasAnyFlag()),
                             LAYER_CLEAR, nullptr);
    }
    Tip(control, frameId, side);
}
