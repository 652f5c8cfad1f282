// The height page: the slider placed from the creation figure's projected span each frame,
// its thumb model with the swaying texture, the marker strip and the page's edge strip.
#include "Game/Ui/Game/CharCreate/CrBodyScale.h"

#include <initializer_list>
#include <cmath>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Math.h"
#include "Engine/Controls/CtlSlider.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameModel.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrGeoset.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrStage.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Game/CharCreate/CrContext.h"
#include "Game/Ui/Pregame/UiPregame.h"
#include "Game/Ui/Ui.h"

namespace {

constexpr uint32_t LABEL_TEXT = 418, LABEL_STYLE = 0x24000, LABEL_TEXT_STYLE = 8, LABEL_TEXT_FLAGS = 16;
constexpr uint32_t LABEL_COLOR = 0xFFFFEAB8;
// These limits are the full range of a signed four-bit number, the form in which CurrentHeight
// reads the property.
constexpr int32_t HEIGHT_MIN = -8, HEIGHT_MAX = 7;
constexpr uint32_t SLIDER_SOUND = 175332;
constexpr uint32_t THUMB_ART = 164459, EDGE_ART = 164461, MARKER_ART = 164463;
constexpr uint32_t ART_TEXTURE_FLAGS = 48;
constexpr uint32_t ART_TEX_OP = 7;
constexpr uint32_t ART_MATERIAL_FLAGS = 0x20003E0;
constexpr uint32_t CONTENT_PART = 0x1;
constexpr float THUMB_RIGHT_END = 87.0f;  // the bar's right end keeps its art width
constexpr float THUMB_RIGHT_U = 0.830078125f;
constexpr float THUMB_V0 = 0.015625f, THUMB_V1 = 0.984375f;
constexpr float EDGE_V = 0.693359375f, EDGE_WIDTH = 16.0f;
// The sway is a sine in texture units, at most 0.011021 of the texture width to either side. At
// 5.737337 radians a second one full swing takes about 1.1 seconds.
constexpr float SWAY = 0.011021f, SWAY_RATE = 5.737337f;
constexpr float FADE_SECONDS = 1.0f;
// SPAN_CHANGE is a ratio, so a tenth of the last placed value. DIM_OPACITY is the level below
// which the slider counts as faded out and is placed again even if the span has not moved.
constexpr float SPAN_CHANGE = 0.1f, DIM_OPACITY = 0.2f;
constexpr uint32_t ALL_MOUSE_FLAGS = 0xFFFFFFFF;

// State of one page, allocated in OnCreate, kept in the frame's param slot and deleted on
// FRAME_MSG_DESTROY.
struct Page {
    CrContext* m_context;
    uint32_t m_frame;
    float m_lastSpanLow;
    // Upper end of the span at the last placement made by OnPrepare. It is the divisor in
    // CrBodyScaleSpanMoves, which is why it starts at 1 and not 0.
    float m_lastSpanHigh;
    // The page's own handle to the slider's thumb model, null until CR_BODY_SCALE_MSG_THUMB brings
    // one. OnPrepare moves the texture through it.
    HGrModel m_thumbModel;
    // Seconds summed from the prepare messages; the phase of the sway.
    float m_elapsed;
};

// Sign-extends the low four bits of the property: they are moved to the top of the word and
// shifted back arithmetically. 0xD becomes 0xD0000000 and then -3, 0x8 gives -8 and 0x7 stays 7.
int32_t CurrentHeight(const Page& page) {
    const uint32_t field = CrContextGetProperty(page.m_context, CHAR_APPEARANCE_HEIGHT) & 0xF;
    return (int32_t)(field << 28) >> 28;
}

// Copies the context's height to the slider, so the context stays the source of the value. Does
// nothing while the slider child does not exist.
void SendHeight(const Page& page) {
    if (uint32_t slider = FrameGetChild(page.m_frame, CR_BODY_SCALE_CHILD_SLIDER))
        FrameSendMsg(slider, CTL_SLIDER_MSG_SET_VALUE, (void*)(intptr_t)CurrentHeight(page), nullptr);
}

// Asks the pregame frame for the figure's lower and upper ends in normalized screen coordinates.
// The zeros set beforehand matter: if nothing is written the result is 0, 0, which
// CrBodyScaleSpanValid rejects.
void AskSpan(const Page& page, float* low, float* high) {
    float span[2] = {0.0f, 0.0f};
    FrameSendMsg(CrContextGetPregameFrame(page.m_context), PREGAME_MSG_GET_SCREEN_SPAN, nullptr, span);
    *low = span[0];
    *high = span[1];
}

MathVec2 RootSize() {
    MathVec2 size = {0.0f, 0.0f};
    FrameGetScreenSize(&size);
    return size;
}

// Lays out slider, marker and label from the span, or fades the slider out when the span cannot be
// used. It does not record the span; OnPrepare does that before calling it.
void Place(const Page& page) {
    const uint32_t slider = FrameGetChild(page.m_frame, CR_BODY_SCALE_CHILD_SLIDER);
    if (!slider) return;
    float low = 0.0f, high = 0.0f;
    AskSpan(page, &low, &high);
    if (!CrBodyScaleSpanValid(low, high)) {
        FrameFadeOpacity(slider, 1.0f, 0.0f, FADE_SECONDS, 0);
        return;
    }
    // A fully opaque slider is left alone, so placing it again as the figure moves does not start
    // another fade.
    if (FrameGetOpacity(slider) != 1.0f) FrameFadeOpacity(slider, 0.0f, 1.0f, FADE_SECONDS, 0);
    const uint32_t parent = FrameGetParent(page.m_frame);
    const MathVec2 ndcA = {0.0f, low}, ndcB = {0.0f, high};
    MathVec2 a = {0.0f, 0.0f}, b = {0.0f, 0.0f};
    // Only the y of the converted points is used below; the x positions come from half the screen
    // width, which is also the width of the page.
    FrameNdcToClient(&a, parent, &ndcA);
    FrameNdcToClient(&b, parent, &ndcB);
    const float half = RootSize().x * 0.5f;
    // The slider reaches 16 units past the marker at both ends. With a.y = 200 and b.y = 600 the
    // slider runs from 152 to 584 and the marker from 168 to 568. Change the offsets of both
    // together.
    const MathVec2 sliderAt = {0.0f, a.y - 48.0f}, sliderSize = {half, b.y - a.y + 32.0f};
    FrameSetRect(slider, &sliderAt, &sliderSize);
    const uint32_t marker = FrameGetChild(page.m_frame, CR_BODY_SCALE_CHILD_MARKER);
    if (!marker) return;
    const MathVec2 markerAt = {half - 32.0f, a.y - 32.0f}, markerSize = {32.0f, b.y - a.y};
    FrameSetRect(marker, &markerAt, &markerSize);
    if (uint32_t label = FrameGetChild(page.m_frame, CR_BODY_SCALE_CHILD_LABEL)) {
        const MathVec2 unbounded = {0.0f, 0.0f};
        MathVec2 labelSize = {0.0f, 0.0f};
        // The label's size follows its text, so it is measured here before it is placed.
        FrameGetDesiredSize(&labelSize, label, &unbounded);
        const MathVec2 labelAt = {half - 144.0f, a.y + 82.0f};
        FrameSetRect(label, &labelAt, &labelSize);
    }
}

// Builds the shift on the texture transform stack, stores it in the model and pops, so the stack
// is left as it was found for other users.
void SetTextureShift(HGrModel model, float shift) {
    const MathVec3 by = {shift, 0.0f, 0.0f};
    GrTransformPush(GR_TRANSFORM_TEXTURE);
    GrTransformIdentity(GR_TRANSFORM_TEXTURE);
    GrTransformTranslate(GR_TRANSFORM_TEXTURE, &by);
    GrModelSetMatrix(model, 0);
    GrTransformPop(GR_TRANSFORM_TEXTURE, 1);
}

// Runs on each prepare message. A usable span leads to a new layout only when it has moved enough
// or the slider is dim; an unusable one sends the height again and lets Place fade the slider out.
void OnPrepare(Page& page, float seconds) {
    float low = 0.0f, high = 0.0f;
    AskSpan(page, &low, &high);
    if (!CrBodyScaleSpanValid(low, high)) {
        SendHeight(page);
        Place(page);
    } else {
        const uint32_t slider = FrameGetChild(page.m_frame, CR_BODY_SCALE_CHILD_SLIDER);
        // Brings the slider back after a fade-out. The last span is kept while the span is
        // unusable, so a figure returning at the same size would not count as moved; the low
        // opacity forces the placement instead.
        const bool dim = slider && FrameGetOpacity(slider) < DIM_OPACITY;
        if (CrBodyScaleSpanMoves(high, page.m_lastSpanHigh, dim)) {
            page.m_lastSpanLow = low;
            page.m_lastSpanHigh = high;
            Place(page);
        }
    }
    page.m_elapsed += seconds;
    if (page.m_thumbModel) SetTextureShift(page.m_thumbModel, SWAY * std::sin(SWAY_RATE * page.m_elapsed));
}

// Makes a one-layer material from an art file. The local texture handle is closed here, while the
// returned material belongs to the caller; both callers pass it straight to MakeModel, which
// closes it.
HGrMaterial ArtMaterial(uint32_t art, uint32_t layerWord) {
    HGrTexture texture = GrTextureCreateFromFile(UiArtPath(art).path, ART_TEXTURE_FLAGS);
    const uint32_t op = ART_TEX_OP;
    const int32_t transform = 0;
    HGrMaterial material = GrMaterialCreate(1, &texture, &op, &layerWord, nullptr, &transform, ART_MATERIAL_FLAGS, 0);
    if (texture) HandleClose(HandleOf(texture));
    return material;
}

// A model of one geoset and one material; the geoset and material go to the model.
HGrModel MakeModel(const FrameModelVertex* vertices, uint32_t vertexCount, const uint16_t* indices,
                   uint32_t indexCount, HGrMaterial material) {
    HGrGeoset geoset = GrGeosetCreate(vertexCount, FRAME_MODEL_FVF, vertices, indexCount, indices, 0);
    ASSERT_TEXT(geoset, "geoset");
    ASSERT_TEXT(material, "material");
    HGrModel model = GrModelCreate(1, &geoset, &material, nullptr, nullptr);
    ASSERT_TEXT(model, "model");
    // Both local handles are closed once the model has been created, so callers must not use the
    // material afterwards. The model returned is the caller's to close.
    HandleClose(HandleOf(geoset));
    HandleClose(HandleOf(material));
    GrModelSetTag(model, FRAME_MODEL_TAG);
    GrModelSetLayer(model, FRAME_MODEL_LAYER);
    // An identity world transform leaves the vertices in the frame coordinates they were given in.
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrModelSetTransform(model, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    return model;
}

// Builds the bar as two quads sharing the middle pair of vertices. For a rect from x 0 to 400 the
// columns stand at 0, 313 and 400, so a wider bar stretches only the left quad and the art of the
// right end keeps its proportions.
HGrModel MakeThumb(const MathRect& r) {
    static const uint16_t INDICES[12] = {0, 2, 3, 0, 3, 1, 2, 4, 5, 2, 5, 3};
    const float w = r.x1 - r.x0;
    // Insets the outer texture edges by half a unit of the bar's width: 0.00125 for a width of
    // 400. An empty rect uses 0 and avoids the division.
    const float u0 = w > 0.0f ? 0.5f / w : 0.0f;
    const FrameModelVertex vertices[6] = {
        {r.x0, r.y0, 0.0f, u0, THUMB_V0},
        {r.x0, r.y1, 0.0f, u0, THUMB_V1},
        {w - THUMB_RIGHT_END, r.y0, 0.0f, THUMB_RIGHT_U, THUMB_V0},
        {w - THUMB_RIGHT_END, r.y1, 0.0f, THUMB_RIGHT_U, THUMB_V1},
        {r.x1, r.y0, 0.0f, 1.0f - u0, THUMB_V0},
        {r.x1, r.y1, 0.0f, 1.0f - u0, THUMB_V1},
    };
    HGrModel model = MakeModel(vertices, 6, INDICES, 12, ArtMaterial(THUMB_ART, GR_TEXFLAG_TRANSFORM));
    // Gives the new model a texture matrix at once, since the next sway is set only when the page
    // is prepared.
    SetTextureShift(model, 0.0f);
    return model;
}

// Draws a strip 16 units wide along the right edge of the page, as high as the screen. Its layer
// word is 0, without the transform flag the thumb has.
void BuildEdge(uint32_t frameId, const FrameContentBuildMsg* m) {
    static const uint16_t INDICES[6] = {0, 2, 3, 0, 3, 1};
    const float wp = m->clientW, h = RootSize().y;
    const FrameModelVertex vertices[4] = {
        {wp - EDGE_WIDTH, h, 0.0f, 0.0f, 0.0f},
        {wp - EDGE_WIDTH, 0.0f, 0.0f, 0.0f, EDGE_V},
        {wp, h, 0.0f, 1.0f, 0.0f},
        {wp, 0.0f, 0.0f, 1.0f, EDGE_V},
    };
    HGrModel model = MakeModel(vertices, 4, INDICES, 6, ArtMaterial(EDGE_ART, 0));
    FrameContentSetModels(frameId, 1, &model, 0);
    // The frame has been given the model, so the local handle is no longer needed.
    HandleClose(HandleOf(model));
}

// The scale slider: the engine's slider made vertical, its thumb the swaying bar.
void ScaleSliderProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_CREATE: {
        // The vertical bit is added to the style already chosen, and CtlSliderProc becomes the
        // base that supplies the slider's behaviour.
        FrameClassCreateMsg* m = (FrameClassCreateMsg*)p1;
        *m->style |= CTL_SLIDER_STYLE_VERTICAL;
        *m->baseProc = CtlSliderProc;
        return;
    }
    case CTL_SLIDER_MSG_METRICS:
        // The last value is half the screen width, the same width Place gives the slider.
        if (p1) *(CtlSliderMetrics*)p1 = {16.0f, 32.0f, RootSize().x * 0.5f};
        return;
    case FRAME_MSG_CONTENT_REQUEST: {
        const FrameContentRequestMsg* request = (const FrameContentRequestMsg*)p1;
        if (request->kind == CTL_SLIDER_REQUEST_TRACK) return;  // no track: the marker stands there
        if (request->kind == CTL_SLIDER_REQUEST_THUMB) {
            // One model, two handles: the page gets a duplicate that it closes itself, and the
            // original goes to the requester through outModel or is closed here when none was
            // asked for. Leaving out either step would leak a handle or leave the page with one it
            // does not own.
            HGrModel thumb = MakeThumb(request->rect);
            FrameContentSetModels(hdr->frameId, 1, &thumb, request->layer);
            FrameSendMsg(FrameGetParent(hdr->frameId), CR_BODY_SCALE_MSG_THUMB, nullptr,
                         (void*)HandleDup(HandleOf(thumb)));  // the page's own
            if (request->outModel) *request->outModel = thumb;
            else HandleClose(HandleOf(thumb));
            return;
        }
        break;
    }
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void MarkerProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CONTENT_BUILD: {
        const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
        if (m->layers & CONTENT_PART)
            FrameContentAddArtGrid(hdr->frameId, &m->client, UiArtPath(MARKER_ART).path, {32, 32}, 7, 0, 1, nullptr);
        break;
    }
    case FRAME_MSG_GET_INSETS: {
        float* insets = (float*)p2;
        insets[0] = 1.0f;
        insets[1] = 3.0f;
        insets[2] = 1.0f;
        insets[3] = 3.0f;
        return;
    }
    case FRAME_MSG_HIT_TEST: return;  // answered 0: the pointer passes through
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

// Needs a context, which is asserted. The slider is created before SendHeight, which looks it up
// by its child code.
void OnCreate(uint32_t frameId, uintptr_t* param, CrContext* context) {
    ASSERT_TEXT(context, "msg.createParam");
    // The page is stored in the param slot before the children are created. CrBodyScaleProc hands
    // messages to the default handler while the slot is empty, so a thumb sent earlier would not
    // be kept.
    Page* page = new Page{context, frameId, 1.0f, 1.0f, nullptr, 0.0f};
    *param = (uintptr_t)page;
    const uint32_t label = FrameCreate(frameId, LABEL_STYLE, CR_BODY_SCALE_CHILD_LABEL, CtlTextProc,
                                       (void*)TextCode(LABEL_TEXT), u"Label");
    FrameSetTextStyle(label, LABEL_TEXT_STYLE);
    const uint32_t color = LABEL_COLOR;
    FrameSendMsg(label, CTL_TEXT_MSG_SET_COLOR, (void*)&color, nullptr);
    FrameSendMsg(label, CTL_TEXT_MSG_SET_FLAGS, (void*)(uintptr_t)LABEL_TEXT_FLAGS, nullptr);
    FrameSetMouseFlags(label, 0, ALL_MOUSE_FLAGS);
    CtlSliderRange range = {HEIGHT_MIN, HEIGHT_MAX};
    FrameCreate(frameId, 0, CR_BODY_SCALE_CHILD_SLIDER, ScaleSliderProc, &range, u"ScaleSlider");
    const uint32_t marker = FrameCreate(frameId, 0, CR_BODY_SCALE_CHILD_MARKER, MarkerProc, nullptr, u"SliderMarker");
    // The marker covers the rightmost 32 units of the slider, so it must not take the mouse from
    // it.
    FrameSetMouseFlags(marker, 0, ALL_MOUSE_FLAGS);
    SendHeight(*page);
    FrameApplyForm(frameId, u"CharCreate-AppearanceBodyScale");
    // Prepare drives the layout and the sway; the three context messages make the slider take the
    // height again.
    for (uint32_t msgId :
         std::initializer_list<uint32_t>{(uint32_t)FRAME_MSG_PREPARE, CR_MSG_APPEARANCE, CR_MSG_SEX, CR_MSG_PROFESSION})
        FrameSubscribeMsg(frameId, msgId);
}

// Stores the slider's value for both a change and a release, and plays the sound for both. Other
// children and other notifications are ignored.
void OnNotify(Page& page, const FrameNotifyMsg* n) {
    if (n->childCode != CR_BODY_SCALE_CHILD_SLIDER) return;
    if (n->notifyId != CTL_SLIDER_NOTIFY_CHANGE && n->notifyId != CTL_SLIDER_NOTIFY_RELEASE) return;
    // The value arrives in a pointer and keeps its sign through the casts: -3 is passed as
    // 0xFFFFFFFD, whose low four bits, 0xD, CurrentHeight turns back into -3.
    CrContextSetProperty(page.m_context, CHAR_APPEARANCE_HEIGHT, (uint32_t)(int32_t)(intptr_t)n->p1);
    UiPlaySound(UiArtPath(SLIDER_SOUND).path, false);
}

}  // namespace

// A span is usable when both ends lie on the screen. 0, 0 means no answer. -0.8 to 0.6 passes,
// while a high of 1.1 or a low of -1.2 fails.
bool CrBodyScaleSpanValid(float low, float high) {
    if (low == 0.0f && high == 0.0f) return false;
    return !(high > 1.0f || low < -1.0f);
}

// Compares the relative change of the upper end, so the slider stays still during small movements.
// From 0.5, a high of 0.54 is a change of 0.08 and is ignored; 0.56 gives 0.12 and counts.
// lastHigh must not be 0.
bool CrBodyScaleSpanMoves(float high, float lastHigh, bool dim) {
    const float change = (high - lastHigh) / lastHigh;
    return change > SPAN_CHANGE || change < -SPAN_CHANGE || dim;
}

// Creation and destruction are handled first because they fill and empty the param slot. Past the
// null check below, the handlers can rely on a page.
void CrBodyScaleProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Page* page = hdr->param ? (Page*)*hdr->param : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: OnCreate(hdr->frameId, hdr->param, p1 ? *(CrContext* const*)p1 : nullptr); return;
    case FRAME_MSG_DESTROY:
        if (page && page->m_thumbModel) HandleRelease(HandleOf(page->m_thumbModel));
        delete page;
        // Clearing the slot sends later messages to the default handler and not to the deleted
        // page.
        if (hdr->param) *hdr->param = 0;
        return;
    default: break;
    }
    if (!page) {
        FrameDefProc(hdr, p1, p2);
        return;
    }
    switch (hdr->msgId) {
    case FRAME_MSG_CONTENT_BUILD:
        if (((const FrameContentBuildMsg*)p1)->layers & CONTENT_PART)
            BuildEdge(hdr->frameId, (const FrameContentBuildMsg*)p1);
        return;
    case FRAME_MSG_NOTIFY: OnNotify(*page, (const FrameNotifyMsg*)p1); return;
    case FRAME_MSG_SHOW:
        // Only showing, not hiding, starts the fade; the height is sent again in case it changed
        // while the page was hidden.
        if (p1) {
            FrameFadeOpacity(hdr->frameId, 0.0f, 1.0f, FADE_SECONDS, FRAME_FADE_FROM_SOURCE);
            SendHeight(*page);
        }
        break;
    case FRAME_MSG_SIZED: {
        // Back to the starting value: the next usable span with a high under 0.9 then counts as
        // moved, and the children are placed for the new size.
        page->m_lastSpanLow = page->m_lastSpanHigh = 1.0f;
        const MathVec2 root = RootSize();
        // The page takes the right half of the screen at full height, which is why Place measures
        // with half the screen width.
        const MathVec2 at = {root.x / 2.0f, 0.0f}, size = {root.x / 2.0f, root.y};
        FrameSetRect(hdr->frameId, &at, &size);
        SendHeight(*page);
        break;
    }
    case FRAME_MSG_PREPARE: OnPrepare(*page, p1 ? *(const float*)p1 : 0.0f); return;
    case CR_BODY_SCALE_MSG_THUMB:
        // The message passes ownership of the handle in p2, so the handle to the previous thumb is
        // closed before it is replaced.
        if (page->m_thumbModel) HandleClose(HandleOf(page->m_thumbModel));
        page->m_thumbModel = (HGrModel)p2;
        return;
    case CR_MSG_APPEARANCE:
    case CR_MSG_SEX:
    case CR_MSG_PROFESSION: SendHeight(*page); return;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
