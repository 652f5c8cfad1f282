/*
 * Keeps a scrollable set of rows in step with one agent's attributes. The list frame's record
 * holds just the frame and the agent, while the rows themselves live in a frame list nested in a
 * view and are found again by attribute id. Switching agent or a change of professions clears and
 * refills everything; single attribute notifications add or remove one row. Ids are checked
 * against the attribute table before a row is created, because the row procedure asserts that same
 * limit.
 */
#include "Game/Ui/Game/Attributes/AttribList.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Char/Cli/CharCliStore.h"
#include "Game/Const/ConstAgent.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Game/Attributes/AttribBtn.h"
#include "Game/Ui/Game/GmCharAttribReads.h"
#include "Game/Ui/Game/GmTipCharAttrib.h"

namespace {

constexpr uint32_t VIEW_STYLE = 0x20280;
constexpr uint32_t NAME_STYLE = 0xA0000;
constexpr uint32_t NAME_MOUSE_FLAG = 16;
constexpr uint32_t NAME_COLOR = 0xFFFFEAB8;
constexpr uint32_t NAME_TEXT_FLAGS = 64;
constexpr uint32_t TIP_PLACEMENT = 10, TIP_ALIGN = 3;

// Allocated on create and deleted on destroy. Agent 0 means no agent: the list is empty and
// notifications are ignored.
struct AttribListRec {
    uint32_t frameId;
    uint32_t agent;
};

// Walks from the list to its view, the view's clip frame and the clip's child 0. A missing link
// answers 0, and callers then do nothing.
uint32_t Page(uint32_t listFrame) {
    const uint32_t view = FrameGetChild(listFrame, ATTRIB_LIST_CHILD_VIEW);
    const uint32_t clip = view ? FrameGetChild(view, CTL_VIEW_CHILD_CLIP) : 0;
    return clip ? FrameGetChild(clip, 0) : 0;
}

// Attribute ids reach here from the server through the character client: one past the table is
// logged and gets no row.
bool AttribInTable(uint32_t attrib, const char* operation) {
    if (attrib < CHAR_ATTRIBS) return true;
    LogMsgA(LOG_ERROR, "AttribList %s: attribute %u is past the attribute table", operation, attrib);
    return false;
}

// The result starts at 0, so a list that does not fill it in counts as having no such row.
bool HasRow(uint32_t page, uint32_t attrib) {
    uint32_t frame = 0;
    FrameSendMsg(page, CTL_FRAME_LIST_MSG_GET_FRAME_ID, (void*)(uintptr_t)attrib, &frame);
    return frame != 0;
}

// The attribute id doubles as the item code, which is what lets HasRow and the remove message
// address the row later.
void AddRow(uint32_t page, uint32_t agent, uint32_t attrib) {
    AttribBtnCreate create = {agent, attrib};
    CtlFrameListAddMsg add = {0, attrib, AttribRowProc, &create};
    uint32_t row = 0;
    FrameSendMsg(page, CTL_FRAME_LIST_MSG_ADD_ITEM, &add, &row);
}

void Rebuild(const AttribListRec& list) {
    const uint32_t page = Page(list.frameId);
    if (!page) return;
    // Clearing comes before the agent test so that switching to agent 0 empties the list instead
    // of leaving the former agent's rows.
    FrameSendMsg(page, CTL_FRAME_LIST_MSG_CLEAR, nullptr, nullptr);
    if (!list.agent) return;
    Array<uint32_t> attribs;
    IGmCharAttrib::ReadAttribIds(list.agent, &attribs);
    for (uint32_t i = 0; i < attribs.Count(); ++i)
        if (AttribInTable(attribs[i], "rebuild")) AddRow(page, list.agent, attribs[i]);
}

// Receives every message the list procedure does not handle itself, so unknown ids must fall
// through without effect.
void OnNotification(AttribListRec* list, uint32_t msgId, const void* p1) {
    if (!list->agent || !p1) return;
    const uint32_t page = Page(list->frameId);
    if (!page) return;
    switch (msgId) {
    case UI_MSG_AGENT_ATTRIBUTE_REMOVED: {
        // The payload is two words, the agent and then the attribute. No table check is needed: an
        // id past the table never got a row, so HasRow fails for it.
        const uint32_t* words = (const uint32_t*)p1;
        if (words[0] == list->agent && HasRow(page, words[1]))
            FrameSendMsg(page, CTL_FRAME_LIST_MSG_REMOVE_ITEM, (void*)(uintptr_t)words[1], nullptr);
        break;
    }
    case UI_MSG_ATTRIBUTES_CHANGED: {
        const CharCliNoteAttrib* note = (const CharCliNoteAttrib*)p1;
        // The agent is compared first, so an id past the table is logged just when it concerns the
        // shown agent.
        if (note->agent != list->agent || !note->entry || !AttribInTable(note->entry->attrib, "add")) break;
        // An existing row is left alone; this case exists to add an attribute that had none.
        if (!HasRow(page, note->entry->attrib)) AddRow(page, list->agent, note->entry->attrib);
        break;
    }
    case UI_MSG_AGENT_PROFESSIONS:
        // The payload starts with the agent id. The whole set of attributes is read again instead
        // of being patched.
        if (*(const uint32_t*)p1 == list->agent) Rebuild(*list);
        break;
    default: break;
    }
}

}  // namespace

