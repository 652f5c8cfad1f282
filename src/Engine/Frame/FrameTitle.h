// Title bars and the other non-client parts: a frame whose hit-test answers name elements
// other than its client area gets window behaviour here (a caption that moves it, borders
// and corners that resize it, a close box and a toggle box, resize cursors, and state
// messages so it can draw pressed and hovered parts). The same part keeps each frame's
// title and hot-key texts, decoded from coded text by the text service. Interactive thread
// only.
#pragma once

#include <cstdint>

#include "Engine/Frame/FrameTypes.h"

// Titles and hot-key texts. The setters take coded text ("text": not null), keep a copy
// and ask the text service to decode it; the frame's content layers 2 and 3, where these
// texts are drawn, are rebuilt when the decoded text arrives. The getters give the decoded
// text, or the empty text while it is not decoded yet (or the frame has none).
// FrameGetTitle is fatal for a frame that has a hot-key text but never got a title
// ("ptr->title.Count()"). The texts returned stay valid until the frame's next title call
// or its end.
void FrameSetTitle(uint32_t frameId, const char16_t* codedText);
void FrameSetHotkeyText(uint32_t frameId, const char16_t* codedText);
const char16_t* FrameGetTitle(uint32_t frameId);
const char16_t* FrameGetHotkeyText(uint32_t frameId);

// The elements a frame's hit-test answer names (on-screen directions).
enum FrameElement : uint32_t {
    FRAME_ELEMENT_NONE = 0,
    FRAME_ELEMENT_CLIENT = 1,
    FRAME_ELEMENT_CLOSE = 2,  // a release over it closes the frame
    FRAME_ELEMENT_SIZE_TOPLEFT = 4,
    FRAME_ELEMENT_SIZE_TOPRIGHT = 5,
    FRAME_ELEMENT_SIZE_BOTTOMRIGHT = 6,
    FRAME_ELEMENT_SIZE_BOTTOMLEFT = 7,
    FRAME_ELEMENT_SIZE_TOP = 8,
    FRAME_ELEMENT_SIZE_RIGHT = 9,
    FRAME_ELEMENT_SIZE_BOTTOM = 10,
    FRAME_ELEMENT_SIZE_LEFT = 11,
    FRAME_ELEMENT_CAPTION = 12,  // a drag moves the frame
    FRAME_ELEMENT_TOGGLE = 13,   // a release flips FRAME_ANCHOR_KEEP_20 of its position
    FRAME_ELEMENTS
};

// Set while the frame is moved or resized from its non-client parts (before the begin
// message, cleared before the end message).
constexpr uint32_t FRAME_STATE_MOVING = FRAME_STATE_TITLE_A;
constexpr uint32_t FRAME_STATE_SIZING = FRAME_STATE_TITLE_B;

// p1 of FRAME_MSG_NONCLIENT_STATE: the pressed and the hovered element changed. changed
// holds 1 << old and 1 << new of each of the two that changed.
struct FrameNonclientStateMsg {
    uint32_t source;  // FRAME_POINTER_* bits of the pointer event
    uint32_t changed;
    uint32_t clickElement;
    uint32_t trackElement;
};

// p1 of FRAME_MSG_NONCLIENT_TOGGLE.
struct FrameNonclientToggleMsg {
    uint32_t frameId;
    uint32_t value;  // the new FRAME_ANCHOR_KEEP_20 bit, 0 or 1
};
