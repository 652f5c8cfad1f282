// The party's command flags on the map window: the party-wide flag and the first three
// heroes' flags, each drawn in its near-marker variant when a visible marker stands close.
#include <cmath>

#include "Engine/Gr/GrGeoset.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrTransform.h"
#include "Game/Char/Cli/CharCliQuest.h"
#include "Game/Ui/Game/Map/GmMapCamera.h"
#include "Game/Ui/Game/Map/GmMapInternal.h"
#include "Game/Ui/Game/Map/GmMapLayer.h"
#include "Game/Ui/Game/Map/GmMapWindowDraw.h"
#include "Game/Ui/Game/Map/GmMapWindowInternal.h"

using namespace IGmMapDraw;

namespace {

// Keeps one quad model for each flag slot, with slot 0 for the party and the others for heroes in
// list order. SetFlag is the entry point for a new position: it hides the model or picks its art
// variant, then Place moves it to the map point. The constructor seeds the slots from the current
// flags, notifications update them one at a time, and a zoom change only places the set ones
// again.
constexpr uint32_t FLAGS = 4;  // the party-wide flag and three heroes
constexpr uint32_t FILE_FLAGS = 256682;
constexpr uint32_t FLAG_OP = 7;
constexpr float NEAR_MARKER_SQ = 147456.0f;  // 384 world units
constexpr uint32_t MARKER_ALWAYS_VISIBLE = 0x1;

// An infinite coordinate is how a flag that is not planted is represented.
bool IsSet(const MathVec2& p) { return !std::isinf(p.x) && !std::isinf(p.y); }

// A 32 x 32 quad of flag i; the art's second row holds the near-marker variants.
HGrGeoset FlagGeoset(uint32_t i, bool nearMarker) {
    // Each flag takes a quarter of the texture's width: flag 2 spans u 0.5 to 0.75, with v 0.5 to
    // 1 when near a marker and 0 to 0.5 otherwise.
    const float u0 = (float)i / 4.0f, u1 = u0 + 0.25f, v0 = nearMarker ? 0.5f : 0.0f, v1 = v0 + 0.5f;
    const float v[20] = {-16, 16, 0, u0, v0, 16, 16, 0, u1, v0, -16, -16, 0, u0, v1, 16, -16, 0, u1, v1};
    const uint16_t idx[6] = {0, 1, 2, 2, 1, 3};
    return GrGeosetCreate(4, VERTEX_XYZ_UV, v, 6, idx, 0);
}

class CGmMapLayerFlags final : public CGmMapLayer {
public:
    explicit CGmMapLayerFlags(CGmMapCamera* camera) : CGmMapLayer(camera) {
        HGrTexture texture = FileTexture(FILE_FLAGS, 0x20);
        HGrMaterial material = Material(texture, FLAG_OP, 0);
        for (uint32_t i = 0; i < FLAGS; ++i) {
            // A starting shape only; SetFlag swaps in the right variant when the flag is set. It
            // needs the models to exist, so it is called after this loop.
            HGrGeoset geoset = FlagGeoset(i, false);
            m_models[i] = GrModelCreate(1, &geoset, &material, nullptr, nullptr);
            Close(&geoset);
        }
        Close(&material);
        Close(&texture);
        SetFlag(0, IGmMapWindow::PartyFlag());
        uint32_t agents[FLAGS - 1];
        MathVec2 flags[FLAGS - 1];
        const uint32_t heroes = IGmMapWindow::HeroFlags(FLAGS - 1, agents, flags);
        // Slots without a hero are set to infinity explicitly, because the zero-initialised
        // position would count as a planted flag at (0, 0).
        for (uint32_t i = 1; i < FLAGS; ++i) SetFlag(i, i - 1 < heroes ? flags[i - 1] : MathVec2{INFINITY, INFINITY});
    }
    ~CGmMapLayerFlags() override {
        for (HGrModel& model : m_models) Close(&model);
    }

