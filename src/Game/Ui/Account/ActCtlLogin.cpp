/*
 * Builds the account and password fields of a login form, decides when the form can be submitted,
 * and hands the credentials over on request. Messages arrive at ActCtlLoginProc, whose only child
 * is the page. ActCtlLoginLegacyProc runs there and turns control messages into calls on
 * CActCtlLogin, while notices travel back up through the host. With password saving on, OnCreate
 * asks the store for the login and OnAppEvent takes the answer; from then on GetCredentials uses
 * that copy until Forget wipes it. UpdateHint keeps the domain shown after the account in step
 * with m_hint, which GetCredentials reads to complete the name.
 */
#include "Base/Rtl/Err.h"
#include "Base/Rtl/MemClear.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Param/Param.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Account/ActLogin.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlEdit.h"

// The login control keeps a password read from the credential store in place of the typed
// one until either field is edited or saving is switched off. That copy is the only one:
// the field shows stars, and the copy is wiped whenever it is given up and when the control
// goes.

namespace {

constexpr uint32_t PREF_FLAG_EMAIL_ADDRESS = 45;
constexpr uint32_t PREF_FLAG_SAVE_PASSWORD = 95;
constexpr uint32_t PREF_FLAG_HIDE_ACCOUNT_NAME = 107;
constexpr uint32_t TEXT_ACCOUNT = 171, TEXT_PASSWORD = 172, TEXT_REMEMBER = 175, TEXT_REMEMBER_PASS = 79567;
constexpr uint32_t LABEL_STYLE = 0x20000, LABEL_TEXT_STYLE = 8;
constexpr uint32_t CHECK_STYLE = CTL_BTN_STYLE_TOGGLE;
constexpr char16_t SAVED_SHOWN[] = u"********";
constexpr uint32_t LOGIN_TERRITORIES = 3, TERRITORY_AT_START = 3;  // 3 behaves as 0
constexpr uint32_t HINT_CHILD = 4;  // of the account field: 0 to 3 are the edit's own
constexpr uint32_t HINT_STYLE = 0x20100, HINT_TEXT_STYLE = 7, HINT_COLOR = 0x60FFFFFF;
constexpr float HINT_GAP = 4.0f, HINT_WIDTH = 300.0f;
constexpr uint32_t LANGUAGE_KOREAN = 1, LANGUAGE_TRADITIONAL = 6, LANGUAGE_JAPANESE = 8;

// The regional account services' domains, by hint number (1 and 3 to 6; the others none).
constexpr const char16_t* HINT_SUFFIXES[ACT_CTL_LOGIN_HINT_NONE + 1] = {
    nullptr, u"@kr.torvane.net", nullptr, u"@tw.torvane.net", u"@jp.torvane.net", u"@cn.torvane.net",
    u"@hk.torvane.net", nullptr};

class CActCtlLogin : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override;
    // The saved password must not outlive the control, so destruction goes through the same wipe
    // as an edit does.
    void OnDestroy() override { Forget(); }
    void OnEnable(void* p1) override;
    void OnNotify(void* p1) override;
    void OnAppEvent(void* p1) override;

