// Using an item on an agent: a piece of equipment is put on the agent (the controlled
// character or one of its heroes), anything else is used by the controlled character. Kept
// apart from the move operations so the views that only use items do not link the move
// requests.
#include "Base/Rtl/Log.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Ui/Game/Item/GmItem.h"

void GmItemUseOn(uint32_t item, uint32_t agent) {
    // The item and the agent were the server's when the window offered them; either may have
    // gone since (a traded item, a hero who left the party).
    if (!ItemCliValidate(item)) {
        LogMsg(LOG_ERROR, u"GmItem: use of item %u, which the item client no longer holds; dropped", item);
        return;
    }
    const bool controlled = agent == CharCliAgentGetControlled();
    if (!controlled && !CharCliHeroFind(agent)) {
        LogMsg(LOG_ERROR, u"GmItem: use of item %u on agent %u, neither the character nor a hero; dropped", item,
               agent);
        return;
    }
    if (ItemCliIsEquippable(item)) {
        GmItemEquipOnAgent(item, agent);
    } else if (controlled) {
        ItemCliUseItem(item);
    } else {
        LogMsg(LOG_ERROR, u"GmItem: item %u is no equipment and only the character uses items; dropped", item);
    }
}
