// Observers' agent dots on the map window: every agent of interest as a dot in its name
// colour (groups of agents darkened or drawn with the second dot), a ring around the agent
// the views follow, a click that selects the agent and its name as tooltip.
#include <algorithm>
#include <cfloat>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Gr/GrDynamic.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrTransform.h"
#include "Game/Ui/Controls/UiTip.h"
#include "Game/Ui/Game/Map/GmMapCamera.h"
#include "Game/Ui/Game/Map/GmMapLayer.h"
#include "Game/Ui/Game/Map/GmMapWindowDraw.h"
#include "Game/Ui/Game/Map/GmMapWindowInternal.h"

using namespace IGmMapDraw;

namespace {

// Shows agents as quads in one dynamic mesh, plus a separate ring quad that is moved onto the
// focused agent. Prepare gathers the agents group by group into two parallel lists and rewrites
// the whole mesh from them. Pick searches the same lists, so clicks and hover answer for the
// agents of the latest Prepare. A click broadcasts a selection, and a later focus notification
// recentres the map unless this layer's own click is still pending.
constexpr uint32_t FILE_DOT = 50465, FILE_RING = 50466;
constexpr uint32_t DOT_OP = 7, DOT_VALUE = 482, DOT_SORT = 10;
constexpr uint32_t RING_OP = 4, RING_VALUE = 2458, RING_SORT = 11;
constexpr uint32_t RING_COLOUR = 0xFFFFFF00;
// DOT_PIXELS is half a dot's side, so a dot covers 14 x 14 pixels. The ring's unit quad is scaled
// by 3 * 7 and covers 21 x 21.
constexpr float DOT_PIXELS = 7.0f, RING_SCALE = 3.0f, DOT_V = 0.484375f;
constexpr uint32_t GROUP_DARK = 0x1, GROUP_SECOND_DOT = 0x2;
constexpr uint32_t SELECT_ADD = 3, SELECT = 6;

struct Group {
    uint32_t filter;
    uint32_t flags;
};
// The order matters: Prepare writes the groups into the mesh in this order and finds each agent's
// flags by its group's index.
constexpr Group GROUPS[] = {
    {0x00FC0008, GROUP_DARK}, {0x00140900, GROUP_DARK}, {0x00040001, GROUP_DARK}, {0x0001F8D0, GROUP_SECOND_DOT},
    {0x0001F808, 0},          {0x0005F900, 0},          {0x00000801, 0}};

// The layout must match VERTEX_XYZ_COLOUR_UV, because Prepare writes the locked vertex buffer
// through this struct.
struct DotVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

class CGmMapLayerAgents final : public CGmMapLayer {
public:
    explicit CGmMapLayerAgents(CGmMapCamera* camera) : CGmMapLayer(camera) {
        HGrTexture dot = FileTexture(FILE_DOT, 0x20);
        HGrMaterial dotMaterial = Material(dot, DOT_OP, DOT_VALUE, DOT_SORT);
        m_dynaset = GrDynasetCreate(VERTEX_XYZ_COLOUR_UV, 0);
        // The dynaset itself serves as the model's geometry, so refilling it in Prepare changes
        // the dots without rebuilding the model.
        HGrGeoset geometry = (HGrGeoset)m_dynaset;
        m_dots = GrModelCreate(1, &geometry, &dotMaterial, nullptr, nullptr);
        // Dot vertices are already in camera plane coordinates, so the model is given an identity
        // transform.
        GrTransformIdentity(GR_TRANSFORM_WORLD);
        GrModelSetTransform(m_dots, 0);
        GrModelSetLayer(m_dots, GM_MAP_RENDER_LAYER);
        HGrTexture ring = FileTexture(FILE_RING, 0x20);
        HGrMaterial ringMaterial = Material(ring, RING_OP, RING_VALUE, RING_SORT);
        m_ring = QuadModel({-0.5f, -0.5f, 0.5f, 0.5f}, ringMaterial);
        GrModelSetLayer(m_ring, GM_MAP_RENDER_LAYER);
        // A zero colour hides the ring until Prepare meets the focused agent.
        const uint32_t clear = 0;
        GrModelSetColor(m_ring, &clear);
        Close(&dotMaterial);
        Close(&dot);
        Close(&ringMaterial);
        Close(&ring);
        FrameSubscribeMsg(camera->m_frame, GM_MAP_MSG_FOCUS);
    }
    ~CGmMapLayerAgents() override {
        Close(&m_dots);
        Close(&m_ring);
        Close(&m_dynaset);
    }

