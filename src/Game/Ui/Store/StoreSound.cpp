// The store's click: its own sound, played through the UI's sound player.
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Store/StoreStart.h"
#include "Game/Ui/Ui.h"

void StorePlayClick() { UiPlaySound(UiArtPath(STORE_CLICK_SOUND).path, false); }
