/*
 * Displays candidate records and turns clicks into commands for the input method. CtlImeCandProc
 * builds the state and a fixed set of children once, on FRAME_MSG_CREATED; each later
 * CTL_IME_MSG_UPDATE record is checked and written into those same children, which are shown,
 * hidden and refilled, not recreated. Layout and Measure then work from whichever children are
 * shown and from the direction Update stored. A choice by the user does not refill the rows:
 * OnNotify sends a command based on the last pageStart, and the rows change when another record
 * arrives.
 */
#include <algorithm>

#include "Base/Os/Win32/Ime/ImeInput.h"
#include "Base/Os/Win32/OsInput.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlIme.h"
#include "Engine/Controls/CtlImeInternal.h"
#include "Engine/Controls/CtlScroll.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextSelectable.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Frame/FrameTree.h"

// The candidate window: one page of the input method's candidates as numbered selectable
// rows, with page buttons (horizontal lists) or a scroll bar (vertical ones) when the input
// method reports a selection. A choice goes back to the input method as device commands.

using namespace ICtlIme;

namespace {

constexpr uint32_t CTL_IME_BUTTON_STYLE = 0x40000;
constexpr uint32_t CTL_IME_ENTRY_STYLE = 0x4300;
constexpr uint32_t CTL_IME_PAGE_TEXT_STYLE = 0x90000;
constexpr uint32_t CTL_IME_BACKGROUND = 0x80000000;
constexpr uint32_t CTL_IME_NUMBER_LAYOUT_BIT = 0x1;

// What outlives a single update: pageStart turns a row back into a candidate index, vertical
// steers Layout and Measure, and setup is kept because its gaps and widths are read on every
// layout or update.
struct CtlImeCand {
    uint32_t frameId;
    uint32_t pageStart;
    int32_t highlighted;  // within the page, -1 none
    uint32_t vertical;
    ImeCandSetup setup;
};

CtlImeCand* CandGet(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(hdr->param && *hdr->param, "ptr");
    return (CtlImeCand*)*hdr->param;
}

// The right-hand column, right to left, with the gap after each.
struct Column {
    uint32_t child;
    float gap;
};
// Layout and Measure both walk this table, so the size asked for and the placement agree. Update
// shows the page text and buttons only in horizontal lists and the scroll bar only in vertical
// ones.
void RightColumn(const ImeCandSetup& s, Column out[4]) {
    out[0] = {CTL_IME_CAND_CHILD_PAGE_TEXT, s.gapAfterPageText};
    out[1] = {CTL_IME_CAND_CHILD_NEXT, 0.0f};
    out[2] = {CTL_IME_CAND_CHILD_PREV, s.gapAfterPrev};
    out[3] = {CTL_IME_CAND_CHILD_SCROLL, s.gapAfterScroll};
}

// A missing child and a hidden one both give 0, so neither takes up room, nor does its gap.
uint32_t ShownChild(uint32_t frameId, uint32_t code) {
    uint32_t child = FrameGetChild(frameId, code);
    return child && FrameIsShown(child) ? child : 0;
}

MathVec2 Desired(uint32_t child, float w, float h) {
    // Callers subtract what is already used from the space, which can go below zero; the child is
    // never asked with a negative limit.
    MathVec2 out, max = {std::max(w, 0.0f), std::max(h, 0.0f)};
    FrameGetDesiredSize(&out, child, &max);
    return out;
}

void Place(uint32_t child, float x, float y, float w, float h) {
    MathVec2 at = {x, y}, size = {w, h};
    FrameSetRect(child, &at, &size);
}

void OnCreated(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(!*hdr->param, "!*hdr.param");
    // Stored before any child is created, because a notification arriving meanwhile would go
    // through CandGet, which asserts that the object is there.
    CtlImeCand* obj = new CtlImeCand{hdr->frameId, 0, -1, 0, {}};
    *hdr->param = (uintptr_t)obj;
    ImeCandSetup& s = obj->setup;
    s = {CtlImeCandNextBtnProc, CtlImeCandPrevBtnProc, CtlImeCandEntryProc, CtlScrollProc, CtlTextProc,
         2.0f, 0.0f, 6.0f, 16.0f, 60.0f, 24.0f};
    // Without an answer the defaults stand. The procedures must be final at this point, since the
    // children are created from them right below.
    FrameSendMsg(hdr->frameId, CTL_IME_CAND_MSG_GET_SETUP, nullptr, &s);
    const uint32_t frameId = hdr->frameId;
    FrameCreate(frameId, CTL_IME_BUTTON_STYLE, CTL_IME_CAND_CHILD_NEXT, s.nextBtnProc, nullptr, nullptr);
    FrameCreate(frameId, CTL_IME_BUTTON_STYLE, CTL_IME_CAND_CHILD_PREV, s.prevBtnProc, nullptr, nullptr);
    // Ten entries, codes 2 to 11, which is the most rows a page can show.
    for (uint32_t code = CHILD_CANDIDATE_FIRST; code < CHILD_CANDIDATE_TERM; ++code)
        FrameCreate(frameId, CTL_IME_ENTRY_STYLE, code, s.entryProc, nullptr, nullptr);
    FrameCreate(frameId, 0, CTL_IME_CAND_CHILD_SCROLL, s.scrollProc, nullptr, nullptr);
    FrameCreate(frameId, CTL_IME_PAGE_TEXT_STYLE, CTL_IME_CAND_CHILD_PAGE_TEXT, s.pageTextProc, nullptr, nullptr);
}

void Highlight(CtlImeCand* obj, int32_t highlight) {
    // The index counts within the page, so going from candidate 3 on a page starting at 0 to
    // candidate 13 on one starting at 10 is row 3 both times and returns here.
    if (highlight == obj->highlighted) return;
    if (obj->highlighted >= 0) {
        uint32_t old = FrameGetChild(obj->frameId, CHILD_CANDIDATE_FIRST + (uint32_t)obj->highlighted);
        if (old && CtlTextSelectableIsSelected(old)) CtlSendMsg85(old);
    }
    obj->highlighted = highlight;
    if (highlight < 0) return;
    uint32_t entry = FrameGetChild(obj->frameId, CHILD_CANDIDATE_FIRST + (uint32_t)highlight);
    if (entry && CtlTextSelectableIsSelectable(entry) && !CtlTextSelectableIsSelected(entry)) CtlSendMsg86(entry, 0);
}

void Update(CtlImeCand* obj, const FrameImeCandMsg* msg) {
    CandidateList list;
    // The record comes through the event queue (and from recordings): one the window cannot
    // show is dropped, not trusted.
    if (!CandidateListRead(msg, &list)) {
        LogMsgA(LOG_ERROR, "Candidate list of %u entries a page dropped", msg->header[5]);
        return;
    }
    const uint32_t frameId = obj->frameId;
    const ImeCandSetup& s = obj->setup;
    const bool selection = list.selection != -1;
    const float labelWidth = list.vertical ? s.labelWidthVertical : s.labelWidth;
    // Rows past curPageSize but within pageSize stay visible, disabled and without text, so a
    // short last page keeps its row count. With pageSize 9 and curPageSize 4, four rows are live,
    // five are blank and the tenth is hidden.
    for (uint32_t i = 0; i < CHILD_CANDIDATE_TERM - CHILD_CANDIDATE_FIRST; ++i) {
        uint32_t entry = FrameGetChild(frameId, CHILD_CANDIDATE_FIRST + i);
        if (!entry) continue;
        FrameShow(entry, i < list.pageSize);
        if (i >= list.pageSize) continue;
        FrameEnable(entry, i < list.curPageSize);
        CtlSendMsg92(entry, selection);
        // With firstLabel 1 the tenth row (i = 9) comes to 10 and is numbered 0, so the labels
        // stay single digits.
        uint32_t label = list.firstLabel + i;
        CtlTextSelectableSetNumber(entry, label == 10 ? 0 : label, labelWidth);
        CtlTextSelectableSetText(entry, i < list.curPageSize ? list.strings[i] : nullptr);
    }
    const uint32_t next = FrameGetChild(frameId, CTL_IME_CAND_CHILD_NEXT);
    const uint32_t prev = FrameGetChild(frameId, CTL_IME_CAND_CHILD_PREV);
    const uint32_t bar = FrameGetChild(frameId, CTL_IME_CAND_CHILD_SCROLL);
    const uint32_t pageText = FrameGetChild(frameId, CTL_IME_CAND_CHILD_PAGE_TEXT);
    // Buttons and bar exclude each other, and a list without a selection gets neither.
    const bool buttons = selection && !list.vertical, scroll = selection && list.vertical;
    if (next) FrameShow(next, buttons);
    if (prev) FrameShow(prev, buttons);
    if (bar) FrameShow(bar, scroll);
    if (pageText) FrameShow(pageText, !list.vertical);
    if (buttons) {
        // On the last page nothing follows: pageStart 10 with 5 candidates of 15 gives 15 < 15, so
        // the button is disabled.
        if (next) FrameEnable(next, list.pageStart + list.curPageSize < list.total);
        if (prev) FrameEnable(prev, list.pageStart > 0);
    }
    if (scroll && bar) {
        // The range counts candidates, not pages, so it ends at total - 1; an empty list must not
        // wrap round to the largest value. The range goes before the position because the bar
        // clamps.
        CtlScrollSetRange(bar, 0, list.total ? list.total - 1 : 0);
        CtlScrollSetSize(bar, list.pageSize);
        CtlScrollSetPos(bar, list.pageStart);
    }
    if (!list.vertical && pageText) {
        // A page size of 0 counts as 1: the page number must not divide by it.
        const uint32_t page = list.pageSize ? list.pageSize : 1;
        char16_t text[32];
        // With a selection the text counts candidates: selection 11 of 45 reads "12/45". Without
        // one it counts pages, rounded up: pageStart 10, page size 10 and total 45 read "2/5".
        if (selection) StrPrintf(text, 32, u"%u/%u", (uint32_t)list.selection + 1, list.total);
        else StrPrintf(text, 32, u"%u/%u", list.pageStart / page + 1, (list.total + page - 1) / page);
        CtlTextSetText(pageText, text);
    }
    // The selection may lie outside the page shown, and then no row is highlighted. With pageStart
    // 10 and 10 candidates, selection 13 gives row 3 and selection 20 gives -1.
    const bool inPage = selection && (uint32_t)list.selection >= list.pageStart &&
                        (uint32_t)list.selection < list.pageStart + list.curPageSize;
    Highlight(obj, inPage ? (int32_t)((uint32_t)list.selection - list.pageStart) : -1);
    // Has to be compared before obj->vertical is overwritten below, or the change of direction
    // would go unseen.
    if (list.vertical != obj->vertical) FrameInvalidateLayout(frameId);
    obj->pageStart = list.pageStart;
    obj->vertical = list.vertical;
}

void OnNotify(CtlImeCand* obj, const FrameNotifyMsg* n) {
    const uint32_t code = n->childCode;
    if (code >= CHILD_CANDIDATE_FIRST && code < CHILD_CANDIDATE_TERM) {
        if (n->notifyId != CTL_TEXT_SEL_NOTIFY_ACTIVATE) return;
        // The row becomes an index into the whole list: pageStart 20 and child code 5 give
        // candidate 23. The choice is sent before the close, while the list is still open.
        ImeCommand(IME_CMD_SELECT_CANDIDATE, obj->pageStart + (code - CHILD_CANDIDATE_FIRST));
        ImeCommand(IME_CMD_CLOSE_CANDIDATES, 0);
        return;
    }
    if (code == CTL_IME_CAND_CHILD_NEXT || code == CTL_IME_CAND_CHILD_PREV) {
        if (n->notifyId != CTL_BTN_NOTIFY_CLICK) return;
        // The buttons press the page keys instead of working out a page, so the input method
        // decides what comes next.
        if (code == CTL_IME_CAND_CHILD_NEXT) OsInputImePressPageDown();
        else OsInputImePressPageUp();
        return;
    }
    if (code != CTL_IME_CAND_CHILD_SCROLL) return;
    const uint32_t bar = n->frameId;
    // Signed 64-bit, so that a step back from 0 goes negative and is clamped to 0 below instead of
    // wrapping.
    const int64_t start = obj->pageStart, page = CtlScrollGetSize(bar);
    int64_t pos;
    switch (n->notifyId) {
        case CTL_SCROLL_NOTIFY_LINE_INC: pos = start + 1; break;
        case CTL_SCROLL_NOTIFY_LINE_DEC: pos = start - 1; break;
        // Page steps keep one candidate in common: with a page of 10, start 20 goes forward to 29
        // or back to 11.
        case CTL_SCROLL_NOTIFY_PAGE_INC: pos = start + page - 1; break;
        case CTL_SCROLL_NOTIFY_PAGE_DEC: pos = start - page + 1; break;
        case CTL_SCROLL_NOTIFY_POSITION: pos = (int64_t)(uintptr_t)n->p1; break;
        default: return;
    }
    // The bar clamps; the input method turns to what the bar shows.
    CtlScrollSetPos(bar, pos < 0 ? 0 : (uint32_t)std::min<int64_t>(pos, UINT32_MAX));
    // Read back from the bar, not taken from pos, since the clamping may have changed it.
    ImeCommand(IME_CMD_SELECT_CANDIDATE_PAGE, CtlGetMsg88(bar));
}

// The right-hand column takes its width first and the entries get what is left. With w 200, a page
// text 40 wide and a gap of 6, the text sits at x 160 and 154 remains for the next child.
void Layout(CtlImeCand* obj, float w, float h) {
    const uint32_t frameId = obj->frameId;
    Column column[4];
    RightColumn(obj->setup, column);
    float remaining = w;
    for (const Column& c : column) {
        uint32_t child = ShownChild(frameId, c.child);
        if (!child) continue;
        MathVec2 size = Desired(child, remaining, h);
        Place(child, remaining - size.x, 0.0f, size.x, h);
        remaining = std::max(0.0f, remaining - size.x - c.gap);
    }
    float x = 0.0f, top = h;
    for (uint32_t code = CHILD_CANDIDATE_FIRST; code < CHILD_CANDIDATE_TERM; ++code) {
        uint32_t entry = ShownChild(frameId, code);
        if (!entry) continue;
        if (obj->vertical) {
            // Stacked from the top down (frame space grows upwards).
            MathVec2 size = Desired(entry, remaining, top);
            Place(entry, 0.0f, top - size.y, size.x, size.y);
            // top is the upper edge of the next row: from 100, a row 20 high is placed at y 80 and
            // the next one ends there. At 0 the remaining rows are offered no height.
            top = std::max(0.0f, top - size.y);
        } else {
            MathVec2 size = Desired(entry, remaining - x, h);
            Place(entry, x, 0.0f, size.x, h);
            x = std::min(x + size.x, remaining);
        }
    }
}

// A vertical list needs its widest row and the sum of the heights, a horizontal one the sum of the
// widths and its tallest entry.
void Measure(CtlImeCand* obj, const FrameMeasureMsg* msg) {
    const uint32_t frameId = obj->frameId;
    float w = 0.0f, h = 0.0f;
    for (uint32_t code = CHILD_CANDIDATE_FIRST; code < CHILD_CANDIDATE_TERM; ++code) {
        uint32_t entry = ShownChild(frameId, code);
        if (!entry) continue;
        MathVec2 size = Desired(entry, msg->availW, msg->availH);
        if (obj->vertical) {
            w = std::max(w, size.x);
            h += size.y;
        } else {
            w += size.x;
            h = std::max(h, size.y);
        }
    }
    // The minimum covers the rows alone; the scroll bar and its gap are added on top of it.
    if (obj->vertical) w = std::max(w, obj->setup.minWidthVertical);
    Column column[4];
    RightColumn(obj->setup, column);
    for (const Column& c : column) {
        uint32_t child = ShownChild(frameId, c.child);
        if (!child) continue;
        // Only the width grows, because Layout stretches these children to the full height the
        // rows gave.
        w += c.gap + Desired(child, msg->availW - w, msg->availH).x;
    }
    *msg->result = {w, h};
}

void Background(uint32_t frameId, const FrameContentBuildMsg* msg) {
    if (!(msg->layers & 1)) return;
    uint32_t color = CTL_IME_BACKGROUND;
    // A new material is made on each build of layer 0, so its handle has to be closed here or
    // every rebuild would leave one open.
    HGrMaterial material = GrMaterialCreateColorSimple(&color);
    FrameContentAddMaterial(frameId, &msg->outer, material, {1.0f, 1.0f}, {0.0f, 0.0f}, 0, nullptr);
    HandleClose(HandleOf(material));
}

// A page button: a plain button whose label is set once it exists.
void PageButton(const FrameMsgHdr* hdr, void* p1, void* p2, const char16_t* label) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = CtlBtnProc; break;
        case FRAME_MSG_CREATED:
            // The button's own handling runs first and the label follows; returning keeps the
            // message from being passed down twice.
            FrameDefProc(hdr, p1, p2);
            CtlBtnSetLiteralText(hdr->frameId, label);
            return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

}  // namespace

