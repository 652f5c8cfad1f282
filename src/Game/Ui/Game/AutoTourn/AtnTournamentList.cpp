// The tournament list page: the tournaments by start time with the selected one's details,
// and the buttons that open it or close the window. The list keeps its items and selection
// across refills; only items of tournaments that left the table go.
#include <algorithm>
#include <set>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Game/AutoTourn/AtnInternal.h"
#include "Game/Ui/Game/AutoTourn/AutoTourn.h"
#include "Game/Ui/Game/Controls/GmCtlSelection.h"

namespace {

constexpr uint32_t TEXT_OPEN = 59774, TEXT_CLOSE = 40, TEXT_HEADING = 59773, TEXT_REGISTERED = 65453;
constexpr uint32_t BUTTON_STYLE = 0x40100, HEADING_STYLE = 0x100, VIEW_STYLE = 0x20000, VIEW_PAGE_STYLE = 0x18000;
constexpr uint32_t DETAIL_STYLE = 0x300, NAME_STYLE = 0x20300, MARKER_STYLE = 0x20300, MARKER_TEXT_STYLE = 2;
constexpr uint32_t NAME_TEXT_FLAGS = 64, COLOR_SELECTED = 0xFFFFEAB8, COLOR_NAME = 0xFFF0F0F0;
constexpr uint32_t PLACE_ROW = 0x130, PLACE_CLOSE = 0x89, PLACE_OPEN = 0x109, PLACE_FILL = 0x60, PLACE_DETAIL = 0x121;
constexpr uint32_t PLACE_MARKER = 0xC8;
constexpr float BUTTON_MIN_WIDTH = 120.0f, ITEM_HEIGHT = 32.0f;
// An item sends this to its list, and CAtnTournamentList finds it wrapped inside a
// CTL_FRAME_LIST_NOTIFY_ITEM notification.
constexpr uint32_t ITEM_NOTIFY_DOUBLE_CLICK = 10;

// Earlier starts first; equal starts by the smaller id.
uint32_t TournamentAfter(uint32_t a, uint32_t b) {
    IAtn::Tourn lhs{}, rhs{};
    // The list hands over item frames whose child codes are tournament ids, so the comparison
    // reads the table and not the items' texts.
    const bool haveA = IAtn::ReadTourn(FrameGetChildCode(a), &lhs), haveB = IAtn::ReadTourn(FrameGetChildCode(b), &rhs);
    // Both items' tournaments must be in the table, which is why Refill takes out the items of
    // vanished tournaments before it adds new ones.
    ASSERT_TEXT(haveA, "lhsTourn");
    ASSERT_TEXT(haveB, "rhsTourn");
    // A nonzero result puts a after b. With starts 200 for a and 100 for b the result is 1, and b
    // comes first.
    if (lhs.start != rhs.start) return lhs.start > rhs.start;
    return lhs.id > rhs.id;
}

// One row of the list. It keeps no state of its own: the tournament's id is the frame's child
// code, the name is sent in by Refill, and whether the player is registered shows in the marker
// child being there or not.
class CAtnTournamentItem : public UiCtl {
public:
    void OnCreate(void*, uint32_t) override {
        const uint32_t f = m_frameId;
        FrameCreate(f, 0, ATN_ITEM_CHILD_SELECTION, GmCtlSelectionProc, nullptr, u"Selection");
        // The highlight and the name lie over each other, so the highlight gets a lower depth
        // layer than the name, which keeps its default.
        FrameSetDepthLayer(FrameGetChild(f, ATN_ITEM_CHILD_SELECTION), -1);
        const uint32_t name = FrameCreate(f, NAME_STYLE, ATN_ITEM_CHILD_NAME, CtlTextProc, nullptr, u"Name");
        CtlSendMsg90(name, NAME_TEXT_FLAGS);
    }

