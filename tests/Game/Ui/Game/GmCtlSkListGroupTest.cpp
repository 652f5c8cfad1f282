/*
 * Drives skill list groups by message and checks the entry frames they build, where those are
 * placed and what they notify. GroupKit creates one expanded group under a HUD parent and records
 * its notifications, so a test adds skills, sends a message or a press, then compares the children
 * and the recorded notes. Tests that read positions must size the group first, and tests that
 * compare notes clear those left from the setup. The grid arithmetic is checked as a plain
 * function, and the last test counts content builds of a selection frame without a group.
 */
#include "Game/Ui/Game/GmCtlSkListGroup.h"

#include <gtest/gtest.h>

#include <vector>

#include "Engine/Frame/FrameCursor.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstSkill.h"
#include "Game/Ui/Game/Controls/GmCtlSelection.h"
#include "GmHudKit.h"
#include "support/fakes/FakeGmSkNeighbours.h"

// Skill list groups and entries on the HUD frames: copies and their codes, the header, the
// grid of the icon views, selection and hover looks, the drag the owner allows, the tag.

namespace {

// The same search from id 1 upwards, with SKILLS as the result when nothing matches. The tag test
// relies on the energy cost, because it expects the entry to have a cost child.
uint32_t EnergySkill() {
    for (uint32_t s = 1; s < SKILLS; ++s) {
        const ConstSkill& row = *ConstSkillGet(s);
        if (*ConstSkillGetEnergyCost(row.energyCost) && !row.adrenaline && !row.healthSacrifice &&
            row.third[0] != SKILL_ENERGY_UPKEEP)
            return s;
    }
    return SKILLS;
}

// The record is filled only for the SELECTED notification; for the others it stays zero.
struct Note {
    uint32_t id;
    GmCtlSkListEntryRec rec;
};

// A group on the HUD parent, which records the group's notifications and answers the drag
// question with `allow`.
struct GroupKit {
    // Declared first so that it is destroyed last: the destructor still has the parent when it
    // destroys the group.
    GmHudKit::Hud hud;
    std::vector<Note> notes;
    // Read each time the group asks, so a test can change it between presses. The default 0
    // refuses the drag.
    uint32_t allow = 0;
    uint32_t group = 0;

    // The handler is installed before the group is created, so notifications from creation and
    // from the two setup messages are recorded as well. It captures this, so a kit must stay where
    // it was built.
    explicit GroupKit(const char16_t* name, uint32_t viewMode = GM_CTL_SKILL_LIST_VIEW_DETAILS) {
        FakeGmSkReset();
        hud.h.Frames().On(0, FRAME_MSG_NOTIFY, [this](const FrameMsgHdr* hdr, void* p1, void* p2) {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            Note note = {n->notifyId, {}};
            // Copied by value, so the note does not depend on how long the sender keeps its
            // record.
            if (n->notifyId == GM_CTL_SKILL_LIST_GROUP_NOTIFY_SELECTED) note.rec = *(const GmCtlSkListEntryRec*)n->p1;
            if (n->notifyId == GM_CTL_SKILL_LIST_GROUP_NOTIFY_DRAG_ALLOWED) *(uint32_t*)n->p2 = allow;
            notes.push_back(note);
            FrameDefProc(hdr, p1, p2);
        });
        // 7 is the sort code that the copies test reads back; a null name makes a group without a
        // header.
        GmCtlSkListGroupCreate create = {7, name, nullptr};
        group = FrameCreate(hud.parent, 0, 3, GmCtlSkListGroupProc, &create, nullptr);
        FrameSendMsg(group, GM_CTL_SKILL_LIST_GROUP_MSG_SET_VIEW_MODE, (void*)(uintptr_t)viewMode, nullptr);
        FrameSendMsg(group, GM_CTL_SKILL_LIST_GROUP_MSG_SET_EXPANDED, (void*)1, nullptr);
    }
    ~GroupKit() { FrameDestroy(group); }

