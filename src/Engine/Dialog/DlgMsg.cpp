// The message box control: its children by style, their placement and measure, and the
// answers it reports.

#include "Engine/Dialog/DlgMsg.h"

#include <algorithm>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlImg.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Event/Event.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"

namespace {

// Frame bits 0x300: a child's layout requests lay the box out again.
constexpr uint32_t DLG_MSG_CHILD_RELAYOUT = 0x300;
// Both button styles carry the relayout bits, so a label that changes its size leads to a new
// layout of the box.
constexpr uint32_t DLG_MSG_ANSWER_STYLE = CTL_BTN_STYLE_NO_BOX | CTL_BTN_STYLE_WIDE_4_5 | DLG_MSG_CHILD_RELAYOUT;
constexpr uint32_t DLG_MSG_CHECK_STYLE = CTL_BTN_STYLE_TOGGLE | DLG_MSG_CHILD_RELAYOUT;
constexpr uint32_t DLG_MSG_TEXT_STYLE = CTL_VIEW_STYLE_SCROLL_ON_RIGHT | DLG_MSG_CHILD_RELAYOUT;
// The answer buttons right to left along the bottom edge.
constexpr uint32_t DLG_MSG_BUTTON_ORDER[] = {DLG_MSG_CODE_BTN_CANCEL, DLG_MSG_CODE_BTN_OK, DLG_MSG_CODE_BTN_NO,
                                             DLG_MSG_CODE_BTN_YES};
// A lower bound only: it goes in as INPUT_MIN_WIDTH, so a longer label can still widen its button.
constexpr float DLG_MSG_BUTTON_MIN_WIDTH = 120.0f;
constexpr float DLG_MSG_IMAGE_SIDE = 56.0f;
constexpr float DLG_MSG_MIN_WIDTH = 330.0f;
constexpr float DLG_MSG_MIN_HEIGHT = 130.0f;
constexpr float DLG_MSG_UNBOUNDED = 100000.0f;

// The module's own duplicate of the list handle, shared by all boxes. Null means a box with an
// image style still gets its image child and the space for it, but no picture is set at creation.
HFrameImageList s_imageList = nullptr;

// Has the signature of an event handler so that it can be registered for EVENT_QUIT, yet reads
// neither argument. Clearing the pointer makes a second call do nothing, which matters because the
// list can be dropped before the quit event arrives.
void DlgMsgReleaseImageList(const EventRecord*, const void*) {
    if (s_imageList) HandleClose(HandleOf(s_imageList));
    s_imageList = nullptr;
}

// IMAGE_2 is tested first, then IMAGE_0, and anything else gives 1, so IMAGE_1 itself is never
// tested. For example 0xA0000 (IMAGE_0 with IMAGE_2) gives 2, 0xC0000 (IMAGE_0 with IMAGE_1) gives
// 0 and 0x40000 gives 1.
uint32_t DlgMsgImageIndex(uint32_t style) {
    if (style & DLG_MSG_STYLE_IMAGE_2) return 2;
    if (style & DLG_MSG_STYLE_IMAGE_0) return 0;
    return 1;
}

// One answer button to create: its child code and the style bits to be added to
// DLG_MSG_ANSWER_STYLE.
struct DlgMsgButton {
    uint32_t code;
    uint32_t style;
};

// The first matching row decides; every box gets a default and a cancel button.
uint32_t DlgMsgButtonSet(uint32_t style, DlgMsgButton out[3]) {
    bool ok = style & DLG_MSG_STYLE_BTN_OK, cancel = style & DLG_MSG_STYLE_BTN_CANCEL;
    // YES and NO count only as a pair. A style with YES and OK but without NO therefore ends in
    // the row that creates OK alone.
    bool yesNo = (style & DLG_MSG_STYLE_BTN_YES) && (style & DLG_MSG_STYLE_BTN_NO);
    // Tested before the pair, so a style with all four answer bits gives OK and Cancel, and its
    // YES and NO bits have no effect.
    if (ok && cancel) {
        out[0] = {DLG_MSG_CODE_BTN_OK, CTL_BTN_STYLE_DEFAULT};
        out[1] = {DLG_MSG_CODE_BTN_CANCEL, CTL_BTN_STYLE_CANCEL};
        return 2;
    }
    if (yesNo && cancel) {
        out[0] = {DLG_MSG_CODE_BTN_YES, CTL_BTN_STYLE_DEFAULT};
        out[1] = {DLG_MSG_CODE_BTN_NO, 0};
        out[2] = {DLG_MSG_CODE_BTN_CANCEL, CTL_BTN_STYLE_CANCEL};
        return 3;
    }
    // Without a Cancel button the No button takes the cancel role.
    if (yesNo) {
        out[0] = {DLG_MSG_CODE_BTN_YES, CTL_BTN_STYLE_DEFAULT};
        out[1] = {DLG_MSG_CODE_BTN_NO, CTL_BTN_STYLE_CANCEL};
        return 2;
    }
    if (ok) {
        out[0] = {DLG_MSG_CODE_BTN_OK, CTL_BTN_STYLE_DEFAULT | CTL_BTN_STYLE_CANCEL};
        return 1;
    }
    // Also reached with no answer bit at all, or with just one of YES and NO, so a box is never
    // left without a button.
    out[0] = {DLG_MSG_CODE_BTN_CANCEL, CTL_BTN_STYLE_DEFAULT | CTL_BTN_STYLE_CANCEL};
    return 1;
}

void DlgMsgSetText(uint32_t frameId, const char16_t* coded) {
    // The view hands control messages on to its page, the marked-up text.
    CtlTextMlSetCodedText(FrameGetChild(frameId, DLG_MSG_CODE_TEXT), coded);
    FrameInvalidate(frameId);
}

void DlgMsgCreateChildren(uint32_t frameId, uint32_t style, const char16_t* coded) {
    // Stays 0 without an image style; the block at the end tests it before it sends the picture.
    uint32_t image = 0;
    if (style & DLG_MSG_STYLE_IMAGES) image = FrameCreate(frameId, 0, DLG_MSG_CODE_IMAGE, CtlImgProc, nullptr, nullptr);
    CtlViewFrameDesc page = {0, CtlTextMlProc, nullptr};
    FrameCreate(frameId, DLG_MSG_TEXT_STYLE, DLG_MSG_CODE_TEXT, CtlViewProc, &page, nullptr);
    // Three is the largest set DlgMsgButtonSet fills in; a longer row there needs a larger array
    // here and in its parameter.
    DlgMsgButton buttons[3];
    uint32_t count = DlgMsgButtonSet(style, buttons);
    for (uint32_t i = 0; i < count; ++i)
        FrameCreate(frameId, DLG_MSG_ANSWER_STYLE | buttons[i].style, buttons[i].code, CtlBtnProc, nullptr, nullptr);
    if (style & DLG_MSG_STYLE_BTN_CHECK)
        FrameCreate(frameId, DLG_MSG_CHECK_STYLE, DLG_MSG_CODE_BTN_CHECK, CtlBtnProc, nullptr, nullptr);
    // Must follow the creation of the text view, because DlgMsgSetText looks that child up by its
    // code.
    if (coded) DlgMsgSetText(frameId, coded);
    if (s_imageList && image) {
        CtlImgImage record;
        MathVec2 texDims, texPos;
        FrameImageListGetImageDims(&record.naturalSize, s_imageList);
        record.material = FrameImageListGetImage(s_imageList, DlgMsgImageIndex(style), &texDims, &texPos);
        record.uvSize = {texDims.x, texDims.y};
        record.uvPos = {texPos.x, texPos.y};
        FrameSendMsg(image, CTL_IMG_MSG_SET_IMAGE, &record, nullptr);
        // The handle from FrameImageListGetImage is this function's to close, and it has to stay
        // open until the message above has returned.
        if (record.material) HandleClose(HandleOf(record.material));
    }
}

// Runs on FRAME_MSG_CREATED, when the children made on FRAME_MSG_CREATE exist. The question goes
// to the box's own frame, so a class derived from DlgMsgProc can answer it; without an answer both
// procedures stay null and nothing is pushed.
void DlgMsgPushClasses(uint32_t frameId) {
    DlgMsgClasses classes = {nullptr, nullptr};
    FrameSendMsg(frameId, DLG_MSG_QUERY_CLASSES, nullptr, &classes);
    // The loop relies on the button codes being consecutive, 2 to 6, with the check box at 3 among
    // them. Codes the box has no child for are skipped.
    if (classes.buttonProc)
        for (uint32_t code = DLG_MSG_CODE_BTN_CANCEL; code <= DLG_MSG_CODE_BTN_YES; ++code)
            if (uint32_t child = FrameGetChild(frameId, code)) FramePushClass(child, classes.buttonProc, 0);
    if (classes.textProc)
        if (uint32_t text = FrameGetChild(frameId, DLG_MSG_CODE_TEXT)) FramePushClass(text, classes.textProc, 0);
}

// Shared by the answers and by a clicked anchor, so following a link in the text also closes the
// box unless it has DLG_MSG_STYLE_KEEP_OPEN. The validity test has to come before the style test,
// which needs a living frame.
void DlgMsgNotifyAndClose(uint32_t frameId, uint32_t notifyId, uintptr_t p1) {
    FrameNotifyParent(frameId, notifyId, (void*)p1, nullptr);
    // The parent may have destroyed the box already while it handled the answer.
    if (FrameIsValid(frameId) && !FrameTestStyles(frameId, DLG_MSG_STYLE_KEEP_OPEN)) FrameDestroy(frameId);
}

// The text and the check box are dealt with first and return, so a click on the check box never
// counts as an answer. What remains are the answer buttons, of which only the click notification
// matters.
void DlgMsgOnNotify(uint32_t frameId, const FrameNotifyMsg* n) {
    switch (n->childCode) {
        case DLG_MSG_CODE_TEXT:
            if (n->notifyId == CTL_TEXTML_NOTIFY_ANCHOR) DlgMsgNotifyAndClose(frameId, DLG_MSG_NOTIFY_ANCHOR, (uintptr_t)n->p1);
            return;
        case DLG_MSG_CODE_BTN_CHECK:
            if (n->notifyId == CTL_BTN_NOTIFY_CHECKED) FrameNotifyParent(frameId, DLG_MSG_NOTIFY_CHECK, (void*)1, nullptr);
            if (n->notifyId == CTL_BTN_NOTIFY_UNCHECKED) FrameNotifyParent(frameId, DLG_MSG_NOTIFY_CHECK, (void*)0, nullptr);
            return;
        default: break;
    }
    if (n->notifyId != CTL_BTN_NOTIFY_CLICK) return;
    switch (n->childCode) {
        case DLG_MSG_CODE_BTN_CANCEL: DlgMsgNotifyAndClose(frameId, DLG_MSG_NOTIFY_CANCEL, 0); break;
        case DLG_MSG_CODE_BTN_NO: DlgMsgNotifyAndClose(frameId, DLG_MSG_NOTIFY_NO, 0); break;
        case DLG_MSG_CODE_BTN_OK: DlgMsgNotifyAndClose(frameId, DLG_MSG_NOTIFY_OK, 0); break;
        case DLG_MSG_CODE_BTN_YES: DlgMsgNotifyAndClose(frameId, DLG_MSG_NOTIFY_YES, 0); break;
        default: break;
    }
}

// The same steps for placing (Place) and for measuring (occupied sizes), so the two agree.
struct DlgMsgPlacer {
    uint32_t box;
    // True adds up sizes in the occupied argument and moves no child; false places the children
    // and leaves that argument untouched.
    bool measure;
    void Set(uint32_t child, uint32_t flags, MathRect* m, MathVec2* occupied, FrameMarginsParams* params) const {
        if (measure)
            FrameMeasureMargins(child, flags, m, occupied, params);
        else
            FrameSetMargins(child, flags, m, params);
    }
    void Inset(float inset, uint32_t edge, MathRect* m, MathVec2* occupied) const {
        if (measure)
            FrameInsetMarginsMeasure(inset, edge, m, occupied);
        else
            FrameInsetMargins(inset, edge, m);
    }
};

// Lays the children out in {0, 0, w, h}; with measuring, returns the size the box wants.
MathVec2 DlgMsgLayout(uint32_t box, float w, float h, bool measure) {
    DlgMsgPlacer p = {box, measure};
    MathRect m = {0.0f, 0.0f, w, h};
    // Space taken by the buttons, the image with its gap, the check box with its gaps, the insets
    // around the text, and the text itself. They are kept apart because the final sums combine
    // them differently, and they stay zero when placing.
    MathVec2 b = {0.0f, 0.0f}, img = {0.0f, 0.0f}, c = {0.0f, 0.0f}, t = {0.0f, 0.0f}, x = {0.0f, 0.0f};
    float buttonsHeight = 0.0f;
    for (uint32_t code : DLG_MSG_BUTTON_ORDER) {
        uint32_t button = FrameGetChild(box, code);
        if (!button) continue;
        FrameMarginsParams params = {};
        params.inputMask = FrameMarginsParams::INPUT_MIN_WIDTH;
        params.width = DLG_MSG_BUTTON_MIN_WIDTH;
        // Each button uses up width at the right edge, so the next one lands to its left: with
        // three buttons Cancel is rightmost, then No, then Yes.
        p.Set(button, FRAME_PLACE_RIGHT | FRAME_PLACE_BOTTOM | FRAME_PLACE_CONSUME_WIDTH, &m, &b, &params);
        buttonsHeight = std::max(buttonsHeight, params.h);
    }
    // When placing, the strip's height is the tallest button reported back in params; when
    // measuring, it comes from the accumulated size instead.
    if (measure) buttonsHeight = b.y;
    // The buttons have eaten into the width of the rectangle, so it starts afresh and loses just
    // the button strip. The plain inset is used, not the placer's, because b.y already enters the
    // height sum below.
    m = {0.0f, 0.0f, w, h};
    FrameInsetMargins(buttonsHeight, FRAME_PLACE_BOTTOM, &m);
    uint32_t image = FrameGetChild(box, DLG_MSG_CODE_IMAGE);
    if (image) {
        FrameMarginsParams params = {};
        params.inputMask = FrameMarginsParams::INPUT_WIDTH | FrameMarginsParams::INPUT_HEIGHT;
        params.width = params.height = DLG_MSG_IMAGE_SIDE;
        p.Set(image, FRAME_PLACE_LEFT | FRAME_PLACE_TOP | FRAME_PLACE_CONSUME_WIDTH, &m, &img, &params);
        p.Inset(10.0f, FRAME_PLACE_LEFT, &m, &img);
    }
    // The check box sits above the button strip, with 10 below it and 16 between it and the text.
    // Without one, a single gap of 14 separates text and buttons.
    if (uint32_t check = FrameGetChild(box, DLG_MSG_CODE_BTN_CHECK)) {
        p.Inset(10.0f, FRAME_PLACE_BOTTOM, &m, &c);
        p.Set(check, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM | FRAME_PLACE_CONSUME_HEIGHT, &m, &c, nullptr);
        p.Inset(16.0f, FRAME_PLACE_BOTTOM, &m, &c);
    } else {
        p.Inset(14.0f, FRAME_PLACE_BOTTOM, &m, &c);
    }
    p.Inset(10.0f, FRAME_PLACE_TOP, &m, &t);
    if (image) p.Inset(20.0f, FRAME_PLACE_RIGHT, &m, &t);
    // Comes last, so the text gets what the buttons, the check box and the image have left over.
    if (uint32_t text = FrameGetChild(box, DLG_MSG_CODE_TEXT))
        p.Set(text, FRAME_PLACE_LEFT | FRAME_PLACE_TOP | FRAME_PLACE_CONSUME_HEIGHT, &m, &x, nullptr);
    // Text and image share a row, so their widths add up, while buttons and check box are rows of
    // their own. With b.x 370, no check box, and 20 + 300 + 66 for the text row, the width is 386.
    // Heights of the rows add up: 14 + 30 + max(56, 10 + 80) gives 134, just above the minimum of
    // 130.
    float width = std::max({DLG_MSG_MIN_WIDTH, b.x, c.x, t.x + x.x + img.x});
    float height = std::max(DLG_MSG_MIN_HEIGHT, c.y + b.y + std::max(img.y, t.y + x.y));
    return {width, height};
}

// The offered width is not consulted: the layout is tried at 360 or 560, plus 40 with an image,
// and the result can be narrower, down to 330.
void DlgMsgMeasure(uint32_t box, const FrameMeasureMsg* msg) {
    float w = FrameTestStyles(box, DLG_MSG_STYLE_WIDE) ? 560.0f : 360.0f;
    if (FrameGetChild(box, DLG_MSG_CODE_IMAGE)) w += 40.0f;
    // An unbounded offer (0 or less) measures against a height that bounds nothing.
    float h = msg->availH > 0.0f ? msg->availH : DLG_MSG_UNBOUNDED;
    *msg->result = DlgMsgLayout(box, w, h, true);
}

// Reading or setting the check state requires the check box style. Setting its label does not,
// since DlgMsgSetButtonText ignores a missing child.
void DlgMsgRequireCheck(uint32_t frameId) {
    ASSERT_TEXT(FrameTestStyles(frameId, DLG_MSG_STYLE_BTN_CHECK), "FrameTestStyles(frameId, DLG_MSG_STYLE_BTN_CHECK)");
}

}  // namespace

