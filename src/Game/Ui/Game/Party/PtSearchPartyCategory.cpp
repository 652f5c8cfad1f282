// A category of the party list: the adverts of one search type under a group header that
// folds them away (remembered in the type's flag preference). It counts its adverts and the
// ones the language filter leaves shown, keeps them in request order, and hands the
// selection and double clicks up to the list.
#include <initializer_list>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlGroupHeader.h"
#include "Game/Ui/Game/Party/PtSearch.h"
#include "Game/Ui/Game/Party/PtSearchInternal.h"
#include "Game/Ui/Game/Party/PtSearchRules.h"
#include "Game/Ui/Game/Party/PtUtil.h"

namespace {

constexpr uint32_t HEADER_STYLE = 0x300, LIST_STYLE = 0x4200;

// Marks are kept by the entry frame, so they are asked for by message each time. An entry that
// writes no answer counts as having none.
uint32_t Marks(uint32_t entry) {
    uint32_t marks = 0;
    FrameSendMsg(entry, PT_SEARCH_ENTRY_MSG_GET_MARKS, nullptr, &marks);
    return marks;
}

// An entry's child code is its search id, because Add uses the id as the item code. The party
// client must still know the advert, or the assert fires.
uint32_t Key(uint32_t entry) {
    const PartyCliSearchParty* e = PartyCliSearchGet(FrameGetChildCode(entry));
    ASSERT_TEXT(e, "party");
    return PtSearchOrderKey(*e);
}

// The sort callback, given two entry frames. It reads the marks and keys of both afresh, so a
// changed mark moves nothing until the item is sorted again, as Mark does.
uint32_t EntryAfter(uint32_t a, uint32_t b) { return PtSearchGoesAfter(Marks(a), Key(a), Marks(b), Key(b)); }

// Every entry frame of a list, in list order.
std::vector<uint32_t> Entries(uint32_t list) {
    // The result is a copy, so callers can show, hide or message entries without disturbing the
    // walk.
    std::vector<uint32_t> frames;
    uint32_t frame = 0, code = 0;
    CtlFrameListGetItem(list, CTL_FRAME_LIST_FIRST, 0, &frame, &code);
    while (frame) {
        frames.push_back(frame);
        // The call overwrites both outputs, so the last code is saved and frame is zeroed first; a
        // frame left at 0 ends the loop. With entries 7 and 9 the walk asks for the first, then
        // after 7, then after 9, and stops.
        const uint32_t after = code;
        frame = 0;
        CtlFrameListGetItem(list, CTL_FRAME_LIST_AFTER, after, &frame, &code);
    }
    return frames;
}

bool Hidden(uint32_t searchId, uint32_t marks) {
    const PartyCliSearchParty* e = PartyCliSearchGet(searchId);
    ASSERT_TEXT(e, "party");
    return PtSearchIsFiltered(*e, marks);
}

// The entries sit in the child list, keyed by search id, and hold their own marks; the category
// keeps just its type and two counts. Handle takes orders from the party list, while OnNotify
// carries events from the children upwards. A path that adds, removes, shows or hides an entry
// must keep the counts in step, since the title and the COUNT_SHOWN answer come from them and not
// from a fresh walk.
class CPtSearchPartyCategory : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override {
        // p1 points at a slot holding the creation parameter, which is itself the address of the
        // type, hence two dereferences. The value is copied because the party list passes the
        // address of a loop variable.
        const uint32_t* type = p1 ? *(const uint32_t* const*)p1 : nullptr;
        ASSERT_TEXT(type, "msg.createParam");
        m_type = *type;
        const uint32_t f = m_frameId;
        FrameCreate(f, HEADER_STYLE, PT_SEARCH_CATEGORY_CHILD_HEADER, UiCtlGroupHeaderProc,
                    (void*)TextCode(PtSearchTypeGetText(m_type)), nullptr);
        const uint32_t list =
            FrameCreate(f, LIST_STYLE, PT_SEARCH_CATEGORY_CHILD_LIST, CtlFrameListSelectProc, nullptr, nullptr);
        FrameSetMouseFlags(list, 0, ~0u);
        FrameSetMouseFlags(f, 0, ~0u);
        // The preference records folded while the header wants open, so the flag is inverted: a
        // set flag gives a closed header and a hidden list.
        const bool expanded = !PrGetFlag(PtSearchCollapsePref(m_type));
        FrameSendMsg(FrameGetChild(f, PT_SEARCH_CATEGORY_CHILD_HEADER), UI_CTL_GROUP_HEADER_MSG_SET_OPEN,
                     (void*)(uintptr_t)expanded, nullptr);
        FrameShow(list, expanded);
        UpdateHeader();
    }