    uint32_t List() const { return FrameGetChild(group, GM_CTL_SKILL_LIST_GROUP_CHILD_ENTRIES); }
    // The low 16 bits of the code hold the skill id and the bits above them the copy index from 0,
    // so the third copy is 0x20000 + skill. The result is 0 when there is no such copy.
    uint32_t Entry(uint32_t code) const { return FrameGetChild(List(), code); }
    // Returns the number of copies after the add, so the first add of a skill gives 1.
    uint32_t Add(uint32_t skill, uint32_t flags = 0) {
        GmCtlSkListEntryRec rec = {skill, flags};
        FrameSendMsg(group, GM_CTL_SKILL_LIST_GROUP_MSG_ADD, &rec, nullptr);
        return CopyCount(skill);
    }
    uint32_t CopyCount(uint32_t skill) const {
        uint32_t count = 0;
        FrameSendMsg(group, GM_CTL_SKILL_LIST_GROUP_MSG_GET_COPY_COUNT, (void*)(uintptr_t)skill, &count);
        return count;
    }
    // Runs the layout at once, so that offsets read right afterwards belong to the new size.
    void Size(float w, float h) {
        const MathVec2 at = {0.0f, 0.0f}, size = {w, h};
        FrameSetRect(group, &at, &size);
        FrameLayoutRun();
    }
    std::vector<uint32_t> Ids() const {
        std::vector<uint32_t> ids;
        for (const Note& n : notes) ids.push_back(n.id);
        return ids;
    }
};

// The offset of a frame within its parent. Its y grows upwards, so entries of an upper row have
// the larger y.
MathVec2 Offset(uint32_t frame) {
    MathVec2 offset = {};
    FrameGetPlacement(frame, &offset, nullptr, nullptr, nullptr);
    return offset;
}

// Sends a left press directly to the given frame without any hit test.
void Press(uint32_t frame) {
    FrameMouseMsg press = {};
    press.button = FRAME_BUTTON_LEFT;
    IFrame::FrameSendRecord(IFrame::FrameFromId(frame), FRAME_MSG_MOUSE_DOWN, &press, nullptr);
}

// Global because CountBuilds is a plain function with no state of its own; a test sets it to 0
// just before the part it counts.
uint32_t ContentBuilds = 0;
// Hands on every message, counted or not, so the frame behaves as it would without the counter.
void CountBuilds(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CONTENT_BUILD) ++ContentBuilds;
    FrameDefProc(hdr, p1, p2);
}

}  // namespace

TEST(GmCtlSkListGroup, CopiesAreNumberedAndTheHighestGoesFirst) {
    GroupKit kit(TextCode(1));
    const uint32_t skill = EnergySkill();
    ASSERT_LT(skill, SKILLS);
    for (uint32_t i = 1; i <= 3; ++i) EXPECT_EQ(kit.Add(skill), i);
    for (uint32_t code : {skill, 0x10000 + skill, 0x20000 + skill}) EXPECT_NE(kit.Entry(code), 0u) << code;
    // Removal names only the skill and takes the highest copy: of three, 0x20000 + skill goes and
    // the lower two keep their codes, so the numbering has no gaps.
    FrameSendMsg(kit.group, GM_CTL_SKILL_LIST_GROUP_MSG_REMOVE, (void*)(uintptr_t)skill, nullptr);
    EXPECT_EQ(kit.Entry(0x20000 + skill), 0u);
    EXPECT_NE(kit.Entry(0x10000 + skill), 0u);
    EXPECT_EQ(kit.CopyCount(skill), 2u);

    Array<GmCtlSkListEntryRec> all;
    FrameSendMsg(kit.group, GM_CTL_SKILL_LIST_GROUP_MSG_COLLECT, nullptr, &all);
    ASSERT_EQ(all.Count(), 2u);
    EXPECT_EQ(all[1].skillId, skill);
    // Each variable starts at a value other than the expected one, so a message that writes
    // nothing fails the test.
    uint32_t sortCode = 0, empty = 1;
    FrameSendMsg(kit.group, GM_CTL_SKILL_LIST_GROUP_MSG_GET_SORT_CODE, nullptr, &sortCode);
    FrameSendMsg(kit.group, GM_CTL_SKILL_LIST_GROUP_MSG_IS_EMPTY, nullptr, &empty);
    EXPECT_EQ(sortCode, 7u);
    EXPECT_EQ(empty, 0u);
}

