// Reading and laying out a marked-up text of about 20,000 characters (styles, colours,
// anchors, list items, floating images, paragraphs), against md4c parsing the same content
// written as Markdown. The peer is loose: md4c only parses (its callbacks count), while the
// markup side also breaks every run into lines in a 400-unit column with the frame
// system's line fitter over fixed-width characters (fonts are not measured here), places
// the images and flows text round them.
#include <benchmark/benchmark.h>
#include <md4c.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "Base/Rtl/Handle.h"
#include "Engine/Controls/CtlTextMlLang.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameTestHooks.h"
#include "Engine/Frame/FrameTextBreak.h"

namespace {

constexpr float CHAR_W = 7.0f;
constexpr float LINE_H = 12.0f;

// One content, two notations. Seeded: every run measures the same text.
struct Texts {
    std::u16string markup;
    std::string markdown;
};

// Each pass writes one block in both notations from the same random draws, so words and anchors
// match. The length is tested on the markup alone and between blocks, so the markup ends at or
// slightly past `chars` while the Markdown has its own length.
Texts MakeTexts(size_t chars) {
    static const char* const WORDS[] = {"the",  "quest", "giver", "waits", "beyond", "river", "with", "a",
                                        "rare", "sword", "gold",  "coins", "north",  "gate",  "of",   "town"};
    std::mt19937 rng(39);
    Texts t;
    std::string m;
    uint32_t anchor = 0;
    while (m.size() < chars) {
        uint32_t kind = rng() % 10;
        std::string md;
        if (kind == 0) {
            m += "<img=0 size=(32,32) halign=" + std::string(rng() % 2 ? "left" : "right") + ">";
            md += "![icon](0) ";
        } else if (kind == 1) {
            m += "<li>";
            md += "\n- ";
        }
        for (int w = 0; w < 12; ++w) {
            std::string word = WORDS[rng() % 16];
            switch (rng() % 8) {
                case 0:
                    m += "<b>" + word + "</b> ";
                    md += "**" + word + "** ";
                    break;
                case 1:
                    // Markdown has no colours, so emphasis gives the parser a span here instead.
                    m += "<c=@ItemRare>" + word + "</c> ";
                    md += "*" + word + "* ";
                    break;
                case 2:
                    m += "<a=" + std::to_string(++anchor) + ">" + word + " " + word + "</a> ";
                    md += "[" + word + " " + word + "](" + std::to_string(anchor) + ") ";
                    break;
                default:
                    m += word + " ";
                    md += word + " ";
                    break;
            }
        }
        if (kind == 1) {
            m += "</li>";
            md += "\n";
        } else if (rng() % 3 == 0) {
            // List items never reach this draw; about one in three of the other blocks ends a
            // paragraph, and the rest run on into the next block.
            m += "<p>";
            md += "\n\n";
        }
        t.markdown += md;
    }
    // Widening char by char is enough because everything written above is ASCII.
    t.markup.assign(m.begin(), m.end());
    return t;
}

// Fits whole characters only: 400 units hold 400 / 7 = 57 characters, 399 wide. Testing for zero
// or less first keeps a negative width from being cast to unsigned.
void FixedFit(void*, const char16_t*, uint32_t count, float maxWidth, uint32_t* fitCount, float* width) {
    uint32_t n = maxWidth <= 0.0f ? 0 : std::min(count, (uint32_t)(maxWidth / CHAR_W));
    *fitCount = n;
    *width = (float)n * CHAR_W;
}

// What the frame system's text layout does for a run, without fonts: fit line after line
// from the pen, as many as the area holds.
void Snippet(const CtlTextMlStyle*, const MathRect* area, MathVec2* pen, MathRect* bounds, uint32_t* charCount,
             const char16_t* text, void*) {
    FrameTextMeasurer measurer = {FixedFit, nullptr};
    // y grows upwards: text starts from the upper edge y1 and pen->y falls as lines are added. The
    // clamp keeps the start from dropping below y0.
    float top = std::max(area->y1 + pen->y, area->y0), w = area->x1 - area->x0;
    // Lines stand 14 units apart and the last needs no gap, hence the added 2. Adding 0.5 before
    // truncating rounds to nearest: a height of 20 gives 22 / 14 = 1.57, so 2 lines. At least one
    // line is tried even with no height left.
    uint32_t maxLines = std::max(1u, (uint32_t)((top - area->y0 + 2.0f) / (LINE_H + 2.0f) + 0.5f));
    const char16_t* at = text;
    uint32_t remaining = *charCount, lines = 0;
    float indent = pen->x, right = 0.0f;
    while (lines < maxLines && remaining) {
        uint32_t fit, before = remaining;
        float width;
        FrameTextFitLine(&at, &remaining, w, indent, 0, &measurer, &fit, &width);
        if (lines) pen->y -= LINE_H + 2.0f;
        pen->x = indent + width;
        right = std::max(right, pen->x);
        ++lines;
        // Taking nothing behind an indent may only mean the rest of that line was too narrow, so
        // the next pass tries the full width. Taking nothing there would repeat line after line,
        // so the loop ends.
        if (before == remaining && indent <= 0.0f) break;
        indent = 0.0f;
    }
    *charCount -= remaining;
    *bounds = {area->x0, top + pen->y - LINE_H, area->x0 + right, top};
}

uint32_t s_images;
void Image(const CtlTextMlStyle*, HGrMaterial, MathVec2, MathVec2, MathVec2, MathVec2, MathVec2, void*) { ++s_images; }

class CStandIn : public CRefObj {};

void BM_TextMlMarkup(benchmark::State& state) {
    FrameTestCoreStart();
    FrameSetScreenMetrics(1920, 1080, 1.0f);
    Texts t = MakeTexts(20000);
    // Image ignores the material it is given, so a handle to an empty reference-counted object
    // will do.
    HGrMaterial image = (HGrMaterial)(void*)HandleCreate(new CStandIn, "bench", 1, nullptr, nullptr);
    CtlTextMlStyle base = {};
    base.textStyle = 0xFFFFFFFF;
    MathRect bounds;
    CtlTextMlLayout layout = {};
    layout.baseStyle = &base;
    layout.baseHeight = LINE_H;
    // Far taller than needed: 20,000 characters at 57 a line make about 351 lines, some 4,900
    // units.
    layout.area = {0.0f, 0.0f, 400.0f, 1.0e6f};
    layout.bounds = &bounds;
    layout.text = t.markup.c_str();
    layout.images = &image;
    layout.imageCount = 1;
    layout.imageProc = Image;
    layout.snippetProc = Snippet;
    layout.styleHeight = [](uint32_t) { return LINE_H; };
    for (auto _ : state) {
        // Reset each pass so the counter reports one layout's images, not the sum over all
        // iterations.
        s_images = 0;
        CtlTextMlMarkup(&layout);
        benchmark::DoNotOptimize(bounds);
    }
    // Counts UTF-16 units, not their two bytes each, so the rate compares with the Markdown's
    // one-byte characters.
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)t.markup.size());
    state.counters["chars"] = (double)t.markup.size();
    state.counters["height"] = bounds.y1 - bounds.y0;
    state.counters["images"] = s_images;
    HandleClose(HandleOf(image));
    FrameTestCoreStop();
}
BENCHMARK(BM_TextMlMarkup);

