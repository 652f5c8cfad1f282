// Pens that place glyphs by their quarter profiles, and coverage histograms of glyph data.
#include "Base/Rtl/Err.h"
#include "Engine/Gr/GrGlyph.h"

namespace {

uint32_t Max(uint32_t a, uint32_t b) { return a > b ? a : b; }

}  // namespace

// x is the pen position; r holds the right edge reached so far in the four quarters.
void FntPenInit(FntPen* pen, uint32_t v) { pen->x = pen->r[0] = pen->r[1] = pen->r[2] = pen->r[3] = v; }

void FntPenClear(FntPen* pen) { FntPenInit(pen, 0); }

// Moves x to where the next glyph may start and leaves r to FntPenAdvance. With force, an invalid
// profile is still placed by its quarters.
uint32_t FntPenPlace(FntPen* pen, const FntProfile& profile, uint32_t gap, bool force) {
    uint32_t x = pen->x;
    if (!profile.valid && !force) {
        pen->x = Max(x, pen->r[0]) + gap;
        return pen->x;
    }
    uint32_t m = 0;
    for (uint32_t q = 0; q < 4; ++q) {
        if (!profile.width[q]) continue;
        // Ink begins start[q] right of x, so x may lie that far left of the edge. When start[q]
        // exceeds the edge the subtraction would wrap, so r[q] itself is taken.
        uint32_t c = profile.start[q] <= pen->r[q] ? pen->r[q] - profile.start[q] : pen->r[q];
        x = Max(x, c);
        m = Max(m, profile.start[q] + profile.width[q]);
    }
    x += gap;
    // Never further left than a third of the glyph's own extent into any quarter.
    uint32_t m3 = m / 3;
    // With r 30, start 10, width 2 and gap 1, x becomes 21; m is 12, so the limit 30 - 4 raises it
    // to 26. Quarters without ink count here too.
    for (uint32_t q = 0; q < 4; ++q)
        if (pen->r[q] >= m3) x = Max(x, pen->r[q] - m3);
    pen->x = x;
    return x;
}

// x gains the gap but not the ink; the next FntPenPlace pulls it up from r.
uint32_t FntPenAdvance(FntPen* pen, const FntProfile& profile, uint32_t gap) {
    pen->x += gap;
    if (!profile.valid) {
        uint32_t r = Max(pen->r[0] + gap, pen->x + profile.width[0]);
        for (uint32_t q = 0; q < 4; ++q) pen->r[q] = r;
        return r;
    }
    uint32_t edge = pen->x;
    for (uint32_t q = 0; q < 4; ++q) {
        uint32_t ink = profile.width[q] ? profile.start[q] + profile.width[q] : 0;
        pen->r[q] = Max(pen->r[q] + gap, pen->x + ink);
        edge = Max(edge, pen->r[q]);
    }
    return edge;
}

// Returns the position before the advance, level with the furthest edge.
uint32_t FntPenAdvanceMissing(FntPen* pen, uint32_t advance) {
    uint32_t m = pen->x;
    for (uint32_t q = 0; q < 4; ++q) m = Max(m, pen->r[q]);
    FntPenInit(pen, m + advance);
    return m;
}

// --- Histograms --------------------------------------------------------------------------

void FntHistBuild(FntHist* hist, const uint8_t* first, const uint8_t* end) {
    for (uint32_t& c : hist->count) c = 0;
    const uint8_t* record = first;
    // A bad record ends the scan, and the counts gathered until then stay.
    while (record < end) {
        FntRleReader reader;
        if (!FntRleBegin(&reader, record, end)) return;
        uint32_t coverage, length;
        while (FntRleReadSpan(&reader, &coverage, &length)) hist->count[coverage] += length;
        if (reader.m_overrun) return;
        record = FntRleGetEnd(&reader);
    }
}

uint32_t FntHistPeak(const FntHist* hist, uint32_t first, uint32_t last) {
    ASSERT(first <= last);
    uint32_t best = first;
    // The strict comparison keeps the lowest level on a tie.
    for (uint32_t v = first + 1; v <= last && v < 256; ++v)
        if (hist->count[v] > hist->count[best]) best = v;
    return best;
}

uint32_t FntHistPercentile(const FntHist* hist, uint32_t first, uint32_t last, uint32_t percent) {
    ASSERT(first <= last);
    uint32_t total = 0;
    for (uint32_t v = first; v <= last && v < 256; ++v) total += hist->count[v];
    if (!total) return first;
    // The product would pass 32 bits from here on.
    uint32_t target = total >= 42949672 ? percent * (total / 100) : percent * total / 100;
    // Counts 10, 30, 60 at 50 percent: target 50 falls to 40, then 10, which is below 60, so the
    // third level is the result. Empty levels are passed over.
    uint32_t v = first;
    while (v <= last && target >= hist->count[v]) {
        target -= hist->count[v];
        ++v;
    }
    return v > last ? last : v;
}
