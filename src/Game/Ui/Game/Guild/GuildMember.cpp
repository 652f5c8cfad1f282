/*
 * Shows one guild member as a roster entry with name, status and action menu, and a tooltip with
 * further details. Both controls keep the member's slot key instead of a record pointer and look
 * the record up again later, so a member who has left is noticed. Roster messages reach the entry
 * through Msg, which refreshes its status or menu button. A menu choice runs from FillMenu to
 * Choose, waits in m_pending while a question is open, and ends in Start, which begins the
 * transaction. The tip refreshes by timer and on member changes.
 */
#include "Base/Os/Win32/OsTime.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Base/Rtl/Time.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Dialog/DlgMsg.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstTime.h"
#include "Game/Guild/Cli/GuildCli.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "Game/Ui/Controls/UiCtlDropMenu.h"
#include "Game/Ui/Controls/UiCtlMsgBox.h"
#include "Game/Ui/Controls/UiCtlPanel.h"
#include "Game/Ui/Game/Guild/GuildMemberRules.h"
#include "Game/Ui/Game/Guild/GuildRoster.h"
#include "Game/Ui/Game/Guild/GuildTransaction.h"

namespace {

constexpr uint32_t RANK_INVITED = 1, RANK_GUEST = 2, RANK_MEMBER = 3, RANK_OFFICER = 4, RANK_LEADER = 5;
constexpr uint32_t PART_STYLE = 0x300;
constexpr uint32_t TEXT_STYLE = 0x80300;
constexpr uint32_t TEXT_FLAGS = 16;
constexpr uint32_t CONFIRM_STYLE = 0x294030;
constexpr uint32_t COLOR_ACTIVE = 0xFFFFEAB8;
constexpr uint32_t COLOR_INACTIVE = 0xFFA0A0A0;
constexpr uint32_t TEXT_YES = 25, TEXT_NO = 26;

constexpr uint32_t TEXT_TIP_TITLE = 8;       // {7: character name}
constexpr uint32_t TEXT_TIP_MEMBER = 559;    // {7: member name}
constexpr uint32_t TEXT_TIP_INVITED = 553;   // {10: date}
constexpr uint32_t TEXT_TIP_JOINED = 554;    // {10: date}
constexpr uint32_t TEXT_TIP_THIRD = 555;     // {7: third name}
constexpr uint32_t TEXT_TIP_SEEN = 38395;    // {10: status, 11: elapsed}
constexpr uint32_t TEXT_TIP_STATUS = 557;    // {10: status}
constexpr uint32_t DATE_SHORT = 1;
constexpr float TIP_REFRESH_SECONDS = 30.0f;
constexpr uint32_t TIP_TIMER = 0;

// Placement of the tip below the entry, towards the side with more room: its upper-right
// corner on the entry's lower-left one, or its upper-left on the entry's lower-right.
constexpr uint32_t TIP_PLACE_LEFT = FRAME_TIP_LEFT | FRAME_TIP_BOTTOM, TIP_ALIGN_LEFT = FRAME_TIP_RIGHT | FRAME_TIP_TOP;
constexpr uint32_t TIP_PLACE_RIGHT = FRAME_TIP_RIGHT | FRAME_TIP_BOTTOM, TIP_ALIGN_RIGHT = FRAME_TIP_LEFT | FRAME_TIP_TOP;

// The entry's layout: the menu button at the left, the status at the right, the name between.
constexpr uint32_t PLACE_MENU = 0x86, PLACE_STATUS = 0x8A, PLACE_NAME = 0x6;
constexpr float MENU_INSET = 2.0f, STATUS_INSET = 8.0f, STATUS_MIN_WIDTH = 100.0f;

// The member a key names; a key the roster no longer holds (its removal is on its way) is
// logged, and the caller leaves the display as it is.
const GuildCliMember* Lookup(uint32_t key, const char* what) {
    const GuildCliMember* member = GuildCliGetMemberBySlot(key);
    if (!member) LogMsgA(LOG_ERROR, "%s: member %u is no longer in the roster", what, key);
    return member;
}

// A null name becomes an empty one, so the format call gets a string in either case.
const char16_t* Named(uint32_t text, const char16_t* name) {
    return TextCodeFormat(text, TEXT_PARAM_STR1, name ? name : u"", TEXT_PARAM_END);
}

// Does nothing for frame 0, so callers can pass the result of FrameGetChild straight in.
void SetColor(uint32_t frame, uint32_t color) {
    if (frame) CtlSendMsg89(frame, (uintptr_t)&color);
}

// The roster entry's control. OnCreate builds the children, Set ties the entry to a member, and
// UpdateStatus then changes the texts only when something visible differs.
class GuildMember : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override {
        // The create parameter is the address of the record pointer, hence the double indirection.
        const GuildCliMember* member = p1 ? *(const GuildCliMember* const*)p1 : nullptr;
        ASSERT_TEXT(member, "msg.createParam");
        UiCtlDropMenuCreate menu = {GuildMemberMenuBtnProc, nullptr};
        FrameCreate(m_frameId, PART_STYLE, GUILD_MEMBER_CHILD_MENU, UiCtlDropMenuProc, &menu, nullptr);
        const uint32_t name = FrameCreate(m_frameId, TEXT_STYLE, GUILD_MEMBER_CHILD_NAME, CtlTextProc, nullptr, nullptr);
        CtlSendMsg90(name, TEXT_FLAGS);
        // The rank at creation settles whether a status text exists. UpdateStatus and Layout look
        // for the child and do without it when it is absent.
        if (member->rank != RANK_INVITED) {
            const uint32_t status = FrameCreate(m_frameId, TEXT_STYLE, GUILD_MEMBER_CHILD_STATUS, CtlTextProc, nullptr, nullptr);
            CtlSendMsg90(status, TEXT_FLAGS);
            SetColor(status, COLOR_ACTIVE);
        }
        // For an invited member this colour stays, as UpdateStatus returns before it reaches the
        // name.
        SetColor(name, member->rank == RANK_INVITED ? COLOR_INACTIVE : COLOR_ACTIVE);
        m_key = member->slot;
        // The tip gets the key by value, packed into the pointer, so m_key must be set first;
        // GuildMemberTip::OnCreate unpacks it.
        FrameSetTip(m_frameId, 0, GuildMemberTipProc, (const void*)(uintptr_t)m_key, 0);
        // Needs the children created above, since it fills them by child code.
        Set(member);
        FrameSubscribeMsg(m_frameId, GUILD_MSG_OWN_RANK);
    }

