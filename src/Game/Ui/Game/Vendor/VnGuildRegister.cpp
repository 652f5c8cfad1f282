// The guild registration page: the member's view, the form with its two name creators, the
// fee against the carried gold and the registration's round trip.
#include "Game/Ui/Game/Vendor/VnGuildRegister.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Game/Vendor/VnFrame.h"
#include "Game/Ui/Game/Vendor/VnReads.h"
#include "Game/Ui/Game/Vendor/VnTransaction.h"
#include "Game/Ui/Pregame/UiNameCreator.h"
#include "Game/Ui/UiError.h"

namespace {

// Runs the vendor page on which a player founds a guild for a fee, or sees which guild they
// already belong to. The page class picks one of these two views when its frame is created, and
// swaps the member's view for the form when the player leaves the guild. Edits travel from a name
// creator through the form to the page, which then rechecks its button; the page in turn asks the
// form for its validity and its texts. Sending a registration sets a pending flag, and a matching
// result either closes the page or shows an error.
constexpr uint32_t BUTTON_STYLE = 0x40100, MEMBER_STYLE = 0x100, VIEW_STYLE = 0x20100, FEE_STYLE = 0x20100;
constexpr uint32_t LABEL_STYLE = 0x300, LABEL_TEXT_STYLE = 7, LABEL_COLOR = 0xFFFFEAB8;
constexpr uint32_t TEXT_REGISTER = 35, TEXT_LEAVE = 967, TEXT_MEMBER = 1032;
constexpr uint32_t TEXT_NAME_LABEL = 1025, TEXT_TAG_LABEL = 1026, TEXT_NAME_TAKEN = 1034;
constexpr uint32_t ERROR_NAME_TAKEN = 14;
constexpr uint32_t FEE_MSG_SET_AMOUNT = 85;

// The guild's name is the players' own text: quoted, so that the marked-up text shows it as
// it stands.
const char16_t* QuotedName(Array<char16_t>* quoted, const char16_t* name) {
    // A null name is quoted as empty text. The result points into the caller's array, so that
    // array has to stay alive and unchanged for as long as the pointer is used; both callers keep
    // it as a local beside the formatting call.
    CtlTextMlAppendQuoted(quoted, name ? name : u"");
    quoted->Add(0);
    return quoted->Ptr();
}

class CVnGuildRegister {
public:
    // The service record is read only here. The fee is copied out of it, so later messages do not
    // depend on the create parameter.
    CVnGuildRegister(uint32_t frameId, void* createParam) : m_frameId(frameId) {
        const VnServiceRecord* record = (const VnServiceRecord*)createParam;
        ASSERT_TEXT(record && record->kind == CHAR_TRANSACTION_GUILD_REGISTER,
                    "tabDesc->service == CHAR_TRANSACTION_GUILD_REGISTER");
        m_fee = record->value;
    }

    // Cases that break, creation among them, go on to FrameDefProc after their own work; cases
    // that return are consumed here.
    void Msg(const FrameMsgHdr* hdr, void* p1, void* p2) {
        switch (hdr->msgId) {
            case FRAME_MSG_CREATE:
                if (IVnReads::ReadOwnGuildId()) {
                    BuildMember();
                    // The member's view follows this one message, so gold changes and transaction
                    // results reach the page only once the form has been built.
                    FrameSubscribeMsg(m_frameId, UI_MSG_VENDOR_GUILD_LEFT);
                } else {
                    BuildRegistration();
                }
                break;
            case FRAME_MSG_NOTIFY:
                if (p1) OnNotify(*(const FrameNotifyMsg*)p1);
                return;
            case UI_MSG_VENDOR_GUILD_JOINED: Close(); return;
            case UI_MSG_VENDOR_GUILD_LEFT: OnLeft(); return;
            case UI_MSG_VENDOR_GOLD_CHANGED: RefreshRegister(); return;
            case UI_MSG_VENDOR_TRANSACTION_FAILED:
                // A result that VnTakeResult does not accept for this service and the pending flag
                // is ignored. The button is rechecked before the error shows, so that the player
                // can try again if the rule allows it.
                if (!VnTakeResult(p1, CHAR_TRANSACTION_GUILD_REGISTER, &m_issued)) return;
                RefreshRegister();
                ShowError((const uint32_t*)p1);
                return;
            case UI_MSG_VENDOR_TRANSACTION_DONE:
                if (VnTakeResult(p1, CHAR_TRANSACTION_GUILD_REGISTER, &m_issued)) Close();
                return;
            default: break;
        }
        FrameDefProc(hdr, p1, p2);
    }

private:
    enum Mode { MODE_UNINITIALIZED, MODE_MEMBER, MODE_REGISTRATION };

    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }
    void Close() { FrameNotifyParent(m_frameId, VN_PAGE_NOTIFY_CLOSE, nullptr, nullptr); }

