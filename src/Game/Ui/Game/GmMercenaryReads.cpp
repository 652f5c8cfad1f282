/*
 * Copies a mercenary hero's record out of the character client into a plain Look, hands out the
 * player's own name, and passes the two changes on as single calls. Nothing is kept between calls,
 * so each read asks the client afresh.
 */
#include "Game/Ui/Game/GmMercenaryReads.h"

#include <algorithm>
#include <cstring>

#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliAction.h"
#include "Game/Char/Cli/CharCliInt.h"
#include "Game/Mission/Cli/MissionCli.h"

// ReadLook copies LOOK_WORDS entries from both record arrays, and the spare unit in NAME_UNITS
// leaves its zeroed output a terminator after a full-length name.
static_assert(IGmMercenary::LOOK_WORDS == CHAR_HERO_LOOK_SLOTS && IGmMercenary::NAME_UNITS > CHAR_HERO_NAME_UNITS);

namespace IGmMercenary {

bool ReadLook(uint32_t hero, Look* out) {
    *out = {};
    const CharCliHeroData* data = CharCliHeroGet(hero);
    if (!data) return false;
    out->appearance = data->lookFlags;
    std::copy(data->look, data->look + LOOK_WORDS, out->words);
    std::copy(data->lookColours, data->lookColours + LOOK_WORDS, out->dyes);
    // The record's name may fill its array without a terminator.
    for (uint32_t i = 0; i < CHAR_HERO_NAME_UNITS && data->name[i]; ++i) out->name[i] = data->name[i];
    return true;
}

const char16_t* ReadOwnName() {
    const char16_t* name = CharCliPlayerGetPlainName(MissionCliGetPlayerId());
    return name ? name : u"";
}

void SendSet(uint32_t hero, uint32_t chatter) { CharCliHeroSetLookAndSend(hero, chatter); }

void SendClear(uint32_t hero) { CharCliHeroDisableAndSend(hero); }

}  // namespace IGmMercenary
