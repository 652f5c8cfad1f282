/*
 * Checks how the frame tree keeps and orders its frames: lookup by child code and by name,
 * creation order and depth order, moving a subtree to another parent, and the separate lists of
 * popups and overlays. A test needs a live CFrameHarness first; it then builds frames with Make,
 * changes them through the Frame calls and compares ids read back with the order helpers. Passing
 * 0 as the parent means the root, whose own id is 1, while a result of 0 means no frame. The popup
 * tests also compare the activation log, so the order of messages counts as well as the final
 * order of the list.
 */
#include "Engine/Frame/FrameTree.h"

#include <gtest/gtest.h>

#include <vector>

#include "Base/Rtl/Str.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameReparent.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameTreePart.h"
#include "support/CallLog.h"
#include "support/FrameHarness.h"

namespace {

// Children of one parent in an order, by id.
std::vector<uint32_t> Walk(uint32_t parent, uint32_t first, uint32_t next) {
    // Asks for the first relation with no reference frame, then feeds each id back in to get the
    // following one until 0 comes back. The siblings must not be changed during the loop, since
    // each step starts from the last id.
    std::vector<uint32_t> ids;
    for (uint32_t id = FrameGetRelated(parent, first, 0); id; id = FrameGetRelated(parent, next, id)) ids.push_back(id);
    return ids;
}
std::vector<uint32_t> ChildOrder(uint32_t parent) {
    return Walk(parent, FRAME_RELATION_CHILD_FIRST, FRAME_RELATION_CHILD_NEXT);
}
std::vector<uint32_t> DepthOrder(uint32_t parent) {
    return Walk(parent, FRAME_RELATION_DEPTH_FIRST, FRAME_RELATION_DEPTH_NEXT);
}
// Lists popups from bottom to top, so the last id is the popup that is on top.
std::vector<uint32_t> PopupOrder() {
    Array<Frame*> popups;
    IFrame::FrameGetPopups(&popups);
    std::vector<uint32_t> ids;
    for (uint32_t i = 0; i < popups.Count(); ++i) ids.push_back(popups[i]->msg.m_id);
    return ids;
}

// Gives each frame the harness procedure 0, so the expected log lines below start with A and a
// handler set with On(0, ...) hears all these frames.
uint32_t Make(uint32_t parent, uint32_t code, uint32_t style = 0, const char16_t* name = nullptr) {
    return FrameCreate(parent, style, code, CFrameHarness::Proc(0), nullptr, name);
}

}  // namespace

TEST(FrameTree, ChildCodeFindsTheEarliestLiveChild) {
    CFrameHarness h;
    // Duplicate codes under one parent are allowed: the older child hides the newer one until it
    // is destroyed.
    uint32_t first = Make(0, 7), second = Make(0, 7);
    EXPECT_EQ(FrameGetChild(0, 7), first);
    EXPECT_EQ(FrameGetChild(1, 7), first);  // the root by its id
    EXPECT_EQ(FrameGetChild(0, 8), 0u);
    EXPECT_EQ(FrameGetChildCode(second), 7u);
    FrameDestroy(first);
    EXPECT_EQ(FrameGetChild(0, 7), second);
    FrameDestroy(second);
    EXPECT_EQ(FrameGetChild(0, 7), 0u);
}

// Thousands of frames make the code table grow well past its first buckets: every child is
// still found by its code, and a shared code still finds the earliest live child.
TEST(FrameTree, ChildCodeFindsEveryChildOfALargeTree) {
    CFrameHarness h;
    constexpr uint32_t ROWS = 2000;
    std::vector<uint32_t> rows, cells;
    for (uint32_t i = 0; i < ROWS; ++i) {
        rows.push_back(Make(0, 100 + i));
        // The same codes 0 to 3 are used under each row, so a lookup that ignored the parent would
        // return a cell of the wrong row.
        for (uint32_t c = 0; c < 4; ++c) cells.push_back(Make(rows.back(), c));
    }
    // Takes code 1100, which rows[1000] already has, and must stay hidden behind it until that row
    // is destroyed.
    const uint32_t shared = Make(0, 100 + ROWS / 2);
    for (uint32_t i = 0; i < ROWS; ++i) {
        ASSERT_EQ(FrameGetChild(0, 100 + i), rows[i]) << i;
        // Cells were pushed four to a row, so row 2 with code 3 is cells[11]. ASSERT stops at the
        // first wrong lookup instead of reporting thousands.
        for (uint32_t c = 0; c < 4; ++c) ASSERT_EQ(FrameGetChild(rows[i], c), cells[i * 4 + c]) << i;
    }
    FrameDestroy(rows[ROWS / 2]);
    EXPECT_EQ(FrameGetChild(0, 100 + ROWS / 2), shared);
}

