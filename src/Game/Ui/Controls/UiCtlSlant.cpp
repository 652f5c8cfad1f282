// The slanted button: tabs that interlock along a sheared edge take the pointer only on their
// own side of it, so the overlap of two neighbours belongs to one of them.
#include "Game/Ui/Controls/UiCtlBtn.h"

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Frame/FrameRect.h"

namespace {

// Per shape {a, b, c}: the edge's height at the left (a) and its rise across (b), in parts of
// the button; c > 0 keeps the side above it, c < 0 the side below.
struct SlantRow {
    float a, b, c;
};
constexpr SlantRow UI_SLANT_ROWS[UI_CTL_SLANT_SHAPES] = {{0, 1, 1}, {1, -1, 1}, {1, -1, -1}, {0, 1, -1}};

// The answer of a button that does not say: shape 0 through the middle.
constexpr UiCtlSlantShape UI_SLANT_DEFAULT = {0, 0.5f};

}  // namespace

bool UiCtlSlantButtonHits(uint32_t shape, float offset, float x, float y, float width, float height) {
    if (shape >= UI_CTL_SLANT_SHAPES || width <= 0.0f || height <= 0.0f) return false;
    const SlantRow& row = UI_SLANT_ROWS[shape];
    // Every step in single precision, so a point on the edge falls the same side every time.
    float rise = height * row.b;
    rise = rise / width;
    rise = rise * x;
    rise = rise / width;
    float shift = offset - 0.5f;
    shift = 2.0f * shift;
    shift = shift * row.c;
    float edge = rise + row.a;
    edge = edge - shift;
    float v = y / height;
    v = v - edge;
    return (v > 0.0f) == (row.c > 0.0f);
}

void UiCtlSlantButtonProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: {
            FrameClassCreateMsg* msg = (FrameClassCreateMsg*)p1;
            *msg->baseProc = CtlBtnProc;
            *msg->baseCreateParam = nullptr;
            return;
        }
        case FRAME_MSG_HIT_TEST: {
            const FrameHitTestMsg* msg = (const FrameHitTestMsg*)p1;
            UiCtlSlantShape shape = UI_SLANT_DEFAULT;
            const uint32_t frameId = hdr->frameId;
            FrameSendMsg(frameId, UI_CTL_SLANT_MSG_GET_SHAPE, nullptr, &shape);
            if (!FrameIsValid(frameId)) return;
            if (!UiCtlSlantButtonHits(shape.shape, shape.offset, msg->x, msg->y, msg->w, msg->h)) {
                *msg->result = 0;
                return;
            }
            break;
        }
        case CTL_BTN_MSG_GET_METRICS: {
            FrameDefProc(hdr, p1, p2);
            CtlBtnMetrics* m = (CtlBtnMetrics*)p2;
            m->imageMode = 1.0f;  // the image fills the button within its margins
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
