// One group of a skill list: the header with its name and count, and the selectable list of
// its entries, one per copy of a skill.
#include "Game/Ui/Game/GmCtlSkListGroup.h"

#include <algorithm>
#include <cmath>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameReparent.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiCtlGroupHeader.h"

namespace {

constexpr uint32_t GROUP_HEADER_STYLE = 0x300;
constexpr uint32_t GROUP_LIST_STYLE = CTL_FRAME_LIST_STYLE_SELECT_NEIGHBOUR | CTL_FRAME_LIST_ITEM_STYLE;
constexpr uint32_t GROUP_ENTRY_GAMEPAD_FLAGS = 48;
constexpr uint32_t TEXT_GROUP_HEADER = 59833;  // the name and the entry count
constexpr float GROUP_LIST_INDENT = 10.0f;
// An entry code gives 16 bits to the skill and 16 to the copy index, so both must stay below this
// limit or they would run into each other.
constexpr uint32_t CODE_LIMIT = 1u << 16;
// Measure uses this placement for the list as well as the header, since there both must report
// their own height.
constexpr uint32_t PLACE_HEADER = FRAME_PLACE_TOP | FRAME_PLACE_FILL_WIDTH | FRAME_PLACE_CONSUME_HEIGHT;
constexpr uint32_t PLACE_FILL = FRAME_PLACE_FILL_WIDTH | FRAME_PLACE_FILL_HEIGHT;
constexpr float MEASURE_UNBOUNDED = 1.0e6f;

// Per-frame state, made on FRAME_MSG_CREATE, kept through hdr->param and deleted on
// FRAME_MSG_DESTROY. The header and list are child frames looked up by code each time; only
// settings and the count are kept here. Changes come in as messages from the owner, while clicks
// and selections go out as notifications, and the owner may destroy the group while answering one.
struct Group {
    uint32_t frameId;
    // Handed to each entry as it is added or adopted, and to those already in the list when
    // SET_USER changes it.
    uint32_t userId = 0;
    Array<char16_t> name{128};  // coded; empty: no header
    // Entries of all skills together, kept apart from the list: whatever adds, moves or removes an
    // entry must change it too.
    uint32_t entryCount = 0;
    bool countShown = true;  // false from an adoption until SHOW_COUNT
    bool expanded = false;
    // Not used for ordering here: Create overwrites it and GET_SORT_CODE hands it back.
    uint32_t sortCode = 0xFFFFFFFF;
    uint32_t viewMode = GM_CTL_SKILL_LIST_VIEW_NONE;
};

// Returns 0 for a group created without a name, so callers test the result before using it.
uint32_t Header(const Group& g) { return FrameGetChild(g.frameId, GM_CTL_SKILL_LIST_GROUP_CHILD_HEADER); }
// The list exists from Create on, with or without a header, so a missing one is fatal.
uint32_t Entries(const Group& g) {
    const uint32_t list = FrameGetChild(g.frameId, GM_CTL_SKILL_LIST_GROUP_CHILD_ENTRIES);
    ASSERT_TEXT(list, "listFrame");
    return list;
}

// Counts by probing copy 0, 1, 2 and so on until a code has no frame. With skill 5 at codes 5 and
// 65541, the probe for 131077 fails and the answer is 2. This needs a skill's copies to be
// numbered without gaps, which Add, Adopt and Remove keep up; the result is also the next free
// copy index.
uint32_t CopyCount(const Group& g, uint32_t skill) {
    ASSERT_TEXT(skill < CODE_LIMIT, "skillId < (1 << 16)");
    const uint32_t list = Entries(g);
    uint32_t copies = 0;
    while (copies < CODE_LIMIT && FrameGetChild(list, GmCtlSkListEntryCode(skill, copies))) ++copies;
    return copies;
}

// Sends the whole text anew, name and count together, so it must follow each change of entryCount
// that should show. Without a header it does nothing.
void UpdateHeader(const Group& g) {
    if (const uint32_t header = Header(g))
        FrameSendMsg(header, UI_CTL_GROUP_HEADER_MSG_SET_NAME,
                     (void*)TextCodeFormat(TEXT_GROUP_HEADER, TEXT_PARAM_CODED1, g.name.Ptr(), TEXT_PARAM_NUM1,
                                           g.entryCount, TEXT_PARAM_END),
                     nullptr);
}

// The next sibling is looked up after f returns, so f must not remove or reparent the entry it is
// given. Release therefore has a loop of its own.
template <typename F>
void ForEachEntry(const Group& g, F f) {
    const uint32_t list = Entries(g);
    for (uint32_t e = FrameGetRelated(list, FRAME_RELATION_CHILD_FIRST, 0); e;
         e = FrameGetRelated(list, FRAME_RELATION_CHILD_NEXT, e))
        f(e);
}

// Views 0 and 1 lay the entries out as a grid of equal cells, centred, as many columns as fit.
MathVec2 CellOf(const Array<uint32_t>* items, float width) {
    // One entry's desired size stands for all cells, so the list must not be empty; both callers
    // check that first.
    MathVec2 cell = {};
    const MathVec2 max = {width, 0.0f};
    FrameGetDesiredSize(&cell, (*items)[0], &max);
    return cell;
}

void GridPlace(const Array<uint32_t>* items, void* args) {
    const FrameSizedMsg* sized = (const FrameSizedMsg*)args;
    if (!items->Count()) return;
    const MathVec2 cell = CellOf(items, sized->clientW);
    const GmCtlSkListGrid grid = GmCtlSkListGridFor(sized->clientW, cell.x);
    for (uint32_t i = 0; i < items->Count(); ++i) {
        const uint32_t row = i / grid.columns, column = i % grid.columns;
        // Positions are the cell's lower left corner, with y growing upwards, so rows are counted
        // down from the top edge. With clientH 200 and cells 60 high, row 0 sits at y 140 and row
        // 1 at y 80.
        const MathVec2 at = {grid.left + (float)column * cell.x, sized->clientH - (float)(row + 1) * cell.y};
        if (FrameIsValid((*items)[i])) FrameSetRect((*items)[i], &at, &cell);
    }
}

void GridMeasure(const Array<uint32_t>* items, void* args) {
    const FrameMeasureMsg* m = (const FrameMeasureMsg*)args;
    if (!items->Count()) {
        *m->result = {0.0f, 0.0f};
        return;
    }
    const MathVec2 cell = CellOf(items, m->availW);
    const uint32_t columns = GmCtlSkListGridFor(m->availW, cell.x).columns;
    // Rounds up so that a partly filled last row gets its height: 7 items in 3 columns give 9 / 3
    // = 3 rows, 6 items give 8 / 3 = 2.
    const uint32_t rows = (items->Count() + columns - 1) / columns;
    *m->result = {(float)columns * cell.x, (float)rows * cell.y};
}

void Add(Group* g, const GmCtlSkListEntryRec* rec) {
    ASSERT_TEXT(rec, "entry");
    const uint32_t copy = CopyCount(*g, rec->skillId);
    ASSERT_TEXT(copy < CODE_LIMIT, "copyIndex < (1 << 16)");
    // The group's own no-select style bit is passed on as the entry's style.
    const uint32_t style = FrameTestStyles(g->frameId, GM_CTL_SKILL_LIST_GROUP_STYLE_NO_SELECT);
    const uint32_t entry = CtlFrameListAddItem(Entries(*g), style, GmCtlSkListEntryCode(rec->skillId, copy),
                                               GmCtlSkListEntryProc, (void*)rec);
    // SET_USER and SET_VIEW_MODE on the group reach only the entries present at that time, so a
    // new one must be told the current values here.
    FrameSendMsg(entry, GM_CTL_SKILL_LIST_ENTRY_MSG_SET_USER, (void*)(uintptr_t)g->userId, nullptr);
    FrameSendMsg(entry, GM_CTL_SKILL_LIST_ENTRY_MSG_SET_VIEW_MODE, (void*)(uintptr_t)g->viewMode, nullptr);
    ++g->entryCount;
    UpdateHeader(*g);
    FrameSetGamepadFlags(entry, GROUP_ENTRY_GAMEPAD_FLAGS, 0);
}

// The entry arrives from another group's release with its frames, name and look: it is
// given the code and settings ADD gives a new one.
void Adopt(Group* g, uint32_t entry) {
    GmCtlSkListEntryRec rec = {};
    FrameSendMsg(entry, GM_CTL_SKILL_LIST_ENTRY_MSG_GET_ENTRY, nullptr, &rec);
    // Counted before the entry is moved in, so that it cannot count itself; the code it brings
    // from its former group is replaced.
    const uint32_t copy = CopyCount(*g, rec.skillId);
    ASSERT_TEXT(copy < CODE_LIMIT, "copyIndex < (1 << 16)");
    const uint32_t list = Entries(*g);
    const uint32_t code = GmCtlSkListEntryCode(rec.skillId, copy);
    FrameSetParent(entry, list, code);
    FrameSendMsg(list, CTL_FRAME_LIST_MSG_RESORT_ITEM, (void*)(uintptr_t)code, nullptr);
    FrameSendMsg(entry, GM_CTL_SKILL_LIST_ENTRY_MSG_SET_USER, (void*)(uintptr_t)g->userId, nullptr);
    FrameSendMsg(entry, GM_CTL_SKILL_LIST_ENTRY_MSG_SET_VIEW_MODE, (void*)(uintptr_t)g->viewMode, nullptr);
    ++g->entryCount;
    // The header keeps its old text for now; this flag makes the later SHOW_COUNT send the new
    // one.
    g->countShown = false;
}

// The header's text, with the count, decoded once after a regroup's adoptions instead of
// once for each. Its answer re-sorts the group among the others as each adoption's did, and
// the list stays sorted by the texts its groups show at each step, so the groups end sorted
// by their final texts as before. Only groups showing the very same text (and sort code)
// could keep another order among themselves; while texts are not decoded they all show
// none, and nothing moves.
void ShowCount(Group* g) {
    // Only Adopt clears the flag, so a SHOW_COUNT without an adoption since the last one sends
    // nothing.
    if (g->countShown) return;
    g->countShown = true;
    UpdateHeader(*g);
}

void Release(Group* g, uint32_t holder, Array<uint32_t>* out) {
    ASSERT_TEXT(holder && out, "holder");
    const uint32_t list = Entries(*g);
    // A selection left here dies with the group, unannounced, as a destroyed entry's would;
    // the entry only loses its look.
    uint32_t selected = 0;
    if (CtlFrameListGetSelection(list, &selected))
        if (const uint32_t e = FrameGetChild(list, selected))
            FrameSendMsg(e, CTL_FRAME_LIST_ITEM_MSG_DESELECT, nullptr, nullptr);
    // Reparenting takes the entry out of the list, so the first child is asked for anew each time
    // until none is left. Stepping to the next sibling of a moved entry would walk the holder's
    // children instead.
    while (const uint32_t e = FrameGetRelated(list, FRAME_RELATION_CHILD_FIRST, 0)) {
        out->Add(e);
        FrameSetParent(e, holder, FrameGetChildCode(e));
    }
    g->entryCount = 0;
}

void Remove(Group* g, uint32_t skill) {
    const uint32_t copies = CopyCount(*g, skill);
    // With no copy, copies - 1 below would wrap around to a huge index.
    ASSERT_TEXT(copies, "skillCopyCount");
    ASSERT_TEXT(g->entryCount, "m_entryCount");
    // The highest copy goes, to leave no gap for CopyCount: of copies 0, 1 and 2, copy 2 is
    // removed and 0 and 1 keep their codes.
    FrameSendMsg(Entries(*g), CTL_FRAME_LIST_MSG_REMOVE_ITEM, (void*)(uintptr_t)GmCtlSkListEntryCode(skill, copies - 1),
                 nullptr);
    --g->entryCount;
    UpdateHeader(*g);
}

void GetSelection(const Group& g, GmCtlSkListEntryRec* out) {
    ASSERT_TEXT(out, "selection");
    *out = {};
    // The output is already zeroed, so no selection, or a code without a frame, leaves an empty
    // record.
    uint32_t code = 0;
    const uint32_t list = Entries(g);
    if (!CtlFrameListGetSelection(list, &code)) return;
    if (const uint32_t entry = FrameGetChild(list, code))
        FrameSendMsg(entry, GM_CTL_SKILL_LIST_ENTRY_MSG_GET_ENTRY, nullptr, out);
}

void SetViewMode(Group* g, uint32_t mode) {
    // The initial mode is NONE, so the first real mode gets past this test and reaches the entries
    // and the list.
    if (mode == g->viewMode) return;
    g->viewMode = mode;
    ForEachEntry(*g, [&](uint32_t e) {
        FrameSendMsg(e, GM_CTL_SKILL_LIST_ENTRY_MSG_SET_VIEW_MODE, (void*)(uintptr_t)mode, nullptr);
    });
    // Only the two icon modes use the grid procs; any other mode sends null for both. The entries
    // already have the new mode by then, which matters as the cell size is asked of the first one.
    const bool grid = mode == GM_CTL_SKILL_LIST_VIEW_LARGE || mode == GM_CTL_SKILL_LIST_VIEW_SMALL;
    const uint32_t list = Entries(*g);
    FrameSendMsg(list, CTL_FRAME_LIST_MSG_SET_PLACE_PROC, grid ? (void*)GridPlace : nullptr, nullptr);
    FrameSendMsg(list, CTL_FRAME_LIST_MSG_SET_MEASURE_PROC, grid ? (void*)GridMeasure : nullptr, nullptr);
}

void SetExpanded(Group* g, bool expanded) {
    if (expanded == g->expanded) return;
    g->expanded = expanded;
    if (const uint32_t header = Header(*g))
        FrameSendMsg(header, UI_CTL_GROUP_HEADER_MSG_SET_OPEN, (void*)(uintptr_t)expanded, nullptr);
    FrameShow(Entries(*g), expanded);
    // Showing or hiding the list changes the height Measure reports, so the group has to be laid
    // out again.
    FrameRequestLayout(g->frameId);
}

// The entry list's selection: the group asks its owner to select it, then reports the entry
// (when asking did not cost the group its life).
void OnSelected(const Group& g) {
    // Copied because the notification may delete the object behind g; until the frame is checked,
    // g must not be read.
    const uint32_t frame = g.frameId;
    FrameNotifyParent(frame, GM_CTL_SKILL_LIST_GROUP_NOTIFY_SELECT, nullptr, nullptr);
    if (!FrameIsValid(frame) || FrameIsDestroying(frame)) return;
    GmCtlSkListEntryRec selected;
    // Read after the owner has answered, so the report holds the selection as it is now, zeroed if
    // it was cleared meanwhile.
    GetSelection(g, &selected);
    FrameNotifyParent(frame, GM_CTL_SKILL_LIST_GROUP_NOTIFY_SELECTED, &selected, nullptr);
}

void OnEntryNotify(const Group& g, const FrameNotifyMsg* inner) {
    switch (inner->notifyId) {
    case GM_CTL_SKILL_LIST_ENTRY_NOTIFY_DRAG_SIZE:
        // Both pointers are passed through unchanged, so the owner's answer, written through p2,
        // lands directly in the entry's variable.
        FrameNotifyParent(g.frameId, GM_CTL_SKILL_LIST_GROUP_NOTIFY_DRAG_SIZE, inner->p1, inner->p2);
        return;
    case GM_CTL_SKILL_LIST_ENTRY_NOTIFY_DRAG_ALLOWED:
        FrameNotifyParent(g.frameId, GM_CTL_SKILL_LIST_GROUP_NOTIFY_DRAG_ALLOWED, inner->p1, inner->p2);
        return;
    // The entry's name has resolved, which can change its sorted place; childCode is its item code
    // in the list.
    case GM_CTL_SKILL_LIST_ENTRY_NOTIFY_RESORT: FrameSendMsg(Entries(g), CTL_FRAME_LIST_MSG_RESORT_ITEM, (void*)(uintptr_t)inner->childCode, nullptr);
        return;
    default: return;
    }
}

void OnNotify(const Group& g, const FrameNotifyMsg* m) {
    if (!m) return;
    if (m->childCode == GM_CTL_SKILL_LIST_GROUP_CHILD_HEADER && Header(g) == m->frameId) {
        // A click changes nothing in the group itself: the owner is told the new state and has to
        // send SET_EXPANDED for the list to open or close. A resolved name is passed on as a
        // re-sort request only when its p1 is null.
        if (m->notifyId == UI_CTL_GROUP_HEADER_NOTIFY_OPEN)
            FrameNotifyParent(g.frameId, GM_CTL_SKILL_LIST_GROUP_NOTIFY_TOGGLE, m->p1, nullptr);
        else if (m->notifyId == UI_CTL_GROUP_HEADER_NOTIFY_RESOLVED && !m->p1)
            FrameNotifyParent(g.frameId, GM_CTL_SKILL_LIST_GROUP_NOTIFY_RESORT, nullptr, nullptr);
        return;
    }
    if (m->childCode != GM_CTL_SKILL_LIST_GROUP_CHILD_ENTRIES) return;
    switch (m->notifyId) {
    case CTL_FRAME_LIST_NOTIFY_ITEM:
        // The list wraps an entry's notification in its own: p1 points to the inner message, with
        // the entry's notify id and code.
        if (m->p1) OnEntryNotify(g, (const FrameNotifyMsg*)m->p1);
        return;
    case CTL_FRAME_LIST_NOTIFY_DESELECTED:
        FrameNotifyParent(g.frameId, GM_CTL_SKILL_LIST_GROUP_NOTIFY_CLEARED, nullptr, nullptr);
        return;
    case CTL_FRAME_LIST_NOTIFY_SELECTED: OnSelected(g); return;
    default: return;
    }
}

void Layout(const Group& g, const FrameSizedMsg* sized) {
    if (!sized || sized->clientW <= 0.0f || sized->clientH <= 0.0f) return;
    MathRect r = {0.0f, 0.0f, sized->clientW, sized->clientH};
    const uint32_t header = Header(g);
    // The header must be placed first: its placement consumes height, so r is then the area left
    // for the list.
    if (header) FrameSetMargins(header, PLACE_HEADER, &r, nullptr);
    const uint32_t list = Entries(g);
    // A collapsed group has its list hidden, and the header alone is placed.
    if (!FrameIsShown(list)) return;
    if (header) FrameInsetMargins(GROUP_LIST_INDENT, FRAME_PLACE_LEFT, &r);
    FrameSetMargins(list, PLACE_FILL, &r, nullptr);
}

void Measure(const Group& g, const FrameMeasureMsg* m) {
    if (!m || !m->result) return;
    // Without a positive available height, a very large one is used, so that the content is not
    // cut short.
    MathRect r = {0.0f, 0.0f, m->availW, m->availH > 0.0f ? m->availH : MEASURE_UNBOUNDED};
    MathVec2 out = {m->availW, 0.0f};
    const uint32_t header = Header(g);
    if (header) FrameMeasureMargins(header, PLACE_HEADER, &r, &out, nullptr);
    const uint32_t list = Entries(g);
    if (FrameIsShown(list)) {
        if (header) FrameInsetMargins(GROUP_LIST_INDENT, FRAME_PLACE_LEFT, &r);
        // Layout lets the list fill the remaining area, but here it is placed from the top with
        // its own height; filling would report the available height instead, up to the unbounded
        // value.
        FrameMeasureMargins(list, PLACE_HEADER, &r, &out, nullptr);
    }
    *m->result = out;
}

void Create(Group* g, const GmCtlSkListGroupCreate* create) {
    ASSERT_TEXT(create, "msg.createParam");
    if (create->name) TextAppendCoded(&g->name, create->name);
    g->sortCode = create->sortCode;
    // A null name, or one whose first character is zero, makes a group without a header; the name
    // is then emptied so that both cases look alike.
    if (g->name.Count() && g->name[0]) {
        // Created with an empty text; the UpdateHeader call at the end of Create gives it the name
        // with a count of 0.
        const uint32_t header = FrameCreate(g->frameId, GROUP_HEADER_STYLE, GM_CTL_SKILL_LIST_GROUP_CHILD_HEADER,
                                            UiCtlGroupHeaderProc, (void*)TextCode(TEXT_ID_EMPTY), nullptr);
        FrameSendMsg(header, UI_CTL_GROUP_HEADER_MSG_SET_OPEN, (void*)(uintptr_t)g->expanded, nullptr);
    } else {
        g->name.SetCount(0);
    }
    const uint32_t list = FrameCreate(g->frameId, GROUP_LIST_STYLE, GM_CTL_SKILL_LIST_GROUP_CHILD_ENTRIES,
                                      CtlFrameListSelectProc, nullptr, nullptr);
    if (create->entryOrder) CtlFrameListSetSortHandler(list, create->entryOrder);
    // Groups start collapsed, so the list stays hidden until SET_EXPANDED.
    FrameShow(list, g->expanded);
    UpdateHeader(*g);
}

}  // namespace

