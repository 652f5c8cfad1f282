// The colour bar: mission progress. A tinted fill with a marker fill over it, a tinted
// border and rate arrows; fill and border colours fade to each new colour.
#include <algorithm>

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlProgress.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FramePlace.h"
#include "Game/Ui/Controls/UiCtlProgressKit.h"

using namespace IUiCtlProgress;

namespace {

constexpr uint32_t COLOR_BASE_ART = 198581, COLOR_MARKER_ART = 198582, COLOR_BORDER_ART = 198583;
// The head's start lies one texel past its end, so d in UiCtlProgressFillSpans is -1; the min and
// max there put the two edges in order.
constexpr UiCtlProgressStrip COLOR_STRIP = {16, 6, 5};
constexpr uint32_t LAYER_FILL = 4, LAYER_MARKER = 5, LAYER_ARROWS = 6, LAYER_BORDER = 8;
constexpr float COLOR_FADE = 0.5f;

// Shared by all colour bars while the class is loaded. Both take a white tint; a bar's own fill
// colour is set on its models by Tint.
FillSource s_base, s_marker;

// A colour fading over half a second from the one shown when it started.
struct Fade {
    // Seconds still to run: 0.5 shows from, 0 shows to. A new record has 0 left and so shows
    // white.
    float left = 0.0f;
    uint32_t from = 0xFFFFFFFF, to = 0xFFFFFFFF;
    uint32_t Now() const { return UiCtlProgressFadeColor(from, to, left); }
    // The colour now shown must be read before to and left change. A fade from black to white
    // interrupted with 0.25 s left shows 0xFF7F7F7F, and the next one starts there without a jump.
    void Start(uint32_t color) {
        from = Now();
        to = color;
        left = COLOR_FADE;
    }
    void Step(float dt) { left = std::max(left - dt, 0.0f); }
};

// One frame's record. Messages set the targets of the two fades, the tick moves them on and Tint
// puts the colours on the models already built, so a colour change needs no rebuild.
struct ColorBar {
    // The fades run on the frame time from the start.
    explicit ColorBar(uint32_t id) : frameId(id) { FrameSubscribeMsg(id, FRAME_MSG_TICK); }
    static void LoadClass() {
        SharedAcquire();
        FillSourceLoad(&s_base, COLOR_BASE_ART, COLOR_STRIP, ~0u);
        FillSourceLoad(&s_marker, COLOR_MARKER_ART, COLOR_STRIP, ~0u);
    }
    static void UnloadClass() {
        FillSourceRelease(&s_base);
        FillSourceRelease(&s_marker);
        SharedRelease();
    }
    uint32_t frameId;
    int32_t arrows = 0;
    Fade border, fill;
    CModels models;

    // The marker layer is left out on purpose of the loops: its models keep the white tint of
    // their source.
    void Tint() {
        const uint32_t fillColor = fill.Now(), borderColor = border.Now();
        for (HGrModel model : models.Layer(LAYER_FILL)) GrModelSetColor(model, &fillColor);
        for (HGrModel model : models.Layer(LAYER_BORDER)) GrModelSetColor(model, &borderColor);
    }

    // Both fills are drawn for the same value and maximum, so their heads fall on the same pixels.
    void Build(const CtlProgressDrawMsg* m) {
        MathRect bar;
        const bool vertical = models.BeginBuild(m->layers, &m->client, &bar);
        if (m->layers & Bit(LAYER_FILL)) AddFill(frameId, &bar, m->current, m->max, &s_base, LAYER_FILL, &models);
        if (m->layers & Bit(LAYER_MARKER)) AddFill(frameId, &bar, m->current, m->max, &s_marker, LAYER_MARKER, &models);
        const float fontH = FrameGetFontHeight(frameId);
        // UiCtlProgressPlaceArrows treats a count of 0 or a height of 0 as fatal, so both are
        // ruled out here. The text width is 0 because this bar has no text.
        if ((m->layers & Bit(LAYER_ARROWS)) && arrows && fontH > 0.0f)
            AddArrows(frameId, &bar, arrows, fontH, 0.0f, LAYER_ARROWS, &models);
        if (m->layers & Bit(LAYER_BORDER)) {
            const MathRect r = {bar.x0 - 3, bar.y0 - 3, bar.x1 + 3, bar.y1 + 3};
            AddGrid(frameId, &r, COLOR_BORDER_ART, {16, 16}, LAYER_BORDER, &models);
        }
        models.EndBuild(m->layers, vertical);
        // AddFill gives new models the source's white tint, so the current colours must be put on
        // after each build, even when no fade runs.
        Tint();
    }

    bool OnMsg(uint32_t msgId, void* p1, void* p2) {
        switch (msgId) {
            case FRAME_MSG_TICK: {
                const float dt = ((const FrameTickMsg*)p1)->smoothed;
                // Tested before the step, so the tick that brings a fade to 0 still calls Tint and
                // leaves exactly the target colour. After that, ticks cost nothing here.
                if (border.left > 0.0f || fill.left > 0.0f) {
                    border.Step(dt);
                    fill.Step(dt);
                    Tint();
                }
                return false;
            }
            case FRAME_MSG_GET_INSETS: {
                ASSERT_TEXT(p2, "clientBorder");
                std::fill((float*)p2, (float*)p2 + 4, 2.0f);
                return true;
            }
            case FRAME_MSG_MEASURE: MeasureTextRow(frameId, p1); return true;
            case CTL_PROGRESS_MSG_DRAW: Build((const CtlProgressDrawMsg*)p1); return true;
            case CTL_PROGRESS_MSG_INVALIDATE:
                // The fills alone depend on the value. Bit 2, the text, is ignored, and the arrows
                // are invalidated by their own message.
                if ((uintptr_t)p1 & 3) FrameInvalidateFlags(frameId, Bit(LAYER_FILL) | Bit(LAYER_MARKER));
                return true;
            case UI_CTL_PROGRESS_MSG_95:
                ASSERT_TEXT(p1, "borderColor");
                // p1 points to the colour, which is copied at once. Nothing changes on screen
                // until the next tick or build calls Tint.
                border.Start(*(const uint32_t*)p1);
                return true;
            case UI_CTL_PROGRESS_MSG_96:
                ASSERT_TEXT(p1, "fillColor");
                fill.Start(*(const uint32_t*)p1);
                return true;
            case UI_CTL_PROGRESS_MSG_97: {
                // The count travels in p1 itself, not behind a pointer; its sign chooses the
                // direction and 0 removes the arrows.
                const int32_t value = (int32_t)(intptr_t)p1;
                if (value == arrows) return true;
                arrows = value;
                FrameInvalidateFlags(frameId, Bit(LAYER_ARROWS));
                return true;
            }
            default: return false;
        }
    }
};

}  // namespace

void UiCtlProgressColorProc(const FrameMsgHdr* hdr, void* p1, void* p2) { BarProc<ColorBar>(hdr, p1, p2); }