TEST(FrameTree, ParentsAndAncestors) {
    CFrameHarness h;
    uint32_t a = Make(0, 1), b = Make(a, 2), c = Make(b, 3), other = Make(0, 4);
    EXPECT_EQ(FrameGetParent(1), 0u);
    EXPECT_EQ(FrameGetParent(c), b);
    // The first id is the supposed ancestor. A frame counts as its own ancestor, and 0 as the
    // second id gives 0 instead of being taken as the root.
    struct {
        uint32_t frame, other, want;
    } const cases[] = {
        {a, c, 1}, {a, a, 1}, {c, a, 0}, {a, other, 0}, {1, c, 1}, {a, 0, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.frame << " over " << k.other);
        EXPECT_EQ(FrameIsAncestor(k.frame, k.other), k.want);
    }
}

TEST(FrameTree, RelationsWalkBothOrders) {
    CFrameHarness h;
    uint32_t parent = Make(0, 1);
    EXPECT_EQ(FrameGetRelated(parent, FRAME_RELATION_CHILD_LAST, 0), 0u);  // no children
    uint32_t a = Make(parent, 1), b = Make(parent, 2), c = Make(parent, 3);
    // Layer 1 moves a to the end of the depth order, giving b, c, a, while the child order stays
    // a, b, c. The two families of relations now have to give different answers below.
    FrameSetDepthLayer(a, 1);
    struct {
        uint32_t relation, other, want;
    } const cases[] = {
        {FRAME_RELATION_CHILD_FIRST, 0, a}, {FRAME_RELATION_CHILD_LAST, 0, c}, {FRAME_RELATION_CHILD_NEXT, a, b},
        {FRAME_RELATION_CHILD_NEXT, c, 0},  {FRAME_RELATION_CHILD_PREV, b, a}, {FRAME_RELATION_CHILD_PREV, a, 0},
        {FRAME_RELATION_DEPTH_FIRST, 0, b}, {FRAME_RELATION_DEPTH_LAST, 0, a}, {FRAME_RELATION_DEPTH_NEXT, c, a},
        {FRAME_RELATION_DEPTH_PREV, b, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "relation " << k.relation << " of " << k.other);
        EXPECT_EQ(FrameGetRelated(parent, k.relation, k.other), k.want);
    }
    // The draw cache's form tells where a new depth layer starts.
    bool otherLayer = false;
    // This form takes and returns Frame pointers and reports through its last argument whether the
    // step crossed into another layer: b to c stays in layer 0, c to a goes from 0 to 1.
    Frame* p = IFrame::FrameFromId(parent);
    IFrame::FrameGetRelatedRecord(p, FRAME_RELATION_DEPTH_NEXT, IFrame::FrameFromId(b), &otherLayer);
    EXPECT_FALSE(otherLayer);
    IFrame::FrameGetRelatedRecord(p, FRAME_RELATION_DEPTH_NEXT, IFrame::FrameFromId(c), &otherLayer);
    EXPECT_TRUE(otherLayer);
    // The statement of a death test runs in a child process, so the tree of this test is still
    // intact afterwards.
    EXPECT_DEATH(FrameGetRelated(parent, FRAME_RELATIONS, 0), "No valid case for switch variable 'relation'");
}

TEST(FrameTree, DepthLayersOrderSiblings) {
    CFrameHarness h;
    uint32_t parent = Make(0, 1);
    uint32_t a = Make(parent, 1), b = Make(parent, 2);
    FrameSetDepthLayer(b, 1);
    uint32_t c = Make(parent, 3);  // layer 0: before the layer-1 child
    EXPECT_EQ(DepthOrder(parent), (std::vector<uint32_t>{a, c, b}));
    FrameSetDepthLayer(a, 1);  // goes after the child already in layer 1
    EXPECT_EQ(DepthOrder(parent), (std::vector<uint32_t>{c, b, a}));
    // Layers are signed: -2 sorts before the default 0, so a comes first, then c in layer 0 and b
    // in layer 1.
    FrameSetDepthLayer(a, -2);
    EXPECT_EQ(DepthOrder(parent), (std::vector<uint32_t>{a, c, b}));
    EXPECT_EQ(ChildOrder(parent), (std::vector<uint32_t>{a, b, c}));  // creation order untouched
}

