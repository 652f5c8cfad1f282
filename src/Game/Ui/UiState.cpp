#include "Engine/Frame/Frame.h"
#include "Game/Ui/Ui.h"

// The state is never stored: the game root answers the query from the children it has.

uint32_t UiGetState() {
    uint32_t state = UI_STATE_NONE;
    FrameBroadcastMsg(UI_MSG_GET_STATE, nullptr, &state);
    return state;
}
