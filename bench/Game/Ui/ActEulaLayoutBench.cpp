// The user agreement laid out again at a width change: the test archive's 40 KB English
// agreement (tools/content/data/ui/agreement_en.txt, read here from its source) broken into
// lines for a new client width and made into the dialog's line items, as the dialog does on
// every width change (ActDlgEulaLayOutLines, then the layout pass that measures the items).
// Widths alternate between 380 and 300 so every iteration is a change. Target: under 50 ms.
// The peer: HarfBuzz shapes every paragraph with DejaVu Sans at 18 px/em (the size the
// built-in font was made at), libunibreak marks the break opportunities and a greedy loop
// fits the advances into lines of the same widths; it makes no frames, so the pair shows what
// the dialog's frames cost beside the bare line breaking.
#include <benchmark/benchmark.h>

#include <hb.h>
#include <linebreak.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Base/Rtl/Prop.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTestHooks.h"
#include "Game/Ui/Account/ActEula.h"

namespace {

constexpr float WIDTHS[2] = {380.0f, 300.0f};
constexpr float SCROLL_ROOM = 20.0f;  // the dialog keeps it beside the lines
constexpr int PEER_PIXELS_PER_EM = 18;

// The agreement as UTF-16 (its source is UTF-8 of the basic plane).
const std::u16string& Agreement() {
    static const std::u16string text = [] {
        std::ifstream in(TV_BENCH_AGREEMENT, std::ios::binary);
        const std::string utf8((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::u16string out;
        for (size_t i = 0; i < utf8.size();) {
            const unsigned char c = (unsigned char)utf8[i];
            if (c < 0x80) out += (char16_t)c, i += 1;
            else if ((c & 0xE0) == 0xC0) out += (char16_t)((c & 0x1F) << 6 | (utf8[i + 1] & 0x3F)), i += 2;
            else out += (char16_t)((c & 0x0F) << 12 | (utf8[i + 1] & 0x3F) << 6 | (utf8[i + 2] & 0x3F)), i += 3;
        }
        return out;
    }();
    return text;
}

void BM_ActDlgEulaWidthChange(benchmark::State& state) {
    PropContext* context = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    PropContextSet(context);
    FrameTestCoreStart();
    FrameSetScreenMetrics(1024, 768, 1.0f);
    const uint32_t page = FrameCreate(0, 0, 0, CtlFrameListProc, nullptr, nullptr);
    const MathVec2 at = {0, 0}, size = {400, 600};
    FrameSetRect(page, &at, &size);
    const std::u16string& text = Agreement();
    int64_t lines = 0, changes = 0;
    for (auto _ : state) {
        lines += ActDlgEulaLayOutLines(page, text.data(), (uint32_t)text.size(), WIDTHS[changes++ % 2]);
        FrameLayoutRun();
    }
    state.counters["lines"] = (double)lines / (double)state.iterations();
    state.SetBytesProcessed(state.iterations() * (int64_t)(text.size() * 2));
    state.SetLabel("ours: line breaking and the dialog's line frames");
    FrameTestCoreStop();
    PropContextSet(nullptr);
    PropContextDestroy(context);
}

void BM_HarfBuzzUnibreakWidthChange(benchmark::State& state) {
    init_linebreak();
    hb_blob_t* blob = hb_blob_create_from_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* font = hb_font_create(face);
    hb_font_set_scale(font, PEER_PIXELS_PER_EM * 64, PEER_PIXELS_PER_EM * 64);
    hb_buffer_t* buffer = hb_buffer_create();
    const std::u16string& text = Agreement();
    std::vector<char> brks(text.size());
    std::vector<float> advance;
    int64_t lines = 0, changes = 0;
    for (auto _ : state) {
        const float width = WIDTHS[changes++ % 2] - SCROLL_ROOM;
        set_linebreaks_utf16((const utf16_t*)text.data(), text.size(), "en", brks.data());
        for (size_t para = 0; para < text.size();) {
            size_t end = text.find(u'\n', para);
            if (end == std::u16string::npos) end = text.size();
            const size_t n = end - para;
            hb_buffer_clear_contents(buffer);
            hb_buffer_add_utf16(buffer, (const uint16_t*)text.data() + para, (int)n, 0, (int)n);
            hb_buffer_guess_segment_properties(buffer);
            hb_shape(font, buffer, nullptr, 0);
            unsigned count;
            hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
            hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
            advance.assign(n, 0.0f);
            for (unsigned g = 0; g < count; ++g) advance[info[g].cluster] += (float)pos[g].x_advance / 64.0f;
            size_t start = 0;
            do {
                float x = 0;
                size_t i = start, lastBreak = 0;
                bool haveBreak = false;
                for (; i < n; ++i) {
                    if (x + advance[i] > width && i > start) break;
                    x += advance[i];
                    const char b = brks[para + i];
                    if (b == LINEBREAK_ALLOWBREAK || b == LINEBREAK_MUSTBREAK) {
                        lastBreak = i + 1;
                        haveBreak = true;
                    }
                }
                start = (i == n || !haveBreak) ? i : lastBreak;
                ++lines;
            } while (start < n);
            para = end + 1;
        }
    }
    state.counters["lines"] = (double)lines / (double)state.iterations();
    state.SetBytesProcessed(state.iterations() * (int64_t)(text.size() * 2));
    state.SetLabel("peer does other work: shapes with HarfBuzz and makes no frames");
    hb_buffer_destroy(buffer);
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
}

}  // namespace

BENCHMARK(BM_ActDlgEulaWidthChange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HarfBuzzUnibreakWidthChange)->Unit(benchmark::kMillisecond);
