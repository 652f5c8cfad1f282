/*
 * Runs the skill list control as a frame procedure with one heap-allocated SkList per frame.
 * Entries are frames inside group frames, and the groups are items of the view's page, keyed by a
 * code computed from sort method, skill and user. What changes those codes therefore goes through
 * Regroup, which moves the entry frames into newly made groups. Sort and view choices travel by
 * way of the preferences: OnNotify stores the value and OnBroadcast applies it when the change is
 * announced. A selection comes up from its group through OnGroupNotify to the card and the parent.
 */
#include "Game/Ui/Game/GmCtlSkList.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Const/ConstSkill.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Game/Controls/GmCtlSkListContext.h"
#include "Game/Ui/Game/GmCtlSkCard.h"
#include "Game/Ui/Game/GmCtlSkListReads.h"
#include "Game/Ui/Game/GmCtlSkListSort.h"

namespace {

constexpr uint32_t LIST_VIEW_STYLE = 0x20000, LIST_MENU_STYLE = 0x100, LIST_HEADER_STYLE = 0x80100;
constexpr uint32_t LIST_SCROLL_STEP = 64;
constexpr uint32_t FILTER_PREF_FLAG = 0x1, FILTER_PREF_VALUE = 0x2;
constexpr uint32_t PREF_FLAG_FILTER = 53, PREF_VALUE_FILTER = 16;
constexpr uint32_t PREF_DECK_VALUES[2] = {33, 34};
// In the order of flags[] in GmCtlSkListDeckView. OnDeckChosen loops to a fixed 5, so a change of
// length has to be made here, there and in the struct.
constexpr uint32_t PREF_DECK_FLAGS[5] = {73, 74, 75, 76, 77};
// The entry flag bits the card is told about; ShowOnCard masks off the rest, so flags of 0xD reach
// the card as 0x5.
constexpr uint32_t CARD_FLAGS = 0x7;
constexpr float CARD_HEIGHT = 145.0f, CARD_MIN_LIST = 60.0f;
// The child that holds the entries while a regroup makes the groups again.
constexpr uint32_t LIST_HOLD_CODE = 0x7FFF0000;

// Made on FRAME_MSG_CREATE, reached through the frame's param and deleted on FRAME_MSG_DESTROY.
// Sort method and view mode start at NONE so that the first SetSortMethod and SetViewMode in
// Create see a change and do their work instead of returning early.
struct SkList {
    uint32_t frameId;
    uint32_t agentId = 0;
    // Decides which preference changes cause a Refresh: FILTER_PREF_FLAG for flag preference 53,
    // FILTER_PREF_VALUE for value preference 16. It starts with all bits set, so both do until
    // SET_FILTER stores another word.
    uint32_t filter = 0xFFFFFFFF;
    // Entries waiting to be added; nothing in the control puts any here yet, so a refresh
    // re-adds nothing (a filter that holds entries back would).
    std::vector<GmCtlSkListEntryRec> pending = {};
    // Together with user, sort method and group code this is the key under which the context keeps
    // open groups. With NONE nothing is kept there.
    uint32_t prefType = GM_CTL_SKILL_LIST_PREF_NONE;
    uint32_t sortMethod = GM_CTL_SKILL_LIST_SORT_NONE;
    uint32_t viewMode = GM_CTL_SKILL_LIST_VIEW_NONE;
};

bool HasCard(const SkList& l) { return !FrameTestStyles(l.frameId, GM_CTL_SKILL_LIST_STYLE_NO_CARD); }
// Groups are children of the view's page, not of the list frame. The page is looked up on each
// call, so the view child has to exist before anything here touches groups.
uint32_t Page(const SkList& l) { return CtlViewGetPage(FrameGetChild(l.frameId, GM_CTL_SKILL_LIST_CHILD_VIEW)); }
uint32_t GroupOf(const SkList& l, uint32_t code) { return FrameGetChild(Page(l), code); }

// The next sibling is asked for only after f returns, so f must not destroy or move the group it
// is given. Regroup copies the ids into an array before SHOW_COUNT for that reason.
template <typename F>
void ForEachGroup(const SkList& l, F f) {
    const uint32_t page = Page(l);
    for (uint32_t g = FrameGetRelated(page, FRAME_RELATION_CHILD_FIRST, 0); g;
         g = FrameGetRelated(page, FRAME_RELATION_CHILD_NEXT, g))
        f(g);
}

// Does nothing when the child is absent, so callers need no test for optional children such as the
// card.
void Tell(uint32_t frame, uint32_t code, uint32_t msg, uintptr_t value) {
    if (uint32_t child = FrameGetChild(frame, code)) FrameSendMsg(child, msg, (void*)value, nullptr);
}

void ShowOnCard(const SkList& l, const GmCtlSkListEntryRec& rec) {
    if (!HasCard(l)) return;
    Tell(l.frameId, GM_CTL_SKILL_LIST_CHILD_CARD, GM_CTL_SK_CARD_MSG_SET_SKILL, rec.skillId);
    Tell(l.frameId, GM_CTL_SKILL_LIST_CHILD_CARD, GM_CTL_SK_CARD_MSG_SET_FLAGS, rec.flags & CARD_FLAGS);
}

// kept is a frame id, with 0 for none. ADOPT hands over that frame, while ADD passes a pointer to
// the caller's record, which may be a local that ends with the call.
void AddToGroup(uint32_t group, const GmCtlSkListEntryRec& rec, uint32_t kept) {
    if (kept) FrameSendMsg(group, GM_CTL_SKILL_LIST_GROUP_MSG_ADOPT, (void*)(uintptr_t)kept, nullptr);
    else FrameSendMsg(group, GM_CTL_SKILL_LIST_GROUP_MSG_ADD, (void*)&rec, nullptr);
}

// Asks with the list's current key, so agentId, prefType and sortMethod must already hold their
// new values when this is called.
bool Expanded(const SkList& l, uint32_t groupCode) {
    return SkillListContextIsExpanded(l.agentId, l.prefType, l.sortMethod, groupCode);
}

// With an entry frame (a kept one, waiting for its new group) it is moved in, else one is made.
void AddEntry(const SkList& l, const GmCtlSkListEntryRec& rec, uint32_t kept = 0) {
    ASSERT_TEXT(rec.skillId, "entry.skillId");
    // SelectSkill, Remove and CopyCount compute the same code to find the group again. That works
    // only while the groups on the page were made for the current sort method and user.
    const uint32_t code = GmCtlSkListGroupCodeOf(l.sortMethod, rec.skillId, l.agentId);
    const uint32_t page = Page(l);
    uint32_t group = FrameGetChild(page, code);
    if (!group) {
        // Read before the group goes in, because afterwards the page is no longer empty. Only the
        // first group of an empty list gets selected below; later ones leave the selection alone.
        const bool wasEmpty = CtlFrameListIsEmpty(page);
        const GmCtlSkListGrouping grouping = GmCtlSkListGroupingOf(l.sortMethod, rec.skillId, l.agentId);
        const bool expanded = Expanded(l, code);
        GmCtlSkListGroupCreate create = {grouping.sortCode, grouping.name, GmCtlSkListEntryAfter};
        group = CtlFrameListAddItem(page, FrameTestStyles(l.frameId, GM_CTL_SKILL_LIST_STYLE_NO_CARD), code,
                                    GmCtlSkListGroupProc, &create);
        // User, view mode and open state go to the group before its first entry, so that it
        // already has them when the entry is added or adopted.
        FrameSendMsg(group, GM_CTL_SKILL_LIST_GROUP_MSG_SET_USER, (void*)(uintptr_t)l.agentId, nullptr);
        FrameSendMsg(group, GM_CTL_SKILL_LIST_GROUP_MSG_SET_VIEW_MODE, (void*)(uintptr_t)l.viewMode, nullptr);
        FrameSendMsg(group, GM_CTL_SKILL_LIST_GROUP_MSG_SET_EXPANDED, (void*)(uintptr_t)expanded, nullptr);
        AddToGroup(group, rec, kept);
        if (wasEmpty) CtlFrameListSelect(page, code);
        return;
    }
    AddToGroup(group, rec, kept);
}

// The page stores its selection as a group code, which is turned into a frame here. The return
// value of CtlFrameListGetSelection, not the code, tells whether there is one.
uint32_t SelectedGroup(const SkList& l) {
    uint32_t code = 0;
    const uint32_t page = Page(l);
    return CtlFrameListGetSelection(page, &code) ? FrameGetChild(page, code) : 0;
}

// The selection has two levels: the page knows the group and the group knows the entry. The record
// is zeroed first, so skillId 0 means nothing is selected, whichever level has none.
void GetSelection(const SkList& l, GmCtlSkListEntryRec* out) {
    ASSERT_TEXT(out, "selection");
    *out = {};
    if (const uint32_t group = SelectedGroup(l))
        FrameSendMsg(group, GM_CTL_SKILL_LIST_GROUP_MSG_GET_SELECTION, nullptr, out);
}

void CollectAll(const SkList& l, Array<GmCtlSkListEntryRec>* all) {
    ForEachGroup(l, [&](uint32_t g) { FrameSendMsg(g, GM_CTL_SKILL_LIST_GROUP_MSG_COLLECT, nullptr, all); });
}

// For 0, an id of SKILLS or more, or a skill whose group is not on the page, nothing is sent and
// the present selection stays.
void SelectSkill(const SkList& l, uint32_t skill) {
    if (!skill || skill >= SKILLS) return;
    const uint32_t group = GroupOf(l, GmCtlSkListGroupCodeOf(l.sortMethod, skill, l.agentId));
    if (group) FrameSendMsg(group, GM_CTL_SKILL_LIST_GROUP_MSG_SELECT, (void*)(uintptr_t)skill, nullptr);
}

void HoldProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }

