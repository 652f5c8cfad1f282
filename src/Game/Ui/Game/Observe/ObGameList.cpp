// The observable game list and its categories. A category holds the matches of one kind and
// exists while it holds one; its heading comes from the match that made it. The selection
// lives in the list and is mirrored by the selected category and entry.
#include "Game/Ui/Game/Observe/ObGameList.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstMission.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlGroupHeader.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Game/Observe/ObInternal.h"

namespace {

constexpr uint32_t VIEW_STYLE = 0x20000, CARD_STYLE = 0x300, HEADER_STYLE = 0x300, ENTRIES_STYLE = 0x300;
constexpr uint32_t PLACE_CARD_MEASURE = 0x21, PLACE_CARD = 0x121, PLACE_FILL = 0x60, PLACE_ROW = 0x130;
constexpr uint32_t TEXT_SPECIAL_EVENTS = 2663, TEXT_UNNAMED_EVENT = 2670, TEXT_NO_NAME = 100298, TEXT_OTHER_KIND = 3;

// Collapsed states: flag preference 27 + code for the first nine categories; the rest keep none.
constexpr uint32_t PREF_FLAG_COLLAPSED_FIRST = 27, CATEGORY_MAPPED_TERM = 9;

// CategoryAfter sorts by code, so these numbers are also the order on screen: special events at 0,
// game types at 1 to 9, then plain, named events and other. Renumbering moves the headings and,
// below 9, the stored flags too.
constexpr uint32_t CATEGORY_SPECIAL_EVENTS = 0, CATEGORY_PLAIN = 10, CATEGORY_NAMED_EVENTS = 12, CATEGORY_OTHER = 13;
constexpr uint32_t EVENT_SPECIAL_LAST = 24;
constexpr uint32_t GAME_TYPES_NAMED = 10;

// Notifications of a category to the list (through the categories list as its item).
enum : uint32_t {
    // Has to equal the control's own number, because the categories list between the two classes
    // treats a category as one of its items. The values after it are only passed along to
    // CObGameList.
    CATEGORY_NOTIFY_SELECT = CTL_FRAME_LIST_ITEM_NOTIFY_SELECT,  // 8
    CATEGORY_NOTIFY_DOUBLE_CLICK = 9,
    CATEGORY_NOTIFY_EXPANDED = 10,
    CATEGORY_NOTIFY_RESORT = 11,
    CATEGORY_NOTIFY_PICKED = 12,  // p1 game key
};
constexpr uint32_t ENTRY_NOTIFY_DOUBLE_CLICK = 9;

// Game types 1 to 9 rank in this order after the special events.
constexpr uint32_t CATEGORY_OF_TYPE[GAME_TYPES_NAMED] = {CATEGORY_PLAIN, 7, 3, 4, 5, 8, 9, 6, 2, 1};

// Codes 0 to 8 use flags 27 to 35: game type 1 has code 7 and so flag 34. Code 9 has no flag and
// starts expanded each time.
bool HasPref(uint32_t code) { return code < CATEGORY_MAPPED_TERM; }

// The tests on code have to come first: special, plain and named event categories all have game
// type 0, which would also pass the last range test and take the name of a game type.
void Heading(uint32_t code, const MissionCliObserveGameInfo& game, Array<char16_t>* out) {
    const uint32_t gameType = game.c, eventId = game.d;
    if (code == CATEGORY_SPECIAL_EVENTS) {
        TextCodeToBuffer(out, TEXT_SPECIAL_EVENTS);
    } else if (code >= CATEGORY_PLAIN && code <= CATEGORY_NAMED_EVENTS) {
        const uint32_t name = ConstObserveGetCodeText(eventId);
        // This text id stands for an event without a name, so the heading is built from the event
        // number instead.
        if (name == TEXT_NO_NAME)
            TextCodeFormatToBuffer(out, TEXT_UNNAMED_EVENT, TEXT_PARAM_NUM1, eventId, TEXT_PARAM_END);
        else
            TextCodeToBuffer(out, name);
    } else if (gameType < GAME_TYPES_NAMED) {
        TextCodeToBuffer(out, ConstObserveGetCategoryName(gameType));
    } else {
        // Kinds of match past the named ones have no category name: the generic text.
        TextCodeToBuffer(out, TEXT_OTHER_KIND);
    }
}

// Adds to the array without emptying it, so one array can gather the keys of several categories.
// The walk goes by code: each step asks for the item after the last code, so the list must not
// change meanwhile.
void CollectCodes(uint32_t list, Array<uint32_t>* codes) {
    uint32_t frame = 0, code = 0;
    CtlFrameListGetItem(list, CTL_FRAME_LIST_FIRST, 0, &frame, &code);
    while (frame) {
        codes->Add(code);
        const uint32_t after = code;
        // Reset before the call, so that a call that finds no further item and leaves frame alone
        // ends the loop.
        frame = 0;
        CtlFrameListGetItem(list, CTL_FRAME_LIST_AFTER, after, &frame, &code);
    }
}

// Matches that started last come first. A key the observe table no longer holds sorts last
// (logged): the list can outlive the table by one refresh.
uint32_t EntryAfter(uint32_t a, uint32_t b) {
    const MissionCliObserveGameInfo* lhs = IOb::FindGame(FrameGetChildCode(a));
    const MissionCliObserveGameInfo* rhs = IOb::FindGame(FrameGetChildCode(b));
    if (!lhs || !rhs) {
        LogMsgA(LOG_ERROR, "Observe list: comparing game %u with %u, one of them no longer listed",
                FrameGetChildCode(a), FrameGetChildCode(b));
        // Only a missing a with a present b counts as after. With both missing the answer is 0 in
        // either direction, so the two don't contradict each other.
        return !lhs && rhs;
    }
    return lhs->b > rhs->b;
}

// Equal codes fall back to the heading text, which is asked from the category's header. A heading
// that changes can therefore change the order, which is why a category may ask to be sorted again.
uint32_t CategoryAfter(uint32_t a, uint32_t b) {
    const uint32_t codeA = FrameGetChildCode(a), codeB = FrameGetChildCode(b);
    if (codeA != codeB) return codeA > codeB;
    Array<char16_t> headA(128), headB(128);
    FrameSendMsg(a, OB_GAME_CATEGORY_MSG_GET_HEADING, nullptr, &headA);
    FrameSendMsg(b, OB_GAME_CATEGORY_MSG_GET_HEADING, nullptr, &headB);
    return StrCmp(headA.Count() ? headA.Ptr() : u"", headB.Count() ? headB.Ptr() : u"") > 0;
}

// One category: a header above a list of entries. A pick in the entry list goes up in two
// notifications, and requests from the game list come down through HandleMsg. Whether it is
// expanded is not stored in a field but read from the visibility of the entry list.
class CObGameCategory : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override {
        const ObGameCategoryCreate* create = p1 ? *(const ObGameCategoryCreate* const*)p1 : nullptr;
        ASSERT_TEXT(create, "msg.createParam");
        // The list builds the create struct and its heading as locals, so only the code is kept
        // and no pointer to either.
        m_code = create->code;
        const uint32_t f = m_frameId;
        FrameCreate(f, HEADER_STYLE, OB_GAME_CATEGORY_CHILD_HEADER, UiCtlGroupHeaderProc, (void*)create->heading,
                    u"Header");
        const uint32_t list =
            FrameCreate(f, ENTRIES_STYLE, OB_GAME_CATEGORY_CHILD_ENTRIES, CtlFrameListSelectProc, nullptr, u"Entries");
        CtlFrameListSetSortHandler(list, EntryAfter);
        FrameSetMouseFlags(list, 0, 0xFFFFFFFF);
        FrameSetMouseFlags(f, 0, 0xFFFFFFFF);
        // The flag means collapsed, so a category whose flag is not set starts expanded.
        const bool expanded = !(HasPref(m_code) && PrGetFlag(PREF_FLAG_COLLAPSED_FIRST + m_code));
        SetExpanded(expanded);
    }