    void GetCredentials(ActCredentials* out);
    void Clear();
    void ClearPassword();
    bool CanSubmit();
    void Focus();
    void FocusAccount() { FrameSetKeyFocus(Child(ACT_CTL_LOGIN_EDIT_ACCOUNT)); }
    uint32_t MakeAccountField(const char16_t* text);
    void OnHideAccountName();
    void SetTerritory(uint32_t territory);
    void UpdateHint(bool force);
    // A new scale changes the measured width of the typed text, so the hint is placed again; its
    // wording is the same, hence no force.
    void OnUiScale(void*) override { UpdateHint(false); }

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }
    bool Styled(uint32_t style) const { return FrameTestStyles(m_frameId, style) != 0; }
    // Gives 0 for a missing field as well as for an empty one, so callers need not tell them
    // apart.
    uint32_t TextLength(uint32_t code) const;
    void Forget();
    // The answer travels in the pointer argument itself: null for no, non-null for yes.
    void NotifyCanSubmit() { FrameNotifyParent(m_frameId, ACT_CTL_LOGIN_NOTIFY_CAN_SUBMIT, (void*)(uintptr_t)CanSubmit(), nullptr); }
    void MarkRefused();
    // Does nothing when the box does not exist, which is the case under
    // ACT_CTL_LOGIN_STYLE_NO_REMEMBER.
    void SetChecked(uint32_t code, bool checked) {
        if (uint32_t box = Child(code)) FrameSendMsg(box, CTL_BTN_MSG_SET_CHECKED, (void*)(uintptr_t)checked, nullptr);
    }

    // Nonzero means m_savedSecret is the password to submit and the text put in the password field
    // is only SAVED_SHOWN. Change the two members together, as Forget and OnAppEvent do.
    uint32_t m_savedLoaded = 0;
    char16_t m_savedSecret[NET_PASSWORD_CHARS] = {};
    uint32_t m_territory = TERRITORY_AT_START;
    // The hint number now on display. GetCredentials appends its suffix to the account, so a stale
    // value here would submit a different account from the one the player sees.
    uint32_t m_hint = ACT_CTL_LOGIN_HINT_NONE;
};

uint32_t MakeLabel(uint32_t parent, uint32_t code, uint32_t textId, const char16_t* name) {
    uint32_t label = FrameCreate(parent, LABEL_STYLE, code, CtlTextProc, (void*)TextCode(textId), name);
    FrameSetTextStyle(label, LABEL_TEXT_STYLE);
    return label;
}

// The length limit equals the size of the buffers the field is later read into:
// NET_LOGIN_NAME_CHARS for the account and NET_PASSWORD_CHARS for the password.
uint32_t MakeField(uint32_t parent, uint32_t style, uint32_t code, uint32_t maxChars, const char16_t* name) {
    uint32_t field = FrameCreate(parent, style, code, UiCtlEditProc, nullptr, name);
    FrameSendMsg(field, CTL_EDIT_MSG_SET_MAX_CHARS, (void*)(uintptr_t)maxChars, nullptr);
    return field;
}

void CActCtlLogin::OnCreate(void* p1, uint32_t) {
    // The create message carries the address of the parameter, not the parameter, so it is
    // followed twice.
    const ActCtlLoginStart* start = p1 ? *(const ActCtlLoginStart* const*)p1 : nullptr;
    ASSERT_TEXT(start, "msg.createParam");
    const uint32_t frame = m_frameId;
    FrameSetMouseFlags(frame, 0, (uint32_t)-1);
    MakeLabel(frame, ACT_CTL_LOGIN_TXT_ACCOUNT, TEXT_ACCOUNT, u"TxtAccount");
    const bool hasAccount = start->account && start->account[0];
    const uint32_t account = MakeAccountField(hasAccount ? start->account : nullptr);
    // Without this option neither box is made; the two preferences are still read below and keep
    // their values.
    const bool remember = !Styled(ACT_CTL_LOGIN_STYLE_NO_REMEMBER);
    if (remember) {
        uint32_t box = FrameCreate(frame, CHECK_STYLE, ACT_CTL_LOGIN_BTN_REMEMBER, UiCtlBtnProc,
                                   (void*)TextCode(TEXT_REMEMBER), u"BtnRemember");
        FrameSendMsg(box, CTL_BTN_MSG_SET_CHECKED, (void*)(uintptr_t)PrGetFlag(PREF_FLAG_EMAIL_ADDRESS), nullptr);
    }
    MakeLabel(frame, ACT_CTL_LOGIN_TXT_PASSWORD, TEXT_PASSWORD, u"TxtPassword");
    if (remember) {
        uint32_t box = FrameCreate(frame, CHECK_STYLE, ACT_CTL_LOGIN_BTN_REMEMBER_PASS, UiCtlBtnProc,
                                   (void*)TextCode(TEXT_REMEMBER_PASS), u"BtnRememberPass");
        FrameSendMsg(box, CTL_BTN_MSG_SET_CHECKED, (void*)(uintptr_t)PrGetFlag(PREF_FLAG_SAVE_PASSWORD), nullptr);
    }
    const uint32_t password =
        MakeField(frame, CTL_EDIT_STYLE_PASSWORD, ACT_CTL_LOGIN_EDIT_PASSWORD, NET_PASSWORD_CHARS, u"EditPassword");
    if (PrGetFlag(PREF_FLAG_SAVE_PASSWORD)) {
        // The field waits for the store's answer, which may fill it.
        FrameEnable(password, false);
        // Subscribing comes before the request, so the answer cannot arrive while nobody listens.
        // OnAppEvent ends the subscription and enables the password field again.
        FrameSubscribeMsg(frame, FRAME_MSG_APP_EVENT);
        NetGameClientCredRead();
    } else {
        // A known account leaves only the password to type, so the focus starts there; otherwise
        // it starts at the account. The waiting branch above sets no focus.
        FrameSetKeyFocus(hasAccount ? password : account);
    }
    FrameApplyForm(frame, u"ActCtlLogin");
    FrameSubscribeMsg(frame, UI_MSG_PREF_FLAG_CHANGED);
    FrameSubscribeMsg(frame, FRAME_MSG_UI_SCALE);
    // Comes after MakeAccountField, which resets m_hint, so that an account given at the start
    // gets its hint without waiting for a first edit.
    UpdateHint(true);
}

