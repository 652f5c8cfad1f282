// The character select screen, the pre-game frame's child 1: it lists the account's
// characters in the stored slot order or a sort mode, hands each one's preview figure to the
// pre-game (PREGAME_SELECT_NOTIFY_* of UiPregame.h) and to its selector of cards, shows the
// selected one in the info panel, deletes and renames through its dialogs and enters the
// game with the chosen one. Server work goes through the network client; its results come
// back as application events. Interactive thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/Frame/Frame.h"
#include "Game/Net/Cli/NetGameClientTypes.h"

void UiChSelect(const FrameMsgHdr* hdr, void* p1, void* p2);
// The sort control (child 23): the sort modes' drop list and its label; the list's
// notifications go up unchanged.
void UiChSortProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Control messages of the screen.
enum : uint32_t {
    UI_CH_SELECT_MSG_GET_SELECTED = 85,  // p2 -> u32 slot index, preset to -1 by the asker
    UI_CH_SELECT_MSG_PLAY_NAME = 86,     // p1 = name or null: select it, then play
    UI_CH_SELECT_MSG_SELECT_NAME = 87,   // p1 = name or null: select it only
    UI_CH_SELECT_MSG_88 = 88,            // forwarded by the pre-game (PREGAME_MSG_SELECT_88)
};

// Children of the screen.
enum : uint32_t {
    UI_CH_SELECT_LOGOUT = 6,
    UI_CH_SELECT_PLAY = 7,
    UI_CH_SELECT_PLAY_NO_CHAR = 8,
    UI_CH_SELECT_STORE = 9,
    UI_CH_SELECT_CREATE = 10,
    UI_CH_SELECT_CREATE_NO_CHAR = 11,
    UI_CH_SELECT_DELETE = 12,
    UI_CH_SELECT_EDIT_ACCOUNT = 13,
    UI_CH_SELECT_INFO = 14,
    UI_CH_SELECT_DELETE_DIALOG = 15,
    UI_CH_SELECT_RENAME = 16,
    UI_CH_SELECT_STATUS = 17,
    UI_CH_SELECT_PAID_RENAME_DIALOG = 19,
    UI_CH_SELECT_RENAME_DIALOG = 20,
    UI_CH_SELECT_SELECTOR = 21,
    UI_CH_SELECT_SLOT_COUNT = 22,
    UI_CH_SELECT_SORT = 23,
    UI_CH_SELECT_DELETE_WAIT = 24,
    UI_CH_SELECT_SELECT_WAIT = 25,
    UI_CH_SELECT_ERROR = 26,
};

// Sort modes (enum preference 0): the stored slot order, names, PvP first then names.
enum : uint32_t { UI_CH_SORT_SLOT_ORDER = 0, UI_CH_SORT_NAME = 1, UI_CH_SORT_PVP = 2, UI_CH_SORT_MODES = 3 };

// --- The list's order, as plain values ---------------------------------------------------------

// A list entry: its slot position (-1 until placed) and a copy of the network client's record
// (an empty slot: a zeroed record).
struct UiChSelectEntry {
    int32_t index;
    NetCharacterEntry record;
};

// Sorts by name (16-bit code units) and appends empty entries up to slotCount.
void UiChSelectSortByName(std::vector<UiChSelectEntry>* list, uint32_t slotCount);
// Applies the stored slot order (one byte per character in name order: its position + 1).
// A byte that names a position past the list or one already taken leaves its entry unplaced
// and makes the answer true (the order needs writing back), as does an order shorter than the
// characters; unplaced entries then take the free positions in list order.
bool UiChSelectApplyOrder(std::vector<UiChSelectEntry>* list, const std::vector<uint8_t>& stored);
// The bytes to store: position + 1 of each entry up to the first one without a name.
std::vector<uint8_t> UiChSelectOrderBytes(const std::vector<UiChSelectEntry>& list);
// The bytes of string preference 1 (packed two to a 16-bit unit, low byte first, ending at
// the first zero byte) and back (count + 2 bytes rounded up to even, zero-filled).
std::vector<uint8_t> UiChSelectOrderRead(const char16_t* stored);
std::vector<char16_t> UiChSelectOrderPack(const std::vector<uint8_t>& bytes);
// Sort mode 2: true when a is later than b.
bool UiChSelectIsLater(const UiChSelectEntry& a, const UiChSelectEntry& b);
