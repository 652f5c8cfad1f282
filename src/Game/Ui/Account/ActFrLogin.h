// The login screen, the pre-game frame's child 0. It reaches the frame system through
// UiLoginForward, the class the pre-game creates it with, which hands every message to
// ActFrLoginProc. Until the login frame is built its body is the least the pre-game needs:
// it takes the automatic login's words and the account's list, and tells its parent
// nothing on its own. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void UiLoginForward(const FrameMsgHdr* hdr, void* p1, void* p2);
void ActFrLoginProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The pre-game hands the login screen the game root's three words of the automatic login
// (p1 -> UiPregameLogin).
constexpr uint32_t ACT_FR_LOGIN_MSG_AUTO = 85;
// Notifications to the pre-game.
constexpr uint32_t ACT_FR_LOGIN_NOTIFY_CHARACTERS = 7;  // p1 -> the account record
constexpr uint32_t ACT_FR_LOGIN_NOTIFY_NEW_ACCOUNT = 8;
constexpr uint32_t ACT_FR_LOGIN_NOTIFY_EDIT_ACCOUNT = 9;
