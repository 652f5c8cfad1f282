// The marker layer: the character client's map markers as 32-pixel icons packed into pages
// (GmMapMarkerSlots), the focus highlight of the marker observers follow, picking and
// tooltips.
#include <vector>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Gr/GrGeoset.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Gr/GrTransform.h"
#include "Game/Char/Cli/CharCliQuest.h"
#include "Game/Ui/Controls/UiTip.h"
#include "Game/Ui/Game/Map/GmMapCamera.h"
#include "Game/Ui/Game/Map/GmMapInternal.h"
#include "Game/Ui/Game/Map/GmMapLayer.h"
#include "Game/Ui/Game/Map/GmMapMarkerSlots.h"
#include "Game/Ui/Game/Map/GmMapWindowDraw.h"
#include "Game/Ui/Game/Map/GmMapWindowInternal.h"

using namespace IGmMapDraw;

namespace {

constexpr uint32_t FILE_FOCUS = 191421;
constexpr uint32_t TEXTURE_FLAGS = 0x70;
// 32-pixel cells, 4 to a side, make a page of 128 x 128 texels.
constexpr uint32_t PAGE_TEXELS = MARKER_CELL_PIXELS * MARKER_PAGE_SIDE;
constexpr uint32_t PAGE_LAYER_VALUE = 66;
constexpr uint32_t FOCUS_OP = 4, PAGE_OP = 7;
// A bit of the marker's value2 that shows the marker even on unexplored land.
constexpr uint32_t MARKER_ALWAYS_VISIBLE = 0x1;
// Picking radius in screen pixels; Pick divides it by the zoom to get map pixels.
constexpr float PICK_PIXELS = 13.0f;

// The texture and material last as long as the layer, while the geoset is thrown away and rebuilt
// whenever the page goes stale.
struct Page {
    HGrGeoset geoset = nullptr;  // null: must be rebuilt
    HGrMaterial material = nullptr;
    HGrTexture texture = nullptr;
};

// Changes arrive through Notify and reach Set, which updates the slot, copies the icon into its
// page texture and closes the page's geoset if its geometry is out of date. Prepare later rebuilds
// the pages without a geoset, and RenderFirst draws the result. Nothing is rebuilt at the moment
// of the change, so several changes to one page between frames cost one rebuild.
class CGmMapLayerMarkers final : public CGmMapLayer {
public:
    explicit CGmMapLayerMarkers(CGmMapCamera* camera) : CGmMapLayer(camera) {
        HGrTexture texture = FileTexture(FILE_FOCUS, 0x20);
        HGrMaterial material = Material(texture, FOCUS_OP, 0);
        // A unit quad centred on the origin, which Prepare moves to the focused marker and scales
        // to icon size.
        m_focusModel = QuadModel({-0.5f, -0.5f, 0.5f, 0.5f}, material);
        GrModelSetLayer(m_focusModel, GM_MAP_RENDER_LAYER);
        Close(&material);
        Close(&texture);
        // Takes in the markers that already exist; after this the layer learns of changes through
        // Notify.
        SetAll();
    }
    ~CGmMapLayerMarkers() override {
        Close(&m_focusModel);
        Close(&m_pagesModel);
        for (Page& page : m_pages) {
            Close(&page.geoset);
            Close(&page.material);
            Close(&page.texture);
        }
    }

    void Prepare(float) override;
    // Returns true for a hit on any visible marker, but sends the focus request only when
    // observing.
    bool MouseDown(const FrameMouseMsg& m) override {
        const uint32_t id = Pick({m.x, m.y});
        if (!id) return false;
        if (IGmMap::ReadObserver()) IGmMapWindow::SendFocusMarker(id);
        return true;
    }
    void MouseMove(const FrameMouseMsg& m) override;
    void Notify(uint32_t msg, const void* p1) override {
        // New explored land can reveal any hidden marker, so every marker's visibility is worked
        // out again.
        if (msg == GM_MAP_MSG_EXPLORED) SetAll();
        else if (msg == GM_MAP_MSG_MARKER && p1) Set(*(const uint32_t*)p1);
    }
    // The quads are sized in map pixels for one particular zoom, so a new zoom makes every page
    // stale.
    void ZoomChanged() override {
        for (Page& page : m_pages) Close(&page.geoset);
    }
    void RenderFirst() override;

    void Set(uint32_t id);

private:
    void SetAll() {
        uint32_t cursor = 0;
        CharCliMarker marker;
        while (IGmMapWindow::NextMarker(&cursor, &marker)) Set(marker.markerId);
    }
    MathVec2 MapPosition(const CharCliMarker& marker) const {
        MathVec2 p;
        GmMapWorldToMap(&p, m_camera->m_missionRect, {marker.x, marker.y});
        return p;
    }
    // Closing the geoset marks the page stale: Prepare takes a null geoset as the sign to rebuild.
    // The page may be stale already, in which case Close gets a null handle.
    void Invalidate(uint32_t page) {
        if (page == GM_MAP_MARKER_NO_PAGE) return;
        ASSERT_TEXT(page < m_pages.size(), "index < m_count");
        Close(&m_pages[page].geoset);
    }
    uint32_t Pick(const MathVec2& normalised) const;
    bool FocusPosition(MathVec2* out) const;

