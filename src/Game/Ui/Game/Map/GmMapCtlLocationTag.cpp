/*
 * Compares an icon's current image tokens with a new set index by index, so a token that merely
 * moves counts as changed at both places, and leaves the current set equal to the new one.
 */
#include "Game/Ui/Game/Map/GmMapCtlLocationTag.h"

#include <algorithm>

namespace {

bool AnyPulse(const GmMapImageToken* tokens, uint32_t count) {
    return std::any_of(tokens, tokens + count, [](const GmMapImageToken& t) { return t.pulse != 0; });
}

}  // namespace

void GmMapIconApply(const GmMapImageToken* tokens, uint32_t count, std::vector<GmMapImageToken>* current,
                    GmMapIconPlan* plan) {
    *plan = GmMapIconPlan{};
    // Must be read before the loops overwrite the old tokens, or a start or stop of pulsing would
    // go unnoticed.
    const bool pulsedBefore = AnyPulse(current->data(), (uint32_t)current->size());
    const uint32_t shared = std::min(count, (uint32_t)current->size());
    for (uint32_t i = 0; i < shared; ++i)
        if (!(tokens[i] == (*current)[i])) {
            plan->redraw.push_back(i);
            (*current)[i] = tokens[i];
        }
    for (uint32_t i = shared; i < count; ++i) {
        plan->create.push_back(i);
        current->push_back(tokens[i]);
    }
    // Has to run before the resize, which loses the old count: going from 3 tokens to 1 lists
    // 0x1000001 and 0x1000002.
    for (uint32_t i = count; i < current->size(); ++i) plan->destroy.push_back(GM_MAP_ICON_CHILD_FIRST + i);
    current->resize(count);
    const bool pulsesNow = AnyPulse(tokens, count);
    if (pulsedBefore && !pulsesNow) plan->pulse = GM_MAP_PULSE_STOP;
    if (!pulsedBefore && pulsesNow) plan->pulse = GM_MAP_PULSE_START;
}
