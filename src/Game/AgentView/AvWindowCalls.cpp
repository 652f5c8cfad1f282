/*
 * Turns an agent id into its view's position or definition flags; the position is read only after
 * AvValidate accepts the id, and a null file plays nothing.
 */
#include "Game/AgentView/AvWindowCalls.h"

#include "Engine/Sound/SndPlay.h"
#include "Game/AgentView/AgentView.h"
#include "Game/AgentView/AvChar.h"

void AvAgentPlaySound(uint32_t agent, const char16_t* file, uint32_t flags) {
    if (!file || !AvValidate(agent)) return;
    float position[3];
    AvGetPosition(agent, position);
    // A one-shot the caller never stops: it keeps no handle.
    SndPlay3d(file, flags | SND_FLAG_NO_HANDLE, position, 0);
}

bool AvCharIsHenchman(uint32_t agent) {
    const AvChar* view = AvCharFind(agent);
    return view && (view->m_definitionFlags & AV_DEFINITION_HENCHMAN);
}
