// The party list page: a column header and a scrolling view of the five categories in the
// display order of the search types. It keeps the one selection across its categories and
// follows the party client's search notifications. A request notice for an advert the list
// does not hold (the party client can tell of one it dropped) is left alone.
#include <initializer_list>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Controls/UiCtlPanel.h"
#include "Game/Ui/Game/Party/PtSearch.h"
#include "Game/Ui/Game/Party/PtSearchInternal.h"
#include "Game/Ui/Game/Party/PtSearchRules.h"
#include "Game/Ui/Game/Party/PtUtil.h"

namespace {

constexpr uint32_t CHILD_COLUMNS = 0;
constexpr uint32_t VIEW_STYLE = 0x20000, COLUMNS_STYLE = 0x300, COLUMN_TEXT_STYLE = 3;
// One past the last valid type, so it cannot equal the item code of a category.
constexpr uint32_t NO_CATEGORY = PT_SEARCH_TYPES;
// Runs parallel to COLUMN_STYLES: ColumnsProc reads both with the same index, so they must keep
// the same length and order.
constexpr uint32_t COLUMN_TEXTS[] = {47766, 47767, 47768, 47769};
constexpr uint32_t COLUMN_STYLES[] = {0x82000, 0x84000, 0x84000, 0x82000};

// The payload differs by message: ADDED points to an advert, CHANGED to a change note, and REMOVED
// and the three request messages to a bare search id.
enum : uint32_t {
    UI_SEARCH_ADDED = 0x10000133,
    UI_SEARCH_OWN_ID = 0x10000134,
    UI_SEARCH_REMOVED = 0x10000135,
    UI_SEARCH_CHANGED = 0x10000136,
    UI_SEARCH_ASKED_US = 0x10000137,
    UI_SEARCH_REQUEST_ENDED = 0x10000138,
    UI_SEARCH_WE_ASKED = 0x10000139,
};
// OnCreate subscribes to these; a message added here also needs a case in Handle, or it falls
// through to the default and is dropped.
constexpr uint32_t LIST_MSGS[] = {UI_SEARCH_ADDED,    UI_SEARCH_OWN_ID,        UI_SEARCH_REMOVED, UI_SEARCH_CHANGED,
                                  UI_SEARCH_ASKED_US, UI_SEARCH_REQUEST_ENDED, UI_SEARCH_WE_ASKED};
// Bits of a change note's mask, which can combine: 5 means size and type together.
constexpr uint32_t CHANGE_SIZE = 1, CHANGE_FLAGS = 2, CHANGE_TYPE = 4;

// The column header: the divider and the four captions over the entry columns.
void ColumnsProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // The children are built once, on creation; this and all other messages then go on to the
    // default procedure.
    if (hdr->msgId == FRAME_MSG_CREATE) {
        FrameCreate(hdr->frameId, 0, 0, UiCtlSeparatorProc, nullptr, nullptr);
        // The captions take child codes 1 to 4, because the divider already has 0.
        for (uint32_t i = 0; i < 4; ++i) {
            const uint32_t text = FrameCreate(hdr->frameId, COLUMN_STYLES[i], i + 1, CtlTextProc,
                                              (void*)TextCode(COLUMN_TEXTS[i]), nullptr);
            FrameSetTextStyle(text, COLUMN_TEXT_STYLE);
        }
    }
    FrameDefProc(hdr, p1, p2);
}

