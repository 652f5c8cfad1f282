// The item client's move request as a call: "MoveItem(item,page or bag,bag slot,slot)", the
// signed places written as their 32-bit words (-1 as 4294967295). Apart from the fakes of the
// windows that send it, so that each of them can take it alone.
#include <string>

#include "Game/Item/Cli/ItemCli.h"
#include "support/CallLog.h"

void ItemCliMoveItem(uint32_t item, uint32_t place, int32_t bagSlot, int32_t slot) {
    CallLogAdd("MoveItem(" + std::to_string(item) + "," + std::to_string(place) + "," +
               std::to_string((uint32_t)bagSlot) + "," + std::to_string((uint32_t)slot) + ")");
}
