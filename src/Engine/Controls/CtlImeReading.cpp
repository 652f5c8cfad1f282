/*
 * Holds the latest reading as per-frame state and paints the window from it. An update message is
 * parsed into the frame's Reading, which then invalidates content and layout; the later measure
 * and content build messages walk the same strings with the same text flags, so the space asked
 * for matches what is drawn. Each string is drawn through a message the frame sends to itself,
 * which the procedure answers by adding the text to the content. The Reading exists from the
 * create message to the destroy message.
 */
#include <algorithm>
#include <string>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlIme.h"
#include "Engine/Controls/CtlImeInternal.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Gr/GrMat.h"

// The reading window: the input method's reading string, one character a string, in a row or
// one a line with the selected one marked.

using namespace ICtlIme;

namespace {

constexpr uint32_t READING_KIND_BACKGROUND = 0;
constexpr uint32_t READING_KIND_SELECTED = 1;
constexpr uint32_t READING_BACKGROUND = 0x80000000;
constexpr uint32_t READING_SELECTED = 0xC8C83232;
constexpr uint32_t READING_MATERIAL_FLAGS = 0x20003E0;
constexpr uint32_t READING_ROW_FLAGS = FRAME_TEXT_SINGLE_LINE | FRAME_TEXT_VCENTER;  // 20
constexpr uint32_t READING_LINE_FLAGS = FRAME_TEXT_SINGLE_LINE;                     // 16
constexpr uint32_t READING_SELECTED_LAYER = 4;
// Gaps stand only between entries: n strings take n - 1 of them.
constexpr float READING_ROW_GAP = 3.0f;
constexpr float READING_LINE_GAP = 2.0f;
constexpr uint32_t READING_MIN_LINES = 4;
constexpr float READING_UNBOUNDED = 1.0e9f;

// The strings are owned copies, because SplitStrings only yields pointers into the message's data.
struct Reading {
    uint32_t horizontal;
    uint32_t count;  // at most CTL_IME_READING_MAX
    int32_t selected;
    std::u16string strings[CTL_IME_READING_MAX];
};

Reading* ReadingGet(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(hdr->param && *hdr->param, "ptr");
    return (Reading*)*hdr->param;
}

void Refresh(uint32_t frameId) {
    FrameInvalidate(frameId);
    FrameInvalidateLayout(frameId);
}

// The bounds are effectively endless, so the result depends on the string and its style, not on
// the current client size.
MathVec2 MeasureString(uint32_t frameId, const std::u16string& s, uint32_t flags) {
    MathRect unbounded = {0.0f, 0.0f, READING_UNBOUNDED, READING_UNBOUNDED};
    MathVec2 size;
    FrameMeasureText(&size, frameId, s.c_str(), -1, &unbounded, flags, FRAME_TEXT_STYLE_DEFAULT, 0, nullptr);
    return size;
}

// A record that fails to split leaves the previous reading untouched, since nothing is stored
// before the check.
void Update(const FrameMsgHdr* hdr, const FrameImeReadingMsg* msg) {
    Reading* r = ReadingGet(hdr);
    // Clamped before splitting, because the count decides how many entries SplitStrings writes
    // into the fixed array below.
    const uint32_t count = std::min(msg->header[1], CTL_IME_READING_MAX);
    const char16_t* strings[CTL_IME_READING_MAX];
    // The record comes through the event queue: strings that run past it are not read.
    if (!SplitStrings(msg->data, msg->header[3], count, strings)) return;
    r->horizontal = msg->header[0];
    r->count = count;
    // Not checked against the count: an index outside the lines, such as -1, simply matches none
    // of them in Draw.
    r->selected = (int32_t)msg->header[2];
    // Slots past the count are emptied, so no text of a longer earlier reading stays behind.
    for (uint32_t i = 0; i < CTL_IME_READING_MAX; ++i) r->strings[i] = i < count ? strings[i] : u"";
    Refresh(hdr->frameId);
}

void Draw(const FrameMsgHdr* hdr, const FrameContentBuildMsg* msg) {
    // The shift binds tighter than the &, so this tests the text layer's bit.
    if (!(msg->layers & 1u << FRAME_LAYER_TEXT)) return;
    const Reading* r = ReadingGet(hdr);
    const uint32_t frameId = hdr->frameId;
    const MathRect& client = msg->client;
    if (r->horizontal) {
        float x = client.x0;
        for (uint32_t i = 0; i < r->count; ++i) {
            // A copy, because handling the text message may destroy the frame and its Reading
            // while the characters are still in use.
            std::u16string s = r->strings[i];
            MathVec2 size = MeasureString(frameId, s, READING_ROW_FLAGS);
            MathRect rect = {x, client.y0, x + size.x, client.y1};
            FrameSendTextMsg(frameId, CTL_IME_READING_MSG_DRAW_TEXT, s.c_str(), -1, &rect, READING_ROW_FLAGS,
                             FRAME_TEXT_STYLE_DEFAULT, 0, 0, nullptr, nullptr);
            // Once the frame is gone r dangles, and even the loop condition would read freed
            // memory.
            if (!FrameIsValid(frameId)) return;
            x = rect.x1 + READING_ROW_GAP;
        }
        return;
    }
    // One a line from the top down (frame space grows upwards).
    float top = client.y1;
    for (uint32_t i = 0; i < r->count; ++i) {
        std::u16string s = r->strings[i];
        MathVec2 size = MeasureString(frameId, s, READING_LINE_FLAGS);
        // With a top of 80 and a text height of 16 the line spans 64 to 80, and the next one
        // starts at 62.
        MathRect rect = {client.x0, top - size.y, client.x1, top};
        if ((int32_t)i == r->selected)
            FrameContentRequest(frameId, READING_KIND_SELECTED, 0, &rect, READING_SELECTED_LAYER, nullptr);
        FrameSendTextMsg(frameId, CTL_IME_READING_MSG_DRAW_TEXT, s.c_str(), -1, &rect, READING_LINE_FLAGS,
                         FRAME_TEXT_STYLE_DEFAULT, 0, 0, nullptr, nullptr);
        if (!FrameIsValid(frameId)) return;
        top = rect.y0 - READING_LINE_GAP;
    }
}

// A row adds up widths and takes the tallest string; a column adds up heights and takes the
// widest.
void Measure(const FrameMsgHdr* hdr, const FrameMeasureMsg* msg) {
    const Reading* r = ReadingGet(hdr);
    const float font = FrameGetFontHeight(hdr->frameId);
    float w = 0.0f, h = 0.0f;
    for (uint32_t i = 0; i < r->count; ++i) {
        MathVec2 size = MeasureString(hdr->frameId, r->strings[i], r->horizontal ? READING_ROW_FLAGS : READING_LINE_FLAGS);
        if (r->horizontal) {
            w += size.x;
            h = std::max(h, size.y);
        } else {
            w = std::max(w, size.x);
            h += size.y;
        }
    }
    if (r->horizontal) {
        // Without the check an empty reading would wrap the unsigned count - 1 to a huge width.
        if (r->count) w += READING_ROW_GAP * (float)(r->count - 1);
        h = std::max(h, font);
    } else {
        // At least as tall as four lines, so a short reading does not make the window jump.
        w = std::max(w, font);
        // Two lines of 16 with a font height of 16 give 32 + 32 for the missing lines + 6 for
        // three gaps = 70, the same as an empty column.
        if (r->count < READING_MIN_LINES) h += font * (float)(READING_MIN_LINES - r->count);
        h += READING_LINE_GAP * (float)(std::max(r->count, READING_MIN_LINES) - 1);
    }
    *msg->result = {w, h};
}

// Supplies the coloured quad for a requested kind; an unknown kind adds nothing.
void ContentRequest(uint32_t frameId, const FrameContentRequestMsg* req) {
    uint32_t color;
    if (req->kind == READING_KIND_BACKGROUND) color = READING_BACKGROUND;
    else if (req->kind == READING_KIND_SELECTED) color = READING_SELECTED;
    else return;
    HGrMaterial material = GrMaterialCreateColor(&color, READING_MATERIAL_FLAGS, 0);
    FrameContentAddMaterial(frameId, &req->rect, material, {1.0f, 1.0f}, {0.0f, 0.0f}, req->layer, req->outModel);
    // The handle from the create call is closed on each request, so none is held between builds.
    HandleClose(HandleOf(material));
}

}  // namespace