void DlgMsgSetButtonText(uint32_t frameId, uint32_t childCode, const char16_t* codedText) {
    uint32_t button = FrameGetChild(frameId, childCode);
    if (!button) return;
    CtlBtnSetText(button, codedText);
    FrameInvalidate(frameId);
}

void DlgMsgSetImageList(HFrameImageList imageList) {
    ASSERT_TEXT(imageList, "imageList");
    // Setting the same list again works, because the caller's own handle still holds it while the
    // old duplicate is closed.
    if (s_imageList) HandleClose(HandleOf(s_imageList));
    s_imageList = (HFrameImageList)HandleDup(HandleOf(imageList));
    // Removing before adding keeps the handler registered once however often the list is replaced;
    // on the first call there is nothing to remove.
    EventRemoveHandler(EVENT_QUIT, DlgMsgReleaseImageList);
    EventAddHandler(EVENT_QUIT, DlgMsgReleaseImageList, 0);
}

void DlgMsgDropImageList() {
    // The shutdown handler stays: it may be running this very event, and finds nothing then.
    DlgMsgReleaseImageList(nullptr, nullptr);
}

void DlgMsgProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    uint32_t frameId = hdr->frameId;
    switch (hdr->msgId) {
        // The style bits are added with an or, so those the creator chose survive.
        case FRAME_MSG_CLASS_CREATE: {
            FrameClassCreateMsg* msg = (FrameClassCreateMsg*)p1;
            *msg->baseProc = CtlDefDlgProc;
            *msg->style |= FRAME_STYLE_MODAL | FRAME_STYLE_POPUP;
            break;
        }
        case FRAME_MSG_CREATE: DlgMsgCreateChildren(frameId, hdr->style, *(const char16_t**)p1); break;
        case FRAME_MSG_CREATED: DlgMsgPushClasses(frameId); break;
        case FRAME_MSG_NOTIFY: DlgMsgOnNotify(frameId, (const FrameNotifyMsg*)p1); break;
        case FRAME_MSG_SIZED: {
            const FrameSizedMsg* sized = (const FrameSizedMsg*)p1;
            // The returned size has no meaning when placing and is dropped.
            DlgMsgLayout(frameId, sized->clientW, sized->clientH, false);
            break;
        }
        case FRAME_MSG_MEASURE: DlgMsgMeasure(frameId, (const FrameMeasureMsg*)p1); break;
        case DLG_MSG_GET_CHECKED:
            ASSERT_TEXT(p2, "isChecked");
            DlgMsgRequireCheck(frameId);
            *(uint32_t*)p2 = CtlGetMsg87(FrameGetChild(frameId, DLG_MSG_CODE_BTN_CHECK));
            break;
        case DLG_MSG_SET_TEXT: DlgMsgSetText(frameId, (const char16_t*)p1); break;
        case DLG_MSG_SET_CANCEL_TEXT: DlgMsgSetButtonText(frameId, DLG_MSG_CODE_BTN_CANCEL, (const char16_t*)p1); break;
        case DLG_MSG_SET_CHECKED:
            DlgMsgRequireCheck(frameId);
            CtlSendMsg86(FrameGetChild(frameId, DLG_MSG_CODE_BTN_CHECK), (uintptr_t)p1);
            break;
        case DLG_MSG_SET_CHECK_TEXT: DlgMsgSetButtonText(frameId, DLG_MSG_CODE_BTN_CHECK, (const char16_t*)p1); break;
        case DLG_MSG_SET_NO_TEXT: DlgMsgSetButtonText(frameId, DLG_MSG_CODE_BTN_NO, (const char16_t*)p1); break;
        case DLG_MSG_SET_OK_TEXT: DlgMsgSetButtonText(frameId, DLG_MSG_CODE_BTN_OK, (const char16_t*)p1); break;
        case DLG_MSG_SET_YES_TEXT: DlgMsgSetButtonText(frameId, DLG_MSG_CODE_BTN_YES, (const char16_t*)p1); break;
        case DLG_MSG_SET_IMAGE:
            if (uint32_t image = FrameGetChild(frameId, DLG_MSG_CODE_IMAGE)) {
                FrameSendMsg(image, CTL_IMG_MSG_SET_IMAGE, p1, nullptr);
                FrameInvalidate(frameId);
            }
            break;
        default: break;
    }
    // Every case breaks rather than returns, so each message, the box's own included, also goes on
    // to the default handling.
    FrameDefProc(hdr, p1, p2);
}
