// The login dialog of the login frame and the login control it hosts: the account and
// password fields, the saved login read from the credential store, the two remember boxes,
// the rule for when a login may be submitted, and the web login with its wait and error
// boxes. The login frame makes the dialog its child 11 and hears its completions.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Handle.h"
#include "Engine/Frame/Frame.h"
#include "Game/Net/Cli/NetGameClientTypes.h"

// The dialog (class base CtlDefDlgProc); create parameter unused.
void ActDlgLoginProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The login control host (the dialog's child 1); create parameter -> ActCtlLoginStart. It
// makes the control its child 0, forwards the control messages to it and passes the
// control's notifications on.
void ActCtlLoginProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The control itself (the host's page).
void ActCtlLoginLegacyProc(const FrameMsgHdr* hdr, void* p1, void* p2);

struct ActCtlLoginStart {
    const char16_t* account;    // may be empty
    const char16_t* character;  // may be empty
};

// Host styles: the account field stays disabled; the remember boxes are left out.
constexpr uint32_t ACT_CTL_LOGIN_STYLE_ACCOUNT_FIXED = 0x1000;
constexpr uint32_t ACT_CTL_LOGIN_STYLE_NO_REMEMBER = 0x4000;

// What the control answers ACT_CTL_LOGIN_MSG_GET_CREDENTIALS with. It holds a password: its
// user wipes it whole (MemClearBytes) once done.
struct ActCredentials {
    char16_t account[NET_LOGIN_NAME_CHARS];
    char16_t password[NET_PASSWORD_CHARS];
};

// Control messages, the same on the host and the control.
enum : uint32_t {
    ACT_CTL_LOGIN_MSG_GET_CREDENTIALS = 1085,  // p1 -> ActCredentials
    ACT_CTL_LOGIN_MSG_CLEAR = 1086,
    ACT_CTL_LOGIN_MSG_CLEAR_PASSWORD = 1087,
    ACT_CTL_LOGIN_MSG_CAN_SUBMIT = 1088,  // p2 -> u32
    ACT_CTL_LOGIN_MSG_FOCUS_ACCOUNT = 1089,
    ACT_CTL_LOGIN_MSG_FOCUS = 1090,
    ACT_CTL_LOGIN_MSG_SET_TERRITORY = 1091,  // p1 = login territory
};
// The control's notifications: whether a login may be submitted (p1 = 0 or 1) after every
// change; submit at once (a loaded saved login and the "autologin" switch).
enum : uint32_t {
    ACT_CTL_LOGIN_NOTIFY_CAN_SUBMIT = 7,
    ACT_CTL_LOGIN_NOTIFY_SUBMIT = 8,
};
// Children of the control.
enum : uint32_t {
    ACT_CTL_LOGIN_TXT_ACCOUNT = 0,
    ACT_CTL_LOGIN_EDIT_ACCOUNT = 1,
    ACT_CTL_LOGIN_BTN_REMEMBER = 2,
    ACT_CTL_LOGIN_TXT_PASSWORD = 3,
    ACT_CTL_LOGIN_EDIT_PASSWORD = 4,
    ACT_CTL_LOGIN_BTN_REMEMBER_PASS = 5,
};
// The account field's domain hint: its number for the typed text, the login territory (0 to
// 2; 3 as 0), the text language and the authentication server's region (-1: unknown), and
// the domain a number names (null for none). ACT_CTL_LOGIN_HINT_NONE: no hint (an at sign
// was typed, or no regional service applies).
constexpr uint32_t ACT_CTL_LOGIN_HINT_NONE = 7;
uint32_t ActCtlLoginHintNumber(const char16_t* text, uint32_t territory, uint32_t language, int32_t region);
const char16_t* ActCtlLoginHintSuffix(uint32_t number);
// Whether a character of an account name marks it (one flag per character): allowed are
// a-z, 0-9, '+', '-', '.', '@', '_', and with separators ';' and '\'; case does not count.
bool ActCtlLoginCharRefused(char16_t c, bool separators);

// Dialog messages (from the login frame and the pre-game).
enum : uint32_t {
    ACT_DLG_LOGIN_MSG_SUBMIT = 85,  // p1 = password text: log in with the control's account
    ACT_DLG_LOGIN_MSG_CLEAR = 86,
    ACT_DLG_LOGIN_MSG_CLEAR_PASSWORD = 87,
    ACT_DLG_LOGIN_MSG_GET_CREDENTIALS = 88,  // p1 -> ActCredentials
    ACT_DLG_LOGIN_MSG_FOCUS = 89,
    // A login the dialog started goes on without a submit (the game account was chosen):
    // the wait box and the result as after a submit; nothing while a login runs.
    ACT_DLG_LOGIN_MSG_WAIT = 90,
};
// Its notifications to the login frame.
enum : uint32_t {
    ACT_DLG_LOGIN_NOTIFY_DONE = 7,  // p1 -> ActLoginDone
    ACT_DLG_LOGIN_NOTIFY_CREATE = 8,
    ACT_DLG_LOGIN_NOTIFY_EDIT = 9,
    ACT_DLG_LOGIN_NOTIFY_CHOOSE = 10,
    ACT_DLG_LOGIN_NOTIFY_VERIFY = 11,  // p1 = the request value
};
struct ActLoginDone {
    const NetLoginRecord* record;
    uint32_t emailStatus;
    uint32_t platformLinked;
};
// Children of the dialog.
enum : uint32_t {
    ACT_DLG_LOGIN_HOST = 1,
    ACT_DLG_LOGIN_BTN_LOGIN = 2,
    ACT_DLG_LOGIN_BTN_CREATE = 3,
    ACT_DLG_LOGIN_DRP_TERRITORY = 4,
    ACT_DLG_LOGIN_TXT_TERRITORY = 5,
    ACT_DLG_LOGIN_BTN_FORGOT = 6,
    ACT_DLG_LOGIN_URL_SUPPORT = 8,
    ACT_DLG_LOGIN_BTN_NET_DIAG = 9,
    ACT_DLG_LOGIN_ERROR_247 = 10,
    ACT_DLG_LOGIN_WAIT = 11,
    ACT_DLG_LOGIN_ERROR = 12,
};
// The error code shown in place of 3039, and the box text of an invalid account.
constexpr uint32_t ACT_LOGIN_ERROR_SHOWN_AS_247 = 3039;
constexpr uint32_t ACT_LOGIN_TEXT_INVALID_EMAIL = 1276;

// The platform-native login, the login frame's child 11 in place of the ordinary dialog where
// the platform runs the game and the feature is on (class base CtlDefDlgProc). It notifies
// the frame as the ordinary dialog does (ACT_DLG_LOGIN_NOTIFY_DONE, _VERIFY) and answers
// ACT_DLG_LOGIN_MSG_GET_CREDENTIALS while the existing-account panel is up; the ordinary
// dialog's other messages do nothing here. Only the first dialog after the start may log in
// by itself; ActDlgLoginPlatformNativeResetStart gives a test a fresh start.
void ActDlgLoginPlatformNativeProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void ActDlgLoginPlatformNativeResetStart();
enum : uint32_t {
    ACT_PLATFORM_STATE_TICKET,
    ACT_PLATFORM_STATE_READ_SAVED,
    ACT_PLATFORM_STATE_SAVED_LOGIN,
    ACT_PLATFORM_STATE_PLATFORM_LOGIN,
    ACT_PLATFORM_STATE_CHOOSE,
    ACT_PLATFORM_STATE_EXISTING,
    ACT_PLATFORM_STATE_CREATE,
    ACT_PLATFORM_STATE_DISPLAY_NAME,
    ACT_PLATFORM_STATES
};
// The dialog's children: the header, the state's content (re-made on each change), the
// error box and the wait box.
enum : uint32_t { ACT_PLATFORM_HEADER = 0, ACT_PLATFORM_CONTENT = 1, ACT_PLATFORM_ERROR = 2, ACT_PLATFORM_WAIT = 3 };
// The panels' notifications to the dialog: back (choose: use an existing account) and go
// (choose: the platform's account; existing: p1 -> ActCredentials; name: p1 -> the name).
enum : uint32_t { ACT_PLATFORM_PANEL_NOTIFY_BACK = 7, ACT_PLATFORM_PANEL_NOTIFY_GO = 8 };
// The choice panel's buttons: a game button (class flags | 0x640000) showing its art and,
// once marked (p1 non-null), the platform's icon. The class's image list (two 128 x 32 art
// cells, then the icon) lives while the class is loaded; null otherwise.
void ActPlatformImageBtnProc(const FrameMsgHdr* hdr, void* p1, void* p2);
constexpr uint32_t ACT_PLATFORM_IMAGE_BTN_MSG_MARK = 96;
constexpr uint32_t ACT_PLATFORM_IMAGE_BTN_ICON = 2;  // the icon's image in the list
HANDLE_TYPE(HFrameImageList);
HFrameImageList ActPlatformImageBtnGetImageList();
enum : uint32_t {
    ACT_PLATFORM_CHOOSE_EXISTING = 0,
    ACT_PLATFORM_CHOOSE_PLATFORM = 1,
    ACT_PLATFORM_CHOOSE_LINK_BOX = 2,
    ACT_PLATFORM_CHOOSE_UNLINKED_BOX = 3,
};
enum : uint32_t {
    ACT_PLATFORM_EXISTING_HOST = 0,
    ACT_PLATFORM_EXISTING_CANCEL = 1,
    ACT_PLATFORM_EXISTING_LOGIN = 2,
    ACT_PLATFORM_EXISTING_FORGOT = 3,
    ACT_PLATFORM_EXISTING_SUPPORT = 4,
};
enum : uint32_t {
    ACT_PLATFORM_NAME_HEADER = 0,
    ACT_PLATFORM_NAME_EDIT = 1,
    ACT_PLATFORM_NAME_DESCRIPTION = 2,
    ACT_PLATFORM_NAME_CANCEL = 3,
    ACT_PLATFORM_NAME_SUBMIT = 4,
};
