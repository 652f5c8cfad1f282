// Where the map window's marker icons live: every marker id the window has seen keeps one
// cell of a 4 x 4 page of 32-pixel icons for the life of the window (a marker that goes and
// comes back takes its old cell again), and each page is drawn as one geoset that is rebuilt
// only when one of its markers changes. Ids are the character client's (below 0x10000); the
// slots are kept by id, so a large id costs one slot. Pure bookkeeping: any thread.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "Base/Rtl/Math.h"

constexpr uint32_t MARKER_PAGE_IMAGE_COUNT = 16;
constexpr uint32_t MARKER_PAGE_SIDE = 4;  // cells a row and a column
constexpr uint32_t MARKER_CELL_PIXELS = 32;

struct GmMapMarkerSlot {
    uint32_t image = 0;  // page x 16 + cell
    bool visible = false;
};

// The outcome of setting a marker: the page whose geometry must be rebuilt
// (GM_MAP_MARKER_NO_PAGE when none), and whether a new page was added.
constexpr uint32_t GM_MAP_MARKER_NO_PAGE = 0xFFFFFFFF;
struct GmMapMarkerChange {
    uint32_t invalidPage = GM_MAP_MARKER_NO_PAGE;
    bool newPage = false;
    uint32_t image = 0;
};

class CGmMapMarkerSlots {
public:
    // A marker that exists: a new one takes the next cell (a new page every 16); an old one
    // whose visibility changed invalidates its page.
    GmMapMarkerChange Set(uint32_t id, bool visible);
    // A marker that no longer exists: its slot, if any, turns invisible and keeps its cell.
    GmMapMarkerChange Remove(uint32_t id);
    const GmMapMarkerSlot* Find(uint32_t id) const;
    uint32_t PageCount() const { return (m_nextImage + MARKER_PAGE_IMAGE_COUNT - 1) / MARKER_PAGE_IMAGE_COUNT; }
    // Every used slot by id.
    const std::map<uint32_t, GmMapMarkerSlot>& Slots() const { return m_slots; }

private:
    std::map<uint32_t, GmMapMarkerSlot> m_slots;
    uint32_t m_nextImage = 0;
};

// A page vertex: position in the camera plane, ARGB colour, texture coordinates.
struct GmMapMarkerVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(GmMapMarkerVertex) == 24);

// The cell's texel origin on its page.
void GmMapMarkerCellOrigin(uint32_t image, uint32_t* x, uint32_t* y);
// The quads of every page (pages[i] four vertices a used slot of page i, in id order): icons
// of 32 screen pixels at the zoom, white when visible, fully transparent when not. position
// gives a marker's map position (the origin for a marker that no longer exists).
template <typename PositionOf>
void GmMapMarkerPages(const CGmMapMarkerSlots& slots, float zoom, PositionOf position,
                      std::vector<std::vector<GmMapMarkerVertex>>* pages);
void GmMapMarkerQuad(const GmMapMarkerSlot& slot, const MathVec2& p, float zoom, GmMapMarkerVertex out[4]);

template <typename PositionOf>
void GmMapMarkerPages(const CGmMapMarkerSlots& slots, float zoom, PositionOf position,
                      std::vector<std::vector<GmMapMarkerVertex>>* pages) {
    pages->assign(slots.PageCount(), {});
    for (const auto& [id, slot] : slots.Slots()) {
        GmMapMarkerVertex quad[4];
        GmMapMarkerQuad(slot, position(id), zoom, quad);
        (*pages)[slot.image / MARKER_PAGE_IMAGE_COUNT].insert((*pages)[slot.image / MARKER_PAGE_IMAGE_COUNT].end(),
                                                              quad, quad + 4);
    }
}
