// The dialog class: pushed on a game dialog's frame, it draws the dialog's frame art, title,
// close and pin buttons, answers the frame system's insets and hit codes, and closes the
// dialog on its keys. Its class parameter (the create parameter word) is an ARGB tint of a
// titled body. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// Pushed with FramePushClass (frame, UiCtlDlgProc, UI_CTL_DLG_* flags).
void UiCtlDlgProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Registers or removes the close keys of the dialog on frameId with these class flags: key
// UI_CTL_DLG_KEY_CLOSE (unless flag preference 69 is on) and UI_CTL_DLG_KEY_PAD_CLOSE with
// the close button, without UI_CTL_DLG_NO_CLOSE_KEYS and while not pinned; else neither.
void UiCtlDlgUpdateKeys(uint32_t frameId, uint32_t classFlags);

// Whether the frame's position carries anchor bit 0x20 (a pinned dialog).
bool UiCtlDlgTestAnchor20(uint32_t frameId);

// Class flags.
constexpr uint32_t UI_CTL_DLG_CLOSE = 0x1;  // close button and close keys
constexpr uint32_t UI_CTL_DLG_NO_CLOSE_KEYS = 0x2;
constexpr uint32_t UI_CTL_DLG_NO_ACTIVATE_NOTICE = 0x4;
constexpr uint32_t UI_CTL_DLG_GRIP_A = 0x8;  // titled, with a corner grip
constexpr uint32_t UI_CTL_DLG_GRIP_B = 0x10;
constexpr uint32_t UI_CTL_DLG_NO_MARGIN = 0x20;
constexpr uint32_t UI_CTL_DLG_TITLED = 0x40;
constexpr uint32_t UI_CTL_DLG_TRANSLUCENT = 0x80;
constexpr uint32_t UI_CTL_DLG_PIN = 0x100;
constexpr uint32_t UI_CTL_DLG_FILL_SCREEN = 0x200;

// The keys that close a dialog: the close key and the gamepad's.
constexpr uint32_t UI_CTL_DLG_KEY_CLOSE = 9;
constexpr uint32_t UI_CTL_DLG_KEY_PAD_CLOSE = 302;

// Hit codes the class answers FRAME_MSG_HIT_TEST with.
constexpr int32_t UI_CTL_DLG_HIT_CLOSE = 2;
constexpr int32_t UI_CTL_DLG_HIT_GRIP = 6;     // both grip bits
constexpr int32_t UI_CTL_DLG_HIT_GRIP_A = 9;   // UI_CTL_DLG_GRIP_A alone
constexpr int32_t UI_CTL_DLG_HIT_GRIP_B = 10;  // UI_CTL_DLG_GRIP_B alone
constexpr int32_t UI_CTL_DLG_HIT_DRAG = 12;
constexpr int32_t UI_CTL_DLG_HIT_PIN = 13;

// Extension message: p1 -> the new tint colour; redraws when it changed.
constexpr uint32_t UI_CTL_DLG_MSG_SET_TINT = 0x7fffffff;
// Broadcast when a dialog is activated, moved or resized: p1 -> its frame id.
constexpr uint32_t UI_MSG_DIALOG_ACTIVATED = 0x10000084;
