// The shared party window pieces that speak to frames.
#include "Game/Ui/Game/Party/PtUtil.h"

#include "Engine/Frame/Frame.h"

namespace {

constexpr uint32_t PT_ROSTER_CODES[] = {0x1000011B, 0x1000011C, 0x1000011D, 0x1000011E,
                                        0x1000011F, 0x10000123, 0x10000128, 0x10000132};
constexpr uint32_t PT_FRAME_STYLE_COMPACT = 0x1000;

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