    void BuildMember() {
        m_mode = MODE_MEMBER;
        Array<char16_t> quoted;
        const char16_t* name = QuotedName(&quoted, IVnReads::ReadGuildName(IVnReads::ReadOwnGuildId()));
        const uint32_t text = FrameCreate(m_frameId, MEMBER_STYLE, VN_REGISTER_CHILD_MEMBER, CtlTextMlProc, nullptr, nullptr);
        CtlTextMlSetCodedText(text, TextCodeFormat(TEXT_MEMBER, TEXT_PARAM_STR1, name, TEXT_PARAM_END));
        FrameCreate(m_frameId, BUTTON_STYLE, VN_REGISTER_CHILD_LEAVE, UiCtlBtnProc, (void*)TextCode(TEXT_LEAVE), nullptr);
    }

    // Reached from creation or from OnLeft, both times with the mode still uninitialized. The
    // assertion catches a second build, which would create children under codes already in use.
    void BuildRegistration() {
        ASSERT_TEXT(m_mode == MODE_UNINITIALIZED, "m_mode == MODE_UNINITIALIZED");
        m_mode = MODE_REGISTRATION;
        for (uint32_t msg : {UI_MSG_VENDOR_GUILD_JOINED, UI_MSG_VENDOR_GUILD_LEFT, UI_MSG_VENDOR_TRANSACTION_FAILED,
                             UI_MSG_VENDOR_TRANSACTION_DONE, UI_MSG_VENDOR_GOLD_CHANGED})
            FrameSubscribeMsg(m_frameId, msg);
        const uint32_t view = FrameCreate(m_frameId, VIEW_STYLE, VN_REGISTER_CHILD_FORM, UiCtlViewProc, nullptr, nullptr);
        CtlViewSetPage(view, 0, VnGuildRegisterFormProc, nullptr);
        const uint32_t fee =
            FrameCreate(m_frameId, FEE_STYLE, VN_REGISTER_CHILD_FEE, VnGetGoldDisplayProc(), nullptr, nullptr);
        // The amount travels as a number in the pointer-sized parameter, not as an address.
        FrameSendMsg(fee, FEE_MSG_SET_AMOUNT, (void*)(uintptr_t)m_fee, nullptr);
        FrameCreate(m_frameId, BUTTON_STYLE, VN_REGISTER_CHILD_REGISTER, UiCtlBtnProc, (void*)TextCode(TEXT_REGISTER),
                    nullptr);
        FrameCreate(m_frameId, BUTTON_STYLE, VN_REGISTER_CHILD_LEAVE, UiCtlBtnProc, (void*)TextCode(TEXT_LEAVE), nullptr);
        // Has to come last: it looks up the button by its code and asks the form whether its texts
        // are valid, so both must exist by now.
        RefreshRegister();
    }

    void OnLeft() {
        // The member's children go first because the form's page uses the leave button's code
        // again. The subscription is dropped because BuildRegistration subscribes to the same
        // message, and the mode is reset to satisfy its assertion. In registration mode neither
        // condition holds and the message changes nothing.
        if (m_mode == MODE_MEMBER) {
            for (uint32_t code : {VN_REGISTER_CHILD_MEMBER, VN_REGISTER_CHILD_LEAVE})
                if (const uint32_t child = Child(code)) FrameDestroy(child);
            FrameUnsubscribeMsg(m_frameId, UI_MSG_VENDOR_GUILD_LEFT);
            m_mode = MODE_UNINITIALIZED;
        }
        if (m_mode == MODE_UNINITIALIZED) BuildRegistration();
    }

