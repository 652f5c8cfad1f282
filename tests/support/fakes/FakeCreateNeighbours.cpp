// Fakes of what character creation's context asks of the character and item clients and of
// the sound system, for tests that draw the creation pages without the network clients or
// sound (with FakeUiNeighbours.h for the rest): the requests are logged to the call log as
// "RequestProfession(chapter,profession)", "EquipColor(equipment slot,colour)" and the create
// request as "CharacterChoice(choice,options)", the
// profession's music as "MusicMode(mode,track)"; the provisional character's equipped items
// and their professions, and the one agent that is the player's own, are the test's
// (FakeCreateNeighbours.h).
#include "support/fakes/FakeCreateNeighbours.h"

#include <string>

#include "Engine/Sound/Snd.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliAction.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "support/CallLog.h"

void CharCliRequestProfession(uint32_t chapter, uint32_t profession) {
    CallLogAdd("RequestProfession(" + std::to_string(chapter) + "," + std::to_string(profession) + ")");
}
void ItemCliSendEquipColor(uint32_t equipSlot, uint32_t color) {
    CallLogAdd("EquipColor(" + std::to_string(equipSlot) + "," + std::to_string(color) + ")");
}
void MissionCliSendCharacterChoice(const char16_t*, uint32_t choice, uint32_t options) {
    CallLogAdd("CharacterChoice(" + std::to_string(choice) + "," + std::to_string(options) + ")");
}
FakeCreateKnobs g_fakeCreate;

uint32_t CharCliIsOwnAgent(uint32_t agent) { return agent && agent == g_fakeCreate.ownAgent; }
bool ItemCliHasOwnInventory() { return !g_fakeCreate.equipped.empty(); }
uint32_t ItemCliGetInventoryOwner() { return 1; }
bool ItemCliIsInventoryKnown(uint32_t inventoryId) { return inventoryId == 1 && !g_fakeCreate.equipped.empty(); }
uint32_t ItemCliInventoryGetEquipped(uint32_t, uint32_t equipSlot, uint32_t* state) {
    auto found = g_fakeCreate.equipped.find(equipSlot);
    *state = found != g_fakeCreate.equipped.end() ? 1 : 0;
    return *state ? found->second : 0;
}
bool ItemCliIsDetailed(uint32_t item) { return g_fakeCreate.professions.count(item) != 0; }
uint32_t ItemCliGetProfession(uint32_t item) {
    auto found = g_fakeCreate.professions.find(item);
    return found != g_fakeCreate.professions.end() ? found->second : 11;
}
uint32_t ItemCliGetEquipSlot(uint32_t) { return ITEM_CLI_EQUIP_SLOT_NONE; }
void SndSetMusicMode(int32_t mode, int32_t track) {
    CallLogAdd("MusicMode(" + std::to_string(mode) + "," + std::to_string(track) + ")");
}