// A territory from past the list is the program's own error: the drop list gives 0 to 2.
void CActCtlLogin::SetTerritory(uint32_t territory) {
    ASSERT_TEXT(territory < LOGIN_TERRITORIES, "territory < LOGIN_TERRITORIES");
    m_territory = territory;
    UpdateHint(true);
}

// The domain hint after the typed text: its number follows the territory, the language and
// the server's region; an at sign in the text means the player typed the domain.
void CActCtlLogin::UpdateHint(bool force) {
    // Runs after each account edit and after a change of territory, scale or masking. It works out
    // the number afresh each time, then removes, makes or moves the hint to match.
    const uint32_t field = Child(ACT_CTL_LOGIN_EDIT_ACCOUNT);
    if (!field) return;
    char16_t text[NET_LOGIN_NAME_CHARS];
    CtlEditGetText(field, NET_LOGIN_NAME_CHARS, text);
    // Stays -1, which matches no region in ActCtlLoginHintNumber, if the client leaves it unset.
    int32_t region = -1;
    NetGameClientGetRegion(&region);
    const uint32_t number = ActCtlLoginHintNumber(text, m_territory, TextGetLanguage(), region);
    uint32_t hint = FrameGetChild(field, HINT_CHILD);
    if (number == ACT_CTL_LOGIN_HINT_NONE) {
        FrameDestroy(hint);
        // With the number at none, GetCredentials adds nothing to the account, for instance once
        // the text holds an at sign.
        m_hint = number;
        return;
    }
    if (!hint) {
        hint = FrameCreate(field, HINT_STYLE, HINT_CHILD, CtlTextProc, nullptr, nullptr);
        FrameSetMouseFlags(hint, 0, (uint32_t)-1);
        FrameSetTextStyle(hint, HINT_TEXT_STYLE);
        const uint32_t color = HINT_COLOR;
        FrameSendMsg(hint, CTL_TEXT_MSG_SET_COLOR, (void*)&color, nullptr);
        // A hint just made has no text yet, so the text must be set even if the number equals
        // m_hint.
        force = true;
    }
    // The wording changes only with the number, but the position below is set on every call,
    // because each typed character moves the end of the text.
    if (force || number != m_hint) CtlTextSetText(hint, ActCtlLoginHintSuffix(number));
    m_hint = number;
    MathVec2 typed = {0.0f, 0.0f};
    const MathRect bounds = {0.0f, 0.0f, 10000.0f, 1000.0f};
    // Empty text is not measured and keeps width 0, which puts the hint at x = 4. Text 50 wide
    // puts it at 50 + 4 = 54.
    if (text[0]) FrameMeasureText(&typed, field, text, -1, &bounds, 0, FRAME_TEXT_STYLE_DEFAULT, 0, nullptr);
    const MathVec2 offset = {typed.x + HINT_GAP, 0.0f}, size = {HINT_WIDTH, FrameGetFontHeight(field)};
    FrameSetRect(hint, &offset, &size);
}

