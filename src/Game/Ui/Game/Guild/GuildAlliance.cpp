/*
 * Shows the player's alliance as guilds grouped by their allianceRank, with buttons that act on
 * the one guild selected. Guild entries travel down from the page through the list and a category
 * to a member row, as messages. Selection travels up the same chain as notifications, and the page
 * and the list each keep the selected guild id. The page fills itself from the guild client on
 * creation and then follows its notifications. A button asks for confirmation before it starts a
 * transaction, and while one is pending the page's buttons stay disabled.
 */
#include "Game/Ui/Game/Guild/GuildAlliance.h"

#include "Base/Os/Win32/OsTime.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Dialog/DlgMsg.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstTime.h"
#include "Game/Guild/Cli/GuildCli.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "Game/Ui/Controls/UiCtlMsgBox.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Game/Guild/Guild.h"
#include "Game/Ui/Game/Guild/GuildCategory.h"
#include "Game/Ui/Game/Guild/GuildInvite.h"
#include "Game/Ui/Game/Guild/GuildInviteRules.h"
#include "Game/Ui/Game/Guild/GuildPages.h"
#include "Game/Ui/Game/Guild/GuildRoster.h"
#include "Game/Ui/Game/Guild/GuildTransaction.h"
#include "Game/Ui/UiTabard.h"

namespace {

// These are values of an entry's allianceRank. The same number is the category's kind and its
// child code in the list, so an entry leads straight to its category.
constexpr uint32_t KIND_INVITED = 1, KIND_LEADING = 3;
constexpr uint32_t RANK_LEADER = 5;
constexpr uint32_t FACTION_NONE = 4;
constexpr uint32_t ALLIANCE_RANK_VALUE = 20;  // from here a guild may lead others
// The travel button is enabled only for a selected guild whose rank value is at least this: 39
// leaves it disabled, 40 allows it.
constexpr uint32_t HALL_RANK_VALUE = 40;
constexpr uint32_t NOTIFY_CLICK = 7;
constexpr uint32_t TEXT_YES = 25, TEXT_NO = 26;
constexpr uint32_t COLOR_ACTIVE = 0xFFFFEAB8, COLOR_NORMAL = 0xFFF0F0F0;
constexpr uint32_t DATE_SHORT = 1;

// The message carries the address of this function's own parameter, which is valid only until the
// call returns.
void SetColor(uint32_t frame, uint32_t color) { CtlSendMsg89(frame, (uintptr_t)&color); }
// Ids and kinds travel by value inside the pointer-sized message arguments. This takes the low 32
// bits back out, so a null pointer reads as id 0, which here means no guild.
uint32_t Word(const void* p) { return (uint32_t)(uintptr_t)p; }

const GuildCliAllianceEntry* Entry(const void* p) {
    ASSERT_TEXT(p, "msg.data");
    return (const GuildCliAllianceEntry*)p;
}

// --- One guild -------------------------------------------------------------------------------

constexpr uint32_t TEXT_GUILD = 510;        // {7: name, 8: tag}
constexpr uint32_t TEXT_FACTION = 34456;    // {1: points}
constexpr uint32_t TEXT_INVITED_ON = 31678; // {10: date}
constexpr uint32_t TEXT_JOINED_ON = 566;    // {10: date}

// One guild's row: tabard, title, faction points and date. It keeps only the guild id and asks the
// guild client for the rest whenever it has to redraw.
class GuildAllianceMember : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override {
        // The creation argument points to the pointer given to CtlFrameListAddItem, hence the
        // double dereference.
        const GuildCliAllianceEntry* entry = p1 ? *(const GuildCliAllianceEntry* const*)p1 : nullptr;
        ASSERT_TEXT(entry, "msg.createParam");
        const uint32_t tabard = FrameCreate(m_frameId, 0, GUILD_ALLIANCE_MEMBER_CHILD_TABARD, UiTabardProc, nullptr, u"Tabard");
        // Hidden until Refresh finds a cape for the guild.
        FrameShow(tabard, false);
        Line(GUILD_ALLIANCE_MEMBER_CHILD_FACTION, 0x80000, 2, u"TxtFaction");
        const uint32_t title = Line(GUILD_ALLIANCE_MEMBER_CHILD_TITLE, 0x80000, 7, u"TxtTitle");
        SetColor(title, COLOR_NORMAL);
        Line(GUILD_ALLIANCE_MEMBER_CHILD_JOINED, 0x80000, 2, u"TxtJoinDate");
        FrameApplyForm(m_frameId, u"GuildAllianceMember");
        FrameSubscribeMsg(m_frameId, GUILD_MSG_RECORD_ADDED);
        FrameSubscribeMsg(m_frameId, GUILD_MSG_RECORD_CHANGED);
        // Comes last because Show and Refresh look the children up by code, so all four must exist
        // by now.
        Show(entry);
    }

    // A left press reports a selection, and one flagged as a double click reports an activation
    // instead, not both. The row doesn't colour itself here: that waits for the select message
    // sent back to it.
    void OnMouseDown(void* p1) override {
        const FrameMouseMsg* m = (const FrameMouseMsg*)p1;
        if (m->button != FRAME_BUTTON_LEFT) return;
        FrameNotifyParent(m_frameId, (m->source & FRAME_POINTER_DOUBLE_CLICK) ? GUILD_CATEGORY_NOTIFY_ACTIVATED
                                                                              : CTL_FRAME_LIST_ITEM_NOTIFY_SELECT,
                          nullptr, nullptr);
    }

