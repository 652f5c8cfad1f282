// The title page's rules over one title's progress record: how full its bar stands and how the
// page orders its rows. Pure functions over the record the character client keeps per title
// (its named row's words). Any thread.
#pragma once

#include <cstdint>

// The words of a title's row the page reads.
struct AttribTitleData {
    uint32_t flags;         // bit 0: percentage title (points in tenths up to 1000)
    uint32_t points;
    uint32_t tier;          // the current tier
    uint32_t startPoints;   // where the current tier starts
    uint32_t nextTier;
    uint32_t nextPoints;    // ATTRIB_TITLE_COMPLETE when the title is complete
    uint32_t firstShownTier;  // the first tier that may be displayed
};
constexpr uint32_t ATTRIB_TITLE_COMPLETE = 0xFFFFFFFF;
constexpr uint32_t ATTRIB_TITLE_FLAG_PERCENT = 0x1;
constexpr uint32_t ATTRIB_TITLE_PERCENT_FULL = 1000;

// The bar: percentage titles 1000 at most of 1000, complete titles 1 of 1, others the points
// past the tier's start of the span to the next tier. A next tier that starts where the
// current one does (a span of 0) counts as a span of 1, and points below the start as 0.
struct AttribTitleBar {
    uint32_t maximum;
    uint32_t value;
};
AttribTitleBar AttribTitleGetBar(const AttribTitleData& title);
// The share of the way to the next tier, 0 to 1, as the bar shows it.
float AttribTitleGetRatio(const AttribTitleData& title);

// The page's sort answer for rows A and B (the frame list orders its rows by it): when
// exactly one is complete, whether B is; then by group (a tier with a count: the percentage
// bit; without one: 2), group(A) >= group(B); then by count, count(B) >= count(A); then by
// progress, ratio(A) <= ratio(B). tierCount is the count word of the row's current tier.
bool AttribTitleSortBefore(const AttribTitleData& a, uint32_t tierCountA, const AttribTitleData& b,
                           uint32_t tierCountB);