// The kit is built inside the death statement, so the group and its abort stay in the child
// process. The new group holds no copies at all, which is the condition the assertion text names.
TEST(GmCtlSkListGroup, RemovingASkillWithoutCopiesIsFatal) {
    EXPECT_DEATH(
        {
            GroupKit kit(nullptr);
            FrameSendMsg(kit.group, GM_CTL_SKILL_LIST_GROUP_MSG_REMOVE, (void*)(uintptr_t)EnergySkill(), nullptr);
        },
        "skillCopyCount");
}

TEST(GmCtlSkListGroup, AnEmptyNameHasNoHeaderAndNoIndent) {
    for (const char16_t* name : {(const char16_t*)nullptr, TextCode(1)}) {
        GroupKit kit(name);
        kit.Add(EnergySkill());
        kit.Size(300.0f, 200.0f);
        const uint32_t header = FrameGetChild(kit.group, GM_CTL_SKILL_LIST_GROUP_CHILD_HEADER);
        EXPECT_EQ(header != 0, name != nullptr);
        // Only a group with a header indents its entries, by 10 units.
        EXPECT_EQ(Offset(kit.List()).x, name ? 10.0f : 0.0f);
        // Collapsed, the entries are hidden and the group measures only its header.
        FrameSendMsg(kit.group, GM_CTL_SKILL_LIST_GROUP_MSG_SET_EXPANDED, nullptr, nullptr);
        EXPECT_FALSE(FrameIsShown(kit.List()));
    }
}

// The margin is signed, since a cell can be wider than the room it gets.
struct GridCase {
    float width, cell;
    uint32_t columns;
    float left;
};
// As many whole cells as fit, at least one, with half of the remaining width as the margin. For
// 200 and 84 that is 2 columns and (200 - 168) / 2 = 16; for 50 one column is kept and (50 - 84) /
// 2 = -17 lets it stick out equally on both sides.
constexpr GridCase GRID_CASES[] = {{200.0f, 84.0f, 2, 16.0f}, {84.0f, 84.0f, 1, 0.0f}, {50.0f, 84.0f, 1, -17.0f},
                                   {300.0f, 44.0f, 6, 18.0f}};

TEST(GmCtlSkListGroup, GridColumnsAndMargin) {
    for (const GridCase& c : GRID_CASES) {
        SCOPED_TRACE(c.width);
        const GmCtlSkListGrid grid = GmCtlSkListGridFor(c.width, c.cell);
        EXPECT_EQ(grid.columns, c.columns);
        EXPECT_EQ(grid.left, c.left);
    }
}

// A width of 200 gives two columns of 84, so three copies need two rows and the list measures 168
// x 168, without the margins. The offsets do include the margin of 16: the second entry stands at
// 16 + 84 = 100, and the third wraps back to 16, one cell lower.
TEST(GmCtlSkListGroup, LargeIconsFillRowsOfTheGrid) {
    GroupKit kit(nullptr, GM_CTL_SKILL_LIST_VIEW_LARGE);
    const uint32_t skill = EnergySkill();
    for (int i = 0; i < 3; ++i) kit.Add(skill);
    kit.Size(200.0f, 400.0f);
    MathVec2 measured = {};
    // The height of 0 does not limit the result, which still comes out as two rows.
    const MathVec2 max = {200.0f, 0.0f};
    FrameGetDesiredSize(&measured, kit.List(), &max);
    EXPECT_EQ(measured.x, 168.0f);
    EXPECT_EQ(measured.y, 168.0f);
    EXPECT_EQ(Offset(kit.Entry(skill)).x, 16.0f);
    EXPECT_EQ(Offset(kit.Entry(0x10000 + skill)).x, 100.0f);
    EXPECT_EQ(Offset(kit.Entry(0x20000 + skill)).x, 16.0f);
    EXPECT_EQ(Offset(kit.Entry(skill)).y - Offset(kit.Entry(0x20000 + skill)).y, 84.0f);
}