    // Links the child controls to the action flow: the menu's notifications go to FillMenu and
    // Choose, and the answer to the question either starts the pending action or drops it.
    void OnNotify(void* p1) override {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        if (n->childCode == GUILD_MEMBER_CHILD_MENU) {
            if (n->notifyId == UI_CTL_DROP_MENU_NOTIFY_FILL) FillMenu(n->frameId);
            else if (n->notifyId == UI_CTL_DROP_MENU_NOTIFY_CHOSEN) Choose((uint32_t)(uintptr_t)n->p1);
        } else if (n->childCode == GUILD_MEMBER_CHILD_CONFIRM) {
            if (n->notifyId == DLG_MSG_NOTIFY_YES) Start();
            else if (n->notifyId == DLG_MSG_NOTIFY_NO) m_pending = 0;
        }
    }

    void OnMouseDown(void* p1) override {
        const FrameMouseMsg* m = (const FrameMouseMsg*)p1;
        if (m->button != FRAME_BUTTON_LEFT || !(m->source & FRAME_POINTER_DOUBLE_CLICK)) return;
        const GuildCliMember* member = Lookup(m_key, "GuildMember");
        // A status of 0 is offline, so no conversation opens then. The broadcast carries name2,
        // the name the entry shows.
        if (member && member->status) FrameBroadcastMsg(GUILD_MSG_CONVERSATION, (void*)member->name2, nullptr);
    }