// The account field, masked while HideAccountName is set.
uint32_t CActCtlLogin::MakeAccountField(const char16_t* text) {
    const uint32_t style = PrGetFlag(PREF_FLAG_HIDE_ACCOUNT_NAME) ? CTL_EDIT_STYLE_PASSWORD : 0;
    const uint32_t account = MakeField(m_frameId, style, ACT_CTL_LOGIN_EDIT_ACCOUNT, NET_LOGIN_NAME_CHARS, u"EditAccount");
    // Null leaves the new field empty. OnCreate passes null for a missing or empty account, while
    // OnHideAccountName passes back the text it kept.
    if (text) CtlEditSetText(account, text);
    if (Styled(ACT_CTL_LOGIN_STYLE_ACCOUNT_FIXED)) FrameEnable(account, false);
    // The hint is a child of the account field, so a new field starts without one. Callers must
    // run UpdateHint(true) afterwards, as OnCreate and OnHideAccountName both do.
    m_hint = ACT_CTL_LOGIN_HINT_NONE;
    return account;
}

// A change of HideAccountName makes the field again in the other look, keeping its text.
void CActCtlLogin::OnHideAccountName() {
    char16_t text[NET_LOGIN_NAME_CHARS];
    // The text is copied out first, because destroying the field takes it away.
    CtlEditGetText(Child(ACT_CTL_LOGIN_EDIT_ACCOUNT), NET_LOGIN_NAME_CHARS, text);
    FrameDestroy(Child(ACT_CTL_LOGIN_EDIT_ACCOUNT));
    MakeAccountField(text);
    // The form was applied to the old field, so it is applied again now that a new one has taken
    // its place; the hint follows last.
    FrameApplyForm(m_frameId, u"ActCtlLogin");
    UpdateHint(true);
}

uint32_t CActCtlLogin::TextLength(uint32_t code) const {
    uint32_t chars = 0;
    if (uint32_t field = Child(code)) FrameSendMsg(field, CTL_EDIT_MSG_GET_TEXT_LENGTH, nullptr, &chars);
    return chars;
}

// Clears the whole array rather than only its first character, so no tail of the password stays in
// memory. Calling it with nothing loaded is harmless.
void CActCtlLogin::Forget() {
    m_savedLoaded = 0;
    MemClearBytes(m_savedSecret, sizeof(m_savedSecret));
}

// An account is required in every case. After that, one of three things is enough: text in the
// password field (the stars count), a backslash in the account, or a loaded saved password. So
// "bob" with an empty password field and nothing saved gives false, while "dom\bob" gives true.
bool CActCtlLogin::CanSubmit() {
    if (!TextLength(ACT_CTL_LOGIN_EDIT_ACCOUNT)) return false;
    if (TextLength(ACT_CTL_LOGIN_EDIT_PASSWORD)) return true;
    char16_t account[NET_LOGIN_NAME_CHARS];
    CtlEditGetText(Child(ACT_CTL_LOGIN_EDIT_ACCOUNT), NET_LOGIN_NAME_CHARS, account);
    if (StrChr(account, u'\\')) return true;  // a domain login needs no password here
    return m_savedLoaded && m_savedSecret[0];
}

