#include "Game/Ui/Game/Party/PtHeroPicker.h"

#include <algorithm>
#include <cstdint>

#include "Game/Char/Cli/CharCli.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Ui/Game/Party/PtUtil.h"

namespace {

constexpr uint32_t PT_HERO_PICKER_MOST = 7;  // the hero slots of one player in a party entry

}  // namespace

bool IPtHeroPicker::Shown() { return !PartyCliIsMembershipLocked(); }

bool IPtHeroPicker::ListShown() {
    const uint32_t limit = std::min(CharCliHeroGetLimit(), PT_HERO_PICKER_MOST);
    return PtGetPartySize(0) < PtGetMaxPartySize() && CharCliHeroCount() < limit;
}
