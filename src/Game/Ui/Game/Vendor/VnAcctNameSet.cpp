// The account name page: the characters' names sorted, the current one marked, the
// confirmation by the typed name and the request's round trip.
#include "Game/Ui/Game/Vendor/VnAcctNameSet.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "Game/Ui/Controls/UiCtlEdit.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Game/Vendor/VnFrame.h"
#include "Game/Ui/Game/Vendor/VnReads.h"
#include "Game/Ui/Game/Vendor/VnTransaction.h"

namespace {

using IVnReads::VN_PLAYER_NAME_CHARS;

// Lets the player choose one of the character names as the account name, through three frame
// classes. CVnAcctNameSet fills a list with CVnAcctNameRow frames, asks the selected row for its
// name and opens a CVnAcctNameConfirm child. The confirmation only reports OK or cancel; the page
// destroys it, reads the selection again and sends the request. m_confirming and m_issued hold
// back the set button, so a second dialog or request cannot start while one is open. A failure
// returns the player to the list, and success writes a chat line and asks the parent to close the
// page.
constexpr uint32_t TEXT_STYLE = 0x100, VIEW_STYLE = 0x20000, BUTTON_STYLE = 0x40100;
constexpr uint32_t ROW_TEXT_STYLE = 0x20300, CONFIRM_STYLE = 0x30;
constexpr uint32_t EDIT_STYLE = 0x92E300, OK_STYLE = 0x44300, CANCEL_STYLE = 0x42300, MARKUP_STYLE = 0x300;
constexpr uint32_t TEXT_INTRO = 58767, TEXT_LEAVE = 967, TEXT_SET = 58766, TEXT_CURRENT = 63278;
constexpr uint32_t TEXT_CONFIRM = 58768, TEXT_CANCEL = 24, TEXT_DONE = 58769;
constexpr uint32_t CURRENT_TEXT_STYLE = 2;
constexpr uint32_t COLOR_NORMAL = 0xFFF0F0F0, COLOR_SELECTED = 0xFFFFEAB8;
// Looked for inside a list item notification, where it opens the confirmation without the set
// button.
constexpr uint32_t ROW_NOTIFY_ACTIVATE = 9;

// Character names are the players' own text: plain, never read as markup.
void PlainName(uint32_t parent, uint32_t code, const char16_t* name) {
    // Created without text and filled afterwards, because the create parameter carries coded text,
    // as the marker in the row shows.
    const uint32_t text = FrameCreate(parent, ROW_TEXT_STYLE, code, CtlTextMlProc, nullptr, nullptr);
    CtlTextMlSetPlainText(text, name);
}

void RowName(uint32_t row, char16_t name[VN_PLAYER_NAME_CHARS]) {
    // Leaves an empty string rather than an unset buffer if the frame does not answer, so callers
    // need not clear it.
    name[0] = 0;
    FrameSendMsg(row, VN_ACCT_ROW_MSG_GET_NAME, nullptr, name);
}

// Ascending by UTF-16 code units; a prefix sorts first.
uint32_t SortByName(uint32_t a, uint32_t b) {
    // The list hands over row frames, not names, so each comparison asks both rows by message.
    char16_t nameA[VN_PLAYER_NAME_CHARS], nameB[VN_PLAYER_NAME_CHARS];
    RowName(a, nameA);
    RowName(b, nameB);
    // Only a strictly greater first name gives 1: "Bea" against "Ann" gives 1, while "Ann" against
    // "Anna" and equal names give 0.
    return StrCmp(nameA, nameB, VN_PLAYER_NAME_CHARS) > 0 ? 1 : 0;
}

// One list row, which keeps its own copy of the name and so can answer for sorting and selection
// after the page's buffer has moved on to the next character.
class CVnAcctNameRow {
public:
    CVnAcctNameRow(uint32_t frameId, void* createParam) : m_frameId(frameId) {
        const VnAcctNameRowParam* param = (const VnAcctNameRowParam*)createParam;
        ASSERT_TEXT(param && param->name, "param");
        m_current = param->current != 0;
        // Fill reuses one buffer for all characters, so keeping the pointer would leave the rows
        // with the wrong name.
        StrCopy(m_name, param->name, VN_PLAYER_NAME_CHARS);
    }

