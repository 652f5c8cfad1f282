// The creation preview's dressing ("Doll", a child of the creation root): keeps the pre-game
// frame's creation figure in step with the character being made. It sends the figure the
// current appearance word and puts the provisional character's starting items on it slot by
// slot, each only once every file the item needs is in the archive; a slot whose files are
// still coming shows empty with a waiting icon (its "Download" child) and is polled every
// frame. Which slots show depends on the page. It draws nothing itself. Created with the
// creation context as its creation parameter. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void CrAppearanceDollProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Whether an item's files are all present (the model file, or a composite item's files).
// Each file missing from the cache is asked of the download once per process; a file once
// found ready stays ready. Files count as missing while the creation root waits for the
// play answer.
bool CrDollItemReady(uint32_t item);

// Whether an item equipment slot shows on a page (the hands on the body page only, the head
// there only while the head item is wanted).
bool CrDollSlotShown(uint32_t equipSlot, uint32_t state, bool showHeadgear);

constexpr uint32_t CR_DOLL_CHILD_DOWNLOAD = 0;
