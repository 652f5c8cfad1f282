/*
 * Shows invitations the player has received and lets the player send new ones. The incoming page
 * holds one list per invitation kind, and each list fills itself from the guild client, then
 * follows its messages to add, remove and unlock entries. Accepting or declining starts a
 * transaction whose id is stored in the item's user data until a refusal clears it. The invite box
 * works the other way round: it reads a name, asks the rules for the next step, and either sends,
 * asks for confirmation or reports missing gold.
 */
#include "Game/Ui/Game/Guild/GuildInvite.h"

#include "Base/Os/Win32/OsTime.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Base/Rtl/Time.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Dialog/DlgMsg.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstTime.h"
#include "Game/Guild/Cli/GuildCli.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlAddBtn.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "Game/Ui/Controls/UiCtlEdit.h"
#include "Game/Ui/Controls/UiCtlMsgBox.h"
#include "Game/Ui/Controls/UiCtlPanel.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Game/Guild/Guild.h"
#include "Game/Ui/Game/Guild/GuildInviteRules.h"
#include "Game/Ui/Game/Guild/GuildPages.h"
#include "Game/Ui/Game/Guild/GuildRoster.h"
#include "Game/Ui/Game/Guild/GuildTransaction.h"
#include "Game/Ui/UiError.h"

namespace {

// The own rank at which alliance invitations can be answered; UpdateButtons compares for equality.
constexpr uint32_t RANK_LEADER = 5;
constexpr uint32_t NOTIFY_CLICK = 7;
constexpr uint32_t NOTIFY_SELECT = CTL_FRAME_LIST_ITEM_NOTIFY_SELECT, NOTIFY_ACTIVATE = 9;  // an item's
constexpr uint32_t TEXT_YES = 25, TEXT_NO = 26;
constexpr uint32_t COLOR_ACTIVE = 0xFFFFEAB8, COLOR_NORMAL = 0xFFF0F0F0;
constexpr uint32_t DATE_SHORT = 1;
constexpr uint32_t TEXT_STYLE_SMALL = 2;
constexpr uint32_t TEXT_FLAGS = 16;
constexpr uint32_t CONFIRM_STYLE = 0x254030;

// --- One invitation --------------------------------------------------------------------------

constexpr uint32_t TEXT_GUILD = 510;    // {7: name, 8: tag}
constexpr uint32_t TEXT_INVITER = 522;  // {7: inviter, 11: date}
// The label shows whole minutes, so a refresh every half minute keeps it from lagging by much more
// than that.
constexpr float TIME_REFRESH_SECONDS = 30.0f;
constexpr uint32_t TIME_TIMER = 0;

// The message carries the address of this function's own parameter, which is valid only until the
// send returns.
void SetColor(uint32_t frame, uint32_t color) { CtlSendMsg89(frame, (uintptr_t)&color); }

// A copy of a scratch coded text that outlives the next text built.
void Keep(Array<char16_t>* out, const char16_t* coded) {
    // Null is treated as an empty text and still yields a terminated buffer. Three characters give
    // a count of 4, the last being the terminator.
    const uint32_t length = coded ? StrLen(coded) : 0;
    out->SetCount(length + 1);
    for (uint32_t i = 0; i < length; ++i) (*out)[i] = coded[i];
    (*out)[length] = 0;
}

// One row of an invitation list. It reports presses to the list and is coloured by it through
// Select; guest invitations also carry a countdown.
class GuildInvitation : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override {
        const GuildCliInvite* invite = p1 ? *(const GuildCliInvite* const*)p1 : nullptr;
        ASSERT_TEXT(invite, "invite");
        // Only the slot is kept, not the record, because the client can drop the invitation before
        // this frame is gone. UpdateTime looks it up afresh each time.
        m_key = invite->slot;
        const uint32_t guild = FrameCreate(m_frameId, 0x80000, GUILD_INVITATION_CHILD_GUILD, CtlTextProc,
                                           (void*)TextCodeFormat(TEXT_GUILD, TEXT_PARAM_STR1, invite->guildName,
                                                                 TEXT_PARAM_STR2, invite->guildTag, TEXT_PARAM_END),
                                           u"TxtGuild");
        CtlSendMsg90(guild, TEXT_FLAGS);
        SetColor(guild, COLOR_NORMAL);
        // The date has to be copied before the inviter line is formatted, as that line is itself a
        // newly built text.
        Array<char16_t> date;
        Keep(&date, ConstTimeFormatDate(OsTimeFromDayMinute(invite->value1), DATE_SHORT));
        const uint32_t inviter = FrameCreate(m_frameId, 0x80000, GUILD_INVITATION_CHILD_INVITER, CtlTextProc,
                                             (void*)TextCodeFormat(TEXT_INVITER, TEXT_PARAM_STR1, invite->sender,
                                                                   TEXT_PARAM_CODED2, date.Ptr(), TEXT_PARAM_END),
                                             u"TxtInviter");
        FrameSetTextStyle(inviter, TEXT_STYLE_SMALL);
        if (invite->kind == GUILD_INVITE_GUEST) {
            const uint32_t time = FrameCreate(m_frameId, 0x88000, GUILD_INVITATION_CHILD_TIME, CtlTextProc, nullptr, u"TxtTime");
            FrameSetTextStyle(time, TEXT_STYLE_SMALL);
            // Forced, because m_left starts at 0 hours 0 minutes. An invitation with exactly that
            // left would otherwise look unchanged and its label would stay empty.
            UpdateTime(true);
            FrameSetTimer(m_frameId, TIME_TIMER, TIME_REFRESH_SECONDS);
        }
        FrameApplyForm(m_frameId, u"GuildInvitation");
    }