    void Msg(const FrameMsgHdr* hdr, void* p1, void* p2) {
        switch (hdr->msgId) {
            case FRAME_MSG_CREATE:
                PlainName(m_frameId, VN_ACCT_ROW_CHILD_NAME, m_name);
                // Only the row of the account's present name gets this second child.
                if (m_current) {
                    const uint32_t current = FrameCreate(m_frameId, ROW_TEXT_STYLE, VN_ACCT_ROW_CHILD_CURRENT, CtlTextMlProc,
                                                         (void*)TextCode(TEXT_CURRENT), nullptr);
                    FrameSetTextStyle(current, CURRENT_TEXT_STYLE);
                }
                // Has to follow PlainName, since Color looks up the name child.
                Color(COLOR_NORMAL);
                break;
            case FRAME_MSG_MOUSE_DOWN:
                // The double click bit is added to the select id, so the parent can tell a double
                // click from a single one. Other buttons are swallowed without a notification.
                if (const FrameMouseMsg* m = (const FrameMouseMsg*)p1; m && m->button == FRAME_BUTTON_LEFT)
                    FrameNotifyParent(m_frameId,
                                      CTL_FRAME_LIST_ITEM_NOTIFY_SELECT + (m->source & FRAME_POINTER_DOUBLE_CLICK),
                                      nullptr, nullptr);
                return;
            case CTL_FRAME_LIST_ITEM_MSG_DESELECT: Color(COLOR_NORMAL); return;
            case CTL_FRAME_LIST_ITEM_MSG_SELECT: Color(COLOR_SELECTED); return;
            case VN_ACCT_ROW_MSG_GET_NAME:
                if (p2) StrCopy((char16_t*)p2, m_name, VN_PLAYER_NAME_CHARS);
                return;
            default: break;
        }
        FrameDefProc(hdr, p1, p2);
    }

private:
    // Recolours the name child alone; the current marker keeps its own text style.
    void Color(uint32_t color) { CtlTextMlSetColor(FrameGetChild(m_frameId, VN_ACCT_ROW_CHILD_NAME), &color); }

    uint32_t m_frameId;
    bool m_current = false;
    char16_t m_name[VN_PLAYER_NAME_CHARS] = {};
};

// The confirmation dialog, which enables OK only while the typed text equals the chosen name. It
// changes nothing itself and leaves its own destruction to the page.
class CVnAcctNameConfirm {
public:
    CVnAcctNameConfirm(uint32_t frameId, void* createParam) : m_frameId(frameId) {
        ASSERT_TEXT(createParam, "name");
        // Copied because OpenConfirm passes a local buffer that ends with that call.
        StrCopy(m_name, (const char16_t*)createParam, VN_PLAYER_NAME_CHARS);
    }

    void Msg(const FrameMsgHdr* hdr, void* p1, void* p2) {
        switch (hdr->msgId) {
            case FRAME_MSG_CREATE: Create(); break;
            case FRAME_MSG_NOTIFY:
                if (const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1) OnNotify(*n);
                return;
            default: break;
        }
        FrameDefProc(hdr, p1, p2);
    }

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }

    void Create() {
        Array<char16_t> quoted;
        // This name goes into a formatted text in a markup control, so it is quoted first, unlike
        // the plain names in the rows.
        CtlTextMlAppendQuoted(&quoted, m_name);
        // The array is read as a zero-terminated string below, so the terminator has to be added
        // by hand.
        quoted.Add(0);
        const uint32_t text = FrameCreate(m_frameId, MARKUP_STYLE, VN_ACCT_CONFIRM_CHILD_TEXT, CtlTextMlProc, nullptr, nullptr);
        CtlTextMlSetCodedText(text, TextCodeFormat(TEXT_CONFIRM, TEXT_PARAM_STR1, quoted.Ptr(), TEXT_PARAM_END));
        const uint32_t edit = FrameCreate(m_frameId, EDIT_STYLE, VN_ACCT_CONFIRM_CHILD_EDIT, UiCtlEditProc, nullptr, nullptr);
        FrameSendMsg(edit, CTL_EDIT_MSG_SET_MAX_CHARS, (void*)(uintptr_t)VN_PLAYER_NAME_CHARS, nullptr);
        const uint32_t ok =
            FrameCreate(m_frameId, OK_STYLE, VN_ACCT_CONFIRM_CHILD_OK, UiCtlBtnProc, (void*)TextCode(TEXT_SET), nullptr);
        // The edit starts empty, so OK stays off until OnNotify finds a match.
        FrameEnable(ok, false);
        FrameCreate(m_frameId, CANCEL_STYLE, VN_ACCT_CONFIRM_CHILD_CANCEL, UiCtlBtnProc, (void*)TextCode(TEXT_CANCEL), nullptr);
        FrameSetKeyFocus(edit);
    }

