/*
 * Turns one title's progress record into the fill of its bar and into the answer by which two rows
 * are ordered. The bar comes first: the ratio of an ordinary title is taken from it, and the
 * ordering falls back on that ratio when completion, group and count all tie. It keeps no state.
 */
#include "Game/Ui/Game/Attributes/AttribTitle.h"

#include <algorithm>

namespace {

bool Complete(const AttribTitleData& t) { return t.nextPoints == ATTRIB_TITLE_COMPLETE; }

uint32_t Span(const AttribTitleData& t) {
    // A next tier at the current tier's start would divide by 0: it counts as one point.
    return t.nextPoints > t.startPoints ? t.nextPoints - t.startPoints : 1;
}

uint32_t Group(const AttribTitleData& t, uint32_t tierCount) {
    return tierCount ? (t.flags & ATTRIB_TITLE_FLAG_PERCENT) : 2;
}

}  // namespace

AttribTitleBar AttribTitleGetBar(const AttribTitleData& t) {
    if (t.flags & ATTRIB_TITLE_FLAG_PERCENT)
        return {ATTRIB_TITLE_PERCENT_FULL, std::min(t.points, ATTRIB_TITLE_PERCENT_FULL)};
    if (Complete(t)) return {1, 1};
    const uint32_t span = Span(t);
    // The comparison guards the unsigned subtraction, which would wrap below the start. Points
    // 150, start 100 and next 200 give 50 of 100; points 250 are capped at 100.
    return {span, std::min(t.points > t.startPoints ? t.points - t.startPoints : 0, span)};
}

float AttribTitleGetRatio(const AttribTitleData& t) {
    if (t.flags & ATTRIB_TITLE_FLAG_PERCENT)
        return (float)std::min(t.points, ATTRIB_TITLE_PERCENT_FULL) / (float)ATTRIB_TITLE_PERCENT_FULL;
    if (Complete(t)) return 1.0f;
    const AttribTitleBar bar = AttribTitleGetBar(t);
    return (float)bar.value / (float)bar.maximum;
}

bool AttribTitleSortBefore(const AttribTitleData& a, uint32_t tierCountA, const AttribTitleData& b,
                           uint32_t tierCountB) {
    if (Complete(a) != Complete(b)) return Complete(b);
    const uint32_t groupA = Group(a, tierCountA), groupB = Group(b, tierCountB);
    if (groupA != groupB) return groupA >= groupB;
    if (tierCountA != tierCountB) return tierCountB >= tierCountA;
    return AttribTitleGetRatio(a) <= AttribTitleGetRatio(b);
}