TEST(GmCtlSkListGroup, SelectionIsReportedWithTheEntry) {
    GroupKit kit(TextCode(1));
    const uint32_t skill = EnergySkill();
    kit.Add(skill, GM_CTL_SK_LIST_ENTRY_FLAG_GREY);
    // Drops what the setup and the add reported, so the exact sequence below can be compared.
    kit.notes.clear();
    FrameSendMsg(kit.group, GM_CTL_SKILL_LIST_GROUP_MSG_SELECT, (void*)(uintptr_t)skill, nullptr);
    // SELECT is sent both before and after SELECTED, and only the middle one carries the entry,
    // hence notes[1] below.
    const std::vector<uint32_t> selected = {GM_CTL_SKILL_LIST_GROUP_NOTIFY_SELECT,
                                            GM_CTL_SKILL_LIST_GROUP_NOTIFY_SELECTED,
                                            GM_CTL_SKILL_LIST_GROUP_NOTIFY_SELECT};
    EXPECT_EQ(kit.Ids(), selected);
    EXPECT_EQ(kit.notes[1].rec.skillId, skill);
    EXPECT_EQ(kit.notes[1].rec.flags, GM_CTL_SK_LIST_ENTRY_FLAG_GREY);
    GmCtlSkListEntryRec out = {};
    FrameSendMsg(kit.group, GM_CTL_SKILL_LIST_GROUP_MSG_GET_SELECTION, nullptr, &out);
    EXPECT_EQ(out.skillId, skill);

    kit.notes.clear();
    FrameSendMsg(kit.group, GM_CTL_SKILL_LIST_GROUP_MSG_CLEAR_SELECTION, nullptr, nullptr);
    EXPECT_EQ(kit.Ids(), std::vector<uint32_t>{GM_CTL_SKILL_LIST_GROUP_NOTIFY_CLEARED});
    FrameSendMsg(kit.group, GM_CTL_SKILL_LIST_GROUP_MSG_GET_SELECTION, nullptr, &out);
    // The record still held the skill from the earlier query, so 0 shows that the group writes it
    // even when nothing is selected.
    EXPECT_EQ(out.skillId, 0u);
    // Selecting the first only when nothing is selected.
    FrameSendMsg(kit.group, GM_CTL_SKILL_LIST_GROUP_MSG_SELECT_FIRST, nullptr, nullptr);
    FrameSendMsg(kit.group, GM_CTL_SKILL_LIST_GROUP_MSG_GET_SELECTION, nullptr, &out);
    EXPECT_EQ(out.skillId, skill);
}

TEST(GmCtlSkListGroup, ARefusedDragMakesNoDragFrame) {
    GroupKit kit(TextCode(1));
    const uint32_t skill = EnergySkill();
    kit.Add(skill);
    kit.Size(300.0f, 200.0f);
    kit.notes.clear();
    Press(kit.Entry(skill));
    EXPECT_EQ(FrameGetDragSource(), 0u);
    // After a refusal the question is the last notification. Once allowed, DRAG_SIZE comes last,
    // so it is sent only after the owner has agreed.
    EXPECT_EQ(kit.notes.back().id, GM_CTL_SKILL_LIST_GROUP_NOTIFY_DRAG_ALLOWED);

    kit.allow = 1;
    kit.notes.clear();
    Press(kit.Entry(skill));
    EXPECT_EQ(FrameGetDragSource(), kit.Entry(skill));
    EXPECT_EQ(kit.notes.back().id, GM_CTL_SKILL_LIST_GROUP_NOTIFY_DRAG_SIZE);
    // The entry is the drag source and is about to be destroyed with the kit, so the drag ends
    // first.
    FrameCancelDrag();
}

TEST(GmCtlSkListGroup, TagNamedBesideTheNameUnlessGreyed) {
    GroupKit kit(nullptr);
    const uint32_t skill = EnergySkill();
    kit.Add(skill, GM_CTL_SK_LIST_ENTRY_FLAG_TAG_A);
    uint32_t entry = kit.Entry(skill);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the text after the brace open.
    EXPECT_EQ(GmHudKit::CodedText(FrameGetChild(entry, GM_CTL_SKILL_LIST_ENTRY_CHILD_NAME)).rfind("31485{", 0), 0u);
    EXPECT_EQ(FrameGetChild(entry, GM_CTL_SKILL_LIST_ENTRY_CHILD_TAG), 0u);
    EXPECT_NE(FrameGetChild(entry, GM_CTL_SKILL_LIST_ENTRY_CHILD_COST), 0u);

    // A second copy of the same skill, hence the code 0x10000 + skill below. Greyed, it has the
    // tag as a child of its own and none of the children from COST to EXTRA.
    kit.Add(skill, GM_CTL_SK_LIST_ENTRY_FLAG_TAG_B | GM_CTL_SK_LIST_ENTRY_FLAG_GREY);
    entry = kit.Entry(0x10000 + skill);
    EXPECT_EQ(GmHudKit::CodedText(FrameGetChild(entry, GM_CTL_SKILL_LIST_ENTRY_CHILD_TAG)), "904{}");
    for (uint32_t code = GM_CTL_SKILL_LIST_ENTRY_CHILD_COST; code <= GM_CTL_SKILL_LIST_ENTRY_CHILD_EXTRA; ++code)
        EXPECT_EQ(FrameGetChild(entry, code), 0u) << code;
}

