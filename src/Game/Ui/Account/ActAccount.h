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

// The password asked again for the logged-in account (class flags | 0x30, base
// CtlDefDlgProc; form "ActDlgAuth"): it notifies its parent ACT_AUTH_NOTIFY_ACCEPTED when
// the login succeeded and ACT_AUTH_NOTIFY_CANCELLED on cancel. Every error box gives the
// dialog back when it closes.
void ActDlgAuthProc(const FrameMsgHdr* hdr, void* p1, void* p2);
enum : uint32_t { ACT_AUTH_NOTIFY_ACCEPTED = 7, ACT_AUTH_NOTIFY_CANCELLED = 8 };
enum : uint32_t {
    ACT_AUTH_TITLE = 0,
    ACT_AUTH_HOST = 1,
    ACT_AUTH_BTN_LOGIN = 2,
    ACT_AUTH_BTN_CANCEL = 3,
    ACT_AUTH_WAIT = 4,
    ACT_AUTH_ERROR_ACCOUNT = 5,  // login code 11
    ACT_AUTH_ERROR_247 = 6,      // login code 3039, shown as 247
    ACT_AUTH_ERROR = 7,          // every other code
};

// The matrix-card challenge: the player types the values of three cells of a security
// card, on the keyboard or an on-screen keypad whose keys move at every layout. Create
// parameter -> ActMatrixChallenge. It notifies its parent ACT_MATRIX_NOTIFY_CANCEL, or
// ACT_MATRIX_NOTIFY_SUBMIT with p1 -> the typed code (at most 32 characters), which the
// dialog wipes once the parent has it.
void ActMatrixCardProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The card grid (a frame list of 100 cells, 10 x 10), its cells and the keypad.
void ActMatrixCardGridProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void ActMatrixCardCellProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void ActMatrixCardKeypadProc(const FrameMsgHdr* hdr, void* p1, void* p2);
struct ActMatrixChallenge {
    uint32_t cells[3];  // card cells 0..80 (row x 9 + column) in the order asked
};
enum : uint32_t { ACT_MATRIX_NOTIFY_CANCEL = 7, ACT_MATRIX_NOTIFY_SUBMIT = 8 };
enum : uint32_t {
    ACT_MATRIX_TEXT = 0,
    ACT_MATRIX_BTN_CANCEL = 1,
    ACT_MATRIX_BTN_SUBMIT = 2,
    ACT_MATRIX_EDIT = 3,
    ACT_MATRIX_LABEL = 4,
    ACT_MATRIX_GRID = 5,
    ACT_MATRIX_KEYPAD = 6,
};
constexpr uint32_t ACT_MATRIX_ROWS = 10, ACT_MATRIX_COLUMNS = 10;
constexpr uint32_t ACT_MATRIX_CODE_CHARS = 32;
// The grid cell of a card cell 0..80; ACT_MATRIX_NO_CELL for larger numbers.
constexpr uint32_t ACT_MATRIX_NO_CELL = 0xFFFFFFFF;
uint32_t ActMatrixCardGridCell(uint32_t cardCell);
// A cell's type: 0 plain, 1 heading, 2 challenged (message 85 p1 = character makes a
// heading, 86 p1 = character a challenged cell); ACT_MATRIX_CELL_MSG_GET_TYPE answers it.
enum : uint32_t { ACT_MATRIX_CELL_PLAIN = 0, ACT_MATRIX_CELL_HEADING = 1, ACT_MATRIX_CELL_CHALLENGED = 2 };
enum : uint32_t {
    ACT_MATRIX_CELL_MSG_HEADING = 85,
    ACT_MATRIX_CELL_MSG_CHALLENGE = 86,
    ACT_MATRIX_CELL_MSG_GET_TYPE = 87,  // p2 -> u32
};
// The keypad: buttons 0-9 notify the dialog ACT_MATRIX_KEYPAD_NOTIFY_DIGIT with the digit,
// button 10 ACT_MATRIX_KEYPAD_NOTIFY_CLEAR.
enum : uint32_t { ACT_MATRIX_KEYPAD_NOTIFY_DIGIT = 7, ACT_MATRIX_KEYPAD_NOTIFY_CLEAR = 8 };
constexpr uint32_t ACT_MATRIX_KEYPAD_CLEAR = 10;
// A fresh keypad order: position[i] is where digit i goes, every order equally likely.
void ActMatrixCardShuffle(uint32_t position[10]);
