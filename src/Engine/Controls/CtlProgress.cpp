// The progress bar control and the helpers that turn vertical bars.

#include "Engine/Controls/CtlProgress.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrTransform.h"

namespace {

// Layers are numbered, while the redraw and draw records carry bit sets, so layer 4 becomes the
// bit 1 << 4 = 16 in CTL_PROGRESS_FILL_FLAGS.
constexpr uint32_t CTL_PROGRESS_LAYER_FILL = 4;
constexpr float CTL_PROGRESS_STEPS_LIMIT = 18446744073709551616.0f;  // 2^64
constexpr uint32_t CTL_PROGRESS_FILL_FLAGS = 1u << CTL_PROGRESS_LAYER_FILL;
constexpr uint32_t CTL_PROGRESS_TEXT_FLAGS = 1u << FRAME_LAYER_TEXT;
// These bits belong to CTL_PROGRESS_MSG_INVALIDATE and are not layer flags; the handler translates
// them. Either of the two low bits stands for the fill.
constexpr uint32_t CTL_PROGRESS_REDRAW_FILL = 0x3;
constexpr uint32_t CTL_PROGRESS_REDRAW_TEXT = 0x4;
// Centred on both axes on one line; drawn with the text style's shadow.
constexpr uint32_t CTL_PROGRESS_TEXT_LAYOUT = FRAME_TEXT_CENTER | FRAME_TEXT_VCENTER | FRAME_TEXT_SINGLE_LINE;
constexpr uint32_t CTL_PROGRESS_TEXT_DRAW = 16;
// Room in characters for the automatic text. The longest fraction, two ten-digit numbers around "
// / ", takes 23 characters and its terminator.
constexpr uint32_t CTL_PROGRESS_AUTO_TEXT_ROOM = 64;

// State of one bar, created and deleted by CtlProgressProc and kept in the frame's param slot.
// Setters change a value and send an invalidate message to the frame itself; the later content
// build packs the values into a draw record and sends that to the frame as well, so a class
// stacked above can step in at either point.
struct CtlProgress {
    uint32_t frame;
    uint32_t current = 0;
    uint32_t max = 100;
    float rate = 0.0f;         // increments per second; 0: not running
    float accumulator = 0.0f;  // seconds not yet turned into increments
    // The coded text as the caller gave it, kept so that it can be resolved again. Its count
    // includes the terminator, and a count of 0 means no text.
    Array<char16_t> callerText{128};
    // What is drawn: the resolved caller text, or the automatic text written at each build.
    Array<char16_t> displayText{128};

    explicit CtlProgress(uint32_t frameId) : frame(frameId) {}

    bool AutoText() const { return FrameTestStyles(frame, CTL_PROGRESS_AUTO_TEXT_STYLE_MASK) != 0; }

    // The text layer is included only with automatic text, because only then does the text depend
    // on current and max.
    void Redraw() {
        uintptr_t bits = AutoText() ? CTL_PROGRESS_REDRAW_FILL | CTL_PROGRESS_REDRAW_TEXT : CTL_PROGRESS_REDRAW_FILL;
        FrameSendMsg(frame, CTL_PROGRESS_MSG_INVALIDATE, (void*)bits, nullptr);
    }

    // The value is not limited to max here. Tick handles a current above max as a run that has
    // already ended.
    void SetCurrent(uint32_t value) {
        if (value == current) return;
        current = value;
        Redraw();
    }

    // Leaves current as it is, even when it now exceeds the new maximum.
    void SetMax(uint32_t value) {
        if (value == max) return;
        max = value;
        Redraw();
    }

    // Computed in 64 bits: a large maximum must not wrap the product.
    void SetPercent(uint32_t percent) { SetCurrent((uint32_t)((uint64_t)percent * max / 100)); }

    // Starts, turns or stops the run. Setting the rate already in force returns early, so a caller
    // may repeat it every frame without losing the part of a step collected in accumulator.
    void SetRate(float value) {
        // A rate that is no number stops the bar.
        if (std::isnan(value)) value = 0.0f;
        if (value == rate) return;
        rate = value;
        accumulator = 0.0f;
        // Ticks are needed for a running bar only, so they are not subscribed at creation; with a
        // rate of 0 Tick returns at once.
        FrameSubscribeMsg(frame, FRAME_MSG_TICK);
    }

