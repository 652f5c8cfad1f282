#include "FuzzGameWorld.h"

#include "Base/Rtl/Prop.h"
#include "Engine/Event/EvtInternal.h"
#include "Game/Download/Download.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Ui.h"
#include "FuzzArchive.h"

// Handlers ask the archive for files (the model preload list for a skill's effect models,
// the item client for item files) and find none.
void FuzzGameWorldOpenArchive(const char* name) { FuzzArchiveOpenEmpty(name); }

void FuzzGameWorldSetUp() {
    // The preferences note when to save and file requests look for the active loop, which
    // asks the event context whether it plays a recording back: a context that never runs
    // answers no.
    if (!PropGetSlot(PROP_SLOT_EVENT)) PropSetSlot(PROP_SLOT_EVENT, new EventContext());
    PrSetMappingProc(UiPrefGetValueTable);
    PrInitialize();
    DownloadEnable(false);
}
