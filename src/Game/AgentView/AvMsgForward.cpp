// The character messages the character client hands the views unread. The views show
// nothing of them yet.
#include "Game/AgentView/AgentView.h"

void AvCharMsg48(uint32_t, uint32_t) {}
void AvCharMsg5C(uint32_t, uint32_t) {}
void AvCharMsgA1(const AvPosition*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void AvCharJoinAppearance(uint32_t, uint32_t, uint32_t) {}
