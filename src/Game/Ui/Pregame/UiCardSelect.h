// The card carousel: a row of picture cards drawn as 3-D objects strung along a curved
// path, scrolled with the pointer, the wheel, the arrow keys or the gamepad. Cards fly in
// one after another when the control opens, grow when hot or selected, carry a scrolling
// glow while selected and can be disabled. The parent creates the control with FrameCreate,
// style 0x80, UiCardSelectProc and a UiCardParams as the creation parameter, and hears of
// hot cards, picks and clicks on disabled cards through notifications. Interactive thread
// only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Gr/GrMat.h"

// The creation parameter.
struct UiCardParams {
    float cardWidth;     // view units
    float cardHeight;    // view units
    float pathEndDepth;  // z of the path at its two ends
    float pathMidDepth;  // depth factor of the path's middle
    float textScale;     // divisor of the text box size in pixels
    uint32_t visibleCards;  // card positions in the window; at least 3 (fewer is the caller's error)
};

void UiCardSelectProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The control's messages.
enum : uint32_t {
    CARD_MSG_ADD = 85,            // p1 -> UiCardAddMsg
    CARD_MSG_CLEAR = 86,          //
    CARD_MSG_DISABLE = 87,        // p1 = index (as an integer)
    CARD_MSG_ENABLE = 88,         // p1 = index
    CARD_MSG_GET_SELECTED = 89,   // p2 -> u32: the selected card or -1
    CARD_MSG_IS_IN_VIEW = 90,     // p1 = index, p2 -> u32
    CARD_MSG_RESTART_FADE = 91,   //
    CARD_MSG_SELECT = 92,         // p1 = index: selects and scrolls to it, silently
    CARD_MSG_SET_MATERIAL = 93,   // p1 -> UiCardMaterialMsg
    CARD_MSG_SET_TEXT = 94,       // p1 -> UiCardTextMsg
};
struct UiCardAddMsg {
    uint32_t enabled;
    HGrMaterial material;  // the control takes its own reference
    float uMin, vMin, uMax, vMax;
};
struct UiCardMaterialMsg {
    uint32_t index;
    HGrMaterial material;
};
constexpr uint32_t UI_CARD_TEXT_VERTICAL = 0x1;
struct UiCardTextMsg {
    uint32_t index;
    uint32_t flags;     // UI_CARD_TEXT_VERTICAL
    uint32_t reserved;
    const char16_t* text;  // coded text, copied
};

// Notifications to the parent: the hot state of a card changed (p1 -> UiCardNotifyMsg
// {now hot, index}), a card was picked (p1 -> {activated, index}), a disabled card was
// clicked (p1 = index).
enum : uint32_t {
    CARD_NOTIFY_HOT = 7,
    CARD_NOTIFY_PICKED = 8,
    CARD_NOTIFY_DISABLED_CLICK = 9,
};
struct UiCardNotifyMsg {
    uint32_t flag;
    uint32_t index;
};

// The card sounds (archive file ids).
constexpr uint32_t UI_CARD_SOUND_HOT = 175324;
constexpr uint32_t UI_CARD_SOUND_ARRIVE = 175326;
constexpr uint32_t UI_CARD_SOUND_SELECT = 175330;

// --- The geometry of the row (pure) --------------------------------------------------------------

// Where card i of n sits on the path (0..1 in view) with V positions and the scroll value.
float UiCardPosition(uint32_t index, uint32_t count, uint32_t visible, float scroll);
// The furthest the scroll may go either way; negative or 0 when the row never scrolls.
float UiCardScrollLimit(uint32_t count, uint32_t visible);
// Whether the row scrolls at all: more than V - 2 cards and a limit that is not negative.
bool UiCardRowScrolls(uint32_t count, uint32_t visible);
// The scroll value kept within the limit (0 when the row never scrolls).
float UiCardClampScroll(float scroll, uint32_t count, uint32_t visible);
// The path's visible - 1 control points for a view width term (`points` holds them).
void UiCardPathPoints(const UiCardParams& params, float viewWidth, MathVec3* points);
// The Catmull-Rom point and tangent at t (0..1, else fatal) of count control points.
void UiCardPathEval(uint32_t count, const MathVec3* points, float t, MathVec3* position, MathVec3* tangent);
// The glow texture's texel (ARGB) at row i, column j of its 32 x 32.
uint32_t UiCardGlowTexel(uint32_t row, uint32_t column);
// The card a key step picks from `selected` (-1 none) among n cards, step -1 or +1,
// wrapping past the ends and skipping disabled ones; -1 when none is enabled.
int32_t UiCardStep(const bool* enabled, uint32_t count, int32_t selected, int32_t step);
