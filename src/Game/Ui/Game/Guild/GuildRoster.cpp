/*
 * Shows the guild's members grouped by rank, in nested frames. The page, GuildRoster, turns guild
 * client messages into list messages; GuildMemberList finds or makes the category for a member's
 * rank and passes the work on; GuildMemberCategory keeps the entries and their counts. Categories
 * are keyed by rank and entries by the member's slot, so a change of rank means taking an entry
 * out of one category and adding it to another. Answers come back through the p2 pointer of a
 * message, while selection travels upward as notifications.
 */
#include "Game/Ui/Game/Guild/GuildRoster.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Time.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Guild/Cli/GuildCli.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlPanel.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Game/Guild/Guild.h"
#include "Game/Ui/Game/Guild/GuildCategory.h"
#include "Game/Ui/Game/Guild/GuildPages.h"
#include "Game/Ui/Game/Guild/GuildRosterRules.h"
#include "Game/Ui/UiTabard.h"

namespace {

// Invited and guest are the ranks whose categories have a hint and invite box and may stay while
// empty. RANK_OFFICER is a lower bound: higher values count as officer too.
constexpr uint32_t RANK_INVITED = 1, RANK_GUEST = 2, RANK_OFFICER = 4;
constexpr uint32_t VIEW_STYLE = 0x20000;
constexpr uint32_t TABARD_STYLE = 0x6000;
constexpr int32_t TABARD_DEPTH_LAYER = -1;
constexpr uint32_t TICK_TIMER = 0;
constexpr float TICK_SECONDS = 60.0f;
constexpr uint32_t OFFICER_VIEW = 1;       // the list's flag bit

constexpr uint32_t PLACE_STACK = 0x130;    // top, full width, consuming the height
constexpr uint32_t PLACE_FILL = 0x60;
constexpr float CATEGORY_INDENT = 16.0f;

const GuildCliMember* Record(const void* payload) {
    ASSERT_TEXT(payload, "msg.data");
    return (const GuildCliMember*)payload;
}

// Keys travel as the pointer value itself, not as something pointed to, so a null pointer is key
// 0.
uint32_t Key(const void* p) { return (uint32_t)(uintptr_t)p; }

// --- One category ----------------------------------------------------------------------------

uint32_t MemberAfter(uint32_t a, uint32_t b) {
    // An entry's child code is its member's slot, so the record is looked up afresh at each
    // comparison and no record pointer is kept for sorting.
    const GuildCliMember* lhs = GuildCliGetMemberBySlot(FrameGetChildCode(a));
    const GuildCliMember* rhs = GuildCliGetMemberBySlot(FrameGetChildCode(b));
    // An entry whose member is gone keeps its place until its removal arrives.
    if (!lhs || !rhs) return 0;
    return GuildMemberCompare(lhs, rhs, TimeGetMs());
}

// The category of one rank. Its counts are kept by hand beside the list, so whatever adds, removes
// or changes an entry must adjust them in the same step, or the title drifts from what is listed.
class GuildMemberCategory : public GuildCategory {
public:
    void OnCreate(void* p1, uint32_t) override {
        // p1 points at the create parameter, and that parameter is the rank itself, as
        // GuildMemberList::Category passed it. Without p1 the rank is 0.
        m_rank = Key(p1 ? *(void* const*)p1 : nullptr);
        CreateParts(m_rank, GuildCategoryTitle(m_rank, 0, 0), MemberAfter);
        // Only these two ranks show extras, which depend on the player's rank and the guild's rank
        // value; the others need neither message.
        if (m_rank == RANK_INVITED || m_rank == RANK_GUEST) {
            FrameSubscribeMsg(m_frameId, GUILD_MSG_OWN_RANK);
            FrameSubscribeMsg(m_frameId, GUILD_MSG_RANK_VALUE);
            UpdateExtras();
        }
        ApplyFold();
    }