    void OnMouseDown(void* p1) override {
        const FrameMouseMsg* m = (const FrameMouseMsg*)p1;
        // Other buttons, and presses with the pointer not over the item, are left alone.
        if (!m || m->button != FRAME_BUTTON_LEFT || !m->over) return;
        // A press flagged as a double click is reported as such in place of a selection, so
        // opening relies on the selection made by the press before it.
        FrameNotifyParent(
            m_frameId,
            (m->source & FRAME_POINTER_DOUBLE_CLICK) ? ITEM_NOTIFY_DOUBLE_CLICK : CTL_FRAME_LIST_ITEM_NOTIFY_SELECT,
            nullptr, nullptr);
    }

    void OnMouseFocus(void* p1) override {
        FrameSendMsg(Child(ATN_ITEM_CHILD_SELECTION), GM_CTL_SELECTION_MSG_SET_HOVER, p1, nullptr);
    }

    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (m) Layout({0.0f, 0.0f, m->clientW, m->clientH}, nullptr);
    }

    void OnMeasure(void* p1) override {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        // Takes the whole width offered and a fixed height, whether or not the marker is there;
        // Layout is needed only for placing.
        if (m && m->result) *m->result = {m->availW, ITEM_HEIGHT};
    }

    void HandleMsg(uint32_t msgId, void* p1) {
        switch (msgId) {
            case ATN_ITEM_MSG_DESELECT: SetSelected(false); break;
            case ATN_ITEM_MSG_SELECT: SetSelected(true); break;
            case ATN_ITEM_MSG_SHOW: {
                // Points at the record in Refill's own vector, so it is used during this message
                // and not kept.
                const IAtn::Tourn* tourn = (const IAtn::Tourn*)p1;
                ASSERT_TEXT(tourn, "tourn");
                Array<char16_t> line(128);
                CtlTextSetCodedText(Child(ATN_ITEM_CHILD_NAME), IAtn::NameLine(*tourn, &line));
                break;
            }
            case ATN_ITEM_MSG_REGISTERED:
                // Creates the marker only if it is missing and destroys it only if it is there, so
                // the same state can be sent repeatedly without effect. The layout is redone only
                // on a change, as the marker takes width from the name.
                if (p1 && !Child(ATN_ITEM_CHILD_MARKER)) {
                    const uint32_t marker = FrameCreate(m_frameId, MARKER_STYLE, ATN_ITEM_CHILD_MARKER, CtlTextProc,
                                                        (void*)TextCode(TEXT_REGISTERED), u"Registered");
                    FrameSetTextStyle(marker, MARKER_TEXT_STYLE);
                    FrameInvalidateLayout(m_frameId);
                } else if (!p1 && Child(ATN_ITEM_CHILD_MARKER)) {
                    FrameDestroy(Child(ATN_ITEM_CHILD_MARKER));
                    FrameInvalidateLayout(m_frameId);
                }
                break;
            default: break;
        }
    }

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }

    void SetSelected(bool selected) {
        const uint32_t color = selected ? COLOR_SELECTED : COLOR_NAME;
        // Passes the address of a local, which is good only for the length of this call.
        CtlSendMsg89(Child(ATN_ITEM_CHILD_NAME), (uintptr_t)&color);
        FrameSendMsg(Child(ATN_ITEM_CHILD_SELECTION), GM_CTL_SELECTION_MSG_SET_SELECTED, (void*)(uintptr_t)selected,
                     nullptr);
    }

    // In an item 32 high, the first inset leaves 28 for the highlight and the second leaves 24 for
    // the texts, which also stand 4 in from the left and right.
    void Layout(MathRect margins, MathVec2* occupied) {
        IAtn::Inset(2.0f, FRAME_PLACE_TOP | FRAME_PLACE_BOTTOM, &margins, occupied);
        // A copy, so that the highlight's fill doesn't use up the room meant for the marker and
        // the name.
        MathRect highlight = margins;
        IAtn::Place(Child(ATN_ITEM_CHILD_SELECTION), PLACE_FILL, &highlight, nullptr, occupied);
        IAtn::Inset(2.0f, FRAME_PLACE_TOP | FRAME_PLACE_BOTTOM, &margins, occupied);
        IAtn::Inset(4.0f, FRAME_PLACE_LEFT | FRAME_PLACE_RIGHT, &margins, occupied);
        // The marker is placed before the name, because the name fills whatever is left. The inset
        // after it keeps a gap of 2 between them.
        if (const uint32_t marker = Child(ATN_ITEM_CHILD_MARKER)) {
            IAtn::Place(marker, PLACE_MARKER, &margins, nullptr, occupied);
            IAtn::Inset(2.0f, FRAME_PLACE_RIGHT, &margins, occupied);
        }
        IAtn::Place(Child(ATN_ITEM_CHILD_NAME), PLACE_FILL, &margins, nullptr, occupied);
    }
};

