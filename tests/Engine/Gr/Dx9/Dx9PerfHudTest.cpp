#include "Engine/Gr/Dx9/Dx9PerfHud.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "Dx9/Dx9ResourceTestRig.h"
#include "Engine/Gr/Dx9/Dx9Internal.h"

// The Direct3D 9 performance overlay on the recording machine over a scripted front end
// (its graphs): the layout at 1024 x 768, samples on the sweep, graph selection, toggle keys,
// label textures, and what is drawn (or not, for a narrow back buffer or an empty range).

using namespace IDx9;
using namespace Dx9ResourceTestRig;

namespace {

// --- The scripted front end: graphs by id ------------------------------------------------

struct Graph {
    std::u16string title = u"Network Traffic";
    std::vector<std::u16string> series = {u"In", u"Out"};
    std::vector<uint32_t> colors = {0xFFFF0000, 0xFF00FF00};
    float range[2] = {0.0f, 2000.0f};
    std::vector<std::u16string> toggles;
    uint32_t mask = 0;
    // What the query hands out points into these.
    std::vector<const char16_t*> seriesPtrs, togglePtrs;
};
std::map<uint32_t, Graph> s_graphs;
std::vector<std::pair<uint32_t, uint32_t>> s_pending;   // (type, id)
std::vector<std::pair<uint32_t, uint32_t>> s_toggles;   // (graph, mask)

void GraphGet(uint32_t id, const char16_t** title, uint32_t* seriesCount, const char16_t* const** names,
              const uint32_t** colors, const float** range, uint32_t* toggleCount, const char16_t* const** toggleNames,
              uint32_t* toggleState) {
    auto found = s_graphs.find(id);
    if (found == s_graphs.end()) {
        *seriesCount = 0;
        return;
    }
    Graph& g = found->second;
    g.seriesPtrs.clear();
    for (const auto& s : g.series) g.seriesPtrs.push_back(s.c_str());
    g.togglePtrs.clear();
    for (const auto& s : g.toggles) g.togglePtrs.push_back(s.c_str());
    *title = g.title.c_str();
    *seriesCount = (uint32_t)g.series.size();
    *names = g.seriesPtrs.data();
    *colors = g.colors.data();
    *range = g.range;
    *toggleCount = (uint32_t)g.toggles.size();
    *toggleNames = g.togglePtrs.data();
    *toggleState = g.mask;
}
void SetPending(uint32_t, uint32_t type, uint32_t id) { s_pending.push_back({type, id}); }
void SetToggles(uint32_t id, uint32_t mask) { s_toggles.push_back({id, mask}); }

class Dx9PerfHud : public ::testing::Test {
protected:
    void Open(uint32_t width = 1024, uint32_t height = 768) {
        s_graphs.clear();
        s_pending.clear();
        s_toggles.clear();
        g_query = {};
        g_query.DdiPerfGraphGet = GraphGet;
        g_query.DdiIdSetPending = SetPending;
        g_query.DdiPerfGraphSetToggles = SetToggles;
        m_context.deviceIndex = 2;
        RigOpen(&m_rig, &m_context, nullptr, D9_CREATE_HARDWARE_VERTEXPROCESSING, width, height);
        m_context.perfHud = IDxPerfHudCreate(m_context.device);
    }
    void Close() {
        if (m_context.perfHud) IDxPerfHudFree(m_context.perfHud);
        m_context.perfHud = nullptr;
        RigClose(&m_rig);
        m_rig = Rig{};
    }
    void TearDown() override {
        if (m_rig.device) Close();
    }
    void Samples(uint32_t graphId, std::vector<float> values) {
        DdiCmdPerfHud cmd{{sizeof(DdiCmdPerfHud), DDI_CMD_PERF_HUD}, graphId, 0, values.data()};
        EXPECT_EQ(IDxPerfHudSamples(&m_context, (const uint8_t*)&cmd, sizeof(cmd)), (uint32_t)DDI_RESULT_OK);
    }
    DxPerfGraphView* View(uint32_t id) {
        DxPerfHud* hud = m_context.perfHud;
        return id < hud->views.size() ? hud->views[id] : nullptr;
    }
    // The device's calls of one draw.
    std::vector<std::string> Draw() {
        D9TestTakeCalls();
        IDxPerfHudDraw(m_context.perfHud, m_context.device);
        return TakeCalls("Device.");
    }