    void OnTimer(void*) override {
        UpdateTime(false);
        // Armed again after each tick, even when the invitation was not found, so the refresh goes
        // on until the frame ends.
        FrameSetTimer(m_frameId, TIME_TIMER, TIME_REFRESH_SECONDS);
    }

    void OnMouseDown(void* p1) override {
        const FrameMouseMsg* m = (const FrameMouseMsg*)p1;
        if (m->button != FRAME_BUTTON_LEFT) return;
        // A double click sends only the activation. The list then acts on its current selection,
        // which the first press of the pair asked for.
        FrameNotifyParent(m_frameId, (m->source & FRAME_POINTER_DOUBLE_CLICK) ? NOTIFY_ACTIVATE : NOTIFY_SELECT,
                          nullptr, nullptr);
    }

    void Select(bool selected) {
        SetColor(FrameGetChild(m_frameId, GUILD_INVITATION_CHILD_GUILD), selected ? COLOR_ACTIVE : COLOR_NORMAL);
    }

private:
    void UpdateTime(bool forced) {
        const GuildCliInvite* invite = GuildCliGetInvite(m_key);
        if (!invite) return;  // its removal is on its way
        const GuildInviteTimeLeft left = GuildInviteGetTimeLeft(invite, TimeGetMs());
        // The text is rebuilt only when the visible value changes: going from 2 h 5 min to 2 h 4
        // min sets it, while a second tick within the same minute does nothing.
        if (!forced && left.hours == m_left.hours && left.minutes == m_left.minutes) return;
        m_left = left;
        CtlTextSetCodedText(FrameGetChild(m_frameId, GUILD_INVITATION_CHILD_TIME), GuildInviteTimeText(left));
    }

    uint32_t m_key = 0;
    GuildInviteTimeLeft m_left = {};
};

// --- A list of invitations -------------------------------------------------------------------

struct ListKind {
    // Text ids of the list's title and of its accept button.
    uint32_t header, accept;
};
// Indexed by the invitation kind, so the rows must stay in the order of the GUILD_INVITE values.
// Kind 1, for example, takes title 530 and accept text 518.
constexpr ListKind LIST_KINDS[GUILD_INVITE_KINDS] = {{517, 528}, {530, 518}, {27727, 528}};
constexpr uint32_t TEXT_DECLINE = 529;
constexpr uint32_t LIST_STYLE = 0x18000;
// A message added here also needs a case in GuildInvitationListProc, which routes it, and one in
// OnGuildMsg, which handles it.
constexpr uint32_t LIST_MSGS[] = {GUILD_MSG_OWN_RANK, GUILD_MSG_INVITE_ADDED, GUILD_MSG_INVITE_REMOVED,
                                  GUILD_MSG_TRANSACTION_RESULT};