    void Msg(uint32_t msgId, void* p1) {
        switch (msgId) {
            case CTL_FRAME_LIST_ITEM_MSG_DESELECT:
            case CTL_FRAME_LIST_ITEM_MSG_SELECT:
                SetColor(Child(GUILD_ALLIANCE_MEMBER_CHILD_TITLE),
                         msgId == CTL_FRAME_LIST_ITEM_MSG_SELECT ? COLOR_ACTIVE : COLOR_NORMAL);
                return;
            case GUILD_ALLIANCE_MEMBER_MSG_SET: Show(Entry(p1)); return;
            case GUILD_MSG_RECORD_ADDED:
            case GUILD_MSG_RECORD_CHANGED:
                // The payload starts with a guild id. Each row hears about every guild's record,
                // so it ignores the others and a null payload.
                if (p1 && *(const uint32_t*)p1 == m_guildId) Refresh();
                return;
            default: return;
        }
    }

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }

    // Creates one text child and returns its frame, so that the caller can style it further.
    uint32_t Line(uint32_t code, uint32_t style, uint32_t textStyle, const char16_t* name) {
        const uint32_t line = FrameCreate(m_frameId, style, code, CtlTextProc, nullptr, name);
        FrameSetTextStyle(line, textStyle);
        CtlSendMsg90(line, 16);
        return line;
    }

    // Takes what it needs from the entry without storing the pointer, so the entry need only live
    // for the call. It serves both a new row and an entry sent again with
    // GUILD_ALLIANCE_MEMBER_MSG_SET.
    void Show(const GuildCliAllianceEntry* entry) {
        m_guildId = entry->guildId;
        const char16_t* name = GuildCliGetGuildName(m_guildId);
        const char16_t* tag = GuildCliGetGuildTag(m_guildId);
        // A guild announced before its record shows empty names until the record comes.
        CtlTextSetCodedText(Child(GUILD_ALLIANCE_MEMBER_CHILD_TITLE),
                            TextCodeFormat(TEXT_GUILD, TEXT_PARAM_STR1, name ? name : u"", TEXT_PARAM_STR2, tag ? tag : u"",
                                           TEXT_PARAM_END));
        const uint32_t joined = Child(GUILD_ALLIANCE_MEMBER_CHILD_JOINED);
        // A value of 0 means there is no date: the text is left alone and the line is hidden
        // below. Otherwise the value is a time in day minutes.
        if (entry->value) {
            Array<char16_t> date;
            const char16_t* coded = ConstTimeFormatDate(OsTimeFromDayMinute(entry->value), DATE_SHORT);
            // The coded date is copied, terminator included, into storage owned here before it
            // becomes a parameter of another coded text. It then doesn't depend on the date
            // formatter's buffer while TextCodeFormat runs.
            date.SetCount(StrLen(coded) + 1);
            StrCopy(date.Ptr(), coded, date.Count());
            // The same date field reads as the day of invitation for an invited guild and as the
            // joining day for other ranks.
            CtlTextSetCodedText(joined, TextCodeFormat(entry->allianceRank == KIND_INVITED ? TEXT_INVITED_ON : TEXT_JOINED_ON,
                                                       TEXT_PARAM_CODED1, date.Ptr(), TEXT_PARAM_END));
        }
        FrameShow(joined, entry->value != 0);
        Refresh();
    }

    // Updates the parts that come from the guild's record and not from the alliance entry. Points
    // start at 0, so that is what shows if the client writes nothing.
    void Refresh() {
        uint32_t faction = FACTION_NONE, points = 0;
        GuildCliGetFaction(m_guildId, &faction, &points);
        CtlTextSetCodedText(Child(GUILD_ALLIANCE_MEMBER_CHILD_FACTION),
                            TextCodeFormat(TEXT_FACTION, TEXT_PARAM_NUM1, points, TEXT_PARAM_END));
        const uint32_t tabard = Child(GUILD_ALLIANCE_MEMBER_CHILD_TABARD);
        const uint32_t* cape = GuildCliGetGuildCape(m_guildId);
        if (cape) {
            UiTabardCape record = {0, cape};
            FrameSendMsg(tabard, UI_TABARD_MSG_SET_CAPE, &record, nullptr);
        }
        // A guild without a cape hides its tabard, so a cape set earlier doesn't stay on view.
        FrameShow(tabard, cape != nullptr);
    }

    uint32_t m_guildId = 0;
};

// --- One category of guilds ------------------------------------------------------------------

uint32_t NameAfter(uint32_t a, uint32_t b) {
    // Rows are added with the guild id as their child code, which is how the sort gets from a
    // frame to a name.
    const char16_t* lhs = GuildCliGetGuildName(FrameGetChildCode(a));
    const char16_t* rhs = GuildCliGetGuildName(FrameGetChildCode(b));
    // A guild whose name isn't known yet never sorts after another, nor another after it.
    if (!lhs || !rhs) return 0;
    return StrCmp(lhs, rhs, GUILD_NAME_CHARS) > 0;
}

// Kinds other than 1 to 3 get the fallback title, so a category can be made for any rank value.
uint32_t CategoryTitleText(uint32_t kind) {
    switch (kind) {
        case 1: return 506;
        case 2: return 505;
        case 3: return 504;
        default: return 100298;
    }
}

constexpr uint32_t KIND_CATEGORY_MSGS[] = {GUILD_MSG_ALLIANCE_ADDED, GUILD_MSG_OWN_RANK, GUILD_MSG_FACTION,
                                           GUILD_MSG_RANK_VALUE};

