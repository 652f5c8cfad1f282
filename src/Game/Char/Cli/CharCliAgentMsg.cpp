// The agent display table and the per-agent messages that go on to the agent views: removal,
// display with a team key, attack speed, projectiles and landings, voices, transformations,
// the observer's focus and the views' own forwards.
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Log.h"
#include "Engine/Agent/AgApi.h"
#include "Engine/Frame/Frame.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Char/CharMsgCli.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliChar.h"
#include "Game/Char/Cli/CharCliInt.h"
#include "Game/Char/Cli/CharCliMission.h"
#include "Game/Char/Cli/CharCliQuest.h"

namespace {

// Takes server messages about single agents, checks them and passes them to the character or
// gadget views. A handler returns false for a message it refuses, and true when the message was
// carried out or may be ignored. The display table in the context ties an agent to a team key;
// inserting or removing a row also updates the team parties of that key. Projectiles and landings
// first ask the engine for the agent's definition, which decides between the character view and
// the gadget view.
constexpr uint32_t CHAR_NOTIFY_VIEW_REBUILT = 0x10000007;
constexpr uint32_t TV_AGENTDEF_GADGET = 2;
constexpr uint32_t CHAR_VOICE_FLAGS = 4;

// Each team party of the key takes or loses the agent; only game maps have team parties.
void CharCliTeamPartiesUpdate(uint32_t teamKey, uint32_t agent, bool add) {
    if (MissionCliGetMap() != CHAR_MAP_GAME) return;
    // Counts up until the lookup gives 0, so a key with two parties is asked for n = 0, 1 and 2.
    // Adding or removing the agent must not change which parties the key finds, or the count would
    // skip or repeat one.
    for (uint32_t n = 0;; ++n) {
        uint32_t party = MissionCliFindTeamParty(teamKey, n);
        if (!party) return;
        if (add) PartyCliAddTeamAgent(party, agent);
        else PartyCliRemoveTeamAgent(party, agent);
    }
}

AvPosition CharCliViewPoint(const AgentPoint* point) { return {point->x, point->y, point->plane, 0}; }

// The engine's definition of an agent the server names, false when the engine does not know it.
bool CharCliAgentDef(uint32_t agent, uint32_t* def) {
    void* object = nullptr;
    // The call wants a place for the object too; only the definition is used here.
    return AgentGetOwner(agent, def, &object) != 0;
}

}  // namespace

void CharCliDisplayRemove(CharCliContext* context, uint32_t agent) {
    CharCliDisplayRow* row = CharCliSortedGet(context->displayed, &CharCliDisplayRow::agent, agent);
    // An agent that is not displayed has no parties to leave, so this is no error.
    if (!row) return;
    // Copied before the row goes, because after the removal the pointer no longer stands for this
    // agent's row.
    uint32_t teamKey = row->teamKey;
    CharCliSortedRemove(context->displayed, row);
    CharCliTeamPartiesUpdate(teamKey, agent, false);
}

bool CharCliRecv3E(uint32_t agent) {
    CharCliAgentRemoved(CharCliGetContext(), agent);
    return true;
}

bool CharCliRecvAA(uint32_t agent, uint32_t teamKey, uint32_t value) {
    Array<CharCliDisplayRow>& rows = CharCliGetContext()->displayed;
    // A repeat counts as handled: the agent keeps its first key and value. Going on would insert a
    // second row and add the agent to its parties again.
    if (CharCliSortedGet(rows, &CharCliDisplayRow::agent, agent)) return true;
    CharCliDisplayRow* row = CharCliSortedInsert(rows, &CharCliDisplayRow::agent, agent);
    row->teamKey = teamKey;
    row->value = value;
    // Uses the key just stored in the row, since CharCliDisplayRemove later takes the agent out by
    // that stored key.
    CharCliTeamPartiesUpdate(teamKey, agent, true);
    return true;
}

bool CharCliRecv35(uint32_t agent, float base, float modifier) {
    // The views divide by both: a zero is no attack speed.
    if (base == 0 || modifier == 0) {
        LogMsgA(LOG_ERROR, "CharCliRecv35: agent %u, attack speed %g x %g", agent, (double)base, (double)modifier);
        return false;
    }
    AvCharSetAttackSpeed(agent, base, modifier);
    return true;
}

bool CharCliRecv48(uint32_t agent, uint32_t value) {
    AvCharMsg48(agent, value);
    return true;
}

bool CharCliRecv5C(uint32_t agent, uint32_t other, uint32_t value) {
    // Passed on only when it concerns the controlled agent, and the view is then given the other
    // agent. For anyone else the message is accepted without effect.
    if (agent == CharCliAgentGetControlled()) AvCharMsg5C(other, value);
    return true;
}