    // Handles the category's own messages and the two rank messages. Where a case needs p2 for its
    // answer it asserts it, and remove and update write 0 first, so an early return reads as not
    // found.
    void Msg(uint32_t msgId, void* p1, void* p2) {
        const uint32_t list = List();
        switch (msgId) {
            case GUILD_CATEGORY_MSG_CLEAR_SELECTION: CtlFrameListClearSelection(list); return;
            case GUILD_CATEGORY_MSG_IS_EMPTY:
                ASSERT_TEXT(p2, "isEmpty");
                *(uint32_t*)p2 = CtlFrameListIsEmpty(list);
                return;
            case GUILD_CATEGORY_MSG_ADD:
            case GUILD_CATEGORY_MSG_ADD_QUIET: {
                const GuildCliMember* member = Record(p1);
                // A member listed already is left as it is: a second add would count the same slot
                // twice.
                if (CtlFrameListGetItemFrameId(list, member->slot)) {
                    LogMsgA(LOG_DEBUG, "GuildMemberCategory: member %u listed already", member->slot);
                    return;
                }
                CtlFrameListAddItem(list, 0, member->slot, GuildMemberProc, (void*)member);
                GuildCategoryCountAdd(&m_counts, member->status);
                // A quiet add changes the counts but leaves the old title until
                // GUILD_CATEGORY_MSG_RECOUNT arrives, which saves a title for each member while
                // the page is being filled.
                if (msgId == GUILD_CATEGORY_MSG_ADD) Retitle();
                return;
            }
            case GUILD_CATEGORY_MSG_RECOUNT: Retitle(); return;
            case GUILD_CATEGORY_MSG_REMOVE: {
                ASSERT_TEXT(p2, "wasRemoved");
                *(uint32_t*)p2 = 0;
                const uint32_t entry = CtlFrameListGetItemFrameId(list, Key(p1));
                if (!entry) return;
                uint32_t status = 0;
                // The message carries only the key, so the status to subtract comes from the
                // entry. It has to be asked before the entry is taken off the list.
                FrameSendMsg(entry, GUILD_MEMBER_MSG_GET_STATUS, nullptr, &status);
                VnQuantitySetMax(list, Key(p1));
                GuildCategoryCountRemove(&m_counts, status);
                Retitle();
                *(uint32_t*)p2 = 1;
                return;
            }
            // Succeeds only if the slot is listed in this category. Otherwise p2 stays 0, which
            // tells the list that the member has to be moved here from elsewhere or added.
            case GUILD_CATEGORY_MSG_UPDATE: {
                ASSERT_TEXT(p2, "success");
                *(uint32_t*)p2 = 0;
                const GuildCliMember* member = Record(p1);
                const uint32_t entry = CtlFrameListGetItemFrameId(list, member->slot);
                if (!entry) return;
                uint32_t oldStatus = 0;
                // The old status must be fetched before GUILD_MEMBER_MSG_SET gives the entry the
                // new record; the count change needs both the old and the new one.
                FrameSendMsg(entry, GUILD_MEMBER_MSG_GET_STATUS, nullptr, &oldStatus);
                FrameSendMsg(entry, GUILD_MEMBER_MSG_SET, (void*)member, nullptr);
                CtlSendMsg96(list, member->slot);
                GuildCategoryCountChange(&m_counts, oldStatus, member->status);
                Retitle();
                *(uint32_t*)p2 = 1;
                return;
            }
            case GUILD_CATEGORY_MSG_SELECT_FIRST: SelectFirst((uint32_t*)p2); return;
            case GUILD_CATEGORY_MSG_TICK:
                // Hands the caller's time on to each entry unchanged.
                for (uint32_t item = FrameGetRelated(list, FRAME_RELATION_CHILD_FIRST, 0); item;
                     item = FrameGetRelated(list, FRAME_RELATION_CHILD_NEXT, item))
                    FrameSendMsg(item, GUILD_MEMBER_MSG_TICK, p1, nullptr);
                return;
            case GUILD_CATEGORY_MSG_GET_COUNTS:
                ASSERT_TEXT(p2, "counts");
                *(GuildCategoryCounts*)p2 = m_counts;
                return;
            case GUILD_MSG_OWN_RANK:
            // The payload is not used; the values are read again from the guild client.
            case GUILD_MSG_RANK_VALUE: UpdateExtras(); return;
            default: return;
        }
    }

private:
    // A reference into the guild context: the member categories share this one mask, and it does
    // not go away with the frame.
    uint32_t& CollapsedMask() override { return GuildContextGet()->memberCollapsed; }

