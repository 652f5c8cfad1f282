#include "Engine/Controls/CtlFrameList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Engine/Controls/CtlSend.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"

using namespace FrameKit;

namespace {

constexpr int PARENT = 0;
constexpr int ITEM = 1;

// Items sort by a key given as their create parameter (kept as user data); their codes
// tell them apart. The handler counts its calls.
uint32_t s_compares;
uint32_t ByKey(uint32_t a, uint32_t b) {
    ++s_compares;
    return FrameGetUserData(a) > FrameGetUserData(b) ? 1 : 0;
}

// A list under a recording parent. The log holds, in order, what the items were told
// ("+c" selected, "-c" deselected) and what the parent heard ("s:c" selected, "d:c"
// deselected, "i:c/n" an item's notification n, "layout" a layout request).
struct TestList {
    CFrameDriverHarness h;
    uint32_t parent = 0;
    uint32_t list = 0;
    std::string log;
    std::map<uint32_t, MathVec2> sizes;  // by item code; {0, 0} when not set
    bool watchLayout = false;            // layout requests go to the log

    explicit TestList(uint32_t style, FrameProc proc = CtlFrameListSelectProc) {
        PlaceRoot();
        h.Frames().On(PARENT, FRAME_MSG_NOTIFY, [this](const FrameMsgHdr*, void* p1, void*) {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            const uint32_t value = (uint32_t)(uintptr_t)n->p1;
            if (n->notifyId == FRAME_NOTIFY_LAYOUT_REQUEST && watchLayout) log += "layout ";
            if (n->notifyId == CTL_FRAME_LIST_NOTIFY_SELECTED) log += "s:" + std::to_string(value) + " ";
            if (n->notifyId == CTL_FRAME_LIST_NOTIFY_DESELECTED) log += "d:" + std::to_string(value) + " ";
            if (n->notifyId == CTL_FRAME_LIST_NOTIFY_ITEM) {
                const FrameNotifyMsg* item = (const FrameNotifyMsg*)n->p1;
                EXPECT_EQ(FrameGetChildCode(item->frameId), item->childCode);
                log += "i:" + std::to_string(item->childCode) + "/" + std::to_string(item->notifyId) + " ";
            }
        });
        h.Frames().On(ITEM, FRAME_MSG_CREATE, [](const FrameMsgHdr* hdr, void* p1, void*) {
            FrameSetUserData(hdr->frameId, (uintptr_t) * (void**)p1);
        });
        h.Frames().On(ITEM, CTL_FRAME_LIST_ITEM_MSG_SELECT, [this](const FrameMsgHdr* hdr, void*, void*) {
            log += "+" + std::to_string(FrameGetChildCode(hdr->frameId)) + " ";
        });
        h.Frames().On(ITEM, CTL_FRAME_LIST_ITEM_MSG_DESELECT, [this](const FrameMsgHdr* hdr, void*, void*) {
            log += "-" + std::to_string(FrameGetChildCode(hdr->frameId)) + " ";
        });
        h.Frames().On(ITEM, FRAME_MSG_MEASURE, [this](const FrameMsgHdr* hdr, void* p1, void*) {
            *((const FrameMeasureMsg*)p1)->result = sizes[FrameGetChildCode(hdr->frameId)];
        });
        parent = FrameCreate(0, 0, 0, CFrameHarness::Proc(PARENT), nullptr, nullptr);
        list = FrameCreate(parent, style, 0, proc, nullptr, nullptr);
    }
    uint32_t Add(uint32_t code, uintptr_t key = 0, uint32_t style = 0) {
        return CtlFrameListAddItem(list, style, code, CFrameHarness::Proc(ITEM), (void*)key);
    }
    uint32_t Item(uint32_t code) const { return CtlFrameListGetItemFrameId(list, code); }
    // The item codes in list order; hidden ones in brackets.
    std::string Order() const {
        std::string out;
        for (uint32_t c = FrameGetRelated(list, FRAME_RELATION_CHILD_FIRST, 0); c;
             c = FrameGetRelated(list, FRAME_RELATION_CHILD_NEXT, c)) {
            std::string code = std::to_string(FrameGetChildCode(c));
            out += (out.empty() ? "" : " ") + (FrameIsShown(c) ? code : "(" + code + ")");
        }
        return out;
    }
    std::string Selection() const {
        uint32_t code = 0;
        return CtlFrameListGetSelection(list, &code) ? std::to_string(code) : "none";
    }
    std::string Take() {
        std::string out = log;
        log.clear();
        return out;
    }
};

}  // namespace

