// The least death of a character view: it falls, or stands again. The
// death sequence, the drops and the status effects replace these.
#include "Game/AgentView/AvChar.h"

void AvChar::SetDead(uint32_t status) {
    bool dead = (status & CHAR_STATUS_DEAD) != 0;
    if (dead) m_viewFlags |= AV_CHAR_DEAD;
    else m_viewFlags &= ~AV_CHAR_DEAD;
    SetUpright(dead);
    if (dead) {
        if (m_viewFlags & AV_CHAR_COMBAT) LeaveCombatStance(false);
        PlayAnimation(61);
    } else {
        PlayAnimation(DefaultIdle());
    }
}

void AvChar::StartDeath() {}
