// The skill unlock page of the vendor frame (service kind 16): ten profession buttons choose
// whose skills the server lists, the list shows which are unlocked, the selected locked skill's
// price in reward points is shown, and the unlock goes to the server as a dialogue choice. The
// result comes back as the vendor results. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The page; its create parameter is the service record (VnServiceRecord, kind 16).
void VnUnlockSkillProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The skill list's class lives above the vendor windows: the program hands it in at its
// start. Without one the page's list stays an empty frame.
void VnSetSkillListProc(FrameProc proc);
FrameProc VnGetSkillListProc();

enum : uint32_t {
    VN_UNLOCK_CHILD_UNLOCK = 1,
    VN_UNLOCK_CHILD_LEAVE = 2,
    VN_UNLOCK_CHILD_ERROR = 3,
    VN_UNLOCK_CHILD_LIST = 4,
    VN_UNLOCK_CHILD_POINTS = 5,
    VN_UNLOCK_CHILD_PRICE = 6,
    VN_UNLOCK_CHILD_HELP = 7,
    VN_UNLOCK_CHILD_PROFESSION_FIRST = 8,  // to 17
    VN_UNLOCK_CHILD_PROFESSION_LAST = 17,
};

// What the page says to the skill list and hears from it.
struct VnSkillEntry {
    uint32_t skillId;
    uint32_t flags;  // bit 0: unlocked
};
enum : uint32_t {
    VN_SKILL_LIST_MSG_CLEAR = 85,
    VN_SKILL_LIST_MSG_ADD = 86,             // const VnSkillEntry*
    VN_SKILL_LIST_MSG_REMOVE = 87,          // const VnSkillEntry*
    VN_SKILL_LIST_MSG_GET_SELECTION = 89,   // -, VnSkillEntry* out
    VN_SKILL_LIST_MSG_GET_COPY_COUNT = 90,  // skill id, uint32_t* out
    VN_SKILL_LIST_MSG_SET_USER = 92,        // agent id
    VN_SKILL_LIST_MSG_SET_PREF_TYPE = 94,
    VN_SKILL_LIST_MSG_SET_HEADER = 95,  // coded text
};
constexpr uint32_t VN_SKILL_LIST_NOTIFY_SELECTED = 9;  // p1 -> VnSkillEntry
constexpr uint32_t VN_SKILL_ENTRY_UNLOCKED = 5, VN_SKILL_ENTRY_LOCKED = 0;

// The server's skill lists and the unlock report.
constexpr uint32_t UI_MSG_VENDOR_SKILL_LISTS = 0x100000ba;     // CharCliNoteValueLists: kind, unlocked, locked
constexpr uint32_t UI_MSG_VENDOR_SKILL_UNLOCKED = 0x100000c3;  // {skill id}

// The skill a listed id shows as, and the one an unlock of a shown skill asks for.
uint32_t VnUnlockSkillShown(uint32_t skillId);
uint32_t VnUnlockSkillRequested(uint32_t skillId);
// An unlock's price in points and its reward points kind (3000 and 3 for elite skills, else
// 1000 and 2).
uint32_t VnUnlockSkillPrice(uint32_t skillId, uint32_t* kind);