    void OnNotify(void* p1) override {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        if (!n) return;
        const uint32_t f = m_frameId;
        if (n->childCode == OB_GAME_CATEGORY_CHILD_HEADER) {
            if (n->notifyId == UI_CTL_GROUP_HEADER_NOTIFY_OPEN) {
                const bool expanded = n->p1 != nullptr;
                // Only a change reported by the header is saved; SetExpanded itself leaves the
                // preference alone, so applying the stored state in OnCreate doesn't write it
                // back.
                if (HasPref(m_code)) PrSetFlag(PREF_FLAG_COLLAPSED_FIRST + m_code, !expanded);
                SetExpanded(expanded);
                FrameNotifyParent(f, CATEGORY_NOTIFY_EXPANDED, (void*)(uintptr_t)expanded, nullptr);
            } else if (n->notifyId == UI_CTL_GROUP_HEADER_NOTIFY_RESOLVED && !n->p1) {
                // The heading takes part in the sort order, so the category asks for its place to
                // be worked out again.
                FrameNotifyParent(f, CATEGORY_NOTIFY_RESORT, nullptr, nullptr);
            }
        } else if (n->childCode == OB_GAME_CATEGORY_CHILD_ENTRIES) {
            if (n->notifyId == CTL_FRAME_LIST_NOTIFY_ITEM) {
                // The entry list wraps the row's notification in its own, so p1 holds the inner
                // one. Single clicks are not handled here, as the list reports the resulting
                // selection separately below.
                const FrameNotifyMsg* item = (const FrameNotifyMsg*)n->p1;
                if (item && item->notifyId == ENTRY_NOTIFY_DOUBLE_CLICK)
                    FrameNotifyParent(f, CATEGORY_NOTIFY_DOUBLE_CLICK, nullptr, nullptr);
            } else if (n->notifyId == CTL_FRAME_LIST_NOTIFY_SELECTED) {
                const uint32_t key = (uint32_t)(uintptr_t)n->p1;
                // The first notification makes this category the selected item of the categories
                // list; the second carries the key to CObGameList. The key is read before either
                // is sent.
                FrameNotifyParent(f, CATEGORY_NOTIFY_SELECT, nullptr, nullptr);
                // Handlers of the first notification may destroy this frame, and the object with
                // it, so the second uses the local copy of the id and is sent only if the frame
                // still exists.
                if (FrameIsValid(f)) FrameNotifyParent(f, CATEGORY_NOTIFY_PICKED, (void*)(uintptr_t)key, nullptr);
            }
        }
    }

