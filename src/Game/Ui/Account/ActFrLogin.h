// The login screen, the pre-game frame's child 0: the login dialog beside the message of the
// day, the logo, the bottom bar, the options and hide-interface buttons, and the steps that
// follow a login (e-mail validation, the saved login, the agreement) before it tells the
// pre-game that the account is in. The pre-game creates it through UiLoginForward, which
// hands every message to ActFrLoginProc. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void UiLoginForward(const FrameMsgHdr* hdr, void* p1, void* p2);
// Class base CtlDefDlgProc; its create parameter goes to the login dialog.
void ActFrLoginProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// Logs in with the login dialog's account and this password, as if the player had clicked
// (nothing when the dialog is missing). The password is not kept.
void ActFrLoginSubmit(uint32_t frame, const char16_t* password);
// The bottom bar's art strip (the frame's child 0).
void ActFrLoginBottomBarProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The Korean rating notice's reason picture (the frame's child 3 while the region is Korea).
void ActFrLoginRatingReasonProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The pre-game hands the login screen the game root's three words of the automatic login
// (p1 -> UiPregameLogin): the password is submitted at once.
constexpr uint32_t ACT_FR_LOGIN_MSG_AUTO = 85;
// Notifications to the pre-game.
constexpr uint32_t ACT_FR_LOGIN_NOTIFY_CHARACTERS = 7;  // p1 -> pointer to the NetLoginRecord
constexpr uint32_t ACT_FR_LOGIN_NOTIFY_NEW_ACCOUNT = 8;  // p1 -> i32 region
constexpr uint32_t ACT_FR_LOGIN_NOTIFY_EDIT_ACCOUNT = 9;