    void OnNotify(const FrameNotifyMsg& n) {
        if (n.childCode == VN_ACCT_CONFIRM_CHILD_EDIT && n.notifyId == CTL_EDIT_NOTIFY_CHANGED) {
            char16_t typed[VN_PLAYER_NAME_CHARS] = {};
            CtlEditGetText(Child(VN_ACCT_CONFIRM_CHILD_EDIT), VN_PLAYER_NAME_CHARS, typed);
            // Evaluated on each change, so OK also goes off again when a matching text is edited.
            // For "Ann Lee", typing "Ann Le" leaves it disabled.
            FrameEnable(Child(VN_ACCT_CONFIRM_CHILD_OK), StrCmp(typed, m_name, VN_PLAYER_NAME_CHARS) == 0);
        } else if (n.childCode == VN_ACCT_CONFIRM_CHILD_OK && n.notifyId == CTL_BTN_NOTIFY_CLICK) {
            // Tests the state again, so a click notification that arrives while OK is disabled
            // does nothing.
            if (FrameIsEnabled(Child(VN_ACCT_CONFIRM_CHILD_OK)))
                FrameNotifyParent(m_frameId, VN_ACCT_CONFIRM_NOTIFY_OK, nullptr, nullptr);
        } else if (n.childCode == VN_ACCT_CONFIRM_CHILD_CANCEL && n.notifyId == CTL_BTN_NOTIFY_CLICK) {
            FrameNotifyParent(m_frameId, VN_ACCT_CONFIRM_NOTIFY_CANCEL, nullptr, nullptr);
        }
    }

    uint32_t m_frameId;
    char16_t m_name[VN_PLAYER_NAME_CHARS] = {};
};

// The page itself, which owns the list, the confirmation and the state of the request.
class CVnAcctNameSet {
public:
    CVnAcctNameSet(uint32_t frameId, void* createParam) : m_frameId(frameId) {
        const VnServiceRecord* record = (const VnServiceRecord*)createParam;
        // The record is only checked here and not kept, so it need not outlive the constructor.
        ASSERT_TEXT(record && record->kind == CHAR_TRANSACTION_ACCOUNT_NAME, "service == CHAR_TRANSACTION_ACCOUNT_NAME");
    }