// Returning 0 lets md4c carry on; a non-zero value would abort the parse and cut the measured work
// short.
int Count(void* userdata) {
    ++*(uint64_t*)userdata;
    return 0;
}

void BM_Md4cParse(benchmark::State& state) {
    Texts t = MakeTexts(20000);
    MD_PARSER parser = {};
    parser.enter_block = [](MD_BLOCKTYPE, void*, void* u) { return Count(u); };
    parser.leave_block = [](MD_BLOCKTYPE, void*, void* u) { return Count(u); };
    parser.enter_span = [](MD_SPANTYPE, void*, void* u) { return Count(u); };
    parser.leave_span = [](MD_SPANTYPE, void*, void* u) { return Count(u); };
    parser.text = [](MD_TEXTTYPE, const MD_CHAR*, MD_SIZE, void* u) { return Count(u); };
    uint64_t events = 0;
    for (auto _ : state) {
        events = 0;
        md_parse(t.markdown.data(), (MD_SIZE)t.markdown.size(), &parser, &events);
        benchmark::DoNotOptimize(events);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)t.markdown.size());
    state.counters["chars"] = (double)t.markdown.size();
    state.counters["events"] = (double)events;
}
BENCHMARK(BM_Md4cParse);

}  // namespace

BENCHMARK_MAIN();