// The invitations of one kind with their accept and decline buttons. Items are keyed by invitation
// slot, and an item's user data holds the id of the transaction answering it, or 0 when it is
// free.
class GuildInvitationList : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override {
        m_kind = p1 ? (uint32_t)(uintptr_t) * (void* const*)p1 : 0;
        // Guards the LIST_KINDS lookups that follow. A missing create parameter counts as kind 0.
        ASSERT(m_kind < GUILD_INVITE_KINDS);
        FrameCreate(m_frameId, 0xA0000, GUILD_INVITATIONS_CHILD_HEADER, UiCtlTitleTextProc,
                    (void*)TextCode(LIST_KINDS[m_kind].header), u"TxtHeader");
        // The list is the page of a scrolling view, so the child with the LIST code is the view;
        // List() steps through to the list itself.
        CtlViewFrameDesc page = {LIST_STYLE, CtlFrameListSelectProc, nullptr};
        const uint32_t list = FrameCreate(m_frameId, 0x20000, GUILD_INVITATIONS_CHILD_LIST, UiCtlViewProc, &page, u"ListInvites");
        FramePushClass(list, UiCtlFrameArtProc, 0);
        FrameCreate(m_frameId, 0x40000, GUILD_INVITATIONS_CHILD_ACCEPT, UiCtlBtnProc,
                    (void*)TextCode(LIST_KINDS[m_kind].accept), u"BtnAccept");
        FrameCreate(m_frameId, 0x40000, GUILD_INVITATIONS_CHILD_DECLINE, UiCtlBtnProc, (void*)TextCode(TEXT_DECLINE),
                    u"BtnDecline");
        for (uint32_t msg : LIST_MSGS) FrameSubscribeMsg(m_frameId, msg);
        uint32_t cursor = 0;
        while (const GuildCliInvite* invite = GuildCliEnumInvites(&cursor)) Add(invite);
        // Add refreshes the buttons too, but it returns early for other kinds, so a list that
        // stays empty still needs this call.
        UpdateButtons();
    }

    void OnNotify(void* p1) override {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        switch (n->childCode) {
            case GUILD_INVITATIONS_CHILD_LIST:
                if (n->notifyId == CTL_FRAME_LIST_NOTIFY_ITEM) {
                    const FrameNotifyMsg* item = (const FrameNotifyMsg*)n->p1;
                    // Activating an entry goes through the accept button, so a double click can do
                    // no more than the button currently allows.
                    if (item && item->notifyId == NOTIFY_ACTIVATE) Click(GUILD_INVITATIONS_CHILD_ACCEPT);
                } else if (n->notifyId == CTL_FRAME_LIST_NOTIFY_DESELECTED || n->notifyId == CTL_FRAME_LIST_NOTIFY_SELECTED) {
                    UpdateButtons();
                }
                return;
            case GUILD_INVITATIONS_CHILD_ACCEPT:
                if (n->notifyId == NOTIFY_CLICK) Accept();
                return;
            case GUILD_INVITATIONS_CHILD_DECLINE:
                if (n->notifyId == NOTIFY_CLICK) Decline();
                return;
            default: return;
        }
    }

    void OnGuildMsg(uint32_t msgId, const void* p1) {
        switch (msgId) {
            case GUILD_MSG_OWN_RANK: UpdateButtons(); return;
            case GUILD_MSG_INVITE_ADDED:
                ASSERT_TEXT(p1, "msg.data");
                if (((const GuildCliInvite*)p1)->kind == m_kind) Add((const GuildCliInvite*)p1);
                return;
            case GUILD_MSG_INVITE_REMOVED: {
                const uint32_t key = *(const uint32_t*)p1;
                if (CtlFrameListGetItemFrameId(List(), key)) VnQuantitySetMax(List(), key);
                UpdateButtons();
                return;
            }
            case GUILD_MSG_TRANSACTION_RESULT: {
                const GuildTransactionResult* result = (const GuildTransactionResult*)p1;
                // Code 0 is not a refusal: the pending id and the item's mark stay set, and the
                // accept button stays disabled with them.
                if (!result->code) return;
                // A refused answer frees its invitation and the accept button again.
                if (result->transactionId == m_pendingAccept) m_pendingAccept = 0;
                // All items are searched because a decline's id is recorded nowhere but in its
                // item's user data.
                for (uint32_t item = FrameGetRelated(List(), FRAME_RELATION_CHILD_FIRST, 0); item;
                     item = FrameGetRelated(List(), FRAME_RELATION_CHILD_NEXT, item))
                    if (FrameGetUserData(item) == result->transactionId) FrameSetUserData(item, 0);
                UpdateButtons();
                return;
            }
            default: return;
        }
    }

