// The options class of the root frame: the keys that open the exit menu and open or close
// the options window, in the UI states where they make sense, and the exit menu whose
// choices leave the game, log out or quit. Pushed on the root once, at its creation.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The class pushed on the root; it answers its keys, the exit menu's notifications and the
// bus codes below, and passes everything on.
void UiOptionsProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// A registered key of the root (p1 of FRAME_MSG_KEY_DOWN): 135 the exit menu, 141 and 193
// the options window.
void UiOptionsOnKey(uint32_t root, const struct FrameKeyMsg* key);
// The exit menu (the root's child 1); its create parameter is the UI state it opened in.
// Its button with child code n notifies the root 6 + n.
void UiExitMenuProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The options window's procedure, built above the root (Game/Ui/Dialog/DlgOptions.h): the
// link-time edge back.
void DlgOptionsProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Key commands of the class.
constexpr uint32_t UI_KEY_EXIT_MENU = 135, UI_KEY_OPTIONS = 141, UI_KEY_OPTIONS_GAME = 193;
// The root's children the class makes.
constexpr uint32_t UI_ROOT_CHILD_OPTIONS = 0, UI_ROOT_CHILD_EXIT_MENU = 1;
// Bus codes any module may broadcast: open the exit menu, toggle the options (as key 141).
constexpr uint32_t UI_MSG_OPEN_EXIT_MENU = 0x10000171, UI_MSG_TOGGLE_OPTIONS = 0x10000172;
// The exit menu's buttons (child codes) and what they tell the root (6 + code).
enum : uint32_t {
    UI_EXIT_MENU_TITLE = 0,
    UI_EXIT_MENU_CLOSE = 1,
    UI_EXIT_MENU_CHAR_SELECT = 2,  // only in the game
    UI_EXIT_MENU_LOG_OUT = 3,
    UI_EXIT_MENU_QUIT = 4,
};
constexpr uint32_t UI_EXIT_MENU_NOTIFY_BASE = 6;
