// The login frame's dialogs about the account behind a login: the e-mail validation (the
// account's address was rejected or bounced) and the change of the account's e-mail address.
// The login frame opens them as its dialogs and hears their answers. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"
#include "Game/Net/Cli/NetGameClientTypes.h"

// E-mail validation; create parameter -> ActValidationParam (status 2 rejected or 3
// returned, fatal otherwise). Form "ActDlgValidationError".
void ActDlgValidationErrorProc(const FrameMsgHdr* hdr, void* p1, void* p2);
struct ActValidationParam {
    const NetLoginRecord* login;
    uint32_t emailStatus;
};
enum : uint32_t {
    ACT_VALIDATION_NOTIFY_CHANGE = 7,
    ACT_VALIDATION_NOTIFY_BACK = 8,
    ACT_VALIDATION_NOTIFY_CONTINUE = 9,
    ACT_VALIDATION_NOTIFY_SENT = 10,  // the validation mail went out again
};
enum : uint32_t {
    ACT_VALIDATION_TXT_EMAIL = 0,
    ACT_VALIDATION_LINK_CHANGE = 1,
    ACT_VALIDATION_LINK_RESEND = 2,
    ACT_VALIDATION_LINK_CONTINUE = 3,
    ACT_VALIDATION_BTN_BACK = 4,
    ACT_VALIDATION_ERROR = 5,
    ACT_VALIDATION_WAIT = 6,
};

// Change of e-mail: the new address twice and the password; form "ActCtlChangeEmail".
void ActCtlChangeEmailProc(const FrameMsgHdr* hdr, void* p1, void* p2);
enum : uint32_t {
    ACT_CHANGE_EMAIL_NOTIFY_CHANGED = 7,  // p1 -> the NetAccountNameResult
    ACT_CHANGE_EMAIL_NOTIFY_CANCEL = 8,
};
enum : uint32_t {
    ACT_CHANGE_EMAIL_TITLE = 0,
    ACT_CHANGE_EMAIL_EDIT_EMAIL1 = 1,
    ACT_CHANGE_EMAIL_EDIT_EMAIL2 = 2,
    ACT_CHANGE_EMAIL_EDIT_PASS = 3,
    ACT_CHANGE_EMAIL_BTN_SUBMIT = 7,
    ACT_CHANGE_EMAIL_BTN_CANCEL = 8,
    ACT_CHANGE_EMAIL_WAIT = 9,
    ACT_CHANGE_EMAIL_ERROR = 10,
};
constexpr uint32_t ACT_CHANGE_EMAIL_TEXT_SAME = 317, ACT_CHANGE_EMAIL_TEXT_MISMATCH = 316;

// Choose a game account: the web login found several for the login; the list holds the
// network client's names (NetGameClientGetGameAccounts), sorted, the first selected. The
// dialog lays itself out. Class base CtlDefDlgProc; create parameter unused.
void ActDlgChooseAcctProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// One account of its list; create parameter -> the name (copied).
void ActDlgChooseAcctItemProc(const FrameMsgHdr* hdr, void* p1, void* p2);
enum : uint32_t {
    ACT_CHOOSE_ACCT_NOTIFY_CHOSEN = 7,  // p1 -> name
    ACT_CHOOSE_ACCT_NOTIFY_CANCEL = 8,
};
enum : uint32_t {
    ACT_CHOOSE_ACCT_TEXT = 0,
    ACT_CHOOSE_ACCT_LIST = 1,  // a scrolling view; its page is the selectable frame list
    ACT_CHOOSE_ACCT_BTN_CANCEL = 2,
    ACT_CHOOSE_ACCT_BTN_LOGIN = 3,
};
// An item's name: p2 -> Array<char16_t>, filled with the terminated name.
constexpr uint32_t ACT_CHOOSE_ACCT_ITEM_MSG_GET_NAME = 87;

// The verification code of a login's second step (the login frame's child 16); create
// parameter: the kind the server asked with (4: an authenticator, else a mailed code).
// It notifies the frame ACT_VERIFY_NOTIFY_DONE when the player cancels and when the login's
// result arrives; the frame then ends the step.
void ActDlgVerifyCodeProc(const FrameMsgHdr* hdr, void* p1, void* p2);
constexpr uint32_t ACT_VERIFY_NOTIFY_DONE = 7;
enum : uint32_t {
    ACT_VERIFY_TEXT = 0,
    ACT_VERIFY_HELP = 1,
    ACT_VERIFY_LABEL = 2,
    ACT_VERIFY_EDIT = 3,
    ACT_VERIFY_REMEMBER = 4,
    ACT_VERIFY_BTN_SUBMIT = 5,
    ACT_VERIFY_BTN_CANCEL = 6,
};

// The offer to link the platform's account (form "ActDlgPlatformAccountLink"); it notifies
// the frame ACT_PLATFORM_LINK_NOTIFY_DONE with p1 = 1 when linked, 0 when declined or failed.
void ActDlgPlatformAccountLinkProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The platform's icon, 128 x 32.
void ActPlatformIconProc(const FrameMsgHdr* hdr, void* p1, void* p2);
constexpr uint32_t ACT_PLATFORM_LINK_NOTIFY_DONE = 7;
enum : uint32_t {
    ACT_PLATFORM_LINK_HEADER = 0,
    ACT_PLATFORM_LINK_ICON = 1,
    ACT_PLATFORM_LINK_DESCRIPTION = 2,
    ACT_PLATFORM_LINK_BTN_LINK = 3,
    ACT_PLATFORM_LINK_BTN_DO_NOT_LINK = 4,
    ACT_PLATFORM_LINK_CONFIRM = 5,
    ACT_PLATFORM_LINK_ERROR = 6,
};

// The end of a dialog's request that ran behind its wait box (child waitCode): the box goes
// and the dialog stops hearing results. True on success (error 0); a cancel (1) gives the
// dialog back, any other error opens the error box of that kind as child errorCode.
bool ActRequestEnded(uint32_t dialog, uint32_t waitCode, uint32_t errorCode, uint32_t kind, uint32_t error);
