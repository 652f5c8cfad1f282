// The attribute list: one agent's attributes (the player's character or a hero) as rows of
// name, level and the two rank buttons. The deck builder places it in its side pane and
// tells it which agent to show. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The list (no create parameter): a game view whose page is a frame list of rows, item code
// = attribute id. Message ATTRIB_LIST_MSG_SHOW_AGENT (p1 = agent id) shows an agent; rows
// follow the character client's notifications for the shown agent only.
void AttribListProc(const FrameMsgHdr* hdr, void* p1, void* p2);
constexpr uint32_t ATTRIB_LIST_MSG_SHOW_AGENT = 85;
constexpr uint32_t ATTRIB_LIST_STYLE_NO_PANEL_ART = 0x1000;
constexpr uint32_t ATTRIB_LIST_CHILD_VIEW = 0;

// A row (create parameter AttribBtnCreate, required "msg.createParam"; the attribute below
// CHAR_ATTRIBS, "createParam.attrib < (unsigned)CHAR_ATTRIBS"), with the form
// "Attributes-ListItem".
void AttribRowProc(const FrameMsgHdr* hdr, void* p1, void* p2);
enum : uint32_t {
    ATTRIB_ROW_CHILD_DEC = 0,
    ATTRIB_ROW_CHILD_INC = 1,
    ATTRIB_ROW_CHILD_LEVEL = 2,
    ATTRIB_ROW_CHILD_NAME = 3,
};

// The list's page (the frame list inside the view).
uint32_t AttribListGetPage(uint32_t listFrame);