    void OnNotify(void* p1) override {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        if (!n) return;
        const uint32_t f = m_frameId;
        if (n->childCode == PT_SEARCH_CATEGORY_CHILD_HEADER && n->notifyId == UI_CTL_GROUP_HEADER_NOTIFY_OPEN) {
            // A non-null p1 means the header was opened, so it is stored inverted. The layout is
            // redone afterwards because Place skips a hidden list, which changes the height of the
            // category.
            PrSetFlag(PtSearchCollapsePref(m_type), !n->p1);
            FrameShow(List(), n->p1 != nullptr);
            FrameInvalidateLayout(f);
            return;
        }
        if (n->childCode != PT_SEARCH_CATEGORY_CHILD_LIST) return;
        if (n->notifyId == CTL_FRAME_LIST_NOTIFY_SELECTED) {
            FrameNotifyParent(f, PT_SEARCH_LIST_NOTIFY_SELECTED, n->p1, nullptr);
        } else if (n->notifyId == CTL_FRAME_LIST_NOTIFY_DESELECTED) {
            // A lost selection goes up as the same notice with a null id, so the parent handles
            // one kind of message for both.
            FrameNotifyParent(f, PT_SEARCH_LIST_NOTIFY_SELECTED, nullptr, nullptr);
        } else if (n->notifyId == CTL_FRAME_LIST_NOTIFY_ITEM) {
            // The list wraps an entry's notice in its own, so the double click is found one level
            // down. It goes up without an id; the party list gives the current one through its
            // SELECTION message.
            const FrameNotifyMsg* item = (const FrameNotifyMsg*)n->p1;
            if (item && item->notifyId == PT_SEARCH_ENTRY_NOTIFY_DOUBLE_CLICK)
                FrameNotifyParent(f, PT_SEARCH_LIST_NOTIFY_ACTIVATED, nullptr, nullptr);
        }
    }

    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        MathRect r = {0.0f, 0.0f, m->clientW, m->clientH};
        Place(&r, nullptr);
    }

    // Reports the full width on offer and the height its shown children occupy, so a folded
    // category measures as its header alone.
    void OnMeasure(void* p1) override {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (!m || !m->result) return;
        MathRect r = {0.0f, 0.0f, m->availW, m->availH};
        MathVec2 occupied = {0.0f, 0.0f};
        Place(&r, &occupied);
        *m->result = {m->availW, occupied.y};
    }

    // The meaning of p1 depends on the message: ADD, FILL, MARKS and CHANGED pass a pointer to
    // data, while REMOVE and SELECT pass the id itself cast to a pointer. Answers are written
    // through p2.
    void Handle(uint32_t msgId, void* p1, void* p2) {
        switch (msgId) {
            case PT_SEARCH_CATEGORY_MSG_ADD:
            // FILL differs from ADD just in leaving the title alone; a later ADD, REMOVE, MARKS or
            // FILTER rewrites it.
            case PT_SEARCH_CATEGORY_MSG_FILL: Add(*(const uint32_t*)p1, msgId == PT_SEARCH_CATEGORY_MSG_ADD); break;
            case PT_SEARCH_CATEGORY_MSG_OWN_ID: {
                // Sets no marks and clears all of them. It goes straight to the entries, so the
                // shown count stays as it was until the FILTER message that the party list sends
                // next.
                const PtSearchMarkUpdate none = {0, 1, 0, PT_SEARCH_MARKS_ALL};
                for (uint32_t entry : Entries(List())) {
                    FrameSendMsg(entry, PT_SEARCH_ENTRY_MSG_MARKS, (void*)&none, nullptr);
                    FrameSendMsg(entry, PT_SEARCH_ENTRY_MSG_REFRESH, nullptr, nullptr);
                }
                break;
            }
            case PT_SEARCH_CATEGORY_MSG_OWN_SIZE:
                for (uint32_t entry : Entries(List())) FrameSendMsg(entry, PT_SEARCH_ENTRY_MSG_SIZE, nullptr, nullptr);
                break;
            case PT_SEARCH_CATEGORY_MSG_SORT:
                // The handler is installed here and not at creation, so the party list sends SORT
                // once its FILL messages are done.
                CtlFrameListSetSortHandler(List(), EntryAfter);
                CtlFrameListSort(List());
                break;
            case PT_SEARCH_CATEGORY_MSG_COUNT_SHOWN:
                ASSERT_TEXT(p2, "countUnfiltered");
                *(uint32_t*)p2 = m_countUnfiltered;
                break;
            case PT_SEARCH_CATEGORY_MSG_REMOVE: Remove((uint32_t)(uintptr_t)p1, (uint32_t*)p2); break;
            case PT_SEARCH_CATEGORY_MSG_SELECT_FIRST: {
                uint32_t frame = 0, code = 0;
                // Filtered entries are passed over. If none is shown, nothing is selected and the
                // answer is 0.
                CtlFrameListGetShownItem(List(), CTL_FRAME_LIST_FIRST, 0, &frame, &code);
                if (frame) CtlFrameListSelect(List(), code);
                if (p2) *(uint32_t*)p2 = frame ? code : 0;
                break;
            }
            case PT_SEARCH_CATEGORY_MSG_MARKS: Mark(*(const PtSearchMarkUpdate*)p1); break;
            case PT_SEARCH_CATEGORY_MSG_SELECT: {
                const uint32_t id = (uint32_t)(uintptr_t)p1;
                if (id) CtlFrameListSelect(List(), id);
                else CtlFrameListClearSelection(List());
                break;
            }
            case PT_SEARCH_CATEGORY_MSG_ALL_ENTRIES:
                for (uint32_t entry : Entries(List())) FrameSendMsg(entry, PT_SEARCH_ENTRY_MSG_CHANGED, p1, nullptr);
                break;
            case PT_SEARCH_CATEGORY_MSG_FILTER: Filter(); break;
            case PT_SEARCH_CATEGORY_MSG_CHANGED: {
                const PtSearchChange* c = (const PtSearchChange*)p1;
                const uint32_t entry = CtlFrameListGetItemFrameId(List(), c->searchId);
                if (entry) FrameSendMsg(entry, PT_SEARCH_ENTRY_MSG_CHANGED, (void*)(uintptr_t)c->bits, nullptr);
                // Tells the sender whether the advert is held here; the party list takes 0 as the
                // sign to move or add it.
                if (p2) *(uint32_t*)p2 = entry != 0;
                break;
            }
            default: break;
        }
    }

