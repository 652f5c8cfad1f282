// The PvP item creation window (the game view's floating dialog "PvpItemCreate"): a PvP
// character picks, for itself or a hero, a PvP item of one of eight equipment kinds, up to
// three upgrades from the account's unlocks and a dye colour, and sends one creation request.
// It needs the account's unlocks and the agent's equipment description, both server data that
// arrive as notifications, before Create works. Interactive thread only.
//
// The clients name some of what the window uses otherwise; the pairs:
//   ItemCliIsEquipSpecReady      ItemCliIsEquipSpecValid
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void PvpItemCreate(const FrameMsgHdr* hdr, void* p1, void* p2);
// A page; create parameter PvpItemCreatePageParams.
void PvpItemCreatePageProc(const FrameMsgHdr* hdr, void* p1, void* p2);

struct PvpItemCreatePageParams {
    uint32_t agent;
    uint32_t page;
};

// The page's answer to message 86.
struct PvpItemCreateSelection {
    uint32_t pvpItem;
    uint32_t unlock[3];  // lists 5, 6 and 3
    uint32_t color;      // dye colour id, 0 without the colour pick
};

enum : uint32_t {
    PVP_ITEM_CREATE_CHILD_ROSTER = 0,
    PVP_ITEM_CREATE_CHILD_CREATE = 1,
    PVP_ITEM_CREATE_CHILD_EQUIP = 2,
    PVP_ITEM_CREATE_CHILD_PAGES = 3,
    PVP_ITEM_CREATE_CHILD_HERO_TEXT = 4,
    PVP_ITEM_CREATE_CHILD_MESSAGE = 6,
    PVP_ITEM_CREATE_CHILD_CONFIRM = 7,
};
enum : uint32_t {
    PVP_ITEM_PAGE_CHILD_COLOR = 0,
    PVP_ITEM_PAGE_CHILD_TEXT = 2,
    PVP_ITEM_PAGE_CHILD_UPGRADE3 = 3,
    PVP_ITEM_PAGE_CHILD_ITEMS = 4,
    PVP_ITEM_PAGE_CHILD_UPGRADE1 = 5,
    PVP_ITEM_PAGE_CHILD_UPGRADE2 = 6,
};
enum : uint32_t {
    PVP_ITEM_PAGE_MSG_PRESELECT = 85,
    PVP_ITEM_PAGE_MSG_GET_SELECTION = 86,  // p2 -> PvpItemCreateSelection
    PVP_ITEM_PAGE_MSG_SET_AGENT = 87,      // p1 the agent
    PVP_ITEM_PAGE_MSG_SET_COLOR = 88,      // p1 the colour pick's index
};
enum : uint32_t {
    PVP_ITEM_PAGE_NOTIFY_COLOR = 7,  // p1 the colour pick's index
    PVP_ITEM_PAGE_NOTIFY_LISTS = 8,
};

constexpr uint32_t PVP_ITEM_TEXT_HERO = 70165, PVP_ITEM_TEXT_REPLACE = 55532, PVP_ITEM_TEXT_NO_UPGRADES = 70164;
constexpr uint32_t PVP_ITEM_EQUIP_VALUE = 0, PVP_ITEM_NO_EQUIP_VALUE = 255;
