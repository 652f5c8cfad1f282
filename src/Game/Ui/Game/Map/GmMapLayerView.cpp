// The usual background of the map window: a world-map view of the camera's world that follows
// the camera, with the active quest's marker, new explored land and the faction frontier.
#include <cmath>

#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Const/ConstMission.h"
#include "Game/Ui/Game/Map/GmMapCamera.h"
#include "Game/Ui/Game/Map/GmMapInternal.h"
#include "Game/Ui/Game/Map/GmMapLayer.h"
#include "Game/Ui/Game/Map/GmMapView.h"
#include "Game/Ui/Game/Map/GmMapWindowInternal.h"

namespace {

constexpr float REVEAL_REACH = 52.083332f;  // map pixels around the focus (5000 world units)

// Owns a world-map view and passes the layer's calls on to it. The constructor sets what stays
// fixed for the window, Prepare passes the camera's position, and Notify passes game events. The
// map and the quest marker are drawn in separate passes, RenderFirst and RenderSecond.
class CGmMapLayerView final : public CGmMapLayer {
public:
    explicit CGmMapLayerView(CGmMapCamera* camera) : CGmMapLayer(camera) {
        // A world id outside the table falls back to world 0, so a view is created in either case.
        const uint32_t world = camera->m_world < WORLDS ? camera->m_world : 0;
        m_view = GmMapViewCreate(world, 0);
        const GmMapRect& r = camera->m_missionRect;
        GmMapViewSetMapRect(m_view, r.x0, r.y0, r.x1, r.y1);
        const GmMapRect& b = camera->m_bounds;
        GmMapViewSetContentRect(m_view, {(float)b.x0, (float)b.y0, (float)b.x1, (float)b.y1});
        GmMapViewShowTrail(m_view, GmMapShowsTrail(IGmMap::ReadMapType(), IGmMap::ReadCurrentMissionFlags()));
        GmMapViewSetDetail(m_view, 1.0f);
        GmMapViewSetTransparency(m_view, 1.0f);
        uint32_t quest;
        MathVec2 marker;
        // A quest that was active before the window opened sends no message, so its marker is
        // fetched here.
        if (IGmMapWindow::ActiveQuest(&quest, &marker)) SetQuest(quest, marker);
    }
    ~CGmMapLayerView() override { GmMapViewDestroy(m_view); }

    void Prepare(float) override {
        MathVec2 s, c;
        GmMapCameraVisible(m_camera, &s, &c);
        // This rectangle stays in map coordinates with y growing downwards. A centre of (100, 100)
        // and a size of (40, 20) give x 80 to 120 and y 90 to 110.
        const MathRect rect = {c.x - s.x * 0.5f, c.y - s.y * 0.5f, c.x + s.x * 0.5f, c.y + s.y * 0.5f};
        GmMapViewSetVisibleRect(m_view, rect);
        GmMapViewSetViewRect(m_view, rect);
        GmMapViewSetPlayerPos(m_view, GmMapCameraGetFocus(m_camera));
    }
    // Streaming makes chunk materials, which the device checks: before the frame is drawn.
    void Tick(float seconds) override { GmMapViewUpdate(m_view, seconds); }
    void Notify(uint32_t msg, const void* p1) override;
    void RenderFirst() override { GmMapViewDraw(m_view); }
    void RenderSecond() override { GmMapViewDrawMarker(m_view); }

private:
    // Records the quest along with its marker, so that a later removal message can be matched
    // against it.
    void SetQuest(uint32_t quest, const MathVec2& marker) {
        // Infinity stands for no position. A marker with an infinite x skips the conversion and
        // reaches the view still infinite.
        MathVec2 b = {INFINITY, INFINITY};
        if (!std::isinf(marker.x)) GmMapWorldToMap(&b, m_camera->m_missionRect, marker);
        GmMapViewSetMarkers(m_view, quest, {INFINITY, INFINITY}, b);
        m_quest = quest;
    }

    CGmMapView* m_view = nullptr;
    uint32_t m_quest = 0;  // the quest whose marker the view shows
};

// Turns window messages into view updates. The type behind p1 depends on the message, so each case
// casts it for itself.
void CGmMapLayerView::Notify(uint32_t msg, const void* p1) {
    switch (msg) {
        case GM_MAP_MSG_EXPLORED: {
            // Reveals a square around the camera's focus, about 104 map pixels a side; the
            // message's own data is not used.
            const MathVec2 f = GmMapCameraGetFocus(m_camera);
            GmMapViewRevealArea(m_view,
                                {f.x - REVEAL_REACH, f.y - REVEAL_REACH, f.x + REVEAL_REACH, f.y + REVEAL_REACH});
            return;
        }
        case GM_MAP_MSG_FRONTIER: GmMapViewRebuildFrontier(m_view); return;
        case GM_MAP_MSG_QUEST_MARKER:
        case GM_MAP_MSG_QUEST_MARKER_B:
        case GM_MAP_MSG_QUEST_MARKER_C:
        case GM_MAP_MSG_QUEST_MARKER_D: {
            if (!p1) return;
            const CharCliNoteChallenge* note = (const CharCliNoteChallenge*)p1;
            uint32_t active;
            MathVec2 unused;
            // A note is taken when no quest is active or when it belongs to the active one. With
            // quest 12 active, a note for quest 30 changes nothing.
            if (!IGmMapWindow::ActiveQuest(&active, &unused) || active == note->id)
                SetQuest(note->id, {note->x, note->y});
            return;
        }
        case GM_MAP_MSG_QUEST_REMOVED:
            // Removing some other quest leaves the shown marker alone.
            if (p1 && *(const uint32_t*)p1 == m_quest) GmMapViewClearMarkers(m_view);
            return;
        case GM_MAP_MSG_QUESTS_CLEARED: GmMapViewClearMarkers(m_view); return;
        default: return;
    }
}

}  // namespace

CGmMapLayer* GmMapLayerViewCreate(CGmMapCamera* camera) { return new CGmMapLayerView(camera); }