// One category: the base class supplies the frame parts and the list, and this class adds the
// guild count, the title and, for invited guilds, the invitation extras.
class GuildAllianceCategory : public GuildCategory {
public:
    void OnCreate(void* p1, uint32_t) override {
        // Here the pointer given at creation is itself the kind, so one dereference yields the
        // number. Without an argument the kind is 0.
        m_kind = p1 ? Word(*(void* const*)p1) : 0;
        CreateParts(m_kind, TextCode(CategoryTitleText(m_kind)), NameAfter);
        // Only the invited category has the hint and invitation controls, so only it follows the
        // notifications that can change them.
        if (m_kind == KIND_INVITED) {
            for (uint32_t msg : KIND_CATEGORY_MSGS) FrameSubscribeMsg(m_frameId, msg);
            UpdateExtras();
        }
        ApplyFold();
    }

    void Msg(uint32_t msgId, void* p1, void* p2) {
        const uint32_t list = List();
        switch (msgId) {
            case GUILD_ALLIANCE_CATEGORY_MSG_CLEAR_SELECTION: CtlFrameListClearSelection(list); return;
            case GUILD_ALLIANCE_CATEGORY_MSG_ADD: {
                const GuildCliAllianceEntry* entry = Entry(p1);
                // A guild already listed is left as it is. Adding it twice would put m_count ahead
                // of the rows and show a wrong number in the title.
                if (CtlFrameListGetItemFrameId(list, entry->guildId)) return;
                CtlFrameListAddItem(list, 0, entry->guildId, GuildAllianceMemberProc, (void*)entry);
                ++m_count;
                Retitle();
                return;
            }
            case GUILD_ALLIANCE_CATEGORY_MSG_IS_EMPTY:
                ASSERT_TEXT(p2, "isEmpty");
                *(uint32_t*)p2 = CtlFrameListIsEmpty(list);
                return;
            case GUILD_ALLIANCE_CATEGORY_MSG_REMOVE:
                ASSERT_TEXT(p2, "wasRemoved");
                *(uint32_t*)p2 = 0;
                if (!CtlFrameListGetItemFrameId(list, Word(p1))) return;
                VnQuantitySetMax(list, Word(p1));
                // The count stays at 0 if it was there already; decrementing it would wrap to
                // 4294967295 and appear in the title.
                if (m_count) --m_count;
                else LogMsgA(LOG_ERROR, "GuildAllianceCategory: a guild removed from an empty count");
                Retitle();
                *(uint32_t*)p2 = 1;
                return;
            case GUILD_ALLIANCE_CATEGORY_MSG_SELECT_FIRST: SelectFirst((uint32_t*)p2); return;
            case GUILD_ALLIANCE_CATEGORY_MSG_UPDATE: {
                ASSERT_TEXT(p2, "success");
                const GuildCliAllianceEntry* entry = Entry(p1);
                const uint32_t item = CtlFrameListGetItemFrameId(list, entry->guildId);
                if (item) FrameSendMsg(item, GUILD_ALLIANCE_MEMBER_MSG_SET, (void*)entry, nullptr);
                *(uint32_t*)p2 = item != 0;
                return;
            }
            case GUILD_MSG_ALLIANCE_ADDED:
                // Another guild's arrival can't alter the hint, which depends on the player's own
                // guild alone.
                if (Entry(p1)->guildId == GuildCliGetOwnGuildId()) UpdateExtras();
                return;
            case GUILD_MSG_OWN_RANK:
            case GUILD_MSG_FACTION:
            case GUILD_MSG_RANK_VALUE: UpdateExtras(); return;
            default: return;
        }
    }

private:
    // A reference into the guild context, so folding changes made through it outlive this frame
    // and the window.
    uint32_t& CollapsedMask() override { return GuildContextGet()->allianceCollapsed; }

    // The number appears only from two guilds on. With m_count 1 the title stands alone; with 2 it
    // is wrapped in text 33692 together with the number 2. Call it after every change of m_count.
    void Retitle() {
        const uint32_t title = CategoryTitleText(m_kind);
        SetTitle(m_count >= 2 ? TextCodeFormat(33692, TEXT_PARAM_CODED1, TextCode(title), TEXT_PARAM_NUM1, m_count,
                                               TEXT_PARAM_END)
                              : TextCode(title));
    }

    // Works out whether the player may invite guilds and which hint explains it. It reads
    // everything afresh from the client, so the order in which notifications arrive doesn't
    // matter.
    void UpdateExtras() {
        const bool observer = MissionCliIsObserver();
        const bool leader = GuildCliIsAllianceLeader() != 0;
        const bool big = GuildCliGetGuildRank(0) >= ALLIANCE_RANK_VALUE;
        uint32_t faction = FACTION_NONE, points = 0;
        GuildCliGetFaction(GuildCliGetOwnGuildId(), &faction, &points);
        // The first unmet condition picks the hint. An alliance leader with rank value 19 gets
        // 33165; with 20 but no faction, 33162; with both, 514. An observer gets no hint. The flag
        // passed to SetExtras is true exactly when the hint is 514, so keep the two expressions in
        // step.
        const uint32_t hint = observer ? 0 : !leader ? 33164 : !big ? 33165 : faction == FACTION_NONE ? 33162 : 514;
        SetExtras(hint, !observer && leader && big && faction != FACTION_NONE, GUILD_INVITE_ALLIANCE);
    }

    uint32_t m_kind = 0;
    uint32_t m_count = 0;
};

// --- The list of categories ------------------------------------------------------------------

uint32_t CategoryAfter(uint32_t a, uint32_t b) { return FrameGetUserData(a) > FrameGetUserData(b); }