// A new item equal to the first one goes to the front, so equals of the first pile up in
// reverse; anywhere else a new item goes after its equals.
TEST(CtlFrameList, AddingKeepsTheListSorted) {
    TestList l(0);
    CtlFrameListSetSortHandler(l.list, ByKey);
    const uint32_t codes[] = {20, 10, 30, 21, 11, 12, 31, 22};
    for (uint32_t code : codes) l.Add(code, code / 10);
    EXPECT_EQ(l.Order(), "12 11 10 20 21 22 30 31");

    // An item whose key changed goes to its place: coming from the front it stops before
    // its new equals, coming from the back after them.
    FrameSetUserData(l.Item(10), 3);
    CtlSendMsg96(l.list, 10);
    EXPECT_EQ(l.Order(), "12 11 20 21 22 10 30 31");
    FrameSetUserData(l.Item(31), 1);
    CtlSendMsg96(l.list, 31);
    EXPECT_EQ(l.Order(), "12 11 31 20 21 22 10 30");
    CtlSendMsg96(l.list, 20);  // in place: nothing moves
    EXPECT_EQ(l.Order(), "12 11 31 20 21 22 10 30");

    // Moving by hand applies no sort.
    CtlFrameListMoveItem(l.list, 12, CTL_FRAME_LIST_LAST, 0);
    CtlFrameListMoveItem(l.list, 30, CTL_FRAME_LIST_FIRST, 0);
    CtlFrameListMoveItem(l.list, 10, CTL_FRAME_LIST_BEFORE, 31);
    CtlFrameListMoveItem(l.list, 11, CTL_FRAME_LIST_AFTER, 22);
    EXPECT_EQ(l.Order(), "30 10 31 20 21 22 11 12");
}

// The full sort is a stable merge sort on the child list: checked against std::stable_sort
// for every length up to 40 on keys with many equals.
TEST(CtlFrameList, FullSortIsStable) {
    TestList l(0, CtlFrameListProc);
    uint32_t seed = 12345;
    for (uint32_t n = 0; n <= 40; ++n) {
        SCOPED_TRACE(n);
        CtlSendMsg85(l.list);
        std::vector<std::pair<uint32_t, uint32_t>> want;  // {key, code}
        for (uint32_t code = 0; code < n; ++code) {
            seed = seed * 214013 + 2531011;
            const uint32_t key = (seed >> 16) % 5;
            l.Add(code, key);
            want.push_back({key, code});
        }
        std::stable_sort(want.begin(), want.end(), [](auto& a, auto& b) { return a.first < b.first; });
        std::string expect;
        for (auto& w : want) expect += (expect.empty() ? "" : " ") + std::to_string(w.second);
        CtlFrameListSetSortHandler(l.list, ByKey);
        EXPECT_EQ(l.Order(), expect);
        CtlFrameListSetSortHandler(l.list, nullptr);  // keeps the order
        EXPECT_EQ(l.Order(), expect);
    }

    // The same handler twice sorts once; without a handler a sort does nothing.
    CtlSendMsg85(l.list);
    for (uint32_t code : {3u, 1u, 2u}) l.Add(code, code);
    CtlFrameListSort(l.list);
    EXPECT_EQ(l.Order(), "3 1 2");
    CtlFrameListSetSortHandler(l.list, ByKey);
    s_compares = 0;
    CtlFrameListSetSortHandler(l.list, ByKey);
    EXPECT_EQ(s_compares, 0u);
    EXPECT_EQ(l.Order(), "1 2 3");
}