    // The text service may answer before it returns, into the array it reads: it reads a copy.
    void Resolve() {
        // Without this test a UI scale change on a bar that has no text would ask for an empty
        // one.
        if (!callerText.Count()) return;
        std::u16string coded(callerText.Ptr());
        FrameTextSetString(frame, coded.c_str(), 0);
    }

    void SetText(const char16_t* coded) {
        // Automatic text is written into displayText at each build and would overwrite a caller's
        // text.
        ASSERT_TEXT(!AutoText(), "!FrameTestStyles(m_frameId, CTL_PROGRESS_AUTO_TEXT_STYLE_MASK)");
        if (!coded) {
            // A bar told every frame that it has no text keeps its content: only a text that
            // goes away redraws it.
            if (!callerText.Count() && !displayText.Count()) return;
            // Both arrays go together: with callerText left behind, the next UI scale change would
            // bring the text back.
            callerText.SetCount(0);
            displayText.SetCount(0);
            FrameInvalidateFlags(frame, CTL_PROGRESS_TEXT_FLAGS);
            return;
        }
        // The terminator is counted, so equal counts mean equal lengths, and an unchanged text is
        // neither resolved nor redrawn again.
        uint32_t chars = StrLen(coded) + 1;
        if (callerText.Count() == chars && !StrCmp(callerText.Ptr(), coded, chars)) return;
        callerText.Copy(coded, chars);
        Resolve();
    }

    // Receives the answer to Resolve, possibly while Resolve is still running. Only the text layer
    // is redrawn, since the fill does not depend on the text.
    void OnResolved(const FrameTextResolvedMsg* msg) {
        displayText.Copy(msg->text, StrLen(msg->text) + 1);
        FrameInvalidateFlags(frame, CTL_PROGRESS_TEXT_FLAGS);
    }

    // Opens the array to its full room, prints into it, then cuts the count back to the text and
    // its terminator. With current 45 and max 60 it gives "75%" or "45 / 60"; the percent is
    // rounded down, so 1 of 3 gives 33.
    void WriteAutoText() {
        displayText.SetCount(CTL_PROGRESS_AUTO_TEXT_ROOM);
        if (FrameTestStyles(frame, CTL_PROGRESS_STYLE_PERCENT)) {
            // A maximum of 0 shows 0 % rather than dividing by zero.
            uint32_t percent = max ? (uint32_t)((uint64_t)current * 100 / max) : 0;
            StrPrintf(displayText.Ptr(), displayText.Count(), u"%u%%", percent);
        } else {
            StrPrintf(displayText.Ptr(), displayText.Count(), u"%u / %u", current, max);
        }
        displayText.SetCount(StrLen(displayText.Ptr()) + 1);
    }

    // Automatic text is written here rather than in the setters, so several changes between two
    // builds cost one formatting. A count below 2 is at most a terminator, and the record then
    // carries null instead of an empty string.
    void Build(const FrameContentBuildMsg* msg) {
        if (AutoText()) WriteAutoText();
        CtlProgressDrawMsg draw = {msg->layers, msg->client, msg->outer, current, max,
                                   displayText.Count() >= 2 ? displayText.Ptr() : nullptr};
        FrameSendMsg(frame, CTL_PROGRESS_MSG_DRAW, &draw, nullptr);
    }

