// The account creation wizard and the account edit page with their forms. The UI root
// opens both (AcctCreateProc, AcctEditProc in Game/Ui/UiScreens.h); each notifies its parent
// ACT_PAGE_NOTIFY_CLOSED when it closes. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"
#include "Game/Net/Cli/NetGameClientTypes.h"

// The pages (class flags | 0x80). The wizard's create parameter's first word is the
// territory (-1 counts as 0); the edit page opens on the password reset with the frame style
// ACT_EDIT_STYLE_RESET, else by the account's kind and login type.
void ActCreateProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void ActEditProc(const FrameMsgHdr* hdr, void* p1, void* p2);
constexpr uint32_t ACT_PAGE_NOTIFY_CLOSED = 7;
constexpr uint32_t ACT_EDIT_STYLE_RESET = 0x2000;
// The page's current state, for tests and the web page (p2 -> u32).
constexpr uint32_t ACT_PAGE_MSG_GET_STATE = 86;

// The forms. Each answers ACT_FORM_MSG_READ (p2 -> its record; the reader wipes it) and
// notifies its page after every change: the wizard's page and the change forms
// ACT_FORM_NOTIFY_VALID or _INVALID, the reset form ACT_RESET_NOTIFY_VALID or _INVALID.
void ActCrEmailProc(const FrameMsgHdr* hdr, void* p1, void* p2);         // ActEmailPassword
void ActEditEmailFormProc(const FrameMsgHdr* hdr, void* p1, void* p2);   // ActEmailPassword
void ActEditPasswordFormProc(const FrameMsgHdr* hdr, void* p1, void* p2);  // ActPasswordChange
void ActEditResetFormProc(const FrameMsgHdr* hdr, void* p1, void* p2);   // ActAccountName
// The page of accounts managed on the web: it asks its page ACT_EDIT_WEB_NOTIFY_GET_STATE
// (p2 -> u32) and asks it to close with ACT_EDIT_WEB_NOTIFY_CLOSE.
void ActEditWebProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Pushed on an account page (class flags as below): the page's side art on content layer 1.
void ActAccountBorderProc(const FrameMsgHdr* hdr, void* p1, void* p2);
constexpr uint32_t ACT_BORDER_ALTERNATE = 0x1;     // the second picture
constexpr uint32_t ACT_BORDER_TINT_EMAIL = 0x4;    // recoloured as the e-mail page
constexpr uint32_t ACT_BORDER_TINT_EXPLAIN = 0x8;  // recoloured as the explanation
constexpr uint32_t ACT_BORDER_EMAIL_PAGE = ACT_BORDER_TINT_EMAIL;
constexpr uint32_t ACT_BORDER_WEB_PAGE = ACT_BORDER_ALTERNATE | ACT_BORDER_TINT_EXPLAIN;
constexpr uint32_t ACT_BORDER_EXPLAIN_TEXT = ACT_BORDER_TINT_EXPLAIN;

constexpr uint32_t ACT_FORM_MSG_READ = 85;
enum : uint32_t { ACT_FORM_NOTIFY_VALID = 7, ACT_FORM_NOTIFY_INVALID = 8 };
enum : uint32_t { ACT_RESET_NOTIFY_VALID = 8, ACT_RESET_NOTIFY_INVALID = 9 };
enum : uint32_t { ACT_EDIT_WEB_NOTIFY_CLOSE = 85, ACT_EDIT_WEB_NOTIFY_GET_STATE = 86 };

struct ActEmailPassword {
    char16_t email[NET_LOGIN_NAME_CHARS];
    char16_t password[NET_PASSWORD_CHARS];
};
struct ActPasswordChange {
    char16_t oldPassword[NET_PASSWORD_CHARS];
    char16_t newPassword[NET_PASSWORD_CHARS];
};
struct ActAccountName {
    char16_t name[NET_LOGIN_NAME_CHARS];
};