// Selecting another item: the old one is told, the parent hears the deselection, the new
// one is told, the parent hears the selection. The selected one again sends nothing.
TEST(CtlFrameList, SelectionNotifiesInOrder) {
    TestList l(0);
    for (uint32_t code : {1u, 2u, 3u}) l.Add(code);
    CtlFrameListSelect(l.list, 1);
    EXPECT_EQ(l.Take(), "+1 s:1 ");
    CtlFrameListSelect(l.list, 1);
    EXPECT_EQ(l.Take(), "");
    CtlFrameListSelect(l.list, 2);
    EXPECT_EQ(l.Take(), "-1 d:1 +2 s:2 ");
    EXPECT_EQ(l.Selection(), "2");

    // Items ask: notification 8 selects, 7 from the selected one clears; both stay in the
    // list, while other extended notifications reach the parent as the list's 7.
    FrameNotifyParent(l.Item(3), CTL_FRAME_LIST_ITEM_NOTIFY_SELECT, nullptr, nullptr);
    EXPECT_EQ(l.Take(), "-2 d:2 +3 s:3 ");
    FrameNotifyParent(l.Item(1), CTL_FRAME_LIST_ITEM_NOTIFY_LOST, nullptr, nullptr);
    EXPECT_EQ(l.Take(), "");
    FrameNotifyParent(l.Item(3), CTL_FRAME_LIST_ITEM_NOTIFY_LOST, nullptr, nullptr);
    EXPECT_EQ(l.Take(), "-3 d:3 ");
    FrameNotifyParent(l.Item(2), 9, nullptr, nullptr);
    EXPECT_EQ(l.Take(), "i:2/9 ");

    CtlFrameListSelect(l.list, 2);
    CtlFrameListClearSelection(l.list);
    EXPECT_EQ(l.Take(), "+2 s:2 -2 d:2 ");
    CtlFrameListClearSelection(l.list);
    EXPECT_EQ(l.Take(), "");
    EXPECT_EQ(l.Selection(), "none");

    CtlFrameListShowItem(l.list, 1, false);
    EXPECT_DEATH(CtlFrameListSelect(l.list, 1), "FrameIsShown\\(itemFrameId\\)");
    EXPECT_DEATH(CtlFrameListSelect(l.list, 9), "itemFrameId");
    EXPECT_DEATH(CtlFrameListGetSelection(l.list, nullptr), "selectedCode");
}