    void Retitle() { SetTitle(GuildCategoryTitle(m_rank, m_counts.online, m_counts.total)); }

    void UpdateExtras() {
        const GuildCategoryExtras extras = GuildCategoryGetExtras(m_rank, GuildCliGetPlayerValue(),
                                                                  GuildCliGetGuildRank(0), MissionCliIsObserver());
        SetExtras(extras.hintText, extras.inviteShown, extras.inviteType);
    }

    uint32_t m_rank = 0;
    // Covers exactly the entries now in the list; the title and GUILD_CATEGORY_MSG_GET_COUNTS are
    // both answered from it.
    GuildCategoryCounts m_counts = {};
};

void GuildMemberCategoryDispatch(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // The test is on the range 85 to 95, so a new category message needs an id inside it or a
    // wider test here. An id in the range without a case, such as 86, is dropped by Msg.
    if (hdr->msgId >= GUILD_CATEGORY_MSG_CLEAR_SELECTION && hdr->msgId <= GUILD_CATEGORY_MSG_GET_COUNTS) {
        static_cast<GuildMemberCategory*>(UiCtlInstanceGet(hdr))->Msg(hdr->msgId, p1, p2);
        return;
    }
    if (hdr->msgId == GUILD_MSG_OWN_RANK || hdr->msgId == GUILD_MSG_RANK_VALUE) {
        static_cast<GuildMemberCategory*>(UiCtlInstanceGet(hdr))->Msg(hdr->msgId, p1, p2);
        return;
    }
    UiCtlInstance<GuildMemberCategory>(hdr, p1, p2);
}

// --- The list of categories ------------------------------------------------------------------

uint32_t CategoryAfter(uint32_t a, uint32_t b) { return FrameGetUserData(a) > FrameGetUserData(b); }

// Holds the categories and sees to it that at most one member is selected across them. Categories
// come into being when a member needs one and go when their last entry does, except those that
// officer view keeps.
class GuildMemberList : public UiCtl {
public:
    void OnCreate(void*, uint32_t) override {
        CtlViewFrameDesc page = {0, CtlFrameListSelectProc, nullptr};
        const uint32_t view = FrameCreate(m_frameId, VIEW_STYLE, GUILD_CATEGORY_LIST_CHILD_VIEW, UiCtlViewProc, &page, nullptr);
        FramePushClass(view, UiCtlFrameArtProc, 0);
        // Categories() looks up the page inside the view, so the view has to exist first.
        CtlFrameListSetSortHandler(Categories(), CategoryAfter);
    }

