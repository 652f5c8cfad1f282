// The attribute tooltip: what one attribute of one agent is at, what lowering it gives back
// and what raising it costs, kept current with the character client's attribute
// notifications. The attribute panel installs it on its rows. Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Engine/Frame/Frame.h"

// The frame class (on the game's tip panel, UiCtlTipProc); create parameter
// GmTipCharAttribCreate (required, "data.createParam"); the attribute must be below
// CHAR_ATTRIBS ("m_attrib < (unsigned)CHAR_ATTRIBS"). Child 0 is the text; the style bits
// below pick its lines.
void GmTipCharAttribProc(const FrameMsgHdr* hdr, void* p1, void* p2);
struct GmTipCharAttribCreate {
    uint32_t agent;
    uint32_t attrib;
};
constexpr uint32_t GM_TIP_CHAR_ATTRIB_STYLE_LEVEL = 0x1000;
constexpr uint32_t GM_TIP_CHAR_ATTRIB_STYLE_LOWER = 0x2000;
constexpr uint32_t GM_TIP_CHAR_ATTRIB_STYLE_RAISE = 0x4000;
constexpr float GM_TIP_CHAR_ATTRIB_MAX_WIDTH = 400.0f;

// The tooltip's coded text for the style's lines, into buffer (emptied first). Without any of
// the three lines: the attribute's name and description.
const char16_t* GmTipCharAttribBuildText(Array<char16_t>* buffer, uint32_t style, uint32_t agent, uint32_t attrib);

// Text ids the lines use.
constexpr uint32_t GM_TIP_CHAR_ATTRIB_TEXT_SEPARATOR = 2;
constexpr uint32_t GM_TIP_CHAR_ATTRIB_TEXT_LEVEL = 707;        // the level without bonus
constexpr uint32_t GM_TIP_CHAR_ATTRIB_TEXT_LEVEL_BONUS = 708;  // base and current differ
constexpr uint32_t GM_TIP_CHAR_ATTRIB_TEXT_LOWER = 709;
constexpr uint32_t GM_TIP_CHAR_ATTRIB_TEXT_LOWER_LOCKED = 710;  // not in the field yet
constexpr uint32_t GM_TIP_CHAR_ATTRIB_TEXT_RAISE = 711;
constexpr uint32_t GM_TIP_CHAR_ATTRIB_TEXT_RAISE_SHORT = 712;  // the points missing