// Joins the list of items with the detail pane: a selection in the list sets the pane's tournament
// and is passed on to the page. Refill brings the items in line with the table, and Marks sets
// their registration markers.
class CAtnTournamentList : public UiCtl {
public:
    void OnCreate(void*, uint32_t) override {
        const uint32_t f = m_frameId;
        FrameCreate(f, DETAIL_STYLE, ATN_TLIST_CHILD_DETAIL, AtnTournamentDetailProc, nullptr, u"Detail");
        const uint32_t view = FrameCreate(f, VIEW_STYLE, ATN_TLIST_CHILD_VIEW, UiCtlViewProc, nullptr, u"View");
        CtlViewSetPage(view, VIEW_PAGE_STYLE, CtlFrameListSelectProc, nullptr);
        // The order is installed before any item exists, so that later additions are sorted by it.
        // Items() works from here on, as the view has its page.
        CtlFrameListSetSortHandler(Items(), TournamentAfter);
    }

    void OnNotify(void* p1) override {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        if (!n || n->childCode != ATN_TLIST_CHILD_VIEW) return;
        const uint32_t f = m_frameId;
        switch (n->notifyId) {
            case CTL_FRAME_LIST_NOTIFY_ITEM: {
                // The item's own notification arrives nested in the list's. The double click goes
                // up without an id, because the page already holds the selected one.
                const FrameNotifyMsg* item = (const FrameNotifyMsg*)n->p1;
                if (item && item->notifyId == ITEM_NOTIFY_DOUBLE_CLICK)
                    FrameNotifyParent(f, ATN_TLIST_NOTIFY_OPEN, nullptr, nullptr);
                break;
            }
            case CTL_FRAME_LIST_NOTIFY_DESELECTED:
                m_selected = 0;
                FrameNotifyParent(f, ATN_TLIST_NOTIFY_SELECTED, nullptr, nullptr);
                break;
            case CTL_FRAME_LIST_NOTIFY_SELECTED: {
                const uint32_t id = (uint32_t)(uintptr_t)n->p1;
                IAtn::Tourn tourn{};
                // An id that has left the table counts as no selection. This also keeps the
                // refresh below from asking the pane for a missing tournament.
                m_selected = IAtn::ReadTourn(id, &tourn) ? id : 0;
                const uint32_t detail = Child(ATN_TLIST_CHILD_DETAIL);
                // The id goes first, since the pane refreshes the tournament it was last given.
                // With 0 there is nothing to show and the refresh is left out.
                FrameSendMsg(detail, ATN_DETAIL_MSG_SET, (void*)(uintptr_t)m_selected, nullptr);
                if (m_selected) FrameSendMsg(detail, ATN_DETAIL_MSG_REFRESH, nullptr, nullptr);
                // Another tournament's details may want a different height, so OnSized has to
                // decide again whether they fit.
                FrameInvalidateLayout(f);
                FrameNotifyParent(f, ATN_TLIST_NOTIFY_SELECTED, (void*)(uintptr_t)m_selected, nullptr);
                break;
            }
            default: break;
        }
    }

