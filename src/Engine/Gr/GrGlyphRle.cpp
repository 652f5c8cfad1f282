/*
 * Decodes glyph records, streams of nibbles that hold a small header and then spans of equal
 * coverage. FntRleBegin reads the header and loads the first span; pixel, span and skip reads then
 * take from the current span through Consume, which loads the next. All state lives in the
 * caller's FntRleReader. Its m_overrun flag stays set until the next FntRleBegin and makes further
 * reads return false.
 */
#include "Base/Rtl/Err.h"
#include "Engine/Gr/GrGlyph.h"

const uint8_t FNT_RLE_COVERAGE[16] = {0, 102, 121, 141, 151, 165, 175, 189, 198, 206, 214, 222, 231, 239, 247, 255};

namespace {

// The low nibble comes first: byte 0x5A gives 10, then 5. Past the end it yields 0 and sets
// m_overrun, so callers can read several values and test once.
uint32_t ReadNibble(FntRleReader* r) {
    if (r->m_pos >= r->m_end) {
        r->m_overrun = true;
        return 0;
    }
    uint32_t value;
    if (r->m_phase) {
        value = *r->m_pos++ >> 4;
        r->m_phase = 0;
    } else {
        value = *r->m_pos & 0xF;
        r->m_phase = 1;
    }
    return value;
}

// 1, 2 or 4 nibbles: 0 to 2047.
uint32_t ReadNumber(FntRleReader* r) {
    // Nibbles 10, 3 give 2 + 24 = 26; nibbles 10, 15, 3, 1 give 2 + 24 + 128 = 154, the 15 being
    // an escape to the longer form.
    uint32_t e = ReadNibble(r);
    if (e < 8) return e;
    uint32_t f = ReadNibble(r);
    if (f < 15) return (e & 7) + 8 * f;
    uint32_t g = ReadNibble(r);
    uint32_t h = ReadNibble(r);
    return (e & 7) + 8 * g + 128 * h;
}

// Continues while the nibbles are 15; a length of at most 1 + 15 x (nibbles left).
uint32_t ReadRunLength(FntRleReader* r) {
    // Nibbles 15, 4 give 16 + 4 = 20. A run of exactly 16 still needs a closing 0.
    uint32_t a = ReadNibble(r);
    uint32_t length = a + 1;
    while (a == 15 && !r->m_overrun) {
        a = ReadNibble(r);
        length += a;
    }
    return length;
}

// A span may not promise more pixels than the record has left.
void NextSpan(FntRleReader* r) {
    // Two-level spans store just a length. Any other type is read as sixteen-level, where nibbles
    // 0 and 15 carry a length and the rest stand for one pixel.
    if (r->m_rleType == FNT_RLE_TWO_LEVEL || r->m_rleType == FNT_RLE_TWO_LEVEL_OPAQUE) {
        r->m_coverage ^= 0xFF;
        r->m_spanCount = ReadRunLength(r);
    } else {
        uint32_t n = ReadNibble(r);
        r->m_coverage = FNT_RLE_COVERAGE[n];
        r->m_spanCount = (n == 0 || n == 15) ? ReadRunLength(r) : 1;
    }
    // Without this check the subtraction from m_remaining in Consume could wrap.
    if (r->m_spanCount > r->m_remaining) r->m_overrun = true;
}

bool Usable(const FntRleReader* r) { return !r->m_overrun && r->m_remaining; }

// After taking pixels of the current span: the next span when it is used up and pixels remain.
void Consume(FntRleReader* r, uint32_t count) {
    r->m_spanCount -= count;
    r->m_remaining -= count;
    // Nothing is loaded after the last pixel, so m_pos stays at the record's end for FntRleGetEnd.
    if (!r->m_spanCount && r->m_remaining) NextSpan(r);
}

}  // namespace

// Width and height are stored less one, so both are 1 to 2048 and their product fits 32 bits. The
// first span has coverage 0 for FNT_RLE_TWO_LEVEL and 255 for FNT_RLE_TWO_LEVEL_OPAQUE.
bool FntRleBegin(FntRleReader* r, const uint8_t* record, const uint8_t* end) {
    *r = FntRleReader{};
    r->m_pos = record;
    r->m_end = end;
    r->m_top = ReadNumber(r);
    r->m_width = ReadNumber(r) + 1;
    r->m_height = ReadNumber(r) + 1;
    r->m_rleType = ReadNibble(r);
    r->m_remaining = r->m_width * r->m_height;
    // Two-level spans flip the coverage before each span.
    r->m_coverage = r->m_rleType == FNT_RLE_TWO_LEVEL ? 0xFF : 0;
    if (r->m_overrun) return false;
    NextSpan(r);
    return !r->m_overrun;
}

bool FntRleTypeKnown(const FntRleReader* r) {
    return r->m_rleType == FNT_RLE_TWO_LEVEL || r->m_rleType == FNT_RLE_SIXTEEN_LEVEL ||
           r->m_rleType == FNT_RLE_TWO_LEVEL_OPAQUE;
}

bool FntRleReadPixel(FntRleReader* r, uint32_t* coverage) {
    if (!Usable(r)) return false;
    ASSERT(r->m_spanCount);
    *coverage = r->m_coverage;
    Consume(r, 1);
    return true;
}

// A span is still returned when loading its successor fails; the failure shows in m_overrun and at
// the next call.
bool FntRleReadSpan(FntRleReader* r, uint32_t* coverage, uint32_t* length) {
    if (!Usable(r)) return false;
    ASSERT(r->m_spanCount);
    ASSERT(r->m_remaining >= r->m_spanCount);
    *coverage = r->m_coverage;
    *length = r->m_spanCount;
    Consume(r, r->m_spanCount);
    return true;
}

// 0xFFFFFFFF skips all that remains. Asking for more pixels than are left returns false.
bool FntRleSkip(FntRleReader* r, uint32_t count) {
    if (count == 0xFFFFFFFF) count = r->m_remaining;
    while (count) {
        if (!Usable(r)) return false;
        uint32_t step = count < r->m_spanCount ? count : r->m_spanCount;
        Consume(r, step);
        count -= step;
    }
    return !r->m_overrun;
}

// Rounds a half-read byte up: after five nibbles m_pos is 2 bytes in and m_phase is 1, so the end
// is at 3. It is the record's end once all pixels are taken.
const uint8_t* FntRleGetEnd(const FntRleReader* r) { return r->m_pos + r->m_phase; }

// Returns the record's length in bytes, or 0 if it is cut short or malformed. An unknown type does
// not make it 0, hence the separate typeKnown.
uint32_t FntRleMeasure(const uint8_t* record, const uint8_t* end, bool* typeKnown) {
    FntRleReader reader;
    bool ok = FntRleBegin(&reader, record, end) && FntRleSkip(&reader, 0xFFFFFFFF);
    *typeKnown = FntRleTypeKnown(&reader);
    if (!ok) return 0;
    return (uint32_t)(FntRleGetEnd(&reader) - record);
}