// Categories are items of the view's page, keyed by search type, and adverts are items of a
// category, keyed by search id. Client messages enter through Handle and are passed to the
// category of the advert's type; selections climb back through OnNotify. After a change that can
// alter how many adverts a category shows, Visibility must run so that empty categories stay
// hidden.
class CPtSearchPartyList : public UiCtl {
public:
    void OnCreate(void*, uint32_t) override {
        const uint32_t f = m_frameId;
        FrameCreate(f, COLUMNS_STYLE, CHILD_COLUMNS, ColumnsProc, nullptr, nullptr);
        const uint32_t view =
            FrameCreate(f, VIEW_STYLE, PT_SEARCH_PARTY_LIST_CHILD_VIEW, UiCtlViewProc, nullptr, nullptr);
        CtlViewSetPage(view, 0x4000, CtlFrameListProc, nullptr);
        FramePushClass(view, UiCtlFrameArtProc, 0);
        // Items are added in display order but coded by type, so later lookups need not know the
        // order. Passing the address of a local works because the category copies the type while
        // it is being created.
        for (uint32_t order = 0; order < PT_SEARCH_TYPES; ++order) {
            const uint32_t type = PtSearchTypeByOrder(order);
            CtlFrameListAddItem(Page(), 0, type, PtSearchPartyCategory, (void*)&type);
            // Starts hidden, as it holds no advert yet; Visibility shows it once it has one to
            // show.
            CtlFrameListShowItem(Page(), type, false);
        }
        uint32_t cursor = 0;
        for (const PartyCliSearchParty* e = PartyCliSearchEnum(&cursor); e; e = PartyCliSearchEnum(&cursor))
            AddEntry(*e, PT_SEARCH_CATEGORY_MSG_FILL);
        // Sorting and showing wait until all adverts are in, so they run once for each category
        // and not once for each advert.
        for (uint32_t type = 0; type < PT_SEARCH_TYPES; ++type) {
            FrameSendMsg(Category(type), PT_SEARCH_CATEGORY_MSG_SORT, nullptr, nullptr);
            Visibility(type);
        }
        // The first selection is the list's own: the window asks for it.
        m_quiet = true;
        for (uint32_t type = 0; type < PT_SEARCH_TYPES; ++type) {
            if (!CtlFrameListIsItemShown(Page(), type)) continue;
            uint32_t first = 0;
            FrameSendMsg(Category(type), PT_SEARCH_CATEGORY_MSG_SELECT_FIRST, nullptr, &first);
            // A shown category should yield an id; if it yields 0, the search goes on with the
            // next type.
            if (!first) continue;
            Select(type, first, false);
            break;
        }
        m_quiet = false;
        // Subscribed last, when the categories exist, because the handlers address them by type.
        for (uint32_t msg : LIST_MSGS) FrameSubscribeMsg(f, msg);
    }

    void OnNotify(void* p1) override {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        // What arrives is a notice of the view that wraps the one from a category. The inner child
        // code is therefore the category's type.
        if (!n || n->childCode != PT_SEARCH_PARTY_LIST_CHILD_VIEW || n->notifyId != CTL_FRAME_LIST_NOTIFY_ITEM) return;
        const FrameNotifyMsg* inner = (const FrameNotifyMsg*)n->p1;
        if (!inner) return;
        if (inner->notifyId == PT_SEARCH_LIST_NOTIFY_ACTIVATED) {
            FrameNotifyParent(m_frameId, PT_SEARCH_LIST_NOTIFY_ACTIVATED, nullptr, nullptr);
        } else if (inner->notifyId == PT_SEARCH_LIST_NOTIFY_SELECTED) {
            const uint32_t id = (uint32_t)(uintptr_t)inner->p1;
            // A category that lost its selection to another category says so late, and a
            // selection the list made itself comes back from its category.
            if (!id && inner->childCode != m_category) return;
            // For example, with advert 9 of type 2 selected, a notice of 9 from type 2 is an echo
            // and ends here, so the parent is not told twice.
            if (id && id == m_selected && inner->childCode == m_category) return;
            Select(id ? inner->childCode : NO_CATEGORY, id, true);
        }
    }