// Holds the categories as items of a frame list inside a view, creating and dropping them as
// guilds come and go. It also makes the separate category lists behave as one selection.
class GuildAllianceList : public UiCtl {
public:
    void OnCreate(void*, uint32_t) override {
        CtlViewFrameDesc page = {0, CtlFrameListSelectProc, nullptr};
        FrameCreate(m_frameId, 0x20000, GUILD_CATEGORY_LIST_CHILD_VIEW, UiCtlViewProc, &page, nullptr);
        // Categories() finds the list through the view's page, so the view has to be created
        // first.
        CtlFrameListSetSortHandler(Categories(), CategoryAfter);
    }

    void OnNotify(void* p1) override {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        if (n->childCode != GUILD_CATEGORY_LIST_CHILD_VIEW || n->notifyId != CTL_FRAME_LIST_NOTIFY_ITEM) return;
        // The view's notification wraps the one that came from a category: the inner childCode is
        // the category's kind and the inner p1 the guild id.
        const FrameNotifyMsg* item = (const FrameNotifyMsg*)n->p1;
        if (!item) return;
        if (item->notifyId == GUILD_CATEGORY_NOTIFY_ACTIVATED) {
            FrameNotifyParent(m_frameId, GUILD_LIST_NOTIFY_ACTIVATED, nullptr, nullptr);
        } else if (item->notifyId == GUILD_CATEGORY_NOTIFY_SELECTED) {
            // Each category has its own list and its own selection. Clearing the others keeps a
            // single guild selected: choosing one in category 2 clears 1 and 3.
            for (uint32_t c = First(); c; c = Next(c))
                if (FrameGetChildCode(c) != item->childCode)
                    FrameSendMsg(c, GUILD_ALLIANCE_CATEGORY_MSG_CLEAR_SELECTION, nullptr, nullptr);
            m_selected = Word(item->p1);
            FrameNotifyParent(m_frameId, GUILD_LIST_NOTIFY_SELECTED, item->p1, nullptr);
        }
    }

    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        MathRect rect = {0.0f, 0.0f, m->clientW, m->clientH};
        FrameSetMargins(FrameGetChild(m_frameId, GUILD_CATEGORY_LIST_CHILD_VIEW), 0x60, &rect, nullptr);
    }

    void Msg(uint32_t msgId, void* p1, void* p2) {
        switch (msgId) {
            case GUILD_ALLIANCE_LIST_MSG_ADD: {
                const GuildCliAllianceEntry* entry = Entry(p1);
                // The category is made on demand, so the first guild of a rank brings its heading
                // with it.
                FrameSendMsg(Category(entry->allianceRank, true), GUILD_ALLIANCE_CATEGORY_MSG_ADD, (void*)entry, nullptr);
                return;
            }
            case GUILD_ALLIANCE_LIST_MSG_REMOVE: Remove(Word(p1)); return;
            case GUILD_ALLIANCE_LIST_MSG_UPDATE: {
                const GuildCliAllianceEntry* entry = Entry(p1);
                // Stays 0 both when the category is missing and when it doesn't hold the guild,
                // and either case leads to the move below.
                uint32_t found = 0;
                if (uint32_t category = Category(entry->allianceRank, false))
                    FrameSendMsg(category, GUILD_ALLIANCE_CATEGORY_MSG_UPDATE, (void*)entry, &found);
                if (found) return;
                // A guild going from rank 1 to 2 isn't found in category 2, so it is taken out of
                // 1 and added to 2. Removal must come first: Remove stops at the first category
                // holding the id and could otherwise take out the new row. If the guild was
                // selected, the page is told that nothing is.
                Remove(entry->guildId);
                FrameSendMsg(Category(entry->allianceRank, true), GUILD_ALLIANCE_CATEGORY_MSG_ADD, (void*)entry, nullptr);
                return;
            }
            case GUILD_ALLIANCE_LIST_MSG_CLEAR:
                // No notification goes up from here; the page has already reset its own selection
                // before sending this.
                m_selected = 0;
                CtlSendMsg85(Categories());
                return;
            case GUILD_ALLIANCE_LIST_MSG_LEADER_VIEW:
                m_leaderView = p1 != nullptr;
                // An alliance leader keeps the invited category even when it is empty, because it
                // carries the invitation controls. Without the leader view it remains only while
                // it has guilds.
                if (m_leaderView) Category(KIND_INVITED, true);
                else RemoveIfEmpty(KIND_INVITED);
                return;
            case GUILD_ALLIANCE_LIST_MSG_GET_SELECTION: {
                ASSERT_TEXT(p2, "guildId");
                *(uint32_t*)p2 = 0;
                for (uint32_t c = First(); c && !*(uint32_t*)p2; c = Next(c))
                    if (FrameIsShown(c)) FrameSendMsg(c, GUILD_ALLIANCE_CATEGORY_MSG_SELECT_FIRST, nullptr, p2);
                return;
            }
            default: return;
        }
    }