    Rig m_rig;
    DxContext m_context{};
};

bool HasSegment(const std::vector<DxLineVertex>& lines, float x0, float y0, float x1, float y1) {
    for (size_t i = 0; i + 1 < lines.size(); i += 2)
        if (lines[i].x == x0 && lines[i].y == y0 && lines[i + 1].x == x1 && lines[i + 1].y == y1) return true;
    return false;
}

std::string Utf8(const char16_t* text) {
    std::string out;
    for (; *text; ++text) out += (char)*text;
    return out;
}

}  // namespace

TEST_F(Dx9PerfHud, LayoutAt1024x768) {
    Open();
    s_graphs[1].toggles = {u"Send", u"Receive"};
    s_graphs[1].mask = 0x2;
    Samples(1, {0, 0});
    DxPerfGraphView* view = View(1);
    ASSERT_TRUE(view);
    EXPECT_EQ(s_pending, (std::vector<std::pair<uint32_t, uint32_t>>{{DDI_ID_PERF_GRAPH, 1}}));
    Draw();
    EXPECT_EQ(view->laidWidth, 1024u);
    EXPECT_EQ(view->laidHeight, 768u);
    // gh = 460, top = 154, bottom = 614; the plot spans x = 4 to 836.
    EXPECT_EQ(view->top, 154.0f);
    EXPECT_EQ(view->bottom, 614.0f);
    EXPECT_EQ(view->left, 4.0f);
    EXPECT_EQ(view->right, 836.0f);
    ASSERT_EQ(view->points.size(), 2u);
    for (const auto& points : view->points) {
        ASSERT_EQ(points.size(), 416u);
        EXPECT_EQ(points.front().x, 4.0f);
        EXPECT_EQ(points.back().x, 834.0f);
        EXPECT_EQ(points.back().y, 614.0f);
    }
    EXPECT_EQ(view->points[1][0].color, 0xFF00FF00u);
    // The plot frame, a grid line, the legend box (x = 900 to 1020, a row per series) and the
    // toggle box 20 below it with a check box per toggle, toggle 1 checked.
    EXPECT_TRUE(HasSegment(view->lines, 4, 154, 4, 614));
    EXPECT_TRUE(HasSegment(view->lines, 5, 154 + 46, 836, 154 + 46));
    EXPECT_TRUE(HasSegment(view->lines, 900, 154, 900, 154 + 32));
    EXPECT_TRUE(HasSegment(view->lines, 1020, 154 + 32, 1020, 154));
    EXPECT_TRUE(HasSegment(view->lines, 900, 206, 900, 206 + 40));
    EXPECT_TRUE(HasSegment(view->lines, 902, 208, 902, 224));
    EXPECT_TRUE(HasSegment(view->lines, 902, 228, 902, 244));
    const size_t frames = 4 * (1 + 1 + 1 + 2), grid = 9, check = 2;
    EXPECT_EQ(view->lines.size(), 2 * (frames + grid + check));
    // Labels: the scale's rows beside the plot (max at the top edge), the names in their
    // colours, the toggle labels white when on and light grey when off, three title rows.
    ASSERT_EQ(view->scale.quads.size(), 60u);
    EXPECT_EQ(view->scale.quads[0].x, 837.0f);
    EXPECT_EQ(view->scale.quads[0].y, 146.0f);
    EXPECT_EQ(view->scale.quads[0].v, 9.0f * 16 / 256);
    ASSERT_EQ(view->names.quads.size(), 12u);
    EXPECT_EQ(view->names.quads[6].x, 902.0f);
    EXPECT_EQ(view->names.quads[6].y, 170.0f);
    EXPECT_EQ(view->names.quads[6].color, 0xFF00FF00u);
    ASSERT_EQ(view->toggles.quads.size(), 12u);
    EXPECT_EQ(view->toggles.quads[0].color, DX_PERF_LIGHT_GREY);
    EXPECT_EQ(view->toggles.quads[6].color, DX_PERF_WHITE);
    EXPECT_EQ(view->toggles.quads[6].x, 920.0f);
    ASSERT_EQ(view->title.quads.size(), 18u);
    EXPECT_EQ(view->title.quads[0].x, 5.0f);
    EXPECT_EQ(view->title.quads[0].y, 138.0f);
    EXPECT_EQ(view->title.quads[12].y, 190.0f);  // "Toggles" above the toggle box
    EXPECT_EQ(view->title.quads[17].u, 1.0f);
    EXPECT_EQ(view->title.quads[17].v, 48.0f / 64);
}