// The wizard's address page: its edits, check images and error texts.
enum : uint32_t {
    ACT_CR_EMAIL_EDIT_EMAIL = 4,
    ACT_CR_EMAIL_EDIT_EMAIL_VERIFY = 6,
    ACT_CR_EMAIL_EDIT_PASSWORD = 8,
    ACT_CR_EMAIL_EDIT_PASSWORD_VERIFY = 10,
    ACT_CR_EMAIL_IMAGE_FIRST = 12,  // 12-15: one per check, image 1 passed, 3 failed
    ACT_CR_EMAIL_ERROR_FIRST = 17,  // 17-20
};

// The wizard's rows and states.
enum : uint32_t {
    ACT_CREATE_BOTTOM_BAR = 0,
    ACT_CREATE_EMAIL = 4,
    ACT_CREATE_BTN_CANCEL = 6,
    ACT_CREATE_BTN_CREATE = 7,
    ACT_CREATE_LOGIN = 8,
    ACT_CREATE_BTN_NEXT = 10,
    ACT_CREATE_BTN_PREV = 12,
    ACT_CREATE_TOP_BAR = 13,
    ACT_CREATE_ROWS = 14,
    ACT_CREATE_WAIT = 15,
    ACT_CREATE_ERROR = 17,
    ACT_CREATE_INFO = 18,
};
enum : uint32_t { ACT_CREATE_STATE_START = 1, ACT_CREATE_STATE_EMAIL = 2 };
// The start page's button.
constexpr uint32_t ACT_CREATE_LOGIN_BTN_CREATE = 3;

// The edit page's rows, states and boxes.
enum : uint32_t {
    ACT_EDIT_WEB = 1,
    ACT_EDIT_BOTTOM_BAR = 2,
    ACT_EDIT_BTN_CHANGE = 7,
    ACT_EDIT_BTN_NEXT = 9,
    ACT_EDIT_BTN_RESET = 11,
    ACT_EDIT_TOP_BAR = 12,
    ACT_EDIT_FORM_EMAIL = 13,
    ACT_EDIT_FORM_PASSWORD = 14,
    ACT_EDIT_FORM_RESET = 15,
    ACT_EDIT_TYPE_EXPLAIN = 16,
    ACT_EDIT_BTN_ACCOUNT_NAME = 17,
    ACT_EDIT_BTN_PASSWORD = 19,
    ACT_EDIT_BTN_ADDRESS = 20,
    ACT_EDIT_PORTAL = 22,
    ACT_EDIT_ROWS = 23,
    ACT_EDIT_ERROR = 27,
    ACT_EDIT_INFO = 28,
    ACT_EDIT_WAIT_EMAIL = 31,
    ACT_EDIT_WAIT_RESET = 33,
    ACT_EDIT_WAIT_PASSWORD = 34,
};
enum : uint32_t {
    ACT_EDIT_STATE_EMAIL_ENTRY = 2,
    ACT_EDIT_STATE_PASSWORD = 3,
    ACT_EDIT_STATE_WEB_FIRST = 4,  // 4 to 10: pages of accounts managed on the web site
    ACT_EDIT_STATE_WEB_LAST = 10,
    ACT_EDIT_STATE_EMAIL = 11,
    ACT_EDIT_STATE_RESET = 13,
    ACT_EDIT_STATE_RESET_DONE = 14,
    ACT_EDIT_STATE_MENU = 15,
    ACT_EDIT_STATE_MENU_CURRENCY_A = 18,
    ACT_EDIT_STATE_MENU_CURRENCY_B = 19,
    ACT_EDIT_STATE_MENU_PLATFORM = 21,
    ACT_EDIT_STATE_MENU_PORTAL = 22,
    ACT_EDIT_STATE_SUBMIT = 25,
    ACT_EDIT_STATES = 26,
};
// The state the edit page opens in for an account kind and login type.
uint32_t ActEditStartState(bool reset, uint32_t accountKind, uint32_t loginType);
