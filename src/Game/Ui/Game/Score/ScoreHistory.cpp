// The score history graph's frame: a background quad, the dashed grid with its tick strip, the
// time labels (built once per time and kept) and one dynamic band per series, drawn through an
// orthographic view of the visible strip {scroll, 0, scroll + W, H}.
#include "Game/Ui/Game/Score/ScoreHistory.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <cmath>
#include <map>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Gr/GrDynamic.h"
#include "Engine/Gr/GrFont.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Gr/Img/ImgFormat.h"
#include "Game/Const/ConstColor.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Game/Score/ScoreGraph.h"
#include "Game/Ui/Game/Score/ScoreInternal.h"

namespace {

// The size used for the models built in OnCreate, until OnSized brings the real one.
constexpr float DEFAULT_W = 512.0f, DEFAULT_H = 256.0f;
constexpr uint32_t BACKGROUND_COLOR = 0xFFFFFFFE, LABEL_COLOR = 0xFFFFEAB8, GRID_DASH = 0xFF808080;
constexpr uint32_t TEX_OP = 7, LAYER_FLAGS = 0x61A, MATERIAL_FLAGS = 0x20003E0;
constexpr uint32_t SORT_BACKGROUND = 4, SORT_GRID = 5, SORT_SERIES = 6, SERIES_LAYER = 6, SERIES_ALPHA = 192;
// The vertex format for ScoreGraphVertex data. Quads and the series bands both use it, so it and
// the struct have to change together.
constexpr uint32_t VERTEX_FVF = 0x101;
constexpr float LABEL_SIZE = 7.0f;
// The labels consist of digits and colons, character codes 48 to 58, which lie inside this range.
constexpr uint32_t FONT_FIRST = 40, FONT_TERM = 63;
constexpr uint32_t FONT_FILE = 111770;
constexpr uint32_t NEUTRAL_TEAM_COLOR = 0xFFA0A0A0;

template <class H>
void Close(H* handle) {
    // Clearing the handle makes a second Close on it do nothing, so the build functions can close
    // the old model first even when there is none yet.
    if (*handle) HandleClose(HandleOf(*handle));
    *handle = nullptr;
}

HGrMaterial Material(HGrTexture texture, uint32_t sort) {
    const uint32_t op = TEX_OP, flags = LAYER_FLAGS;
    return GrMaterialCreate(1, &texture, &op, &flags, nullptr, nullptr, MATERIAL_FLAGS, sort);
}

HGrMaterial ColorMaterial(uint32_t color, uint32_t sort) {
    HGrTexture texture = GrTextureCreateColor(&color);
    HGrMaterial material = Material(texture, sort);
    // Only the local handle is given up here; the returned material has to keep the texture alive
    // by itself. The same pattern is used for the materials and dynasets put into models below.
    Close(&texture);
    return material;
}

HGrTexture PixelTexture(uint32_t w, uint32_t h, const std::vector<uint32_t>& pixels) {
    // GrTextureCreate takes pointers to writable bytes, so it gets a copy and the caller's pixels
    // stay const. The vector must hold w * h values, row by row.
    std::vector<uint32_t> copy = pixels;
    uint8_t* bits = (uint8_t*)copy.data();
    return GrTextureCreate(&bits, GR_FORMAT_ARGB8888, {w, h}, 1, 0);
}

// A dynaset of textured quads {x0, y0, x1, y1, u1} (u from 0 to u1, v from 0 to 1).
HGrDynaset Quads(const std::vector<std::array<float, 5>>& quads) {
    HGrDynaset set = GrDynasetCreate(VERTEX_FVF, 0);
    ScoreGraphVertex* v = (ScoreGraphVertex*)GrDynasetLockVertices(set, (uint32_t)quads.size() * 4);
    uint16_t* idx = GrDynasetLockIndices(set, (uint32_t)quads.size() * 6);
    // The bounds start inside out, so the first corner replaces both ends.
    MathVec3 lo = {1e9f, 1e9f, 0.0f}, hi = {-1e9f, -1e9f, 0.0f};
    for (uint32_t q = 0; q < quads.size(); ++q) {
        const auto& r = quads[q];
        const float u1 = r[4];
        // Corners run lower left, lower right, upper left, upper right. v is 1 at the lower edge,
        // so the first texture row appears at the top of the quad.
        const float corners[4][4] = {{r[0], r[1], 0, 1}, {r[2], r[1], u1, 1}, {r[0], r[3], 0, 0}, {r[2], r[3], u1, 0}};
        for (uint32_t c = 0; c < 4; ++c) {
            ScoreGraphVertex& out = v[4 * q + c];
            out = {corners[c][0], corners[c][1], 0.0f, 0, 0};
            const float uv[2] = {corners[c][2], corners[c][3]};
            // The vertex stores its texture coordinates as integers, so the float's bits are
            // copied. A plain assignment would convert 1.0 to the integer 1.
            std::memcpy(&out.u, &uv[0], 4);
            std::memcpy(&out.v, &uv[1], 4);
            lo = {std::min(lo.x, out.x), std::min(lo.y, out.y), 0.0f};
            hi = {std::max(hi.x, out.x), std::max(hi.y, out.y), 0.0f};
        }
        const uint16_t b = (uint16_t)(4 * q);
        const uint16_t order[6] = {
            b, (uint16_t)(b + 1), (uint16_t)(b + 2), (uint16_t)(b + 2), (uint16_t)(b + 1), (uint16_t)(b + 3)};
        std::copy(order, order + 6, idx + 6 * q);
    }
    GrDynasetUnlockVertices(set, &lo, &hi);
    GrDynasetUnlockIndices(set);
    return set;
}

// Moves a model to x in graph units by way of the world transform, which is overwritten without a
// push and stays at the last place set.
void Place(HGrModel model, float x) {
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    const MathVec3 at = {x, 0.0f, 0.0f};
    GrTransformTranslate(GR_TRANSFORM_WORLD, &at);
    GrModelSetTransform(model, 0);
}

// One curve. The series owns both the dynaset and the model that draws it, and ReleaseSeries
// closes them. The enabled flag only decides whether OnRender3d draws the model; the band is
// rebuilt either way.
struct Series {
    uint32_t id;
    bool enabled;
    HGrDynaset line;
    HGrModel model;
};

// Keeps two kinds of models. The background, grid and labels are shifted as the view scrolls,
// while the bands are rebuilt with absolute x positions for the visible strip. Changes to samples,
// type or scroll only set m_redraw, and OnPrepare then does the rebuilding.
class CScoreHistory : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override {
        // On creation p1 points at the value passed to FrameCreate, whereas SCORE_HISTORY_MSG_TYPE
        // carries the type in p1 itself. Without a parameter the type is 0.
        m_type = p1 ? (uint32_t) * (const uintptr_t*)p1 : 0;
        ASSERT_TEXT(m_type < SCORE_TYPES, "s_lastScoreType < CHAR_SCORES_TEAM");
        // The font has to exist before BuildLabels, which builds its text models from it.
        m_font = GrFontCreate(0, {7, 7});
        char16_t path[3];
        MakeArchiveFilePath(FONT_FILE, path);
        GrFontAddRange(m_font, FONT_FIRST, FONT_TERM, path);
        BuildBackground();
        BuildGrid();
        BuildLabels();
        Reload();
        for (uint32_t msg : {(uint32_t)FRAME_MSG_PREPARE, SCORE_HISTORY_UI_RELOAD, SCORE_HISTORY_UI_SAMPLES})
            FrameSubscribeMsg(m_frameId, msg);
    }

