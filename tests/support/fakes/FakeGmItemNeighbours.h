// Fakes of what the game UI's item operations drive besides the item client: the controlled
// character and the hero rows of the character client (knobs), the character protocol's
// equip and unequip senders and the UI sounds, logged in the call log as
// "CharSend2f(item)", "CharSend31(agent,item)", "CharSend4f(slot,bag,position)",
// "CharSend50(agent,slot,bag,position)" and "Sound(file id)".
#pragma once

#include <cstdint>
#include <vector>

struct FakeGmItemHero {
    uint32_t hero, agent, inventory;
};

struct FakeGmItemKnobs {
    uint32_t controlled = 0;             // CharCliAgentGetControlled
    std::vector<FakeGmItemHero> heroes;  // CharCliHeroEnum, CharCliHeroFind
};

extern FakeGmItemKnobs g_fakeGmItem;
