// Font objects, their ranges and loading, metrics, measuring and the per-frame step.
#include "Base/Os/Win32/Os.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Time.h"
#include "Engine/Gr/GrFontInternal.h"
#include "Engine/Gr/GrFontModel.h"
#include "Engine/Gr/GrPerf.h"

namespace {

// A range file unused this long gives its glyphs back.
constexpr uint32_t RANGE_IDLE_MS = 300000;
// Text models a frame beyond which the frequency detector counts a streak.
constexpr uint32_t DETECTOR_FRAME_CALLS = 50;
// Compared with the running total in s_accumulator. At 60 builds a frame the first frame counts 0
// and later ones net 59 after the decay, so the fifteenth frame in a row reaches 800.
constexpr uint32_t DETECTOR_TRIGGER = 800;
constexpr uint32_t DETECTOR_GAP_MS = 100;

uint32_t s_fontSerial;
// The time of the last GrFontUpdate, or of the first font's creation. Ranges are stamped with it,
// so a lookup needs no time call and idle times are only as fine as a frame.
uint32_t s_fontClock;
uint32_t s_buildsThisFrame;
uint32_t s_streak;
uint32_t s_accumulator;
uint32_t s_lastFrameMs;
List<GrFont>& Fonts() {
    static List<GrFont> fonts(LINK_OFFSET(GrFont, m_link));
    return fonts;
}

bool IsLetter(uint32_t ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= 0xC0 && ch <= 0x17F);
}

// Half open: a range with first equal to termChar holds no character and is never picked.
bool InRange(const GrFontRange* range, uint32_t ch) { return range->first <= ch && ch < range->termChar; }

// Indexes the records of a range's data from its first character. False when a record runs
// past the data or there are more records than characters: the data is not what the range
// says it is. Records of an unknown run type only leave their character out.
bool IndexRecords(GrFontRange* range, uint32_t rangeIndex) {
    FntHashSetMask(&range->glyphs, range->termChar - range->first + 1);
    uint32_t bytes = range->data.Count(), offset = 0;
    uint32_t ch = range->first;
    while (offset < bytes) {
        if (ch >= range->termChar) return false;
        FntGlyph glyph;
        bool usable;
        uint32_t size = FntGlyphInit(&glyph, range->data.Ptr(), bytes, offset, rangeIndex, &usable);
        // A zero size would also stall the loop, so it ends the indexing. Glyphs added before a
        // failure stay in the table; the caller has to drop them.
        if (!size) return false;
        // Character 0 ends every text, so it is never looked up.
        if (usable && ch) FntHashAdd(&range->glyphs, ch, glyph);
        // An unusable record still has a size and still uses up its character, which keeps the
        // later records matched to the right characters. Data that ends early is accepted, and the
        // remaining characters simply have no glyph.
        offset += size;
        ++ch;
    }
    return true;
}

void FreeGlyphs(GrFontRange* range) {
    FntHashClear(&range->glyphs);
    range->data.SetCapacity(0, 0);
}

// The index is stored in each glyph while a range is indexed, and IGrFontGlyphRange uses it to get
// back from a glyph to its data.
uint32_t RangeIndex(const GrFont* font, const GrFontRange* range) {
    for (uint32_t i = 0; i < font->m_ranges.size(); ++i)
        if (font->m_ranges[i].get() == range) return i;
    ASSERT(!"range of the font");
    return 0;
}

}  // namespace

GrFont::GrFont() {
    // Without this, ranges loaded before the first GrFontUpdate would carry a stale stamp and look
    // idle as soon as the clock moved on.
    if (Fonts().Head() == nullptr) s_fontClock = TimeGetMs();
    m_serial = ++s_fontSerial;
    Fonts().Link(this, LIST_LINK_BEFORE, nullptr);
    IGrGlyphCacheAcquire();
}

GrFont::~GrFont() {
    m_link.Unlink();
    m_ranges.clear();
    // For the last font this also empties the text cache and releases the glyph sheets.
    IGrGlyphCacheRelease();
}

GrFont* IGrFontResolve(HGrFont font) {
    auto* fontPtr = static_cast<GrFont*>(HandleGet(HandleOf(font), GR_FONT_KEY));
    ASSERT(fontPtr);
    return fontPtr;
}

