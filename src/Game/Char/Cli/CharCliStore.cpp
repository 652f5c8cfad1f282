// What the per-agent stores share: their lifecycle with the context, the order an agent leaves
// them in, and the posting of their notifications.
#include <bit>

#include "Engine/Frame/Frame.h"
#include "Game/Char/CharMsgCli.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliInt.h"
#include "Game/Char/Cli/CharCliMission.h"

void CharCliPostWords(uint32_t code, std::initializer_list<uint32_t> words) {
    uint32_t record[8] = {};
    uint32_t count = 0;
    for (uint32_t word : words) record[count++] = word;
    FrameBroadcastMsg(code, record, nullptr);
}

void CharCliPostValue(uint32_t code, uint32_t value) { FrameBroadcastMsg(code, (void*)(uintptr_t)value, nullptr); }

uint32_t CharCliFloatBits(float value) { return std::bit_cast<uint32_t>(value); }

bool CharCliOnGameMap() { return MissionCliGetMap() == 1; }
bool CharCliOnOutpost() { return MissionCliGetMap() == 0; }

void CharCliStoresFree(CharCliStores* stores) {
    CharCliRowsFree(stores->skillBars);
    stores->skillAdrenalineUpdateArray.Free();
    stores->skillKnown.Free();
    stores->skillWords.Free();
    stores->m_inventoryCountSortArray.Free();
    CharCliRowsFree(stores->attribStates);
    CharCliRowsFree(stores->buffStates);
    for (uint32_t i = 0; i < stores->pets.Count(); ++i) delete[] stores->pets[i].name;
    stores->pets.Free();
    while (CharCliMorale* node = stores->morale.Head()) {
        stores->morale.Remove(node);
        delete node;
    }
}

// The agent leaves every store, in the order the stores were made in.
bool CharCliRecvF8(uint32_t agent) {
    CharCliAttribForget(agent);
    CharCliBuffForget(agent);
    CharCliHeroOnAgentGone(agent);
    CharCliPetForget(agent);
    Array<CharCliProfession>& rows = CharCliGetContext()->professions;
    if (CharCliProfession* row = CharCliSortedGet(rows, &CharCliProfession::agent, agent))
        CharCliSortedRemove(rows, row);
    CharCliSkillBarForget(agent);
    Array<CharCliKeyedValue>& keyed = CharCliGetContext()->keyedValues;
    for (uint32_t i = 0; i < keyed.Count(); ++i) {
        if (keyed[i].agent != agent) continue;
        keyed.RemoveSwap(i);  // the last row takes its place
        break;
    }
    return true;
}
