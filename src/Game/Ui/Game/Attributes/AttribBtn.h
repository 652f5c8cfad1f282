// The attribute row's parts: the rank buttons that lower or raise an attribute one rank and
// carry the points the step refunds or costs, their drawing, and the level figure. The rules
// about points live in the character client; a button only decides when a step may be asked
// for. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

struct CharCliAttribEntry;

// Create parameter of the button and of the level figure (required, "msg.createParam").
struct AttribBtnCreate {
    uint32_t agent;
    uint32_t attrib;
};

// The rank buttons: child 0 an inner button (CtlBtnProc with AttribBtnArtProc) whose click
// asks the character client for the step.
void AttribBtnDecProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void AttribBtnIncProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The inner button's drawing; the frame's user data is the image row (0 lower, 1 raise).
void AttribBtnArtProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The level figure: the effective level coloured against the invested rank.
void AttribLevelProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// What a rank button shows for an attribute state. Lowering: shown above rank 0, enabled in
// an outpost or once the game is ready. Raising: shown while the rank can rise, enabled with
// points enough unless the mission forbids raising in the field.
struct AttribBtnState {
    bool shown;
    bool enabled;
    uint32_t points;  // the label's number: the refund or the cost
};
struct AttribBtnWorld {
    int32_t pointsAvailable;
    bool onOutpost;
    bool gameReady;
    uint32_t missionFlags;
};
AttribBtnState AttribBtnGetState(bool increase, const CharCliAttribEntry& entry, const AttribBtnWorld& world);
constexpr uint32_t ATTRIB_MISSION_FLAG_NO_FIELD_RAISE = 0x40000;

// The picture of a button in the shared 4 x 2 image list: state + 4 x row, state 3 disabled,
// 2 pushed, 1 hot (mouse or keyboard focus), 0 otherwise.
uint32_t AttribBtnArtGetImage(uint32_t row, bool enabled, bool pushed, bool hot);
// The label's colour and the shift of its 32 x 32 box.
struct AttribBtnLabel {
    uint32_t color;
    float dx, dy;
};
AttribBtnLabel AttribBtnArtGetLabel(uint32_t row, bool enabled, bool pushed, bool hot);
constexpr uint32_t ATTRIB_BTN_ART_FILE = 109042;  // 128 x 64: two rows of four 32 x 32 pictures

// The level figure's colour: below the invested rank, above it, or equal.
uint32_t AttribLevelGetColor(int32_t level, uint32_t rank);
constexpr uint32_t ATTRIB_LEVEL_COLOR_LOW = 0xFFE65046;
constexpr uint32_t ATTRIB_LEVEL_COLOR_HIGH = 0xFF4BB3F6;
constexpr uint32_t ATTRIB_LEVEL_COLOR_EVEN = 0xFFF0F0F0;
constexpr uint32_t ATTRIB_TEXT_NUMBER = 4;  // the labels and the figure: text 4 with a number
