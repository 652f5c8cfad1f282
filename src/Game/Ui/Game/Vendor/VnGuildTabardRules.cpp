// The tabard design's rules: which capes the editors can show, the random emblem and Accept.
#include "Game/Ui/Game/Vendor/VnGuildTabard.h"

#include <initializer_list>

#include "Base/Rtl/Log.h"
#include "Game/Const/ConstGuild.h"

namespace {

// Ranks up to this one wear the guild's tabard but do not choose it.
constexpr uint32_t RANK_BUY_ABOVE = 4;

}  // namespace

bool VnGuildTabardCapeValid(const uint32_t cape[VN_TABARD_WORDS]) {
    bool valid = cape[VN_TABARD_PATTERN] < VN_TABARD_PATTERNS && cape[VN_TABARD_VARIANT] < VN_TABARD_VARIANTS &&
                 cape[VN_TABARD_EMBLEM] < ConstGuildGetValidEmblemCount();
    for (uint32_t word : {VN_TABARD_BACKGROUND, VN_TABARD_PATTERN_COLOR, VN_TABARD_EMBLEM_COLOR})
        valid = valid && cape[word] < VN_TABARD_PACKED_COLORS;
    if (!valid)
        LogMsg(LOG_ERROR, u"VnGuildTabard: cape {%u,%u,%u,%u,%u,%u} out of range; taken as none", cape[0], cape[1],
               cape[2], cape[3], cape[4], cape[5]);
    return valid;
}

uint32_t VnGuildTabardRandomEmblem(uint32_t r, uint32_t current, uint32_t count) {
    if (!count) return 0;
    uint32_t emblem = r % count;
    if (emblem == current) emblem = (emblem + 1) % count;  // with one emblem it stays
    return emblem;
}

bool VnGuildTabardCanBuy(bool pending, bool inGuild, uint32_t rank, uint32_t gold, uint32_t price,
                         const uint32_t design[VN_TABARD_WORDS], const uint32_t* cape) {
    if (pending || !inGuild || gold < price || rank <= RANK_BUY_ABOVE) return false;
    if (!cape) return true;
    for (uint32_t i = 0; i < VN_TABARD_WORDS; ++i)
        if (design[i] != cape[i]) return true;
    return false;
}