// The selection frame draws while the entry is hovered or selected. Hover turns it on, selecting
// and then leaving must keep it on, and only clearing the selection, with the hover already gone,
// turns it off.
TEST(GmCtlSkListGroup, HoverThenSelectThenUnhoverKeepsTheSelectedLook) {
    GroupKit kit(nullptr);
    const uint32_t skill = EnergySkill();
    kit.Add(skill);
    kit.Size(300.0f, 200.0f);
    const uint32_t entry = kit.Entry(skill);
    const uint32_t selection = FrameGetChild(entry, GM_CTL_SKILL_LIST_ENTRY_CHILD_SELECTION);
    ASSERT_NE(selection, 0u);
    // The content has to be updated first, because a state change reaches the layers only when
    // they are rebuilt. The layer count is tested before layer 0 is read, as a frame that has
    // drawn nothing may have no layers.
    auto drawn = [&] {
        FrameContentUpdate(0.0f);
        const Frame* frame = IFrame::FrameFromId(selection);
        return IFrame::FrameContentLayerCount(frame) && IFrame::FrameContentLayer(frame, 0).Count() != 0;
    };
    EXPECT_FALSE(drawn());
    IFrame::FrameSendRecord(IFrame::FrameFromId(entry), FRAME_MSG_MOUSE_FOCUS, (void*)1, nullptr);
    EXPECT_TRUE(drawn());
    FrameSendMsg(kit.group, GM_CTL_SKILL_LIST_GROUP_MSG_SELECT, (void*)(uintptr_t)skill, nullptr);
    IFrame::FrameSendRecord(IFrame::FrameFromId(entry), FRAME_MSG_MOUSE_FOCUS, nullptr, nullptr);
    EXPECT_TRUE(drawn());
    FrameSendMsg(kit.group, GM_CTL_SKILL_LIST_GROUP_MSG_CLEAR_SELECTION, nullptr, nullptr);
    EXPECT_FALSE(drawn());
}

TEST(GmCtlSelection, AnUnchangedStateIsNotRedrawn) {
    GmHudKit::Hud hud;
    const uint32_t selection = FrameCreate(hud.parent, 0, 1, GmCtlSelectionProc, nullptr, nullptr);
    // The counter is pushed on top of the selection class, so it sees each build message before
    // that class does.
    FramePushClass(selection, CountBuilds, 0);
    const MathVec2 at = {0.0f, 0.0f}, size = {100.0f, 20.0f};
    FrameSetRect(selection, &at, &size);
    FrameLayoutRun();
    // Uses up the build that creation and sizing cause, so the count starts from a settled frame.
    FrameContentUpdate(0.0f);
    ContentBuilds = 0;
    FrameSendMsg(selection, GM_CTL_SELECTION_MSG_SET_SELECTED, (void*)1, nullptr);
    FrameContentUpdate(0.0f);
    EXPECT_EQ(ContentBuilds, 1u);
    // 2 is as true as the 1 sent before, and hover was already off, so neither message changes the
    // state and the count stays at 1.
    FrameSendMsg(selection, GM_CTL_SELECTION_MSG_SET_SELECTED, (void*)2, nullptr);
    FrameSendMsg(selection, GM_CTL_SELECTION_MSG_SET_HOVER, nullptr, nullptr);
    FrameContentUpdate(0.0f);
    EXPECT_EQ(ContentBuilds, 1u);
    FrameDestroy(selection);
}