private:
    uint32_t List() const { return CtlViewGetPage(FrameGetChild(m_frameId, GUILD_INVITATIONS_CHILD_LIST)); }
    uint32_t Button(uint32_t code) const { return FrameGetChild(m_frameId, code); }

    void Add(const GuildCliInvite* invite) {
        // Both the first enumeration and later messages end here, so other kinds and slots already
        // listed are dropped.
        if (invite->kind != m_kind || CtlFrameListGetItemFrameId(List(), invite->slot)) return;
        CtlFrameListAddItem(List(), 0, invite->slot, GuildInvitationProc, (void*)invite);
        UpdateButtons();
    }

    // The selected item's frame, or 0.
    uint32_t Selected(uint32_t* key) const {
        // Without a selection the result is 0 and *key is left as it was.
        uint32_t code = 0;
        if (!CtlFrameListGetSelection(List(), &code)) return 0;
        if (key) *key = code;
        return CtlFrameListGetItemFrameId(List(), code);
    }

    void UpdateButtons() {
        const uint32_t rank = GuildCliGetPlayerValue();
        // Member invitations can always be answered both ways, and alliance invitations only at
        // rank 5. Guest invitations are never declined and can be accepted only while
        // GuildIsAllianceRegion holds.
        const bool decline = m_kind == GUILD_INVITE_MEMBER || (m_kind == GUILD_INVITE_ALLIANCE && rank == RANK_LEADER);
        const bool accept = m_kind == GUILD_INVITE_MEMBER || (m_kind == GUILD_INVITE_ALLIANCE && rank == RANK_LEADER) ||
                            (m_kind == GUILD_INVITE_GUEST && GuildIsAllianceRegion());
        const uint32_t item = Selected(nullptr);
        // A selected item whose transaction is still open counts as not free, so the same
        // invitation cannot be answered twice.
        const bool free = item && !FrameGetUserData(item);
        FrameShow(Button(GUILD_INVITATIONS_CHILD_ACCEPT), accept);
        // One pending accept blocks accepting for the whole list, whichever item is selected.
        // Declining is blocked only for the item already being answered, so several declines can
        // run side by side.
        FrameEnable(Button(GUILD_INVITATIONS_CHILD_ACCEPT), accept && free && !m_pendingAccept);
        FrameShow(Button(GUILD_INVITATIONS_CHILD_DECLINE), decline);
        FrameEnable(Button(GUILD_INVITATIONS_CHILD_DECLINE), decline && free);
        FrameApplyForm(m_frameId, decline  ? u"GuildInvitationList-AcceptDecline"
                                  : accept ? u"GuildInvitationList-Accept"
                                           : u"GuildInvitationList");
    }

    void Click(uint32_t code) {
        // The enabled state set by UpdateButtons is the only test made here; a disabled button
        // swallows the request.
        if (FrameIsEnabled(Button(code))) CtlSendMsg85(Button(code));
    }

    void Accept() {
        // Holds because UpdateButtons disables the accept button while an id is pending. A new way
        // into Accept must check the button first, as Click does.
        ASSERT_TEXT(!m_pendingAccept, "!m_acceptTransactionId");
        uint32_t key = 0;
        if (const uint32_t item = Selected(&key)) {
            const GuildCliInvite* invite = GuildCliGetInvite(key);
            ASSERT_TEXT(invite, "invite");
            // A guest invitation opens no transaction. It broadcasts a travel request with the
            // invitation's guid, leaves the item unmarked, and so can be accepted again.
            if (invite->kind == GUILD_INVITE_GUEST) {
                FrameBroadcastMsg(GUILD_MSG_HALL_TRAVEL, (void*)GuildCliGetInviteGuid(key), nullptr);
            } else {
                const uint32_t type = m_kind == GUILD_INVITE_MEMBER ? TRANSACTION_MEMBER_INVITE_ACCEPT
                                                                    : TRANSACTION_ALLIANCE_INVITE_ACCEPT;
                m_pendingAccept = GuildTransactionBegin(type, key, invite->guildName);
                // Starting the transaction may already have ended the item's frame, so it is
                // checked before the id is stored in it.
                if (FrameIsValid(item)) FrameSetUserData(item, m_pendingAccept);
            }
        }
        UpdateButtons();
    }

    // Unlike Accept, this keeps no id in the list itself; the mark on the item alone locks it
    // until a refusal clears it. Guest lists never get here, since their decline button is hidden
    // and disabled.
    void Decline() {
        uint32_t key = 0;
        if (const uint32_t item = Selected(&key)) {
            const GuildCliInvite* invite = GuildCliGetInvite(key);
            ASSERT_TEXT(invite, "invite");
            const uint32_t type =
                m_kind == GUILD_INVITE_MEMBER ? TRANSACTION_MEMBER_INVITE_DECLINE : TRANSACTION_ALLIANCE_INVITE_DECLINE;
            const uint32_t id = GuildTransactionBegin(type, key, invite->guildName);
            if (FrameIsValid(item)) FrameSetUserData(item, id);
        }
        UpdateButtons();
    }

    uint32_t m_kind = 0;
    uint32_t m_pendingAccept = 0;
};

