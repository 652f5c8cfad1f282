#include <cstdint>

#include "Engine/Frame/FrameDriver.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Gr/Ddi/GrMode.h"
#include "Game/Ui/Game/GmViewInternal.h"

// The view's layout pass: the score summary over the bottom, the mobile HUD's places, and
// the form of the display mode over the desktop form.

namespace IGmView {
namespace {

constexpr uint32_t GM_VIEW_CHILD_SCORE_SUMMARY = 111;
constexpr float GM_VIEW_SUMMARY_WIDTH = 0.4f;  // of the view's width
constexpr float GM_VIEW_SUMMARY_BOTTOM = 95.0f;
constexpr float GM_VIEW_SUMMARY_HIDDEN_RAISE = 100.0f;

// Places child `code` with its lower-left corner at (x, y) (client units, y up).
void Place(uint32_t view, uint32_t code, float x, float y, float w, float h) {
    const uint32_t child = FrameGetChild(view, code);
    if (!child) return;
    const MathVec2 offset = {x, y}, size = {w, h};
    FrameSetRect(child, &offset, &size);
}

void PlaceScoreSummary(uint32_t view, float width, float height) {
    const uint32_t summary = FrameGetChild(view, GM_VIEW_CHILD_SCORE_SUMMARY);
    if (!summary) return;
    const MathVec2 room = {width * GM_VIEW_SUMMARY_WIDTH, height};
    MathVec2 size = {};
    FrameGetDesiredSize(&size, summary, &room);
    float bottom = height - GM_VIEW_SUMMARY_BOTTOM - size.y;
    if (Get().flags & GM_VIEW_FLAG_HIDDEN_PENDING) bottom -= GM_VIEW_SUMMARY_HIDDEN_RAISE;
    Place(view, GM_VIEW_CHILD_SCORE_SUMMARY, (width - size.x) * 0.5f, bottom, size.x, size.y);
}

// The mobile HUD: the joystick and swipe zone split the screen, the bars and panels sit in
// fixed places along the edges. Frame client coordinates grow upward: a top strip is placed
// at height minus its own height.
void LayoutMobile(uint32_t view, float w, float h) {
    Place(view, 84, 0.0f, 0.0f, 0.3f * w, h);
    Place(view, 12, 0.3f * w, 0.0f, 0.7f * w, 0.8f * h);
    Place(view, 102, w / 2 + 38.4f, h / 2 - 96.0f, 192.0f, 128.0f);
    const float x = (w - 320.0f) / 2;
    Place(view, 85, x + 5.0f, h - 4.0f - 20.0f, 310.0f, 20.0f);
    Place(view, 120, x + 5.0f, h - 28.0f - 20.0f, 155.0f, 20.0f);
    Place(view, 119, x + 160.0f, h - 28.0f - 20.0f, 155.0f, 20.0f);
    Place(view, 13, 0.0f, h / 2 - 128.0f, 0.3f * w, 256.0f);
    Place(view, 14, w - 176.0f, h - 176.0f, 176.0f, 176.0f);
    Place(view, 90, w - 356.0f, h - 176.0f - 48.0f, 356.0f, 48.0f);
    Place(view, 123, w - 356.0f, h - 176.0f - 48.0f - 356.0f, 356.0f, 356.0f);
    Place(view, 94, 0.0f, 0.0f, 72.0f, 72.0f);
    Place(view, 95, w - 36.0f, h / 2 - 18.0f, 36.0f, 36.0f);
}

}  // namespace

void Layout(uint32_t view, float width, float height) {
    PlaceScoreSummary(view, width, height);
    if (Get().situation.mobile) LayoutMobile(view, width, height);
    const HGrDevice device = FrameGetDevice();
    const bool fullScreen = device && GrDeviceGetMode(device) == GR_MODE_FULLSCREEN;
    FrameApplyForm(view, fullScreen ? u"GmView-FullScreen" : u"GmView-Windowed");
    Get().clientSize = {width, height};
}

}  // namespace IGmView