    // Columns and view are laid out from the same rectangle, the columns first.
    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        MathRect r = {0.0f, 0.0f, m->clientW, m->clientH};
        FrameSetMargins(FrameGetChild(m_frameId, CHILD_COLUMNS), 0x130, &r, nullptr);
        FrameSetMargins(FrameGetChild(m_frameId, PT_SEARCH_PARTY_LIST_CHILD_VIEW), 0x60, &r, nullptr);
    }

    // Runs for all messages of the frame, so unknown ones must pass without effect. SELECTION
    // answers through p2 with the selected search id, or 0 for none.
    void Handle(uint32_t msgId, void* p1, void* p2) {
        switch (msgId) {
            case PT_SEARCH_LIST_MSG_SELECTION:
                ASSERT_TEXT(p2, "selection");
                *(uint32_t*)p2 = m_selected;
                return;
            case PT_SEARCH_LIST_MSG_OWN_SIZE: ToAll(PT_SEARCH_CATEGORY_MSG_OWN_SIZE, nullptr); return;
            case PT_SEARCH_LIST_MSG_FILTER:
                for (uint32_t type = 0; type < PT_SEARCH_TYPES; ++type) {
                    FrameSendMsg(Category(type), PT_SEARCH_CATEGORY_MSG_FILTER, nullptr, nullptr);
                    // The new filter may have emptied this category or given it its first shown
                    // advert.
                    Visibility(type);
                }
                return;
            case UI_SEARCH_ADDED: AddEntry(*(const PartyCliSearchParty*)p1, PT_SEARCH_CATEGORY_MSG_ADD); return;
            case UI_SEARCH_OWN_ID:
                // Marks must be cleared before the filter runs, because the filter reads them to
                // decide what is hidden.
                ToAll(PT_SEARCH_CATEGORY_MSG_OWN_ID, nullptr);
                for (uint32_t type = 0; type < PT_SEARCH_TYPES; ++type) {
                    FrameSendMsg(Category(type), PT_SEARCH_CATEGORY_MSG_FILTER, nullptr, nullptr);
                    Visibility(type);
                }
                return;
            case UI_SEARCH_REMOVED: RemoveEntry(*(const uint32_t*)p1); return;
            case UI_SEARCH_CHANGED: Changed(*(const PartyCliSearchNote*)p1); return;
            case UI_SEARCH_ASKED_US: Mark(*(const uint32_t*)p1, PT_SEARCH_MARK_ASKED_US, 0); return;
            // Clears both kinds of request mark, whichever side asked; the two request messages
            // around it add a mark and clear none.
            case UI_SEARCH_REQUEST_ENDED: Mark(*(const uint32_t*)p1, 0, PT_SEARCH_MARKS_ALL); return;
            case UI_SEARCH_WE_ASKED: Mark(*(const uint32_t*)p1, PT_SEARCH_MARK_WE_ASKED, 0); return;
            default: return;
        }
    }