// --- The invite box --------------------------------------------------------------------------

constexpr uint32_t EDIT_STYLE = 0x92E000;
// Draws the cost in boxes made from now on. While it is null, a box is made without the gold
// child.
FrameProc s_goldProc = nullptr;
constexpr uint32_t GOLD_MISSING_TEXT_PARAM = TEXT_PARAM_CODED1;

// A name field with an add button. The row for m_type supplies the length limit, cost, texts and
// transaction, so the different invite types share all the code here.
class GuildInviteEdit : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override {
        m_type = p1 ? (uint32_t)(uintptr_t) * (void* const*)p1 : 0;
        const GuildInviteRow* row = GuildInviteGetRow(m_type);
        const uint32_t button =
            FrameCreate(m_frameId, 0, GUILD_INVITE_EDIT_CHILD_BUTTON, UiCtlAddBtnProc, nullptr, u"BtnInvite");
        // Starts disabled because the field is empty; each later change of the text decides it
        // anew.
        FrameEnable(button, false);
        const uint32_t edit = FrameCreate(m_frameId, EDIT_STYLE, GUILD_INVITE_EDIT_CHILD_EDIT, UiCtlEditProc, nullptr, u"EditInvite");
        FrameSendMsg(edit, CTL_EDIT_MSG_SET_MAX_CHARS, (void*)(uintptr_t)row->maxChars, nullptr);
        if (row->goldCost && s_goldProc) {
            const uint32_t gold =
                FrameCreate(m_frameId, GUILD_GOLD_STYLE, GUILD_INVITE_EDIT_CHILD_GOLD, s_goldProc, nullptr, u"Gold");
            FrameSendMsg(gold, GUILD_GOLD_MSG_SET_AMOUNT, (void*)(uintptr_t)row->goldCost, nullptr);
        }
        FrameApplyForm(m_frameId, row->goldCost ? u"GuildInviteEdit" : u"GuildInviteEdit-NoGold");
        FrameSetMouseFlags(m_frameId, 0, ~0u);
    }

    void OnNotify(void* p1) override {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        switch (n->childCode) {
            case GUILD_INVITE_EDIT_CHILD_EDIT:
                if (n->notifyId == CTL_EDIT_NOTIFY_CHANGED) {
                    FrameEnable(Child(GUILD_INVITE_EDIT_CHILD_BUTTON), HasName());
                } else if (n->notifyId == CTL_EDIT_NOTIFY_ENTER) {
                    // Enter presses the button instead of calling Invite, so an empty name is
                    // stopped by the same enabled state.
                    if (FrameIsEnabled(Child(GUILD_INVITE_EDIT_CHILD_BUTTON))) CtlSendMsg85(Child(GUILD_INVITE_EDIT_CHILD_BUTTON));
                }
                return;
            case GUILD_INVITE_EDIT_CHILD_BUTTON:
                if (n->notifyId == NOTIFY_CLICK) Invite();
                return;
            case GUILD_INVITE_EDIT_CHILD_CONFIRM:
                if (n->notifyId == DLG_MSG_NOTIFY_YES) Send();
                return;
            default: return;
        }
    }

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }

    // The typed name, at most the row's characters, terminated.
    void Name(Array<char16_t>* name) const {
        const GuildInviteRow* row = GuildInviteGetRow(m_type);
        name->SetCount(row->maxChars);
        CtlEditGetText(Child(GUILD_INVITE_EDIT_CHILD_EDIT), row->maxChars, name->Ptr());
    }
    bool HasName() const {
        Array<char16_t> name;
        Name(&name);
        // Only the first character is tested; nothing is trimmed here, so a lone space read from
        // the field counts as a name.
        return name[0] != 0;
    }

    void Invite() {
        // Boxes left from an earlier try go first, which frees their child codes and keeps an old
        // question from being answered for a new name.
        FrameDestroy(Child(GUILD_INVITE_EDIT_CHILD_ERROR));
        FrameDestroy(Child(GUILD_INVITE_EDIT_CHILD_CONFIRM));
        const GuildInviteRow* row = GuildInviteGetRow(m_type);
        const uint32_t gold = ItemCliGetGold();
        Array<char16_t> name, amount;
        Name(&name);
        switch (GuildInviteDecide(m_type, gold)) {
            case GUILD_INVITE_STEP_NO_GOLD: {
                // The shortfall, not the price: a cost of 100 with 30 gold reports 70. The
                // subtraction is unsigned and would wrap if gold exceeded the cost, so this step
                // must only be chosen when gold is short.
                Keep(&amount, ItemCliFormatValue(row->goldCost - gold, false));
                UiErrorBoxCreate(m_frameId, GUILD_INVITE_EDIT_CHILD_ERROR,
                                 TextCodeFormat(row->noGoldText, GOLD_MISSING_TEXT_PARAM, amount.Ptr(), TEXT_PARAM_STR2,
                                                name.Ptr(), TEXT_PARAM_END),
                                 false, false);
                return;
            }
            case GUILD_INVITE_STEP_SEND: Send(); return;
            case GUILD_INVITE_STEP_CONFIRM: {
                // Here the whole cost is shown, since the question is whether to spend it. The
                // answer comes back to OnNotify under the CONFIRM child code.
                Keep(&amount, ItemCliFormatValue(row->goldCost, false));
                const char16_t* question = TextCodeFormat(row->confirmText, GOLD_MISSING_TEXT_PARAM, amount.Ptr(),
                                                          TEXT_PARAM_STR2, name.Ptr(), TEXT_PARAM_END);
                const uint32_t box = FrameCreate(m_frameId, CONFIRM_STYLE, GUILD_INVITE_EDIT_CHILD_CONFIRM,
                                                 UiCtlMsgBoxProc, (void*)question, nullptr);
                FramePushClass(box, UiCtlDlgProc, 0);
                FrameSendMsg(box, DLG_MSG_SET_YES_TEXT, (void*)TextCode(TEXT_YES), nullptr);
                FrameSendMsg(box, DLG_MSG_SET_NO_TEXT, (void*)TextCode(TEXT_NO), nullptr);
                return;
            }
            default: return;
        }
    }

    // Reached straight from Invite or later from the confirmation's yes, so it reads the name from
    // the field itself instead of relying on the caller.
    void Send() {
        Array<char16_t> name;
        Name(&name);
        // The name serves as both the transaction's key and its display name. Both pointers refer
        // to the local array, which is gone once Send returns.
        GuildTransactionBegin(GuildInviteGetRow(m_type)->transaction, (uintptr_t)name.Ptr(), name.Ptr());
        CtlEditSetText(Child(GUILD_INVITE_EDIT_CHILD_EDIT), u"");
        // Disabled explicitly, so the button matches the emptied field without depending on a
        // change notification from setting the text.
        FrameEnable(Child(GUILD_INVITE_EDIT_CHILD_BUTTON), false);
    }

    uint32_t m_type = 0;
};