    // Collects time until it is worth at least one whole step, moves current by the whole steps
    // and keeps the remainder. At rate 4 with 0.55 s collected, 2.2 steps become 2, and 0.05 s
    // stays for the next tick. On reaching 0 or max the run ends and the parent is told.
    void Tick(float seconds) {
        if (rate == 0.0f) return;
        // Also keeps max - current below from wrapping around.
        if (current <= max) {
            float speed = std::fabs(rate);
            accumulator += seconds;
            float steps = std::floor(accumulator * speed);
            if (steps == 0.0f) return;
            accumulator -= steps / speed;
            // An infinite rate takes the bar to its end at once; the count of steps would not
            // fit the conversion.
            const uint64_t d = steps < CTL_PROGRESS_STEPS_LIMIT ? (uint64_t)steps : UINT64_MAX;
            // The 64-bit step count is compared with the distance left before it is narrowed, so
            // the cast happens only when the count fits in 32 bits.
            if (rate > 0.0f)
                SetCurrent(d >= (uint64_t)(max - current) ? max : current + (uint32_t)d);
            else
                SetCurrent(d >= current ? 0 : current - (uint32_t)d);
            if (current != 0 && current != max) return;
        }
        // The rate is cleared before the parent is told, so its handler can start a new run that
        // is not stopped again on return. No member is read after the notification.
        rate = 0.0f;
        FrameNotifyParent(frame, CTL_PROGRESS_NOTIFY_DONE, nullptr, nullptr);
    }
};

CtlProgress* CtlProgressGet(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(hdr->param && *hdr->param, "obj");
    return (CtlProgress*)*hdr->param;
}

// True when the message is answered here and not passed on.
bool CtlProgressOnMsg(const FrameMsgHdr* hdr, void* p1, void* p2) {
    CtlProgress* obj = CtlProgressGet(hdr);
    switch (hdr->msgId) {
        case FRAME_MSG_CONTENT_BUILD: obj->Build((const FrameContentBuildMsg*)p1); break;
        case FRAME_MSG_MEASURE: {
            // Takes all the width offered and one and a half font heights: a font height of 16
            // gives 24.
            const FrameMeasureMsg* msg = (const FrameMeasureMsg*)p1;
            *msg->result = {msg->availW, FrameGetFontHeight(hdr->frameId) * 1.5f};
            break;
        }
        case FRAME_MSG_TICK: obj->Tick(((const FrameTickMsg*)p1)->smoothed); break;
        case FRAME_MSG_UI_SCALE: obj->Resolve(); break;
        case FRAME_MSG_TEXT_RESOLVED: obj->OnResolved((const FrameTextResolvedMsg*)p1); break;
        case FRAME_MSG_TEXT_STYLE:
            obj->Redraw();
            // The measured height comes from the font, so a new text style can change the size.
            FrameRequestLayout(hdr->frameId);
            break;
        case CTL_PROGRESS_MSG_GET_CURRENT:
            ASSERT_TEXT(p2, "curr");
            *(uint32_t*)p2 = obj->current;
            break;
        case CTL_PROGRESS_MSG_GET_MAX:
            ASSERT_TEXT(p2, "max");
            *(uint32_t*)p2 = obj->max;
            break;
        case CTL_PROGRESS_MSG_SET_CURRENT: obj->SetCurrent((uint32_t)(uintptr_t)p1); break;
        case CTL_PROGRESS_MSG_SET_RATE:
            ASSERT_TEXT(p1, "incrementsPerSecond");
            obj->SetRate(*(const float*)p1);
            break;
        case CTL_PROGRESS_MSG_SET_MAX: obj->SetMax((uint32_t)(uintptr_t)p1); break;
        case CTL_PROGRESS_MSG_SET_PERCENT: obj->SetPercent((uint32_t)(uintptr_t)p1); break;
        case CTL_PROGRESS_MSG_SET_TEXT: obj->SetText((const char16_t*)p1); break;
        // The default answer to the text record that CtlProgressDraw sends; a class above may take
        // the message first.
        case CTL_PROGRESS_MSG_DRAW_TEXT: FrameContentAddText(hdr->frameId, (const FrameTextLayoutRecord*)p1); break;
        case CTL_PROGRESS_MSG_DRAW: CtlProgressDraw(hdr->frameId, (const CtlProgressDrawMsg*)p1); break;
        case CTL_PROGRESS_MSG_INVALIDATE: {
            uintptr_t bits = (uintptr_t)p1;
            uint32_t flags = ((bits & CTL_PROGRESS_REDRAW_FILL) ? CTL_PROGRESS_FILL_FLAGS : 0) |
                             ((bits & CTL_PROGRESS_REDRAW_TEXT) ? CTL_PROGRESS_TEXT_FLAGS : 0);
            if (flags) FrameInvalidateFlags(hdr->frameId, flags);
            break;
        }
        default: break;
    }
    return false;
}

}  // namespace