    // Compares the middle of the entry with that of frame 0. An entry from 600 to 800 in a width
    // of 1000 has its middle at 700, beyond 500, so its tip extends to the left.
    void OnPlaced(void*) override {
        MathRect rect, root;
        FrameGetRect(&rect, m_frameId);
        FrameGetRect(&root, 0);
        const bool right = (rect.x0 + rect.x1) / 2 > (root.x0 + root.x1) / 2;
        const MathVec2 offset = {0.0f, 0.0f};
        FrameSetTipPlacement(m_frameId, right ? TIP_PLACE_LEFT : TIP_PLACE_RIGHT, right ? TIP_ALIGN_LEFT : TIP_ALIGN_RIGHT,
                             &offset);
    }

    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        // Layout shrinks the rectangle it is given, so it gets a fresh local one on each call.
        MathRect rect = {0.0f, 0.0f, m->clientW, m->clientH};
        Layout(&rect, nullptr);
    }

    void OnMeasure(void* p1) override {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        // The result pointer doubles as Layout's mode switch: a null one would place the children
        // instead of measuring them.
        if (!m->result) return;
        MathRect rect = {0.0f, 0.0f, m->availW, m->availH};
        Layout(&rect, m->result);
    }

    void Msg(uint32_t msgId, void* p1, void* p2) {
        switch (msgId) {
            // Answers from the cached status without a roster lookup. An entry without a status
            // text answers 0, as UpdateStatus never stores one for it.
            case GUILD_MEMBER_MSG_GET_STATUS:
                ASSERT_TEXT(p2, "guildStatus");
                *(uint32_t*)p2 = m_status;
                return;
            case GUILD_MEMBER_MSG_SET: Set((const GuildCliMember*)p1); return;
            case GUILD_MEMBER_MSG_TICK:
                // The sender supplies the time in p1. As forced is false, a tick that changes
                // nothing visible leaves the texts alone.
                if (const GuildCliMember* member = Lookup(m_key, "GuildMember"))
                    UpdateStatus(member, (uint32_t)(uintptr_t)p1, false);
                return;
            case GUILD_MSG_OWN_RANK:
                // The player's own rank takes part in the enabling rule, so the button can change
                // while the member stays the same.
                if (const GuildCliMember* member = Lookup(m_key, "GuildMember")) UpdateMenuButton(member);
                return;
            default: return;
        }
    }