void CActCtlLogin::GetCredentials(ActCredentials* out) {
    // Clearing first leaves no old bytes of the caller's structure behind the strings written
    // below.
    MemClearBytes(out, sizeof(*out));
    CtlEditGetText(Child(ACT_CTL_LOGIN_EDIT_ACCOUNT), NET_LOGIN_NAME_CHARS, out->account);
    // The hint's domain is part of the account the player means; it is cut to the field.
    if (const char16_t* suffix = ActCtlLoginHintSuffix(m_hint)) {
        uint32_t at = StrLen(out->account);
        // The test on at + 1 keeps one place for the terminator, so a long account loses the end
        // of the suffix and never overruns the array. With m_hint 3, "bob" becomes "bob" followed
        // by the text of entry 3; an account with its own at sign has no hint and stays as typed.
        for (; *suffix && at + 1 < NET_LOGIN_NAME_CHARS; ++suffix) out->account[at++] = *suffix;
        out->account[at] = 0;
    }
    // The saved copy must win here, because the field then holds the stars, and reading it would
    // submit "********" as the password.
    if (m_savedLoaded) StrCopy(out->password, m_savedSecret, NET_PASSWORD_CHARS);
    else CtlEditGetText(Child(ACT_CTL_LOGIN_EDIT_PASSWORD), NET_PASSWORD_CHARS, out->password);
}

void CActCtlLogin::ClearPassword() {
    // A loaded saved password is kept together with its stars, and since nothing changed the
    // parent is not told.
    if (m_savedLoaded) return;
    CtlEditSetText(Child(ACT_CTL_LOGIN_EDIT_PASSWORD), u"");
    NotifyCanSubmit();
}

void CActCtlLogin::Clear() {
    ClearPassword();
    const uint32_t account = Child(ACT_CTL_LOGIN_EDIT_ACCOUNT);
    CtlEditSetText(account, u"");
    FrameSetKeyFocus(account);
    // Needed although ClearPassword may have notified already: that call came before the account
    // was emptied, or was skipped for a saved password.
    NotifyCanSubmit();
}

void CActCtlLogin::Focus() {
    const uint32_t account = Child(ACT_CTL_LOGIN_EDIT_ACCOUNT);
    // An empty account that can be edited comes first. Otherwise the password gets the focus,
    // unless a saved one is loaded; then there is nothing to type and the focus stays where it is.
    if (FrameIsEnabled(account) && !TextLength(ACT_CTL_LOGIN_EDIT_ACCOUNT)) FrameSetKeyFocus(account);
    else if (!m_savedLoaded) FrameSetKeyFocus(Child(ACT_CTL_LOGIN_EDIT_PASSWORD));
}

void CActCtlLogin::OnEnable(void* p1) {
    // The message carries the new state as null or non-null.
    const bool enable = p1 != nullptr;
    const uint32_t account = Child(ACT_CTL_LOGIN_EDIT_ACCOUNT);
    // Enabling the control must not open an account field that was created as fixed.
    FrameEnable(account, enable && !Styled(ACT_CTL_LOGIN_STYLE_ACCOUNT_FIXED));
    FrameEnable(Child(ACT_CTL_LOGIN_EDIT_PASSWORD), enable);
    if (!enable) {
        if (FrameGetKeyFocus()) FrameSetKeyFocus(0);
    } else if (!(TextLength(ACT_CTL_LOGIN_EDIT_ACCOUNT) && m_savedLoaded)) {
        // Reached on enabling, unless the account has text and a saved password stands ready, in
        // which case nothing needs typing.
        FrameSetKeyFocus(account);
    }
}

// Characters an account name may not hold are marked in the field as they are typed.
void CActCtlLogin::MarkRefused() {
    // Builds one mark per character, 1 for refused and 0 for accepted, and hands the list to the
    // edit. "a b" gives 0, 1, 0 with a count of 3. Passing true for separators leaves the
    // semicolon and the backslash unmarked, so a domain login can be typed.
    const uint32_t field = Child(ACT_CTL_LOGIN_EDIT_ACCOUNT);
    char16_t text[NET_LOGIN_NAME_CHARS];
    CtlEditGetText(field, NET_LOGIN_NAME_CHARS, text);
    // As long as the text buffer, so the loop, which stops at the terminator, stays inside both.
    uint32_t marks[NET_LOGIN_NAME_CHARS] = {};
    uint32_t count = 0;
    for (; text[count]; ++count) marks[count] = ActCtlLoginCharRefused(text[count], true);
    const CtlMsgPair pair = {count, (uintptr_t)marks};
    FrameSendMsg(field, CTL_EDIT_MSG_SET_CHAR_MARKS, (void*)&pair, nullptr);
}

