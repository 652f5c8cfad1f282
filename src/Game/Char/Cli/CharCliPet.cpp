// Pets: the animal companions the server reports, each with a name, an AI mode and the
// command it was last given, sorted by agent. Messages about an agent that is no pet are
// logged (add, remove, rename) or change nothing (mode, command).
#include <algorithm>

#include "Base/Rtl/Log.h"
#include "Game/Char/CharMsgCli.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliInt.h"

namespace {

// Maintains the context's pet array, kept sorted by agent so that CharCliPetOf can search it.
// Receive functions add, remove and rename rows, the setters change mode and command, and each
// change made is followed by a notification. A row owns its name, which CharCliPetName allocates
// and which is freed on rename or removal. Row pointers lead into the array, so none may be kept
// across an insertion or removal.
constexpr uint32_t CHAR_NOTIFY_PET_ADDED = 0x10000049;
constexpr uint32_t CHAR_NOTIFY_PET_REMOVED = 0x1000004a;
constexpr uint32_t CHAR_NOTIFY_PET_AI_MODE = 0x1000004b;
constexpr uint32_t CHAR_NOTIFY_PET_COMMAND = 0x1000004c;
constexpr uint32_t CHAR_NOTIFY_PET_RENAMED = 0x100000ad;
constexpr uint32_t CHAR_PET_NAME_UNITS = 32;  // the messages' field, terminator included

Array<CharCliPetInfo>& Pets() { return CharCliGetContext()->stores.pets; }

CharCliPetInfo* CharCliPetOf(uint32_t agent) { return CharCliSortedGet(Pets(), &CharCliPetInfo::agent, agent); }

// An owned copy of the name with its terminator.
const char16_t* CharCliPetName(const char16_t* name) {
    // The bound is tested before the character is read, so at most 31 units are copied: a 40-unit
    // name becomes 31 plus the terminator, an empty one just the terminator.
    uint32_t units = 0;
    while (units + 1 < CHAR_PET_NAME_UNITS && name[units]) ++units;
    char16_t* copy = new char16_t[units + 1];
    std::copy(name, name + units, copy);
    copy[units] = 0;
    return copy;
}

void CharCliPetRemove(CharCliPetInfo* pet) {
    // The agent is saved first because the row is gone by the time the notification needs it;
    // listeners then no longer find the pet.
    uint32_t agent = pet->agent;
    delete[] pet->name;
    CharCliSortedRemove(Pets(), pet);
    CharCliPostValue(CHAR_NOTIFY_PET_REMOVED, agent);
}

}  // namespace

bool CharCliFindAgentInfo(uint32_t agent, CharCliPetInfo* out) {
    const CharCliPetInfo* pet = CharCliPetOf(agent);
    // The copy shares the row's name pointer, which stays valid only until the pet is renamed or
    // removed. Without a pet, out is left untouched.
    if (pet) *out = *pet;
    return pet != nullptr;
}

// Start with a cursor of 0; a result of 0 ends the walk. Removing a pet midway shifts the rows:
// with 5, 8, 9 and 5 just returned, removing 5 makes the next call give 9.
uint32_t CharCliAgentInfoEnum(uint32_t* cursor) {
    if (*cursor >= Pets().Count()) return 0;
    return Pets()[(*cursor)++].agent;
}

void CharCliPetForget(uint32_t agent) {
    if (CharCliPetInfo* pet = CharCliPetOf(agent)) CharCliPetRemove(pet);
}

void CharCliPetSetAiMode(uint32_t agent, uint32_t aiMode) {
    CharCliPetInfo* pet = CharCliPetOf(agent);
    if (!pet) return;
    pet->aiMode = aiMode;
    CharCliPostWords(CHAR_NOTIFY_PET_AI_MODE, {agent, aiMode});
}

void CharCliPetSetCommand(uint32_t agent, uint32_t value) {
    CharCliPetInfo* pet = CharCliPetOf(agent);
    if (!pet) return;
    pet->commandValue = value;
    CharCliPostWords(CHAR_NOTIFY_PET_COMMAND, {agent, value});
}

bool CharCliRecvB2(uint32_t agent, uint32_t ownerValue, const char16_t* name, uint32_t value1, uint32_t value2,
                   uint32_t aiMode) {
    // A repeated add keeps the existing row and ignores the new values, yet still counts as
    // handled; only an invalid agent id returns false.
    if (CharCliPetOf(agent)) {
        LogMsgA(LOG_ERROR, "PetAdd (agent %d, aiMode %d): Pet already added", (int)agent, (int)aiMode);
        return true;
    }
    if (!CharCliAgentIdValid(agent, "PetAdd")) return false;
    CharCliPetInfo* pet = CharCliSortedInsert(Pets(), &CharCliPetInfo::agent, agent);
    *pet = {agent, ownerValue, CharCliPetName(name), value1, value2, aiMode, 0};
    CharCliPostWords(CHAR_NOTIFY_PET_ADDED, {agent, aiMode});
    return true;
}

bool CharCliRecvB3(uint32_t agent) {
    CharCliPetInfo* pet = CharCliPetOf(agent);
    if (!pet) {
        LogMsgA(LOG_ERROR, "PetRemove (agent %d): Pet not added", (int)agent);
        return true;
    }
    CharCliPetRemove(pet);
    return true;
}

bool CharCliRecvB4(uint32_t agent, const char16_t* name) {
    CharCliPetInfo* pet = CharCliPetOf(agent);
    if (!pet) {
        LogMsgA(LOG_ERROR, "PetRename (agent %d): Pet data not reported", (int)agent);
        return true;
    }
    // The old name is freed before the new one is copied, so the argument must not be the stored
    // name itself.
    delete[] pet->name;
    pet->name = CharCliPetName(name);
    CharCliPostValue(CHAR_NOTIFY_PET_RENAMED, agent);
    return true;
}
