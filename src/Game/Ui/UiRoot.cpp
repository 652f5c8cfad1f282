#include "Engine/Event/Event.h"
#include "Game/Param/Param.h"
#include "Game/Ui/Ui.h"

// No window yet: the UI root starts and stops without screens, and only the frame rate is
// applied.

bool UiStart(LogQueue**, const MainCliLoginParams*) { return true; }

void UiStartScreens() {}

void UiStop() {}

void UiApplyFpsLimit(uint32_t fps) {
    uint32_t rate = fps ? fps : 400;
    if (rate < 15) rate = 15;
    if (rate > 400) rate = 400;
    if (uint32_t forced = ParamGetValue(PARAM_VALUE_FPS)) rate = forced;
    EventSetFrameRate(rate);
}
