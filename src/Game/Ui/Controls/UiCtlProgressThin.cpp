// The thin bar: effect timers and skill image effects. Three screen pixels tall, a dark
// backdrop and a coloured fill that flashes white and springs back.
#include <algorithm>
#include <cmath>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Controls/CtlProgress.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameTypes.h"
#include "Engine/Frame/FramePlace.h"
#include "Game/Ui/Controls/UiCtlProgressKit.h"

using namespace IUiCtlProgress;

namespace {

constexpr float THIN_SMOOTHING = 0.5f;
// Least width of the fill, in pixels, while the maximum is not zero. It keeps the quad from
// collapsing at value 0, and from turning inside out in a frame under two pixels wide, where width
// - 2 is negative.
constexpr float THIN_MIN_FILL = 0.001f;
constexpr uint32_t THIN_HEIGHT_PX = 3;

// Owns two plain quads. Layout builds them for a draw message, and Colors recolours them in place,
// so flash, opacity and colour changes need no rebuild.
struct ThinBar {
    // The bar applies the frame's opacity to its colours itself.
    explicit ThinBar(uint32_t id) : frameId(id) { FrameSetState400(id, true); }
    static void LoadClass() { SharedAcquire(); }
    static void UnloadClass() { SharedRelease(); }
    uint32_t frameId;
    // The spring's position and velocity. Message 95 sets flash to 1 and the ticks bring it back
    // towards rest.
    float flash = 0.0f, speed = 0.0f;
    float opacity = 1.0f;
    uint32_t color = 0xFFFFFFFF;
    // Owned handles. Layout creates them as a pair, which is why Colors tests only the first.
    HGrModel background = nullptr, foreground = nullptr;

    ~ThinBar() {
        if (background) HandleClose(HandleOf(background));
        if (foreground) HandleClose(HandleOf(foreground));
    }

    void Colors() {
        // Before the first draw there is nothing to colour; the stored values are picked up when
        // Layout ends by calling this.
        if (!background) return;
        // The mask keeps only the alpha, so the backdrop stays black and follows the opacity.
        const uint32_t back = UiCtlProgressThinColor(0, 0.0f, opacity) & 0xFF000000;
        const uint32_t front = UiCtlProgressThinColor(color, flash, opacity);
        GrModelSetColor(background, &back);
        GrModelSetColor(foreground, &front);
    }

    // The two quads follow the frame's size and the value in whole screen pixels.
    void Layout(const MathRect* client, uint32_t value, uint32_t max) {
        // Layout runs on every draw message, so the previous pair is closed before the handles are
        // overwritten.
        if (background) HandleClose(HandleOf(background));
        if (foreground) HandleClose(HandleOf(foreground));
        const float px = FrameGetPixelUnit();
        const float width = std::floor((client->x1 - client->x0) / px);
        const float height = std::floor((client->y1 - client->y0) / px);
        // Two pixels are kept back for the dark edge. A bar 102 pixels wide at value 1 of 3 gets
        // round(100 / 3) = 33 pixels of fill.
        const float fill =
            max ? std::max(std::round((width - 2.0f) * (float)value / (float)max), THIN_MIN_FILL) : 0.0f;
        const MathRect back = {client->x0, client->y0, client->x0 + width * px, client->y0 + height * px};
        // Starts one pixel in from the backdrop's corner. At a height of 3 it spans pixel 1 to 2,
        // leaving one dark pixel above and below.
        const MathRect front = {back.x0 + px, back.y0 + px, back.x0 + px + fill * px,
                                back.y0 + std::max(height - 1.0f, 1.0f) * px};
        background = WhiteQuad(&back, 0xFF000000);
        foreground = WhiteQuad(&front, color);
        // The quads were made with plain colours; this applies the current flash and opacity.
        Colors();
    }

    bool OnMsg(uint32_t msgId, void* p1, void* p2) {
        switch (msgId) {
            case FRAME_MSG_TICK:
                // A spring at rest skips the work, although ticks keep arriving after the first
                // flash.
                if (flash != 0.0f || speed != 0.0f) {
                    UiCtlProgressSpringStep(&flash, &speed, THIN_SMOOTHING, ((const FrameTickMsg*)p1)->smoothed);
                    Colors();
                }
                return false;
            case FRAME_MSG_OPACITY:
                opacity = *(const float*)p1;
                Colors();
                return true;
            // Both layers go together because Layout replaces both quads, and Colors reaches only
            // the latest pair.
            case FRAME_MSG_SIZED: FrameInvalidateFlags(frameId, Bit(0) | Bit(1)); return false;
            // Answered without writing anything, so the insets stay as the sender set them.
            case FRAME_MSG_GET_INSETS: ASSERT_TEXT(p2, "clientBorder"); return true;
            case FRAME_MSG_MEASURE: {
                const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
                // Takes all the width on offer; the height is one pixel of fill between two of
                // edge.
                if (m->result) *m->result = {m->availW, FrameGetPixelUnit() * THIN_HEIGHT_PX};
                return true;
            }
            case CTL_PROGRESS_MSG_DRAW: {
                const CtlProgressDrawMsg* m = (const CtlProgressDrawMsg*)p1;
                Layout(&m->client, m->current, m->max);
                if (m->layers & Bit(0)) FrameContentSetModels(frameId, 1, &background, 0);
                if (m->layers & Bit(1)) FrameContentSetModels(frameId, 1, &foreground, 1);
                return true;
            }
            case CTL_PROGRESS_MSG_INVALIDATE:
                // Bits 1 and 2 both rebuild the whole bar. The text bit, 4, is ignored because
                // this bar draws no text.
                if ((uintptr_t)p1 & 3) FrameInvalidateFlags(frameId, Bit(0) | Bit(1));
                return true;
            case UI_CTL_PROGRESS_MSG_95:
                // The speed is left alone, so a flash during an earlier one carries on from the
                // spring's present motion.
                flash = 1.0f;
                FrameSubscribeMsg(frameId, FRAME_MSG_TICK);
                Colors();
                return true;
            case UI_CTL_PROGRESS_MSG_96:
                ASSERT_TEXT(p1, "color");
                // Here p1 points to the colour, unlike the stat bar's message 96, which packs its
                // value into the pointer.
                color = *(const uint32_t*)p1;
                Colors();
                return true;
            default: (void)p2; return false;
        }
    }
};

}  // namespace

void UiCtlProgressThinProc(const FrameMsgHdr* hdr, void* p1, void* p2) { BarProc<ThinBar>(hdr, p1, p2); }
