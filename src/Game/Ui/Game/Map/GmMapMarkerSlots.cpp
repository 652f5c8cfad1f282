/*
 * Gives each marker id a permanent icon cell and computes the texture origin and the quad that go
 * with it. An image number counts cells across all pages: divided by 16 it gives the page, and the
 * remainder gives the cell. Slots are hidden but never erased, so numbers are not reused.
 */
#include "Game/Ui/Game/Map/GmMapMarkerSlots.h"

namespace {

constexpr uint32_t WHITE = 0xFFFFFFFF;
// White with zero alpha, so a hidden marker keeps its quad and the page's vertex count holds.
constexpr uint32_t CLEAR = 0x00FFFFFF;

}  // namespace

GmMapMarkerChange CGmMapMarkerSlots::Set(uint32_t id, bool visible) {
    GmMapMarkerChange change;
    auto [at, added] = m_slots.try_emplace(id);
    GmMapMarkerSlot& slot = at->second;
    if (added) {
        // Tested before the number is taken, so images 0, 16 and 32 each open a page.
        change.newPage = m_nextImage % MARKER_PAGE_IMAGE_COUNT == 0;
        slot = {m_nextImage++, visible};
        change.invalidPage = slot.image / MARKER_PAGE_IMAGE_COUNT;
    } else if (slot.visible != visible) {
        slot.visible = visible;
        change.invalidPage = slot.image / MARKER_PAGE_IMAGE_COUNT;
    }
    change.image = slot.image;
    return change;
}

GmMapMarkerChange CGmMapMarkerSlots::Remove(uint32_t id) {
    GmMapMarkerChange change;
    const auto at = m_slots.find(id);
    // An unknown id returns the default change, which names no page.
    if (at == m_slots.end()) return change;
    at->second.visible = false;
    change.invalidPage = at->second.image / MARKER_PAGE_IMAGE_COUNT;
    change.image = at->second.image;
    return change;
}

// The pointer stays good while other markers are added, since map nodes don't move.
const GmMapMarkerSlot* CGmMapMarkerSlots::Find(uint32_t id) const {
    const auto at = m_slots.find(id);
    return at == m_slots.end() ? nullptr : &at->second;
}

void GmMapMarkerCellOrigin(uint32_t image, uint32_t* x, uint32_t* y) {
    // Image 21 is cell 5 of page 1: column 1, row 1, origin (32, 32).
    const uint32_t cell = image % MARKER_PAGE_IMAGE_COUNT;
    *x = MARKER_CELL_PIXELS * (cell % MARKER_PAGE_SIDE);
    *y = MARKER_CELL_PIXELS * (cell / MARKER_PAGE_SIDE);
}

void GmMapMarkerQuad(const GmMapMarkerSlot& slot, const MathVec2& p, float zoom, GmMapMarkerVertex out[4]) {
    const uint32_t cell = slot.image % MARKER_PAGE_IMAGE_COUNT;
    // Half the icon in map pixels: 8 at zoom 2.
    const float h = (float)MARKER_CELL_PIXELS / (2.0f * zoom);
    const float u0 = (float)(cell % MARKER_PAGE_SIDE) / MARKER_PAGE_SIDE, u1 = u0 + 1.0f / MARKER_PAGE_SIDE;
    const float t0 = (float)(cell / MARKER_PAGE_SIDE) / MARKER_PAGE_SIDE, t1 = t0 + 1.0f / MARKER_PAGE_SIDE;
    const uint32_t colour = slot.visible ? WHITE : CLEAR;
    out[0] = {p.x - h, -p.y + h, 0.0f, colour, u0, t0};
    out[1] = {p.x + h, -p.y + h, 0.0f, colour, u1, t0};
    out[2] = {p.x - h, -p.y - h, 0.0f, colour, u0, t1};
    out[3] = {p.x + h, -p.y - h, 0.0f, colour, u1, t1};
}
