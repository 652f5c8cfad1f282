// Texture sheets and text models against their peers: rectangle placement against
// stb_rect_pack (libstb-dev's library) packing the same rectangles into a sheet of the same size, and
// building a text model against FreeType rendering the same string from DejaVu Sans at the
// same pixel size into one 8-bit buffer (a loose ceiling: FreeType rasterises outlines
// where the engine decodes run-length glyphs, but it builds no pages, sheet texture or model).
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <stb/stb_rect_pack.h>

#include "Base/Rtl/Prop.h"
#include "Engine/Gr/GrFont.h"
#include "Engine/Gr/GrSheetInternal.h"

namespace {

constexpr uint32_t SHEET = 1024;
constexpr char16_t TEXT[] = u"The quick brown fox jumps over the lazy dog. 0123456789";
constexpr char DEJAVU[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

void BeInteractive() {
    static bool s_done = (PropContextSet(PropContextCreate(PROP_CONTEXT_INTERACTIVE)), true);
    (void)s_done;
}

// Glyph-page sized requests: a few wide, most small, seeded.
const std::vector<Coord2u>& Rects() {
    static const std::vector<Coord2u> s_rects = [] {
        std::mt19937 rng(29);
        std::uniform_int_distribution<uint32_t> side(4, 64);
        std::vector<Coord2u> out(600);
        for (Coord2u& r : out) r = {side(rng), side(rng)};
        return out;
    }();
    return s_rects;
}

// The first n requests: 200 fill about a quarter of the sheet, 600 more than both packers
// can place (the engine's tree then searches in vain for the rest).
std::vector<Coord2u> FirstRects(benchmark::State& state) {
    return {Rects().begin(), Rects().begin() + state.range(0)};
}

// The engine places one rectangle at a time as they come, then frees them all.
void SheetPlace(benchmark::State& state) {
    const std::vector<Coord2u> rects = FirstRects(state);
    BeInteractive();
    CIGrRectangleSheet sheet({SHEET, SHEET}, GR_FORMAT_ARGB8888, GR_TEXTURE_SINGLE_LEVEL);
    std::vector<CIGrRectangleSheet::Node*> placed;
    uint64_t count = 0;
    for (auto _ : state) {
        placed.clear();
        for (Coord2u r : rects) {
            if (sheet.m_freeTexels < r.x * r.y) continue;
            if (CIGrRectangleSheet::Node* leaf = sheet.Insert(r.x, r.y, sheet.m_root, false)) {
                sheet.m_freeTexels -= r.x * r.y;
                placed.push_back(leaf);
            }
        }
        count += placed.size();
        for (CIGrRectangleSheet::Node* leaf : placed) sheet.Free(leaf);
    }
    state.counters["placed"] = benchmark::Counter((double)count / state.iterations());
    state.SetItemsProcessed(state.iterations() * rects.size());
}
BENCHMARK(SheetPlace)->Arg(200)->Arg(600);

// stb_rect_pack packs the whole list at once (it sorts by height first).
void StbRectPack(benchmark::State& state) {
    const std::vector<Coord2u> sizes = FirstRects(state);
    std::vector<stbrp_node> nodes(SHEET);
    std::vector<stbrp_rect> rects(sizes.size());
    uint64_t count = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < rects.size(); ++i) rects[i] = {(int)i, (int)sizes[i].x, (int)sizes[i].y, 0, 0, 0};
        stbrp_context context;
        stbrp_init_target(&context, SHEET, SHEET, nodes.data(), (int)nodes.size());
        stbrp_pack_rects(&context, rects.data(), (int)rects.size());
        for (const stbrp_rect& r : rects) count += r.was_packed;
    }
    state.counters["placed"] = benchmark::Counter((double)count / state.iterations());
    state.SetItemsProcessed(state.iterations() * rects.size());
}
BENCHMARK(StbRectPack)->Arg(200)->Arg(600);

// A whole text model: layout, bands, pages placed in a glyph sheet, materials, geosets, model.
void TextModelBuild(benchmark::State& state) {
    BeInteractive();
    HGrFont font = GrFontCreateDefault();
    const float origin[3] = {0, 0, 0}, clip[4] = {-1e6f, -1e6f, 1e6f, 1e6f};
    const uint32_t white = 0xFFFFFFFF;
    uint32_t length = (uint32_t)(sizeof(TEXT) / sizeof(TEXT[0]) - 1);
    for (auto _ : state) {
        HGrModel model = GrFontBuildModel(font, TEXT, length, 21, origin, clip, &white, 0);
        HandleClose(HandleOf(model));
    }
    state.SetItemsProcessed(state.iterations() * length);
    HandleClose(HandleOf(font));
}
BENCHMARK(TextModelBuild);

// FreeType renders each character at 18 pixels per em and copies its bitmap into a line
// buffer at its advance.
void FreeTypeRender(benchmark::State& state) {
    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library) || FT_New_Face(library, DEJAVU, 0, &face) || FT_Set_Pixel_Sizes(face, 0, 18)) {
        state.SkipWithError("DejaVu Sans not loadable");
        return;
    }
    std::vector<uint8_t> line(2048 * 32);
    uint32_t length = (uint32_t)(sizeof(TEXT) / sizeof(TEXT[0]) - 1);
    for (auto _ : state) {
        std::memset(line.data(), 0, line.size());
        int pen = 0;
        for (uint32_t i = 0; i < length; ++i) {
            if (FT_Load_Char(face, TEXT[i], FT_LOAD_RENDER)) continue;
            const FT_Bitmap& bm = face->glyph->bitmap;
            int x0 = pen + face->glyph->bitmap_left, y0 = 20 - face->glyph->bitmap_top;
            for (unsigned y = 0; y < bm.rows; ++y)
                for (unsigned x = 0; x < bm.width; ++x) {
                    int dx = x0 + (int)x, dy = y0 + (int)y;
                    if (dx >= 0 && dx < 2048 && dy >= 0 && dy < 32) line[dy * 2048 + dx] = bm.buffer[y * bm.pitch + x];
                }
            pen += (int)(face->glyph->advance.x >> 6);
        }
        benchmark::DoNotOptimize(line.data());
    }
    state.SetItemsProcessed(state.iterations() * length);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
BENCHMARK(FreeTypeRender);

}  // namespace