private:
    uint32_t Categories() const { return CtlViewGetPage(FrameGetChild(m_frameId, GUILD_CATEGORY_LIST_CHILD_VIEW)); }
    uint32_t First() const { return FrameGetRelated(Categories(), FRAME_RELATION_CHILD_FIRST, 0); }
    uint32_t Next(uint32_t c) const { return FrameGetRelated(Categories(), FRAME_RELATION_CHILD_NEXT, c); }

    // Finds the category of a kind or, if make is set, creates it. Without make a missing category
    // gives 0, which callers must check.
    uint32_t Category(uint32_t kind, bool make) {
        const uint32_t categories = Categories();
        if (uint32_t found = CtlFrameListGetItemFrameId(categories, kind)) return found;
        if (!make) return 0;
        const uint32_t made = CtlFrameListAddItem(categories, 0, kind, GuildAllianceCategoryProc, (void*)(uintptr_t)kind);
        // The complement reverses the order of the ascending sort: kind 3 gets 0xFFFFFFFC and kind
        // 1 gets 0xFFFFFFFE, so the leading guild's category comes first and the invited one last.
        FrameSetUserData(made, ~kind);
        CtlSendMsg96(categories, kind);
        return made;
    }

    // The caller need not know the category: each is asked in turn until one reports the removal.
    // An id found nowhere changes nothing.
    void Remove(uint32_t guildId) {
        uint32_t removed = 0, from = 0;
        for (uint32_t c = First(); c && !removed; c = Next(c)) {
            FrameSendMsg(c, GUILD_ALLIANCE_CATEGORY_MSG_REMOVE, (void*)(uintptr_t)guildId, &removed);
            // Only the kind is noted here. The emptied category is dropped after the walk, so the
            // loop doesn't step on from a removed frame.
            if (removed) from = FrameGetChildCode(c);
        }
        if (!removed) return;
        // The null argument reaches the page as guild id 0, which makes it disable the buttons for
        // the guild that has gone.
        if (guildId == m_selected) {
            m_selected = 0;
            FrameNotifyParent(m_frameId, GUILD_LIST_NOTIFY_SELECTED, nullptr, nullptr);
        }
        if (from == KIND_INVITED && m_leaderView) return;
        RemoveIfEmpty(from);
    }

    // Does nothing for a category that doesn't exist or still has guilds.
    void RemoveIfEmpty(uint32_t kind) {
        const uint32_t category = Category(kind, false);
        if (!category) return;
        uint32_t empty = 0;
        FrameSendMsg(category, GUILD_ALLIANCE_CATEGORY_MSG_IS_EMPTY, nullptr, &empty);
        if (empty) VnQuantitySetMax(Categories(), kind);
    }

    uint32_t m_selected = 0;
    bool m_leaderView = false;
};

// --- The page --------------------------------------------------------------------------------

constexpr uint32_t PAGE_MSGS[] = {GUILD_MSG_ALLIANCE_ADDED, GUILD_MSG_ALLIANCE_CLEARED, GUILD_MSG_ALLIANCE_RESET,
                                  GUILD_MSG_OWN_RANK, GUILD_MSG_RECORD_ADDED, GUILD_MSG_RECORD_CHANGED,
                                  GUILD_MSG_INVITE_ADDED, GUILD_MSG_INVITE_REMOVED, GUILD_MSG_TRANSACTION_RESULT};
constexpr uint32_t BUTTON_STYLE = 0x40100;
constexpr float BUTTON_MIN_WIDTH = 150.0f;

// The page itself. It owns the list, the background tabard, the buttons and the confirmation box,
// and it alone starts transactions.
class GuildAlliance : public UiCtl {
public:
    void OnCreate(void*, uint32_t) override {
        FrameCreate(m_frameId, 0x100, GUILD_ALLIANCE_CHILD_LIST, GuildAllianceListProc, nullptr, nullptr);
        const uint32_t tabard = FrameCreate(m_frameId, 0x6100, GUILD_ALLIANCE_CHILD_TABARD, UiTabardProc, nullptr, nullptr);
        // The tabard spans the whole page, under the same area as the list and buttons, hence its
        // own depth layer.
        FrameSetDepthLayer(tabard, -1);
        Button(GUILD_ALLIANCE_CHILD_WITHDRAW, 509);
        Button(GUILD_ALLIANCE_CHILD_REMOVE, 507);
        Button(GUILD_ALLIANCE_CHILD_LEAVE, 565);
        // These two buttons exist only if their condition holds when the page is created; it isn't
        // tested again later. Code that uses them must allow for a missing child, as Set and Shown
        // do.
        if (GuildIsInOwnHallState()) Button(GUILD_ALLIANCE_CHILD_LEAVE_HALL, 512);
        if (GuildIsAllianceRegion()) Button(GUILD_ALLIANCE_CHILD_TRAVEL, 508);
        for (const GuildCliAllianceEntry* e = GuildCliAllianceEnum(nullptr); e; e = GuildCliAllianceEnum(e))
            FrameSendMsg(List(), GUILD_ALLIANCE_LIST_MSG_ADD, (void*)e, nullptr);
        LeaderView();
        UpdateButtons();
        UpdateInvites();
        uint32_t selected = 0;
        FrameSendMsg(List(), GUILD_ALLIANCE_LIST_MSG_GET_SELECTION, nullptr, &selected);
        // If the selection has already arrived through OnNotify, both values agree and the buttons
        // are current. Otherwise it is taken over here.
        if (selected != m_selected) {
            m_selected = selected;
            UpdateButtons();
        }
        ShowCape();
        for (uint32_t msg : PAGE_MSGS) FrameSubscribeMsg(m_frameId, msg);
    }

