// The canvas's models. The ribbon geoset sits at (0, y0) of the compass rect, as the canvas
// computes its vertices; pings and flags are unit quads moved and scaled onto the disc each
// rebuild; the wave is a disc over the whole compass whose texture transform makes the ring
// widen from the ping's place.
#include "Game/Ui/Game/Compass/CompassDraw.h"

#include <algorithm>
#include <vector>

#include "Base/Rtl/Log.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameModel.h"
#include "Engine/Gr/GrDynamic.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Gr/GrTransform.h"
#include "Game/Ui/Game/Compass/CompassCanvasInt.h"
#include "Game/Ui/Game/Compass/CompassGrInt.h"

using ICompass::Vec2;

namespace {

using ICompass::Close;
using ICompass::MATERIAL_FLAGS;
using ICompass::PlaceModel;
using ICompass::RENDER_LAYER;
using ICompass::VERTEX_XYZ_COLOUR_UV;
using RibbonVertex = ICompass::ColourVertex;

constexpr uint32_t TEX_OP = 7;
constexpr uint32_t FILE_STROKE = 50465, STROKE_TEX_FLAGS = 16, STROKE_BLEND = 482, STROKE_SORT = 4;
constexpr uint32_t FILE_PING_DOT = 50468, DOT_TEX_FLAGS = 32, DOT_BLEND = 410;
constexpr uint32_t FILE_PING_WAVE = 49225, WAVE_BLEND = 2458;
constexpr uint32_t WAVE_SEGMENTS = 16;
constexpr float DOT_SCALE = 19.2f;
constexpr float FLAG_SCALE = 32.0f / 256.0f;  // of the compass's side
constexpr float RIBBON_BOUND = 256.0f;
constexpr uint32_t MAX_RIBBON_VERTICES = 65536;

// A one-layer material on an archive file (missing art drawn clear).
HGrMaterial FileMaterial(uint32_t fileId, uint32_t texFlags, uint32_t blend, uint32_t sort) {
    HGrTexture texture = ICompass::ArtTexture(fileId, texFlags);
    const uint32_t op = TEX_OP;
    HGrMaterial material = GrMaterialCreate(1, &texture, &op, &blend, nullptr, nullptr, MATERIAL_FLAGS, sort);
    Close(&texture);
    return material;
}

uint32_t WithAlpha(uint32_t colour, uint32_t alpha) { return (std::min(alpha, 255u) << 24) | (colour & 0x00FFFFFF); }

}  // namespace

class CCompassDraw {
public:
    explicit CCompassDraw(HFrameImageList flagIcons) : m_flagIcons(flagIcons) {
        m_ribbon = GrDynasetCreate(VERTEX_XYZ_COLOUR_UV, 0);
        HGrMaterial stroke = FileMaterial(FILE_STROKE, STROKE_TEX_FLAGS, STROKE_BLEND, STROKE_SORT);
        HGrGeoset geometry = (HGrGeoset)m_ribbon;
        m_ribbonModel = GrModelCreate(1, &geometry, &stroke, nullptr, nullptr);
        GrModelSetLayer(m_ribbonModel, RENDER_LAYER);
        Close(&stroke);
        m_dotMaterial = FileMaterial(FILE_PING_DOT, DOT_TEX_FLAGS, DOT_BLEND, 0);
        m_waveMaterial = FileMaterial(FILE_PING_WAVE, 0, WAVE_BLEND, 0);
        const MathRect unit = {-0.5f, -0.5f, 0.5f, 0.5f};
        for (HGrModel& dot : m_dots) dot = FrameQuadModel(&unit, {0.0f, 0.0f}, {1.0f, 1.0f}, m_dotMaterial);
    }
    ~CCompassDraw() {
        Close(&m_ribbonModel);
        Close(&m_ribbon);
        for (HGrModel& dot : m_dots) Close(&dot);
        for (HGrModel& wave : m_waves) Close(&wave);
        for (Flag& flag : m_flags) Close(&flag.model);
        Close(&m_dotMaterial);
        Close(&m_waveMaterial);
    }

    void Strokes(uint32_t frameId, const CCompassCanvas* canvas, const ICompass::Rect& rect);
    void Marks(uint32_t frameId, const CCompassCanvas* canvas, const ICompass::Rect& rect);