    void OnDestroy() override {
        ReleaseSeries();
        Close(&m_background);
        Close(&m_grid);
        // The cache owns the label models. m_labels merely repeats some of its handles and must
        // not close them as well.
        for (auto& [seconds, label] : m_labelCache) Close(&label);
        m_labelCache.clear();
        m_labels.clear();
        Close(&m_font);
    }

    void OnPrepare(void*) override {
        // However many messages set the flag since the last prepare, the bands are rebuilt once.
        if (!m_redraw) return;
        m_redraw = false;
        for (uint32_t i = 0; i < m_series.size(); ++i) BuildLine(i);
    }

    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (!m) return;
        if (m->clientW != m_w || m->clientH != m_h) {
            m_w = m->clientW;
            m_h = m->clientH;
            BuildBackground();
            BuildGrid();
            // New models have not been placed yet, so without this a resized graph that is
            // scrolled would have its background and grid back at x = 0.
            PlaceStatic();
        }
        // Runs on the first sizing only, because the range depends on the real width. The first
        // series' sample count stands for the whole graph, and no series gives a range of 0. Later
        // changes are reported by SCORE_HISTORY_UI_SAMPLES.
        if (m_needsData) {
            m_needsData = false;
            std::vector<uint32_t> samples;
            if (!m_series.empty()) IScore::ReadSamples(m_series[0].id, m_type, &samples);
            m_redraw = true;
            FrameNotifyParent(m_frameId, SCORE_HISTORY_NOTIFY_RANGE,
                              (void*)(uintptr_t)ScoreGraphNeededScroll((uint32_t)samples.size(), m_w), nullptr);
        }
    }

    void OnRender3d(void*) override {
        // The list is put together anew for each frame, so a change of the enabled flag shows
        // without a rebuild.
        std::vector<HGrModel> draw = {m_background, m_grid};
        draw.insert(draw.end(), m_labels.begin(), m_labels.end());
        for (const Series& s : m_series)
            if (s.enabled) draw.push_back(s.model);
        GrTransformPush(GR_TRANSFORM_PROJECTION);
        GrTransformPush(GR_TRANSFORM_VIEW);
        GrTransformIdentity(GR_TRANSFORM_VIEW);
        // The projection does the scrolling: at scroll 128 and width 512 it shows x from 128 to
        // 640, and the models keep their graph coordinates.
        const MathRect view = {(float)m_scroll, 0.0f, (float)m_scroll + m_w, m_h};
        GrTransformOrtho(GR_TRANSFORM_PROJECTION, &view, 1.0f);
        GrModelsSetFrustum((uint32_t)draw.size(), draw.data());
        GrDeviceDrawModels(nullptr, (uint32_t)draw.size(), draw.data(), 0);
        GrDeviceEndSubFrame(nullptr);
        // Each push above needs its pop, so that other drawing gets its own view and projection
        // back.
        GrTransformPop(GR_TRANSFORM_VIEW, 1);
        GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
    }

    void HandleMsg(uint32_t msgId, void* p1) {
        switch (msgId) {
            case SCORE_HISTORY_MSG_ENABLE: {
                const ScoreHistoryEnable* e = (const ScoreHistoryEnable*)p1;
                ASSERT_TEXT(e, "msg");
                // The index comes from the window's caller: one past the series is refused.
                if (e->series >= m_series.size()) {
                    LogMsgA(LOG_ERROR, "Score graph: series %u of %u", e->series, (uint32_t)m_series.size());
                    return;
                }
                // No rebuild is needed, since the bands of switched-off series are kept up to date
                // too.
                m_series[e->series].enabled = e->enabled != 0;
                break;
            }
            case SCORE_HISTORY_MSG_TYPE:
                // A type past the last is held at the last one. The scroll position stays as it
                // is.
                m_type = std::min((uint32_t)(uintptr_t)p1, SCORE_TYPES - 1);
                m_redraw = true;
                BuildLabels();
                break;
            case SCORE_HISTORY_MSG_SCROLL: Scroll((uint32_t)(uintptr_t)p1); break;
            case SCORE_HISTORY_UI_RELOAD: Reload(); break;
            case SCORE_HISTORY_UI_SAMPLES: {
                // The message brings the new sample count, and a missing pointer counts as 0. The
                // parent hears of the range at once and may answer with SCORE_HISTORY_MSG_SCROLL,
                // while the bands wait for OnPrepare.
                const uint32_t count = p1 ? *(const uint32_t*)p1 : 0;
                m_redraw = true;
                FrameNotifyParent(m_frameId, SCORE_HISTORY_NOTIFY_RANGE,
                                  (void*)(uintptr_t)ScoreGraphNeededScroll(count, m_w), nullptr);
                break;
            }
            default: break;
        }
    }

    void GetState(ScoreHistoryState* out) const {
        uint32_t drawn = 0;
        for (const Series& s : m_series) drawn += s.enabled;
        *out = {m_scroll, m_type, (uint32_t)m_series.size(), drawn, (uint32_t)m_labels.size(), m_redraw, m_w, m_h};
    }