// The selected item going away (removed, hidden, unselectable or destroyed directly)
// clears the selection or, with SELECT_NEIGHBOUR, moves it to the next shown item, else
// the previous one. Items 1 2 3 4, item 3 hidden.
TEST(CtlFrameList, LostSelectionMovesToANeighbour) {
    enum How { REMOVE, HIDE, LOST, DESTROY };
    struct Case {
        const char* name;
        uint32_t style;
        uint32_t selected;
        How how;
        const char* log;
        const char* after;
    } cases[] = {
        {"removed: the next shown", CTL_FRAME_LIST_STYLE_SELECT_NEIGHBOUR, 2, REMOVE, "-2 d:2 +4 s:4 ", "4"},
        {"removed last: the previous shown", CTL_FRAME_LIST_STYLE_SELECT_NEIGHBOUR, 4, REMOVE, "-4 d:4 +2 s:2 ", "2"},
        {"removed without the style", 0, 2, REMOVE, "-2 d:2 ", "none"},
        {"hidden", CTL_FRAME_LIST_STYLE_SELECT_NEIGHBOUR, 1, HIDE, "-1 d:1 +2 s:2 ", "2"},
        {"hidden without the style", 0, 1, HIDE, "-1 d:1 ", "none"},
        {"unselectable", CTL_FRAME_LIST_STYLE_SELECT_NEIGHBOUR, 4, LOST, "-4 d:4 +2 s:2 ", "2"},
        {"destroyed directly", CTL_FRAME_LIST_STYLE_SELECT_NEIGHBOUR, 2, DESTROY, "-2 d:2 +4 s:4 ", "4"},
        {"destroyed directly without the style", 0, 2, DESTROY, "-2 d:2 ", "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestList l(c.style);
        for (uint32_t code : {1u, 2u, 3u, 4u}) l.Add(code);
        CtlFrameListShowItem(l.list, 3, false);
        CtlFrameListSelect(l.list, c.selected);
        l.Take();
        switch (c.how) {
            case REMOVE: VnQuantitySetMax(l.list, c.selected); break;
            case HIDE: CtlFrameListShowItem(l.list, c.selected, false); break;
            case LOST: FrameNotifyParent(l.Item(c.selected), CTL_FRAME_LIST_ITEM_NOTIFY_LOST, nullptr, nullptr); break;
            case DESTROY: FrameDestroy(l.Item(c.selected)); break;
        }
        EXPECT_EQ(l.Take(), c.log);
        EXPECT_EQ(l.Selection(), c.after);
    }

    // The only item removed: the selection is cleared.
    TestList one(CTL_FRAME_LIST_STYLE_SELECT_NEIGHBOUR);
    one.Add(7);
    CtlFrameListSelect(one.list, 7);
    one.Take();
    VnQuantitySetMax(one.list, 7);
    EXPECT_EQ(one.Take(), "-7 d:7 ");
    EXPECT_EQ(one.Selection(), "none");
}

// An item destroyed directly while selected leaves the list consistent: later selecting
// and clearing work, and so do clearing the whole list and destroying it.
TEST(CtlFrameList, DirectlyDestroyedSelectedItemLeavesTheListConsistent) {
    TestList l(0);
    for (uint32_t code : {1u, 2u, 3u}) l.Add(code);
    CtlFrameListSelect(l.list, 2);
    FrameDestroy(l.Item(2));
    EXPECT_EQ(l.Selection(), "none");
    l.Take();
    CtlFrameListSelect(l.list, 3);
    CtlFrameListClearSelection(l.list);
    CtlFrameListSelect(l.list, 1);
    EXPECT_EQ(l.Take(), "+3 s:3 -3 d:3 +1 s:1 ");
    CtlSendMsg85(l.list);
    EXPECT_EQ(l.Take(), "-1 d:1 ");
    EXPECT_EQ(CtlFrameListIsEmpty(l.list), 1u);

    // A list that dies with a selection tells its parent nothing.
    l.Add(4);
    CtlFrameListSelect(l.list, 4);
    l.Take();
    FrameDestroy(l.list);
    EXPECT_EQ(l.Take(), "");
}

// With AUTO_SELECT the first item added to an empty list is selected; later ones are not.
TEST(CtlFrameList, AutoSelectsTheFirstItem) {
    TestList l(CTL_FRAME_LIST_STYLE_AUTO_SELECT);
    l.Add(5);
    EXPECT_EQ(l.Take(), "+5 s:5 ");
    l.Add(6);
    EXPECT_EQ(l.Take(), "");
    EXPECT_EQ(l.Selection(), "5");
    VnQuantitySetMax(l.list, 5);
    VnQuantitySetMax(l.list, 6);
    l.Take();
    l.Add(7);
    EXPECT_EQ(l.Take(), "+7 s:7 ");
}

// Neighbour queries in list order, with and without hidden items; misuse is fatal.
TEST(CtlFrameList, FindsNeighbours) {
    TestList l(0, CtlFrameListProc);
    EXPECT_EQ(CtlFrameListIsEmpty(l.list), 1u);
    for (uint32_t code : {1u, 2u, 3u, 4u}) l.Add(code);
    CtlFrameListShowItem(l.list, 1, false);
    CtlFrameListShowItem(l.list, 3, false);
    struct Case {
        uint32_t relation, sibling;
        uint32_t any, shown;  // the codes found (0: none)
    } cases[] = {
        {CTL_FRAME_LIST_FIRST, 0, 1, 2}, {CTL_FRAME_LIST_LAST, 0, 4, 4},   {CTL_FRAME_LIST_AFTER, 2, 3, 4},
        {CTL_FRAME_LIST_AFTER, 4, 0, 0}, {CTL_FRAME_LIST_BEFORE, 4, 3, 2}, {CTL_FRAME_LIST_BEFORE, 2, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.relation) + " of " + std::to_string(c.sibling));
        uint32_t frame = 99, code = 99;
        CtlFrameListGetItem(l.list, c.relation, c.sibling, &frame, &code);
        EXPECT_EQ(code, c.any);
        EXPECT_EQ(frame, c.any ? l.Item(c.any) : 0u);
        CtlFrameListGetShownItem(l.list, c.relation, c.sibling, &frame, &code);
        EXPECT_EQ(code, c.shown);
        EXPECT_EQ(frame, c.shown ? l.Item(c.shown) : 0u);
    }
    EXPECT_EQ(CtlFrameListIsEmpty(l.list), 0u);
    EXPECT_EQ(CtlFrameListIsItemShown(l.list, 3), 0u);
    EXPECT_EQ(CtlFrameListGetItemFrameId(l.list, 9), 0u);

    // All hidden: nothing shown at all.
    CtlFrameListShowItem(l.list, 2, false);
    CtlFrameListShowItem(l.list, 4, false);
    uint32_t frame = 99, code = 99;
    CtlFrameListGetShownItem(l.list, CTL_FRAME_LIST_FIRST, 0, &frame, &code);
    EXPECT_EQ(frame, 0u);
    EXPECT_EQ(code, 0u);

    EXPECT_DEATH(CtlFrameListGetItem(l.list, 4, 0, &frame, nullptr),
                 "No valid case for switch variable 'msg.relation'");
    EXPECT_DEATH(CtlFrameListGetItem(l.list, CTL_FRAME_LIST_AFTER, 9, &frame, nullptr), "siblingFrameId");
    EXPECT_DEATH(CtlFrameListMoveItem(l.list, 9, CTL_FRAME_LIST_FIRST, 0), "itemFrameId");
    EXPECT_DEATH(VnQuantitySetMax(l.list, 9), "itemFrameId");
    EXPECT_DEATH(CtlFrameListGetItemRect(l.list, 1, nullptr), "itemRect");
}

