// The skill trainer page of the vendor frame (service kind 10): the trainer's skills in the
// skill list, the cost of the next one (a skill point and a gold price that rises with the skills
// bought), and learning as a dialogue choice. In a PvP map the list shows the PvP versions but the
// choice names the normal skill. Nothing shows as learned before the character gains the skill.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Engine/Frame/Frame.h"

// The page; its create parameter is the service offer (CharCliNoteCombat of kind 10: words[0]
// the number of skills, list that many {skill id, flag} pairs).
void VnLearnSkillProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// Whether a service record of kind 10 is the pairs form the page reads (logged when not).
bool VnLearnSkillOfferValid(const void* record);

enum : uint32_t {
    VN_LEARN_CHILD_ACCEPT = 0,
    VN_LEARN_CHILD_CANCEL = 1,
    VN_LEARN_CHILD_ERROR = 2,
    VN_LEARN_CHILD_LIST = 3,
    VN_LEARN_CHILD_COST = 4,
};
// A skill was added to the character ({skill id, ...}).
constexpr uint32_t UI_MSG_VENDOR_SKILL_ADDED = 0x10000051;
// List entry flags: known (3, bit 1 tells), offered with its flag (4).
constexpr uint32_t VN_LEARN_ENTRY_KNOWN = 3, VN_LEARN_ENTRY_FLAGGED = 4;

// Appends "skill points, separator, gold" for a cost, the parts the character cannot pay
// coloured as warnings (when warn). True when both parts are affordable.
bool VnAppendCostText(Array<char16_t>* text, uint32_t gold, uint32_t skillPoints, bool warn);
