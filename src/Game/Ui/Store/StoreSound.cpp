// The store's click and music: its own sounds, played through the UI's sound player and the
// sound system's music mode.
#include "Game/Ui/Store/StoreSound.h"

#include "Engine/Sound/Snd.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Store/StoreStart.h"
#include "Game/Ui/Ui.h"

void StorePlayClick() { UiPlaySound(UiArtPath(STORE_CLICK_SOUND).path, false); }

void StorePlayMusic(uint32_t mode, uint32_t track) { SndSetMusicMode((int32_t)mode, (int32_t)track); }