    void OnNotify(void* p1) override {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        if (n->notifyId == NOTIFY_CLICK && n->childCode == GUILD_ALLIANCE_CHILD_LIST) {
            // UpdateButtons never leaves both hall buttons shown, so at most one of them applies
            // to the selected guild. With neither shown nothing happens.
            if (Shown(GUILD_ALLIANCE_CHILD_LEAVE_HALL)) CtlSendMsg85(Child(GUILD_ALLIANCE_CHILD_LEAVE_HALL));
            else if (Shown(GUILD_ALLIANCE_CHILD_TRAVEL)) CtlSendMsg85(Child(GUILD_ALLIANCE_CHILD_TRAVEL));
            return;
        }
        if (n->childCode == GUILD_ALLIANCE_CHILD_LIST && n->notifyId == GUILD_LIST_NOTIFY_SELECTED) {
            if (Word(n->p1) != m_selected) {
                m_selected = Word(n->p1);
                UpdateButtons();
            }
            return;
        }
        if (n->childCode == GUILD_ALLIANCE_CHILD_CONFIRM) {
            // Confirm stored the transaction kind in the box's user data, so one handler serves
            // all three questions. Any other answer starts nothing.
            if (n->notifyId == DLG_MSG_NOTIFY_YES) Start((uint32_t)FrameGetUserData(n->frameId));
            return;
        }
        if (n->notifyId != NOTIFY_CLICK) return;
        switch (n->childCode) {
            case GUILD_ALLIANCE_CHILD_REMOVE: Confirm(TRANSACTION_ALLIANCE_KICK, 612, true); return;
            case GUILD_ALLIANCE_CHILD_LEAVE: Confirm(TRANSACTION_ALLIANCE_LEAVE, 597, false); return;
            case GUILD_ALLIANCE_CHILD_WITHDRAW: Confirm(TRANSACTION_ALLIANCE_INVITE_CANCEL, 1850, true); return;
            case GUILD_ALLIANCE_CHILD_LEAVE_HALL: FrameBroadcastMsg(GUILD_MSG_HALL_LEAVE, nullptr, nullptr); return;
            case GUILD_ALLIANCE_CHILD_TRAVEL: {
                // The button is enabled only with a guild selected, so an id of 0 here means the
                // button states are out of step.
                ASSERT_TEXT(m_selected, "m_selectedGuildId");
                const uint8_t* guid = GuildCliGetAllianceGuid(m_selected);
                ASSERT_TEXT(guid, "guildGuid");
                FrameBroadcastMsg(GUILD_MSG_HALL_TRAVEL, (void*)guid, nullptr);
                return;
            }
            default: return;
        }
    }

    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        MathRect rect = {0.0f, 0.0f, m->clientW, m->clientH};
        // The tabard is placed with a copy, so its placement can't alter the rectangle that the
        // buttons and the list share.
        MathRect all = rect;
        FrameSetMargins(Child(GUILD_ALLIANCE_CHILD_TABARD), 0x60, &all, nullptr);
        float tallest = 0.0f;
        for (uint32_t code : {GUILD_ALLIANCE_CHILD_TRAVEL, GUILD_ALLIANCE_CHILD_LEAVE_HALL, GUILD_ALLIANCE_CHILD_LEAVE,
                              GUILD_ALLIANCE_CHILD_REMOVE, GUILD_ALLIANCE_CHILD_WITHDRAW}) {
            // Hidden and missing buttons take no room. This is why UpdateButtons has to invalidate
            // the layout after it shows or hides one.
            if (!Shown(code)) continue;
            FrameMarginsParams wide = {FrameMarginsParams::INPUT_MIN_WIDTH, BUTTON_MIN_WIDTH, 0, 0, 0, 0, 0};
            FrameSetMargins(Child(code), 0x89, &rect, &wide);
            // The placement call returns the button's height in the same structure that passed the
            // minimum width in.
            tallest = wide.h;
        }
        // The button row is as high as its tallest button but no higher than the page: 30 in a
        // page of 400 gives 30, in a page of 20 gives 20. With no button shown it is 0 and the
        // list gets the whole area.
        FrameInsetMargins(tallest < m->clientH ? tallest : m->clientH, FRAME_PLACE_TOP, &rect);
        FrameSetMargins(List(), 0x60, &rect, nullptr);
    }

    void OnGuildMsg(uint32_t msgId, void* p1) {
        switch (msgId) {
            case GUILD_MSG_ALLIANCE_ADDED: {
                const GuildCliAllianceEntry* entry = Entry(p1);
                FrameSendMsg(List(), GUILD_ALLIANCE_LIST_MSG_ADD, (void*)entry, nullptr);
                // The own guild's entry can change whether the player leads the alliance, so the
                // list's leader view and the buttons are worked out again.
                if (entry->guildId == GuildCliGetOwnGuildId()) {
                    LeaderView();
                    UpdateButtons();
                }
                if (entry->allianceRank == KIND_LEADING) ShowCape();
                return;
            }
            case GUILD_MSG_ALLIANCE_CLEARED:
                // The notification points to the guild id, while the list expects the id itself in
                // the argument. If that guild was selected, the buttons follow through the list's
                // selection notification.
                FrameSendMsg(List(), GUILD_ALLIANCE_LIST_MSG_REMOVE, (void*)(uintptr_t) * (const uint32_t*)p1, nullptr);
                return;
            case GUILD_MSG_ALLIANCE_RESET:
                // The list clears its selection silently, so the page drops its own and updates
                // the buttons itself.
                m_selected = 0;
                FrameSendMsg(List(), GUILD_ALLIANCE_LIST_MSG_CLEAR, nullptr, nullptr);
                UpdateButtons();
                return;
            case GUILD_MSG_OWN_RANK:
                LeaderView();
                UpdateButtons();
                return;
            case GUILD_MSG_RECORD_ADDED:
            case GUILD_MSG_RECORD_CHANGED:
                if (p1 && *(const uint32_t*)p1 == GuildCliGetAllianceLeader()) ShowCape();
                return;
            case GUILD_MSG_INVITE_ADDED:
                ASSERT_TEXT(p1, "msg.data");
                // A count of 1 marks the change from none to some, the only moment when the
                // invitation list has to be created.
                if (((const GuildCliInvite*)p1)->kind == GUILD_INVITE_ALLIANCE &&
                    GuildCliGetInviteCount(GUILD_INVITE_ALLIANCE) == 1)
                    UpdateInvites();
                return;
            case GUILD_MSG_INVITE_REMOVED:
                if (!GuildCliGetInviteCount(GUILD_INVITE_ALLIANCE)) UpdateInvites();
                return;
            case GUILD_MSG_TRANSACTION_RESULT:
                // Results of other transactions arrive here too, so the id must match. The test
                // for non-zero keeps a result with id 0 from matching while nothing is pending.
                if (m_transaction && ((const GuildTransactionResult*)p1)->transactionId == m_transaction) {
                    m_transaction = 0;
                    UpdateButtons();
                }
                return;
            default: return;
        }
    }

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }
    uint32_t List() const { return Child(GUILD_ALLIANCE_CHILD_LIST); }
    bool Shown(uint32_t code) const { return Child(code) && FrameIsShown(Child(code)); }

    void Button(uint32_t code, uint32_t text) {
        FrameCreate(m_frameId, BUTTON_STYLE, code, UiCtlBtnProc, (void*)TextCode(text), nullptr);
    }

    void LeaderView() {
        // An observer is never given the leader view, even if the client reports alliance
        // leadership.
        const bool leader = !MissionCliIsObserver() && GuildCliIsAllianceLeader();
        FrameSendMsg(List(), GUILD_ALLIANCE_LIST_MSG_LEADER_VIEW, (void*)(uintptr_t)leader, nullptr);
    }

    void Set(uint32_t code, bool shown, bool enabled) {
        if (const uint32_t button = Child(code)) {
            FrameShow(button, shown);
            FrameEnable(button, enabled);
        }
    }

    // Derives every button's state from the selection, the player's rank and the pending
    // transaction. Call it after any of these changes. Visibility says whether an action suits the
    // guild, enabling whether it can be done now.
    void UpdateButtons() {
        const bool leader = GuildCliIsAllianceLeader() != 0;
        const uint32_t s = m_selected;
        const bool own = s && s == GuildCliGetOwnGuildId();
        const uint32_t kind = GuildCliGetAllianceRank(s);
        const uint32_t rankValue = GuildCliGetGuildRank(s);
        const uint32_t rank = GuildCliGetPlayerValue();
        // With no selection or with a transaction pending, every button is disabled, though it may
        // stay shown.
        const bool active = s && !m_transaction;
        const bool invited = kind == KIND_INVITED;
        const bool leaveHall = Child(GUILD_ALLIANCE_CHILD_LEAVE_HALL) != 0;
        // In the own hall with the own guild selected, the leave button takes the place of travel.
        // Elsewhere travel stays shown and is disabled for an invited guild or a rank value below
        // 40.
        Set(GUILD_ALLIANCE_CHILD_TRAVEL, !(own && leaveHall),
            active && !(own && leaveHall) && rankValue >= HALL_RANK_VALUE && !invited);
        Set(GUILD_ALLIANCE_CHILD_REMOVE, leader && !own && !invited, active && leader && !own && !invited);
        // Only a player of rank 5 sees this, and only for the own guild. If that guild leads the
        // alliance the button is shown but disabled.
        Set(GUILD_ALLIANCE_CHILD_LEAVE, own && rank == RANK_LEADER, active && own && rank == RANK_LEADER && kind != KIND_LEADING);
        Set(GUILD_ALLIANCE_CHILD_LEAVE_HALL, own, active && own);
        Set(GUILD_ALLIANCE_CHILD_WITHDRAW, leader && invited, active && leader && invited);
        FrameInvalidateLayout(m_frameId);
    }

    // Acts only when the invitation count and the child disagree, so repeated calls are harmless.
    // The page's form is switched together with the child, since each state has its own form.
    void UpdateInvites() {
        const uint32_t list = Child(GUILD_ALLIANCE_CHILD_INVITES);
        if (GuildCliGetInviteCount(GUILD_INVITE_ALLIANCE) && !list) {
            FrameCreate(m_frameId, 0, GUILD_ALLIANCE_CHILD_INVITES, GuildInvitationListProc,
                        (void*)(uintptr_t)GUILD_INVITE_ALLIANCE, u"InviteList");
            FrameApplyForm(m_frameId, u"GuildAlliance-IncomingInvites");
        } else if (!GuildCliGetInviteCount(GUILD_INVITE_ALLIANCE) && list) {
            FrameDestroy(list);
            FrameApplyForm(m_frameId, u"GuildAlliance");
        }
    }

    // The background shows the alliance leader's cape, whichever guild is selected, and is hidden
    // when that guild has none.
    void ShowCape() {
        const uint32_t tabard = Child(GUILD_ALLIANCE_CHILD_TABARD);
        const uint32_t* cape = GuildCliGetGuildCape(GuildCliGetAllianceLeader());
        if (cape) {
            UiTabardCape record = {0, cape};
            FrameSendMsg(tabard, UI_TABARD_MSG_SET_CAPE, &record, nullptr);
        }
        FrameShow(tabard, cape != nullptr);
    }

    // Asks before a transaction. A box still open is destroyed first, because the child code can
    // hold only one question at a time. Named questions include the selected guild's name, empty
    // if it isn't known.
    void Confirm(uint32_t transaction, uint32_t text, bool named) {
        ASSERT_TEXT(m_selected, "m_selectedGuildId");
        ASSERT_TEXT(!m_transaction, "!m_transactionId");
        FrameDestroy(Child(GUILD_ALLIANCE_CHILD_CONFIRM));
        const char16_t* name = GuildCliGetGuildName(m_selected);
        const char16_t* question =
            named ? TextCodeFormat(text, TEXT_PARAM_STR1, name ? name : u"", TEXT_PARAM_END) : TextCode(text);
        const uint32_t box = FrameCreate(m_frameId, 0x254030, GUILD_ALLIANCE_CHILD_CONFIRM, UiCtlMsgBoxProc,
                                         (void*)question, nullptr);
        FramePushClass(box, UiCtlDlgProc, 0);
        FrameSendMsg(box, DLG_MSG_SET_YES_TEXT, (void*)TextCode(TEXT_YES), nullptr);
        FrameSendMsg(box, DLG_MSG_SET_NO_TEXT, (void*)TextCode(TEXT_NO), nullptr);
        // Read back in OnNotify when the player answers yes.
        FrameSetUserData(box, transaction);
    }

    void Start(uint32_t transaction) {
        ASSERT_TEXT(!m_transaction, "!m_transactionId");
        // The guild may have left the alliance while the question was open, which clears the
        // selection; then nothing is started.
        if (!m_selected) return;
        const char16_t* name = GuildCliGetGuildName(m_selected);
        switch (transaction) {
            case TRANSACTION_ALLIANCE_KICK: m_transaction = GuildTransactionBegin(transaction, m_selected, name); break;
            case TRANSACTION_ALLIANCE_LEAVE:
                // Leaving names no target guild, so the id is 0 and the name passed is that of the
                // alliance's leading guild.
                m_transaction = GuildTransactionBegin(transaction, 0, GuildCliGetGuildName(GuildCliGetAllianceLeader()));
                break;
            case TRANSACTION_ALLIANCE_INVITE_CANCEL:
                // Unlike the removal above, a withdrawn invitation is identified by the guild's
                // name and not by its id.
                m_transaction = GuildTransactionBegin(transaction, (uintptr_t)(name ? name : u""), name);
                break;
            default: FATAL_SWITCH(transaction);
        }
        // Disables the buttons while the new transaction id is held. The matching result clears
        // the id and enables them again.
        UpdateButtons();
    }

    uint32_t m_selected = 0;
    uint32_t m_transaction = 0;
};

