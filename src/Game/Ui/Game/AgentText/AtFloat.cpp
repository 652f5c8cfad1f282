/*
 * Creates, moves and ends the texts that rise over an agent. The create message allocates the
 * object, stores it in the frame's word and runs Init; a plain text is placed, spread and launched
 * there, a model in StartMotion. From then on RisingProc hands the per-frame message to Tick,
 * which ages the text and finally destroys the frame; the destroy message deletes the object,
 * whose destructor unlinks it. The rising list and s_direction are shared by the plain texts and
 * the models.
 */
#include "Game/Ui/Game/AgentText/AtFloat.h"

#include <cmath>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrTransform.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Game/AgentText/AtCurve.h"
#include "Game/Ui/Game/AgentText/AtFloatInternal.h"
#include "Game/Ui/Game/AgentText/AtNumber.h"

namespace {

// Motion rows of the plain rising text: distance (px), speed (px/s), fade-in end and
// fade-out start as fractions of the distance.
struct MotionRow {
    float distance, speed, fadeInEnd, fadeOutStart;
};
// Row 0 lasts 50 / 40 = 1.25 s, row 1 lasts 50 / 25 = 2 s.
constexpr MotionRow MOTION_ROWS[2] = {{50.0f, 40.0f, 0.05f, 0.5f}, {50.0f, 25.0f, 0.25f, 0.75f}};
constexpr float TEXT_START_Y = -15.0f;
constexpr float TEXT_GAP = 4.0f;
constexpr float MODEL_GAP = 10.0f;
// Not 0, so IAt::MeasuredSize finds no child 0 in a plain text and measures the whole frame.
constexpr uint32_t CHILD_TEXT = 2;
constexpr uint32_t TEXT_CHILD_STYLE = 0x184280;  // includes the model style: laid out into models
constexpr uint32_t TEXT_FLAGS = 16;
constexpr uint32_t CONTENT_LAYER_MODEL = 8;
constexpr float MODEL_BASE_SCALE = 0.0025f;
constexpr uint32_t PREF_VALUE_FLOATER_SCALE = 7;

const int32_t RISING_LINK_OFFSET = LINK_OFFSET(AtFloat, m_risingLink);
List<AtFloat>& Rising() {
    static List<AtFloat> s_rising(RISING_LINK_OFFSET);
    return s_rising;
}
// Which side the next spread moves to: 1 left, 0 right; shared by every rising text.
uint32_t s_direction;

// The comparison is strict: touching edges do not count, which lets Spread stop once a text lies
// flush, and an empty rectangle overlaps nothing.
bool Overlaps(const MathRect& a, const MathRect& b) {
    const float x0 = a.x0 > b.x0 ? a.x0 : b.x0, x1 = a.x1 < b.x1 ? a.x1 : b.x1;
    const float y0 = a.y0 > b.y0 ? a.y0 : b.y0, y1 = a.y1 < b.y1 ? a.y1 : b.y1;
    return x1 > x0 && y1 > y0;
}

// The offset must move with the rectangle, because the next Update rebuilds the rectangle from the
// offset and would undo the shift.
void MoveX(AtBase* text, float dx) {
    text->m_offset.x += dx;
    text->m_rect.x0 += dx;
    text->m_rect.x1 += dx;
    text->m_pos.x += dx;
}

void SetModelScale(HGrModel model, float scale) {
    GrTransformPush(GR_TRANSFORM_WORLD);
    // Starting from identity makes the scale absolute, so repeated ticks do not multiply up; the
    // pop restores the caller's world transform.
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrTransformScale(GR_TRANSFORM_WORLD, scale);
    GrModelSetTransform(model, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
}

}  // namespace

AtFloat::AtFloat(uint32_t frameId) : AtBase(frameId) {}

AtFloat::~AtFloat() { m_risingLink.Unlink(); }

void AtFloat::Init(const void* record) {
    const AtFloatRecord* r = (const AtFloatRecord*)record;
    m_agent = (uint32_t)r->agent;
    m_kind = (uint32_t)r->kind;
    m_color = (uint32_t)r->colour;
    m_motion = r->motion ? 0 : 1;
    m_offset.y = TEXT_START_Y;
    m_scale = 1.0f;
    const uint32_t text = FrameCreate(m_frameId, TEXT_CHILD_STYLE, CHILD_TEXT, CtlTextProc, nullptr, nullptr);
    FrameSendMsg(text, CTL_TEXT_MSG_SET_COLOR, &m_color, nullptr);
    CtlTextSetCodedText(text, r->text ? (const char16_t*)r->text : u"");
    FrameSendMsg(text, CTL_TEXT_MSG_SET_FLAGS, (void*)(uintptr_t)TEXT_FLAGS, nullptr);
    FrameSetTextStyle(text, (uint32_t)r->style);
    m_flags |= AT_FLAG_ANCHOR_HEAD;
    Update();
    SetFramePos();
    Spread(TEXT_GAP);
    Launch();
}

MathVec2 AtFloat::Measure() {
    MathVec2 size = {0.0f, 0.0f};
    const MathVec2 unbounded = {0.0f, 0.0f};
    if (const uint32_t text = FrameGetChild(m_frameId, CHILD_TEXT)) FrameGetDesiredSize(&size, text, &unbounded);
    return size;
}

void AtFloat::Tick(float dt) {
    const MotionRow& row = MOTION_ROWS[m_motion];
    m_offset.y += row.speed * dt;
    const float travelled = m_offset.y - TEXT_START_Y;
    // Destroying the frame deletes this object, so no member may be touched afterwards.
    if (travelled > row.distance) return FrameDestroy(m_frameId);
    const float p = travelled / row.distance;
    int32_t alpha = 255;
    if (p < row.fadeInEnd) alpha = (int32_t)std::lround(p * 255.0f / row.fadeInEnd);
    else if (p > row.fadeOutStart) alpha = (int32_t)std::lround((1.0f - p) * 255.0f / (1.0f - row.fadeOutStart));
    // Only the alpha byte changes. In row 0 after 1 s, 40 of 50 px give p 0.8 and alpha 0.2 * 255
    // / 0.5 = 102.
    m_color = (m_color & 0x00FFFFFFu) | (uint32_t)alpha << 24;
    FrameSendMsg(FrameGetChild(m_frameId, CHILD_TEXT), CTL_TEXT_MSG_SET_MODEL_COLOR, &m_color, nullptr);
    // The result is ignored: a text that is off screen, or whose agent is gone, is hidden but
    // keeps ageing until its motion ends.
    Update();
    SetFramePos();
}

void AtFloat::Spread(float gap) {
    // Flips on every call, overlap or not; the first call goes left.
    s_direction ^= 1;
    const float side = s_direction ? -1.0f : 1.0f;
    bool moved = false;
    for (AtFloat* q = Rising().Head(); q;) {
        if (q == this || !Overlaps(q->m_rect, m_rect)) {
            q = Rising().Next(q);
            continue;
        }
        // Moving left, 100..160 against 130..190 shifts by -30 and lies flush at 70..130. Moving
        // right, it lands on 130..190 first and clears at 190..250 on the next round.
        MoveX(this, side * (m_rect.x1 - q->m_rect.x0));
        moved = true;
        // Starts over because the move may have reached a text already passed; the side stays the
        // same within a call, so the text is not pushed back and forth.
        q = Rising().Head();
    }
    if (moved) MoveX(this, side * gap);
}

void AtFloat::Launch() {
    // Stays hidden until a tick, when Project finds it on screen and shows it.
    Hide();
    FrameSubscribeMsg(m_frameId, FRAME_MSG_AFTER_TICK);
    Rising().Link(this, LIST_LINK_AFTER, nullptr);
    FrameEnable(m_frameId, false);
}

AtModelFloat::~AtModelFloat() {
    if (m_model) HandleClose(HandleOf(m_model));
}

bool AtModelFloat::Update() {
    if (!Project()) return false;
    // The rectangle follows the model's size and m_factor, not the curve's scale, so it keeps its
    // size while the model grows or shrinks.
    PlaceRect({m_size.x * m_factor, m_size.y * m_factor});
    return true;
}

MathVec2 AtModelFloat::Measure() { return {m_size.x * m_factor, m_size.y * m_factor}; }

void AtModelFloat::StartMotion() {
    if (m_model) SetModelScale(m_model, MODEL_BASE_SCALE);
    float distance = 0.0f;
    const bool hasAgent = AvValidate(m_agent) != 0;
    if (hasAgent) {
        float pos[3];
        AvGetPosition(m_agent, pos);
        distance = AvCameraDistance(pos);
    }
    m_factor = AtFloatSizeFactor(FrameTextScaleFactor(), PrGetValue(PREF_VALUE_FLOATER_SCALE), hasAgent, distance);
    m_flags |= AT_FLAG_ANCHOR_BODY;
    Update();
    SetFramePos();
    List<AtFloat>& rising = Rising();
    AtFloat* only = rising.Head();
    if (only && !rising.Next(only) && only->m_rect.x0 == 0.0f && only->m_rect.y0 == 0.0f &&
        only->m_rect.x1 == 0.0f && only->m_rect.y1 == 0.0f) {
        // Kept as it always was: no overlap test against a text never shown.
        MoveX(this, m_size.x * m_factor + MODEL_GAP);
    } else if (only) {
        Spread(MODEL_GAP);
    }
    m_start = m_offset;
    Launch();
}

void AtModelFloat::Tick(float dt) {
    m_elapsed += dt;
    if (m_elapsed > AtCurveDuration(m_spline)) return FrameDestroy(m_frameId);
    float scale = AtCurveEvaluate(AtCurveGet(m_spline, AT_CURVE_SCALE), m_elapsed) * m_factor;
    if (scale < 0.0f) scale = 0.0f;
    float opacity = AtCurveEvaluate(AtCurveGet(m_spline, AT_CURVE_OPACITY), m_elapsed);
    // The spline overshoots: set 0 halfway between its keys at 0.424039 and 0.837391 gives about
    // 1.08.
    opacity = opacity < 0.0f ? 0.0f : opacity > 1.0f ? 1.0f : opacity;
    m_offset.y = m_start.y + AtCurveEvaluate(AtCurveGet(m_spline, AT_CURVE_OFFSET), m_elapsed) * m_factor;
    // Zero opacity or scale ends the text even before the duration has run out.
    if (opacity == 0.0f || scale == 0.0f) return FrameDestroy(m_frameId);
    m_opacity = opacity;
    m_scale = scale;
    FrameSetOpacity(m_frameId, opacity);
    if (m_model) SetModelScale(m_model, scale);
    Update();
    SetFramePos();
}

uint32_t IAt::RisingCount() {
    uint32_t count = 0;
    for (AtFloat* f = Rising().Head(); f; f = Rising().Next(f)) ++count;
    return count;
}

void IAt::RisingProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    AtFloat* text = (AtFloat*)IAt::TextOf(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_DESTROY:
        delete text;
        *hdr->param = 0;
        return;
    case FRAME_MSG_MEASURE:
        if (text) *((const FrameMeasureMsg*)p1)->result = text->Measure();
        return;
    case FRAME_MSG_AFTER_TICK:
        if (text) text->Tick(((const FrameAfterTickMsg*)p1)->smoothed);
        return;
    case FRAME_MSG_CONTENT_BUILD: {
        // A plain text, or no object at all, casts to null and goes straight on to AtBaseProc.
        AtModelFloat* model = dynamic_cast<AtModelFloat*>(text);
        if (model && model->m_model) FrameContentSetModels(hdr->frameId, 1, &model->m_model, CONTENT_LAYER_MODEL);
        AtBaseProc(hdr, p1, p2);
        return;
    }
    default: AtBaseProc(hdr, p1, p2); return;
    }
}

void AtFloatProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId != FRAME_MSG_CREATE) return IAt::RisingProc(hdr, p1, p2);
    ASSERT_TEXT(hdr->param && !*hdr->param, "!*hdr.param");
    const void* record = p1 ? *(const void* const*)p1 : nullptr;
    ASSERT_TEXT(record, "msg.createParam");
    AtFloat* text = new AtFloat(hdr->frameId);
    *hdr->param = (uintptr_t)text;
    // The word is set before Init because Init already creates a child and measures the frame, and
    // messages handled meanwhile look the object up there.
    text->Init(record);
}

void AtModelNumberProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId != FRAME_MSG_CREATE) return IAt::RisingProc(hdr, p1, p2);
    ASSERT_TEXT(hdr->param && !*hdr->param, "!*hdr.param");
    const void* record = p1 ? *(const void* const*)p1 : nullptr;
    ASSERT_TEXT(record, "msg.createParam");
    AtModelNumber* number = new AtModelNumber(hdr->frameId);
    *hdr->param = (uintptr_t)number;
    number->Init(record);
}