    // Notifications arrive nested: the outer one comes from the view, and its p1 points at the one
    // the category sent, whose childCode is the category's rank.
    void OnNotify(void* p1) override {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        if (n->childCode != GUILD_CATEGORY_LIST_CHILD_VIEW || n->notifyId != CTL_FRAME_LIST_NOTIFY_ITEM) return;
        const FrameNotifyMsg* item = (const FrameNotifyMsg*)n->p1;
        if (!item) return;
        if (item->notifyId == GUILD_CATEGORY_NOTIFY_ACTIVATED) {
            FrameNotifyParent(m_frameId, GUILD_LIST_NOTIFY_ACTIVATED, nullptr, nullptr);
        } else if (item->notifyId == GUILD_CATEGORY_NOTIFY_SELECTED) {
            const uint32_t key = Key(item->p1);
            // One selection over all categories: the others let theirs go.
            for (uint32_t c = First(); c; c = Next(c))
                if (FrameGetChildCode(c) != item->childCode) FrameSendMsg(c, GUILD_CATEGORY_MSG_CLEAR_SELECTION, nullptr, nullptr);
            // A key of 0 means that the category now has nothing selected, so the category's own
            // selection is dropped as well.
            if (key) CtlFrameListSelect(Categories(), item->childCode);
            else CtlFrameListClearSelection(Categories());
            // Kept so that Remove can tell whether the member taken out was the selected one.
            m_selected = key;
            FrameNotifyParent(m_frameId, GUILD_LIST_NOTIFY_SELECTED, (void*)(uintptr_t)key, nullptr);
        }
    }

    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        MathRect rect = {0.0f, 0.0f, m->clientW, m->clientH};
        FrameSetMargins(View(), PLACE_FILL, &rect, nullptr);
    }

    void OnMeasure(void* p1) override {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        // Without a result there is nowhere to add the size.
        if (!m->result) return;
        MathRect rect = {0.0f, 0.0f, m->availW, m->availH};
        FrameMeasureMargins(View(), PLACE_STACK, &rect, m->result, nullptr);
    }

    void Msg(uint32_t msgId, void* p1, void* p2) {
        switch (msgId) {
            case GUILD_MEMBERS_MSG_ADD:
            case GUILD_MEMBERS_MSG_ADD_QUIET: {
                const GuildCliMember* member = Record(p1);
                // Makes the category if this is the first member of its rank.
                FrameSendMsg(Category(member->rank, true),
                             msgId == GUILD_MEMBERS_MSG_ADD ? GUILD_CATEGORY_MSG_ADD : GUILD_CATEGORY_MSG_ADD_QUIET,
                             (void*)member, nullptr);
                return;
            }
            case GUILD_MEMBERS_MSG_RECOUNT:
                for (uint32_t c = First(); c; c = Next(c)) FrameSendMsg(c, GUILD_CATEGORY_MSG_RECOUNT, nullptr, nullptr);
                return;
            case GUILD_MEMBERS_MSG_REMOVE: Remove(Key(p1)); return;
            case GUILD_MEMBERS_MSG_UPDATE: {
                const GuildCliMember* member = Record(p1);
                uint32_t found = 0;
                // Looks without making: if the category of the member's rank is missing, the entry
                // cannot be there and found stays 0.
                if (uint32_t category = Category(member->rank, false))
                    FrameSendMsg(category, GUILD_CATEGORY_MSG_UPDATE, (void*)member, &found);
                if (found) return;
                // The rank changed: the entry moves to the category of its new rank.
                Remove(member->slot);
                // If slot 7 goes from rank 2 to rank 3, category 3 does not list it, so Remove
                // takes it out of category 2 and this adds it to category 3, made if need be. A
                // member listed nowhere passes through Remove untouched and is simply added.
                FrameSendMsg(Category(member->rank, true), GUILD_CATEGORY_MSG_ADD, (void*)member, nullptr);
                return;
            }
            case GUILD_MEMBERS_MSG_CLEAR:
                // Unlike Remove, clearing sends no selection notification to the parent.
                m_selected = 0;
                CtlFrameListClearSelection(Categories());
                CtlSendMsg85(Categories());
                return;
            case GUILD_MEMBERS_MSG_OFFICER_VIEW:
                // The flag is remembered because Remove consults it later: while it is set, the
                // invited and guest categories stay even when their last entry goes.
                m_flags = p1 ? m_flags | OFFICER_VIEW : m_flags & ~OFFICER_VIEW;
                for (uint32_t rank : {RANK_INVITED, RANK_GUEST}) {
                    // Turning the view on makes both categories, empty or not; turning it off
                    // takes away only those without entries.
                    if (p1) Category(rank, true);
                    else RemoveIfEmpty(rank);
                }
                return;
            // Does not read m_selected: the answer is what the first category in order writes for
            // GUILD_CATEGORY_MSG_SELECT_FIRST, or 0 if there are no categories.
            case GUILD_MEMBERS_MSG_GET_SELECTION: {
                ASSERT_TEXT(p2, "key");
                *(uint32_t*)p2 = 0;
                if (uint32_t first = First()) FrameSendMsg(first, GUILD_CATEGORY_MSG_SELECT_FIRST, nullptr, p2);
                return;
            }
            case GUILD_MEMBERS_MSG_TICK: {
                // Read once, so that all entries of one tick work from the same time.
                const uint32_t now = TimeGetMs();
                for (uint32_t c = First(); c; c = Next(c))
                    FrameSendMsg(c, GUILD_CATEGORY_MSG_TICK, (void*)(uintptr_t)now, nullptr);
                return;
            }
            default: return;
        }
    }

private:
    uint32_t View() const { return FrameGetChild(m_frameId, GUILD_CATEGORY_LIST_CHILD_VIEW); }
    uint32_t Categories() const { return CtlViewGetPage(View()); }
    uint32_t First() const { return FrameGetRelated(Categories(), FRAME_RELATION_CHILD_FIRST, 0); }
    uint32_t Next(uint32_t c) const { return FrameGetRelated(Categories(), FRAME_RELATION_CHILD_NEXT, c); }