template <class T>
bool Route(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // The instance exists only between the frame's creation and destruction. Outside that time
    // this returns false and the caller passes the message on to UiCtlInstance.
    if (!hdr->param || !*hdr->param) return false;
    static_cast<T*>(UiCtlInstanceGet(hdr))->Msg(hdr->msgId, p1, p2);
    return true;
}

}  // namespace

void GuildAllianceProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // Guild notifications end here even without an instance, unlike those handled by Route. A
    // message added to PAGE_MSGS also needs a case in OnGuildMsg, or it is dropped.
    for (uint32_t msg : PAGE_MSGS)
        if (hdr->msgId == msg) {
            if (hdr->param && *hdr->param) static_cast<GuildAlliance*>(UiCtlInstanceGet(hdr))->OnGuildMsg(hdr->msgId, p1);
            return;
        }
    UiCtlInstance<GuildAlliance>(hdr, p1, p2);
}

void GuildAllianceListProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // The range test relies on the list's message ids being consecutive from ADD to GET_SELECTION;
    // a new one has to lie between them to reach Msg.
    if (hdr->msgId >= GUILD_ALLIANCE_LIST_MSG_ADD && hdr->msgId <= GUILD_ALLIANCE_LIST_MSG_GET_SELECTION &&
        Route<GuildAllianceList>(hdr, p1, p2))
        return;
    UiCtlInstance<GuildAllianceList>(hdr, p1, p2);
}

void GuildAllianceCategoryProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // The category's own messages are tested as a range, the guild notifications one by one. A
    // notification added to KIND_CATEGORY_MSGS has to be named here too.
    const bool own = (hdr->msgId >= GUILD_ALLIANCE_CATEGORY_MSG_CLEAR_SELECTION &&
                      hdr->msgId <= GUILD_ALLIANCE_CATEGORY_MSG_UPDATE) ||
                     hdr->msgId == GUILD_MSG_ALLIANCE_ADDED || hdr->msgId == GUILD_MSG_OWN_RANK ||
                     hdr->msgId == GUILD_MSG_FACTION || hdr->msgId == GUILD_MSG_RANK_VALUE;
    if (own && Route<GuildAllianceCategory>(hdr, p1, p2)) return;
    UiCtlInstance<GuildAllianceCategory>(hdr, p1, p2);
}

void GuildAllianceMemberProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const bool own = hdr->msgId == CTL_FRAME_LIST_ITEM_MSG_DESELECT || hdr->msgId == CTL_FRAME_LIST_ITEM_MSG_SELECT ||
                     hdr->msgId == GUILD_ALLIANCE_MEMBER_MSG_SET || hdr->msgId == GUILD_MSG_RECORD_ADDED ||
                     hdr->msgId == GUILD_MSG_RECORD_CHANGED;
    // Done by hand because this class's Msg takes no second argument, which Route would pass.
    if (own && hdr->param && *hdr->param) {
        static_cast<GuildAllianceMember*>(UiCtlInstanceGet(hdr))->Msg(hdr->msgId, p1);
        return;
    }
    UiCtlInstance<GuildAllianceMember>(hdr, p1, p2);
}