    CGmMapMarkerSlots m_slots;
    std::vector<Page> m_pages;
    // Stays null until the first page exists.
    HGrModel m_pagesModel = nullptr;
    // Set when a page was added: the model was created with a fixed list of pages, so it has to be
    // made anew rather than have a geoset swapped.
    bool m_pagesChanged = false;
    HGrModel m_focusModel = nullptr;
    // Id of the marker whose tip is showing, 0 when there is none.
    uint32_t m_hover = 0;
};

// Brings one marker's slot and icon in line with the character client, for new, changed and
// vanished markers alike.
void CGmMapLayerMarkers::Set(uint32_t id) {
    CharCliMarker marker;
    // A vanished marker keeps its cell and turns transparent at the next rebuild. For an id never
    // seen, Remove names no page and Invalidate does nothing.
    if (!IGmMapWindow::GetMarker(id, &marker)) {
        Invalidate(m_slots.Remove(id).invalidPage);
        return;
    }
    const MathVec2 p = MapPosition(marker);
    // Maps drawn from the mission image show every marker; on the others a marker needs either its
    // own flag or explored land beneath it.
    const bool visible = (marker.value2 & MARKER_ALWAYS_VISIBLE) || GmMapUsesMissionImage() || GmMapIsExplored(p);
    const GmMapMarkerChange change = m_slots.Set(id, visible);
    // The page must be added before Invalidate runs, because a new marker names its own page as
    // invalid. The 17th marker gets image 16 on page 1, which exists only after this push.
    if (change.newPage) {
        Page page;
        page.texture = GrTextureCreateEmpty(0, {PAGE_TEXELS, PAGE_TEXELS}, 0, TEXTURE_FLAGS);
        page.material = Material(page.texture, PAGE_OP, PAGE_LAYER_VALUE);
        m_pages.push_back(page);
        m_pagesChanged = true;
    }
    Invalidate(change.invalidPage);
    // The icon is copied into its cell once, whenever the marker is set. The file id is the
    // server's: none (0) leaves the cell empty.
    HGrTexture icon = nullptr;
    if (marker.value3) {
        char16_t path[3];
        MakeArchiveFilePath(marker.value3, path);
        icon = GrTextureCreateFromFile(path, TEXTURE_FLAGS);
    }
    if (!icon) {
        LogMsg(LOG_ERROR, u"GmMapLayerMarkers: marker %u: icon file %u not readable", id, marker.value3);
        return;
    }
    // The tint goes onto the separate icon before the copy, since the page texture is shared with
    // up to 15 other markers.
    if (marker.value1) {
        float tint[5];
        IGmMapWindow::TeamTint(marker.value1, tint);
        GrTextureAdjustColor(icon, tint[0], tint[1], tint[2], tint[3], tint[4]);
    }
    Coord2u origin;
    GmMapMarkerCellOrigin(change.image, &origin.x, &origin.y);
    GrTextureBlt(m_pages[change.image / MARKER_PAGE_IMAGE_COUNT].texture, origin, icon, 0);
    Close(&icon);
}

// Rebuilds stale pages, then places the focus highlight. The highlight is placed on every call
// because it depends on the current focus and zoom, not on page changes.
void CGmMapLayerMarkers::Prepare(float) {
    bool stale = false;
    for (const Page& page : m_pages) stale |= page.geoset == nullptr;
    if (stale) {
        std::vector<std::vector<GmMapMarkerVertex>> vertices;
        // Vertices are worked out for all pages as soon as one is stale; the loop below uses those
        // of the stale pages only.
        GmMapMarkerPages(
            m_slots, m_camera->Zoom(),
            [this](uint32_t id) {
                // A slot outlives its marker, so a position is needed even for one that is gone.
                // Its quad sits at the origin and is invisible, as Remove cleared the slot.
                CharCliMarker marker;
                return IGmMapWindow::GetMarker(id, &marker) ? MapPosition(marker) : MathVec2{0, 0};
            },
            &vertices);
        for (size_t i = m_pages.size(); i-- > 0;) {
            if (m_pages[i].geoset) continue;
            const std::vector<GmMapMarkerVertex>& v = vertices[i];
            // A page is created only together with its first slot, and slots are never erased, so
            // each page has at least one quad.
            ASSERT_TEXT(!v.empty(), "vertices->Count()");
            ASSERT_TEXT(v.size() % 4 == 0, "0 == (vertices->Count() % 4)");
            std::vector<uint16_t> indices;
            // A page holds at most 16 quads, or 64 vertices, so 16-bit indices are enough. The
            // quad starting at 4 gives 4, 5, 6, 6, 5, 7.
            for (uint16_t b = 0; b < v.size(); b += 4) {
                const uint16_t quad[6] = {
                    b, (uint16_t)(b + 1), (uint16_t)(b + 2), (uint16_t)(b + 2), (uint16_t)(b + 1), (uint16_t)(b + 3)};
                indices.insert(indices.end(), quad, quad + 6);
            }
            m_pages[i].geoset = GrGeosetCreate((uint32_t)v.size(), VERTEX_XYZ_COLOUR_UV, v.data(),
                                               (uint32_t)indices.size(), indices.data(), 0);
            // With no page added, the existing model just takes the new geoset; otherwise the
            // block below makes a new model from all pages.
            if (m_pagesModel && !m_pagesChanged) GrModelSetGeometry(m_pagesModel, (uint32_t)i, m_pages[i].geoset);
        }
        if (m_pagesChanged) {
            std::vector<HGrGeoset> geosets;
            std::vector<HGrMaterial> materials;
            for (const Page& page : m_pages) {
                geosets.push_back(page.geoset);
                materials.push_back(page.material);
            }
            Close(&m_pagesModel);
            m_pagesModel = GrModelCreate((uint32_t)m_pages.size(), geosets.data(), materials.data(), nullptr, nullptr);
            // Page vertices already hold map positions, so the model takes an identity transform.
            GrTransformIdentity(GR_TRANSFORM_WORLD);
            GrModelSetTransform(m_pagesModel, 0);
            GrModelSetLayer(m_pagesModel, GM_MAP_RENDER_LAYER);
            m_pagesChanged = false;
        }
    }
    MathVec2 p;
    if (!FocusPosition(&p)) return;
    // The push and pop leave the caller's world transform as it was.
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    const MathVec3 at = {p.x, -p.y, 0.0f};
    GrTransformTranslate(GR_TRANSFORM_WORLD, &at);
    // At zoom 2 the unit quad becomes 16 map pixels wide, which is 32 on the screen.
    GrTransformScale(GR_TRANSFORM_WORLD, MARKER_CELL_PIXELS / m_camera->Zoom());
    GrModelSetTransform(m_focusModel, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
}

// A focus marker the character client no longer knows gets no highlight.
bool CGmMapLayerMarkers::FocusPosition(MathVec2* out) const {
    const uint32_t focus = IGmMapWindow::FocusMarker();
    CharCliMarker marker;
    if (!focus || !IGmMapWindow::GetMarker(focus, &marker)) return false;
    *out = MapPosition(marker);
    return true;
}

// Finds the nearest visible marker within reach of the pointer, or 0. Distances are compared
// squared: at zoom 2 the reach is 6.5 map pixels and the first limit 42.25. A marker exactly at
// the limit is not picked, and on a tie the lower id wins because slots are walked in id order.
uint32_t CGmMapLayerMarkers::Pick(const MathVec2& normalised) const {
    const MathVec2 q = GmMapCameraScreenToMap(m_camera, normalised);
    const float reach = PICK_PIXELS / m_camera->Zoom();
    float best = reach * reach;
    uint32_t found = 0;
    for (const auto& [id, slot] : m_slots.Slots()) {
        CharCliMarker marker;
        if (!slot.visible || !IGmMapWindow::GetMarker(id, &marker)) continue;
        const MathVec2 p = MapPosition(marker);
        const float d = (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y);
        if (d < best) {
            best = d;
            found = id;
        }
    }
    return found;
}

void CGmMapLayerMarkers::MouseMove(const FrameMouseMsg& m) {
    const uint32_t id = Pick({m.x, m.y});
    // While the pointer stays on the same marker the tip is left where it was first placed.
    if (id == m_hover) return;
    CharCliMarker marker;
    // A marker without text counts as no marker, so moving onto it clears the tip of the previous
    // one.
    if (id && IGmMapWindow::GetMarker(id, &marker) && marker.text) {
        m_hover = id;
        // The server's text is shown as it stands, never as markup.
        FrameSetTip(m_camera->m_frame, UI_TIP_STYLE_PLAIN, UiTipProc, marker.text, StrBytes(marker.text));
        const MathVec2 offset = GmMapTipOffset(m_camera, {m.x, m.y});
        FrameSetTipPlacement(m_camera->m_frame, 10, 10, &offset);
    } else if (m_hover) {
        m_hover = 0;
        FrameClearTip(m_camera->m_frame);
    }
}

void CGmMapLayerMarkers::RenderFirst() {
    MathVec2 p;
    const bool focused = FocusPosition(&p);
    if (!m_pagesModel && !focused) return;
    GmMapCameraApplyView(m_camera);
    // The highlight is drawn before the pages, which puts the marker's icon on top of it.
    if (focused) Draw(1, &m_focusModel);
    if (m_pagesModel) Draw(1, &m_pagesModel);
}

}  // namespace

CGmMapLayer* GmMapLayerMarkersCreate(CGmMapCamera* camera) { return new CGmMapLayerMarkers(camera); }