    // Header first, then entries, with one margins rectangle for both. OnMeasure makes the same
    // calls in the same order, and the two must stay alike for the measured size to match the
    // placement.
    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (!m) return;
        MathRect margins = {0.0f, 0.0f, m->clientW, m->clientH};
        FrameSetMargins(FrameGetChild(m_frameId, OB_GAME_CATEGORY_CHILD_HEADER), PLACE_ROW, &margins, nullptr);
        if (FrameIsShown(Entries())) FrameSetMargins(Entries(), PLACE_ROW, &margins, nullptr);
    }

    void OnMeasure(void* p1) override {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (!m || !m->result) return;
        MathRect margins = {0.0f, 0.0f, m->availW, m->availH};
        MathVec2 occupied = {0.0f, 0.0f};
        FrameMeasureMargins(FrameGetChild(m_frameId, OB_GAME_CATEGORY_CHILD_HEADER), PLACE_ROW, &margins, &occupied,
                            nullptr);
        // A collapsed category skips its entries and so measures as the header alone.
        if (FrameIsShown(Entries())) FrameMeasureMargins(Entries(), PLACE_ROW, &margins, &occupied, nullptr);
        *m->result = occupied;
    }

    void HandleMsg(uint32_t msgId, void* p1, void* p2) {
        const uint32_t list = Entries();
        switch (msgId) {
            // Each category has its own entry selection, so one that loses the selection must
            // clear it, or two rows could look selected at once.
            case OB_GAME_CATEGORY_MSG_DESELECTED: CtlFrameListClearSelection(list); break;
            case OB_GAME_CATEGORY_MSG_ADD: {
                const MissionCliObserveGameInfo* game = (const MissionCliObserveGameInfo*)p1;
                // The game key serves as the item's code, which is how removal, selection and
                // sorting find the match again. The record is passed on as the row's create
                // parameter.
                CtlFrameListAddItem(list, 0, game->gameKey, ObGameEntryProc, (void*)game);
                break;
            }
            case OB_GAME_CATEGORY_MSG_GET_KEYS: {
                // The selector picks whole categories: a collapsed one adds either all its keys or
                // none, and what it adds goes to the end of the caller's array.
                const uint32_t selector = (uint32_t)(uintptr_t)p1;
                const bool shown = FrameIsShown(list);
                if (selector == OB_GAME_KEYS_ALL || (selector == OB_GAME_KEYS_COLLAPSED && !shown) ||
                    (selector == OB_GAME_KEYS_EXPANDED && shown))
                    CollectCodes(list, (Array<uint32_t>*)p2);
                break;
            }
            case OB_GAME_CATEGORY_MSG_IS_EMPTY:
                ASSERT_TEXT(p2, "isEmpty");
                *(uint32_t*)p2 = CtlFrameListIsEmpty(list);
                break;
            case OB_GAME_CATEGORY_MSG_GET_HEADING:
                ASSERT_TEXT(p2, "name");
                FrameSendMsg(FrameGetChild(m_frameId, OB_GAME_CATEGORY_CHILD_HEADER), UI_CTL_GROUP_HEADER_MSG_GET_NAME,
                             nullptr, p2);
                break;
            case OB_GAME_CATEGORY_MSG_GET_SELECTED: {
                ASSERT_TEXT(p2, "selectedGameKey");
                // Key 0 means no selection, so code counts only when the list reports a selected
                // item.
                uint32_t code = 0;
                *(uint32_t*)p2 = CtlFrameListGetSelection(list, &code) ? code : 0;
                break;
            }
            case OB_GAME_CATEGORY_MSG_REMOVE: {
                const uint32_t key = (uint32_t)(uintptr_t)p1;
                // The game list sends a removal to each category, so one that doesn't hold the key
                // has to ignore it.
                if (CtlFrameListGetItemFrameId(list, key)) VnQuantitySetMax(list, key);
                break;
            }
            case OB_GAME_CATEGORY_MSG_SELECT_FIRST: {
                uint32_t frame = 0, code = 0;
                CtlFrameListGetItem(list, CTL_FRAME_LIST_FIRST, 0, &frame, &code);
                if (frame) CtlFrameListSelect(list, code);
                // The caller may pass no result pointer; an empty category reports 0.
                if (p2) *(uint32_t*)p2 = frame ? code : 0;
                break;
            }
            default: break;
        }
    }