TEST_F(Dx9PerfHud, ScaleLabels) {
    const struct {
        float min, max;
        const char* first;
        const char* last;
    } cases[] = {{0, 2000, "200", "2000"}, {0, 1, "0.10", "1.00"}, {-50, 50, "-40", "50"}};
    for (const auto& c : cases) {
        char16_t first[16], last[16];
        IDxPerfScaleLabel(c.min, c.max, 0, first);
        IDxPerfScaleLabel(c.min, c.max, 9, last);
        EXPECT_EQ(Utf8(first), c.first) << c.min << " " << c.max;
        EXPECT_EQ(Utf8(last), c.last) << c.min << " " << c.max;
    }
}

TEST_F(Dx9PerfHud, SamplesSweepAndClampToTheRange) {
    Open();
    s_graphs[4].series = {u"A"};
    s_graphs[4].colors = {DX_PERF_WHITE};
    Samples(4, {1000});  // before the first layout: dropped
    Draw();
    DxPerfGraphView* view = View(4);
    EXPECT_EQ(view->writePos, 0u);
    Samples(4, {1000});
    Samples(4, {-5});
    Samples(4, {99999});
    EXPECT_EQ(view->points[0][0].y, 384.0f);  // half way
    EXPECT_EQ(view->points[0][1].y, 614.0f);  // below min: the bottom edge
    EXPECT_EQ(view->points[0][2].y, 154.0f);  // above max: the top edge
    EXPECT_EQ(view->writePos, 3u);
    // The window shrinks below the write position: the next sample goes to point 0.
    view->writePos = 400;
    IDxPerfGraphViewLayout(view, m_context.device, 400, 300);
    ASSERT_EQ(view->points[0].size(), 104u);
    Samples(4, {2000});
    EXPECT_EQ(view->points[0][0].y, view->top);
    EXPECT_EQ(view->writePos, 1u);
}

TEST_F(Dx9PerfHud, TabCyclesThroughTheGraphsAndReleaseMovesOn) {
    Open();
    s_graphs[3];
    s_graphs[7];
    Samples(3, {1, 1});
    Samples(7, {1, 1});
    DxPerfHud* hud = m_context.perfHud;
    Draw();  // nothing selected yet: the first graph is
    EXPECT_EQ(hud->current, 3u);
    IDxPerfHudCycle(hud, 0);
    EXPECT_EQ(hud->current, 7u);
    IDxPerfHudCycle(hud, 0);
    EXPECT_EQ(hud->current, 3u);
    IDxPerfHudCycle(hud, 1);
    EXPECT_EQ(hud->current, 7u);
    // Releasing the shown graph shows the next; releasing the last shows none.
    const int32_t textures = D9TestAlive("Texture");
    IDxPerfHudRelease(&m_context, 7);
    EXPECT_EQ(hud->current, 3u);
    EXPECT_LT(D9TestAlive("Texture"), textures);
    IDxPerfHudRelease(&m_context, 3);
    EXPECT_EQ(hud->current, 0u);
    IDxPerfHudRelease(&m_context, 3);   // an empty slot
    IDxPerfHudRelease(&m_context, 99);  // past the views
    IDxPerfHudCycle(hud, 0);
    EXPECT_EQ(hud->current, 0u);
    EXPECT_TRUE(Draw().empty());
}