    void Msg(const FrameMsgHdr* hdr, void* p1, void* p2) {
        switch (hdr->msgId) {
            case FRAME_MSG_CREATE: Create(); break;
            case FRAME_MSG_NOTIFY:
                if (p1) OnNotify(*(const FrameNotifyMsg*)p1);
                return;
            case UI_MSG_VENDOR_TRANSACTION_FAILED:
                // Results that VnTakeResult turns down are ignored. It also gets m_issued by
                // address, and as nothing else in this class resets that flag, the set button
                // depends on this call to come back.
                if (!VnTakeResult(p1, CHAR_TRANSACTION_ACCOUNT_NAME, &m_issued)) return;
                m_pending[0] = 0;
                RefreshSet();
                VnShowTransactionError(m_frameId, VN_ACCT_CHILD_ERROR, p1);
                return;
            case UI_MSG_VENDOR_TRANSACTION_DONE:
                if (!VnTakeResult(p1, CHAR_TRANSACTION_ACCOUNT_NAME, &m_issued)) return;
                // Needs m_pending as Send left it, so unlike the failure path nothing clears the
                // name first.
                OnDone();
                return;
            default: break;
        }
        FrameDefProc(hdr, p1, p2);
    }

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }
    // The list is the page inside the view, so list messages go to it and not to the view child.
    uint32_t List() const { return CtlViewGetPage(Child(VN_ACCT_CHILD_LIST)); }

    void Create() {
        FrameCreate(m_frameId, TEXT_STYLE, VN_ACCT_CHILD_TEXT, CtlTextProc, (void*)TextCode(TEXT_INTRO), nullptr);
        const uint32_t view = FrameCreate(m_frameId, VIEW_STYLE, VN_ACCT_CHILD_LIST, UiCtlViewProc, nullptr, nullptr);
        CtlViewSetPage(view, CTL_FRAME_LIST_STYLE_SELECT_NEIGHBOUR, CtlFrameListSelectProc, nullptr);
        FrameCreate(m_frameId, BUTTON_STYLE, VN_ACCT_CHILD_LEAVE, UiCtlBtnProc, (void*)TextCode(TEXT_LEAVE), nullptr);
        FrameCreate(m_frameId, BUTTON_STYLE, VN_ACCT_CHILD_SET, UiCtlBtnProc, (void*)TextCode(TEXT_SET), nullptr);
        // Fill needs the view's page, and RefreshSet needs both the set button and the selection
        // that Fill makes.
        Fill();
        RefreshSet();
        FrameSubscribeMsg(m_frameId, UI_MSG_VENDOR_TRANSACTION_FAILED);
        FrameSubscribeMsg(m_frameId, UI_MSG_VENDOR_TRANSACTION_DONE);
    }

    static bool IsCurrent(const char16_t* account, const char16_t* name) {
        // Without an account name no row counts as current, and any selected name may be set.
        return account && StrCmp(account, name, VN_PLAYER_NAME_CHARS) == 0;
    }

    void Fill() {
        const uint32_t list = List();
        // Set while the list is still empty. Since it compares names, the order of the rows does
        // not follow their item codes.
        FrameSendMsg(list, CTL_FRAME_LIST_MSG_SET_SORT_HANDLER, (void*)SortByName, nullptr);
        const char16_t* account = IVnReads::ReadAccountName();
        char16_t own[VN_PLAYER_NAME_CHARS];
        StrCopy(own, IVnReads::ReadPlayerName(), VN_PLAYER_NAME_CHARS);
        bool ownListed = false;
        uint32_t index = 0, status = 0;
        char16_t name[VN_PLAYER_NAME_CHARS];
        // The index also advances over skipped characters, so item codes stay unique but may have
        // gaps: statuses 0, 1, 0 give rows 0 and 2.
        for (; IVnReads::ReadCharacterAt(index, &status, name); ++index) {
            if (status) continue;  // only playable characters lend their names
            const VnAcctNameRowParam param = {IsCurrent(account, name) ? 1u : 0u, name};
            CtlFrameListAddItem(list, 0, index, VnAcctNameRowProc, (void*)&param);
            ownListed = ownListed || StrCmp(name, own, VN_PLAYER_NAME_CHARS) == 0;
        }
        // The character in play always has its row, even before the list knows it.
        if (!ownListed) {
            // After the loop, index is one past the last character read, so this row's code
            // clashes with none above.
            const VnAcctNameRowParam param = {IsCurrent(account, own) ? 1u : 0u, own};
            CtlFrameListAddItem(list, 0, index, VnAcctNameRowProc, (void*)&param);
        }
        uint32_t first = 0, code = 0;
        CtlFrameListGetItem(list, CTL_FRAME_LIST_FIRST, 0, &first, &code);
        // Starts with the list's first item selected, so the set button can be judged at once. A
        // zero frame id means there is no item to select.
        if (first) FrameSendMsg(list, CTL_FRAME_LIST_MSG_SELECT, (void*)(uintptr_t)code, nullptr);
    }

    // Goes from the selected item code to its row frame, and from there to the name. When it
    // returns false, the buffer is left untouched.
    bool Selected(char16_t name[VN_PLAYER_NAME_CHARS]) const {
        CtlFrameListSelection selection = {};
        FrameSendMsg(List(), CTL_FRAME_LIST_MSG_GET_SELECTION, nullptr, &selection);
        uint32_t row = 0;
        if (selection.hasSelection)
            FrameSendMsg(List(), CTL_FRAME_LIST_MSG_GET_FRAME_ID, (void*)(uintptr_t)selection.selectedCode, &row);
        if (!row) return false;
        RowName(row, name);
        return true;
    }

    void RefreshSet() {
        char16_t name[VN_PLAYER_NAME_CHARS];
        // The order matters: name is filled only once Selected has returned true, so IsCurrent
        // must come after it.
        const bool enabled = !m_confirming && !m_issued && Selected(name) && !IsCurrent(IVnReads::ReadAccountName(), name);
        FrameEnable(Child(VN_ACCT_CHILD_SET), enabled);
    }

    void OpenConfirm() {
        char16_t name[VN_PLAYER_NAME_CHARS];
        // Checked here as well as by the button, so a second dialog is never created under the
        // same child code.
        if (m_confirming || m_issued || !Selected(name)) return;
        m_confirming = true;
        const uint32_t dialog = FrameCreate(m_frameId, CONFIRM_STYLE, VN_ACCT_CHILD_CONFIRM, VnAcctNameConfirmProc, name, nullptr);
        FramePushClass(dialog, UiCtlDlgProc, 0);
        RefreshSet();
    }

    void CloseConfirm() {
        // Clears the flag below even if the child is already gone.
        if (const uint32_t dialog = Child(VN_ACCT_CHILD_CONFIRM)) FrameDestroy(dialog);
        m_confirming = false;
    }

    void Send() {
        CloseConfirm();
        // Reads the selection into m_pending instead of taking a name from the dialog, because
        // OnDone needs it after the request returns.
        if (m_issued || !Selected(m_pending)) {
            RefreshSet();
            return;
        }
        // Marked before sending, so the button is already off and a result handled during the call
        // would find the request open.
        m_issued = true;
        RefreshSet();
        IVnReads::SendSetAccountName(m_pending);
    }

    void OnDone() {
        Array<char16_t> quoted;
        // Uses the name that was sent, as the selection may have moved while the request was under
        // way.
        CtlTextMlAppendQuoted(&quoted, m_pending);
        quoted.Add(0);
        IVnReads::ShowChatLine(TextCodeFormat(TEXT_DONE, TEXT_PARAM_STR1, quoted.Ptr(), TEXT_PARAM_END));
        FrameNotifyParent(m_frameId, VN_PAGE_NOTIFY_CLOSE, nullptr, nullptr);
    }

    void OnNotify(const FrameNotifyMsg& n) {
        if (n.childCode == VN_ACCT_CHILD_LEAVE && n.notifyId == CTL_BTN_NOTIFY_CLICK) {
            FrameNotifyParent(m_frameId, VN_PAGE_NOTIFY_CLOSE, nullptr, nullptr);
        } else if (n.childCode == VN_ACCT_CHILD_SET && n.notifyId == CTL_BTN_NOTIFY_CLICK) {
            OpenConfirm();
        } else if (n.childCode == VN_ACCT_CHILD_LIST && n.notifyId == CTL_FRAME_LIST_NOTIFY_SELECTED) {
            RefreshSet();
        } else if (n.childCode == VN_ACCT_CHILD_LIST && n.notifyId == CTL_FRAME_LIST_NOTIFY_ITEM && n.p1 &&
                   ((const FrameNotifyMsg*)n.p1)->notifyId == ROW_NOTIFY_ACTIVATE) {
            // OpenConfirm does not test for the account's present name, so the button's state has
            // to keep a double click on that row from opening the dialog.
            if (FrameIsEnabled(Child(VN_ACCT_CHILD_SET))) OpenConfirm();
        } else if (n.childCode == VN_ACCT_CHILD_CONFIRM && n.notifyId == VN_ACCT_CONFIRM_NOTIFY_OK) {
            Send();
        } else if (n.childCode == VN_ACCT_CHILD_CONFIRM && n.notifyId == VN_ACCT_CONFIRM_NOTIFY_CANCEL) {
            // Has to come before RefreshSet, which keeps the button off while m_confirming is set.
            CloseConfirm();
            RefreshSet();
        }
    }

    uint32_t m_frameId;
    // m_confirming spans the life of the dialog, and m_issued the time from sending to an accepted
    // result.
    bool m_confirming = false, m_issued = false;
    char16_t m_pending[VN_PLAYER_NAME_CHARS] = {};
};

}  // namespace

// Each of the three procs binds one class to CtlInstance; the classes share a constructor taking
// the frame id and create parameter, and a Msg method.
void VnAcctNameRowProc(const FrameMsgHdr* hdr, void* p1, void* p2) { CtlInstance<CVnAcctNameRow>::Proc(hdr, p1, p2); }

void VnAcctNameConfirmProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    CtlInstance<CVnAcctNameConfirm>::Proc(hdr, p1, p2);
}

void VnAcctNameSetProc(const FrameMsgHdr* hdr, void* p1, void* p2) { CtlInstance<CVnAcctNameSet>::Proc(hdr, p1, p2); }
