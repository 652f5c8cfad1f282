// The character creation root (the game root's child 3, CharCreateProc in Game/Ui/UiScreens.h):
// it owns the creation context, keeps the children of the current page, runs Back, Next,
// Cancel and Create, sends the create request and, once the server made the character and
// took it as the one to play, hands it to the game root. Here: its children, its notifications
// and the two computations of Create. Interactive thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "Game/Net/Cli/NetGameClientTypes.h"

// The create flags the request carries for the context's flags: 2 for the first mode, 3 or 1
// with the chapter-1 mode (with or without the first), OR 4 for self-found.
uint32_t CharCreateFlags(uint32_t contextFlags);

// The account's character order (one byte per character, its slot number + 1) with the new
// character's byte inserted where its name sorts among the characters whose first record word
// is 0. `old` is the stored order, `createSlot` the slot the pre-game offered for the new one.
std::vector<uint8_t> CharCreateOrderInsert(const std::vector<uint8_t>& old, std::vector<NetCharacterEntry> characters,
                                           const char16_t* name, uint32_t createSlot);

// Children (child code = row of the page table).
enum : uint32_t {
    CR_ROOT_CHILD_APPEARANCE = 0,
    CR_ROOT_CHILD_BODY_SCALE = 1,
    CR_ROOT_CHILD_CAMERA_HELP = 2,
    CR_ROOT_CHILD_CHAPTER = 3,
    CR_ROOT_CHILD_DOLL = 4,
    CR_ROOT_CHILD_ITEM_COLOR = 5,
    CR_ROOT_CHILD_MODES = 6,
    CR_ROOT_CHILD_NAME = 7,
    CR_ROOT_CHILD_PROFESSION = 8,
    CR_ROOT_CHILD_SEX = 9,
    CR_ROOT_CHILD_STATE = 10,
    CR_ROOT_CHILD_CANCEL = 11,
    CR_ROOT_CHILD_CREATE = 12,
    CR_ROOT_CHILD_NEXT = 13,
    CR_ROOT_CHILD_PREV = 14,
    CR_ROOT_CHILD_TITLE = 15,
    CR_ROOT_ROWS = 16,
    CR_ROOT_CHILD_WAIT = 17,          // the net-cancel notice while the play answer is awaited
    CR_ROOT_CHILD_CREATE_ERROR = 18,  // its confirmation (8) retries, its closing (7) gives the screen back
    CR_ROOT_CHILD_PLAY_ERROR = 19,
};

// The root's own message: p2 -> CrContext*, the context it owns.
constexpr uint32_t CR_ROOT_MSG_GET_CONTEXT = 85;

// Notifications to the game root.
enum : uint32_t {
    CR_ROOT_NOTIFY_TO_LOGIN = 7,
    CR_ROOT_NOTIFY_CANCEL = 8,
    CR_ROOT_NOTIFY_CREATED = 9,  // p1 -> CrCreatedCharacter
};
