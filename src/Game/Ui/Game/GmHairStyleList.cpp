/*
 * Places a frame list's items left to right and reports the size such a row wants; both callbacks
 * ask each item for its desired size, so the measured width and the placed positions agree.
 */
#include "Game/Ui/Game/GmHairStyleList.h"

#include <algorithm>

#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"

namespace {

MathVec2 Wanted(uint32_t item) {
    MathVec2 size = {0.0f, 0.0f};
    const MathVec2 unbounded = {0.0f, 0.0f};
    FrameGetDesiredSize(&size, item, &unbounded);
    return size;
}

}  // namespace

void GmHairStyleListPlace(const Array<uint32_t>* items, void* args) {
    const FrameSizedMsg* m = (const FrameSizedMsg*)args;
    if (!items || !m) return;
    float x = 0.0f;
    for (uint32_t i = 0; i < items->Count(); ++i) {
        MathVec2 size = Wanted((*items)[i]);
        size.y = std::min(size.y, std::max(m->clientH, 0.0f));
        const MathVec2 at = {x, 0.0f};
        FrameSetRect((*items)[i], &at, &size);
        x += size.x + GM_HAIR_STYLE_LIST_GAP;
    }
}

void GmHairStyleListMeasure(const Array<uint32_t>* items, void* args) {
    const FrameMeasureMsg* m = (const FrameMeasureMsg*)args;
    if (!items || !m || !m->result) return;
    MathVec2 total = {0.0f, 0.0f};
    for (uint32_t i = 0; i < items->Count(); ++i) {
        const MathVec2 size = Wanted((*items)[i]);
        // The gap goes between items only: three items 20 wide measure 20 + 24 + 24 = 68, and
        // placing puts them at 0, 24 and 48.
        total.x += size.x + (i ? GM_HAIR_STYLE_LIST_GAP : 0.0f);
        total.y = std::max(total.y, size.y);
    }
    *m->result = total;
}
