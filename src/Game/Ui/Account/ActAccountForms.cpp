/*
 * Collects typed addresses and passwords for the account pages, judges them as they change and
 * hands them over when asked. Each form's proc sends the read message to its instance's Answer and
 * passes other messages on through UiCtlInstance. A changed edit leads through OnNotify to a check
 * that reads the fields afresh, and the parent gets one of two notices. The new account's form
 * also shares a counted image list held in file statics without a lock, so its add and release
 * calls must pair up and stay on one thread. The web page keeps no instance and works straight
 * from its proc.
 */
#include <cstring>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/MemClear.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlImageList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameImageList.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Account/ActAccountPages.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlEdit.h"
#include "Net/GameLib/GmName.h"

// The account pages' forms: the new account's address and password with their four checks,
// and the account edit's change of address, change of password and password reset. Each
// answers ACT_FORM_MSG_READ with what was typed (the reader wipes it) and tells the page
// after every change whether it may be sent; none of them sends anything itself.

namespace {

constexpr uint32_t EMAIL_CHARS = NET_LOGIN_NAME_CHARS, PASSWORD_CHARS = NET_PASSWORD_CHARS;
// The least length of a new password; the same constant fills the number in the error text, so the
// rule and its wording change together.
constexpr uint32_t PASSWORD_MIN = 7;
constexpr uint32_t PASSWORD_STYLE = 0x1000000;
constexpr uint32_t ERROR_TEXT_STYLE = 0x2000, IMAGE_STYLE = 0x300, TEXT_STYLE_EMPHASIS = 8;
// Both indices must stay below CHECK_IMAGES, for that is how many images the list is given: with
// four, index 3 is the last one.
constexpr uint32_t IMAGE_PASSED = 1, IMAGE_FAILED = 3, CHECK_IMAGES = 4;
constexpr Coord2u CHECK_IMAGE_DIMS = {32, 32};

// The check marks' list: four 32 x 32 images. No art file names them, so they stay blank
// (said once in the log) and only their index tells passed from failed.
HFrameImageList s_checkImages;
// Counts the forms holding the list, even when its creation failed and the handle is null. A later
// form then gets the same null, and creation is tried again only after the count has gone back to
// 0.
uint32_t s_checkImageUsers;
bool s_checkArtLogged;

// The first user creates the list and later ones share it: the count going 0 to 1 creates, 1 to 2
// only returns the handle. The result may be null, which the caller has to handle, and the release
// is owed either way.
HFrameImageList CheckImagesAddRef() {
    if (s_checkImageUsers++ == 0) {
        s_checkImages = FrameImageListCreateEmpty(17, 7, 18, CHECK_IMAGE_DIMS);
        // The handle is tested in the loop condition, so a failed creation allocates no images.
        for (uint32_t i = 0; s_checkImages && i < CHECK_IMAGES; ++i) FrameImageListAllocImage(s_checkImages);
        if (!s_checkArtLogged) {
            s_checkArtLogged = true;
            LogMsg(LOG_ERROR, u"Account pages: no art named for the check marks; they stay blank");
        }
    }
    return s_checkImages;
}
// The counterpart of CheckImagesAddRef, owed once per call to it. Going from 2 to 1 leaves the
// list alone; going from 1 to 0 closes it and nulls the handle, so the next first user starts
// afresh.
void CheckImagesRelease() {
    ASSERT_TEXT(s_checkImageUsers, "sm_imageList");
    if (--s_checkImageUsers == 0 && s_checkImages) {
        HandleClose(HandleOf(s_checkImages));
        s_checkImages = nullptr;
    }
}

uint32_t Child(uint32_t frame, uint32_t code) { return FrameGetChild(frame, code); }

// The edit's text, at most chars - 1 characters.
void Read(uint32_t frame, uint32_t code, char16_t* out, uint32_t chars) { CtlEditGetText(Child(frame, code), chars, out); }

// True for a non-empty address that the validator answers with 0. The validator takes narrow text,
// hence the conversion first; the empty string is turned away before the validator is called.
bool EmailValid(const char16_t* email) {
    // One UTF-16 unit takes at most three bytes in UTF-8 (a surrogate pair takes four for its two
    // units), so three bytes per unit plus the terminator hold the longest address.
    char narrow[EMAIL_CHARS * 3 + 1];
    StrUnicodeToUtf8(narrow, email, sizeof(narrow));
    char16_t checked[EMAIL_CHARS];
    return email[0] && GmNameValidateEmail(checked, narrow, EMAIL_CHARS, 0) == 0;
}

uint32_t MakeEdit(uint32_t frame, uint32_t code, const char16_t* name, uint32_t chars, bool password) {
    const uint32_t edit = FrameCreate(frame, password ? PASSWORD_STYLE : 0, code, UiCtlEditProc, nullptr, name);
    FrameSendMsg(edit, CTL_EDIT_MSG_SET_MAX_CHARS, (void*)(uintptr_t)(chars + 1), nullptr);
    return edit;
}

// The coded text travels as the create parameter, which is why its const is cast away. Callers
// that want emphasis set it afterwards on the returned frame.
uint32_t MakeText(uint32_t frame, uint32_t code, const char16_t* name, const char16_t* coded, uint32_t style = 0) {
    return FrameCreate(frame, style, code, CtlTextProc, (void*)coded, name);
}

// --- The new account's address and password --------------------------------------------------

struct Check {
    uint32_t image;
    bool passed;
};

// The wizard's form for a new account. Four edits, four images and four error texts run in the
// same order (address, its confirmation, password, its confirmation), and the code relies on that
// order to get from a check to its image and from an error text to its field.
class CActCrEmail : public UiCtl {
public:
    void OnCreate(void*, uint32_t) override;
    void OnDestroy() override;
    void OnNotify(void* p1) override;
    void Answer(ActEmailPassword* out) const;

private:
    void Validate();
};

// Makes the edits before the images, and the images before the error texts. Validate depends on
// this: it takes the last image as the sign that the edits and the other images exist.
void CActCrEmail::OnCreate(void*, uint32_t) {
    const uint32_t f = m_frameId;
    MakeText(f, 0, u"EmailExplain", TextCode(31429));
    FrameSetTextStyle(MakeText(f, 1, u"EmailPolicyText", TextCode(54)), TEXT_STYLE_EMPHASIS);
    FrameSetTextStyle(MakeText(f, 2, u"EmailAgeText", TextCode(79267)), TEXT_STYLE_EMPHASIS);
    MakeText(f, 3, u"EmailText", TextCode(55));
    MakeEdit(f, ACT_CR_EMAIL_EDIT_EMAIL, u"EmailEdit", EMAIL_CHARS, false);
    MakeText(f, 5, u"EmailVerifyText", TextCode(56));
    MakeEdit(f, ACT_CR_EMAIL_EDIT_EMAIL_VERIFY, u"EmailVerifyEdit", EMAIL_CHARS, false);
    MakeText(f, 7, u"PasswordText", TextCode(172));
    MakeEdit(f, ACT_CR_EMAIL_EDIT_PASSWORD, u"PasswordEdit", PASSWORD_CHARS, true);
    MakeText(f, 9, u"PasswordVerifyText", TextCode(57));
    MakeEdit(f, ACT_CR_EMAIL_EDIT_PASSWORD_VERIFY, u"PasswordVerifyEdit", PASSWORD_CHARS, true);
    // Taken once per instance and given back in OnDestroy.
    const HFrameImageList list = CheckImagesAddRef();
    static const char16_t* const IMAGE_NAMES[] = {u"ErrorEmailImg", u"ErrorEmailVerifyImg", u"ErrorPasswordImg",
                                                 u"ErrorPasswordVerifyImg"};
    for (uint32_t i = 0; i < 4; ++i) {
        // This record lasts for one pass of the loop, so its address is good only during the
        // create call. Without a list the control gets a null parameter instead of a record with a
        // null handle. The images start as failed because the fields start empty.
        const CtlImageListImage image = {list, IMAGE_FAILED};
        FrameCreate(f, IMAGE_STYLE, ACT_CR_EMAIL_IMAGE_FIRST + i, CtlImageListProc, list ? (void*)&image : nullptr,
                    IMAGE_NAMES[i]);
    }
    MakeText(f, ACT_CR_EMAIL_ERROR_FIRST + 0, u"ErrorEmail", TextCode(52), ERROR_TEXT_STYLE);
    MakeText(f, ACT_CR_EMAIL_ERROR_FIRST + 1, u"ErrorEmailVerify", TextCode(129), ERROR_TEXT_STYLE);
    MakeText(f, ACT_CR_EMAIL_ERROR_FIRST + 2, u"ErrorPassword",
             TextCodeFormat(297, TEXT_PARAM_NUM1, PASSWORD_MIN, TEXT_PARAM_END), ERROR_TEXT_STYLE);
    MakeText(f, ACT_CR_EMAIL_ERROR_FIRST + 3, u"ErrorPasswordVerify", TextCode(53), ERROR_TEXT_STYLE);
    // Nothing else places the page's children: without a form of its own they all lie in
    // one corner of the page, the fields over each other.
    FrameApplyForm(f, u"ActCreate-Email");
}

void CActCrEmail::OnDestroy() {
    // The typed passwords go with the page, never left in the edits' buffers.
    for (uint32_t code : {ACT_CR_EMAIL_EDIT_PASSWORD, ACT_CR_EMAIL_EDIT_PASSWORD_VERIFY})
        if (const uint32_t edit = Child(m_frameId, code)) CtlEditSetText(edit, u"");
    CheckImagesRelease();
}

// Fills the record with the address and the password but not their confirmations. Validate uses it
// as well as the read message, so what is checked and what is handed over come from the same two
// fields.
void CActCrEmail::Answer(ActEmailPassword* out) const {
    Read(m_frameId, ACT_CR_EMAIL_EDIT_EMAIL, out->email, EMAIL_CHARS);
    Read(m_frameId, ACT_CR_EMAIL_EDIT_PASSWORD, out->password, PASSWORD_CHARS);
}

// The four checks in order; the confirmations hold only when what they confirm holds.
void CActCrEmail::Validate() {
    if (!Child(m_frameId, ACT_CR_EMAIL_IMAGE_FIRST + 3)) return;  // children still being made
    // Two records of the same shape, one for the fields and one for their confirmations, so that
    // each pair can be compared member by member.
    ActEmailPassword typed = {}, again = {};
    Answer(&typed);
    Read(m_frameId, ACT_CR_EMAIL_EDIT_EMAIL_VERIFY, again.email, EMAIL_CHARS);
    Read(m_frameId, ACT_CR_EMAIL_EDIT_PASSWORD_VERIFY, again.password, PASSWORD_CHARS);
    const bool email = EmailValid(typed.email);
    const bool password = StrLen(typed.password) >= PASSWORD_MIN;
    // For a valid address with a differing confirmation and the password "abcdef" entered twice,
    // this gives true, false, false, false: six characters are below the minimum of 7, so the
    // matching confirmation fails too. Two empty fields therefore never pass as a match.
    const bool checks[4] = {email, email && StrCmp(typed.email, again.email, EMAIL_CHARS) == 0, password,
                            password && StrCmp(typed.password, again.password, PASSWORD_CHARS) == 0};
    // The results are already plain booleans here, so both copies of the passwords can be wiped
    // before any message goes out to another frame.
    MemClearBytes(&typed, sizeof(typed));
    MemClearBytes(&again, sizeof(again));
    bool all = true;
    // The loop doesn't stop at the first failure, since each image has to show its own result;
    // only the notice to the parent sums them up.
    for (uint32_t i = 0; i < 4; ++i) {
        FrameSendMsg(Child(m_frameId, ACT_CR_EMAIL_IMAGE_FIRST + i), CTL_IMAGE_LIST_MSG_SET_INDEX,
                     (void*)(uintptr_t)(checks[i] ? IMAGE_PASSED : IMAGE_FAILED), nullptr);
        all = all && checks[i];
    }
    FrameNotifyParent(m_frameId, all ? ACT_FORM_NOTIFY_VALID : ACT_FORM_NOTIFY_INVALID, nullptr, nullptr);
}

// Error texts are told apart by child code before the notice id is looked at. Code 18, for
// example, gives index 1 and so the confirmation of the address, edit 6.
void CActCrEmail::OnNotify(void* p1) {
    const FrameNotifyMsg* m = (const FrameNotifyMsg*)p1;
    if (!m) return;
    if (m->childCode >= ACT_CR_EMAIL_ERROR_FIRST && m->childCode < ACT_CR_EMAIL_ERROR_FIRST + 4) {
        // A click on an error text takes the player to its field.
        static constexpr uint32_t FIELDS[] = {ACT_CR_EMAIL_EDIT_EMAIL, ACT_CR_EMAIL_EDIT_EMAIL_VERIFY,
                                              ACT_CR_EMAIL_EDIT_PASSWORD, ACT_CR_EMAIL_EDIT_PASSWORD_VERIFY};
        FrameSetKeyFocus(Child(m_frameId, FIELDS[m->childCode - ACT_CR_EMAIL_ERROR_FIRST]));
        return;
    }
    if (m->notifyId == CTL_EDIT_NOTIFY_CHANGED) Validate();
}

// --- The account edit's forms -----------------------------------------------------------------

// Which form, and its fields: the change of address (new address, its confirmation, the
// password), the change of password (old, new, confirmation) and the reset (account name).
enum FormKind : uint32_t { FORM_EMAIL, FORM_PASSWORD, FORM_RESET };

// One class for three forms, steered by m_kind. Edits have the codes from 0 up and labels the
// codes from 3 up, so OnCreate, Valid, Answer and OnDestroy must agree on which code holds what
// for each kind.
class CActEditForm : public UiCtl {
public:
    explicit CActEditForm(FormKind kind) : m_kind(kind) {}
    void OnCreate(void*, uint32_t) override;
    void OnDestroy() override {
        // Empties the address fields along with the passwords. The reset form has only edit 0, so
        // codes 1 and 2 find no child and are skipped.
        for (uint32_t code = 0; code < 3; ++code)
            if (uint32_t edit = Child(m_frameId, code)) CtlEditSetText(edit, u"");
    }
    void OnNotify(void* p1) override {
        const FrameNotifyMsg* m = (const FrameNotifyMsg*)p1;
        // The product is the code of the last edit made: 2 for the change forms, 0 for the reset.
        // Until that edit exists, change notices are ignored, because Valid would read fields that
        // aren't there yet.
        if (m && m->notifyId == CTL_EDIT_NOTIFY_CHANGED && Child(m_frameId, 2 * (m_kind != FORM_RESET))) Validate();
    }
    void Answer(void* out) const;

private:
    bool Valid() const;
    void Validate() {
        const bool valid = Valid();
        uint32_t id = valid ? (uint32_t)ACT_FORM_NOTIFY_VALID : (uint32_t)ACT_FORM_NOTIFY_INVALID;
        // The reset has its own pair of ids, and the two pairs overlap: 8 means invalid from a
        // change form but valid from the reset. Sending the wrong pair would turn the meaning
        // round for the page.
        if (m_kind == FORM_RESET) id = valid ? (uint32_t)ACT_RESET_NOTIFY_VALID : (uint32_t)ACT_RESET_NOTIFY_INVALID;
        FrameNotifyParent(m_frameId, id, nullptr, nullptr);
    }
    // Set in the constructor and not changed afterwards; it also decides which record type Answer
    // writes.
    FormKind m_kind;
};

void CActEditForm::OnCreate(void*, uint32_t) {
    const uint32_t f = m_frameId;
    switch (m_kind) {
        case FORM_EMAIL:
            MakeEdit(f, 0, u"EmailEdit", EMAIL_CHARS, false);
            MakeEdit(f, 1, u"EmailVerifyEdit", EMAIL_CHARS, false);
            MakeEdit(f, 2, u"PasswordEdit", PASSWORD_CHARS, true);
            MakeText(f, 3, u"EmailText", TextCode(55));
            MakeText(f, 4, u"EmailVerifyText", TextCode(56));
            MakeText(f, 5, u"PasswordText", TextCode(172));
            FrameApplyForm(f, u"ActEdit-Email");
            break;
        case FORM_PASSWORD:
            MakeEdit(f, 0, u"PasswordOldEdit", PASSWORD_CHARS, true);
            MakeEdit(f, 1, u"PasswordEdit", PASSWORD_CHARS, true);
            MakeEdit(f, 2, u"PasswordVerifyEdit", PASSWORD_CHARS, true);
            MakeText(f, 3, u"PasswordOldText", TextCode(172));
            MakeText(f, 4, u"PasswordText", TextCode(172));
            MakeText(f, 5, u"PasswordVerifyText", TextCode(57));
            FrameApplyForm(f, u"ActEdit-Password");
            break;
        case FORM_RESET:
            MakeEdit(f, 0, u"AccountEdit", EMAIL_CHARS, false);
            MakeText(f, 3, u"AccountText", TextCode(55));
            FrameApplyForm(f, u"ActEdit-PasswordReset");
            break;
    }
}

// Nothing goes out with an empty or unconfirmed field: the page's send button waits for
// the form's "valid".
bool CActEditForm::Valid() const {
    char16_t a[PASSWORD_CHARS] = {}, b[PASSWORD_CHARS] = {}, c[PASSWORD_CHARS] = {};
    bool valid = false;
    switch (m_kind) {
        case FORM_EMAIL:
            Read(m_frameId, 0, a, EMAIL_CHARS);
            Read(m_frameId, 1, b, EMAIL_CHARS);
            Read(m_frameId, 2, c, PASSWORD_CHARS);
            // The password is only asked to be non-empty; its length isn't judged here.
            valid = EmailValid(a) && StrCmp(a, b, EMAIL_CHARS) == 0 && c[0];
            break;
        case FORM_PASSWORD:
            Read(m_frameId, 0, a, PASSWORD_CHARS);
            Read(m_frameId, 1, b, PASSWORD_CHARS);
            Read(m_frameId, 2, c, PASSWORD_CHARS);
            // The minimum length applies to the new password alone. An old one of three characters
            // passes, while a new one of six fails even when its confirmation matches.
            valid = a[0] && StrLen(b) >= PASSWORD_MIN && StrCmp(b, c, PASSWORD_CHARS) == 0;
            break;
        case FORM_RESET:
            Read(m_frameId, 0, a, EMAIL_CHARS);
            valid = EmailValid(a);
            break;
    }
    MemClearBytes(a, sizeof(a));
    MemClearBytes(b, sizeof(b));
    MemClearBytes(c, sizeof(c));
    return valid;
}

// The caller must pass the record that belongs to the form's kind, since the pointer is cast
// without a check. Confirmations are left out: edit 1 for the address, edit 2 for the new
// password.
void CActEditForm::Answer(void* out) const {
    switch (m_kind) {
        case FORM_EMAIL: {
            ActEmailPassword* answer = (ActEmailPassword*)out;
            Read(m_frameId, 0, answer->email, EMAIL_CHARS);
            Read(m_frameId, 2, answer->password, PASSWORD_CHARS);
            break;
        }
        case FORM_PASSWORD: {
            ActPasswordChange* answer = (ActPasswordChange*)out;
            Read(m_frameId, 0, answer->oldPassword, PASSWORD_CHARS);
            Read(m_frameId, 1, answer->newPassword, PASSWORD_CHARS);
            break;
        }
        case FORM_RESET: Read(m_frameId, 0, ((ActAccountName*)out)->name, EMAIL_CHARS); break;
    }
}

// Turns the kind into part of the type and so gives the form a constructor without arguments;
// UiCtlInstance is handed only a type, with no place for a kind.
template <FormKind KIND>
class CActEditFormOf : public CActEditForm {
public:
    CActEditFormOf() : CActEditForm(KIND) {}
};

template <FormKind KIND>
void EditFormProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = CtlDefDlgProc; return;
        case ACT_FORM_MSG_READ:
            // The header's parameter leads to the instance slot. While the slot is empty, or
            // without a record to fill, the message is dropped and the record stays as the sender
            // left it. The cast to the common base is enough, because Answer goes by m_kind.
            if (hdr->param && *hdr->param && p2) static_cast<CActEditForm*>(UiCtlInstanceGet(hdr))->Answer(p2);
            return;
    }
    UiCtlInstance<CActEditFormOf<KIND>>(hdr, p1, p2);
}

}  // namespace

void ActCrEmailProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->baseProc = CtlDefDlgProc; return;
        // Once every class of the page is made, and last: a push moves the class stack the
        // message's header points into.
        case FRAME_MSG_CREATED: {
            const uint32_t frame = hdr->frameId;
            // The message is delivered here, and the case returns after the push; going on to the
            // call at the bottom would deliver it a second time.
            UiCtlInstance<CActCrEmail>(hdr, p1, p2);
            FramePushClass(frame, ActAccountBorderProc, ACT_BORDER_EMAIL_PAGE);
            return;
        }
        case ACT_FORM_MSG_READ:
            if (hdr->param && *hdr->param && p2) static_cast<CActCrEmail*>(UiCtlInstanceGet(hdr))->Answer((ActEmailPassword*)p2);
            return;
    }
    UiCtlInstance<CActCrEmail>(hdr, p1, p2);
}

// Plain functions over the template, so that the page can name a proc per form without knowing
// FormKind.
void ActEditEmailFormProc(const FrameMsgHdr* hdr, void* p1, void* p2) { EditFormProc<FORM_EMAIL>(hdr, p1, p2); }
void ActEditPasswordFormProc(const FrameMsgHdr* hdr, void* p1, void* p2) { EditFormProc<FORM_PASSWORD>(hdr, p1, p2); }
void ActEditResetFormProc(const FrameMsgHdr* hdr, void* p1, void* p2) { EditFormProc<FORM_RESET>(hdr, p1, p2); }

