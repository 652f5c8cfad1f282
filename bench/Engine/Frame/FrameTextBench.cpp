// Line fitting of frame text against HarfBuzz + libunibreak breaking the same paragraphs
// into lines of the same width. Ours: FrameTextFitLine over the engine's measuring on the
// built-in font (DejaVu Sans made at 18 px/em, drawn 21 pixels high). The peer: HarfBuzz
// shapes each paragraph with DejaVu Sans at 18 px/em, libunibreak marks the break
// opportunities, and a greedy loop fits the glyph advances into lines. Both start from the
// text each iteration (nothing cached between paragraphs but the fonts). A second pair runs
// Japanese text (the peer on Noto Sans CJK; ours has no CJK glyphs and measures them as
// spaces, so it shows the breaking rules' cost rather than a like-for-like font).
#include <benchmark/benchmark.h>

#include <hb.h>
#include <linebreak.h>

#include <string>
#include <vector>

#include "Engine/Frame/FrameTextBreak.h"
#include "Engine/Gr/GrFont.h"

namespace {

constexpr float LINE_WIDTH = 300.0f;   // pixels
constexpr float FONT_HEIGHT = 21.0f;   // the built-in font's line height
constexpr int PEER_PIXELS_PER_EM = 18;  // the size the built-in font was made at
constexpr int PARAGRAPHS = 16;

const char16_t* const LATIN_SENTENCES[] = {
    u"The caravan left the northern gate before dawn, its lanterns swaying over the frozen road.",
    u"Merchants argued about the price of salt while the guards watched the ridge for raiders.",
    u"A courier on a grey horse overtook them at noon with letters sealed in green wax.",
    u"By evening the river had risen, and the ferryman asked twice the usual fare to cross.",
    u"Nobody slept well in the inn that night; the wind rattled every shutter until morning.",
    u"Still, the road to the capital was shorter than the old maps claimed, (and safer) too.",
};
const char16_t* const JAPANESE_SENTENCES[] = {
    u"\u590F\u306E\u591C\u3001\u6751\u306E\u5E83\u5834\u306B\u306F\u300C\u796D\u308A\u300D\u306E\u706F\u308A\u304C"
    u"\u3068\u3082\u3063\u3066\u3044\u305F\u3002",
    u"\u5546\u4EBA\u305F\u3061\u306F\u5869\u306E\u5024\u6BB5\u306B\u3064\u3044\u3066\u8B70\u8AD6\u3057\u3001\u8B77"
    u"\u885B\u306F\u5C3E\u6839\u3092\u898B\u5F35\u3063\u3066\u3044\u305F\u3002",
    u"\u5DDD\u306F\u6C34\u304B\u3055\u3092\u5897\u3057\u3001\u6E21\u3057\u5B88\u306F\u3044\u3064\u3082\u306E\u4E8C"
    u"\u500D\u306E\u8CC3\u91D1\u3092\u6C42\u3081\u305F\u3002",
};

std::vector<std::u16string> Paragraphs(const char16_t* const* sentences, int count, const char16_t* joiner) {
    std::vector<std::u16string> out;
    for (int p = 0; p < PARAGRAPHS; ++p) {
        std::u16string text;
        for (int s = 0; s < 5; ++s) {
            if (s) text += joiner;
            text += sentences[(p + s) % count];
        }
        out.push_back(text);
    }
    return out;
}

struct EngineMeasure {
    HGrFont font;
};

void EngineFit(void* context, const char16_t* text, uint32_t count, float maxWidth, uint32_t* fitCount,
               float* width) {
    GrFontMeasureText(((EngineMeasure*)context)->font, text, count, maxWidth, FONT_HEIGHT, 0, fitCount, width);
}

void BreakOurs(benchmark::State& state, const std::vector<std::u16string>& paragraphs) {
    EngineMeasure measure = {GrFontCreateDefault()};
    FrameTextMeasurer measurer = {EngineFit, &measure};
    int64_t lines = 0;
    for (auto _ : state) {
        for (const std::u16string& p : paragraphs) {
            const char16_t* at = p.c_str();
            uint32_t remaining = (uint32_t)p.size();
            while (remaining) {
                uint32_t fit;
                float width;
                FrameTextFitLine(&at, &remaining, LINE_WIDTH, 0, 0, &measurer, &fit, &width);
                ++lines;
            }
        }
    }
    state.counters["lines/paragraph"] = (double)lines / (double)(state.iterations() * paragraphs.size());
    state.SetItemsProcessed(state.iterations() * (int64_t)paragraphs.size());
    HandleClose(HandleOf(measure.font));
}

// Greedy fitting on shaped advances: the line ends at the last break opportunity before
// the width runs out, or inside the word when it has none.
void BreakPeer(benchmark::State& state, const std::vector<std::u16string>& paragraphs, const char* fontPath,
               const char* lang) {
    hb_blob_t* blob = hb_blob_create_from_file(fontPath);
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* font = hb_font_create(face);
    hb_font_set_scale(font, PEER_PIXELS_PER_EM * 64, PEER_PIXELS_PER_EM * 64);
    hb_buffer_t* buffer = hb_buffer_create();
    std::vector<char> brks;
    std::vector<float> advance;
    int64_t lines = 0;
    for (auto _ : state) {
        for (const std::u16string& p : paragraphs) {
            size_t n = p.size();
            hb_buffer_clear_contents(buffer);
            hb_buffer_add_utf16(buffer, (const uint16_t*)p.data(), (int)n, 0, (int)n);
            hb_buffer_guess_segment_properties(buffer);
            hb_shape(font, buffer, nullptr, 0);
            unsigned count;
            hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
            hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
            advance.assign(n, 0.0f);
            for (unsigned g = 0; g < count; ++g) advance[info[g].cluster] += (float)pos[g].x_advance / 64.0f;
            brks.resize(n);
            set_linebreaks_utf16((const utf16_t*)p.data(), n, lang, brks.data());
            size_t start = 0;
            while (start < n) {
                float x = 0;
                size_t i = start, lastBreak = 0;
                bool haveBreak = false;
                for (; i < n; ++i) {
                    if (x + advance[i] > LINE_WIDTH && i > start) break;
                    x += advance[i];
                    if (brks[i] == LINEBREAK_ALLOWBREAK || brks[i] == LINEBREAK_MUSTBREAK) {
                        lastBreak = i + 1;
                        haveBreak = true;
                    }
                }
                start = (i == n || !haveBreak) ? i : lastBreak;
                ++lines;
            }
        }
    }
    state.counters["lines/paragraph"] = (double)lines / (double)(state.iterations() * paragraphs.size());
    state.SetItemsProcessed(state.iterations() * (int64_t)paragraphs.size());
    hb_buffer_destroy(buffer);
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
}

const std::vector<std::u16string>& Latin() {
    static const std::vector<std::u16string> p = Paragraphs(LATIN_SENTENCES, 6, u" ");
    return p;
}
const std::vector<std::u16string>& Japanese() {
    static const std::vector<std::u16string> p = Paragraphs(JAPANESE_SENTENCES, 3, u"");
    return p;
}

void BM_FrameFitLatin(benchmark::State& state) { BreakOurs(state, Latin()); }
void BM_HarfBuzzUnibreakLatin(benchmark::State& state) {
    init_linebreak();
    BreakPeer(state, Latin(), "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "en");
}
void BM_FrameFitJapanese(benchmark::State& state) { BreakOurs(state, Japanese()); }
void BM_HarfBuzzUnibreakJapanese(benchmark::State& state) {
    init_linebreak();
    BreakPeer(state, Japanese(), "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", "ja");
}

}  // namespace

BENCHMARK(BM_FrameFitLatin);
BENCHMARK(BM_HarfBuzzUnibreakLatin);
BENCHMARK(BM_FrameFitJapanese);
BENCHMARK(BM_HarfBuzzUnibreakJapanese);