uint32_t IGrFontGetClock() { return s_fontClock; }

GrFont* IGrFontCreate(uint32_t flags, Coord2u size, const uint8_t levels[4]) {
    ASSERT(PropIsInteractive());
    GrFont* font = new GrFont;
    font->m_flags = flags;
    font->m_size = size;
    for (int i = 0; i < 4; ++i) font->m_levels[i] = levels[i];
    return font;
}

namespace {

HGrFont NewHandle(GrFont* font) { return (HGrFont)HandleCreate(font, "HGrFont", GR_FONT_KEY, nullptr, nullptr); }

constexpr uint8_t FIXED_LEVELS[4] = {0x00, 0xFF, 0xFF, 0xFF};
constexpr uint32_t FIXED_FLAGS = GR_FONT_DERIVE_SPACING | GR_FONT_DERIVE_SPACE_WIDTH;

}  // namespace

HGrFont GrFontCreate(uint32_t derive, Coord2u size) {
    constexpr uint8_t NONE[4] = {};
    // All flag bits set means that every level is replaced by a derived one, so the zeros in NONE
    // are mere placeholders. FIXED_FLAGS has no level bits, so IGrFontUpdateMetrics starts from
    // the given levels.
    GrFont* font = derive ? IGrFontCreate(0xFFFFFFFF, size, NONE) : IGrFontCreate(FIXED_FLAGS, size, FIXED_LEVELS);
    return NewHandle(font);
}

HGrFont GrFontCreateDefault() {
    uint32_t first, bytes;
    const uint8_t* data;
    Coord2u size;
    FntGetDefaultFontData(&first, &data, &bytes, &size);
    GrFont* font = IGrFontCreate(FIXED_FLAGS, size, FIXED_LEVELS);
    IGrFontAddEmbeddedRange(font, first, data, bytes);
    return NewHandle(font);
}

// The end of the range is not passed in but found by counting records: the built-in font starts at
// 33 and has 94 of them, which gives a termChar of 127.
void IGrFontAddEmbeddedRange(GrFont* font, uint32_t first, const uint8_t* data, uint32_t bytes) {
    auto range = std::make_unique<GrFontRange>();
    range->state = GR_FONT_RANGE_EMBEDDED;
    range->first = first;
    range->lastUse = s_fontClock;
    range->data.Append(data, bytes);
    // The embedded data is the program's own: every record must be whole.
    uint32_t count = 0;
    for (uint32_t offset = 0; offset < bytes; ++count) {
        bool known;
        uint32_t size = FntRleMeasure(data + offset, data + bytes, &known);
        ASSERT_TEXT(size, "index <= sourceBytes");
        offset += size;
    }
    range->termChar = first + count;
    // Must run before push_back: the current size is the index this range is about to get. The
    // result can be ignored because termChar was just set from the same records.
    IndexRecords(range.get(), (uint32_t)font->m_ranges.size());
    font->m_ranges.push_back(std::move(range));
    font->m_mru[0] = font->m_mru[1] = -1;
    font->m_dirty = true;
    ++font->m_generation;
}

void GrFontAddRange(HGrFont font, uint32_t first, uint32_t termChar, const char16_t* fileName) {
    GrFont* fontPtr = IGrFontResolve(font);
    ASSERT(fileName);
    // termChar may be 0x10000 so that a range can include 0xFFFF. Text is looked up one 16-bit
    // unit at a time, so no larger value is needed.
    ASSERT(first <= termChar && termChar <= 0x10000);
    auto range = std::make_unique<GrFontRange>();
    range->state = GR_FONT_RANGE_UNLOADED;
    range->name = fileName;
    range->first = first;
    range->termChar = termChar;
    range->lastUse = s_fontClock;
    // If the file cannot be opened, IndexRecords never runs, yet IGrFontFindGlyph still searches
    // this table, so its mask is set here already.
    FntHashSetMask(&range->glyphs, termChar - first + 1);
    fontPtr->m_ranges.push_back(std::move(range));
    // m_dirty is left alone because the range has no glyphs yet; IGrFontLoadRange sets it once
    // they are read.
    ++fontPtr->m_generation;
    fontPtr->m_mru[0] = fontPtr->m_mru[1] = -1;
}