private:
    void Scroll(uint32_t scroll) {
        ASSERT_TEXT((int32_t)scroll >= 0, "(int)scroll >= 0");
        m_redraw = true;
        // Odd positions are rounded down to even ones, 129 to 128. m_scroll must be set before the
        // two calls below, which both read it.
        m_scroll = scroll & ~1u;
        BuildLabels();
        PlaceStatic();
    }

    // The background follows the view exactly, and the grid moves in whole ticks: at scroll 100
    // they go to 100 and 96. Both patterns repeat within 32 units, so the grid lines stay fixed
    // against the samples.
    void PlaceStatic() {
        if (m_background) Place(m_background, (float)m_scroll);
        if (m_grid) Place(m_grid, (float)(m_scroll / SCORE_GRAPH_TICK * SCORE_GRAPH_TICK));
    }

    void BuildBackground() {
        Close(&m_background);
        HGrMaterial material = ColorMaterial(BACKGROUND_COLOR, SORT_BACKGROUND);
        const MathRect rect = {0.0f, 0.0f, m_w, m_h};
        m_background = GrModelCreateQuad(&rect, 0.0f, 0, material);
        Close(&material);
    }

    void BuildGrid() {
        Close(&m_grid);
        // One tick wider than the view, because the grid can start up to 31 units left of it. At
        // scroll 100 and width 512 it covers 96 to 640, and the view ends at 612.
        const float span = m_w + SCORE_GRAPH_TICK;
        std::vector<uint32_t> dash(8 * 4, 0);
        // The left four of eight pixels are grey and the rest clear, which makes dashes of 4 units
        // with gaps of 4, as u repeats once per 8 units.
        for (uint32_t row = 0; row < 4; ++row)
            for (uint32_t x = 0; x < 4; ++x) dash[row * 8 + x] = GRID_DASH;
        std::vector<uint32_t> tick(32 * 8, 0);
        // The first column is the tick mark and the row across the middle is the axis line. The
        // texture repeats every 32 units, so a mark falls on each tick.
        for (uint32_t row = 0; row < 8; ++row) tick[row * 32] = 0xFFFFFFFF;
        for (uint32_t x = 0; x < 32; ++x) tick[4 * 32 + x] = 0xFFFFFFFF;
        std::vector<std::array<float, 5>> bands;
        // Lines at a quarter, half and three quarters of the value scale, measured from
        // SCORE_GRAPH_BASE as ScoreGraphValueY does. At height 256 they lie at 73, 134 and 195.
        for (float q : {0.25f, 0.5f, 0.75f}) {
            const float y = SCORE_GRAPH_BASE + q * (m_h - SCORE_GRAPH_BASE);
            bands.push_back({0.0f, y - 2.0f, span, y + 2.0f, span / 8.0f});
        }
        HGrTexture textures[2] = {PixelTexture(8, 4, dash), PixelTexture(32, 8, tick)};
        HGrMaterial materials[2] = {Material(textures[0], SORT_GRID), Material(textures[1], SORT_GRID)};
        HGrDynaset sets[2] = {Quads(bands), Quads({{0.0f, 0.0f, span, 15.0f, span / 32.0f}})};
        HGrGeoset geosets[2] = {(HGrGeoset)sets[0], (HGrGeoset)sets[1]};
        m_grid = GrModelCreate(2, geosets, materials, nullptr, nullptr);
        for (uint32_t i = 0; i < 2; ++i) {
            Close(&textures[i]);
            Close(&materials[i]);
            Close(&sets[i]);
        }
    }

    void BuildLabels() {
        // Cleared without closing, since the handles belong to m_labelCache.
        m_labels.clear();
        const uint32_t start = m_scroll / SCORE_GRAPH_TICK * SCORE_GRAPH_TICK;
        // The extra tick covers a view that starts between two ticks. Scroll 100 and width 512
        // give labels from x = 96 to 608, 17 in all.
        const uint32_t end = start + (uint32_t)std::floor(m_w) + SCORE_GRAPH_TICK;
        for (uint32_t x = start; x < end; x += SCORE_GRAPH_TICK) {
            const uint32_t seconds = ScoreGraphTickSeconds(x);
            // A missing entry is added as null and filled below. If no model comes back, the null
            // stays and the build is tried again next time. Entries last until OnDestroy.
            HGrModel& label = m_labelCache[seconds];
            if (!label) {
                const std::u16string text = ScoreGraphLabel(seconds);
                const float origin[3] = {0.0f, 0.0f, 0.0f};
                // Clip bounds far larger than the text, so that nothing is cut off.
                const float clip[4] = {-1e6f, -1e6f, 1e6f, 1e6f};
                const uint32_t color = LABEL_COLOR;
                label =
                    GrFontBuildModel(m_font, text.c_str(), (uint32_t)text.size(), LABEL_SIZE, origin, clip, &color, 0);
            }
            if (!label) continue;
            Place(label, (float)x);
            m_labels.push_back(label);
        }
    }

    void ReleaseSeries() {
        for (Series& s : m_series) {
            Close(&s.model);
            Close(&s.line);
        }
        m_series.clear();
    }

    void Reload() {
        // The old series go first, and with them their enabled flags: after a reload each series
        // is drawn again.
        ReleaseSeries();
        uint32_t cursor = 0, id = 0;
        while (IScore::NextSeries(&cursor, &id)) {
            Series s = {id, true, nullptr, nullptr};
            uint32_t color = NEUTRAL_TEAM_COLOR;
            // Series 0 names no team colour: it is drawn in a neutral grey.
            if (id) ConstColorGetTeam(&color, id);
            // Keeps the colour and replaces its alpha, so 0xFFA0A0A0 becomes 0xC0A0A0A0.
            color = (color & 0x00FFFFFF) | (SERIES_ALPHA << 24);
            HGrMaterial material = ColorMaterial(color, SORT_SERIES);
            s.line = GrDynasetCreate(VERTEX_FVF, 0);
            HGrGeoset geoset = (HGrGeoset)s.line;
            s.model = GrModelCreate(1, &geoset, &material, nullptr, nullptr);
            Close(&material);
            GrModelSetLayer(s.model, SERIES_LAYER);
            Place(s.model, 0.0f);  // the samples carry their own x
            m_series.push_back(s);
        }
        // Filled at once rather than through m_redraw, so the new models do not wait for a
        // prepare.
        for (uint32_t i = 0; i < m_series.size(); ++i) BuildLine(i);
    }

    void BuildLine(uint32_t i) {
        IScore::ReadSamples(m_series[i].id, m_type, &m_samples);
        ScoreGraphBuildLine(m_samples.data(), (uint32_t)m_samples.size(), m_scroll, m_w, m_h, &m_vertices, &m_indices);
        HGrDynaset line = m_series[i].line;
        // With fewer than two visible samples both locks ask for zero elements, which replaces the
        // old band with an empty one. The copies are then skipped, as an empty vector's data may
        // be null.
        void* v = GrDynasetLockVertices(line, (uint32_t)m_vertices.size());
        if (!m_vertices.empty()) std::memcpy(v, m_vertices.data(), m_vertices.size() * sizeof(ScoreGraphVertex));
        // The bounds are the visible strip and are not measured from the vertices, so they need a
        // rebuild when the scroll changes.
        const MathVec3 lo = {(float)m_scroll, 0.0f, 0.0f}, hi = {(float)m_scroll + m_w, m_h, 0.0f};
        GrDynasetUnlockVertices(line, &lo, &hi);
        uint16_t* idx = GrDynasetLockIndices(line, (uint32_t)m_indices.size());
        if (!m_indices.empty()) std::memcpy(idx, m_indices.data(), m_indices.size() * sizeof(uint16_t));
        GrDynasetUnlockIndices(line);
    }

    float m_w = DEFAULT_W, m_h = DEFAULT_H;
    uint32_t m_type = 0;
    uint32_t m_scroll = 0;
    bool m_redraw = false;
    bool m_needsData = true;
    HGrFont m_font = nullptr;
    HGrModel m_background = nullptr;
    HGrModel m_grid = nullptr;
    std::vector<HGrModel> m_labels;
    std::map<uint32_t, HGrModel> m_labelCache;
    std::vector<Series> m_series;
    // Scratch buffers for BuildLine, kept as members so that their memory is reused from one
    // series to the next. They hold nothing of value between calls.
    std::vector<uint32_t> m_samples;
    std::vector<ScoreGraphVertex> m_vertices;
    std::vector<uint16_t> m_indices;
};

}  // namespace

void ScoreHistoryProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // This message concerns the frame class and not an instance, so it is answered before
    // UiCtlInstance. The flag is added to the style bits already there.
    if (hdr->msgId == FRAME_MSG_CLASS_CREATE) {
        *((FrameClassCreateMsg*)p1)->style |= FRAME_STYLE_RENDER_3D;
        return;
    }
    const uint32_t msgId = hdr->msgId;
    UiCtlInstance<CScoreHistory>(hdr, p1, p2);
    // Messages below the graph's own range are left to UiCtlInstance, and without an instance
    // there is nobody to pass the others to.
    if (msgId < SCORE_HISTORY_MSG_ENABLE || !hdr->param || !*hdr->param) return;
    CScoreHistory* graph = static_cast<CScoreHistory*>((UiCtl*)*hdr->param);
    if (msgId == SCORE_HISTORY_MSG_GET_STATE && p2) graph->GetState((ScoreHistoryState*)p2);
    else graph->HandleMsg(msgId, p1);
}