    uint32_t m_markCount = 0;
    uint32_t m_ribbonIndices = 0;

private:
    struct Flag {
        HGrModel model = nullptr;
        uint32_t image = 0;
    };
    void Waves(const ICompass::Rect& rect);
    HGrModel FlagModel(uint32_t command, bool onMarker);

    HFrameImageList m_flagIcons;
    HGrDynaset m_ribbon = nullptr;
    HGrModel m_ribbonModel = nullptr;
    HGrMaterial m_dotMaterial = nullptr, m_waveMaterial = nullptr;
    HGrModel m_dots[COMPASS_MAX_PINGS] = {};
    HGrModel m_waves[COMPASS_MAX_PINGS] = {};
    ICompass::Rect m_waveRect{};
    Flag m_flags[AI_COMMAND_FLAGS] = {};
    bool m_tooLongLogged = false;
};

void CCompassDraw::Strokes(uint32_t frameId, const CCompassCanvas* canvas, const ICompass::Rect& rect) {
    const std::vector<CompassRibbonVertex>& vertices = canvas->m_vertices;
    const std::vector<uint32_t>& indices = canvas->m_indices;
    // Triangles come in vertex order, so the ones a 16-bit index reaches are a prefix.
    size_t indexCount = indices.size();
    size_t vertexCount = vertices.size();
    if (vertexCount > MAX_RIBBON_VERTICES) {
        vertexCount = MAX_RIBBON_VERTICES;
        indexCount = 0;
        while (indexCount + 3 <= indices.size() && indices[indexCount] < MAX_RIBBON_VERTICES &&
               indices[indexCount + 1] < MAX_RIBBON_VERTICES && indices[indexCount + 2] < MAX_RIBBON_VERTICES)
            indexCount += 3;
        if (!m_tooLongLogged) LogMsgA(2, "Compass: drawings past %u ribbon vertices wait", MAX_RIBBON_VERTICES);
        m_tooLongLogged = true;
    }
    m_ribbonIndices = (uint32_t)indexCount;
    if (!indexCount) return;
    RibbonVertex* out = (RibbonVertex*)GrDynasetLockVertices(m_ribbon, (uint32_t)vertexCount);
    for (size_t i = 0; i < vertexCount; ++i) {
        const CompassRibbonVertex& v = vertices[i];
        out[i] = RibbonVertex{v.pos.x, v.pos.y, 0.0f, v.colour, v.u, v.v};
    }
    const MathVec3 lo = {0.0f, 0.0f, 0.0f}, hi = {RIBBON_BOUND, RIBBON_BOUND, 0.0f};
    GrDynasetUnlockVertices(m_ribbon, &lo, &hi);
    uint16_t* index = GrDynasetLockIndices(m_ribbon, (uint32_t)indexCount);
    for (size_t i = 0; i < indexCount; ++i) index[i] = (uint16_t)indices[i];
    GrDynasetUnlockIndices(m_ribbon);
    PlaceModel(m_ribbonModel, 0.0f, rect.y0, 1.0f);
    FrameContentSetModels(frameId, 1, &m_ribbonModel, COMPASS_LAYER_STROKES);
}

void CCompassDraw::Waves(const ICompass::Rect& rect) {
    if (m_waves[0] && rect.x0 == m_waveRect.x0 && rect.y0 == m_waveRect.y0 && rect.x1 == m_waveRect.x1 &&
        rect.y1 == m_waveRect.y1)
        return;
    m_waveRect = rect;
    const float w = rect.x1 - rect.x0, h = rect.y1 - rect.y0;
    const MathVec3 centre = {w / 2.0f, h / 2.0f, 0.0f};
    for (HGrModel& wave : m_waves) {
        Close(&wave);
        wave = GrModelCreateDisc(&centre, ICompass::DISC_RADIUS * std::min(w, h), WAVE_SEGMENTS, 1, m_waveMaterial);
        GrModelSetLayer(wave, RENDER_LAYER);
        PlaceModel(wave, 0.0f, rect.y0, 1.0f);
    }
}