    // The details give way to the list when they would take more than half the height.
    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (!m) return;
        const uint32_t detail = Child(ATN_TLIST_CHILD_DETAIL);
        MathRect margins = {0.0f, 0.0f, m->clientW, m->clientH};
        // The height limit is practically none, so the pane answers with the height it really
        // wants at this width.
        const MathVec2 most = {m->clientW, 1.0e6f};
        MathVec2 wanted{};
        FrameGetDesiredSize(&wanted, detail, &most);
        // In a client area 600 high, details wanting 300 are shown and details wanting 301 are
        // hidden.
        const bool fits = wanted.y <= m->clientH * 0.5f;
        FrameShow(detail, fits);
        // The pane gets the height it asked for, and one line is kept free between it and the
        // list.
        if (fits) {
            FrameMarginsParams params = {FrameMarginsParams::INPUT_HEIGHT, 0.0f, wanted.y, 0, 0, 0, 0};
            FrameSetMargins(detail, PLACE_DETAIL, &margins, &params);
            FrameInsetMargins(FrameGetFontHeight(m_frameId), FRAME_PLACE_BOTTOM, &margins);
        }
        // The list comes last and fills what remains, which is the whole area when the details are
        // hidden.
        FrameSetMargins(Child(ATN_TLIST_CHILD_VIEW), PLACE_FILL, &margins, nullptr);
    }

    void OnMeasure(void* p1) override {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (m && m->result) *m->result = {m->availW, m->availH};
    }

    void HandleMsg(uint32_t msgId) {
        if (msgId == ATN_LIST_MSG_REFILL) Refill();
        else if (msgId == ATN_LIST_MSG_MARKS) Marks();
    }

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }
    uint32_t Items() const { return CtlViewGetPage(Child(ATN_TLIST_CHILD_VIEW)); }

    // Returns a copy of the codes, so that a caller can remove items while going through them.
    std::vector<uint32_t> ItemCodes() const {
        std::vector<uint32_t> codes;
        uint32_t frame = 0, code = 0;
        CtlFrameListGetItem(Items(), CTL_FRAME_LIST_FIRST, 0, &frame, &code);
        while (frame) {
            codes.push_back(code);
            // Cleared before each step, so the loop ends when the call finds no item after the
            // last code and leaves frame untouched.
            frame = 0;
            CtlFrameListGetItem(Items(), CTL_FRAME_LIST_AFTER, codes.back(), &frame, &code);
        }
        return codes;
    }

    // Merges the table into the list in a fixed order: vanished items go first, then missing ones
    // are added and the texts of all are renewed, then a first selection is made if the list had
    // been empty, and last the details are refreshed.
    void Refill() {
        const uint32_t items = Items();
        // With no tournaments there is nothing to merge. The return also skips the refresh of the
        // details, which need their tournament in the table.
        if (IAtn::ReadTournCount() == 0) {
            CtlSendMsg85(items);
            return;
        }
        // Must be read before items are added, since it decides about the first selection further
        // down.
        const bool wasEmpty = CtlFrameListIsEmpty(items) != 0;
        std::vector<IAtn::Tourn> tourns;
        uint32_t cursor = 0;
        IAtn::Tourn tourn{};
        while (IAtn::EnumTourn(&cursor, &tourn)) {
            if (!tourn.id) {
                // Id 0 names no tournament (items are keyed by id): such a record is not listed.
                LogMsgA(LOG_ERROR, "Tournament list: a record without an id is left out");
                continue;
            }
            tourns.push_back(tourn);
        }
        // New items are added by ascending id; the order on screen comes from TournamentAfter.
        std::sort(tourns.begin(), tourns.end(), [](const IAtn::Tourn& a, const IAtn::Tourn& b) { return a.id < b.id; });
        std::set<uint32_t> ids;
        for (const IAtn::Tourn& t : tourns) ids.insert(t.id);
        // Has to run before the additions: sorting reads the tournaments of both items compared
        // and asserts that they are there.
        for (uint32_t code : ItemCodes())
            if (!ids.count(code)) VnQuantitySetMax(items, code);
        for (const IAtn::Tourn& t : tourns) {
            // A tournament already listed keeps its frame, and with it its selection and marker.
            // The name is sent to old and new items alike, since name or start may have changed.
            uint32_t item = CtlFrameListGetItemFrameId(items, t.id);
            if (!item) item = CtlFrameListAddItem(items, 0, t.id, AtnTournamentItemProc, nullptr);
            FrameSendMsg(item, ATN_ITEM_MSG_SHOW, (void*)&t, nullptr);
        }
        // Only a list that was empty gets a selection here, the first item in sort order, so a
        // refill doesn't override the player's choice.
        if (wasEmpty) {
            uint32_t frame = 0, code = 0;
            CtlFrameListGetItem(items, CTL_FRAME_LIST_FIRST, 0, &frame, &code);
            if (frame) CtlFrameListSelect(items, code);
        }
        // The selected tournament's numbers may have changed though its id has not. The pane
        // ignores this while it has no id.
        FrameSendMsg(Child(ATN_TLIST_CHILD_DETAIL), ATN_DETAIL_MSG_REFRESH, nullptr, nullptr);
    }

    // Turns a nonzero registered instance into the marker on that item and zero into none. Refill
    // does not do this, so a newly added item shows no marker until ATN_LIST_MSG_MARKS comes.
    void Marks() {
        for (uint32_t code : ItemCodes())
            FrameSendMsg(CtlFrameListGetItemFrameId(Items(), code), ATN_ITEM_MSG_REGISTERED,
                         (void*)(uintptr_t)(IAtn::ReadRegisteredInstance(code) != 0), nullptr);
    }

    uint32_t m_selected = 0;
};

