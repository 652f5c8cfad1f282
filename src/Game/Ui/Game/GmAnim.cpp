/*
 * Runs a popup table of agents' animations: four captions and a divider over a scrolling list with
 * one row per agent id. MonitorCreate builds the frames and subscribes to the two monitor
 * messages. OnRecord finds or adds the agent's row and passes the record on to it, where SetTexts
 * fills the four cells; OnRemove drops the row. Window and rows each keep a small heap object in
 * their frame's parameter slot, made on create and deleted on destroy. Captions and cells both
 * take their places from GM_ANIM_COLUMNS.
 */
#include "Game/Ui/Game/GmAnim.h"

#include <algorithm>

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTitle.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "Game/Ui/Controls/UiCtlSkin.h"

// Indexed by the row's child code and by caption number alike, so the order here, in CAPTIONS and
// in the child enums must agree. At a width of 1000 the columns start at 0, 100, 450 and 625.
const GmAnimColumn GM_ANIM_COLUMNS[GM_ANIM_ROW_CHILDREN] = {
    {0.0f, 0.085f}, {0.1f, 0.335f}, {0.45f, 0.16f}, {0.625f, 1.0f - 0.61f}};

namespace {

constexpr uint32_t TEXT_LITERAL = 8, TEXT_NUMBER = 4;
constexpr uint32_t CAPTION_STYLE = 0x80300, CHILD_STYLE = 0x300, VIEW_STYLE = 0x20300;
constexpr uint32_t CAPTION_COLOUR = 0xFF80FFFF, ROW_COLOUR = 0xFFFFFFFF;
constexpr uint32_t TEXT_FLAGS = 8;
constexpr uint32_t DIALOG_CLASS = 25;
constexpr uint32_t EDGE_CAPTIONS = 0x10;
constexpr uint32_t PLACE_DIVIDER = 304, PLACE_VIEW = 96;
constexpr const char16_t* CAPTIONS[4] = {u"Agent", u"Name", u"Sequence", u"Animation"};

struct CMonitor {
    uint32_t m_frameId;
};
struct CRow {
    uint32_t m_frameId;
    // The greatest height RowMeasure has found so far. It lasts as long as the row, so an agent
    // removed and added again starts from 0.
    float m_tallest;
};

// The slot carries no type, so each procedure must ask for the type its own create handler stored.
// The assertion catches a message that arrives before create or after destroy.
template <typename T>
T* Get(const FrameMsgHdr* hdr) {
    T* obj = hdr->param ? (T*)*hdr->param : nullptr;
    ASSERT_TEXT(obj, "ptr");
    return obj;
}

uint32_t MakeText(uint32_t parent, uint32_t style, uint32_t code, uint32_t colour) {
    const uint32_t text = FrameCreate(parent, style, code, CtlTextProc, nullptr, nullptr);
    // The colour is passed by address, while the flags below travel as the pointer value itself.
    FrameSendMsg(text, CTL_TEXT_MSG_SET_COLOR, (void*)&colour, nullptr);
    FrameSendMsg(text, CTL_TEXT_MSG_SET_FLAGS, (void*)(uintptr_t)TEXT_FLAGS, nullptr);
    return text;
}

// Serves both the new row and later records, and overwrites all four cells each time. Only the
// name has a fallback for null; sequence and animation are passed on as they come.
void SetTexts(uint32_t row, const GmAnimRecord& r) {
    CtlTextSetCodedText(FrameGetChild(row, GM_ANIM_ROW_CHILD_AGENT),
                        TextCodeFormat(TEXT_NUMBER, TEXT_PARAM_NUM1, r.agentId, TEXT_PARAM_END));
    CtlTextMlSetCodedText(FrameGetChild(row, GM_ANIM_ROW_CHILD_NAME), r.name ? r.name : TextCode(0));
    CtlTextSetCodedText(FrameGetChild(row, GM_ANIM_ROW_CHILD_SEQUENCE), r.sequence);
    CtlTextSetCodedText(FrameGetChild(row, GM_ANIM_ROW_CHILD_ANIMATION), r.animation);
}

void RowCreate(const FrameMsgHdr* hdr, const GmAnimRecord* r) {
    ASSERT_TEXT(r, "msg.createParam");
    ASSERT_TEXT(!*hdr->param, "!(*(hdr.param))");
    *hdr->param = (uintptr_t) new CRow{hdr->frameId, 0.0f};
    MakeText(hdr->frameId, CHILD_STYLE, GM_ANIM_ROW_CHILD_AGENT, ROW_COLOUR);
    const uint32_t name = FrameCreate(hdr->frameId, CHILD_STYLE, GM_ANIM_ROW_CHILD_NAME, CtlTextMlProc, nullptr, nullptr);
    CtlTextMlSetColor(name, &ROW_COLOUR);
    CtlTextMlSetFlags(name, TEXT_FLAGS);
    MakeText(hdr->frameId, CHILD_STYLE, GM_ANIM_ROW_CHILD_SEQUENCE, ROW_COLOUR);
    MakeText(hdr->frameId, CHILD_STYLE, GM_ANIM_ROW_CHILD_ANIMATION, ROW_COLOUR);
    // Comes after the four children are made, because SetTexts looks them up by child code.
    SetTexts(hdr->frameId, *r);
    FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFF);
}

