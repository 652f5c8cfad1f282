// The dialogs through which the player obtains a skill: the capture dialog offers the skills
// of defeated bosses, the placement dialog puts a newly learned skill into a slot of the bar,
// and the tome dialog picks the skill a tome teaches. Each is a floating dialog of the game
// view and answers the game server with one request. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// Create parameter -> GmSkCaptureCreate (fatal "msg.createParam" without one, and
// "createParam.bossCount" without a boss). Closing it any other way than by its buttons
// declines the offer.
void GmSkCaptureProc(const FrameMsgHdr* hdr, void* p1, void* p2);
struct GmSkCaptureCreate {
    uint32_t bossCount;
    const uint32_t* bosses;  // agents
    uint32_t skillCount;
    const uint32_t* skills;
};
enum : uint32_t {
    GM_SK_CAPTURE_CHILD_CAPTURE = 0,
    GM_SK_CAPTURE_CHILD_CANCEL = 1,
    GM_SK_CAPTURE_CHILD_BOSSES = 2,
    GM_SK_CAPTURE_CHILD_LIST = 3,
    GM_SK_CAPTURE_CHILD_TEXT = 4,
    GM_SK_CAPTURE_CHILD_STATUS = 5,
};
constexpr uint32_t GM_SK_CAPTURE_TEXT_NONE_OFFERED = 867, GM_SK_CAPTURE_TEXT_ALL_KNOWN = 866,
                   GM_SK_CAPTURE_TEXT_NEW = 865;

// Create parameter -> uint32_t, the learned skill (fatal "data.createParam" without one).
// Closing it any other way than by its equip button places the skill nowhere.
void GmSkPlaceProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The placement icons (children 9 to 16): a class pushed on skill images that gives them the
// skill's tooltip and brings them forward while hovered.
void GmSkPlaceIconProc(const FrameMsgHdr* hdr, void* p1, void* p2);
enum : uint32_t {
    GM_SK_PLACE_CHILD_TITLE = 0,
    GM_SK_PLACE_CHILD_LEARNED = 1,
    GM_SK_PLACE_CHILD_INFO = 2,
    GM_SK_PLACE_CHILD_NO_ROOM = 3,
    GM_SK_PLACE_CHILD_EQUIP = 5,
    GM_SK_PLACE_CHILD_CANCEL = 6,
    GM_SK_PLACE_CHILD_BORDER = 7,
    GM_SK_PLACE_CHILD_NEW_SKILL = 8,
    GM_SK_PLACE_CHILD_ICON_FIRST = 9,  // 9 to 16, one per slot of the bar
    GM_SK_PLACE_SLOTS = 8,
};
constexpr uint32_t GM_SK_PLACE_NONE = 0xFFFFFFFF;

// Create parameter -> GmSkTomeCreate (its item non-zero, its profession below
// CHAR_PROFESSIONS; fatal otherwise).
void GmSkTomeProc(const FrameMsgHdr* hdr, void* p1, void* p2);
struct GmSkTomeCreate {
    uint32_t item;
    uint32_t profession;
    uint32_t elite;  // non-zero: the tome teaches elite skills
};
enum : uint32_t {
    GM_SK_TOME_CHILD_USE = 0,
    GM_SK_TOME_CHILD_CANCEL = 1,
    GM_SK_TOME_CHILD_LIST = 2,
    GM_SK_TOME_CHILD_TEXT = 3,
};

// The notifications the dialogs follow.
enum : uint32_t {
    UI_MSG_SKILL_LEARNED = 0x10000051,  // {skill, ...}
    UI_MSG_SKILL_CAPTURE_END = 0x10000053,
    UI_MSG_SKILL_BAR_REFRESH = 0x1000005e,  // {agent}
    UI_MSG_SKILLS_RESET = 0x1000005f,
    UI_MSG_SKILL_REMOVED = 0x10000060,
    UI_MSG_AGENT_PROFESSION_CHANGED = 0x1000004e,  // {agent, primary, secondary}
    UI_MSG_UNLOCK_OTHER = 0x100000c3,
    UI_MSG_UNLOCKS_RESET = 0x100000c4,
    UI_MSG_ITEM_ICON_CHANGED = 0x100000f1,  // {inventory, item, ...}
};