// --- The incoming invitations page -----------------------------------------------------------

constexpr uint32_t TEXT_CREATE_TITLE = 526, TEXT_CREATE = 527;
constexpr uint32_t CREATE_TITLE_TEXT_STYLE = 8;

// Guest invitations are listed for everybody. A player without a guild also gets the text about
// creating one and the list of membership invitations.
void GuildInviteIncomingCreate(uint32_t frame) {
    FrameCreate(frame, 0, GUILD_INCOMING_CHILD_GUEST, GuildInvitationListProc, (void*)(uintptr_t)GUILD_INVITE_GUEST,
                u"InviteGuest");
    // The form is chosen once, at creation. Joining or leaving a guild changes nothing here until
    // the page is made again.
    if (GuildCliGetOwnGuildId()) {
        FrameApplyForm(frame, u"GuildInviteIncoming-Guilded");
        return;
    }
    const uint32_t title = FrameCreate(frame, 0x80000, GUILD_INCOMING_CHILD_CREATE_TITLE, CtlTextProc,
                                       (void*)TextCode(TEXT_CREATE_TITLE), u"TxtCreateTitle");
    FrameSetTextStyle(title, CREATE_TITLE_TEXT_STYLE);
    SetColor(title, COLOR_ACTIVE);
    FrameCreate(frame, 0, GUILD_INCOMING_CHILD_CREATE, CtlTextProc, (void*)TextCode(TEXT_CREATE), u"TxtCreate");
    FrameCreate(frame, 0, GUILD_INCOMING_CHILD_MEMBER, GuildInvitationListProc, (void*)(uintptr_t)GUILD_INVITE_MEMBER,
                u"InviteMember");
    FrameApplyForm(frame, u"GuildInviteIncoming-Unguilded");
}

}  // namespace

