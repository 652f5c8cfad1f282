#include "Engine/Event/EventInput.h"
#include "Engine/Frame/FrameKey.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Game/GmChat.h"

namespace {

constexpr uint32_t KEY_ACTION_ANNOUNCE = 148;

}  // namespace

bool GmChatIsAnnounceKeyHeld() {
    // An observer has no party to tell.
    if (MissionCliIsObserver()) return false;
    // Several physical keys may be bound to the modifier; any one of them held counts.
    uint32_t at = 0, osKey = 0;
    while (FrameKeyFindRemap(KEY_ACTION_ANNOUNCE, &at, &osKey))
        if (EventIsKeyDown(osKey)) return true;
    return false;
}
