/*
 * Fills a tip panel with a single text child and sizes the tip to that text. The text comes either
 * straight from the create parameter or from a source object that the tip obtains, questions and
 * deletes itself. A small record hung on the frame's parameter slot ties the messages together:
 * creation fills it, later messages read it, and destruction frees it and clears the slot.
 * Measuring is answered here alone, while the other frame messages go on to the base class through
 * FrameDefProc.
 */
#include "Game/Ui/Controls/UiTip.h"

#include <algorithm>

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Ui/Controls/UiCtlTip.h"

namespace {

constexpr uint32_t UI_TIP_TEXT_STYLE = 0x280;
constexpr uint32_t UI_TIP_TEXT_CHILD = 0;

struct UiTip {
    uint32_t frameId;
    // Stays null for a tip with fixed text; Destroy deletes it either way, which is harmless on
    // null.
    UiTipSource* source = nullptr;
};

// Null until Create has filled the slot and again after Destroy, so callers test the result.
UiTip* Get(const FrameMsgHdr* hdr) { return hdr->param ? (UiTip*)*hdr->param : nullptr; }

// The narrow bit is tested first and wins when both bits are set.
float WidthCap(uint32_t style) {
    if (style & UI_TIP_STYLE_NARROW) return UI_TIP_WIDTH_NARROW;
    if (style & UI_TIP_STYLE_WIDE) return UI_TIP_WIDTH_WIDE;
    return UI_TIP_WIDTH;
}

void SetText(uint32_t text, const char16_t* value, bool plain) {
    if (plain) CtlTextMlSetPlainText(text, value);
    else CtlTextMlSetCodedText(text, value);
}

void ShowSourceText(const UiTip* tip) {
    uint32_t text = FrameGetChild(tip->frameId, UI_TIP_TEXT_CHILD);
    if (text) SetText(text, tip->source->GetText(), tip->source->IsPlainText());
}

// Creation common to both: the record and the text child.
UiTip* Create(const FrameMsgHdr* hdr, const void* createParam) {
    ASSERT_TEXT(hdr->param && !*hdr->param, "!obj");
    ASSERT_TEXT(createParam, "msg.createParam");
    UiTip* tip = new UiTip{hdr->frameId};
    *hdr->param = (uintptr_t)tip;
    return tip;
}

uint32_t CreateText(uint32_t frameId, uint32_t style) {
    uint32_t text = FrameCreate(frameId, UI_TIP_TEXT_STYLE, UI_TIP_TEXT_CHILD, CtlTextMlProc, nullptr, nullptr);
    FrameSetMouseFlags(text, 0, 0xFFFFFFFF);
    // The filter goes on before the caller sets a text, so the very first text already passes
    // through Quote.
    if (style & UI_TIP_STYLE_QUOTED) FrameSendMsg(text, CTL_TEXTML_MSG_SET_FILTER, (void*)(uintptr_t)1, nullptr);
    return text;
}

// A quoted tip's display text, as it arrives, is shown as its characters.
void Quote(const FrameMsgHdr* hdr, const FrameNotifyMsg* note) {
    if ((hdr->style & UI_TIP_STYLE_QUOTED) && note && note->childCode == UI_TIP_TEXT_CHILD &&
        note->notifyId == CTL_TEXTML_NOTIFY_FILTER && note->p2)
        CtlTextMlQuoteDisplay((Array<char16_t>*)note->p2);
}

void Measure(const FrameMsgHdr* hdr, const FrameMeasureMsg* m) {
    if (!m->result) return;
    const float cap = WidthCap(hdr->style);
    // An available width of zero or less counts as no limit. With the 400 cap, an offer of 300
    // gives 300, 900 gives 400 and 0 gives 400.
    const MathVec2 offer = {m->availW > 0 ? std::min(cap, m->availW) : cap, m->availH};
    if (uint32_t text = FrameGetChild(hdr->frameId, UI_TIP_TEXT_CHILD)) FrameGetDesiredSize(m->result, text, &offer);
}

void Destroy(const FrameMsgHdr* hdr) {
    UiTip* tip = Get(hdr);
    if (!tip) return;
    delete tip->source;
    delete tip;
    *hdr->param = 0;
}

}  // namespace

void UiTipProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = UiCtlTipProc; return;
        case FRAME_MSG_CREATE: {
            // p1 points at the create parameter, not at the text itself, hence the extra
            // dereference.
            const char16_t* text = p1 ? *(const char16_t* const*)p1 : nullptr;
            Create(hdr, text);
            SetText(CreateText(hdr->frameId, hdr->style), text, hdr->style & UI_TIP_STYLE_PLAIN);
            break;
        }
        case FRAME_MSG_NOTIFY: Quote(hdr, (const FrameNotifyMsg*)p1); break;
        case FRAME_MSG_MEASURE: Measure(hdr, (const FrameMeasureMsg*)p1); return;
        case FRAME_MSG_DESTROY: Destroy(hdr); break;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void UiTipFactoryProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = UiCtlTipProc; return;
        case FRAME_MSG_CREATE: {
            const UiTipFactoryParam* param = p1 ? *(const UiTipFactoryParam* const*)p1 : nullptr;
            UiTip* tip = Create(hdr, param);
            // Create has already insisted on a parameter, so reading its factory here cannot meet
            // a null pointer.
            ASSERT_TEXT(param->factory, "createParam.factory");
            tip->source = param->factory(param);
            ASSERT_TEXT(tip->source, "source");
            CreateText(hdr->frameId, hdr->style);
            ShowSourceText(tip);
            Array<uint32_t> codes;
            tip->source->GetMessages(&codes);
            for (uint32_t i = 0; i < codes.Count(); ++i) FrameSubscribeMsg(hdr->frameId, codes[i]);
            break;
        }
        case FRAME_MSG_MEASURE: Measure(hdr, (const FrameMeasureMsg*)p1); return;
        case FRAME_MSG_DESTROY: Destroy(hdr); break;
        case FRAME_MSG_NOTIFY:
            Quote(hdr, (const FrameNotifyMsg*)p1);
            // The text child and the subscribed codes both arrive here, so quoting runs first and
            // the source is asked afterwards. The record exists before the factory has returned,
            // so the source is tested as well as the record.
            if (UiTip* tip = Get(hdr); tip && tip->source && tip->source->OnMessage(hdr, p1, p2)) ShowSourceText(tip);
            break;
        default:
            if (UiTip* tip = Get(hdr); tip && tip->source && tip->source->OnMessage(hdr, p1, p2)) ShowSourceText(tip);
            break;
    }
    FrameDefProc(hdr, p1, p2);
}
