// The start menu: its bar on the HUD (the game view's child 121) and the shortcut buttons of
// its items (the game view's children 126 to 142). Until it is built these are least bodies:
// a bar with nothing of its own, and no item shown, so no shortcut button is made; the keys of
// the items and whether an item may be used now already follow the item table.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The items of the start menu (17).
constexpr uint32_t GM_START_MENU_ITEMS = 17;

void GmStartMenuBarProc(const FrameMsgHdr* hdr, void* p1, void* p2);
bool GmStartMenuItemIsShown(uint32_t item);
bool GmStartMenuItemHasButton(uint32_t item);
// The shortcut button of `item` under `parent` as child `code`; its frame id.
uint32_t GmStartMenuCreateButton(uint32_t item, uint32_t parent, uint32_t code);
// The next item from *n on whose key command is `key` (advancing *n past it), or
// GM_START_MENU_ITEMS when none is left. Call from *n = 0 until it answers none.
uint32_t GmStartMenuFindItemForKey(uint32_t key, uint32_t* n);
// Whether the item may be chosen now (shown and enabled for this player and map). Fatal: an
// item from GM_START_MENU_ITEMS on.
bool GmStartMenuItemIsAvailable(uint32_t item);