HGrModel CCompassDraw::FlagModel(uint32_t command, bool onMarker) {
    Flag& flag = m_flags[command];
    const uint32_t image = (command < 4 ? command : 1) + (onMarker ? 4 : 0);
    if (flag.model && flag.image == image) return flag.model;
    Close(&flag.model);
    if (!m_flagIcons) return nullptr;
    MathVec2 dims = {0.0f, 0.0f}, pos = {0.0f, 0.0f};
    HGrMaterial material = FrameImageListGetImage(m_flagIcons, image, &dims, &pos);
    if (!material) return nullptr;
    const MathRect unit = {-0.5f, -0.5f, 0.5f, 0.5f};
    flag.model = FrameQuadModel(&unit, {pos.x, pos.y}, {pos.x + dims.x, pos.y + dims.y}, material);
    flag.image = image;
    Close(&material);
    return flag.model;
}

void CCompassDraw::Marks(uint32_t frameId, const CCompassCanvas* canvas, const ICompass::Rect& rect) {
    Waves(rect);
    std::vector<HGrModel> models;
    const uint32_t pings = CompassCanvasPingCount(canvas);
    for (uint32_t i = 0; i < pings && i < COMPASS_MAX_PINGS; ++i) {
        const CompassCanvasPingView ping = CompassCanvasGetPing(canvas, i);
        const uint32_t wave = WithAlpha(ping.colour, ping.look.waveAlpha);
        GrModelSetColor(m_waves[i], &wave);
        GrTransformPush(GR_TRANSFORM_TEXTURE);
        GrTransformIdentity(GR_TRANSFORM_TEXTURE);
        const MathVec3 middle = {0.5f, 0.5f, 0.0f}, back = {-0.5f, -0.5f, 0.0f};
        const MathVec3 offset = {ping.look.waveOffset.x, ping.look.waveOffset.y, 0.0f};
        GrTransformTranslate(GR_TRANSFORM_TEXTURE, &middle);
        GrTransformScale(GR_TRANSFORM_TEXTURE, ping.look.waveScale);
        GrTransformTranslate(GR_TRANSFORM_TEXTURE, &back);
        GrTransformTranslate(GR_TRANSFORM_TEXTURE, &offset);
        GrModelSetMatrix(m_waves[i], 0);
        GrTransformPop(GR_TRANSFORM_TEXTURE, 1);
        const uint32_t dot = WithAlpha(ping.colour, ping.look.dotAlpha);
        GrModelSetColor(m_dots[i], &dot);
        PlaceModel(m_dots[i], ping.frame.x, ping.frame.y, DOT_SCALE);
        models.push_back(m_waves[i]);
        models.push_back(m_dots[i]);
    }
    const float side = std::min(rect.x1 - rect.x0, rect.y1 - rect.y0);
    for (uint32_t c = 0; c < AI_COMMAND_FLAGS; ++c) {
        const CompassCanvasFlagView flag = CompassCanvasGetFlag(canvas, c);
        if (!flag.shown) {
            Close(&m_flags[c].model);
            continue;
        }
        HGrModel model = FlagModel(c, flag.onMarker);
        if (!model) continue;
        PlaceModel(model, flag.frame.x, flag.frame.y, side * FLAG_SCALE);
        models.push_back(model);
    }
    m_markCount = (uint32_t)models.size();
    if (!models.empty()) FrameContentSetModels(frameId, (uint32_t)models.size(), models.data(), COMPASS_LAYER_MARKS);
}

CCompassDraw* CompassDrawCreate(HFrameImageList flagIcons) { return new CCompassDraw(flagIcons); }

void CompassDrawFree(CCompassDraw* draw) { delete draw; }

void CompassDrawCanvas(CCompassDraw* draw, uint32_t frameId, uint32_t layers, const CCompassCanvas* canvas,
                       const ICompass::Rect& rect) {
    if (!draw || !canvas) return;
    if (layers & (1u << COMPASS_LAYER_STROKES)) draw->Strokes(frameId, canvas, rect);
    if (layers & (1u << COMPASS_LAYER_MARKS)) draw->Marks(frameId, canvas, rect);
}

uint32_t CompassDrawMarkCount(const CCompassDraw* draw) { return draw->m_markCount; }
uint32_t CompassDrawRibbonIndexCount(const CCompassDraw* draw) { return draw->m_ribbonIndices; }