void CActCtlLogin::OnNotify(void* p1) {
    const FrameNotifyMsg* m = (const FrameNotifyMsg*)p1;
    if (!m) return;
    // Sorts the children's notices by sender. Edits may give up the saved password and refresh
    // marks and hint, while the boxes write the preferences. Codes not listed are ignored.
    switch (m->childCode) {
        case ACT_CTL_LOGIN_EDIT_ACCOUNT:
        case ACT_CTL_LOGIN_EDIT_PASSWORD:
            if (m->notifyId == CTL_EDIT_NOTIFY_CHANGED) {
                if (m_savedLoaded) {
                    // An edit of either field gives up the saved password and its stars.
                    Forget();
                    // Only an account edit empties the password field. If the password field
                    // itself changed, clearing it would throw away what was just typed. Forget has
                    // already run, so a further change notice would find nothing loaded.
                    if (m->childCode != ACT_CTL_LOGIN_EDIT_PASSWORD) CtlEditSetText(Child(ACT_CTL_LOGIN_EDIT_PASSWORD), u"");
                }
                if (m->childCode == ACT_CTL_LOGIN_EDIT_ACCOUNT) {
                    // Marks and hint depend on the account text alone, so a password edit skips
                    // them.
                    MarkRefused();
                    UpdateHint(false);
                }
                NotifyCanSubmit();
            } else if (m->notifyId == CTL_EDIT_NOTIFY_TAB) {
                // Tab moves back and forth between the two fields and does not stop at the boxes.
                FrameSetKeyFocus(Child(m->childCode == ACT_CTL_LOGIN_EDIT_ACCOUNT ? ACT_CTL_LOGIN_EDIT_PASSWORD
                                                                                    : ACT_CTL_LOGIN_EDIT_ACCOUNT));
            }
            break;
        case ACT_CTL_LOGIN_BTN_REMEMBER:
            if (m->notifyId == CTL_BTN_NOTIFY_CHECKED) {
                PrSetFlag(PREF_FLAG_EMAIL_ADDRESS, 1);
            } else if (m->notifyId == CTL_BTN_NOTIFY_UNCHECKED) {
                PrSetFlag(PREF_FLAG_EMAIL_ADDRESS, 0);
                // The boxes keep one rule: a password is saved only if the account is remembered
                // too. Turning off the account therefore turns off the password, and turning on
                // the password below turns on the account.
                PrSetFlag(PREF_FLAG_SAVE_PASSWORD, 0);
                SetChecked(ACT_CTL_LOGIN_BTN_REMEMBER_PASS, false);
            }
            break;
        case ACT_CTL_LOGIN_BTN_REMEMBER_PASS:
            if (m->notifyId == CTL_BTN_NOTIFY_CHECKED) {
                PrSetFlag(PREF_FLAG_SAVE_PASSWORD, 1);
                PrSetFlag(PREF_FLAG_EMAIL_ADDRESS, 1);
                SetChecked(ACT_CTL_LOGIN_BTN_REMEMBER, true);
            } else if (m->notifyId == CTL_BTN_NOTIFY_UNCHECKED) {
                PrSetFlag(PREF_FLAG_SAVE_PASSWORD, 0);
                if (m_savedLoaded) {
                    Forget();
                    // The stars stood for the copy just wiped; left in place they would be
                    // submitted as a typed password.
                    CtlEditSetText(Child(ACT_CTL_LOGIN_EDIT_PASSWORD), u"");
                    NotifyCanSubmit();
                }
            }
            break;
    }
}