private:
    // The entry may be given another member than before, so the status update is forced: a
    // comparison with the previous member's values could leave the old text standing.
    void Set(const GuildCliMember* member) {
        ASSERT_TEXT(member, "member");
        m_key = member->slot;
        CtlTextSetText(FrameGetChild(m_frameId, GUILD_MEMBER_CHILD_NAME), member->name2);
        UpdateMenuButton(member);
        UpdateStatus(member, TimeGetMs(), true);
    }

    bool IsSelf(const GuildCliMember* member) const {
        // The player is recognised by name2 matching the client's own text; StrCmp gives 0 on a
        // match. With no own text, no entry counts as the player.
        const char16_t* own = GuildCliGetOwnGuildText();
        return own && !StrCmp(member->name2, own);
    }

    // Enables the button when the menu may have something to offer, so the rule has to follow
    // GuildMemberBuildMenu. With own rank 4, an offline member of rank 3 enables it and another
    // offline one of rank 4 does not; an online member does at any rank.
    void UpdateMenuButton(const GuildCliMember* member) {
        const uint32_t own = GuildCliGetPlayerValue();
        const bool enabled = member->status || (own > RANK_MEMBER && own > member->rank) || IsSelf(member);
        FrameEnable(FrameGetChild(m_frameId, GUILD_MEMBER_CHILD_MENU), enabled);
    }

    // Brings the status text and both colours up to date, touching them only on a visible change.
    // While 5 minutes are shown, ticks leave the frames alone until the duration becomes 6.
    void UpdateStatus(const GuildCliMember* member, uint32_t now, bool forced) {
        const uint32_t status = FrameGetChild(m_frameId, GUILD_MEMBER_CHILD_STATUS);
        if (!status) return;
        bool changed = forced || member->status != m_status;
        // Stored after the comparison above and before the tests below, which rely on the new
        // value.
        m_status = member->status;
        const TimeDuration offline = GuildMemberOfflineDuration(member, now);
        if (forced || offline.unit != m_shown.unit || offline.count != m_shown.count) {
            m_shown = offline;
            // The duration is tracked for online members too, but their text does not show it, so
            // it asks for a new text only when offline.
            if (!m_status) changed = true;
        }
        if (!changed) return;
        const bool online = m_status != 0;
        CtlTextSetCodedText(status, online ? TextCode(GuildMemberStatusTextId(m_status)) : GuildMemberOfflineText(m_shown));
        SetColor(status, online ? COLOR_ACTIVE : COLOR_INACTIVE);
        SetColor(FrameGetChild(m_frameId, GUILD_MEMBER_CHILD_NAME), online ? COLOR_ACTIVE : COLOR_INACTIVE);
    }

    // An alliance holding just the own guild does not count, so that entry is passed over. A null
    // argument starts the enumeration, and each entry leads to the next.
    bool LeadsAllianceWithOthers() const {
        if (!GuildCliIsAllianceLeader()) return false;
        const uint32_t own = GuildCliGetOwnGuildId();
        for (const GuildCliAllianceEntry* e = GuildCliAllianceEnum(nullptr); e; e = GuildCliAllianceEnum(e))
            if (e->guildId != own) return true;
        return false;
    }

    void FillMenu(uint32_t menu) {
        const GuildCliMember* member = Lookup(m_key, "GuildMember");
        if (!member) return;
        // Filled by position, so the order must match the fields of GuildMenuState.
        GuildMenuState state = {IsSelf(member), GuildCliGetPlayerValue(), member->rank, member->status != 0, false,
                                GuildCliCountOfficers()};
        // GuildMemberBuildMenu reads this only for the leader's own entry, so the walk through the
        // alliance is spared otherwise.
        if (state.self && state.ownRank == RANK_LEADER) state.leadsAllianceWithOthers = LeadsAllianceWithOthers();
        GuildMenuEntry entries[GUILD_MENU_ENTRIES];
        const uint32_t count = GuildMemberBuildMenu(&state, entries);
        const char16_t* guildName = GuildCliGetGuildName(0);
        for (uint32_t i = 0; i < count; ++i) {
            const GuildMenuEntry& e = entries[i];
            if (e.separatorBefore) FrameSendMsg(menu, UI_CTL_DROP_MENU_MSG_ADD_SEPARATOR, nullptr, nullptr);
            // TRANSACTION_GUILD_LEAVE_LAST is about the guild and takes its name; other named
            // entries take the character's.
            const char16_t* text = !e.named ? TextCode(e.text)
                                   : Named(e.text, e.action == TRANSACTION_GUILD_LEAVE_LAST ? guildName : member->name2);
            // The action travels in the record and comes back to Choose when the entry is picked.
            UiCtlDropMenuEntryRecord record = {e.action, {GuildMemberMenuEntryProc, nullptr, nullptr, text}};
            FrameSendMsg(menu, e.enabled ? UI_CTL_DROP_MENU_MSG_ADD : UI_CTL_DROP_MENU_MSG_ADD_DISABLED, &record, nullptr);
        }
    }

    // Opens a conversation directly, but stores a transaction in m_pending and asks first if it
    // has a question. Each transaction GuildMemberBuildMenu offers has one in the CONFIRMS table.
    void Choose(uint32_t action) {
        const GuildCliMember* member = Lookup(m_key, "GuildMember");
        if (!member) return;
        if (action == GUILD_ACTION_CONVERSATION) {
            // The member may have gone offline since the menu was filled, so the status is tested
            // again.
            if (member->status) FrameBroadcastMsg(GUILD_MSG_CONVERSATION, (void*)member->name2, nullptr);
            return;
        }
        // Set before Start can run, since Start takes the action from here and not as an argument.
        m_pending = action;
        bool named = false;
        const uint32_t text = GuildMemberConfirmText(action, &named);
        if (!text) return Start();
        // Clears away a question still open from an earlier choice; its Yes would otherwise start
        // the action just stored.
        FrameDestroy(FrameGetChild(m_frameId, GUILD_MEMBER_CHILD_CONFIRM));
        const char16_t* question = named ? Named(text, member->name2) : TextCode(text);
        const uint32_t box =
            FrameCreate(m_frameId, CONFIRM_STYLE, GUILD_MEMBER_CHILD_CONFIRM, UiCtlMsgBoxProc, (void*)question, nullptr);
        FramePushClass(box, UiCtlDlgProc, 0);
        FrameSendMsg(box, DLG_MSG_SET_YES_TEXT, (void*)TextCode(TEXT_YES), nullptr);
        FrameSendMsg(box, DLG_MSG_SET_NO_TEXT, (void*)TextCode(TEXT_NO), nullptr);
    }

    void Start() {
        // Taken and cleared first, so a second Yes finds 0 and does nothing.
        const uint32_t action = m_pending;
        m_pending = 0;
        if (!action) return;
        // Leaving concerns the player's guild, so it needs no lookup and goes ahead even when the
        // entry's record is gone.
        if (action == TRANSACTION_GUILD_LEAVE_LAST || action == TRANSACTION_GUILD_LEAVE) {
            GuildTransactionBegin(action, 0, GuildCliGetGuildName(0));
            return;
        }
        // Looked up again because the roster can change while the question is open; the action is
        // dropped if the member has left. The question shows name2, but the transaction goes by
        // name.
        const GuildCliMember* member = Lookup(m_key, "GuildMember");
        if (member) GuildTransactionBegin(action, (uintptr_t)member->name, member->name);
    }

    // One sequence serves both modes: with occupied set the children are measured into it,
    // otherwise they are placed. Sharing it keeps the measured size in step with the later
    // placement. The steps work on the same rect in turn, so the name must come last to get what
    // the menu and the status leave.
    void Layout(MathRect* rect, MathVec2* occupied) {
        auto place = [&](uint32_t child, uint32_t flags, FrameMarginsParams* params) {
            const uint32_t frame = FrameGetChild(m_frameId, child);
            if (!frame) return false;
            if (occupied) FrameMeasureMargins(frame, flags, rect, occupied, params);
            else FrameSetMargins(frame, flags, rect, params);
            return true;
        };
        auto inset = [&](float by, uint32_t edges) {
            if (occupied) FrameInsetMarginsMeasure(by, edges, rect, occupied);
            else FrameInsetMargins(by, edges, rect);
        };
        place(GUILD_MEMBER_CHILD_MENU, PLACE_MENU, nullptr);
        inset(MENU_INSET, FRAME_PLACE_LEFT);
        FrameMarginsParams wide = {FrameMarginsParams::INPUT_MIN_WIDTH, STATUS_MIN_WIDTH, 0, 0, 0, 0, 0};
        // Without a status text this inset is skipped too, which leaves the name that room.
        if (place(GUILD_MEMBER_CHILD_STATUS, PLACE_STATUS, &wide)) inset(STATUS_INSET, FRAME_PLACE_RIGHT);
        place(GUILD_MEMBER_CHILD_NAME, PLACE_NAME, nullptr);
    }

    // Slot of the member shown; later lookups go through it.
    uint32_t m_key = 0;
    // Duration from the latest update, against which UpdateStatus compares the next one.
    TimeDuration m_shown = {0, 0};
    uint32_t m_status = 0;
    // Action waiting for its answer; 0 means none.
    uint32_t m_pending = 0;
};