Coord2u GrFontGetSize(HGrFont font) { return IGrFontResolve(font)->m_size; }

// Runs on each lookup that hits a range, so the stamp is renewed even when nothing is read.
// Loaded, embedded and missing ranges return early, which is why a bad file is logged once and not
// for every character.
void IGrFontLoadRange(GrFont* font, GrFontRange* range) {
    range->lastUse = s_fontClock;
    if (range->state != GR_FONT_RANGE_UNLOADED && range->state != GR_FONT_RANGE_PURGED) return;
    HFile file = FileOpen(range->name.c_str(), FILE_OPEN_READ, nullptr);
    bool loaded = false;
    if (file) {
        uint32_t bytes = 0;
        const void* bits = FileLockData(file, &bytes);
        range->data.SetCapacity(0, 0);
        if (bits) range->data.Append(bits, bytes);
        FileUnlockData(file, bits);
        HandleClose(HandleOf(file));
        // Null bits with zero bytes is an empty file and counts as loaded, with no glyphs; null
        // bits with a size is a failed read. On failure the glyphs indexed so far are freed, so a
        // missing range yields none.
        loaded = (bits || !bytes) && IndexRecords(range, RangeIndex(font, range));
        if (!loaded) FreeGlyphs(range);
    }
    if (!loaded) {
        LogMsgA(LOG_ERROR, "Failed to load font range 0x%x - 0x%x", range->first, range->termChar);
        range->state = GR_FONT_RANGE_MISSING;
        ++font->m_generation;
        return;
    }
    range->state = GR_FONT_RANGE_LOADED;
    // The new glyphs have no spacing profile yet and may shift the derived levels, so a caller
    // must run IGrFontUpdateMetrics before it uses a profile.
    font->m_dirty = true;
    ++font->m_generation;
}

const GrFontRange* IGrFontGlyphRange(const GrFont* font, const FntGlyph* glyph) {
    return font->m_ranges[glyph->rangeIndex].get();
}

// Tries the two most recently used ranges before scanning the list, as neighbouring characters
// tend to share a range. The returned pointer is good only until the range's glyphs are freed by a
// purge.
const FntGlyph* IGrFontFindGlyph(GrFont* font, uint32_t ch) {
    if (ch == ' ') return nullptr;
    GrFontRange* range = nullptr;
    if (font->m_mru[0] >= 0 && InRange(font->m_ranges[font->m_mru[0]].get(), ch)) {
        range = font->m_ranges[font->m_mru[0]].get();
    } else if (font->m_mru[1] >= 0 && InRange(font->m_ranges[font->m_mru[1]].get(), ch)) {
        range = font->m_ranges[font->m_mru[1]].get();
        // A hit on the second entry moves it to the front, so text that stays in that range then
        // matches on the first test.
        int32_t swap = font->m_mru[0];
        font->m_mru[0] = font->m_mru[1];
        font->m_mru[1] = swap;
    } else {
        for (uint32_t i = 0; i < font->m_ranges.size(); ++i) {
            if (!InRange(font->m_ranges[i].get(), ch)) continue;
            range = font->m_ranges[i].get();
            // The older entry drops out: with {2, 0} and a hit in range 5 the pair becomes {5, 2}.
            font->m_mru[1] = font->m_mru[0];
            font->m_mru[0] = (int32_t)i;
            break;
        }
    }
    if (!range) return nullptr;
    IGrFontLoadRange(font, range);
    return FntHashFind(&range->glyphs, ch);
}