// Gives each cell its column's share of the width and the full height of the row: at a width of
// 400 the name cell starts at 40 and is 134 wide.
void RowSized(uint32_t row, const FrameSizedMsg* s) {
    for (uint32_t i = 0; i < GM_ANIM_ROW_CHILDREN; ++i) {
        const MathVec2 at = {GM_ANIM_COLUMNS[i].left * s->clientW, 0.0f};
        const MathVec2 size = {GM_ANIM_COLUMNS[i].width * s->clientW, s->clientH};
        ASSERT_TEXT(size.x >= 0.0f, "agentSize.x >= 0");
        FrameSetRect(FrameGetChild(row, i), &at, &size);
    }
}

// A row grows with a taller text and never shrinks.
void RowMeasure(CRow* row, const FrameMeasureMsg* m) {
    if (!m->result) return;
    float tallest = 0.0f;
    for (uint32_t i = 0; i < GM_ANIM_ROW_CHILDREN; ++i) {
        // Each text is measured at its own column's width, the same fraction that RowSized
        // applies, so the height found fits the width the cell will get.
        const MathVec2 offer = {GM_ANIM_COLUMNS[i].width * m->availW, 0.0f};
        ASSERT_TEXT(offer.x >= 0.0f, "maxAgentSize.x >= 0");
        MathVec2 size = {};
        FrameGetDesiredSize(&size, FrameGetChild(row->m_frameId, i), &offer);
        tallest = std::max(tallest, size.y);
    }
    // Cells of 12, 24, 12 and 12 make the row 24 high; if all four later need only 12, it stays at
    // 24.
    row->m_tallest = std::max(row->m_tallest, tallest);
    *m->result = {m->availW, row->m_tallest};
}

void MonitorCreate(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(!*hdr->param, "!(*(hdr.param))");
    const uint32_t frame = hdr->frameId;
    *hdr->param = (uintptr_t) new CMonitor{frame};
    FrameSetTitle(frame, TextCodeFormat(TEXT_LITERAL, TEXT_PARAM_STR1, u"Animation Monitor", TEXT_PARAM_END));
    for (uint32_t i = 0; i < 4; ++i) {
        const uint32_t caption = MakeText(frame, CAPTION_STYLE, GM_ANIM_CHILD_CAPTION_AGENT + i, CAPTION_COLOUR);
        CtlTextSetCodedText(caption, TextCodeFormat(TEXT_LITERAL, TEXT_PARAM_STR1, CAPTIONS[i], TEXT_PARAM_END));
    }
    FrameCreate(frame, CHILD_STYLE, GM_ANIM_CHILD_DIVIDER, UiCtlSeparatorProc, nullptr, nullptr);
    const uint32_t view = FrameCreate(frame, VIEW_STYLE, GM_ANIM_CHILD_VIEW, UiCtlViewProc, nullptr, nullptr);
    // The rows live in this page. GmAnimGetList reaches them through the view, so the page must be
    // set before the first record is handled.
    CtlViewSetPage(view, 0, CtlFrameListProc, nullptr);
    FrameSetMouseFlags(view, 0, 0xFFFFFFFF);
    FramePushClass(frame, UiCtlDlgProc, DIALOG_CLASS);
    FrameSubscribeMsg(frame, UI_MSG_ANIM_MONITOR);
    FrameSubscribeMsg(frame, UI_MSG_ANIM_MONITOR_REMOVE);
    // The window starts hidden and appears when OnRecord adds a row.
    FrameShow(frame, false);
}