// Cases that break go on to FrameDefProc as well; those that return consume the message.
void CtlImeReadingProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = CtlDefProc; break;
        case FRAME_MSG_CLASS_LOAD:
        case FRAME_MSG_CLASS_UNLOAD: break;
        case FRAME_MSG_CONTENT_REQUEST: ContentRequest(hdr->frameId, (const FrameContentRequestMsg*)p1); return;
        case FRAME_MSG_CREATE:
            // Starts as an empty row with nothing selected, so measuring and drawing work before
            // the first update.
            ASSERT_TEXT(hdr->param && !*hdr->param, "!*hdr.param");
            *hdr->param = (uintptr_t) new Reading{1, 0, -1, {}};
            break;
        case FRAME_MSG_DESTROY:
            delete ReadingGet(hdr);
            *hdr->param = 0;
            break;
        case FRAME_MSG_GET_INSETS: {
            ASSERT_TEXT(p2, "clientBorder");
            float* insets = (float*)p2;
            insets[0] = 3.0f, insets[1] = 2.0f, insets[2] = 3.0f, insets[3] = 2.0f;
            return;
        }
        case FRAME_MSG_CONTENT_BUILD: Draw(hdr, (const FrameContentBuildMsg*)p1); break;
        case FRAME_MSG_MEASURE: Measure(hdr, (const FrameMeasureMsg*)p1); return;
        // Another text style changes the measured sizes, so layout has to be redone along with the
        // content.
        case FRAME_MSG_TEXT_STYLE: Refresh(hdr->frameId); break;
        case CTL_IME_MSG_UPDATE: Update(hdr, (const FrameImeReadingMsg*)p1); return;
        case CTL_IME_READING_MSG_DRAW_TEXT: FrameContentAddText(hdr->frameId, (const FrameTextLayoutRecord*)p1); return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
