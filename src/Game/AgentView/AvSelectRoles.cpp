// The selection roles of a view: the flag bits the name label follows and the ring marker
// on the ground under the view.
#include <cmath>

#include "Engine/Model/Model.h"
#include "Game/AgentView/AvManager.h"
#include "Game/AgentView/AvSelect.h"
#include "Game/AgentView/AvView.h"

namespace IAgentView {

namespace {

constexpr uint32_t EMPHASIS_HIGHLIGHT = 5;

bool IsFocus(const CAgentData* view) { return view->m_agentId == AvGetFocusAgent(); }

}  // namespace

void CAgentData::CloseMarker() {
    if (!m_marker) return;
    HandleClose(m_marker);
    m_marker = nullptr;
}

// Replaces the view's marker, so a view has one ring at most; the style depends on whether it is
// selected or just highlighted.
void CAgentData::CreateMarker(bool selected) {
    if (!AvManagerIsActive()) return;
    CloseMarker();
    SelectStyle style = {};
    GetSelectStyle(selected, &style);
    HMapOverlay ring = AvSelectCreateArt(Radius(), style.art);
    float len = std::sqrt(m_facing[0] * m_facing[0] + m_facing[1] * m_facing[1]);
    // A zero facing gives sine 0 and cosine 1, an unturned ring, and avoids the division by zero.
    float s = len > 0 ? m_facing[1] / len : 0, c = len > 0 ? m_facing[0] / len : 1;
    MapOverlaySetPosition(ring, m_pos[0], m_pos[1], (uint32_t)m_plane, 0, s, c);
    // Lowest byte first: 0x11223344 becomes 0x44, 0x33, 0x22, 0x11.
    const uint8_t color[4] = {(uint8_t)style.color, (uint8_t)(style.color >> 8), (uint8_t)(style.color >> 16),
                              (uint8_t)(style.color >> 24)};
    MapOverlaySetColor(ring, color);
    m_marker = HandleOf(ring);
}

void CAgentData::SetHighlight(bool on) {
    // Returning when nothing changes keeps the effect from being added twice.
    if (((m_flags & AV_FLAG_HIGHLIGHT) != 0) == on) return;
    bool selected = m_flags & AV_FLAG_SELECTED;
    if (on) {
        if (!IsFocus(this) && m_model) ModelEffectAdd(m_model, EMPHASIS_HIGHLIGHT);
        // The ring of a selected view takes precedence, so a highlight leaves it alone here and
        // when it ends.
        if (!selected) CreateMarker(false);
    } else {
        if (!IsFocus(this) && m_model) ModelEffectRemove(m_model, EMPHASIS_HIGHLIGHT);
        if (!selected) CloseMarker();
    }
    SetFlag(AV_FLAG_HIGHLIGHT, on);
}

void CAgentData::SetSelected(bool on) {
    if (((m_flags & AV_FLAG_SELECTED) != 0) == on) return;
    if (on) {
        CloseMarker();
        CreateMarker(true);
        SetFlag(AV_FLAG_SELECTED, true);
        return;
    }
    SetFlag(AV_FLAG_SELECTED, false);
    CloseMarker();
    // The highlight outlasts the selection, and its own ring, which the selection had replaced,
    // comes back.
    if (m_flags & AV_FLAG_HIGHLIGHT) CreateMarker(false);
}

void CAgentData::SetSecondary(bool on) { SetFlag(AV_FLAG_SECONDARY, on); }

}  // namespace IAgentView