// --- The tooltip -----------------------------------------------------------------------------

enum : uint32_t { TIP_TITLE, TIP_MEMBER_NAME, TIP_DATE, TIP_THIRD_NAME, TIP_NOTE, TIP_SEEN, TIP_LINES };

// The tip for one member. OnCreate builds the lines that suit the rank, Refresh fills those that
// can change, and Stack arranges the ones shown.
class GuildMemberTip : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override {
        ASSERT_TEXT(p1, "msg.createParam");
        // Undoes the packing in GuildMember::OnCreate: the parameter's value is the key itself and
        // not an address.
        m_key = (uint32_t)(uintptr_t) * (void* const*)p1;
        const GuildCliMember* member = GuildCliGetMemberBySlot(m_key);
        FrameCreate(m_frameId, PART_STYLE, TIP_TITLE, UiCtlTitleTextProc, nullptr, nullptr);
        // The member can be gone by the time the tip is built. The tip then hides before it
        // subscribes or starts a timer.
        if (!member) return Vanish();
        // For ranks 1 and 2 the date is labelled as the invitation's and there is no note or
        // last-seen line; from rank 3 on it is the joining date.
        const bool joined = member->rank != RANK_INVITED && member->rank != RANK_GUEST;
        const char16_t* date = ConstTimeFormatDate(OsTimeFromDayMinute(member->memberValue2), DATE_SHORT);
        Line(TIP_MEMBER_NAME, Named(TEXT_TIP_MEMBER, member->name));
        Line(TIP_DATE, TextCodeFormat(joined ? TEXT_TIP_JOINED : TEXT_TIP_INVITED, TEXT_PARAM_CODED1, date, TEXT_PARAM_END));
        Line(TIP_THIRD_NAME, Named(TEXT_TIP_THIRD, member->name3));
        if (joined) {
            // These two are created empty; Refresh finds them by child code and fills them.
            Line(TIP_NOTE, nullptr);
            Line(TIP_SEEN, nullptr);
        }
        Refresh();
        FrameSubscribeMsg(m_frameId, GUILD_MSG_MEMBER_CHANGED);
    }

    void OnTimer(void*) override { Refresh(); }

    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        MathRect rect = {0.0f, 0.0f, m->clientW, m->clientH};
        Stack(&rect, nullptr);
    }

    void OnMeasure(void* p1) override {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (!m->result) return;
        MathRect rect = {0.0f, 0.0f, m->availW, m->availH};
        Stack(&rect, m->result);
    }

    // The notification's name field is read as a pointer to the member record, whose slot tells
    // whether the change concerns this tip.
    void OnMemberChanged(const void* p1) {
        const GuildCliMemberNote* note = (const GuildCliMemberNote*)p1;
        if (!note || !note->name || ((const GuildCliMember*)note->name)->slot != m_key) return;
        Refresh();
    }

    void Refresh() {
        const GuildCliMember* member = Lookup(m_key, "GuildMemberTip");
        if (!member) return Vanish();
        CtlTextSetCodedText(FrameGetChild(m_frameId, TIP_TITLE), Named(TEXT_TIP_TITLE, member->name2));
        // When both names are equal this line would only repeat the title, so it is hidden.
        FrameShow(FrameGetChild(m_frameId, TIP_MEMBER_NAME), StrCmp(member->name2, member->name) != 0);
        // Missing for invited members and guests. An empty note is hidden so that Stack leaves no
        // gap for it.
        if (const uint32_t note = FrameGetChild(m_frameId, TIP_NOTE)) {
            FrameShow(note, member->text[0] != 0);
            CtlTextSetText(note, member->text);
        }
        if (const uint32_t seen = FrameGetChild(m_frameId, TIP_SEEN)) {
            if (member->memberValue1) {
                // memberValue1 holds minutes counted up to statusTime. With 5 there and 90000 ms
                // since, the result is 90 + 300 = 390 seconds.
                const uint32_t seconds = (TimeGetMs() - member->statusTime) / 1000 + member->memberValue1 * 60;
                // The status gets a buffer of its own, so it stays intact while the elapsed time
                // and the whole line are formatted.
                Array<char16_t> statusText;
                TextCodeToBuffer(&statusText, GuildMemberStatusTextId(member->status));
                CtlTextSetCodedText(seen, TextCodeFormat(TEXT_TIP_SEEN, TEXT_PARAM_CODED1, statusText.Ptr(), TEXT_PARAM_CODED2,
                                                         ConstTimeFormatElapsed(seconds), TEXT_PARAM_END));
            } else {
                Array<char16_t> statusText;
                TextCodeToBuffer(&statusText, GuildMemberStatusTextId(member->status));
                CtlTextSetCodedText(seen, TextCodeFormat(TEXT_TIP_STATUS, TEXT_PARAM_CODED1, statusText.Ptr(), TEXT_PARAM_END));
            }
        }
        // Set anew by each refresh, so the elapsed time keeps moving while the tip is up.
        FrameSetTimer(m_frameId, TIP_TIMER, TIP_REFRESH_SECONDS);
        // Lines may have appeared, vanished or changed length, so the tip has to be laid out
        // again.
        FrameInvalidateLayout(m_frameId);
    }