TEST(FrameTree, MoveChildChangesOnlyChildOrder) {
    CFrameHarness h;
    uint32_t parent = Make(0, 1);
    uint32_t a = Make(parent, 1), b = Make(parent, 2), c = Make(parent, 3);
    // The cases run on one tree, each starting from the order the one before left, so they can't
    // be reordered. A second field of 0 puts the frame after the sibling and 1 puts it before:
    // from a, b, c the row {a, 0, b} gives b, a, c, and {c, 1, b} then gives c, b, a.
    struct {
        uint32_t frame, before, sibling;
        std::vector<uint32_t> want;
    } const cases[] = {
        {c, 0, 0, {c, a, b}},                                              // after nothing: first
        {c, 1, 0, {a, b, c}},                                              // before nothing: last
        {a, 0, b, {b, a, c}}, {c, 1, b, {c, b, a}}, {a, 2, 0, {c, b, a}},  // other values do nothing
    };
    for (const auto& k : cases) {
        FrameMoveChild(k.frame, k.before, k.sibling);
        EXPECT_EQ(ChildOrder(parent), k.want);
    }
    EXPECT_EQ(DepthOrder(parent), (std::vector<uint32_t>{a, b, c}));
    uint32_t stranger = Make(0, 9);
    // The root has no parent and so no siblings to move among; the next check shows that the
    // reference sibling must share the moved frame's parent.
    EXPECT_DEATH(FrameMoveChild(1, 0, 0), "parent");
    EXPECT_DEATH(FrameMoveChild(a, 0, stranger), "sibling->relation.GetParent\\(\\) == parent");
}

TEST(FrameTree, SetParentMovesTheSubtreeWithItsKeysAndPlace) {
    CFrameHarness h;
    FrameSetScreenMetrics(1920, 1080, 1.0f);
    const uint32_t from = Make(0, 1), to = Make(0, 2);
    const MathVec2 fromAt = {10.0f, 20.0f}, toAt = {300.0f, 200.0f}, size = {100.0f, 80.0f}, childSize = {20.0f, 10.0f};
    FrameSetRect(from, &fromAt, &size);
    FrameSetRect(to, &toAt, &size);
    const uint32_t low = Make(to, 1), high = Make(to, 2);
    // With high in layer 1, the moved frame of layer 0 must land between low and high in depth
    // order, although it is last in child order.
    FrameSetDepthLayer(high, 1);
    const uint32_t moved = Make(from, 5, 0, u"Moved"), stays = Make(from, 6), inner = Make(moved, 3);
    const MathVec2 origin = {0.0f, 0.0f};
    FrameSetRect(moved, &origin, &childSize);
    FrameSetOpacity(to, 0.0f);
    // Lays out under the old parent first, so the run after the move has to replace rects that
    // were already worked out from (10, 20).
    FrameLayoutRun();

    // The last argument is the code the frame gets under its new parent; code 5 must stop working
    // under the old one.
    FrameSetParent(moved, to, 9);
    FrameLayoutRun();
    EXPECT_EQ(FrameGetParent(moved), to);
    EXPECT_EQ(FrameGetParent(inner), moved);
    EXPECT_EQ(FrameGetChild(from, 5), 0u);
    EXPECT_EQ(FrameGetChild(to, 9), moved);
    EXPECT_EQ(FrameGetChildCode(moved), 9u);
    EXPECT_EQ(ChildOrder(from), (std::vector<uint32_t>{stays}));
    EXPECT_EQ(ChildOrder(to), (std::vector<uint32_t>{low, high, moved}));
    EXPECT_EQ(DepthOrder(to), (std::vector<uint32_t>{low, moved, high}));  // last within its layer
    // Names are kept per parent and hashed without regard to case, so "moved" finds "Moved", but
    // only under the parent that now holds the frame.
    EXPECT_EQ(IFrame::FrameFindByName(IFrame::FrameFromId(from), StrHashI(u"moved")), nullptr);
    EXPECT_EQ(IFrame::FrameFindByName(IFrame::FrameFromId(to), StrHashI(u"moved")), IFrame::FrameFromId(moved));
    // Its rects and its opacity now follow the new parent, down to its own children.
    const MathRect outer = IFrame::FrameFromId(moved)->rect.m_outer;
    EXPECT_FLOAT_EQ(outer.x0, toAt.x);
    EXPECT_FLOAT_EQ(outer.y0, toAt.y);
    EXPECT_FLOAT_EQ(outer.x1, toAt.x + childSize.x);
    // Opacity 0 was set on the new parent two levels up, so this shows that the state reaches the
    // grandchild too.
    EXPECT_TRUE(IFrame::FrameFromId(inner)->state.Test(FRAME_STATE_TRANSPARENT));

    const uint32_t popup = Make(from, 7, FRAME_STYLE_POPUP);
    // Three moves are fatal: the root, a popup, and a frame put under its own descendant, which
    // would close the tree into a loop. Here inner sits under moved, which sits under to.
    EXPECT_DEATH(FrameSetParent(1, to, 1), "parent");
    EXPECT_DEATH(FrameSetParent(popup, to, 1), "style");
    EXPECT_DEATH(FrameSetParent(to, inner, 1), "!FrameIsAncestor");
}

