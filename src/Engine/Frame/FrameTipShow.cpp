// Showing tooltips: the tip frame is built from the record of the frame under the pointer
// and placed against it; the setters rebuild or move a shown tip at once.

#include <cstring>

#include "Base/Rtl/Err.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTipInternal.h"
#include "Engine/Frame/FrameTree.h"

namespace {

using namespace IFrame;

FrameTipState& s_tip = FrameTipGetState();

FrameTipRecord* RecordOf(Frame* frame) {
    if (!frame->tip.m_tip) frame->tip.m_tip = new FrameTipRecord;
    return frame->tip.m_tip;
}

// Puts the tip frame at the owner's point that the placement flags pick, the tip's point
// that the alignment flags pick on it; y grows upwards.
void Place() {
    ASSERT_TEXT(s_tip.active, "this == s_active");
    FrameTipRecord* record = s_tip.active->tip.m_tip;
    ASSERT_TEXT(record, "m_tip");
    Frame* tip = FrTipFrame();
    if (!tip) return;
    uint32_t tipId = s_tip.tipFrameId;
    MathVec2 size = FrameDesiredSize(tip, {0.0f, 0.0f});
    if (!s_tip.active || FrTipFrame() != tip) return;  // the measuring handler changed the tip
    const MathRect& owner = s_tip.active->rect.m_outer;
    uint32_t place = record->placementFlags, align = record->alignFlags;
    float x = (place & FRAME_TIP_LEFT) ? owner.x0 : (place & FRAME_TIP_RIGHT) ? owner.x1 : (owner.x0 + owner.x1) / 2;
    float y = (place & FRAME_TIP_BOTTOM) ? owner.y0 : (place & FRAME_TIP_TOP) ? owner.y1 : (owner.y0 + owner.y1) / 2;
    if (!(align & FRAME_TIP_LEFT)) x -= (align & FRAME_TIP_RIGHT) ? size.x : size.x / 2;
    if (!(align & FRAME_TIP_BOTTOM)) y -= (align & FRAME_TIP_TOP) ? size.y : size.y / 2;
    MathVec2 pos = {x + record->offset.x, y + record->offset.y};
    FrameSetRect(tipId, &pos, &size);
}

void Show() {
    ASSERT_TEXT(s_tip.active, "this == s_active");
    Frame* owner = s_tip.active;
    FrameTipRecord* record = owner->tip.m_tip;
    if (!record || !record->proc) return;
    uint32_t veto = 0;
    uint32_t ownerId = FrameGetParentRecord(owner) ? owner->msg.m_id : 0;
    FrameTipShowMsg msg = {ownerId, record->proc, record->param, &veto};
    FrameBroadcast(FRAME_MSG_TIP_SHOW, &msg, nullptr);
    // A subscriber may have vetoed, or changed the tooltip or its owner meanwhile.
    if (veto || s_tip.active != owner || owner->tip.m_tip != record || !record->proc || FrTipFrame()) return;
    Frame* tip = FrameCreateOnRecord(FrameGetRoot(), record->style | FRAME_STYLE_POPUP, FRAME_CHILD_CODE_TOOLTIP,
                                     record->proc, const_cast<void*>(record->param), nullptr);
    ASSERT_TEXT(tip, "frame");
    uint32_t tipId = tip->msg.m_id;
    if (FrameFromIdOrNull(tipId) != tip) return;  // it closed itself while being made
    // Pointer searches never find the tip frame itself.
    tip->mouse.m_flags = 0;
    s_tip.tipFrame = tip;
    s_tip.tipFrameId = tipId;
    if (s_tip.active == owner) Place();
}

bool IsShown(const Frame* owner) { return owner == s_tip.active && FrTipFrame(); }

}  // namespace

void FrTipHover(Frame* frame) {
    if (frame == s_tip.active) return;
    Frame* tip = FrTipFrame();
    // The pointer is over the tip itself (a part of it that takes hover).
    if (tip && FrameIsAncestorRecord(tip, frame)) return;
    FrTipFreeFrame();
    s_tip.active = frame;
    if (!frame) return;
    ASSERT_TEXT(FrameFromIdOrNull(frame->msg.m_id) == frame, "CMsg::Validate(id)");
    Show();
}

void FrameSetTip(uint32_t frameId, uint32_t style, FrameProc proc, const void* param, uint32_t createBytes) {
    ASSERT_TEXT(frameId, "frameId");
    Frame* frame = FrameFromId(frameId);
    ASSERT_TEXT(proc, "frameProc");
    ASSERT_TEXT(!createBytes || param, "!createBytes || createParam");
    // The shown tip frame may hold the old parameter: it goes before the record changes.
    bool shown = IsShown(frame);
    if (shown) FrTipFreeFrame();
    FrameTipRecord* record = RecordOf(frame);
    record->style = style;
    record->proc = proc;
    record->createBytes = createBytes;
    if (createBytes) {
        record->copy.assign((const uint8_t*)param, (const uint8_t*)param + createBytes);
        record->param = record->copy.data();
    } else {
        record->param = param;
    }
    if (shown && s_tip.active == frame) Show();
}

void FrameSetTipPlacement(uint32_t frameId, uint32_t placementFlags, uint32_t alignFlags, const MathVec2* offset) {
    ASSERT_TEXT(frameId, "frameId");
    Frame* frame = FrameFromId(frameId);
    FrameTipRecord* record = RecordOf(frame);
    record->placementFlags = placementFlags;
    record->alignFlags = alignFlags;
    record->offset = offset ? *offset : MathVec2{0.0f, 0.0f};
    if (IsShown(frame)) Place();
}

void FrameClearTip(uint32_t frameId) {
    ASSERT_TEXT(frameId, "frameId");
    Frame* frame = FrameFromId(frameId);
    FrameTipRecord* record = frame->tip.m_tip;
    if (!record) return;
    if (IsShown(frame)) FrTipFreeFrame();
    record->style = 0;
    record->proc = nullptr;
    record->param = nullptr;
    record->createBytes = 0;
    record->copy.clear();
}

bool FrameIsTipActive(uint32_t frameId) {
    ASSERT_TEXT(frameId, "frameId");
    FrameTipRecord* record = FrameFromId(frameId)->tip.m_tip;
    return record && record->proc;
}