// A width of 200 with cells of 60 gives 3 columns and a left edge of (200 - 180) / 2 = 10. In a
// width of 50 the one column kept as the minimum starts at -5, centred but overhanging on both
// sides. The lower bound of 0 matters because converting a negative float to unsigned is
// undefined.
GmCtlSkListGrid GmCtlSkListGridFor(float width, float cellWidth) {
    uint32_t columns = cellWidth > 0.0f ? (uint32_t)std::max(0.0f, std::floor(width / cellWidth)) : 1;
    columns = std::max(columns, 1u);
    return {columns, (width - (float)columns * cellWidth) / 2.0f};
}

// The first switch creates and deletes the object, the second handles messages for a living one.
// There, return means the message is fully dealt with, while break passes it on to FrameDefProc as
// well.
void GmCtlSkListGroupProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Group* g = hdr->param ? (Group*)*hdr->param : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        ASSERT_TEXT(!g, "!obj");
        // Stored in the frame's param before Create runs, so that messages reaching the group
        // while its children are made find the object.
        g = new Group{hdr->frameId};
        *hdr->param = (uintptr_t)g;
        Create(g, p1 ? *(const GmCtlSkListGroupCreate* const*)p1 : nullptr);
        break;
    case FRAME_MSG_DESTROY:
        // The local g keeps its old value, so this message still goes through the second switch;
        // it must have no case there that uses the object.
        delete g;
        *hdr->param = 0;
        break;
    default: break;
    }
    if (!g) {
        FrameDefProc(hdr, p1, p2);
        return;
    }
    switch (hdr->msgId) {
    // OnSelected may have cost the group its life, so nothing after this call may use g.
    case FRAME_MSG_NOTIFY: OnNotify(*g, (const FrameNotifyMsg*)p1); break;
    case FRAME_MSG_SIZED: Layout(*g, (const FrameSizedMsg*)p1); break;
    case FRAME_MSG_MEASURE: Measure(*g, (const FrameMeasureMsg*)p1); return;
    case GM_CTL_SKILL_LIST_GROUP_MSG_CLEAR_SELECTION: CtlFrameListClearSelection(Entries(*g)); return;
    case GM_CTL_SKILL_LIST_GROUP_MSG_SELECT_FIRST: {
        const uint32_t list = Entries(*g);
        uint32_t code = 0, first = 0;
        if (CtlFrameListGetSelection(list, &code)) return;
        // The first item shown in list order; first stays 0 when there is none, and nothing is
        // selected.
        CtlFrameListGetShownItem(list, CTL_FRAME_LIST_FIRST, 0, &first, &code);
        if (first) CtlFrameListSelect(list, code);
        return;
    }
    case GM_CTL_SKILL_LIST_GROUP_MSG_ADD: Add(g, (const GmCtlSkListEntryRec*)p1); return;
    case GM_CTL_SKILL_LIST_GROUP_MSG_REMOVE: Remove(g, (uint32_t)(uintptr_t)p1); return;
    case GM_CTL_SKILL_LIST_GROUP_MSG_IS_EMPTY:
        ASSERT_TEXT(p2, "isEmpty");
        *(uint32_t*)p2 = CtlFrameListIsEmpty(Entries(*g));
        return;
    case GM_CTL_SKILL_LIST_GROUP_MSG_GET_NAME: {
        ASSERT_TEXT(p2, "name");
        Array<char16_t>* out = (Array<char16_t>*)p2;
        if (const uint32_t header = Header(*g)) FrameSendMsg(header, UI_CTL_GROUP_HEADER_MSG_GET_NAME, nullptr, out);
        else out->Copy(u"", 1);
        return;
    }
    case GM_CTL_SKILL_LIST_GROUP_MSG_GET_SELECTION: GetSelection(*g, (GmCtlSkListEntryRec*)p2); return;
    case GM_CTL_SKILL_LIST_GROUP_MSG_GET_COPY_COUNT:
        ASSERT_TEXT(p2, "copyCount");
        *(uint32_t*)p2 = CopyCount(*g, (uint32_t)(uintptr_t)p1);
        return;
    case GM_CTL_SKILL_LIST_GROUP_MSG_COLLECT: {
        ASSERT_TEXT(p2, "entries");
        Array<GmCtlSkListEntryRec>* out = (Array<GmCtlSkListEntryRec>*)p2;
        ForEachEntry(*g, [&](uint32_t e) {
            FrameSendMsg(e, GM_CTL_SKILL_LIST_ENTRY_MSG_GET_ENTRY, nullptr, out->New());
        });
        return;
    }
    case GM_CTL_SKILL_LIST_GROUP_MSG_GET_SORT_CODE:
        ASSERT_TEXT(p2, "sortCode");
        *(uint32_t*)p2 = g->sortCode;
        return;
    case GM_CTL_SKILL_LIST_GROUP_MSG_SELECT: {
        const uint32_t skill = (uint32_t)(uintptr_t)p1;
        // The range is checked before the code is built: 65541 would otherwise read as copy 1 of
        // skill 5. As copies have no gaps, a missing copy 0 means the skill has no entry here.
        if (skill >= CODE_LIMIT || !FrameGetChild(Entries(*g), GmCtlSkListEntryCode(skill, 0))) return;
        CtlFrameListSelect(Entries(*g), GmCtlSkListEntryCode(skill, 0));
        // Selecting may end in the group's destruction, so the frame id comes from hdr and not
        // from g.
        if (FrameIsValid(hdr->frameId) && !FrameIsDestroying(hdr->frameId))
            FrameNotifyParent(hdr->frameId, GM_CTL_SKILL_LIST_GROUP_NOTIFY_SELECT, nullptr, nullptr);
        return;
    }
    case GM_CTL_SKILL_LIST_GROUP_MSG_SET_USER: {
        const uint32_t user = (uint32_t)(uintptr_t)p1;
        if (user == g->userId) return;
        g->userId = user;
        ForEachEntry(*g, [&](uint32_t e) {
            FrameSendMsg(e, GM_CTL_SKILL_LIST_ENTRY_MSG_SET_USER, (void*)(uintptr_t)user, nullptr);
        });
        return;
    }
    case GM_CTL_SKILL_LIST_GROUP_MSG_SET_VIEW_MODE: SetViewMode(g, (uint32_t)(uintptr_t)p1); return;
    case GM_CTL_SKILL_LIST_GROUP_MSG_SET_EXPANDED: SetExpanded(g, p1 != nullptr); return;
    case GM_CTL_SKILL_LIST_GROUP_MSG_RELEASE: Release(g, (uint32_t)(uintptr_t)p1, (Array<uint32_t>*)p2); return;
    case GM_CTL_SKILL_LIST_GROUP_MSG_ADOPT: Adopt(g, (uint32_t)(uintptr_t)p1); return;
    case GM_CTL_SKILL_LIST_GROUP_MSG_SHOW_COUNT: ShowCount(g); return;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
