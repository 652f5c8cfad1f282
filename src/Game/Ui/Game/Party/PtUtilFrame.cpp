// The shared party window pieces that speak to frames.
#include "Game/Ui/Game/Party/PtUtil.h"

#include <algorithm>
#include <cmath>

#include "Base/Rtl/Err.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"

namespace {

constexpr uint32_t PT_ROSTER_CODES[] = {0x1000011B, 0x1000011C, 0x1000011D, 0x1000011E,
                                        0x1000011F, 0x10000123, 0x10000128, 0x10000132};
constexpr uint32_t PT_FRAME_STYLE_COMPACT = 0x1000;
constexpr float PT_AGENT_NAME_COARSE_EXTRA = 4.0f;

FrameProc s_agentNameBase = nullptr;
FrameProc s_partyEntryName = nullptr;

}  // namespace

void PtSubscribeRosterNotifications(uint32_t frame) {
    for (uint32_t code : PT_ROSTER_CODES) FrameSubscribeMsg(frame, code);
}

uint32_t PtGetAgentNameStyle(uint32_t frame) {
    uint32_t style = 0x468000;
    if (FrameTestStyles(frame, PT_FRAME_STYLE_COMPACT)) style += 0x1000;
    if (FrameTestStyles(frame, 0x2000)) style += 0x100000;
    if (FrameTestStyles(frame, 0x4000)) style += 0x200000;
    return style;
}

void PtAgentNameSetBaseProc(FrameProc proc) { s_agentNameBase = proc; }
void PtPartyEntrySetNameProc(FrameProc proc) { s_partyEntryName = proc; }
FrameProc PtPartyEntryGetNameProc() { return s_partyEntryName ? s_partyEntryName : FrameDefProc; }

void PtAgentNameProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = s_agentNameBase; return;
        case FRAME_MSG_MEASURE: {
            FrameDefProc(hdr, p1, p2);
            MathVec2* size = ((const FrameMeasureMsg*)p1)->result;
            // A screen coarser than the frame units rounds the control's parts to whole pixels;
            // the extra height leaves room for that rounding.
            if (FrameGetPixelUnit() > 1.0f) size->y += PT_AGENT_NAME_COARSE_EXTRA;
            size->y = FrameSnapValue(size->y);
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void PtResizeWindow(uint32_t frame, float minWidth, float minHeight) {
    FrameSetDefSize(frame, (uint32_t)std::lround(minWidth), (uint32_t)std::lround(minHeight));
    MathVec2 offset{}, size{}, parentSize{};
    uint32_t anchors = 0;
    FrameGetPlacement(frame, &offset, &size, &parentSize, &anchors);
    if (size.x <= 0) return;
    MathVec2 desired{};
    const MathVec2 limit = {size.x, 0.0f};
    FrameGetDesiredSize(&desired, frame, &limit);
    const MathVec2 wanted = {std::max(desired.x, minWidth), std::max(desired.y, minHeight)};
    FrameSetSize(frame, &wanted);
}

void PtMeasureBody(uint32_t frame, const void* measureMsg) {
    uint32_t child = 0;
    for (uint32_t code = 0; code < 3 && !child; ++code) child = FrameGetChild(frame, code);
    ASSERT_TEXT(child, "childFrame");
    const FrameMeasureMsg* measure = (const FrameMeasureMsg*)measureMsg;
    const MathVec2 limit = {measure->availW, measure->availH};
    FrameGetDesiredSize(measure->result, child, &limit);
}