    // Finds the category of a rank, or makes it if make is set; returns 0 only when it is missing
    // and not wanted. The rank serves as the item's code, so each rank has at most one category.
    uint32_t Category(uint32_t rank, bool make) {
        const uint32_t categories = Categories();
        if (uint32_t found = CtlFrameListGetItemFrameId(categories, rank)) return found;
        if (!make) return 0;
        const uint32_t made = CtlFrameListAddItem(categories, 0, rank, GuildMemberCategoryProc, (void*)(uintptr_t)rank);
        // CategoryAfter orders by this user data. It can only be set once the frame exists, so
        // CtlSendMsg96 follows it rather than the add.
        FrameSetUserData(made, GuildCategorySortKey(rank));
        CtlSendMsg96(categories, rank);
        return made;
    }

    // Only the key is known, not the rank, so the categories are asked in turn until one reports
    // the removal. A key that none of them lists changes nothing.
    void Remove(uint32_t key) {
        uint32_t removed = 0, from = 0;
        for (uint32_t c = First(); c && !removed; c = Next(c)) {
            FrameSendMsg(c, GUILD_CATEGORY_MSG_REMOVE, (void*)(uintptr_t)key, &removed);
            if (removed) from = FrameGetChildCode(c);
        }
        if (!removed) return;
        // The parent is told with key 0, so that it does not go on working with a member who is no
        // longer listed.
        if (key == m_selected) {
            m_selected = 0;
            CtlFrameListClearSelection(Categories());
            FrameNotifyParent(m_frameId, GUILD_LIST_NOTIFY_SELECTED, nullptr, nullptr);
        }
        if ((m_flags & OFFICER_VIEW) && (from == RANK_INVITED || from == RANK_GUEST)) return;
        // Done after the walk, since it may take away the very category at which the walk stopped.
        RemoveIfEmpty(from);
    }

    void RemoveIfEmpty(uint32_t rank) {
        const uint32_t category = Category(rank, false);
        if (!category) return;
        uint32_t empty = 0;
        FrameSendMsg(category, GUILD_CATEGORY_MSG_IS_EMPTY, nullptr, &empty);
        if (empty) VnQuantitySetMax(Categories(), rank);
    }

    // The selected member's key, or 0 for none.
    uint32_t m_selected = 0;
    uint32_t m_flags = 0;
};

// --- The page --------------------------------------------------------------------------------

constexpr uint32_t ROSTER_MSGS[] = {GUILD_MSG_MEMBER_ADDED, GUILD_MSG_MEMBER_REMOVED, GUILD_MSG_MEMBER_CHANGED,
                                    GUILD_MSG_OWN_RANK, GUILD_MSG_RECORD_ADDED};