private:
    void Line(uint32_t child, const char16_t* coded) {
        const uint32_t line = FrameCreate(m_frameId, PART_STYLE, child, CtlTextProc, nullptr, nullptr);
        if (coded) CtlTextSetCodedText(line, coded);
    }

    // The member left the roster while its tip is up: nothing true is left to show.
    void Vanish() {
        FrameKillTimer(m_frameId, TIP_TIMER);
        FrameShow(m_frameId, false);
    }

    // Lays out the shown lines from top to bottom. Each line but the title has 2 above and 2
    // below, so neighbours stand 4 apart and the first line after the title 2. Both branches must
    // make the same insets in the same order, or the measured height would not fit the placed
    // lines.
    void Stack(MathRect* rect, MathVec2* occupied) {
        const float line = FrameGetFontHeight(m_frameId);
        for (uint32_t child = TIP_TITLE; child < TIP_LINES; ++child) {
            const uint32_t frame = FrameGetChild(m_frameId, child);
            // A hidden line takes no space; with the member name hidden, its extra gap goes as
            // well.
            if (!frame || !FrameIsShown(frame)) continue;
            if (occupied) {
                FrameInsetMarginsMeasure(child == TIP_TITLE ? 0.0f : 2.0f, FRAME_PLACE_TOP, rect, occupied);
                FrameMeasureMargins(frame, 0x114, rect, occupied, nullptr);
                FrameInsetMarginsMeasure(child == TIP_TITLE ? 0.0f : 2.0f, FRAME_PLACE_TOP, rect, occupied);
                // One line height sets the names apart from the details below.
                if (child == TIP_MEMBER_NAME) FrameInsetMarginsMeasure(line, FRAME_PLACE_TOP, rect, occupied);
            } else {
                FrameInsetMargins(child == TIP_TITLE ? 0.0f : 2.0f, FRAME_PLACE_TOP, rect);
                FrameSetMargins(frame, 0x130, rect, nullptr);
                FrameInsetMargins(child == TIP_TITLE ? 0.0f : 2.0f, FRAME_PLACE_TOP, rect);
                if (child == TIP_MEMBER_NAME) FrameInsetMargins(line, FRAME_PLACE_TOP, rect);
            }
        }
    }

    uint32_t m_key = 0;
};

}  // namespace

// Hands the entry's own messages to Msg and the rest to UiCtlInstance. The test of hdr->param
// keeps Msg from being called when there is no instance.
void GuildMemberProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case GUILD_MEMBER_MSG_GET_STATUS:
        case GUILD_MEMBER_MSG_SET:
        case GUILD_MEMBER_MSG_TICK:
        case GUILD_MSG_OWN_RANK:
            if (hdr->param && *hdr->param) static_cast<GuildMember*>(UiCtlInstanceGet(hdr))->Msg(hdr->msgId, p1, p2);
            return;
        default: UiCtlInstance<GuildMember>(hdr, p1, p2); return;
    }
}

// Catches the member change that OnCreate subscribed to, which counts only while an instance
// exists; the rest takes the usual control path.
void GuildMemberTipProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == GUILD_MSG_MEMBER_CHANGED) {
        if (hdr->param && *hdr->param) static_cast<GuildMemberTip*>(UiCtlInstanceGet(hdr))->OnMemberChanged(p1);
        return;
    }
    UiCtlInstance<GuildMemberTip>(hdr, p1, p2);
}
