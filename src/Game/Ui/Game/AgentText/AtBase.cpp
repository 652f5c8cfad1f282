/*
 * Turns an agent's world position into a screen position for its text and answers the draw and
 * pointer messages of the text's frame. Update runs the chain: Project fills m_screenPos or hides
 * the text, PlaceRect builds m_rect and m_pos around that point, and m_pos is then corrected for
 * child 0. SetFramePos is a separate step because a placement group may still move m_pos after
 * Update. The pointer handlers act only on texts with AT_FLAG_CLICKABLE, and m_flags also selects
 * the anchor and the edge behaviour.
 */
#include "Game/Ui/Game/AgentText/AtBase.h"

#include "Base/Rtl/Err.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrTransform.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Ui/Game/AgentText/AtInternal.h"

namespace {

// Units above the model's top (the world's z points down, so raising subtracts).
constexpr float HEAD_RISE = 12.0f;
constexpr float ABOVE_RISE = 28.0f;
constexpr float ABOVE_BANG_RISE = 50.0f;
constexpr float BODY_HEIGHT = 0.75f;
constexpr float FEET_DROP = 2.0f;
// The frame-measured kinds' padding on each side, and the hit margin of a tag's name.
constexpr float MEASURE_PAD = 3.0f;
constexpr float HIT_MARGIN = 10.0f;

// The desired sizes are asked without a bound (a component of 0).
constexpr MathVec2 UNBOUNDED = {0.0f, 0.0f};

constexpr uint32_t CHILD_NAME = 0;
constexpr uint32_t CHILD_DESCRIPTION = 1;

MathVec2 ScreenSize(uint32_t frameId) {
    MathVec2 size = {0.0f, 0.0f};
    FrameGetPlacement(FrameGetParent(frameId), nullptr, &size, nullptr, nullptr);
    return size;
}

void OnBuild(const FrameMsgHdr* hdr, const FrameContentBuildMsg* msg) {
    AtBase* text = IAt::TextOf(hdr);
    if (!text || !(text->m_flags & AT_FLAG_BACKGROUND)) return;
    HGrMaterial material = IAt::BackgroundMaterial(text->m_flags & AT_FLAG_HIGHLIGHT ? 1 : 0);
    if (!material) return;
    const MathRect rect = {0.0f, 0.0f, msg->clientW, msg->clientH};
    FrameContentAddMaterial(hdr->frameId, &rect, material, {1.0f, 1.0f}, {0.0f, 0.0f}, 0, nullptr);
}

void OnHitTest(const FrameMsgHdr* hdr, const FrameHitTestMsg* msg) {
    const uint32_t description = FrameGetChild(hdr->frameId, CHILD_DESCRIPTION);
    if (!description || !FrameIsShown(description)) return;
    // Only the name line takes the pointer once a description makes the tag taller: the point
    // is measured from the top-left corner (hit points come from the bottom-left).
    MathVec2 name = {0.0f, 0.0f};
    FrameGetDesiredSize(&name, FrameGetChild(hdr->frameId, CHILD_NAME), &UNBOUNDED);
    // With h 60 and y 50 the point is 10 below the top, and a name 14 high accepts it because 10
    // <= 14 + 10; y 20 gives 40 and misses.
    const float fromTop = msg->h - msg->y;
    const bool inside = msg->x <= name.x + HIT_MARGIN && fromTop <= name.y + HIT_MARGIN;
    if (msg->result) *msg->result = inside ? 1 : 0;
}

void OnClick(const AtBase* text, const FrameMouseMsg* msg) {
    if (!AvValidate(text->m_agent) || msg->button != FRAME_BUTTON_LEFT) return;
    uint32_t flags = AT_SELECT_FLAG_DUE_TO_CLICK;
    if (msg->source & FRAME_POINTER_DOUBLE_CLICK) flags |= AT_SELECT_FLAG_DBL_CLICK;
    // The pair lives on the stack, so a receiver has to copy what it wants to keep.
    uint32_t select[2] = {flags, text->m_agent};
    FrameBroadcastMsg(AT_UI_MSG_GAME_SELECT, select, nullptr);
}

}  // namespace

AtBase::AtBase(uint32_t frameId) : m_frameId(frameId) {}

AtBase::~AtBase() = default;

bool AtBase::Project() {
    if (!AvValidate(m_agent)) {
        Hide();
        return false;
    }
    float pos[3];
    AvGetPosition(m_agent, pos);
    const float height = AvGetHeight(m_agent);
    // The first anchor flag set wins, in the order head, above, body. For a height of 70, head
    // raises by 82, above by 98 or 120, and body by 64.5; with no flag the point sinks 2 below the
    // agent's position.
    if (m_flags & AT_FLAG_ANCHOR_HEAD) pos[2] -= height + HEAD_RISE;
    else if (m_flags & AT_FLAG_ANCHOR_ABOVE) pos[2] -= height + (AvCharHasBang(m_agent) ? ABOVE_BANG_RISE : ABOVE_RISE);
    else if (m_flags & AT_FLAG_ANCHOR_BODY) pos[2] -= height * BODY_HEIGHT + HEAD_RISE;
    else pos[2] += FEET_DROP;
    MathVec3 point = {pos[0], pos[1], pos[2]};
    GrTransformPoints(GR_TRANSFORM_VIEW, false, 1, &point);
    GrTransformPoints(GR_TRANSFORM_PROJECTION, false, 1, &point);
    float x = point.x, y = point.y;
    // After the projection z holds the perspective divisor, so x and y mean nothing on screen
    // until divided by it.
    const float w = point.z;
    if (!(m_flags & AT_FLAG_EDGE)) {
        // Written as a negation so that a NaN divisor hides the text too.
        if (!(w > 0.0f)) {
            Hide();
            return false;
        }
        x /= w;
        y /= w;
        if (x < -1.0f || x > 1.0f || y < -1.0f || y > 1.0f) {
            Hide();
            return false;
        }
    } else {
        // A divisor of 0 is replaced by 1 to avoid dividing by zero; the clamp below then brings
        // the point onto the screen.
        const float d = w != 0.0f ? w : 1.0f;
        x /= d;
        y /= d;
        if (w < 0.0f) {  // behind the camera: mirrored, and onto the bottom edge
            // Dividing by a negative w swapped the sides: x 2 with w -4 became -0.5 and returns to
            // 0.5, the side it lies on. A y below -1 is caught by the clamp, so the text ends on
            // the bottom edge either way.
            x = -x;
            y = -y;
            if (y >= -1.0f) y = -1.0f;
        }
        x = x < -1.0f ? -1.0f : x > 1.0f ? 1.0f : x;
        y = y < -1.0f ? -1.0f : y > 1.0f ? 1.0f : y;
    }
    // This is also the first appearance of a rising text, which Launch hid until its first tick.
    if (m_flags & AT_FLAG_HIDDEN) Show();
    const MathVec2 ndc = {x, y};
    FrameNdcToClient(&m_screenPos, FrameGetParent(m_frameId), &ndc);
    return true;
}