// The page around the list. It keeps the id the list last reported, enables the open button by it,
// and sends it along when the player opens a tournament; refills and marks go straight through to
// the list.
class CAtnTournamentListPage : public UiCtl {
public:
    void OnCreate(void*, uint32_t) override {
        const uint32_t f = m_frameId;
        FrameCreate(f, BUTTON_STYLE, ATN_PAGE_CHILD_OPEN, UiCtlBtnProc, (void*)TextCode(TEXT_OPEN), u"Open");
        FrameCreate(f, BUTTON_STYLE, ATN_PAGE_CHILD_CLOSE, UiCtlBtnProc, (void*)TextCode(TEXT_CLOSE), u"Close");
        FrameCreate(f, HEADING_STYLE, ATN_PAGE_CHILD_HEADING, CtlTextProc, (void*)TextCode(TEXT_HEADING), u"Heading");
        FrameCreate(f, 0, ATN_PAGE_CHILD_LIST, AtnTournamentListProc, nullptr, u"List");
        // Nothing is selected yet; the list's selection notification enables the button.
        FrameEnable(Child(ATN_PAGE_CHILD_OPEN), false);
    }

    void OnNotify(void* p1) override {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        if (!n) return;
        const uint32_t f = m_frameId;
        switch (n->childCode) {
            case ATN_PAGE_CHILD_CLOSE:
                if (n->notifyId == CTL_BTN_NOTIFY_CLICK) FrameNotifyParent(f, ATN_LIST_NOTIFY_CLOSE, nullptr, nullptr);
                break;
            case ATN_PAGE_CHILD_OPEN:
                // Carries the selected id, so the receiver need not ask the list.
                if (n->notifyId == CTL_BTN_NOTIFY_CLICK)
                    FrameNotifyParent(f, ATN_LIST_NOTIFY_OPEN, (void*)(uintptr_t)m_selected, nullptr);
                break;
            case ATN_PAGE_CHILD_LIST:
                if (n->notifyId == ATN_TLIST_NOTIFY_OPEN) {
                    // A double click in the list is turned into a click on the open button, so
                    // both ways of opening end in the same notification.
                    FrameSendMsg(Child(ATN_PAGE_CHILD_OPEN), CTL_BTN_MSG_CLICK, nullptr, nullptr);
                } else if (n->notifyId == ATN_TLIST_NOTIFY_SELECTED) {
                    // Id 0 reports a lost selection and disables the button again.
                    m_selected = (uint32_t)(uintptr_t)n->p1;
                    FrameEnable(Child(ATN_PAGE_CHILD_OPEN), m_selected != 0);
                }
                break;
            default: break;
        }
    }

    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (m) Layout({0.0f, 0.0f, m->clientW, m->clientH}, nullptr);
    }

    void OnMeasure(void* p1) override {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (m && m->result) *m->result = {m->availW, m->availH};
    }

    // The list uses the same message ids, so these two are forwarded unchanged.
    void HandleMsg(uint32_t msgId) {
        if (msgId == ATN_LIST_MSG_REFILL || msgId == ATN_LIST_MSG_MARKS)
            FrameSendMsg(Child(ATN_PAGE_CHILD_LIST), msgId, nullptr, nullptr);
    }

    uint32_t m_selected = 0;

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }

    // The heading takes the top, the two buttons share a row at the bottom, and the list fills the
    // rest.
    void Layout(MathRect margins, MathVec2* occupied) {
        const float line = FrameGetFontHeight(m_frameId);
        IAtn::Place(Child(ATN_PAGE_CHILD_HEADING), PLACE_ROW, &margins, nullptr, occupied);
        IAtn::Inset(line, FRAME_PLACE_TOP, &margins, occupied);
        // The buttons are placed in a copy, so they take width from each other but not from the
        // list.
        MathRect row = margins;
        float tallest = 0.0f;
        for (const auto& [code, flags] :
             {std::pair{ATN_PAGE_CHILD_CLOSE, PLACE_CLOSE}, std::pair{ATN_PAGE_CHILD_OPEN, PLACE_OPEN}}) {
            FrameMarginsParams params = {FrameMarginsParams::INPUT_MIN_WIDTH, BUTTON_MIN_WIDTH, 0.0f, 0, 0, 0, 0};
            IAtn::Place(Child(code), flags, &row, &params, occupied);
            // Place hands back the height used in params.h, and the taller button decides how much
            // the list gives up.
            tallest = std::max(tallest, params.h);
        }
        // With a tallest button of 24 and a line height of 14, the list's area ends 38 above the
        // bottom.
        IAtn::Inset(tallest + line, FRAME_PLACE_BOTTOM, &margins, occupied);
        IAtn::Place(Child(ATN_PAGE_CHILD_LIST), PLACE_FILL, &margins, nullptr, occupied);
    }
};

}  // namespace