private:
    // Looked up through the view on each call, so no page handle is stored that could go stale.
    uint32_t Page() const { return CtlViewGetPage(FrameGetChild(m_frameId, PT_SEARCH_PARTY_LIST_CHILD_VIEW)); }
    uint32_t Category(uint32_t type) const { return CtlFrameListGetItemFrameId(Page(), type); }

    void ToAll(uint32_t msg, void* p1) {
        for (uint32_t type = 0; type < PT_SEARCH_TYPES; ++type) FrameSendMsg(Category(type), msg, p1, nullptr);
    }

    // Goes by the shown count, not the total: a category whose 4 adverts are all filtered answers
    // 0 and disappears, header included.
    void Visibility(uint32_t type) {
        uint32_t shown = 0;
        FrameSendMsg(Category(type), PT_SEARCH_CATEGORY_MSG_COUNT_SHOWN, nullptr, &shown);
        CtlFrameListShowItem(Page(), type, shown != 0);
    }

    void AddEntry(const PartyCliSearchParty& e, uint32_t msg) {
        // The type comes from outside and is checked before it serves as an item code; an advert
        // with an unknown type is logged and left out.
        const uint32_t type = PtSearchType(e);
        if (type >= PT_SEARCH_TYPES) {
            // The party client keeps the type as the server sent it; no category shows it.
            LogMsgA(LOG_ERROR, "PartySearch: advert %u has search type %u; not listed", e.searchId, type);
            return;
        }
        FrameSendMsg(Category(type), msg, (void*)&e.searchId, nullptr);
        // The bulk fill skips this step, since OnCreate does it for each category at the end.
        if (msg == PT_SEARCH_CATEGORY_MSG_ADD) Visibility(type);
    }

    // Asks the categories in turn instead of going by the advert's type, since that may already
    // have changed. An id that none of them holds changes nothing.
    void RemoveEntry(uint32_t searchId) {
        for (uint32_t type = 0; type < PT_SEARCH_TYPES; ++type) {
            uint32_t removed = 0;
            FrameSendMsg(Category(type), PT_SEARCH_CATEGORY_MSG_REMOVE, (void*)(uintptr_t)searchId, &removed);
            if (!removed) continue;
            // Clears the selection and tells the parent, so that it does not keep an id the list
            // no longer has.
            if (m_selected == searchId) Select(NO_CATEGORY, 0, true);
            Visibility(type);
            return;
        }
    }

    void Changed(const PartyCliSearchNote& note) {
        const PartyCliSearchParty& e = *note.entry;
        const bool own = e.searchId == PartyCliSearchGetOwnId();
        // For adverts of others just the size bit counts: a mask of 7 becomes 1, and 6 becomes 0.
        // Our own advert keeps all its bits.
        const uint32_t bits = own ? note.mask : note.mask & CHANGE_SIZE;
        const uint32_t type = PtSearchType(e);
        uint32_t found = 0;
        if (type < PT_SEARCH_TYPES) {
            const PtSearchChange change = {e.searchId, bits};
            FrameSendMsg(Category(type), PT_SEARCH_CATEGORY_MSG_CHANGED, (void*)&change, &found);
        }
        // The advert already carries its new type, so the category asked above does not find it
        // after a move. That catches a type change even where the bit was masked out, and also
        // adds an advert not held so far.
        if ((bits & CHANGE_TYPE) || !found) {
            // Must be read before RemoveEntry, which resets m_selected. The selection returns only
            // if the new category is shown.
            const bool wasSelected = m_selected == e.searchId;
            RemoveEntry(e.searchId);
            AddEntry(e, PT_SEARCH_CATEGORY_MSG_ADD);
            if (wasSelected && type < PT_SEARCH_TYPES && CtlFrameListIsItemShown(Page(), type))
                Select(type, e.searchId, true);
        }
        // The flags bit survives the masking only for our own advert, yet a change to it is passed
        // to the entries of all categories.
        if (bits & CHANGE_FLAGS) ToAll(PT_SEARCH_CATEGORY_MSG_ALL_ENTRIES, (void*)(uintptr_t)CHANGE_FLAGS);
    }

    void Mark(uint32_t searchId, uint32_t set, uint32_t clear) {
        const PartyCliSearchParty* e = PartyCliSearchGet(searchId);
        const uint32_t type = e ? PtSearchType(*e) : PT_SEARCH_TYPES;
        // Both checks come before the message is sent, because the category asserts that it holds
        // the entry. The second looks directly into the category's child list.
        if (type >= PT_SEARCH_TYPES ||
            !CtlFrameListGetItemFrameId(FrameGetChild(Category(type), PT_SEARCH_CATEGORY_CHILD_LIST), searchId)) {
            LogMsgA(LOG_ERROR, "PartySearch: a request for advert %u, which the list does not hold; ignored", searchId);
            return;
        }
        const PtSearchMarkUpdate update = {searchId, 1, set, clear};
        FrameSendMsg(Category(type), PT_SEARCH_CATEGORY_MSG_MARKS, (void*)&update, nullptr);
        // New marks can change whether the filter hides the advert, and so whether the category
        // has anything to show.
        Visibility(type);
    }

    void Select(uint32_t category, uint32_t searchId, bool notify) {
        // The new state is stored before any message goes out, since categories answer with
        // notices that OnNotify compares with it. Going from advert 7 in type 1 to 9 in type 2,
        // the late empty notice from type 1 no longer matches m_category and is dropped.
        const uint32_t old = m_category;
        m_selected = searchId;
        m_category = category;
        if (category != NO_CATEGORY)
            FrameSendMsg(Category(category), PT_SEARCH_CATEGORY_MSG_SELECT, (void*)(uintptr_t)searchId, nullptr);
        // Skipped when the category stays the same, as clearing it would undo the selection just
        // made.
        if (old != NO_CATEGORY && old != category)
            FrameSendMsg(Category(old), PT_SEARCH_CATEGORY_MSG_SELECT, nullptr, nullptr);
        // notify alone is not enough during creation: a category's notice comes back through
        // OnNotify, which calls Select with notify true, and m_quiet stops that one.
        if (notify && !m_quiet)
            FrameNotifyParent(m_frameId, PT_SEARCH_LIST_NOTIFY_SELECTED, (void*)(uintptr_t)searchId, nullptr);
    }

    // Changes together with m_category, in Select: 0 here goes with NO_CATEGORY there.
    uint32_t m_selected = 0;
    uint32_t m_category = NO_CATEGORY;
    // True just while OnCreate makes the first selection.
    bool m_quiet = false;
};

}  // namespace

// The stored pointer is a UiCtl, so it is cast to that first and then down to the list class.
void PtSearchPartyList(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // Its own messages first: a handler may end the frame, and the header with it.
    if (hdr->param && *hdr->param) static_cast<CPtSearchPartyList*>((UiCtl*)*hdr->param)->Handle(hdr->msgId, p1, p2);
    UiCtlInstance<CPtSearchPartyList>(hdr, p1, p2);
}