// The page keeps no state, so it needs no instance: it builds its children on create and leaves
// every message, create included, to the default handler.
void GuildInviteIncomingProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CREATE) GuildInviteIncomingCreate(hdr->frameId);
    FrameDefProc(hdr, p1, p2);
}

void GuildInvitationListProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case GUILD_MSG_OWN_RANK:
        case GUILD_MSG_INVITE_ADDED:
        case GUILD_MSG_INVITE_REMOVED:
        case GUILD_MSG_TRANSACTION_RESULT:
            // Guild messages have their own handler outside the usual instance dispatch. They are
            // ignored when the frame has no instance, which the two pointer tests check before the
            // cast.
            if (hdr->param && *hdr->param) static_cast<GuildInvitationList*>(UiCtlInstanceGet(hdr))->OnGuildMsg(hdr->msgId, p1);
            return;
        default: UiCtlInstance<GuildInvitationList>(hdr, p1, p2); return;
    }
}

void GuildInvitationProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // Selection messages go to Select only once an instance exists; in all other cases the message
    // takes the normal dispatch below.
    if ((hdr->msgId == CTL_FRAME_LIST_ITEM_MSG_DESELECT || hdr->msgId == CTL_FRAME_LIST_ITEM_MSG_SELECT) && hdr->param &&
        *hdr->param) {
        static_cast<GuildInvitation*>(UiCtlInstanceGet(hdr))->Select(hdr->msgId == CTL_FRAME_LIST_ITEM_MSG_SELECT);
        return;
    }
    UiCtlInstance<GuildInvitation>(hdr, p1, p2);
}

void GuildInviteEditProc(const FrameMsgHdr* hdr, void* p1, void* p2) { UiCtlInstance<GuildInviteEdit>(hdr, p1, p2); }

// Must be called before an invite box is created for its cost to show, because boxes read the
// procedure only in OnCreate.
void GuildInviteSetGoldProc(FrameProc proc) { s_goldProc = proc; }