// The saved login is used only for exactly the account in the field (letter case counts)
// and only when it holds a password.
void CActCtlLogin::OnAppEvent(void* p1) {
    const FrameAppEventMsg* m = (const FrameAppEventMsg*)p1;
    // Other application events pass by and leave the subscription in force; the first answer from
    // the store ends it, whether or not it can be used.
    if (!m || m->code != NET_RESULT_SAVED_LOGIN_READ) return;
    FrameUnsubscribeMsg(m_frameId, FRAME_MSG_APP_EVENT);
    bool taken = false;
    // The size is checked before the payload is read as a NetSavedLogin.
    if (m->payload && m->bytes >= sizeof(NetSavedLogin)) {
        const NetSavedLogin* saved = (const NetSavedLogin*)m->payload;
        char16_t account[NET_LOGIN_NAME_CHARS];
        CtlEditGetText(Child(ACT_CTL_LOGIN_EDIT_ACCOUNT), NET_LOGIN_NAME_CHARS, account);
        if (saved->error == 0 && saved->userName[0] && saved->password[0] &&
            StrCmp(saved->userName, account, NET_LOGIN_NAME_CHARS) == 0) {
            Forget();
            StrCopy(m_savedSecret, saved->password, NET_PASSWORD_CHARS);
            m_savedLoaded = 1;
            CtlEditSetText(Child(ACT_CTL_LOGIN_EDIT_PASSWORD), SAVED_SHOWN);
            taken = true;
        }
    }
    // Done on every outcome, since OnCreate disabled the field; after an error or a different
    // account the player has to type the password.
    FrameEnable(Child(ACT_CTL_LOGIN_EDIT_PASSWORD), true);
    NotifyCanSubmit();
    // Automatic submission needs a saved password taken just now, and comes after the notice that
    // submitting is possible.
    if (taken && ParamGetFlag(PARAM_FLAG_AUTOLOGIN)) FrameNotifyParent(m_frameId, ACT_CTL_LOGIN_NOTIFY_SUBMIT, nullptr, nullptr);
}

// The control messages reach the controller before the frame's lower classes.
bool OnControlMsg(CActCtlLogin* ctl, uint32_t msgId, void* p1, void* p2) {
    switch (msgId) {
        case ACT_CTL_LOGIN_MSG_GET_CREDENTIALS:
            ASSERT_TEXT(p1, "credentials");
            ctl->GetCredentials((ActCredentials*)p1);
            return true;
        case ACT_CTL_LOGIN_MSG_CLEAR: ctl->Clear(); return true;
        case ACT_CTL_LOGIN_MSG_CLEAR_PASSWORD: ctl->ClearPassword(); return true;
        case ACT_CTL_LOGIN_MSG_CAN_SUBMIT:
            if (p2) *(uint32_t*)p2 = ctl->CanSubmit();
            return true;
        case ACT_CTL_LOGIN_MSG_FOCUS_ACCOUNT: ctl->FocusAccount(); return true;
        case ACT_CTL_LOGIN_MSG_FOCUS: ctl->Focus(); return true;
        case ACT_CTL_LOGIN_MSG_SET_TERRITORY: ctl->SetTerritory((uint32_t)(uintptr_t)p1); return true;
    }
    return false;
}

bool IsControlMsg(uint32_t msgId) {
    // Relies on GET_CREDENTIALS and SET_TERRITORY being the ends of one unbroken range. A new
    // control message must lie between them, or neither procedure will pass it on.
    return msgId >= ACT_CTL_LOGIN_MSG_GET_CREDENTIALS && msgId <= ACT_CTL_LOGIN_MSG_SET_TERRITORY;
}

}  // namespace