    void Notify(uint32_t msg, const void* p1) override;
    // The zoom is baked into each model's transform when it is placed, so set flags must be placed
    // again to keep their screen size.
    void ZoomChanged() override {
        for (uint32_t i = 0; i < FLAGS; ++i)
            if (IsSet(m_positions[i])) Place(i);
    }
    void RenderFirst() override {
        GmMapCameraApplyView(m_camera);
        Draw(FLAGS, m_models);
    }

private:
    void SetFlag(uint32_t i, const MathVec2& p);
    void Place(uint32_t i);

    HGrModel m_models[FLAGS] = {};
    MathVec2 m_positions[FLAGS] = {};
};

// Walks the markers until one is both close and visible. Distance is measured in world units, so
// the zoom has no influence on it.
bool NearVisibleMarker(const GmMapRect& r, const MathVec2& p) {
    uint32_t cursor = 0;
    CharCliMarker marker;
    while (IGmMapWindow::NextMarker(&cursor, &marker)) {
        const float dx = marker.x - p.x, dy = marker.y - p.y;
        // Compares squares to avoid a root; a marker exactly 384 units away is not near.
        if (dx * dx + dy * dy >= NEAR_MARKER_SQ) continue;
        // Such a marker counts without a look at the explored grid, as does any close marker while
        // the mission image is in use.
        if (marker.value2 & MARKER_ALWAYS_VISIBLE || GmMapUsesMissionImage()) return true;
        MathVec2 m;
        GmMapWorldToMap(&m, r, {marker.x, marker.y});
        if (GmMapIsExplored(m)) return true;
    }
    return false;
}

// The position is stored even when it is unset, since ZoomChanged reads it to decide which flags
// to place.
void CGmMapLayerFlags::SetFlag(uint32_t i, const MathVec2& p) {
    m_positions[i] = p;
    if (!IsSet(p)) {
        GrModelSetVisible(m_models[i], 0);
        return;
    }
    GrModelSetVisible(m_models[i], 1);
    HGrGeoset geoset = FlagGeoset(i, NearVisibleMarker(m_camera->m_missionRect, p));
    GrModelSetGeosets(m_models[i], 1, &geoset);
    Close(&geoset);
    Place(i);
}

void CGmMapLayerFlags::Place(uint32_t i) {
    MathVec2 m;
    GmMapWorldToMap(&m, m_camera->m_missionRect, m_positions[i]);
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    const MathVec3 at = {m.x, -m.y, 0.0f};
    GrTransformTranslate(GR_TRANSFORM_WORLD, &at);
    // Cancels the zoom: at zoom 2 the 32-unit quad shrinks to 16 map units, which is still 32
    // pixels.
    GrTransformScale(GR_TRANSFORM_WORLD, 1.0f / m_camera->Zoom());
    GrModelSetTransform(m_models[i], 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
}

void CGmMapLayerFlags::Notify(uint32_t msg, const void* p1) {
    if (!p1) return;
    if (msg == GM_MAP_MSG_PARTY_FLAG) {
        SetFlag(0, *(const MathVec2*)p1);
        return;
    }
    if (msg != GM_MAP_MSG_HERO_FLAG) return;
    // Must match the notification's payload: the agent id, then the position.
    struct HeroFlag {
        uint32_t agent;
        MathVec2 position;
    };
    const HeroFlag* note = (const HeroFlag*)p1;
    // Asks for one hero more than the map shows, so that a fourth hero is found at index 4 and
    // dropped by the range test below.
    uint32_t agents[FLAGS];
    MathVec2 flags[FLAGS];
    const uint32_t heroes = IGmMapWindow::HeroFlags(FLAGS, agents, flags);
    // An agent not in the list gets the slot after the last hero: slot 3 when two are listed,
    // while with three or more the index is out of range and the note is ignored.
    uint32_t index = heroes + 1;
    for (uint32_t k = 0; k < heroes; ++k)
        if (agents[k] == note->agent) {
            index = k + 1;
            break;
        }
    // The fourth and later heroes have no flag on the map.
    if (index < FLAGS) SetFlag(index, note->position);
}

}  // namespace

CGmMapLayer* GmMapLayerFlagsCreate(CGmMapCamera* camera) { return new CGmMapLayerFlags(camera); }