// Works in a fixed order: levels first, then the middle level taken from them, then each glyph's
// profile, which depends on that middle level. Spacing and space width need only the line height.
void IGrFontUpdateMetrics(GrFont* font) {
    ASSERT(font->m_dirty);
    font->m_dirty = false;
    ++font->m_generation;
    uint8_t* l = font->m_levels;
    uint32_t flags = font->m_flags;
    if (flags & GR_FONT_DERIVE_LEVELS) {
        uint32_t l0 = l[0], l1 = l[1], l2 = l[2], l3 = l[3];
        // Derived levels restart from these values on each run instead of from the last result.
        // Across the ranges l2 then takes the smallest candidate, while l1 and l3 take the
        // largest.
        if (flags & GR_FONT_DERIVE_L2) l2 = 255;
        if (flags & GR_FONT_DERIVE_L1) l1 = 0;
        if (flags & GR_FONT_DERIVE_L3) l3 = 0;
        for (auto& range : font->m_ranges) {
            FntHist hist;
            FntHistBuild(&hist, range->data.Ptr(), range->data.Ptr() + range->data.Count());
            if (flags & GR_FONT_DERIVE_L2) {
                uint32_t peak = FntHistPeak(&hist, FntHistPercentile(&hist, 1, 254, 50), 254);
                if (peak < l2) l2 = peak;
            }
            if (flags & GR_FONT_DERIVE_L0) l0 = 0;
            if (flags & GR_FONT_DERIVE_L1) {
                // Keeps the interval from 1 to last from being empty: l2 = 200 gives 1 to 199, and
                // l2 = 1 gives 1 to 1. The l3 step below likewise stays at 255 instead of starting
                // at 256.
                uint32_t last = l2 <= 1 ? 1 : l2 - 1;
                uint32_t p = FntHistPercentile(&hist, 1, last, 90);
                if (p > l1) l1 = p;
            }
            if (flags & GR_FONT_DERIVE_L3) {
                uint32_t p = FntHistPercentile(&hist, l2 == 255 ? 255 : l2 + 1, 255, 95);
                if (p > l3) l3 = p;
            }
        }
        l[0] = (uint8_t)l0, l[1] = (uint8_t)l1, l[2] = (uint8_t)l2, l[3] = (uint8_t)l3;
    }
    // Taken before the two clamps below. The fixed levels give (255 + 0) / 2 = 127.
    font->m_midLevel = (l[1] + l[0]) / 2;
    if (l[1] < l[0]) l[1] = l[0];
    if (l[3] < l[2]) l[3] = l[2];
    for (auto& range : font->m_ranges) {
        uint32_t ch;
        for (FntGlyph* glyph = FntHashNext(&range->glyphs, nullptr, &ch); glyph;
             glyph = FntHashNext(&range->glyphs, glyph, &ch))
            FntGlyphComputeProfile(glyph, range->data.Ptr(), range->data.Count(), font->m_size, font->m_midLevel,
                                   IsLetter(ch));
    }
    // Both divisions round up, so a non-zero height never gives zero. A line height of 21 gives a
    // spacing of 44 / 24 = 1 and a space width of 24 / 4 = 6.
    if (flags & GR_FONT_DERIVE_SPACING) font->m_spacing = (font->m_size.y + 23) / 24;
    if (flags & GR_FONT_DERIVE_SPACE_WIDTH) font->m_spaceWidth = (font->m_size.y + 3) / 4;
}

void IGrFontMeasure(GrFont* font, Coord2u* size, const char16_t* text, const char16_t* end, uint32_t maxWidth,
                    uint32_t flags, uint32_t* count) {
    *count = 0;
    if (font->m_dirty) IGrFontUpdateMetrics(font);
    FntPen pen;
    FntPenClear(&pen);
    bool prevFits = true, afterMarker = false;
    uint32_t width = 0;
    for (const char16_t* p = text; p < end && *p; ++p) {
        // With the hotkey flag, "a__b" counts four characters but lays out three: the first '_' is
        // the marker, and the second is measured as a normal glyph because afterMarker is set.
        if ((flags & GR_FONT_TEXT_HOTKEY) && *p == u'_' && !afterMarker) {
            afterMarker = true;
            ++*count;
            continue;
        }
        afterMarker = false;
        // The pointer stays good through the metrics update below, which fills in the profiles of
        // the existing glyphs in place.
        const FntGlyph* glyph = IGrFontFindGlyph(font, *p);
        // A range read just now brings new glyphs and maybe new levels.
        if (font->m_dirty) IGrFontUpdateMetrics(font);
        // The flag's value is 1, so the masked bit is itself the extra pixel.
        uint32_t s = font->m_spacing + (flags & GR_FONT_TEXT_SPACING);
        uint32_t edge;
        if (!glyph) {
            edge = FntPenAdvanceMissing(&pen, font->m_spaceWidth);
            prevFits = true;
        } else {
            // A glyph without a valid profile advances without m_spacing. A valid glyph that
            // follows one therefore brings the spacing itself when it is placed.
            bool fits = glyph->profile.valid != 0;
            if (fits && !prevFits)
                FntPenPlace(&pen, glyph->profile, s, false);
            else
                FntPenPlace(&pen, glyph->profile, 0, prevFits);
            edge = FntPenAdvance(&pen, glyph->profile, fits ? s : (flags & GR_FONT_TEXT_SPACING));
            prevFits = fits;
        }
        // Leaves before count and width change, so both describe the last character that still
        // fitted.
        if (edge > maxWidth) break;
        ++*count;
        width = edge;
    }
    *size = {width, font->m_size.y};
}