private:
    uint32_t Entries() const { return FrameGetChild(m_frameId, OB_GAME_CATEGORY_CHILD_ENTRIES); }

    // Sets the header's open state and the visibility of the entries together, so the two can't
    // disagree. The height changes with them, hence the new layout.
    void SetExpanded(bool expanded) {
        FrameSendMsg(FrameGetChild(m_frameId, OB_GAME_CATEGORY_CHILD_HEADER), UI_CTL_GROUP_HEADER_MSG_SET_OPEN,
                     (void*)(uintptr_t)expanded, nullptr);
        FrameShow(Entries(), expanded);
        FrameInvalidateLayout(m_frameId);
        FrameRequestLayout(m_frameId);
    }

    uint32_t m_code = 0;
};

// The whole panel: a scrolling list of categories and the card below the same parent. It keeps the
// selected key and passes it to the card; matches are added, removed and listed by sending
// messages to the category that holds them.
class CObGameList : public UiCtl {
public:
    void OnCreate(void*, uint32_t) override {
        const uint32_t f = m_frameId;
        const uint32_t view = FrameCreate(f, VIEW_STYLE, OB_GAME_LIST_CHILD_CATEGORIES, UiCtlViewProc, nullptr, u"View");
        CtlViewSetPage(view, 0, CtlFrameListSelectProc, nullptr);
        // Categories() reads the view's page, so this works only after the page has been set.
        CtlFrameListSetSortHandler(Categories(), CategoryAfter);
        FrameCreate(f, CARD_STYLE, OB_GAME_LIST_CHILD_CARD, ObGameCardProc, nullptr, u"Card");
    }