// Items stack from the top edge at the list's width; the list measures the sum of the
// items' heights, as wide as offered unless FIT_WIDTH. Hidden items take no space unless
// LAYOUT_HIDDEN, and only a real change of shown state asks for a new layout.
TEST(CtlFrameList, StacksAndMeasuresItems) {
    struct Case {
        uint32_t style;
        MathVec2 measured;
        float yOf3;  // the third item's bottom offset
    } cases[] = {
        {0, {300, 50}, 50},
        {CTL_FRAME_LIST_STYLE_FIT_WIDTH, {100, 50}, 50},
        {CTL_FRAME_LIST_STYLE_LAYOUT_HIDDEN, {300, 80}, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        TestList l(c.style, CtlFrameListProc);
        l.sizes = {{1, {100, 10}}, {2, {120, 30}}, {3, {80, 40}}};
        for (uint32_t code : {1u, 2u, 3u}) l.Add(code);
        MathVec2 offset = {0, 0}, size = {300, 100};
        FrameSetRect(l.parent, &offset, &size);
        FrameSetRect(l.list, &offset, &size);
        CtlFrameListShowItem(l.list, 2, false);
        l.h.Run(16);

        MathVec2 want, avail = {300, 0};
        FrameGetDesiredSize(&want, l.list, &avail);
        EXPECT_EQ(want.x, c.measured.x);
        EXPECT_EQ(want.y, c.measured.y);
        MathVec2 at, sz;
        FrameGetPlacement(l.Item(1), &at, &sz, nullptr, nullptr);
        EXPECT_EQ(at.y, 90.0f);
        EXPECT_EQ(sz.x, 300.0f);
        EXPECT_EQ(sz.y, 10.0f);
        FrameGetPlacement(l.Item(3), &at, &sz, nullptr, nullptr);
        EXPECT_EQ(at.y, c.yOf3);

        MathRect rect;
        CtlFrameListGetItemRect(l.list, 3, &rect);
        EXPECT_EQ(rect.y0, c.yOf3);
        EXPECT_EQ(rect.y1, c.yOf3 + 40.0f);

        l.watchLayout = true;
        CtlFrameListShowItem(l.list, 1, true);  // shown already
        CtlFrameListShowItem(l.list, 2, true);
        EXPECT_EQ(l.Take(), c.style & CTL_FRAME_LIST_STYLE_LAYOUT_HIDDEN ? "" : "layout ");
    }
}