uint32_t AttribListGetPage(uint32_t listFrame) { return Page(listFrame); }

void AttribListProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    AttribListRec* list = hdr->param ? (AttribListRec*)*hdr->param : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(!*hdr->param, "!*hdr.param");
        list = new AttribListRec{hdr->frameId, 0};
        *hdr->param = (uintptr_t)list;
        CtlViewFrameDesc page = {0, CtlFrameListProc, nullptr};
        FrameCreate(hdr->frameId, VIEW_STYLE, ATTRIB_LIST_CHILD_VIEW, UiCtlViewProc, &page, nullptr);
        // The agent is still 0 here, so this leaves an empty list; rows arrive with the first
        // ATTRIB_LIST_MSG_SHOW_AGENT.
        Rebuild(*list);
        FrameSubscribeMsg(hdr->frameId, UI_MSG_AGENT_ATTRIBUTE_REMOVED);
        FrameSubscribeMsg(hdr->frameId, UI_MSG_ATTRIBUTES_CHANGED);
        FrameSubscribeMsg(hdr->frameId, UI_MSG_AGENT_PROFESSIONS);
        break;
    }
    case FRAME_MSG_DESTROY:
        delete list;
        *hdr->param = 0;
        break;
    case ATTRIB_LIST_MSG_SHOW_AGENT: {
        const uint32_t agent = (uint32_t)(uintptr_t)p1;
        // Showing the same agent again keeps the existing rows. Unlike the attribute window, the
        // list accepts agent 0, which empties it.
        if (list && agent != list->agent) {
            list->agent = agent;
            Rebuild(*list);
        }
        return;
    }
    case FRAME_MSG_MEASURE: {
        const FrameMeasureMsg& m = *(const FrameMeasureMsg*)p1;
        uint32_t view = FrameGetChild(hdr->frameId, ATTRIB_LIST_CHILD_VIEW);
        // The list wants exactly the size its view wants; without a view the caller's result is
        // left untouched.
        if (m.result && view) {
            MathVec2 offer = {m.availW, m.availH};
            FrameGetDesiredSize(m.result, view, &offer);
        }
        return;
    }
    default:
        // Notifications still reach FrameDefProc afterwards, unlike the show and measure messages,
        // which return.
        if (list) OnNotification(list, hdr->msgId, p1);
        break;
    }
    FrameDefProc(hdr, p1, p2);
}

// A row does its work at creation and keeps no record; agent and attribute are handed on to the
// buttons, the level and the tip.
void AttribRowProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CREATE) {
        // On create, p1 points to the slot holding the parameter pointer, hence the double
        // indirection.
        const AttribBtnCreate* create = p1 ? *(const AttribBtnCreate* const*)p1 : nullptr;
        ASSERT_TEXT(create, "msg.createParam");
        ASSERT_TEXT(create->attrib < CHAR_ATTRIBS, "createParam.attrib < (unsigned)CHAR_ATTRIBS");
        AttribBtnCreate params = *create;
        const uint32_t row = hdr->frameId;
        FrameCreate(row, 0, ATTRIB_ROW_CHILD_DEC, AttribBtnDecProc, &params, u"BtnDec");
        FrameCreate(row, 0, ATTRIB_ROW_CHILD_INC, AttribBtnIncProc, &params, u"BtnInc");
        FrameCreate(row, 0, ATTRIB_ROW_CHILD_LEVEL, AttribLevelProc, &params, u"Level");
        const uint32_t name = FrameCreate(row, NAME_STYLE, ATTRIB_ROW_CHILD_NAME, CtlTextProc, nullptr, u"Name");
        FrameSetMouseFlags(name, NAME_MOUSE_FLAG, 0);
        // Message 89 takes the colour by address, while message 90 takes its flags by value.
        const uint32_t color = NAME_COLOR;
        CtlSendMsg89(name, (uintptr_t)&color);
        CtlSendMsg90(name, NAME_TEXT_FLAGS);
        CtlTextSetCodedText(name, TextCode(ConstAttribGetName(params.attrib)));
        GmTipCharAttribCreate tip = {params.agent, params.attrib};
        FrameSetTip(name, 0, GmTipCharAttribProc, &tip, sizeof(tip));
        MathVec2 offset = {0.0f, 0.0f};
        FrameSetTipPlacement(name, TIP_PLACEMENT, TIP_ALIGN, &offset);
        FrameApplyForm(row, u"Attributes-ListItem");
    }
    FrameDefProc(hdr, p1, p2);
}