// The item's messages carry a parameter, so p1 is handed on; the list's and the page's messages
// are told apart by their id alone.
void AtnTournamentItemProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t msgId = hdr->msgId;
    UiCtlInstance<CAtnTournamentItem>(hdr, p1, p2);
    // Frame messages may have closed the window: only its own messages go on.
    if (msgId >= ATN_MSG_FIRST && hdr->param && *hdr->param)
        static_cast<CAtnTournamentItem*>((UiCtl*)*hdr->param)->HandleMsg(msgId, p1);
}

void AtnTournamentListProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t msgId = hdr->msgId;
    UiCtlInstance<CAtnTournamentList>(hdr, p1, p2);
    // Frame messages may have closed the window: only its own messages go on.
    if (msgId >= ATN_MSG_FIRST && hdr->param && *hdr->param)
        static_cast<CAtnTournamentList*>((UiCtl*)*hdr->param)->HandleMsg(msgId);
}

void AtnTournamentListPageProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t msgId = hdr->msgId;
    UiCtlInstance<CAtnTournamentListPage>(hdr, p1, p2);
    // Frame messages may have closed the window: only its own messages go on.
    if (msgId >= ATN_MSG_FIRST && hdr->param && *hdr->param)
        static_cast<CAtnTournamentListPage*>((UiCtl*)*hdr->param)->HandleMsg(msgId);
}