bool CharCliRecvA1(const AgentPoint* point, uint32_t agent, uint32_t a, uint32_t b, uint32_t c) {
    AvPosition position = CharCliViewPoint(point);
    AvCharMsgA1(&position, agent, a, b, c);
    return true;
}

bool CharCliRecvA4(uint32_t agent, const AgentPoint* point, float flightSeconds, uint32_t key, uint32_t effect,
                   uint32_t) {
    uint32_t def = 0;
    // Without a definition there is no telling which view should fly the projectile, so the
    // message is refused. An agent with some third definition is accepted and shows nothing.
    if (!CharCliAgentDef(agent, &def)) {
        LogMsgA(LOG_ERROR, "CharCliRecvA4: agent %u is unknown", agent);
        return false;
    }
    AvPosition target = CharCliViewPoint(point);
    if (def == TV_AGENTDEF_CHAR) AvCharProjectile(agent, &target, flightSeconds, key, effect);
    else if (def == TV_AGENTDEF_GADGET) AvGadgetProjectile(agent, &target, flightSeconds, key, effect);
    return true;
}

bool CharCliRecvA6(uint32_t agent, uint32_t look, uint32_t value) {
    AvCharJoinAppearance(agent, look, value);
    return true;
}

bool CharCliRecvA7(uint32_t agent, uint32_t callback, uint32_t value) {
    uint32_t def = 0;
    // Unlike a projectile, a landing for an agent the engine does not know is no error and is
    // dropped without a log line.
    if (!CharCliAgentDef(agent, &def)) return true;
    if (def == TV_AGENTDEF_CHAR) AvCharLandingCallback(agent, callback, value);
    else if (def == TV_AGENTDEF_GADGET) AvGadgetCallback(agent, callback, value);
    return true;
}

bool CharCliRecvA9(uint32_t agent, uint32_t fileId) {
    if (!fileId) {  // archive file ids count from 1
        LogMsgA(LOG_ERROR, "CharCliRecvA9: agent %u, file id 0", agent);
        return false;
    }
    char16_t path[3];
    MakeArchiveFilePath(fileId, path);
    AvCharPlayVoice(agent, path, CHAR_VOICE_FLAGS);
    return true;
}

bool CharCliRecvAC(uint32_t agent, uint32_t select) {
    CharCliObserverFollowAgent(agent);
    // A select of 0 moves only the observer and leaves the manual selection as it was.
    if (select) AvSelectSetManual(agent);
    return true;
}

bool CharCliRecvAD(uint32_t marker, uint32_t) {
    CharCliMarker row;
    // Marker 0 skips the lookup and is handed on as 0; any other marker must exist. The row only
    // receives the lookup's result and is not read.
    if (marker && !CharCliMarkerGet(marker, &row)) {
        LogMsgA(LOG_ERROR, "CharCliRecvAD: marker %u is unknown", marker);
        return false;
    }
    CharCliObserverFollowMarker(marker);
    AvSelectSetManual(0);
    return true;
}

bool CharCliRecvAE(uint32_t agent, uint32_t npcIndex) {
    CharCliChar* character = CharCliCharOf(agent);
    if (!character) {
        LogMsgA(LOG_ERROR, "CharCliRecvAE: agent %u is no character", agent);
        return false;
    }
    // Index 0 ends the override. Character and view are both reset, just as both are set further
    // down.
    if (!npcIndex) {
        character->SetOverrideClass(0);
        AvCharClearOverrideForm(agent);
        return true;
    }
    if (!CharCliNpcIndexValid(npcIndex, "CharCliRecvAE")) return false;
    // The class getters read the row of the form; it stays empty until the server describes it.
    CharCliNpcEnsure(CharCliGetContext(), npcIndex);
    // Both calls must get the same class number, base plus index, or the character's data and its
    // picture would disagree.
    character->SetOverrideClass(CHAR_CLASS_MONSTER_BASE + npcIndex);
    AvCharSetOverrideForm(agent, CHAR_CLASS_MONSTER_BASE + npcIndex);
    return true;
}

bool CharCliRecvBE(uint32_t agent) {
    if (!agent) return true;
    AvCharRebuildComposite(agent);
    // Sent after the rebuild, and only for the controlled agent. The agent id itself travels in
    // the pointer argument, so receivers must cast it back and never follow it.
    if (agent == CharCliAgentGetControlled())
        FrameBroadcastMsg(CHAR_NOTIFY_VIEW_REBUILT, (void*)(uintptr_t)agent, nullptr);
    return true;
}