// The page of accounts managed on the web: it asks the edit page for its state when made
// and when shown again, and its child 0 asks the page to close.
void ActEditWebProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            uint32_t state = 0;
            FrameNotifyParent(hdr->frameId, ACT_EDIT_WEB_NOTIFY_GET_STATE, nullptr, &state);
            FrameCreate(hdr->frameId, 0, 0, UiCtlBtnProc, (void*)TextCode(24), u"BtnClose");
            const uint32_t title = FrameCreate(hdr->frameId, 0x24000, 1, CtlTextProc, (void*)TextCode(97913), u"Title");
            FrameSetTextStyle(title, TEXT_STYLE_EMPHASIS);
            FrameApplyForm(hdr->frameId, u"ActEditWeb");
            break;
        }
        case FRAME_MSG_CREATED: {
            const uint32_t frame = hdr->frameId;
            // The default handling comes before the push for the same reason as in ActCrEmailProc,
            // with the frame id copied out of the header beforehand.
            FrameDefProc(hdr, p1, p2);
            FramePushClass(frame, ActAccountBorderProc, ACT_BORDER_WEB_PAGE);
            return;
        }
        case FRAME_MSG_SHOW:
            if (p1) {
                uint32_t state = 0;
                FrameNotifyParent(hdr->frameId, ACT_EDIT_WEB_NOTIFY_GET_STATE, nullptr, &state);
            }
            break;
        case FRAME_MSG_NOTIFY: {
            const FrameNotifyMsg* m = (const FrameNotifyMsg*)p1;
            // Child 0 is the button made in FRAME_MSG_CREATE. Its click is only passed up; closing
            // is left to the parent.
            if (m && m->childCode == 0 && m->notifyId == CTL_BTN_NOTIFY_CLICK)
                FrameNotifyParent(hdr->frameId, ACT_EDIT_WEB_NOTIFY_CLOSE, nullptr, nullptr);
            break;
        }
    }
    FrameDefProc(hdr, p1, p2);
}