// The first matching rule wins: an at sign in the text, then the chosen territory, then the
// language, then the region. Territory 2 gives 6 even when the language is Korean; territory 0
// with none of the three languages and region 3 gives 3. Null text counts as text without an at
// sign.
uint32_t ActCtlLoginHintNumber(const char16_t* text, uint32_t territory, uint32_t language, int32_t region) {
    if (text && StrChr(text, u'@')) return ACT_CTL_LOGIN_HINT_NONE;
    if (territory == 2) return 6;
    if (territory == 1) return 5;
    if (language == LANGUAGE_KOREAN) return 1;
    if (language == LANGUAGE_TRADITIONAL) return 3;
    if (language == LANGUAGE_JAPANESE) return 4;
    // These regions serve directly as hint numbers; any other, including -1 for unknown, gives no
    // hint.
    if (region == 1 || region == 3 || region == 4) return (uint32_t)region;
    return ACT_CTL_LOGIN_HINT_NONE;
}

const char16_t* ActCtlLoginHintSuffix(uint32_t number) {
    // The table has one entry more than ACT_CTL_LOGIN_HINT_NONE, so this test is exactly its
    // bound. Callers must expect null, which also comes from entries without a domain.
    return number <= ACT_CTL_LOGIN_HINT_NONE ? HINT_SUFFIXES[number] : nullptr;
}

bool ActCtlLoginCharRefused(char16_t c, bool separators) {
    // Folding capitals first lets one range test cover both cases: Q becomes q and is accepted.
    // Letters outside a to z are refused.
    if (c >= u'A' && c <= u'Z') c = (char16_t)(c - u'A' + u'a');
    if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) return false;
    switch (c) {
        case u'+':
        case u'-':
        case u'.':
        case u'@':
        case u'_': return false;
        case u';':
        // With separators true the semicolon and the backslash are accepted; with false they are
        // refused like a space.
        case u'\\': return !separators;
    }
    return true;
}

void ActCtlLoginLegacyProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == UI_MSG_PREF_FLAG_CHANGED) {
        const PrNotify* notify = (const PrNotify*)p1;
        // The instance exists only while the frame's parameter slot is filled. The message then
        // goes on to the class as well, unlike a control message, which ends here.
        if (notify && notify->pref == PREF_FLAG_HIDE_ACCOUNT_NAME && hdr->param && *hdr->param)
            ((CActCtlLogin*)UiCtlInstanceGet(hdr))->OnHideAccountName();
    }
    if (IsControlMsg(hdr->msgId)) {
        if (hdr->param && *hdr->param) OnControlMsg((CActCtlLogin*)UiCtlInstanceGet(hdr), hdr->msgId, p1, p2);
        return;
    }
    UiCtlInstance<CActCtlLogin>(hdr, p1, p2);
}

// The host: one page, the control, filling it.
void ActCtlLoginProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t frame = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            void* start = p1 ? *(void**)p1 : nullptr;
            ASSERT_TEXT(start, "msg.createParam");
            // The page tests these two styles on its own frame, so the host has to hand them down.
            const uint32_t style =
                FRAME_STYLE_FILL |
                FrameTestStyles(frame, ACT_CTL_LOGIN_STYLE_ACCOUNT_FIXED | ACT_CTL_LOGIN_STYLE_NO_REMEMBER);
            FrameCreate(frame, style, 0, ActCtlLoginLegacyProc, start, u"Page");
            break;
        }
        case FRAME_MSG_ENABLE:
            if (uint32_t page = FrameGetChild(frame, 0)) FrameEnable(page, p1 != nullptr);
            break;
        case FRAME_MSG_NOTIFY: {
            const FrameNotifyMsg* m = (const FrameNotifyMsg*)p1;
            // Extended notices from the page go on to the host's parent with id and arguments
            // unchanged, so the parent deals with the host alone. Lower ids get the default
            // handling.
            if (m && m->childCode == 0 && m->notifyId >= FRAME_NOTIFY_EX) {
                FrameNotifyParent(frame, m->notifyId, m->p1, m->p2);
                return;
            }
            break;
        }
        default:
            if (IsControlMsg(hdr->msgId)) {
                // Both pointers pass through untouched, so the page writes credentials and answers
                // straight into the caller's memory.
                if (uint32_t page = FrameGetChild(frame, 0)) FrameSendMsg(page, hdr->msgId, p1, p2);
                return;
            }
    }
    FrameDefProc(hdr, p1, p2);
}