    void Prepare(float) override;
    bool MouseDown(const FrameMouseMsg& m) override {
        const uint32_t agent = Pick({m.x, m.y});
        if (!agent) return false;
        // Set before the broadcast, since the focus notification may arrive while that call is
        // still running.
        m_clicked = true;
        const uint32_t select[2] = {(m.source & 1) ? SELECT_ADD : SELECT, agent};
        FrameBroadcastMsg(GM_MAP_MSG_GAME_SELECT, (void*)select, nullptr);
        return true;
    }
    void MouseMove(const FrameMouseMsg& m) override;
    // The click flag is used up by one focus message: after a click the first leaves the map in
    // place, and the next one recentres it.
    void Notify(uint32_t msg, const void*) override {
        if (msg != GM_MAP_MSG_FOCUS) return;
        // The focus change this window's click asked for does not move the map.
        if (m_clicked) m_clicked = false;
        else m_camera->SetTarget(GmMapCameraGetFocus(m_camera), false);
    }
    void RenderFirst() override {
        GmMapCameraApplyView(m_camera);
        const HGrModel models[2] = {m_dots, m_ring};
        Draw(2, models);
    }

private:
    uint32_t Pick(const MathVec2& normalised) const;

    // Entry i here and entry i of m_positions describe the same agent, so both are cleared and
    // filled together.
    std::vector<uint32_t> m_agents;
    std::vector<MathVec2> m_positions;  // in the camera plane (x, -y)
    HGrDynaset m_dynaset = nullptr;
    HGrModel m_dots = nullptr, m_ring = nullptr;
    bool m_clicked = false;
    uint32_t m_hover = 0;
};

void CGmMapLayerAgents::Prepare(float) {
    const uint32_t focus = IGmMapWindow::FocusAgent();
    const uint32_t clear = 0;
    // Hidden again on each pass, so the ring vanishes when the focused agent is in none of the
    // groups.
    GrModelSetColor(m_ring, &clear);
    m_agents.clear();
    m_positions.clear();
    // Running totals that mark where each group stops. Groups yielding 2, 0 and 3 agents give 2, 2
    // and 5, so the second loop below takes entries 0 to 1, none, then 2 to 4.
    std::vector<uint32_t> groupEnds;
    Array<uint32_t> scratch{64};
    for (const Group& group : GROUPS) {
        scratch.SetCount(0);
        IGmMapWindow::EnumAgents(group.filter, &scratch);
        for (uint32_t i = 0; i < scratch.Count(); ++i) {
            MathVec2 p;
            GmMapWorldToMap(&p, m_camera->m_missionRect, IGmMapWindow::AgentPosition(scratch[i]));
            m_agents.push_back(scratch[i]);
            m_positions.push_back({p.x, -p.y});
        }
        groupEnds.push_back((uint32_t)m_agents.size());
    }
    const uint32_t count = (uint32_t)m_agents.size();
    DotVertex* v = (DotVertex*)GrDynasetLockVertices(m_dynaset, count * 4);
    MathVec3 lo = {FLT_MAX, FLT_MAX, 0}, hi = {-FLT_MAX, -FLT_MAX, 0};
    // Dividing by the zoom keeps dots the same size on screen: at zoom 2 the half side is 3.5 map
    // units.
    const float h = DOT_PIXELS / m_camera->Zoom();
    uint32_t k = 0;
    for (uint32_t g = 0; g < std::size(GROUPS); ++g) {
        for (; k < groupEnds[g]; ++k) {
            const MathVec2 p = m_positions[k];
            uint32_t colour = IGmMapWindow::AgentColour(m_agents[k]);
            // Halves red, green and blue and keeps alpha. The mask drops the bit each channel
            // would shift into its neighbour: 0xFF804020 becomes 0xFF402010.
            if (GROUPS[g].flags & GROUP_DARK) colour = (colour & 0xFF000000) | ((colour >> 1) & 0x007F7F7F);
            const float u0 = (GROUPS[g].flags & GROUP_SECOND_DOT) ? 0.5f : 0.0f, u1 = u0 + 0.5f;
            v[k * 4 + 0] = {p.x - h, p.y + h, 0, colour, u0, 0};
            v[k * 4 + 1] = {p.x + h, p.y + h, 0, colour, u1, 0};
            v[k * 4 + 2] = {p.x - h, p.y - h, 0, colour, u0, DOT_V};
            v[k * 4 + 3] = {p.x + h, p.y - h, 0, colour, u1, DOT_V};
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), 0};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), 0};
            // The rest of the loop body places the ring, so it runs only for the focused agent.
            if (m_agents[k] != focus) continue;
            // The ring's transform is built on a pushed matrix and popped once the model has taken
            // it, which leaves the caller's world transform alone.
            GrTransformPush(GR_TRANSFORM_WORLD);
            GrTransformIdentity(GR_TRANSFORM_WORLD);
            const MathVec3 at = {p.x, p.y, 0};
            GrTransformTranslate(GR_TRANSFORM_WORLD, &at);
            GrTransformScale(GR_TRANSFORM_WORLD, RING_SCALE * h);
            GrModelSetTransform(m_ring, 0);
            GrTransformPop(GR_TRANSFORM_WORLD, 1);
            GrTransformPush(GR_TRANSFORM_TEXTURE);
            GrTransformIdentity(GR_TRANSFORM_TEXTURE);
            // Selects the half of the ring texture that matches the dot: the shift is 0.5 for the
            // second-dot group and 0 for the others.
            const MathVec3 shift = {u0, 0, 0}, half = {0.5f, 0.5f, 1.0f};
            GrTransformTranslate(GR_TRANSFORM_TEXTURE, &shift);
            GrTransformScaleVector(GR_TRANSFORM_TEXTURE, &half);
            GrModelSetMatrix(m_ring, 0);
            GrTransformPop(GR_TRANSFORM_TEXTURE, 1);
            GrModelSetColor(m_ring, &RING_COLOUR);
        }
    }
    // The count of locked vertices came from the lists, so this confirms that the group loops
    // filled every quad.
    ASSERT_TEXT(k == count, "v == vertex + targetCount * 4");
    // With no agents the bounds would still be the inverted FLT_MAX start values.
    if (!count) lo = hi = {0, 0, 0};
    GrDynasetUnlockVertices(m_dynaset, &lo, &hi);
    uint16_t* idx = GrDynasetLockIndices(m_dynaset, count * 6);
    for (uint32_t i = 0; i < count; ++i) {
        // Vertex indices are 16 bits wide and each agent takes four, so the cast holds for up to
        // 16384 agents.
        const uint16_t b = (uint16_t)(i * 4);
        const uint16_t quad[6] = {
            b, (uint16_t)(b + 1), (uint16_t)(b + 2), (uint16_t)(b + 2), (uint16_t)(b + 1), (uint16_t)(b + 3)};
        std::copy(quad, quad + 6, idx + i * 6);
    }
    GrDynasetUnlockIndices(m_dynaset);
}