void MonitorSized(uint32_t frame, const FrameSizedMsg* s) {
    // One caption's font height serves as the height of the whole caption strip. With a client
    // height of 300 and a font height of 14 the captions are placed at y 286.
    const float f = FrameGetFontHeight(FrameGetChild(frame, GM_ANIM_CHILD_CAPTION_AGENT));
    const MathVec2 none = {0.0f, 0.0f};
    for (uint32_t i = 0; i < 4; ++i) {
        const MathVec2 at = {GM_ANIM_COLUMNS[i].left * s->clientW, s->clientH - f};
        FrameSetRect(FrameGetChild(frame, GM_ANIM_CHILD_CAPTION_AGENT + i), &at, &none);
    }
    MathRect margins = {0.0f, 0.0f, s->clientW, s->clientH};
    // Takes the caption strip out of the area first, so that the divider and the view, both placed
    // from the same margins, keep clear of the captions.
    FrameInsetMargins(f, EDGE_CAPTIONS, &margins);
    FrameSetMargins(FrameGetChild(frame, GM_ANIM_CHILD_DIVIDER), PLACE_DIVIDER, &margins, nullptr);
    FrameSetMargins(FrameGetChild(frame, GM_ANIM_CHILD_VIEW), PLACE_VIEW, &margins, nullptr);
}

// Rows are keyed by agent id, so a repeated record updates its row instead of adding another. The
// window is shown only when a row is added: once closed, it stays hidden while known agents report
// and returns with a new one.
void OnRecord(uint32_t frame, const GmAnimRecord* r) {
    if (!r) return;
    const uint32_t list = GmAnimGetList(frame);
    uint32_t row = CtlFrameListGetItemFrameId(list, r->agentId);
    if (!row) {
        row = CtlFrameListAddItem(list, CHILD_STYLE, r->agentId, GmAnimRowProc, (void*)r);
        FrameShow(frame, true);
    }
    // Sent to a new row too, although its create handler has already set the texts; this message
    // also makes the row request a layout.
    FrameSendMsg(row, UI_MSG_ANIM_MONITOR, (void*)r, nullptr);
}

void OnRemove(uint32_t frame, uint32_t agent) {
    const uint32_t list = GmAnimGetList(frame);
    // An agent without a row leaves the window's visibility untouched.
    if (!CtlFrameListGetItemFrameId(list, agent)) return;
    FrameSendMsg(list, CTL_FRAME_LIST_MSG_REMOVE_ITEM, (void*)(uintptr_t)agent, nullptr);
    // Read after the removal, so taking out the last row hides the window. While other rows remain
    // this shows it, even if it had been closed.
    FrameShow(frame, !CtlFrameListIsEmpty(list));
}

}  // namespace

uint32_t GmAnimGetList(uint32_t monitorFrameId) {
    return CtlViewGetPage(FrameGetChild(monitorFrameId, GM_ANIM_CHILD_VIEW));
}

void GmAnimRowProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    // The create parameter arrives as a pointer to the record pointer, hence the extra
    // dereference. Create and destroy also go on to FrameDefProc, while the other handled messages
    // return here.
    case FRAME_MSG_CREATE: RowCreate(hdr, p1 ? *(const GmAnimRecord* const*)p1 : nullptr); break;
    case FRAME_MSG_DESTROY:
        delete Get<CRow>(hdr);
        *hdr->param = 0;
        break;
    case FRAME_MSG_SIZED: RowSized(Get<CRow>(hdr)->m_frameId, (const FrameSizedMsg*)p1); return;
    case FRAME_MSG_MEASURE: RowMeasure(Get<CRow>(hdr), (const FrameMeasureMsg*)p1); return;
    case UI_MSG_ANIM_MONITOR:
        // A null record keeps the old texts but still asks for a layout.
        if (p1) SetTexts(Get<CRow>(hdr)->m_frameId, *(const GmAnimRecord*)p1);
        FrameRequestLayout(hdr->frameId);
        return;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void GmAnimMonitorProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    // Adds the popup bit to the style the creator gave and leaves its other bits alone.
    case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->style |= FRAME_STYLE_POPUP; return;
    case FRAME_MSG_CREATE: MonitorCreate(hdr); return;
    case FRAME_MSG_DESTROY:
        delete Get<CMonitor>(hdr);
        *hdr->param = 0;
        return;
    case FRAME_MSG_CLOSE_QUERY:
        // Closing only hides the window. The list and the subscriptions stay, so rows continue to
        // follow the records while it is out of sight.
        FrameShow(hdr->frameId, false);
        if (p2) *(uint32_t*)p2 = 1;
        return;
    case FRAME_MSG_SIZED: MonitorSized(Get<CMonitor>(hdr)->m_frameId, (const FrameSizedMsg*)p1); return;
    case UI_MSG_ANIM_MONITOR: OnRecord(Get<CMonitor>(hdr)->m_frameId, (const GmAnimRecord*)p1); return;
    case UI_MSG_ANIM_MONITOR_REMOVE: OnRemove(Get<CMonitor>(hdr)->m_frameId, (uint32_t)(uintptr_t)p1); return;
    default: return;  // the bottom class: nothing goes further down
    }
}