    void OnNotify(void* p1) override {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        // The categories list is the view's page, so its notifications come through the view.
        if (!n || n->childCode != OB_GAME_LIST_CHILD_CATEGORIES || n->notifyId != CTL_FRAME_LIST_NOTIFY_ITEM) return;
        const FrameNotifyMsg* item = (const FrameNotifyMsg*)n->p1;
        if (!item) return;
        const uint32_t f = m_frameId;
        switch (item->notifyId) {
            case CATEGORY_NOTIFY_DOUBLE_CLICK:
                FrameNotifyParent(f, OB_GAME_LIST_NOTIFY_DOUBLE_CLICK, nullptr, nullptr);
                break;
            case CATEGORY_NOTIFY_EXPANDED: FrameNotifyParent(f, OB_GAME_LIST_NOTIFY_EXPANDED, item->p1, nullptr); break;
            // childCode of the inner notification is the category's code, so only that one item is
            // sorted again.
            case CATEGORY_NOTIFY_RESORT: CtlSendMsg96(Categories(), item->childCode); break;
            case CATEGORY_NOTIFY_PICKED: {
                const uint32_t key = (uint32_t)(uintptr_t)item->p1;
                // The key, the list's selection and the card are brought up to date before the
                // parent hears of the pick, so a parent that asks back finds the new state.
                SetSelection(key, item->childCode);
                FrameNotifyParent(f, OB_GAME_LIST_NOTIFY_SELECTED, (void*)(uintptr_t)key, nullptr);
                break;
            }
            default: break;
        }
    }

    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (!m) return;
        const uint32_t card = FrameGetChild(m_frameId, OB_GAME_LIST_CHILD_CARD);
        MathRect margins = {0.0f, 0.0f, m->clientW, m->clientH};
        // Measuring gets a copy, so the real margins are still whole when the card and the list
        // are placed.
        MathRect probe = margins;
        MathVec2 wanted = {0.0f, 0.0f};
        FrameMeasureMargins(card, PLACE_CARD_MEASURE, &probe, &wanted, nullptr);
        // The card gives way to the list when it would take more than half the height.
        const bool fits = m->clientH * 0.5f >= wanted.y;
        // At a client height of 400 a card that wants 200 is shown and one that wants 201 is
        // hidden. A hidden card is not placed, so the margins reach the list unchanged.
        FrameShow(card, fits);
        if (fits) {
            FrameMarginsParams params = {FrameMarginsParams::INPUT_HEIGHT, 0.0f, wanted.y, 0, 0, 0, 0};
            FrameSetMargins(card, PLACE_CARD, &margins, &params);
        }
        // The list comes last, after the card has been given its height.
        FrameSetMargins(FrameGetChild(m_frameId, OB_GAME_LIST_CHILD_CATEGORIES), PLACE_FILL, &margins, nullptr);
    }

    void OnMeasure(void* p1) override {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        // The panel asks for all the room on offer, whatever its content, unlike a category, which
        // reports what its children occupy.
        if (m && m->result) *m->result = {m->availW, m->availH};
    }

    void HandleMsg(uint32_t msgId, void* p1, void* p2) {
        const uint32_t categories = Categories();
        switch (msgId) {
            case OB_GAME_LIST_MSG_ADD: {
                const MissionCliObserveGameInfo* game = (const MissionCliObserveGameInfo*)p1;
                ASSERT_TEXT(game, "game");
                const uint32_t code = ObGameCategoryCode(game->c, game->d);
                uint32_t category = CtlFrameListGetItemFrameId(categories, code);
                // The heading is built only when the match opens a new category; later matches
                // with the same code join it under the heading it has.
                if (!category) {
                    Array<char16_t> heading(128);
                    Heading(code, *game, &heading);
                    // The struct and the heading are locals and end with this block, so nothing
                    // may hold on to them after the item is added.
                    ObGameCategoryCreate create = {code, heading.Ptr()};
                    category = CtlFrameListAddItem(categories, 0, code, ObGameCategoryProc, &create);
                }
                FrameSendMsg(category, OB_GAME_CATEGORY_MSG_ADD, p1, nullptr);
                break;
            }
            case OB_GAME_LIST_MSG_CLEAR: CtlSendMsg85(categories); break;
            case OB_GAME_LIST_MSG_GET_KEYS: {
                ASSERT_TEXT(p2, "gameKeys");
                // The codes are gathered before any category is asked; the selector and the
                // caller's array are then handed on as they came.
                Array<uint32_t> codes(16);
                CollectCodes(categories, &codes);
                for (uint32_t i = 0; i < codes.Count(); ++i)
                    FrameSendMsg(CtlFrameListGetItemFrameId(categories, codes[i]), OB_GAME_CATEGORY_MSG_GET_KEYS, p1,
                                 p2);
                break;
            }
            case OB_GAME_LIST_MSG_REMOVE: Remove((uint32_t)(uintptr_t)p1); break;
            case OB_GAME_LIST_MSG_SELECT_FIRST: {
                uint32_t key = 0, code = 0, frame = 0;
                CtlFrameListGetShownItem(categories, CTL_FRAME_LIST_FIRST, 0, &frame, &code);
                // The first category shown decides. If there is none, or it is empty, key stays 0
                // and the selection and the card are cleared.
                if (frame) FrameSendMsg(frame, OB_GAME_CATEGORY_MSG_SELECT_FIRST, nullptr, &key);
                SetSelection(key, code);
                if (p2) *(uint32_t*)p2 = key;
                break;
            }
            default: break;
        }
    }

    uint32_t Selected() const { return m_selected; }