// The roster page: fills the list once from the guild client, then keeps it current from messages
// and ticks it once a minute.
class GuildRoster : public UiCtl {
public:
    void OnCreate(void*, uint32_t) override {
        FrameCreate(m_frameId, 0, GUILD_ROSTER_CHILD_MEMBERS, GuildMemberListProc, nullptr, u"Members");
        const uint32_t tabard = FrameCreate(m_frameId, TABARD_STYLE, GUILD_ROSTER_CHILD_TABARD, UiTabardProc, nullptr, u"Tabard");
        FrameSetDepthLayer(tabard, TABARD_DEPTH_LAYER);
        FrameApplyForm(m_frameId, u"GuildRoster");
        const uint32_t members = Members();
        uint32_t cursor = 0;
        // With 100 members this sends 100 quiet adds, and the single recount below then sets each
        // category's title once.
        while (const GuildCliMember* member = GuildCliMemberEnum(&cursor))
            FrameSendMsg(members, GUILD_MEMBERS_MSG_ADD_QUIET, (void*)member, nullptr);
        FrameSendMsg(members, GUILD_MEMBERS_MSG_RECOUNT, nullptr, nullptr);
        OfficerView();
        ShowCape();
        // Subscribed after the first fill, for which the members come from the enumeration and not
        // from messages.
        for (uint32_t msg : ROSTER_MSGS) FrameSubscribeMsg(m_frameId, msg);
        FrameSetTimer(m_frameId, TICK_TIMER, TICK_SECONDS);
    }

    void OnTimer(void*) override {
        FrameSendMsg(Members(), GUILD_MEMBERS_MSG_TICK, nullptr, nullptr);
        // Set anew at each tick, for another 60 seconds.
        FrameSetTimer(m_frameId, TICK_TIMER, TICK_SECONDS);
    }

    void OnGuildMsg(uint32_t msgId, void* p1) {
        switch (msgId) {
            case GUILD_MSG_MEMBER_ADDED: FrameSendMsg(Members(), GUILD_MEMBERS_MSG_ADD, (void*)Record(p1), nullptr); return;
            case GUILD_MSG_MEMBER_REMOVED:
                // The payload points at the key, while the list expects the key as the pointer
                // value, so it is read out here.
                FrameSendMsg(Members(), GUILD_MEMBERS_MSG_REMOVE, (void*)(uintptr_t) * (const uint32_t*)p1, nullptr);
                return;
            case GUILD_MSG_MEMBER_CHANGED: {
                const GuildCliMemberNote* note = (const GuildCliMemberNote*)p1;
                ASSERT_TEXT(note && note->name, "msg.data");
                // The note's name pointer is what the list takes as the member record.
                FrameSendMsg(Members(), GUILD_MEMBERS_MSG_UPDATE, (void*)note->name, nullptr);
                return;
            }
            case GUILD_MSG_OWN_RANK: OfficerView(); return;
            case GUILD_MSG_RECORD_ADDED:
                // Records of other guilds arrive here too and do not touch the cape.
                if (p1 && *(const uint32_t*)p1 == GuildCliGetOwnGuildId()) ShowCape();
                return;
            default: return;
        }
    }

private:
    uint32_t Members() const { return FrameGetChild(m_frameId, GUILD_ROSTER_CHILD_MEMBERS); }

    void OfficerView() {
        // An observer never gets officer view, whatever the player value; otherwise 4 and above
        // give it and 3 does not.
        const bool officer = !MissionCliIsObserver() && GuildCliGetPlayerValue() >= RANK_OFFICER;
        FrameSendMsg(Members(), GUILD_MEMBERS_MSG_OFFICER_VIEW, (void*)(uintptr_t)officer, nullptr);
    }