// CandGet is called only in the cases that use the object, since messages before FRAME_MSG_CREATED
// arrive while there is none.
void CtlImeCandProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CONTENT_BUILD: Background(hdr->frameId, (const FrameContentBuildMsg*)p1); break;
        case FRAME_MSG_CREATED: OnCreated(hdr); break;
        case FRAME_MSG_DESTROY:
            delete CandGet(hdr);
            *hdr->param = 0;
            break;
        case FRAME_MSG_NOTIFY: OnNotify(CandGet(hdr), (const FrameNotifyMsg*)p1); break;
        case FRAME_MSG_SIZED: {
            const FrameSizedMsg* msg = (const FrameSizedMsg*)p1;
            Layout(CandGet(hdr), msg->clientW, msg->clientH);
            break;
        }
        // Measuring and updating are answered in full here and do not reach FrameDefProc, where
        // another answer could replace the measured size.
        case FRAME_MSG_MEASURE: Measure(CandGet(hdr), (const FrameMeasureMsg*)p1); return;
        case CTL_IME_MSG_UPDATE: Update(CandGet(hdr), (const FrameImeCandMsg*)p1); return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void CtlImeCandNextBtnProc(const FrameMsgHdr* hdr, void* p1, void* p2) { PageButton(hdr, p1, p2, u">"); }
void CtlImeCandPrevBtnProc(const FrameMsgHdr* hdr, void* p1, void* p2) { PageButton(hdr, p1, p2, u"<"); }

void CtlImeCandEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = CtlTextSelectableProc; break;
        case CTL_TEXT_SEL_MSG_DRAW_NUMBER: {
            // The sender's record is const, so the flag goes into a copy, which lives until
            // FrameDefProc returns. The other layout flags are kept.
            FrameTextLayoutRecord record = *(const FrameTextLayoutRecord*)p1;
            record.layoutFlags |= CTL_IME_NUMBER_LAYOUT_BIT;
            FrameDefProc(hdr, &record, p2);
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