TEST(FrameTree, FirstHolderKeepsAName) {
    CFrameHarness h;
    uint32_t parent = Make(0, 1);
    // Both names give the same case-insensitive hash, so the second frame is created but does not
    // take the name over.
    uint32_t first = Make(parent, 1, 0, u"Button"), second = Make(parent, 2, 0, u"BUTTON");
    Frame* p = IFrame::FrameFromId(parent);
    Frame* found = IFrame::FrameFindByName(p, StrHashI(u"button"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->msg.m_id, first);
    FrameDestroy(first);
    // The second never entered the table, so the name now finds nothing.
    EXPECT_EQ(IFrame::FrameFindByName(p, StrHashI(u"button")), nullptr);
    EXPECT_TRUE(FrameIsValid(second));
}

TEST(FrameTree, WalkSurvivesDestroyingTheCurrentChild) {
    CFrameHarness h;
    uint32_t parent = Make(0, 1);
    uint32_t a = Make(parent, 1), b = Make(parent, 2), c = Make(parent, 3);
    std::vector<uint32_t> seen;
    // With false the walk follows child order, with true depth order. It holds its place with a
    // marker in the list, which is how it can go on after the current child is gone or moved.
    IFrame::CFrameChildWalk walk(IFrame::FrameFromId(parent), false);
    while (Frame* f = walk.Next()) {
        // Read once: destroying the frame frees it.
        const uint32_t id = f->msg.m_id;
        seen.push_back(id);
        if (id == a) FrameDestroy(a);
        // Moved to the end the first time: visited again after c.
        if (id == b && seen.size() == 2) FrameMoveChild(b, 1, 0);
    }
    EXPECT_EQ(seen, (std::vector<uint32_t>{a, b, c, b}));
    // Relation queries skip the walk's marker while it is in the list.
    IFrame::CFrameChildWalk again(IFrame::FrameFromId(parent), true);
    // One step leaves the marker in the list while DepthOrder reads it. The earlier move of b
    // changed child order alone, so depth order is still b, c.
    again.Next();
    EXPECT_EQ(DepthOrder(parent), (std::vector<uint32_t>{b, c}));
}

// --- Popups and overlays -------------------------------------------------------------------

class FramePopups : public testing::Test {
protected:
    CFrameHarness h;
    // Only activation messages reach the log, so the expected strings stay free of other frame
    // messages.
    void SetUp() override { h.LogOnly({FRAME_MSG_ACTIVATE}); }
};

TEST_F(FramePopups, NewestPopupIsOnTopAndActivationRaisesOne) {
    uint32_t a = Make(0, 1, FRAME_STYLE_POPUP);
    uint32_t b = Make(0, 2, FRAME_STYLE_POPUP);
    uint32_t inside = Make(a, 1);
    EXPECT_EQ(PopupOrder(), (std::vector<uint32_t>{a, b}));
    // Drops what the creations logged, so the next Take shows the effect of FrameActivate alone.
    CallLogTake();
    // The frame passed in is a child of popup a, so it is the popup around it that rises. The old
    // top hears 0 before the new one hears 1.
    FrameActivate(inside);
    EXPECT_EQ(PopupOrder(), (std::vector<uint32_t>{b, a}));
    EXPECT_EQ(h.Take(),
              "A " + std::to_string(b) + " FRAME_MSG_ACTIVATE 0\nA " + std::to_string(a) + " FRAME_MSG_ACTIVATE 1\n");
    // Outside every popup: only the top one hears of it.
    FrameActivate(Make(0, 3));
    EXPECT_EQ(h.Take(), "A " + std::to_string(a) + " FRAME_MSG_ACTIVATE 0\n");
    EXPECT_EQ(PopupOrder(), (std::vector<uint32_t>{b, a}));
}

TEST_F(FramePopups, TooltipAndDragFrameStayAboveOrdinaryPopups) {
    uint32_t a = Make(0, 1, FRAME_STYLE_POPUP);
    // The child code, not the style, marks the tooltip as the popup that others stay below.
    uint32_t tip = Make(0, FRAME_CHILD_CODE_TOOLTIP, FRAME_STYLE_POPUP);
    uint32_t b = Make(0, 2, FRAME_STYLE_POPUP);  // goes below the tooltip
    EXPECT_EQ(PopupOrder(), (std::vector<uint32_t>{a, b, tip}));
    CallLogTake();
    // Though a can only rise to just below the tooltip, the tooltip was the top popup and so is
    // still told 0 before a is told 1.
    FrameActivate(a);
    EXPECT_EQ(PopupOrder(), (std::vector<uint32_t>{b, a, tip}));
    EXPECT_EQ(h.Take(),
              "A " + std::to_string(tip) + " FRAME_MSG_ACTIVATE 0\nA " + std::to_string(a) + " FRAME_MSG_ACTIVATE 1\n");
    // The drag frame, made on top, goes just below what was on top before it.
    uint32_t drag = Make(0, FRAME_CHILD_CODE_DRAG, FRAME_STYLE_POPUP);
    EXPECT_EQ(PopupOrder(), (std::vector<uint32_t>{b, a, drag, tip}));
    // Activating b lifts it over a, but it stops under the drag frame.
    FrameActivate(b);
    EXPECT_EQ(PopupOrder(), (std::vector<uint32_t>{a, b, drag, tip}));
    FrameActivate(tip);
    EXPECT_EQ(PopupOrder(), (std::vector<uint32_t>{a, b, drag, tip}));
}

TEST_F(FramePopups, DestroyingTheTopPopupActivatesTheNext) {
    uint32_t a = Make(0, 1, FRAME_STYLE_POPUP);
    uint32_t b = Make(0, 2, FRAME_STYLE_POPUP);
    uint32_t c = Make(0, 3, FRAME_STYLE_POPUP);
    CallLogTake();
    FrameDestroy(a);  // not on top: no message
    EXPECT_EQ(h.Take(), "");
    // With a already gone, b is the next popup down; c hears its deactivation before b is
    // activated.
    FrameDestroy(c);
    EXPECT_EQ(h.Take(),
              "A " + std::to_string(c) + " FRAME_MSG_ACTIVATE 0\nA " + std::to_string(b) + " FRAME_MSG_ACTIVATE 1\n");
    EXPECT_EQ(PopupOrder(), (std::vector<uint32_t>{b}));
}

TEST_F(FramePopups, DestroyingAPopupInsideItsDeactivationIsSafe) {
    uint32_t a = Make(0, 1, FRAME_STYLE_POPUP);
    uint32_t b = Make(0, 2, FRAME_STYLE_POPUP);
    // A null p1 means deactivation. The handler destroys b while FrameActivate(a) is still busy
    // with it, so that call has to finish with a and not touch the freed frame.
    h.On(0, FRAME_MSG_ACTIVATE, [&](const FrameMsgHdr* hdr, void* p1, void*) {
        if (hdr->frameId == b && !p1) FrameDestroy(b);
    });
    FrameActivate(a);
    EXPECT_FALSE(FrameIsValid(b));
    EXPECT_EQ(PopupOrder(), (std::vector<uint32_t>{a}));
}

TEST_F(FramePopups, OverlaysKeepRegistrationOrder) {
    uint32_t a = Make(0, 1, FRAME_STYLE_OVERLAY), b = Make(0, 2, FRAME_STYLE_OVERLAY);
    // A popup made among the overlays must not show up in their list.
    Make(0, 3, FRAME_STYLE_POPUP);
    Array<Frame*> overlays;
    IFrame::FrameGetOverlays(&overlays);
    ASSERT_EQ(overlays.Count(), 2u);
    EXPECT_EQ(overlays[0]->msg.m_id, a);
    EXPECT_EQ(overlays[1]->msg.m_id, b);
    FrameDestroy(a);
    overlays.SetCount(0);
    IFrame::FrameGetOverlays(&overlays);
    ASSERT_EQ(overlays.Count(), 1u);
    EXPECT_DEATH(Make(0, 4, FRAME_STYLE_POPUP | FRAME_STYLE_OVERLAY), "A frame cannot be both a popup and an overlay.");
}