TEST_F(Dx9PerfHud, AltKeysFlipToggles) {
    Open();
    s_graphs[1].toggles = {u"A", u"B", u"C"};
    Samples(1, {0, 0});
    Draw();
    DxPerfGraphView* view = View(1);
    const struct {
        uint32_t key;
        uint32_t mask;  // after the key
    } cases[] = {{'w', 0x1}, {'0', 0x0}, {'W', 0x0}, {'2', 0x4}, {'!', 0x4}, {'a', 0x404}, {'z', 0x40C}};
    for (const auto& c : cases) {
        s_toggles.clear();
        view->relayout = 0;
        IDxPerfHudKey(m_context.perfHud, c.key);
        EXPECT_EQ(view->toggleMask, c.mask) << (char)c.key;
        const bool flips = c.key != 'W' && c.key != '!';
        EXPECT_EQ(view->relayout, flips ? 1u : 0u) << (char)c.key;
        EXPECT_EQ(s_toggles.size(), flips ? 1u : 0u) << (char)c.key;
    }
    // The flip shows at the next draw: toggle 2 is checked.
    const size_t before = view->lines.size();
    Draw();
    EXPECT_EQ(view->lines.size(), before + 4);
    EXPECT_EQ(view->toggles.quads[12].color, DX_PERF_WHITE);
}

TEST_F(Dx9PerfHud, DrawsLinesStripsAndLabelsInOneScene) {
    Open();
    s_graphs[1].toggles = {u"A"};
    Samples(1, {0, 0});
    Draw();  // lays the view out (and makes its scale)
    std::vector<std::string> calls = Draw();
    std::vector<std::string> shape;
    for (const std::string& line : calls) shape.push_back(line.substr(0, line.find('(')));
    const std::vector<std::string> order = {
        "Device.GetBackBuffer", "Device.BeginScene",      "Device.SetFVF",        "Device.DrawPrimitiveUP",
        "Device.SetFVF",        "Device.DrawPrimitiveUP", "Device.DrawPrimitiveUP",  // two series
        "Device.SetFVF",        "Device.SetTexture",      "Device.DrawPrimitiveUP",  // scale
        "Device.SetFVF",        "Device.SetTexture",      "Device.DrawPrimitiveUP",  // title
        "Device.SetFVF",        "Device.SetTexture",      "Device.DrawPrimitiveUP",  // names
        "Device.SetFVF",        "Device.SetTexture",      "Device.DrawPrimitiveUP",  // toggles
        "Device.EndScene"};
    EXPECT_EQ(shape, order);
    DxPerfGraphView* view = View(1);
    const std::string lines = "Device.DrawPrimitiveUP(2, " + std::to_string(view->lines.size() / 2) + ", 20)";
    EXPECT_EQ(calls[3], lines);
    EXPECT_EQ(calls[2], "Device.SetFVF(0x44)");
    EXPECT_EQ(calls[5], "Device.DrawPrimitiveUP(3, 415, 20)");
    EXPECT_EQ(calls[7], "Device.SetFVF(0x144)");
    EXPECT_EQ(calls[9], "Device.DrawPrimitiveUP(4, 20, 28)");  // ten scale rows
    // Hidden, the overlay draws nothing; shown again, the same graph with its history.
    IDxPerfHudSetEnabled(m_context.perfHud, 0);
    EXPECT_TRUE(Draw().empty());
    IDxPerfHudSetEnabled(m_context.perfHud, 1);
    EXPECT_EQ(Draw().size(), calls.size());
}

