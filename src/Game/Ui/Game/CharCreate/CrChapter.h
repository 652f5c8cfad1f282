// The first two pages of character creation: the chapter page (the chapter fixes the race) and
// the profession page (the professions the chapter offers, with the chosen one's name and
// description). Both show their choices as a card carousel in child 0 and are created with the
// creation context as their creation parameter. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

struct CrContext;

void CrChapterProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void CrProfessionProc(const FrameMsgHdr* hdr, void* p1, void* p2);

enum : uint32_t {
    CR_PAGE_CHILD_CARDS = 0,
    CR_PROFESSION_CHILD_DESCRIPTION = 1,
    CR_PROFESSION_CHILD_NAME = 2,
    CR_PAGE_NOTIFY_NEXT = 7,  // to the parent: a card was activated
};