private:
    uint32_t List() const { return FrameGetChild(m_frameId, PT_SEARCH_CATEGORY_CHILD_LIST); }

    // Measures the children when occupied is given and positions them otherwise. Sharing one loop
    // keeps both passes alike: header before list, hidden children skipped.
    void Place(MathRect* r, MathVec2* occupied) {
        for (uint32_t code : {PT_SEARCH_CATEGORY_CHILD_HEADER, PT_SEARCH_CATEGORY_CHILD_LIST}) {
            const uint32_t child = FrameGetChild(m_frameId, code);
            if (!FrameIsShown(child)) continue;
            if (occupied) FrameMeasureMargins(child, 0x130, r, occupied, nullptr);
            else FrameSetMargins(child, 0x130, r, nullptr);
        }
    }

    // A new item counts as shown unless it is hidden here. Adding a filtered advert to a category
    // showing 2 of 3 makes it 2 of 4.
    void Add(uint32_t searchId, bool header) {
        CtlFrameListAddItem(List(), 0, searchId, PtSearchParty, (void*)(uintptr_t)searchId);
        ++m_countTotal;
        if (Hidden(searchId, PtSearchMarks(searchId))) CtlFrameListShowItem(List(), searchId, false);
        else ++m_countUnfiltered;
        if (header) UpdateHeader();
    }

    // The party list asks one category after another, so an id not held here is a normal outcome:
    // the answer is 0 and nothing changes.
    void Remove(uint32_t searchId, uint32_t* wasRemoved) {
        ASSERT_TEXT(wasRemoved, "wasRemoved");
        *wasRemoved = 0;
        if (!CtlFrameListGetItemFrameId(List(), searchId)) return;
        // Must be read before the item goes, as afterwards nothing tells whether it was part of
        // the shown count.
        const bool shown = CtlFrameListIsItemShown(List(), searchId);
        FrameSendMsg(List(), CTL_FRAME_LIST_MSG_REMOVE_ITEM, (void*)(uintptr_t)searchId, nullptr);
        ASSERT_TEXT(m_countTotal, "m_countTotal");
        --m_countTotal;
        if (shown) {
            ASSERT_TEXT(m_countUnfiltered, "m_countUnfiltered");
            --m_countUnfiltered;
        }
        *wasRemoved = 1;
        UpdateHeader();
    }

    // The order matters: the entry takes its new marks first, because both the resort and the
    // filter read them back from it. The advert must be in this category, which the party list
    // checks beforehand.
    void Mark(const PtSearchMarkUpdate& update) {
        const uint32_t entry = CtlFrameListGetItemFrameId(List(), update.searchId);
        ASSERT_TEXT(entry, "partyFrame");
        FrameSendMsg(entry, PT_SEARCH_ENTRY_MSG_MARKS, (void*)&update, nullptr);
        FrameSendMsg(List(), CTL_FRAME_LIST_MSG_RESORT_ITEM, (void*)(uintptr_t)update.searchId, nullptr);
        ShowByFilter(update.searchId, Marks(entry));
        UpdateHeader();
    }

    // Shows or hides one entry by the filter and keeps the shown count.
    void ShowByFilter(uint32_t searchId, uint32_t marks) {
        const bool shown = !Hidden(searchId, marks);
        // Without this return a repeated call would count the same entry twice. Hiding one of 3
        // shown entries gives 2, and hiding it again leaves 2.
        if (shown == (CtlFrameListIsItemShown(List(), searchId) != 0)) return;
        CtlFrameListShowItem(List(), searchId, shown);
        if (shown) ++m_countUnfiltered;
        else --m_countUnfiltered;
    }

    // Recounts from zero instead of adjusting, so the old count does not matter. With results
    // shown, hidden, shown it ends at 2.
    void Filter() {
        m_countUnfiltered = 0;
        for (uint32_t entry : Entries(List())) {
            const uint32_t id = FrameGetChildCode(entry);
            const bool shown = !Hidden(id, Marks(entry));
            CtlFrameListShowItem(List(), id, shown);
            m_countUnfiltered += shown;
        }
        UpdateHeader();
    }

    void UpdateHeader() {
        FrameSendMsg(FrameGetChild(m_frameId, PT_SEARCH_CATEGORY_CHILD_HEADER), UI_CTL_GROUP_HEADER_MSG_SET_NAME,
                     (void*)PtSearchCategoryTitle(m_type, m_countUnfiltered, m_countTotal), nullptr);
    }

    // Starts one past the last type, which is no category; OnCreate replaces it before use.
    uint32_t m_type = PT_SEARCH_TYPES;
    uint32_t m_countTotal = 0;
    // Entries the filter leaves shown, at most m_countTotal. Folding the category does not change
    // it.
    uint32_t m_countUnfiltered = 0;
};

}  // namespace

// Until an object hangs on the header there is nothing to cast, so Handle is skipped.
// UiCtlInstance gets the message in either case.
void PtSearchPartyCategory(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // Its own messages first: a handler may end the frame, and the header with it.
    if (hdr->param && *hdr->param)
        static_cast<CPtSearchPartyCategory*>((UiCtl*)*hdr->param)->Handle(hdr->msgId, p1, p2);
    UiCtlInstance<CPtSearchPartyCategory>(hdr, p1, p2);
}
