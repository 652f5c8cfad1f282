// Fakes of what character creation's context asks of the character and item clients and of
// the sound system, for tests that draw the creation pages without the network clients or
// sound (with FakeUiNeighbours.h for the rest): the requests are logged to the call log as
// "RequestProfession(chapter,profession)" and "EquipColor(equipment slot,colour)", the
// profession's music as "MusicMode(mode,track)", and the player has no inventory of its own
// yet (no starting item equipped).
#include <string>

#include "Engine/Sound/Snd.h"
#include "Game/Char/Cli/CharCliAction.h"
#include "Game/Item/Cli/ItemCli.h"
#include "support/CallLog.h"

void CharCliRequestProfession(uint32_t chapter, uint32_t profession) {
    CallLogAdd("RequestProfession(" + std::to_string(chapter) + "," + std::to_string(profession) + ")");
}
void ItemCliSendEquipColor(uint32_t equipSlot, uint32_t color) {
    CallLogAdd("EquipColor(" + std::to_string(equipSlot) + "," + std::to_string(color) + ")");
}
bool ItemCliHasOwnInventory() { return false; }
uint32_t ItemCliGetInventoryOwner() { return 0; }
uint32_t ItemCliInventoryGetEquipped(uint32_t, uint32_t, uint32_t* state) {
    *state = 0;
    return 0;
}
uint32_t ItemCliGetEquipSlot(uint32_t) { return ITEM_CLI_EQUIP_SLOT_NONE; }
void SndSetMusicMode(int32_t mode, int32_t track) {
    CallLogAdd("MusicMode(" + std::to_string(mode) + "," + std::to_string(track) + ")");
}