// Returns the nearest valid agent within 7 pixels of the mouse, or 0 for none. Starting best at
// the squared reach makes one comparison serve as both the range test and the nearest test.
uint32_t CGmMapLayerAgents::Pick(const MathVec2& normalised) const {
    const MathVec2 q = GmMapCameraScreenToMap(m_camera, normalised);
    const float reach = DOT_PIXELS / m_camera->Zoom();
    float best = reach * reach;
    uint32_t found = 0;
    for (size_t i = 0; i < m_agents.size(); ++i) {
        // Stored positions have y negated while q does not, so adding gives the difference: map y
        // 30 is stored as -30, and a mouse at 32 gives 2.
        const float dx = m_positions[i].x - q.x, dy = m_positions[i].y + q.y;
        const float d = dx * dx + dy * dy;
        // The lists date from the last Prepare, so an agent may have gone since and is checked
        // again.
        if (d < best && IGmMapWindow::AgentValid(m_agents[i])) {
            best = d;
            found = m_agents[i];
        }
    }
    return found;
}

void CGmMapLayerAgents::MouseMove(const FrameMouseMsg& m) {
    const uint32_t agent = Pick({m.x, m.y});
    // The tip is rebuilt only when the agent under the mouse changes, not on each move.
    if (agent == m_hover) return;
    const char16_t* name = agent ? IGmMapWindow::AgentName(agent) : nullptr;
    if (name) {
        m_hover = agent;
        // A player's name is the server's text: shown as it stands, never as markup.
        FrameSetTip(m_camera->m_frame, UI_TIP_STYLE_PLAIN, UiTipProc, name, StrBytes(name));
        const MathVec2 offset = GmMapTipOffset(m_camera, {m.x, m.y});
        FrameSetTipPlacement(m_camera->m_frame, 10, 10, &offset);
    } else if (m_hover) {
        m_hover = 0;
        FrameClearTip(m_camera->m_frame);
    }
}

}  // namespace

CGmMapLayer* GmMapLayerAgentsCreate(CGmMapCamera* camera) { return new CGmMapLayerAgents(camera); }
