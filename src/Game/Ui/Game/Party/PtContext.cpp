/*
 * Keeps one shared PtContext and clears it on first use or on a reset, so that a caller of
 * PtContextGet finds the names already terminated.
 */
#include "Game/Ui/Game/Party/PtContext.h"

#include "Game/Ui/Game/Party/PtSearch.h"

namespace {

PtContext s_context;
bool s_made = false;

void Clear(PtContext& c) {
    c.searchTab = 0;
    c.battleType = PT_BATTLE_TYPE_NONE;
    for (Array<char16_t>& name : c.battleNames) {
        name.SetCount(0);
        name.Add(0);
    }
}

}  // namespace

PtContext& PtContextGet() {
    if (!s_made) {
        s_made = true;
        Clear(s_context);
    }
    return s_context;
}

void PtContextReset() {
    // Spares the next PtContextGet a second clearing.
    s_made = true;
    Clear(s_context);
}

uint32_t& PtSearchLastTab() { return PtContextGet().searchTab; }