void GrFontMeasureText(HGrFont font, const char16_t* text, uint32_t length, float maxWidth, float height,
                       uint32_t flags, uint32_t* chars, float* width) {
    GrFont* fontPtr = IGrFontResolve(font);
    ASSERT(text);
    ASSERT(height > 0);
    ASSERT(chars || width);
    // Converts the width to glyph pixels, rounded to nearest. For a line height of 21, height 10.5
    // and maxWidth 50 this is (1050 + 5.25) / 10.5 = 100.5, cut to 100 pixels; 100 pixels convert
    // back to 50 units.
    float limit = ((float)fontPtr->m_size.y * maxWidth + height / 2) / height;
    // A limit of 2^32 or more keeps this maximum, since converting it to uint32_t would be
    // undefined. The negated test below also catches NaN, which becomes 0 like a negative limit.
    uint32_t maxPixels = 0xFFFFFFFF;
    if (!(limit >= 0))
        maxPixels = 0;
    else if (limit < 4294967296.0f)
        maxPixels = (uint32_t)limit;
    Coord2u size;
    uint32_t count;
    IGrFontMeasure(fontPtr, &size, text, text + length, maxPixels, flags & 0xFF, &count);
    if (chars) *chars = count;
    if (width) *width = size.y ? (float)size.x * height / (float)size.y : 0.0f;
}

void GrFontPurgeRanges() {
    for (GrFont* font = Fonts().Head(); font; font = Fonts().Next(font)) {
        for (auto& range : font->m_ranges) {
            // The unsigned difference stays right when the millisecond clock wraps: 0x64 -
            // 0xFFFFFF9C is 200. Embedded ranges are skipped because they have no file to be read
            // from again.
            if (range->state != GR_FONT_RANGE_LOADED || s_fontClock - range->lastUse <= RANGE_IDLE_MS) continue;
            FreeGlyphs(range.get());
            range->state = GR_FONT_RANGE_PURGED;
            // m_dirty stays as it is, so levels and spacing hold until the range is read again.
            ++font->m_generation;
        }
    }
}

void IGrFontCountBuild() { ++s_buildsThisFrame; }

void GrFontUpdate() {
    if (uint32_t sheets = IGrGlyphCacheSheetCount()) IGrPerfAddCounter(GR_COUNTER_FONT_PAGES, sheets);
    IGrTextCacheAge();
    uint32_t c = s_buildsThisFrame;
    s_buildsThisFrame = 0;
    if (c > DETECTOR_FRAME_CALLS) {
        // The first frame of a streak may be a screen being built: it does not count.
        if (s_streak++ == 0) c = 0;
    } else if (s_streak) {
        // A streak fades one frame at a time: after five busy frames it takes five calm ones
        // before a first busy frame is again left out of the count.
        --s_streak;
    }
    s_accumulator += c;
    uint32_t now = TimeGetMs();
    if (s_accumulator >= DETECTOR_TRIGGER) {
        // The engine's debug trace has no output; the text is kept for a future trace.
        static const char* const TRACE = "GrFontBuildModel(): Extremely frequent calls. %u pages allocated.";
        (void)TRACE;
        NoOp();
        // A slow frame discards the total, so only builds in frames at most 100 ms apart add up.
        // Otherwise the total loses one per frame.
        s_accumulator = 0;
    } else if (now - s_lastFrameMs > DETECTOR_GAP_MS) {
        s_accumulator = 0;
    } else if (s_accumulator) {
        --s_accumulator;
    }
    s_lastFrameMs = now;
    // Set last, so ranges used before the next update all share this stamp.
    s_fontClock = now;
}