    bool FormValid() const {
        // Starts at zero, so a form that gives no answer counts as invalid.
        uint32_t valid = 0;
        FrameSendMsg(Child(VN_REGISTER_CHILD_FORM), VN_REGISTER_FORM_MSG_IS_VALID, nullptr, &valid);
        return valid != 0;
    }

    // Disabled while a registration is pending too: a gold change must not offer a second fee.
    void RefreshRegister() {
        const uint32_t button = Child(VN_REGISTER_CHILD_REGISTER);
        // The member's view has no register button, so there is nothing to update there.
        if (!button) return;
        // The fee may use up the whole balance: with a fee of 100, a player carrying 100 can
        // register and one carrying 99 cannot. The form is asked last, and only if the other
        // conditions hold.
        FrameEnable(button, !m_issued && !IVnReads::ReadOwnGuildId() && IVnReads::ReadGold() >= m_fee && FormValid());
    }

    void ReadForm(uint32_t msg, uint32_t chars, char16_t* out) const {
        // Terminated up front, so the caller gets an empty string if nothing is written. The count
        // passed on leaves out the terminator, so the buffer needs one character more than chars.
        out[0] = 0;
        FrameSendMsg(Child(VN_REGISTER_CHILD_FORM), msg, (void*)(uintptr_t)chars, out);
    }

    void Register() {
        // A gold change may have re-enabled the button while a registration is pending: one
        // fee at a time.
        if (m_issued) return;
        FrameEnable(Child(VN_REGISTER_CHILD_REGISTER), false);
        // One character more than the limits, for the terminator: 33 for the name and 6 for the
        // tag. ReadForm is given 32 and 5, and the form adds the one back before it asks the
        // creator.
        char16_t name[VN_REGISTER_NAME_CHARS + 1], tag[VN_REGISTER_TAG_CHARS + 1];
        ReadForm(VN_REGISTER_FORM_MSG_GET_NAME, VN_REGISTER_NAME_CHARS, name);
        ReadForm(VN_REGISTER_FORM_MSG_GET_TAG, VN_REGISTER_TAG_CHARS, tag);
        IVnReads::SendRegisterGuild(m_fee, name, tag);
        // From here on RefreshRegister keeps the button disabled and further clicks return early.
        // VnTakeResult gets this flag's address when a result arrives.
        m_issued = true;
    }

    void ShowError(const uint32_t* failure) {
        // The second word of the failure is the error code. A taken name gets its own text with
        // the name in it; every other code goes to the shared vendor error display.
        if (failure[1] != ERROR_NAME_TAKEN) {
            VnShowTransactionError(m_frameId, VN_REGISTER_CHILD_ERROR, failure);
            return;
        }
        char16_t name[VN_REGISTER_NAME_CHARS + 1];
        ReadForm(VN_REGISTER_FORM_MSG_GET_NAME, VN_REGISTER_NAME_CHARS, name);
        Array<char16_t> quoted;
        const char16_t* text = TextCodeFormat(TEXT_NAME_TAKEN, TEXT_PARAM_STR1, QuotedName(&quoted, name), TEXT_PARAM_END);
        // An error box from an earlier attempt is removed first, since the new one takes the same
        // child code.
        if (const uint32_t old = Child(VN_REGISTER_CHILD_ERROR)) FrameDestroy(old);
        UiErrorBoxCreate(m_frameId, VN_REGISTER_CHILD_ERROR, text, false, false);
    }

    // Child codes count per parent. The form's own name creator also has code 0, like the register
    // button, but its notifications arrive here under the form's code because the form sends them
    // on as its own.
    void OnNotify(const FrameNotifyMsg& n) {
        if (n.childCode == VN_REGISTER_CHILD_REGISTER && n.notifyId == CTL_BTN_NOTIFY_CLICK) Register();
        else if (n.childCode == VN_REGISTER_CHILD_LEAVE && n.notifyId == CTL_BTN_NOTIFY_CLICK) Close();
        else if (n.childCode == VN_REGISTER_CHILD_FORM && n.notifyId == UI_NAME_CREATOR_NOTIFY_CHANGED) RefreshRegister();
    }

    uint32_t m_frameId;
    uint32_t m_fee = 0;
    // True while a registration has been sent and its result is still awaited.
    bool m_issued = false;
    Mode m_mode = MODE_UNINITIALIZED;
};

