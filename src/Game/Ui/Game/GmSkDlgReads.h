// What the skill capture, placement and tome dialogs read of the character, mission, account
// and item clients, and the requests they send through them. The dialogs go through these
// alone, so that tests drive them with knobs (GmSkDlgReads.cpp is the real one). Interactive
// thread only.
#pragma once

#include <cstdint>

namespace IGmSkDlg {

uint32_t ReadControlledAgent();
// The player's own professions (0: none).
uint32_t ReadPlayerPrimary();
uint32_t ReadPlayerSecondary();
// An agent's coded name (never null).
const char16_t* ReadAgentName(uint32_t agent);
// Whether the character knows the skill.
bool ReadSkillKnown(uint32_t skill);
// Whether the account has unlocked the skill.
bool ReadSkillUnlocked(uint32_t skill);
// Whether the item client holds the item, and its coded name (null until its details came).
bool ReadItemValid(uint32_t item);
const char16_t* ReadItemName(uint32_t item);
// The skill in a slot of the agent's bar (0: empty).
uint32_t ReadBarSkill(uint32_t agent, uint32_t slot);

void SendSkillCapture(uint32_t skill);            // game message 0x5B
void SendSkillCaptureCancel();                    // game message 0x5A
void SendSkillPlace(uint32_t position);           // game message 0x3C; -1 for none
void SendUseTome(uint32_t item, uint32_t skill);  // item message 0x6D

}  // namespace IGmSkDlg
