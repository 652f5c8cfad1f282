// The game root "Game" (child 2 of the root): it owns the top-level screens and switches
// between them on the client modules' UI messages and its children's notifications. Which
// child exists is the UI state (UiGetState). Server-driven messages that arrive in an order
// the screens cannot take are logged and ignored. Interactive thread only; one at a time.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void UiGameProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Child codes.
enum : uint32_t {
    UI_GAME_CHILD_LOADING = 0,
    UI_GAME_CHILD_ACCOUNT_CREATE = 1,
    UI_GAME_CHILD_ACCOUNT_EDIT = 2,
    UI_GAME_CHILD_CHAR_CREATE = 3,
    UI_GAME_CHILD_STORE = 4,
    UI_GAME_CHILD_PREGAME = 5,
    UI_GAME_CHILD_VIEW = 6,
};

// UI messages the game root acts on.
constexpr uint32_t UI_MSG_VIEW_READY = 0x10000013;        // the game view may take over
constexpr uint32_t UI_MSG_VIEW_READY_AGAIN = 0x10000070;  // the same when no view exists
constexpr uint32_t UI_MSG_GAME_LEAVE = 0x1000009d;        // p1 -> {leaving, toSelect}
constexpr uint32_t UI_MSG_MAP_LOAD_BEGIN = 0x10000111;    // p1 -> 3 words
constexpr uint32_t UI_MSG_GAME_STATUS = 0x10000050;       // p1 -> {inGame, observing}
constexpr uint32_t UI_MSG_DOWNLOAD_STATUS_OFF = 0x10000148;

// s_flags bits.
constexpr uint32_t UI_GAME_FLAG_CONNECTING = 0x1;
constexpr uint32_t UI_GAME_FLAG_KEEP_CHARACTER = 0x2;
constexpr uint32_t UI_GAME_FLAG_TO_LOGIN = 0x4;
constexpr uint32_t UI_GAME_FLAG_LEAVING = 0x8;
uint32_t UiGameGetFlags();
