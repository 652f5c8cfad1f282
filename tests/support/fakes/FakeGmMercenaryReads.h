// The mercenary roster's reads of the character client as knobs (GmMercenaryReads.h): the
// looks of the mercenary heroes by hero id and the current character's name. A set gives the
// hero the knobs' own look and name, a clear empties it, as the character client records
// them; both reach the call log as "MercenarySet(hero, chatter)" and "MercenaryClear(hero)".
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "Game/Ui/Game/GmMercenaryReads.h"

struct FakeGmMercenaryKnobs {
    std::map<uint32_t, IGmMercenary::Look> looks;  // absent: no hero record
    std::u16string ownName = u"Own Name";
    IGmMercenary::Look ownLook = {};  // what a set gives (its name: ownName)
};

extern FakeGmMercenaryKnobs g_fakeGmMercenary;

// A look of the appearance, the name and the words (the dyes 0).
IGmMercenary::Look FakeGmMercenaryLook(uint32_t appearance, const char16_t* name,
                                       std::initializer_list<uint32_t> words = {});