// The fill is computed for a horizontal bar only. A vertical rect is first turned, filled along x,
// and the model is turned back: {0, 0, 10, 100} becomes {0, -10, 100, 0}, a quarter of it is {0,
// -10, 25, 0}, and turned back that covers x 0 to 10 and y 0 to 25.
void CtlProgressDraw(uint32_t frameId, const CtlProgressDrawMsg* msg) {
    MathRect rect = msg->client;
    bool vertical = CtlProgressRectIsVertical(&rect);
    if (msg->layers & CTL_PROGRESS_FILL_FLAGS) {
        float fraction = msg->max ? (float)msg->current / (float)msg->max : 0.0f;
        MathRect turned = rect;
        if (vertical) CtlProgressRotateRect(&turned);
        MathRect fill = {turned.x0, turned.y0, turned.x0 + (turned.x1 - turned.x0) * fraction, turned.y1};
        HGrModel model = nullptr;
        FrameContentRequest(frameId, CTL_PROGRESS_REQUEST_FILL, 0, &fill, CTL_PROGRESS_LAYER_FILL, &model);
        // The model can remain null when the request yields none. Otherwise the handle received
        // here is closed once the turn has been applied.
        if (model) {
            if (vertical) CtlProgressRotateModels(1, &model);
            HandleClose(HandleOf(model));
        }
    }
    // Text is left out on vertical bars and on bars lower than 0.85 of the font height; a font
    // height of 20 needs a bar at least 17 high.
    if ((msg->layers & CTL_PROGRESS_TEXT_FLAGS) && msg->text && !vertical &&
        rect.y1 - rect.y0 >= 0.85f * FrameGetFontHeight(frameId))
        FrameSendTextMsg(frameId, CTL_PROGRESS_MSG_DRAW_TEXT, msg->text, -1, &rect, CTL_PROGRESS_TEXT_LAYOUT,
                         FRAME_TEXT_STYLE_DEFAULT, CTL_PROGRESS_TEXT_DRAW, 0, nullptr, nullptr);
}

// A square counts as horizontal, because the comparison is strict.
bool CtlProgressRectIsVertical(const MathRect* rect) {
    ASSERT_TEXT(MathRectIsValid(rect), "MathRectIsValid(rect)");
    return rect->y1 - rect->y0 > rect->x1 - rect->x0;
}

// The result is wider than tall, so turning the same rect twice fails the assertion.
void CtlProgressRotateRect(MathRect* rect) {
    ASSERT_TEXT(rect, "rect");
    ASSERT_TEXT(CtlProgressRectIsVertical(rect), "CtlProgressRectIsVertical(*rect)");
    *rect = {rect->y0, -rect->x1, rect->y1, -rect->x0};
}

void CtlProgressRotateModels(uint32_t count, const HGrModel* models) {
    // The turned rect took (x, y) to (y, -x); this takes it back: (x, y) to (-y, x).
    static const float ROW0[4] = {0.0f, -1.0f, 0.0f, 0.0f};
    static const float ROW1[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    static const float ROW2[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    for (uint32_t i = 0; i < count; ++i) {
        // The turn is set up on the world transform stack for each model and popped afterwards,
        // which leaves the stack as the caller had it.
        GrTransformPush(GR_TRANSFORM_WORLD);
        GrTransformMultiply(GR_TRANSFORM_WORLD, ROW0, ROW1, ROW2);
        GrModelSetTransform(models[i], 0);
        GrTransformPop(GR_TRANSFORM_WORLD, 1);
    }
}

void CtlProgressProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_LOAD:
        case FRAME_MSG_CLASS_UNLOAD: break;
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = CtlDefProc; break;
        case FRAME_MSG_CREATE:
            ASSERT_TEXT(!*hdr->param, "!obj");
            *hdr->param = (uintptr_t) new CtlProgress(hdr->frameId);
            FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFF);
            // The caller's text is resolved again when the UI scale changes.
            FrameSubscribeMsg(hdr->frameId, FRAME_MSG_UI_SCALE);
            break;
        case FRAME_MSG_DESTROY:
            delete CtlProgressGet(hdr);
            *hdr->param = 0;
            break;
        default:
            if (CtlProgressOnMsg(hdr, p1, p2)) return;
            break;
    }
    FrameDefProc(hdr, p1, p2);
}

void CtlProgressSetIncrementsPerSecond(uint32_t frameId, float incrementsPerSecond) {
    FrameSendMsg(frameId, CTL_PROGRESS_MSG_SET_RATE, &incrementsPerSecond, nullptr);
}

// The result stays 0 if the message is not answered.
uint32_t CtlProgressGetCurrent(uint32_t frameId) {
    uint32_t value = 0;
    FrameSendMsg(frameId, CTL_PROGRESS_MSG_GET_CURRENT, nullptr, &value);
    return value;
}
