// What the member entries share: their child codes, the messages to their agent name
// control, and the stacking of their children. Game thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"
#include "Engine/Frame/Frame.h"

namespace IPtMember {

constexpr uint32_t CHILD_NAME = 0;
constexpr uint32_t ENTRY_STYLE_MASK = 0x7FFF;
constexpr uint32_t CHILD_STYLE = 0x300;
constexpr uint32_t MOUSE_ENABLED = 17;

// The agent name control's messages and its click.
constexpr uint32_t NAME_MSG_PRESENT = 86;   // p1 0: the player is absent
constexpr uint32_t NAME_MSG_PLAYER = 87;    // p1 player id
constexpr uint32_t NAME_MSG_SELECTED = 88;  // p1 non-zero: selected look
constexpr uint32_t NAME_NOTIFY_CLICK = 7;   // p1 = the selected state wanted

// One step of an entry's stacking: an inset of the left edge, or a child placed with flags.
struct Step {
    uint32_t child;  // child code; ignored for an inset
    uint32_t placeFlags;
    uint32_t measureFlags;
    float leftInset;  // non-zero: an inset, no child
};

// Places the shown children of the steps in the client size, or, when measure is given,
// writes the size they occupy for the offered width.
void LayOut(uint32_t frame, const Step* steps, uint32_t count, float w, float h, MathVec2* measure);
// Frame messages 12, 55 and 56 for an entry whose children follow the steps; false for any
// other message.
bool EntryFrameMsg(const FrameMsgHdr* hdr, void* p1, const Step* steps, uint32_t count);
// The name control, its create parameter the agent id (0: none).
uint32_t CreateName(uint32_t entry, uint32_t style, uint32_t agentId);

}  // namespace IPtMember