// Keeps no texts of its own: it passes the page's questions down to the two name creators and
// their change notifications up to the page, so the creators hold the only copy of what was typed.
class CVnGuildRegisterForm {
public:
    CVnGuildRegisterForm(uint32_t frameId, void*) : m_frameId(frameId) {}

    void Msg(const FrameMsgHdr* hdr, void* p1, void* p2) {
        switch (hdr->msgId) {
            case FRAME_MSG_CREATE: Create(); break;
            case FRAME_MSG_NOTIFY:
                // Only changes from the two creators are passed on, without saying which one
                // changed; the page rechecks both texts anyway.
                if (const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
                    n && n->notifyId == UI_NAME_CREATOR_NOTIFY_CHANGED &&
                    (n->childCode == VN_REGISTER_FORM_NAME || n->childCode == VN_REGISTER_FORM_TAG))
                    FrameNotifyParent(m_frameId, UI_NAME_CREATOR_NOTIFY_CHANGED, nullptr, nullptr);
                return;
            case VN_REGISTER_FORM_MSG_GET_NAME:
            case VN_REGISTER_FORM_MSG_GET_TAG: {
                ASSERT_TEXT(p2, "dest");
                const uint32_t creator = hdr->msgId == VN_REGISTER_FORM_MSG_GET_NAME ? VN_REGISTER_FORM_NAME
                                                                                     : VN_REGISTER_FORM_TAG;
                // The creator's capacity counts the terminator.
                FrameSendMsg(FrameGetChild(m_frameId, creator), UI_NAME_CREATOR_MSG_GET_TEXT,
                             (void*)((uintptr_t)p1 + 1), p2);
                return;
            }
            case VN_REGISTER_FORM_MSG_IS_VALID: {
                ASSERT_TEXT(p2, "nameAndTagAreValid");
                // Both start at zero, so a creator that does not answer makes the form invalid.
                // Name and tag must both be valid for the result to be 1.
                uint32_t name = 0, tag = 0;
                FrameSendMsg(FrameGetChild(m_frameId, VN_REGISTER_FORM_NAME), UI_NAME_CREATOR_MSG_IS_VALID, nullptr, &name);
                FrameSendMsg(FrameGetChild(m_frameId, VN_REGISTER_FORM_TAG), UI_NAME_CREATOR_MSG_IS_VALID, nullptr, &tag);
                *(uint32_t*)p2 = name && tag ? 1 : 0;
                return;
            }
            default: break;
        }
        FrameDefProc(hdr, p1, p2);
    }

private:
    void Label(uint32_t code, uint32_t textId) {
        const uint32_t label = FrameCreate(m_frameId, LABEL_STYLE, code, CtlTextProc, (void*)TextCode(textId), nullptr);
        FrameSetTextStyle(label, LABEL_TEXT_STYLE);
        // The message takes the color's address, so the value needs a variable that lives through
        // the send.
        const uint32_t color = LABEL_COLOR;
        FrameSendMsg(label, CTL_TEXT_MSG_SET_COLOR, (void*)&color, nullptr);
    }

    void Create() {
        Label(VN_REGISTER_FORM_NAME_LABEL, TEXT_NAME_LABEL);
        const uint32_t name = FrameCreate(m_frameId, LABEL_STYLE, VN_REGISTER_FORM_NAME, UiNameCreatorProc,
                                          (void*)(uintptr_t)UI_NAME_CREATOR_GUILD, nullptr);
        Label(VN_REGISTER_FORM_TAG_LABEL, TEXT_TAG_LABEL);
        FrameCreate(m_frameId, LABEL_STYLE, VN_REGISTER_FORM_TAG, UiNameCreatorProc, (void*)(uintptr_t)UI_NAME_CREATOR_TAG,
                    nullptr);
        // Typing starts in the name field. The focus goes to the edit inside the creator, so the
        // creator must have been created first.
        FrameSetKeyFocus(FrameGetChild(name, UI_NAME_CREATOR_EDIT));
    }

    uint32_t m_frameId;
};

}  // namespace

void VnGuildRegisterProc(const FrameMsgHdr* hdr, void* p1, void* p2) { CtlInstance<CVnGuildRegister>::Proc(hdr, p1, p2); }

void VnGuildRegisterFormProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    CtlInstance<CVnGuildRegisterForm>::Proc(hdr, p1, p2);
}