// Mends: a back buffer narrower than the plot's margins, or a graph whose range is empty,
// draws nothing (the Part would underflow the point count and divide by zero).
TEST_F(Dx9PerfHud, NarrowBackBufferOrEmptyRangeDrawsNothing) {
    for (uint32_t width : {191u, 64u}) {
        Open(width, 480);
        s_graphs[1];
        Samples(1, {0, 0});
        EXPECT_EQ(Draw(), std::vector<std::string>{"Device.GetBackBuffer(0, 0)"}) << width;
        EXPECT_EQ(View(1)->laidWidth, 0u);
        Samples(1, {5, 5});  // still no layout: dropped
        EXPECT_EQ(View(1)->writePos, 0u);
        Close();
    }
    for (float max : {0.0f, -1.0f, NAN}) {
        Open();
        s_graphs[1].range[1] = max;
        Samples(1, {0, 0});
        EXPECT_EQ(Draw(), std::vector<std::string>{"Device.GetBackBuffer(0, 0)"}) << max;
        Samples(1, {0, 0});
        EXPECT_EQ(View(1)->writePos, 0u);
        Close();
    }
    Open(192, 480);  // the narrowest that draws: the plot has no points, so no strips
    s_graphs[1];
    Samples(1, {0, 0});
    std::vector<std::string> calls = Draw();
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& l) { return l.rfind("Device.DrawPrimitiveUP(3,", 0) == 0; }),
              0);
    EXPECT_EQ(View(1)->points[0].size(), 0u);
}

TEST_F(Dx9PerfHud, GraphsThatAreGoneOrWithoutOverlayAreIgnored) {
    Open();
    Samples(5, {1});  // no such graph
    EXPECT_FALSE(View(5));
    EXPECT_TRUE(s_pending.empty());
    IDxPerfHudFree(m_context.perfHud);
    m_context.perfHud = nullptr;
    s_graphs[1];
    Samples(1, {1, 1});  // no overlay
    EXPECT_TRUE(s_pending.empty());
}

TEST_F(Dx9PerfHud, LabelTexturesHoldWhiteTextInTheirRows) {
    Open();
    const char16_t* three[3] = {u"Title", u"Legend", u"Toggles"};
    uint32_t height = 0;
    D9Texture* texture = IDxPerfLabelTexture(m_context.device, 3, three, &height);
    ASSERT_TRUE(texture);
    EXPECT_EQ(height, 64u);
    const int32_t number = D9TestCount("Texture");
    D9TestResourceInfo info;
    ASSERT_TRUE(D9TestResource("Texture", number, &info));
    EXPECT_EQ(info.width, 128u);
    EXPECT_EQ(info.height, 64u);
    EXPECT_EQ(info.levels, 1u);
    EXPECT_EQ(info.format, (uint32_t)D9_FMT_A8R8G8B8);
    EXPECT_EQ(info.pool, (uint32_t)D9_POOL_MANAGED);
    const std::vector<uint8_t> bytes = D9TestResourceBytes("Texture", number);
    uint32_t covered[4] = {};
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 128; ++x) {
            const uint8_t* texel = &bytes[(y * 128 + x) * 4];
            EXPECT_EQ(texel[0] & texel[1] & texel[2], 0xFF);  // white everywhere
            if (texel[3]) ++covered[y / 16];
        }
    EXPECT_GT(covered[0], 20u);
    EXPECT_GT(covered[1], 20u);
    EXPECT_GT(covered[2], 20u);
    EXPECT_EQ(covered[3], 0u);  // the padding row past the text
    texture->Release();

    const char16_t* ten[10] = {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"10"};
    texture = IDxPerfLabelTexture(m_context.device, 10, ten, &height);
    EXPECT_EQ(height, 256u);
    texture->Release();

    // A refused texture: none, and the quads draw untextured.
    D9TestFail("Device.CreateTexture", D9_ERR_OUTOFVIDEOMEMORY, 1);
    EXPECT_FALSE(IDxPerfLabelTexture(m_context.device, 3, three, &height));
}