    void ShowCape() {
        const uint32_t tabard = FrameGetChild(m_frameId, GUILD_ROSTER_CHILD_TABARD);
        const uint32_t* cape = GuildCliGetGuildCape(0);
        if (cape) {
            // Lives on the stack for this message only.
            UiTabardCape record = {0, cape};
            FrameSendMsg(tabard, UI_TABARD_MSG_SET_CAPE, &record, nullptr);
        }
        // A guild without a cape hides the tabard instead of showing the one set before.
        FrameShow(tabard, cape != nullptr);
    }
};

}  // namespace

// The layout shared by the roster's and the alliance's categories: the header, then indented
// the hint, the invite box and the entries, each below the one before. With occupied the same
// steps only measure.
void GuildCategoryPlace(uint32_t frameId, MathRect* rect, MathVec2* occupied) {
    const float line = FrameGetFontHeight(frameId);
    // Tells whether the child was placed. A missing or hidden one takes no room, and its false
    // result also skips the gap that would follow it.
    auto place = [&](uint32_t child) {
        const uint32_t frame = FrameGetChild(frameId, child);
        if (!frame || !FrameIsShown(frame)) return false;
        if (occupied) FrameMeasureMargins(frame, PLACE_STACK, rect, occupied, nullptr);
        else FrameSetMargins(frame, PLACE_STACK, rect, nullptr);
        return true;
    };
    auto inset = [&](float by, uint32_t edges) {
        if (occupied) FrameInsetMarginsMeasure(by, edges, rect, occupied);
        else FrameInsetMargins(by, edges, rect);
    };
    // Placed before the indent, so the header keeps the full width while the parts after it start
    // 16 further in.
    place(GUILD_CATEGORY_CHILD_HEADER);
    inset(CATEGORY_INDENT, FRAME_PLACE_LEFT);
    inset(line / 2, FRAME_PLACE_TOP);
    const uint32_t invite = FrameGetChild(frameId, GUILD_CATEGORY_CHILD_INVITE);
    // With a line height of 12, the hint is followed by 6 if the invite box comes next and by 12
    // if the entries do; the box itself is followed by 12.
    if (place(GUILD_CATEGORY_CHILD_HINT)) inset(invite && FrameIsShown(invite) ? line / 2 : line, FRAME_PLACE_TOP);
    if (place(GUILD_CATEGORY_CHILD_INVITE)) inset(line, FRAME_PLACE_TOP);
    // Last, because each step uses up part of rect and the entries get what is left.
    place(GUILD_CATEGORY_CHILD_LIST);
}

void GuildMemberCategoryProc(const FrameMsgHdr* hdr, void* p1, void* p2) { GuildMemberCategoryDispatch(hdr, p1, p2); }

void GuildMemberListProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // A list message goes to Msg only if hdr->param is set and holds a non-null value; otherwise
    // it takes the general way through UiCtlInstance.
    if (hdr->msgId >= GUILD_MEMBERS_MSG_ADD && hdr->msgId <= GUILD_MEMBERS_MSG_TICK && hdr->param && *hdr->param) {
        static_cast<GuildMemberList*>(UiCtlInstanceGet(hdr))->Msg(hdr->msgId, p1, p2);
        return;
    }
    UiCtlInstance<GuildMemberList>(hdr, p1, p2);
}

void GuildRosterProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // These cases must match ROSTER_MSGS: an id subscribed to but missing here would not reach
    // OnGuildMsg.
    switch (hdr->msgId) {
        case GUILD_MSG_MEMBER_ADDED:
        case GUILD_MSG_MEMBER_REMOVED:
        case GUILD_MSG_MEMBER_CHANGED:
        case GUILD_MSG_OWN_RANK:
        case GUILD_MSG_RECORD_ADDED:
            static_cast<GuildRoster*>(UiCtlInstanceGet(hdr))->OnGuildMsg(hdr->msgId, p1);
            return;
        default: UiCtlInstance<GuildRoster>(hdr, p1, p2); return;
    }
}