void AtBase::PlaceRect(const MathVec2& size) {
    const float cx = m_screenPos.x + m_offset.x, cy = m_screenPos.y + m_offset.y;
    m_rect = {cx - size.x * 0.5f, cy - size.y * 0.5f, cx + size.x * 0.5f, cy + size.y * 0.5f};
    const MathVec2 screen = ScreenSize(m_frameId);
    float dx = 0.0f;
    // The right edge is tested first, and one pixel stays free: on a screen 800 wide, 760..820
    // moves by -21 to 739..799.
    if (m_rect.x1 > screen.x - 1.0f) dx = screen.x - 1.0f - m_rect.x1;
    else if (m_rect.x0 < 1.0f) dx = 1.0f - m_rect.x0;
    m_rect.x0 += dx;
    m_rect.x1 += dx;
    if (m_flags & AT_FLAG_EDGE) {
        float dy = 0.0f;
        if (m_rect.y1 > screen.y - 1.0f) dy = screen.y - 1.0f - m_rect.y1;
        else if (m_rect.y0 < 1.0f) dy = 1.0f - m_rect.y0;
        m_rect.y0 += dy;
        m_rect.y1 += dy;
    }
    m_pos = {m_rect.x0, m_rect.y0};
}

bool AtBase::Update() {
    if (!Project()) return false;
    PlaceRect(IAt::MeasuredSize(m_frameId));
    // Child 0 keeps its place when further children (description lines) make the frame
    // taller than it.
    if (const uint32_t child = FrameGetChild(m_frameId, CHILD_NAME)) {
        MathVec2 own = {0.0f, 0.0f}, first = {0.0f, 0.0f};
        FrameGetDesiredSize(&own, m_frameId, &UNBOUNDED);
        FrameGetDesiredSize(&first, child, &UNBOUNDED);
        // y grows upwards and m_pos is the lower-left corner, so a frame 40 high with a child 0 of
        // 16 starts 24 lower. m_rect still covers child 0 alone, and that is what the stacking
        // compares.
        m_pos.y -= (own.y + MEASURE_PAD) - (first.y + MEASURE_PAD);
    }
    return true;
}

void AtBase::SetFramePos() { FrameSetPos(m_frameId, &m_pos); }

void AtBase::Hide() {
    // Project calls this on every pass for an off-screen text; the flag limits FrameShow to the
    // actual change.
    if (m_flags & AT_FLAG_HIDDEN) return;
    m_flags |= AT_FLAG_HIDDEN;
    FrameShow(m_frameId, false);
}

void AtBase::Show() {
    m_flags &= ~AT_FLAG_HIDDEN;
    FrameShow(m_frameId, true);
}

MathVec2 IAt::MeasuredSize(uint32_t frameId) {
    const uint32_t child = FrameGetChild(frameId, CHILD_NAME);
    MathVec2 size = {0.0f, 0.0f};
    FrameGetDesiredSize(&size, child ? child : frameId, &UNBOUNDED);
    return {size.x + 2.0f * MEASURE_PAD, size.y + 2.0f * MEASURE_PAD};
}

AtBase* IAt::TextOf(const FrameMsgHdr* hdr) { return hdr->param ? (AtBase*)*hdr->param : nullptr; }

void AtBaseProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CONTENT_BUILD: OnBuild(hdr, (const FrameContentBuildMsg*)p1); return;
    case FRAME_MSG_HIT_TEST_CLIENT: {
        const AtBase* text = IAt::TextOf(hdr);
        if (text && (text->m_flags & AT_FLAG_CLICKABLE)) OnHitTest(hdr, (const FrameHitTestMsg*)p1);
        return;
    }
    case FRAME_MSG_MOUSE_DOWN: {
        const AtBase* text = IAt::TextOf(hdr);
        if (text && (text->m_flags & AT_FLAG_CLICKABLE)) OnClick(text, (const FrameMouseMsg*)p1);
        return;
    }
    case FRAME_MSG_MOUSE_FOCUS: {
        const AtBase* text = IAt::TextOf(hdr);
        if (!text || !(text->m_flags & AT_FLAG_CLICKABLE) || !AvValidate(text->m_agent)) return;
        const uintptr_t entered = (uintptr_t)p1;
        FrameBroadcastMsg(AT_UI_MSG_HOVER_AGENT, (void*)(uintptr_t)(entered ? text->m_agent : 0), nullptr);
        return;
    }
    default: FrameDefProc(hdr, p1, p2); return;
    }
}