// The entries in the order they go into the new groups: the first as before (its group is
// made first and, in an empty list, selected with it as its only entry), the rest by name,
// so that each new entry belongs at the end of its group and its place is found in one step.
// Equal names keep their order, and with it their copy numbers.
void OrderForAdoption(Array<uint32_t>* entries) {
    // With one or two entries the order is already right, since the first keeps its place and a
    // single remaining one needs no sorting. Three entries named C, B, A come out as C, A, B.
    if (entries->Count() < 3) return;
    std::vector<std::pair<std::u16string, uint32_t>> named;
    named.reserve(entries->Count() - 1);
    Array<char16_t> name;
    for (uint32_t i = 1; i < entries->Count(); ++i) {
        // The buffer is shared by all turns of the loop; emptying it keeps a name from being taken
        // over by an entry that writes none.
        name.SetCount(0);
        FrameSendMsg((*entries)[i], GM_CTL_SKILL_LIST_ENTRY_MSG_GET_NAME, nullptr, &name);
        // The entry copies its name with the terminating zero, so the buffer reads as a C string;
        // a count of 0 becomes an empty name.
        named.emplace_back(std::u16string(name.Count() ? name.Ptr() : u""), (*entries)[i]);
    }
    // Names compare by UTF-16 code unit, not by language rules, so "Z" (0x5A) comes before "a"
    // (0x61).
    std::stable_sort(named.begin(), named.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (uint32_t i = 1; i < entries->Count(); ++i) (*entries)[i] = named[i - 1].second;
}

// The groups are made again for the new method; the entries keep their frames, names and
// looks, and only move. The page's selection is let go first, as clearing the page would.
void Regroup(const SkList& l) {
    GmCtlSkListEntryRec selected;
    // Taken before anything moves, because the groups that know the selected entry are destroyed
    // further down.
    GetSelection(l, &selected);
    const uint32_t page = Page(l);
    CtlFrameListClearSelection(page);
    // The holder is a child of the list frame, outside the page. Entries parked in it survive the
    // clearing of the page, which takes the old groups away.
    const uint32_t holder = FrameCreate(l.frameId, 0, LIST_HOLD_CODE, HoldProc, nullptr, nullptr);
    Array<uint32_t> entries;
    ForEachGroup(l, [&](uint32_t g) {
        FrameSendMsg(g, GM_CTL_SKILL_LIST_GROUP_MSG_RELEASE, (void*)(uintptr_t)holder, &entries);
    });
    FrameSendMsg(page, CTL_FRAME_LIST_MSG_CLEAR, nullptr, nullptr);
    OrderForAdoption(&entries);
    // The record is read back from each entry frame, as AddEntry needs the skill to work out the
    // group under the new method. The frame itself is passed as kept, so no second entry is made.
    for (uint32_t i = 0; i < entries.Count(); ++i) {
        const uint32_t entry = entries[i];
        GmCtlSkListEntryRec rec = {};
        FrameSendMsg(entry, GM_CTL_SKILL_LIST_ENTRY_MSG_GET_ENTRY, nullptr, &rec);
        AddEntry(l, rec, entry);
    }
    // Each group's header now shows its count; its answer may move the group, so the
    // groups are taken first.
    Array<uint32_t> groups;
    ForEachGroup(l, [&](uint32_t g) { groups.Add(g); });
    for (uint32_t i = 0; i < groups.Count(); ++i)
        if (FrameIsValid(groups[i])) FrameSendMsg(groups[i], GM_CTL_SKILL_LIST_GROUP_MSG_SHOW_COUNT, nullptr, nullptr);
    // Comes after every entry has been handed to a group; earlier, the holder would take the
    // entries still parked in it along.
    FrameDestroy(holder);
    // Adding the first entry to the emptied page has already selected its group. An earlier
    // selection replaces that one; without one it stays. The selection is restored by skill, so
    // among several copies the first is chosen.
    if (!selected.skillId) return;
    SelectSkill(l, selected.skillId);
    ShowOnCard(l, selected);
}

// Needed when the user or preference set changes while the groups stay, since both belong to the
// context's key. Groups made by AddEntry ask for their state themselves.
void ReapplyExpanded(const SkList& l) {
    ForEachGroup(l, [&](uint32_t g) {
        FrameSendMsg(g, GM_CTL_SKILL_LIST_GROUP_MSG_SET_EXPANDED, (void*)(uintptr_t)Expanded(l, FrameGetChildCode(g)),
                     nullptr);
    });
}

// The new method is stored before Regroup, because AddEntry reads it for the group codes and for
// the open state. An unchanged method returns early and spares moving every entry.
void SetSortMethod(SkList* l, uint32_t method) {
    ASSERT_TEXT(method < SKILL_LIST_SORT_METHODS, "sortMethod < SKILL_LIST_SORT_METHODS");
    if (method == l->sortMethod) return;
    l->sortMethod = method;
    Tell(l->frameId, GM_CTL_SKILL_LIST_CHILD_SORT, GM_CTL_SKILL_LIST_MENU_MSG_SORT, method);
    Regroup(*l);
}

// The view does not enter the group code, so the existing groups are told and nothing is
// regrouped. Groups made later get the stored mode from AddEntry.
void SetViewMode(SkList* l, uint32_t mode) {
    ASSERT_TEXT(mode < SKILL_LIST_VIEW_MODES, "viewMode < SKILL_LIST_VIEW_MODES");
    if (mode == l->viewMode) return;
    l->viewMode = mode;
    Tell(l->frameId, GM_CTL_SKILL_LIST_CHILD_VIEW_MENU, GM_CTL_SKILL_LIST_MENU_MSG_VIEW, mode);
    ForEachGroup(*l, [&](uint32_t g) {
        FrameSendMsg(g, GM_CTL_SKILL_LIST_GROUP_MSG_SET_VIEW_MODE, (void*)(uintptr_t)mode, nullptr);
    });
}

// Preferences come from the player's profile: a value past the methods or views is logged
// and the first one shown.
uint32_t PrefIndex(uint32_t pref, uint32_t count) {
    // With the eight sort methods a stored 7 is returned as it is, while 8 is logged and gives 0.
    // The value is unsigned, so one comparison covers the whole range, and the asserts in the
    // setters hold.
    const uint32_t value = PrGetValue(pref);
    if (value < count) return value;
    LogMsgA(LOG_ERROR, "Skill list: preference %u holds %u, past %u; the first is used", (unsigned)pref,
            (unsigned)value, (unsigned)count);
    return 0;
}

void Refresh(SkList& list) {
    const SkList& l = list;
    const size_t marker = list.pending.size();
    Array<GmCtlSkListEntryRec> all;
    CollectAll(l, &all);
    for (uint32_t i = 0; i < all.Count(); ++i) ASSERT_TEXT(all[i].skillId, "entry.skillId");
    // The waiting records are copied out and erased before AddEntry runs, so the loop walks a
    // vector that no message handler can change under it.
    std::vector<GmCtlSkListEntryRec> ready(list.pending.begin(), list.pending.begin() + (ptrdiff_t)marker);
    list.pending.erase(list.pending.begin(), list.pending.begin() + (ptrdiff_t)marker);
    for (const GmCtlSkListEntryRec& rec : ready) AddEntry(l, rec);
}

void SetUser(SkList* l, uint32_t agent) {
    if (agent == l->agentId) return;
    // Stored first: Regroup and ReapplyExpanded both read the user from the list.
    l->agentId = agent;
    if (HasCard(*l)) Tell(l->frameId, GM_CTL_SKILL_LIST_CHILD_CARD, GM_CTL_SK_CARD_MSG_SET_AGENT, agent);
    ForEachGroup(*l, [&](uint32_t g) {
        FrameSendMsg(g, GM_CTL_SKILL_LIST_GROUP_MSG_SET_USER, (void*)(uintptr_t)agent, nullptr);
    });
    // Under the profession sort another user means other group codes, so entries have to move.
    // Under the other methods the groups stay and only their open state is asked for again.
    if (l->sortMethod == GM_CTL_SKILL_LIST_SORT_PROFESSION) Regroup(*l);
    ReapplyExpanded(*l);
    Refresh(*l);
}

// Takes away one copy. A waiting record is used up first and ends the call; only without one is
// the group asked. The group must then exist, so removing a skill whose group is absent fails the
// assert.
void Remove(SkList* l, const GmCtlSkListEntryRec* rec) {
    ASSERT_TEXT(rec && rec->skillId, "entry.skillId");
    for (auto it = l->pending.begin(); it != l->pending.end(); ++it) {
        if (it->skillId != rec->skillId) continue;
        l->pending.erase(it);
        return;
    }
    const uint32_t group = GroupOf(*l, GmCtlSkListGroupCodeOf(l->sortMethod, rec->skillId, l->agentId));
    ASSERT_TEXT(group, "groupFrameId");
    FrameSendMsg(group, GM_CTL_SKILL_LIST_GROUP_MSG_REMOVE, (void*)(uintptr_t)rec->skillId, nullptr);
}

// Adds shown and waiting copies: 2 in the group and 1 pending give 3. A skill without a group, or
// with an id out of range, counts only its pending records.
uint32_t CopyCount(const SkList& l, uint32_t skill) {
    uint32_t count = 0;
    if (skill && skill < SKILLS)
        if (const uint32_t group = GroupOf(l, GmCtlSkListGroupCodeOf(l.sortMethod, skill, l.agentId)))
            FrameSendMsg(group, GM_CTL_SKILL_LIST_GROUP_MSG_GET_COPY_COUNT, (void*)(uintptr_t)skill, &count);
    for (const GmCtlSkListEntryRec& rec : l.pending) count += rec.skillId == skill;
    return count;
}

// n is the group's own notification, so n->frameId is the group frame and n->childCode its group
// code.
void OnGroupNotify(const SkList& l, const FrameNotifyMsg* n) {
    const uint32_t frame = l.frameId;
    switch (n->notifyId) {
    case GM_CTL_SKILL_LIST_GROUP_NOTIFY_CLEARED: {
        ShowOnCard(l, {});
        // The parent gets a pointer to a zeroed record, not null, so it can read skillId in the
        // same way for both kinds of selection notice.
        GmCtlSkListEntryRec none = {};
        FrameNotifyParent(frame, GM_CTL_SKILL_LIST_NOTIFY_SELECTION, &none, nullptr);
        return;
    }
    // A question, not a report: p2 is where the answer goes, so both pointers are passed up
    // unchanged and the answer lands with the asker.
    case GM_CTL_SKILL_LIST_GROUP_NOTIFY_DRAG_SIZE:
        FrameNotifyParent(frame, GM_CTL_SKILL_LIST_NOTIFY_DRAG_SIZE, n->p1, n->p2);
        return;
    case GM_CTL_SKILL_LIST_GROUP_NOTIFY_DRAG_ALLOWED:
        FrameNotifyParent(frame, GM_CTL_SKILL_LIST_NOTIFY_DRAG_ALLOWED, n->p1, n->p2);
        return;
    // When the context keeps the state, the group is not touched here. It follows when
    // UI_MSG_SKILL_GROUP_EXPANDED reaches OnBroadcast, and so do other lists with the same key.
    case GM_CTL_SKILL_LIST_GROUP_NOTIFY_TOGGLE:
        // Without a user or a preference set the context keeps nothing (every group shows
        // open there): the group follows its header by itself.
        if (!l.agentId || l.prefType == GM_CTL_SKILL_LIST_PREF_NONE)
            FrameSendMsg(n->frameId, GM_CTL_SKILL_LIST_GROUP_MSG_SET_EXPANDED, n->p1, nullptr);
        else
            SkillListContextToggle(l.agentId, l.prefType, l.sortMethod, n->childCode);
        return;
    case GM_CTL_SKILL_LIST_GROUP_NOTIFY_RESORT:
        FrameSendMsg(Page(l), CTL_FRAME_LIST_MSG_RESORT_ITEM, (void*)(uintptr_t)n->childCode, nullptr);
        return;
    case GM_CTL_SKILL_LIST_GROUP_NOTIFY_SELECTED: {
        const GmCtlSkListEntryRec* rec = (const GmCtlSkListEntryRec*)n->p1;
        ASSERT_TEXT(rec && rec->skillId, "selection.skillId");
        ShowOnCard(l, *rec);
        // The parent gets a copy on this stack, which stays valid even if its answer clears the
        // list and the group's record goes with it.
        GmCtlSkListEntryRec copy = *rec;
        FrameNotifyParent(frame, GM_CTL_SKILL_LIST_NOTIFY_SELECTION, &copy, nullptr);
        return;
    }
    default: return;
    }
}

// Unlike the sort and view menus, the chosen value is not stored as a preference. It goes out
// once, together with the current values of the deck preferences.
void OnDeckChosen(uint32_t value) {
    GmCtlSkListDeckView view = {PrGetValue(PREF_DECK_VALUES[0]), PrGetValue(PREF_DECK_VALUES[1]), {}, value};
    for (uint32_t i = 0; i < 5; ++i) view.flags[i] = PrGetFlag(PREF_DECK_FLAGS[i]);
    FrameBroadcastMsg(UI_MSG_SKILL_DECK_VIEW, &view, nullptr);
}

void OnNotify(const SkList& l, const FrameNotifyMsg* n) {
    if (!n) return;
    switch (n->childCode) {
    case GM_CTL_SKILL_LIST_CHILD_VIEW:
        // Group notifications arrive wrapped: the outer one is from the view, and its p1 points to
        // the one the group sent.
        if (n->notifyId == CTL_FRAME_LIST_NOTIFY_ITEM && n->p1) OnGroupNotify(l, (const FrameNotifyMsg*)n->p1);
        return;
    case GM_CTL_SKILL_LIST_CHILD_DECK:
        // The deck button reports with the same notification id as the view menu, so the child
        // code is what tells them apart.
        if (n->notifyId == GM_CTL_SKILL_LIST_MENU_NOTIFY_VIEW) OnDeckChosen((uint32_t)(uintptr_t)n->p1);
        return;
    case GM_CTL_SKILL_LIST_CHILD_SORT:
        // Only the preference is written. The list sorts itself when UI_MSG_PREF_VALUE_CHANGED
        // comes back, which lets other open lists change along with it.
        if (n->notifyId == GM_CTL_SKILL_LIST_MENU_NOTIFY_SORT)
            PrSetValue(GM_CTL_SKILL_LIST_PREF_SORT, (uint32_t)(uintptr_t)n->p1);
        return;
    case GM_CTL_SKILL_LIST_CHILD_VIEW_MENU:
        if (n->notifyId == GM_CTL_SKILL_LIST_MENU_NOTIFY_VIEW)
            PrSetValue(GM_CTL_SKILL_LIST_PREF_VIEW, (uint32_t)(uintptr_t)n->p1);
        return;
    case GM_CTL_SKILL_LIST_CHILD_CARD:
        if (n->notifyId == GM_CTL_SK_CARD_NOTIFY_DRAG_SIZE)
            FrameNotifyParent(l.frameId, GM_CTL_SKILL_LIST_NOTIFY_DRAG_SIZE, n->p1, n->p2);
        else if (n->notifyId == GM_CTL_SK_CARD_NOTIFY_DRAG_ALLOWED)
            FrameNotifyParent(l.frameId, GM_CTL_SKILL_LIST_NOTIFY_DRAG_ALLOWED, n->p1, n->p2);
        return;
    default: return;
    }
}

// p1 points to a different type for each message: a PrNotify, an agent id or a
// SkillListContextExpanded. Each case has to cast to its own.
void OnBroadcast(SkList* l, uint32_t msgId, const void* p1) {
    if (!p1) return;
    switch (msgId) {
    case UI_MSG_PREF_VALUE_CHANGED: {
        const PrNotify* note = (const PrNotify*)p1;
        // The value is read again through PrefIndex, so the range check applies here just as it
        // does in Create.
        if (note->pref == GM_CTL_SKILL_LIST_PREF_SORT)
            SetSortMethod(l, PrefIndex(GM_CTL_SKILL_LIST_PREF_SORT, SKILL_LIST_SORT_METHODS));
        else if (note->pref == GM_CTL_SKILL_LIST_PREF_VIEW)
            SetViewMode(l, PrefIndex(GM_CTL_SKILL_LIST_PREF_VIEW, SKILL_LIST_VIEW_MODES));
        else if (note->pref == PREF_VALUE_FILTER && (l->filter & FILTER_PREF_VALUE))
            Refresh(*l);
        return;
    }
    case UI_MSG_PREF_FLAG_CHANGED:
        if (((const PrNotify*)p1)->pref == PREF_FLAG_FILTER && (l->filter & FILTER_PREF_FLAG)) Refresh(*l);
        return;
    case UI_MSG_ATTRIBUTES_CHANGED:
        if (*(const uint32_t*)p1 == l->agentId && PrGetFlag(PREF_FLAG_FILTER)) Refresh(*l);
        return;
    case UI_MSG_AGENT_PROFESSIONS:
        // A change of professions moves entries between groups only under the profession sort.
        if (*(const uint32_t*)p1 == l->agentId && l->sortMethod == GM_CTL_SKILL_LIST_SORT_PROFESSION) Regroup(*l);
        return;
    case UI_MSG_SKILL_GROUP_EXPANDED: {
        const SkillListContextExpanded* e = (const SkillListContextExpanded*)p1;
        // The broadcast reaches every subscribed list, so all three parts of the key must match;
        // otherwise a list would open a group for another user or sort method.
        if (e->agent != l->agentId || e->prefType != l->prefType || e->sortMethod != l->sortMethod) return;
        if (const uint32_t group = GroupOf(*l, e->groupCode))
            FrameSendMsg(group, GM_CTL_SKILL_LIST_GROUP_MSG_SET_EXPANDED, (void*)(uintptr_t)e->expanded, nullptr);
        return;
    }
    default: return;
    }
}

// Menus along the top right, the header text at the top left beside them, the card along the
// bottom (dropped when it would leave the groups less than 60 units) and the groups between.
void Layout(const SkList& l, const FrameSizedMsg* sized) {
    if (!sized || sized->clientW <= 0.0f || sized->clientH <= 0.0f) return;
    const uint32_t frame = l.frameId;
    MathRect r = {0.0f, 0.0f, sized->clientW, sized->clientH};
    const MathRect whole = r;
    float extent = 0.0f;
    // Each menu takes its width off r, so the next lands to its left: view menu at the far right,
    // then sort, then deck if there is one. extent ends as the tallest height and becomes the top
    // margin of the groups.
    for (uint32_t code : {GM_CTL_SKILL_LIST_CHILD_VIEW_MENU, GM_CTL_SKILL_LIST_CHILD_SORT, GM_CTL_SKILL_LIST_CHILD_DECK}) {
        const uint32_t menu = FrameGetChild(frame, code);
        if (!menu) continue;
        FrameMarginsParams placed = {0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        FrameSetMargins(menu, FRAME_PLACE_TOP | FRAME_PLACE_RIGHT | FRAME_PLACE_CONSUME_WIDTH, &r, &placed);
        extent = std::max(extent, placed.h);
    }
    r = whole;
    FrameInsetMargins(4.0f, FRAME_PLACE_TOP, &r);
    if (const uint32_t header = FrameGetChild(frame, GM_CTL_SKILL_LIST_CHILD_HEADER))
        FrameSetMargins(header, FRAME_PLACE_TOP | FRAME_PLACE_LEFT, &r, nullptr);
    r = whole;
    FrameInsetMargins(extent, FRAME_PLACE_TOP, &r);
    FrameInsetMargins(2.0f, FRAME_PLACE_TOP, &r);
    if (const uint32_t card = HasCard(l) ? FrameGetChild(frame, GM_CTL_SKILL_LIST_CHILD_CARD) : 0) {
        const MathRect beforeCard = r;
        // Shown again on each pass, as an earlier and smaller size may have hidden it.
        FrameShow(card, true);
        FrameMarginsParams params = {FrameMarginsParams::INPUT_HEIGHT, 0.0f, CARD_HEIGHT, 0.0f, 0.0f, 0.0f, 0.0f};
        FrameSetMargins(card, FRAME_PLACE_BOTTOM | FRAME_PLACE_FILL_WIDTH | FRAME_PLACE_CONSUME_HEIGHT, &r, &params);
        FrameInsetMargins(3.0f, FRAME_PLACE_BOTTOM, &r);
        // Card and gap take 145 + 3 = 148 units. If 198 are left under the menus, the groups would
        // get 50, less than 60, so the card is hidden and they get the full 198 back.
        if (r.y1 - r.y0 < CARD_MIN_LIST) {
            r = beforeCard;
            FrameShow(card, false);
        }
    }
    FrameSetMargins(FrameGetChild(frame, GM_CTL_SKILL_LIST_CHILD_VIEW), FRAME_PLACE_FILL_WIDTH | FRAME_PLACE_FILL_HEIGHT,
                    &r, nullptr);
}

void Create(SkList* l) {
    const uint32_t frame = l->frameId;
    CtlViewFrameDesc page = {0, CtlFrameListSelectProc, nullptr};
    const uint32_t view =
        FrameCreate(frame, LIST_VIEW_STYLE, GM_CTL_SKILL_LIST_CHILD_VIEW, UiCtlViewProc, &page, nullptr);
    FrameSendMsg(view, CTL_VIEW_MSG_SET_STEP, (void*)(uintptr_t)LIST_SCROLL_STEP, nullptr);
    const uint32_t groups = CtlViewGetPage(view);
    CtlFrameListSetSortHandler(groups, GmCtlSkListGroupAfter);
    FramePushClass(groups, UiCtlListSkinProc, 0);
    // Decided once, when the list is created; Layout copes with the missing button by skipping it.
    if (IGmCtlSkList::ReadInSealedDeckMission()) {
        const uint32_t deck =
            FrameCreate(frame, LIST_MENU_STYLE, GM_CTL_SKILL_LIST_CHILD_DECK, GmCtlSkListMenuProc, nullptr, nullptr);
        FrameSendMsg(deck, GM_CTL_SKILL_LIST_MENU_MSG_DECK, nullptr, nullptr);
    }
    FrameCreate(frame, LIST_MENU_STYLE, GM_CTL_SKILL_LIST_CHILD_SORT, GmCtlSkListMenuProc, nullptr, nullptr);
    FrameCreate(frame, LIST_MENU_STYLE, GM_CTL_SKILL_LIST_CHILD_VIEW_MENU, GmCtlSkListMenuProc, nullptr, nullptr);
    if (HasCard(*l)) FrameCreate(frame, 0, GM_CTL_SKILL_LIST_CHILD_CARD, GmCtlSkCardProc, nullptr, nullptr);
    FrameCreate(frame, LIST_HEADER_STYLE, GM_CTL_SKILL_LIST_CHILD_HEADER, CtlTextProc, nullptr, nullptr);
    // Comes after the view and the menus are made, since the setters use the page and tell the
    // menus which item to show. The list is still empty, so this Regroup has no entries to move.
    SetSortMethod(l, PrefIndex(GM_CTL_SKILL_LIST_PREF_SORT, SKILL_LIST_SORT_METHODS));
    SetViewMode(l, PrefIndex(GM_CTL_SKILL_LIST_PREF_VIEW, SKILL_LIST_VIEW_MODES));
    for (uint32_t msg : {UI_MSG_ATTRIBUTES_CHANGED, UI_MSG_AGENT_PROFESSIONS, UI_MSG_PREF_FLAG_CHANGED,
                         UI_MSG_PREF_VALUE_CHANGED, UI_MSG_SKILL_GROUP_EXPANDED})
        FrameSubscribeMsg(frame, msg);
}

}  // namespace

// The first switch makes or deletes the state, the second acts on it. A case that returns has
// answered the message in full; one that breaks lets FrameDefProc handle it as well.
void GmCtlSkListProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    SkList* l = hdr->param ? (SkList*)*hdr->param : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        ASSERT_TEXT(!l, "!obj");
        l = new SkList{hdr->frameId};
        *hdr->param = (uintptr_t)l;
        Create(l);
        break;
    case FRAME_MSG_DESTROY:
        // The local l keeps its old address after this, so the second switch must not gain a case
        // for this message that reads it.
        delete l;
        *hdr->param = 0;
        break;
    default: break;
    }
    if (!l) {
        FrameDefProc(hdr, p1, p2);
        return;
    }
    switch (hdr->msgId) {
    case FRAME_MSG_NOTIFY: OnNotify(*l, (const FrameNotifyMsg*)p1); break;
    case FRAME_MSG_SIZED: Layout(*l, (const FrameSizedMsg*)p1); break;
    case FRAME_MSG_MEASURE:
        // The list asks for all the space it is offered, whatever it holds.
        if (const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1; m && m->result) *m->result = {m->availW, m->availH};
        return;
    case UI_MSG_PREF_VALUE_CHANGED:
    case UI_MSG_PREF_FLAG_CHANGED:
    case UI_MSG_ATTRIBUTES_CHANGED:
    case UI_MSG_AGENT_PROFESSIONS:
    case UI_MSG_SKILL_GROUP_EXPANDED: OnBroadcast(l, hdr->msgId, p1); break;
    case GM_CTL_SKILL_LIST_MSG_CLEAR:
        l->pending.clear();
        FrameSendMsg(Page(*l), CTL_FRAME_LIST_MSG_CLEAR, nullptr, nullptr);
        return;
    case GM_CTL_SKILL_LIST_MSG_ADD:
        ASSERT_TEXT(p1, "entry");
        AddEntry(*l, *(const GmCtlSkListEntryRec*)p1);
        return;
    case GM_CTL_SKILL_LIST_MSG_REMOVE: Remove(l, (const GmCtlSkListEntryRec*)p1); return;
    case GM_CTL_SKILL_LIST_MSG_IS_EMPTY:
        ASSERT_TEXT(p2, "isEmpty");
        *(uint32_t*)p2 = l->pending.empty() && CtlFrameListIsEmpty(Page(*l));
        return;
    case GM_CTL_SKILL_LIST_MSG_GET_SELECTION: GetSelection(*l, (GmCtlSkListEntryRec*)p2); return;
    case GM_CTL_SKILL_LIST_MSG_GET_COPY_COUNT:
        ASSERT_TEXT(p2, "copyCount");
        *(uint32_t*)p2 = CopyCount(*l, (uint32_t)(uintptr_t)p1);
        return;
    case GM_CTL_SKILL_LIST_MSG_SELECT: {
        const uint32_t skill = (uint32_t)(uintptr_t)p1;
        SelectSkill(*l, skill);
        GmCtlSkListEntryRec selected;
        // The selection is read back instead of using p1, because the card also needs the entry's
        // flags. If the skill was not in the list, this finds the earlier selection and shows that
        // again.
        GetSelection(*l, &selected);
        if (selected.skillId) ShowOnCard(*l, selected);
        return;
    }
    case GM_CTL_SKILL_LIST_MSG_SET_USER: SetUser(l, (uint32_t)(uintptr_t)p1); return;
    case GM_CTL_SKILL_LIST_MSG_SET_FILTER:
        if ((uint32_t)(uintptr_t)p1 != l->filter) {
            l->filter = (uint32_t)(uintptr_t)p1;
            Refresh(*l);
        }
        return;
    case GM_CTL_SKILL_LIST_MSG_SET_PREF_TYPE: {
        const uint32_t type = (uint32_t)(uintptr_t)p1;
        ASSERT_TEXT(type <= GM_CTL_SKILL_LIST_PREF_NONE, "prefType <= GM_CTL_SKILL_LIST_PREF_TYPES");
        if (type == l->prefType) return;
        l->prefType = type;
        // The preference set affects only which groups are open, so the entries stay where they
        // are.
        ReapplyExpanded(*l);
        return;
    }
    case GM_CTL_SKILL_LIST_MSG_SET_HEADER:
        if (const uint32_t header = FrameGetChild(hdr->frameId, GM_CTL_SKILL_LIST_CHILD_HEADER))
            CtlTextSetCodedText(header, (const char16_t*)p1);
        return;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
