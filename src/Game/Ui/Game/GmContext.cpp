#include "Base/Rtl/Err.h"
#include "Game/Ui/UiScreens.h"

// The game view's context before the game view keeps anything in it: its life alone.

namespace {

bool s_context;

}  // namespace

void GmContextCreate() {
    ASSERT(!s_context);
    s_context = true;
}

void GmContextDestroy() {
    ASSERT(s_context);
    s_context = false;
}

void GmContextReset() { ASSERT(s_context); }
