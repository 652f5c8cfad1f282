// The marked-up text control's passes over its display text: drawing the runs, measuring
// them, laying out the child frames (anchor buttons, images, bullets) and collecting the
// anchor list. Every pass runs the same markup layout, so text flows around images alike
// in all of them.

#include <algorithm>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlImg.h"
#include "Engine/Controls/CtlTextBtn.h"
#include "Engine/Controls/CtlTextMlInternal.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameText.h"

namespace ICtlTextMl {
namespace {

constexpr uint32_t CHILD_CODE_IMAGE = 0;
constexpr uint32_t CHILD_CODE_ANCHOR_IMAGE = 1;
constexpr uint32_t CHILD_CODE_ANCHOR_BUTTON = 2;
constexpr uint32_t ANCHOR_IMAGE_MOUSE_FLAGS = 0x11;  // hit by the pointer, pressed

struct Pass {
    uint32_t frameId;
    uint32_t frameStyle;
    CtlTextMlObj* obj;
    bool AnchorList() const { return frameStyle & CTL_TEXTML_STYLE_ANCHOR_LIST; }
    uint32_t LayoutFlags() const {
        return (frameStyle & CTL_TEXTML_STYLE_SINGLE_LINE_RUNS) ? FRAME_TEXT_SINGLE_LINE : 0;
    }
};

bool IsProper(const MathRect& r) { return r.x0 < r.x1 && r.y0 < r.y1; }

// Lays out the run in the current style from the pen: how much fits, what it covers, where
// the pen ends. With lines, each line piece is appended; with draw, the run is drawn.
void LayRun(const Pass* pass, const CtlTextMlStyle* style, const MathRect* area, MathVec2* pen, MathRect* bounds,
            uint32_t* charCount, const char16_t* text, Array<FrameTextLine>* lines, bool draw) {
    ASSERT_TEXT(charCount && *charCount, "snippetCharCount");
    ASSERT_TEXT(pen, "offset");
    ASSERT_TEXT(bounds, "bounds");
    uint32_t taken = 0;
    FrameTextLayoutParams params = {FRAME_TEXT_PARAM_BOUNDS | FRAME_TEXT_PARAM_CHARS | FRAME_TEXT_PARAM_FLOW, bounds,
                                    &taken, lines, pen};
    if (lines) params.flags |= FRAME_TEXT_PARAM_LINES;
    if (draw)
        FrameContentAddText(pass->frameId, text, (int32_t)*charCount, area, pass->LayoutFlags(), style->textStyle,
                            style->textFlags, style->textColor, &params, nullptr, FRAME_LAYER_TEXT);
    else
        FrameDrawText(pass->frameId, text, (int32_t)*charCount, area, pass->LayoutFlags(), style->textStyle,
                      style->textFlags, style->textColor, &params, nullptr);
    if (!IsProper(*bounds)) *bounds = {0.0f, 0.0f, 0.0f, 0.0f};
    *charCount = std::min(taken, *charCount);
}

// An anchored run under the anchor list: not shown, taken whole, the pen stays.
bool SkipAnchored(const Pass* pass, const CtlTextMlStyle* style) { return style->anchorActive && pass->AnchorList(); }

void SnippetDraw(const CtlTextMlStyle* style, const MathRect* area, MathVec2* pen, MathRect* bounds,
                 uint32_t* charCount, const char16_t* text, void* object) {
    ASSERT_TEXT(object, "param");
    const Pass* pass = (const Pass*)object;
    ASSERT_TEXT(pen && pen->y <= 0, "offset->y <= 0");
    if (SkipAnchored(pass, style)) return;
    // Anchored text is drawn by its buttons; here it only takes its room.
    LayRun(pass, style, area, pen, bounds, charCount, text, nullptr, !style->anchorActive);
}

void SnippetMeasure(const CtlTextMlStyle* style, const MathRect* area, MathVec2* pen, MathRect* bounds,
                    uint32_t* charCount, const char16_t* text, void* object) {
    ASSERT_TEXT(object, "param");
    const Pass* pass = (const Pass*)object;
    if (SkipAnchored(pass, style)) return;
    LayRun(pass, style, area, pen, bounds, charCount, text, nullptr, false);
}

void SnippetLayout(const CtlTextMlStyle* style, const MathRect* area, MathVec2* pen, MathRect* bounds,
                   uint32_t* charCount, const char16_t* text, void* object) {
    ASSERT_TEXT(object, "param");
    const Pass* pass = (const Pass*)object;
    if (SkipAnchored(pass, style)) return;
    if (!style->anchorActive) {
        LayRun(pass, style, area, pen, bounds, charCount, text, nullptr, false);
        return;
    }
    // One button per line piece: an anchor split over two lines is two buttons with the
    // same record contents.
    Array<FrameTextLine> lines;
    LayRun(pass, style, area, pen, bounds, charCount, text, &lines, false);
    uint32_t buttonStyle = (pass->frameStyle & CTL_TEXTML_STYLE_ANCHOR_ON_PRESS) ? CTL_TEXT_BTN_STYLE_ON_PRESS : 0;
    for (uint32_t i = 0; i < lines.Count(); ++i) {
        const FrameTextLine& line = lines[i];
        if (!line.drawnCount) continue;
        uint32_t button = FrameCreate(pass->frameId, buttonStyle, CHILD_CODE_ANCHOR_BUTTON, CtlTextBtnProc, nullptr,
                                      nullptr);
        CtlTextMlAnchorParam* param = new CtlTextMlAnchorParam;
        param->anchorId = style->anchorId;
        StrCopy(param->text, style->anchorText, CTL_TEXTML_TEXT_CHARS);
        pass->obj->anchorParams.push_back(param);
        FrameSetUserData(button, (uintptr_t)param);
        CtlTextBtnSetTextRange(button, line.start, line.drawnCount);
        FrameSendMsg(button, CTL_TEXT_BTN_MSG_SET_COLOR, (void*)&style->anchorColor, nullptr);
        FrameSendMsg(button, CTL_TEXT_BTN_MSG_SET_HOVER_COLOR, (void*)&style->hoverColor, nullptr);
        FrameSendMsg(button, CTL_TEXT_BTN_MSG_SET_FLAGS, (void*)&style->anchorTextFlags, nullptr);
        // The piece's own rect, so the button is as large as its text and hit there.
        MathVec2 pos = {line.rect.x0, line.rect.y0};
        MathVec2 size = {line.rect.x1 - line.rect.x0, line.rect.y1 - line.rect.y0};
        FrameSetRect(button, &pos, &size);
    }
}

void SnippetCollect(const CtlTextMlStyle* style, const MathRect*, MathVec2*, MathRect*, uint32_t* charCount,
                    const char16_t* text, void* object) {
    ASSERT_TEXT(object, "param");
    ASSERT_TEXT(charCount && *charCount, "snippetCharCount");
    if (!style->anchorActive) return;
    CtlTextMlObj* obj = ((const Pass*)object)->obj;
    obj->anchors.emplace_back(style->anchorId, std::u16string(text, *charCount));
}

// Draw and measure place no images (the image frames draw themselves) but must move the
// text around them as the layout pass did.
void ImageNone(const CtlTextMlStyle*, HGrMaterial, MathVec2, MathVec2, MathVec2, MathVec2, MathVec2, void*) {}

void ImageCreate(const CtlTextMlStyle* style, HGrMaterial material, MathVec2 pos, MathVec2 size, MathVec2 artSize,
                 MathVec2 viewPos, MathVec2 viewSize, void* object) {
    ASSERT_TEXT(material, "material");
    ASSERT_TEXT(object, "param");
    const Pass* pass = (const Pass*)object;
    uint32_t image = FrameCreate(pass->frameId, 0, style->anchorActive ? CHILD_CODE_ANCHOR_IMAGE : CHILD_CODE_IMAGE,
                                 CtlImgProc, nullptr, nullptr);
    if (style->anchorActive) {
        FrameSetMouseFlags(image, ANCHOR_IMAGE_MOUSE_FLAGS, 0);
        FrameSetUserData(image, style->anchorId);
    } else {
        FrameSetMouseFlags(image, 0, 0xFFFFFFFF);
    }
    CtlImgImage msg = {material,
                       {viewSize.x / artSize.x, viewSize.y / artSize.y},
                       {viewPos.x / artSize.x, viewPos.y / artSize.y},
                       size};
    FrameSendMsg(image, CTL_IMG_MSG_SET_IMAGE, &msg, nullptr);
    FrameSetRect(image, &pos, &size);
}

void RunPass(Pass* pass, const MathRect* area, MathRect* bounds, CtlTextMlSnippetProc snippet,
             CtlTextMlImageProc image) {
    CtlTextMlObj* obj = pass->obj;
    CtlTextMlLayout layout = {};
    layout.baseStyle = &obj->style;
    layout.baseHeight = FrameGetFontHeight(pass->frameId);
    layout.area = *area;
    layout.bounds = bounds;
    layout.text = obj->Display();
    layout.literalCount = obj->plain ? 0xFFFFFFFF : 0;
    layout.images = obj->images.data();
    layout.imageCount = (uint32_t)obj->images.size();
    layout.imageProc = image;
    layout.snippetProc = snippet;
    layout.object = pass;
    CtlTextMlMarkup(&layout);
}

}  // namespace

void CtlTextMlPassDraw(const FrameMsgHdr* hdr, CtlTextMlObj* obj, const MathRect* area) {
    Pass pass = {hdr->frameId, hdr->style, obj};
    RunPass(&pass, area, nullptr, SnippetDraw, ImageNone);
}

void CtlTextMlPassMeasure(const FrameMsgHdr* hdr, CtlTextMlObj* obj, const MathRect* area, MathVec2* size) {
    Pass pass = {hdr->frameId, hdr->style, obj};
    MathRect bounds;
    RunPass(&pass, area, &bounds, SnippetMeasure, ImageNone);
    ASSERT_TEXT(bounds.x0 <= bounds.x1 && bounds.y0 <= bounds.y1, "MathRectIsValid(rect)");
    *size = {bounds.x1 - bounds.x0, bounds.y1 - bounds.y0};
}

void CtlTextMlPassLayout(const FrameMsgHdr* hdr, CtlTextMlObj* obj, const MathRect* area) {
    Pass pass = {hdr->frameId, hdr->style, obj};
    RunPass(&pass, area, nullptr, SnippetLayout, ImageCreate);
}

void CtlTextMlCollectAnchors(CtlTextMlObj* obj) {
    if (!FrameTestStyles(obj->frameId, CTL_TEXTML_STYLE_ANCHOR_LIST)) return;
    obj->anchors.clear();
    if (obj->HasDisplay()) {
        Pass pass = {obj->frameId, CTL_TEXTML_STYLE_ANCHOR_LIST, obj};
        MathRect empty = {0.0f, 0.0f, 0.0f, 0.0f};
        RunPass(&pass, &empty, nullptr, SnippetCollect, nullptr);
    }
    obj->anchorView.clear();
    for (const auto& a : obj->anchors) obj->anchorView.push_back({a.first, a.second.c_str()});
    CtlTextMlAnchorList list = {obj->anchorView.empty() ? nullptr : obj->anchorView.data(),
                                (uint32_t)obj->anchorView.size()};
    FrameNotifyParent(obj->frameId, CTL_TEXTML_NOTIFY_ANCHORS, &list, nullptr);
}

void CtlTextMlReleaseAnchorParams(CtlTextMlObj* obj) {
    // The buttons that hold them are destroyed next; none reads its record after this.
    for (CtlTextMlAnchorParam* param : obj->anchorParams) {
        delete param;
    }
    obj->anchorParams.clear();
}

}  // namespace ICtlTextMl
