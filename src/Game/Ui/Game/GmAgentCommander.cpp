#include "Game/Ui/Game/GmAgentCommander.h"

#include "Game/Ui/Game/GmContext.h"

void GmAgentCommanderProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
void GmPetCommanderProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }

const GmContextCommander* GmHeroCommanderFind(uint32_t heroId) {
    const Array<GmContextCommander>& records = GmContextGet()->heroCommanders;
    // Sorted by hero id: a binary search.
    uint32_t low = 0, high = records.Count();
    while (low < high) {
        const uint32_t mid = low + (high - low) / 2;
        if (records[mid].heroId < heroId) low = mid + 1;
        else high = mid;
    }
    return low < records.Count() && records[low].heroId == heroId ? &records[low] : nullptr;
}