private:
    uint32_t Categories() const { return CtlViewGetPage(FrameGetChild(m_frameId, OB_GAME_LIST_CHILD_CATEGORIES)); }

    // The one place that changes the selected key, so the key, the marked category and the card
    // stay in step.
    void SetSelection(uint32_t key, uint32_t categoryCode) {
        m_selected = key;
        const uint32_t categories = Categories();
        // The test is on the key because category code 0 is a real one, special events; with key 0
        // the code passed in is ignored.
        if (key) CtlFrameListSelect(categories, categoryCode);
        else CtlFrameListClearSelection(categories);
        FrameSendMsg(FrameGetChild(m_frameId, OB_GAME_LIST_CHILD_CARD), OB_GAME_CARD_MSG_SHOW, (void*)(uintptr_t)key,
                     nullptr);
    }

    void Remove(uint32_t key) {
        const uint32_t categories = Categories();
        // Collect first: removing a category changes the list being walked.
        Array<uint32_t> codes(16);
        CollectCodes(categories, &codes);
        for (uint32_t i = 0; i < codes.Count(); ++i) {
            const uint32_t category = CtlFrameListGetItemFrameId(categories, codes[i]);
            // A category collected above may be gone by the time its turn comes.
            if (!category) continue;
            FrameSendMsg(category, OB_GAME_CATEGORY_MSG_REMOVE, (void*)(uintptr_t)key, nullptr);
            uint32_t empty = 0;
            // Asked right after the removal, so a category that just lost its last match is
            // dropped in the same pass.
            FrameSendMsg(category, OB_GAME_CATEGORY_MSG_IS_EMPTY, nullptr, &empty);
            if (empty) VnQuantitySetMax(categories, codes[i]);
        }
        // Key 0 means nothing is selected, so without the first test a call with 0 would report a
        // lost selection that never existed.
        if (key && key == m_selected) {
            SetSelection(0, 0);
            FrameNotifyParent(m_frameId, OB_GAME_LIST_NOTIFY_SELECTED, nullptr, nullptr);
        }
    }

    uint32_t m_selected = 0;
};

}  // namespace

// Type 0 is split by event: event 0 gives 10, event 24 gives 0, event 25 gives 12. For other types
// the event is ignored: type 1 gives 7, type 9 gives 1, and type 10 and above give 13.
uint32_t ObGameCategoryCode(uint32_t gameType, uint32_t eventId) {
    if (gameType == 0) {
        if (eventId == 0) return CATEGORY_PLAIN;
        return eventId <= EVENT_SPECIAL_LAST ? CATEGORY_SPECIAL_EVENTS : CATEGORY_NAMED_EVENTS;
    }
    // The bound guards the table index. Slot 0 of the table is not reached from here, as type 0
    // has returned above.
    return gameType < GAME_TYPES_NAMED ? CATEGORY_OF_TYPE[gameType] : CATEGORY_OTHER;
}

void ObGameCategoryProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    UiCtlInstance<CObGameCategory>(hdr, p1, p2);
    // HandleMsg sees each message after UiCtlInstance has dealt with it, so ids it doesn't know
    // must fall through without effect.
    if (hdr->param && *hdr->param) static_cast<CObGameCategory*>((UiCtl*)*hdr->param)->HandleMsg(hdr->msgId, p1, p2);
}

void ObGameListProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    UiCtlInstance<CObGameList>(hdr, p1, p2);
    if (hdr->param && *hdr->param) static_cast<CObGameList*>((UiCtl*)*hdr->param)->HandleMsg(hdr->msgId, p1, p2);
}
